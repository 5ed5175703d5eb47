/*
 * Turns text keys into display texts and fills in their placeholders. LoadFile fetches a table
 * through the lookup callback, keeps its bytes in m_Tables and stores every pair as views into
 * them, found again through a hash index over m_Entries. GetText looks up the key and sends a text
 * containing "{" through the parser with the transfer values. ReloadWithLang drops the texts but
 * keeps the key lists, after which the files have to be loaded again. The lookup must be set
 * before the first LoadFile.
 */
#include "app/localization/localization.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "app/hub/logic_context.h"
#include "app/logging/x_debug.h"
#include "engine/core/engine_system.h"
#include "platform/core/console.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

namespace {
// Held outside the table object, so the callback can be set before Instance makes the table, and
// Init does not clear it.
Localization::TextTableLookup& Lookup() {
  static Localization::TextTableLookup lookup;
  return lookup;
}
std::function<void(const std::string&)>& CacheRegistrar() {
  static std::function<void(const std::string&)> registrar;
  return registrar;
}
std::shared_ptr<Localization>& Slot() {
  static std::shared_ptr<Localization> s_ins;
  return s_ins;
}

// The name without its folder and extension.
std::string TableName(const std::string& path) {
  std::string name = path;
  // The folder goes first, so a dot in a folder name is not taken for the extension: "v1.2/ui.txt"
  // becomes "ui.txt", then "ui".
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

// Lets a missing table take the same catch and log path in LoadFile as any other failure.
struct TableMissing : std::exception {
  const char* what() const noexcept override { return "the text table was not found"; }
};
}  // namespace

// Copies the text in one pass, with `open` holding the position of the unclosed "{" or npos
// outside a placeholder. With name=Ann, "Hi {name}!" gives "Hi Ann!". Inserted values are not
// scanned again, so braces in a value stay as they are. A brace after a backslash does not open or
// close a placeholder, and outside one both characters are copied.
std::string DefaultParamParser::Parse(std::string_view s, const TextArgs& params) const {
  std::string out;
  out.reserve(s.size() + 16);
  std::size_t open = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (open == std::string_view::npos) {
      if (c == '{' && (i == 0 || s[i - 1] != '\\')) {
        open = i;
        continue;
      }
      out += c;
    } else if (c == '}' && s[i - 1] != '\\') {
      const std::string name(s.substr(open + 1, i - open - 1));
      auto it = params.find(name);
      // An unknown name is written without its braces: "{foo}" gives "foo".
      out += it != params.end() ? it->second : name;
      open = std::string_view::npos;
    }
  }
  // A "{" that was never closed is kept as written, with everything after it.
  if (open != std::string_view::npos) out.append(s.substr(open));
  return out;
}

const std::shared_ptr<Localization>& Localization::Instance() {
  std::shared_ptr<Localization>& slot = Slot();
  if (!slot) {
    // The slot is filled before Init runs, so a nested Instance call during Init gets this table
    // instead of making another.
    slot = std::make_shared<Localization>();
    slot->Init();
  }
  return slot;
}

namespace {
// Index slots for the table a game loads at once (about 20,000 texts), at most half full.
constexpr std::size_t kInitialTexts = 20480;
constexpr std::size_t kInitialIndex = 65536;
}  // namespace

// Resets everything loaded so far. The name sink set at the end captures no pointer and goes
// through Instance, so it does not depend on this object staying alive.
void Localization::Init() {
  keysDic = {};
  m_Tables = {};
  m_Loads = 0;
  m_Entries = {};
  m_Entries.reserve(kInitialTexts);
  m_Index.assign(kInitialIndex, 0);
  defaultParse = std::make_unique<DefaultParamParser>();
  // These names are written in the texts as "{br}" and "{$playername}".
  transferredMap = {{"br", "\n"}, {"$playername", LogicContext::Instance()->UserName()}};
  // A new player name reaches this table's transfer values.
  LogicContext::SetPlayerNameSink(
      [](const std::string& name) { Localization::Instance()->SetTransferValue("$playername", name); });
}

