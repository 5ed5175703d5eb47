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
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

struct TableMissing : std::exception {
  const char* what() const noexcept override { return "the text table was not found"; }
};
}  // namespace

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
      out += it != params.end() ? it->second : name;
      open = std::string_view::npos;
    }
  }
  if (open != std::string_view::npos) out.append(s.substr(open));
  return out;
}

const std::shared_ptr<Localization>& Localization::Instance() {
  std::shared_ptr<Localization>& slot = Slot();
  if (!slot) {
    slot = std::make_shared<Localization>();
    slot->Init();
  }
  return slot;
}

void Localization::Init() {
  keysDic = {};
  textMap = {};
  textMap.reserve(20480);
  defaultParse = std::make_unique<DefaultParamParser>();
  transferredMap = {{"br", "\n"}, {"$playername", LogicContext::Instance()->UserName()}};
  // A new player name reaches this table's transfer values.
  LogicContext::SetPlayerNameSink(
      [](const std::string& name) { Localization::Instance()->SetTransferValue("$playername", name); });
}

void Localization::ReloadWithLang() {
  std::string language = LogicContext::Instance()->Language();
  if (language.empty()) language = LogicContext::GetDefaultLanguage();
  if (CacheRegistrar()) CacheRegistrar()(language);
  textMap.clear();
}

namespace {
// The table's pairs as views into `text`, in first-seen order, later lines replacing
// earlier ones; a byte-order mark at the start is dropped.
std::vector<std::pair<std::string_view, std::string_view>> ParseViews(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  std::unordered_map<std::string_view, std::size_t> at;
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  pairs.reserve(lines);
  at.reserve(lines);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::size_t p = 0;
    while (p < line.size() && line[p] == '=') ++p;
    const std::size_t keyEnd = line.find('=', p);
    if (keyEnd == std::string_view::npos || keyEnd == p) continue;
    std::size_t v = keyEnd;
    while (v < line.size() && line[v] == '=') ++v;
    if (v == line.size()) continue;
    const std::string_view key = line.substr(p, keyEnd - p);
    const std::string_view value = line.substr(v);
    auto [it, added] = at.try_emplace(key, pairs.size());
    if (added) {
      pairs.emplace_back(key, value);
    } else {
      pairs[it->second].second = value;
    }
  }
  return pairs;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> Localization::ParseTable(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, value] : ParseViews(text)) out.emplace_back(key, value);
  return out;
}

void Localization::LoadFile(const std::string& path) {
  EngineSystem* engine = EngineSystem::Instance();
  const std::string name = engine && engine->DevelopMode() ? path + ".bytes" : path;
  try {
    const std::optional<std::string> bytes = Lookup() ? Lookup()(name) : std::nullopt;
    if (!bytes) throw TableMissing();
    const auto pairs = ParseViews(*bytes);
    std::vector<std::string>& keys = keysDic[TableName(path)];
    keys.reserve(keys.size() + pairs.size());
    for (const auto& [key, value] : pairs) {
      keys.emplace_back(key);
      auto [it, added] = textMap.try_emplace(keys.back(), value);
      if (!added) {
        platform::Console::Warning("Localization Error: Key:" + keys.back() + " is already exists in the dictionary!!");
      }
    }
  } catch (const std::exception& e) {
    XDebug::LogException(std::string_view("Localization.LoadFile(" + name + ") " + e.what()));
  }
}

void Localization::LoadFiles(const std::vector<std::string>& sync_paths, const std::vector<std::string>& paths) {
  for (const std::string& p : sync_paths) LoadFile(p);
  EngineSystem* engine = EngineSystem::Instance();
  platform::Component* host = engine ? engine->Delay() : nullptr;
  platform::Routines::Start(LoadOnePerFrame(paths), host);
}

platform::Routine Localization::LoadOnePerFrame(std::vector<std::string> paths) {
  // Keeps the table alive while loading, should the shared instance be replaced meanwhile.
  std::shared_ptr<Localization> self = Instance().get() == this ? Instance() : nullptr;
  for (const std::string& p : paths) {
    LoadFile(p);
    co_await nullptr;
  }
}

std::string Localization::GetText(const std::string& key, TextArgs* args) const {
  auto it = textMap.find(key);
  if (it == textMap.end()) return key;
  if (args && !args->empty()) {
    for (const auto& [name, value] : transferredMap) args->emplace(name, value);
    return defaultParse->Parse(it->second, *args);
  }
  return defaultParse->Parse(it->second, transferredMap);
}

void Localization::SetTransferValue(const std::string& key, const std::string& value) {
  transferredMap[key] = value;
}

std::vector<std::string> Localization::GetTextKeys(const std::string& fileName) const {
  auto it = keysDic.find(fileName);
  return it == keysDic.end() ? std::vector<std::string>{} : it->second;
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
        return l.GetText(key, args ? &*args : nullptr);
      }, platform::LuaDefaults(std::optional<TextArgs>()))
      .Event("onLanguageChanged", &Localization::onLanguageChanged);
}

}  // namespace fv