// Loads nothing itself: until the files are loaded again, GetText returns the keys. The registrar
// hears the language before the texts go.
void Localization::ReloadWithLang() {
  std::string language = LogicContext::Instance()->Language();
  if (language.empty()) language = LogicContext::GetDefaultLanguage();
  if (CacheRegistrar()) CacheRegistrar()(language);
  ClearTexts();
  CompactKeys();
}

// Both must be emptied together, since a leftover slot would point at an entry that is gone. The
// index keeps its size for the next load.
void Localization::ClearTexts() {
  m_Entries.clear();
  std::fill(m_Index.begin(), m_Index.end(), 0u);
}

// Copies all listed keys into one string, so the full tables can be freed while the key lists stay
// usable. The entries must be cleared before the next lookup, because their views point into the
// tables released here.
void Localization::CompactKeys() {
  std::size_t total = 0;
  for (const auto& [table, keys] : keysDic) {
    for (std::string_view key : keys) total += key.size();
  }
  auto keysOnly = std::make_shared<std::string>();
  keysOnly->reserve(total);  // no growth below, so the views made from it stay valid
  for (auto& [table, keys] : keysDic) {
    for (std::string_view& key : keys) {
      // The key's offset in the joined string: for "ok" and "cancel" the views start at 0 and 2.
      const std::size_t at = keysOnly->size();
      keysOnly->append(key);
      key = std::string_view(*keysOnly).substr(at, key.size());
    }
  }
  // Only after the last key is copied, as the old views read from these tables.
  m_Tables.clear();
  m_Tables.push_back(std::move(keysOnly));
}

// Rebuilds the index at twice the size. Sizes stay powers of two (65536 or 64, then doubled),
// which lets `hash & mask` replace a modulo. Keys need no comparing, as the entries are already
// distinct.
void Localization::GrowIndex() {
  const std::size_t size = std::max<std::size_t>(m_Index.size() * 2, 64);
  m_Index.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < m_Entries.size(); ++i) {
    std::size_t slot = m_Entries[i].hash & mask;
    while (m_Index[slot] != 0) slot = (slot + 1) & mask;
    // Stored as position plus one, because 0 marks a free slot: entry 0 is stored as 1.
    m_Index[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

// Probes linearly from the hash's slot; the first free slot proves the key absent. The pointer is
// good only until an entry is added or the texts are cleared.
const Localization::TextEntry* Localization::Find(std::string_view key) const {
  if (m_Index.empty()) return nullptr;
  const std::size_t hash = std::hash<std::string_view>{}(key);
  const std::size_t mask = m_Index.size() - 1;
  for (std::size_t slot = hash & mask; m_Index[slot] != 0; slot = (slot + 1) & mask) {
    const TextEntry& e = m_Entries[m_Index[slot] - 1];
    // Comparing the stored hash first avoids most string comparisons between different keys
    // sharing a run of slots.
    if (e.hash == hash && e.key == key) return &e;
  }
  return nullptr;
}

// Stores the key as a view, so its bytes must outlive the entry. A new entry has an empty value
// for the caller to fill, and the reference lasts only until the next addition.
Localization::TextEntry& Localization::FindOrAdd(std::string_view key, std::size_t hash, bool& added) {
  // Keeps at least half the slots free, so probing ends at a 0. With 65536 slots, the 32769th
  // entry gives 65538 and doubles the index. It comes before the slot is computed, since growing
  // changes the mask.
  if ((m_Entries.size() + 1) * 2 > m_Index.size()) GrowIndex();
  const std::size_t mask = m_Index.size() - 1;
  std::size_t slot = hash & mask;
  for (; m_Index[slot] != 0; slot = (slot + 1) & mask) {
    TextEntry& e = m_Entries[m_Index[slot] - 1];
    if (e.hash == hash && e.key == key) {
      added = false;
      return e;
    }
  }
  added = true;
  m_Entries.push_back(TextEntry{.key = key, .value = {}, .hash = hash});
  m_Index[slot] = static_cast<std::uint32_t>(m_Entries.size());
  return m_Entries.back();
}

namespace {
// Calls `onPair(key, value)` for each line of `text` of the form key=value: leading "=" are
// part of no key, the key ends at the next "=", the value starts after the run of "=" that
// follows it. Lines without a key or without a value are skipped.
template <class F>
void ForEachPair(std::string_view text, F&& onPair) {
  // The line "=a==b=c" gives key "a" and value "b=c", as only the run right after the key is
  // skipped; "title=" is dropped for lack of a value.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::size_t p = 0;
    while (p < line.size() && line[p] == '=') ++p;
    const std::size_t keyEnd = line.find('=', p);
    if (keyEnd == std::string_view::npos || keyEnd == p) continue;
    std::size_t v = keyEnd;
    while (v < line.size() && line[v] == '=') ++v;
    if (v == line.size()) continue;
    onPair(line.substr(p, keyEnd - p), line.substr(v));
  }
}

// The table's pairs as views into `text`, in first-seen order, later lines replacing
// earlier ones; a byte-order mark at the start is dropped.
std::vector<std::pair<std::string_view, std::string_view>> ParseViews(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  std::unordered_map<std::string_view, std::size_t> at;
  // The line count is an upper bound on the pairs, so neither container grows during the pass.
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  pairs.reserve(lines);
  at.reserve(lines);
  ForEachPair(text, [&](std::string_view key, std::string_view value) {
    auto [it, added] = at.try_emplace(key, pairs.size());
    if (added) {
      pairs.emplace_back(key, value);
    } else {
      // Keeps the key's first position: lines a=1, b=2, a=3 give a=3, then b=2.
      pairs[it->second].second = value;
    }
  });
  return pairs;
}
}  // namespace

// Returns owned copies, so the result may outlive `text`; no loaded text is touched.
std::vector<std::pair<std::string, std::string>> Localization::ParseTable(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, value] : ParseViews(text)) out.emplace_back(key, value);
  return out;
}

void Localization::LoadFile(const std::string& path) {
  EngineSystem* engine = EngineSystem::Instance();
  const std::string name = engine && engine->DevelopMode() ? path + ".bytes" : path;
  try {
    std::optional<std::string> bytes = Lookup() ? Lookup()(name) : std::nullopt;
    // Thrown before any member changes, so a missing table leaves the loaded texts as they were.
    if (!bytes) throw TableMissing();
    // The bytes stay for as long as the texts (and the key lists) are views into them.
    m_Tables.push_back(std::make_shared<const std::string>(std::move(*bytes)));
    std::string_view text = *m_Tables.back();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // A number per load tells this file's entries from those of earlier ones.
    const std::uint32_t load = ++m_Loads;
    std::vector<std::string_view>& keys = keysDic[TableName(path)];
    // One pass, as `ParseViews` reads a table: a key's first line in this file lists it
    // (and warns when an earlier file has it); a later line of the same file replaces the
    // value only when this file brought the key.
    ForEachPair(text, [&](std::string_view key, std::string_view value) {
      bool added = false;
      // If file 1 has ok=Yes and file 2 has ok=Sure, the entry's load is 1 while this load is 2,
      // so "Yes" stays, and the key is also listed under file 2 with a warning.
      TextEntry& entry = FindOrAdd(key, std::hash<std::string_view>{}(key), added);
      if (added) {
        entry.load = load;
        entry.value = value;
      } else if (entry.load == load) {
        entry.value = value;
      }
      // Tested after the value update, so a repeated line can still replace the value without
      // listing the key twice.
      if (entry.seen == load) return;
      entry.seen = load;
      keys.push_back(key);
      if (!added) {
        platform::Console::Warning("Localization Error: Key:" + std::string(key) +
                                   " is already exists in the dictionary!!");
      }
    });
  } catch (const std::exception& e) {
    XDebug::LogException(std::string_view("Localization.LoadFile(" + name + ") " + e.what()));
  }
}

// The first list is loaded before this returns; the second goes to a routine, so its texts may
// still be missing afterwards.
void Localization::LoadFiles(const std::vector<std::string>& sync_paths, const std::vector<std::string>& paths) {
  for (const std::string& p : sync_paths) LoadFile(p);
  EngineSystem* engine = EngineSystem::Instance();
  platform::Component* host = engine ? engine->Delay() : nullptr;
  platform::Routines::Start(LoadOnePerFrame(paths), host);
}

// Takes the paths by value because the coroutine outlives the call that started it; a reference
// could dangle after the first suspension.
platform::Routine Localization::LoadOnePerFrame(std::vector<std::string> paths) {
  // Keeps the table alive while loading, should the shared instance be replaced meanwhile.
  std::shared_ptr<Localization> self = Instance().get() == this ? Instance() : nullptr;
  for (const std::string& p : paths) {
    LoadFile(p);
    co_await nullptr;
  }
}

// An unknown key comes back as its own text. Non-empty `args` are changed: the transfer values are
// added to the caller's map, where a name already present keeps the caller's value.
std::string Localization::GetText(const std::string& key, TextArgs* args) const {
  const TextEntry* entry = Find(key);
  if (entry == nullptr) return key;
  if (args && !args->empty()) {
    for (const auto& [name, value] : transferredMap) args->emplace(name, value);
    if (entry->value.find('{') == std::string_view::npos) return std::string(entry->value);
    return defaultParse->Parse(entry->value, *args);
  }
  // Without a "{" the parse would copy the text as it is: most texts take this way.
  if (entry->value.find('{') == std::string_view::npos) return std::string(entry->value);
  return defaultParse->Parse(entry->value, transferredMap);
}

// Takes effect at the next GetText, since texts are stored with their placeholders unfilled.
void Localization::SetTransferValue(const std::string& key, const std::string& value) {
  transferredMap[key] = value;
}

// Expects the bare table name, such as "ui" for "lang/ui.txt". The copies stay valid after a
// reload, unlike the stored views.
std::vector<std::string> Localization::GetTextKeys(const std::string& fileName) const {
  auto it = keysDic.find(fileName);
  return it == keysDic.end() ? std::vector<std::string>{} : std::vector<std::string>(it->second.begin(), it->second.end());
}

void Localization::SetTextTableLookup(TextTableLookup lookup) { Lookup() = std::move(lookup); }
void Localization::SetTextCacheRegistrar(std::function<void(const std::string&)> registrar) {
  CacheRegistrar() = std::move(registrar);
}

void Localization::Bind(platform::LuaEnv& env) {
  platform::LuaClass<Localization>(env, "Localization")
      .StaticProperty("Instance", [] { return Localization::Instance(); })
      .Method("Init", &Localization::Init)
      .Method("Reload", &Localization::Reload)
      .Method("ReloadWithLang", &Localization::ReloadWithLang)
      .Method("LoadFile", &Localization::LoadFile)
      .Method("LoadFiles", &Localization::LoadFiles)
      .Method("RemoveFile", &Localization::RemoveFile)
      .Method("SetTransferValue", &Localization::SetTransferValue)
      .Method("GetTextKeys", &Localization::GetTextKeys)
      .Method("OnLanguageChanged", &Localization::OnLanguageChanged)
      .Method("GetText", [](const Localization& l, const std::string& key, std::optional<TextArgs> args) {
        // `args` is this lambda's own copy, so the transfer values GetText merges in stay out of
        // the caller's table.
        return l.GetText(key, args ? &*args : nullptr);
      }, platform::LuaDefaults(std::optional<TextArgs>()))
      .Event("onLanguageChanged", &Localization::onLanguageChanged);
}

}  // namespace fv
