#pragma once
// The process-wide table of display texts for the current language.
//
//   Localization::Instance()->LoadFile("common");
//   std::string title = Localization::Instance()->GetText("shop_title");   // the key when missing
//
// Tables are plain key=value files (one per table and language) read through the text-table
// lookup (the resource manager's, installed with `SetTextTableLookup`), merged into one map:
// within a file a later line replaces an earlier one; across files the first loaded text of
// a key stays and a repeat writes the warning "Localization Error: Key:<key> is already
// exists in the dictionary!!".
//
// Line format: lines end at "\n" (a "\r" before it stays in the value); empty lines are
// skipped; "=" characters at the start are skipped, the key runs to the next "=", further
// "=" right after it are skipped, the rest is the value (it may hold "="). A line without
// both a key and a value is ignored. A byte-order mark at the start of the file is not part
// of the first key.
//
// Placeholders: "{name}" is replaced by the value of name (the caller's arguments, else the
// transfer values "br" = line break and "$playername" = the player's name); a placeholder
// without a value shows its bare name; a brace right after "\" is no brace (the "\" is
// shown); an unclosed "{" shows the rest verbatim. Parsing is re-entrant.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/routine.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

namespace platform {
class LuaEnv;
}

using TextArgs = std::map<std::string, std::string>;

class IParamParser {
 public:
  virtual ~IParamParser() = default;
  // `source` with its placeholders filled from `params`.
  virtual std::string Parse(std::string_view source, const TextArgs& params) const = 0;
};

class DefaultParamParser : public IParamParser {
 public:
  std::string Parse(std::string_view source, const TextArgs& params) const override;
};

class Localization {
 public:
  // The shared instance; the first use makes one (which runs `Init`).
  static const std::shared_ptr<Localization>& Instance();

  // Registers this instance when none is, and drops every text and transfer value: the
  // table starts empty with "br" and "$playername" (the player context's name).
  void Init();
  void Reload() { Init(); }
  // Takes the language (`LogicContext`'s, or its default), has the text cache for it
  // registered (`SetTextCacheRegistrar`), and empties the table; loads nothing.
  void ReloadWithLang();

  // Loads one table by name and merges it. A table the lookup cannot find writes the error
  // "Localization.LoadFile(<name>) <failure>"; keys merged before stay.
  void LoadFile(const std::string& path);
  // Loads `sync_paths` now, in order, then the names of `paths` one per frame on the
  // engine's host component: the first within this call, each next one a frame later.
  void LoadFiles(const std::vector<std::string>& sync_paths, const std::vector<std::string>& paths);
  // Does nothing: a merged table cannot be taken out again.
  void RemoveFile(const std::string& path) { (void)path; }

  // The text of `key` with its placeholders filled; `key` itself when no table holds it.
  // With a non-empty `args`, the transfer values it lacks are added to it (the caller's map
  // changes) and it fills the placeholders; otherwise the transfer values do.
  std::string GetText(const std::string& key, TextArgs* args = nullptr) const;
  void SetTransferValue(const std::string& key, const std::string& value);
  // The keys that the table of that name (without extension) brought, in file order.
  std::vector<std::string> GetTextKeys(const std::string& fileName) const;

  // Raised by `OnLanguageChanged` when a language's texts were replaced.
  platform::MulticastAction<> onLanguageChanged;
  void OnLanguageChanged() { onLanguageChanged.Raise(); }

  // Parses one table file (BOM dropped, later lines win) into pairs in first-seen order.
  static std::vector<std::pair<std::string, std::string>> ParseTable(std::string_view text);

  // Where table bytes come from: the name (as `LoadFile` passes it) to the bytes, or nothing
  // for a table that cannot be found. Until one is installed every table is missing.
  using TextTableLookup = std::function<std::optional<std::string>(const std::string& name)>;
  static void SetTextTableLookup(TextTableLookup lookup);
  // What `ReloadWithLang` calls to register the text cache of a language with the resource
  // manager (the boot installs it).
  static void SetTextCacheRegistrar(std::function<void(const std::string& language)> registrar);

  std::size_t Count() const { return m_Entries.size(); }

  static void Bind(platform::LuaEnv& env);

 private:
  platform::Routine LoadOnePerFrame(std::vector<std::string> paths);

  // The merged texts, built for loading a whole table in well under a frame: keys and values
  // are views into the loaded tables' bytes (one buffer per load, kept in `m_Tables`), the
  // entries sit in one vector and `m_Index` is an open-addressed hash index into it. A load
  // is one pass over the lines with one probe each; nothing is allocated per line.
  struct TextEntry {
    std::string_view key;
    std::string_view value;
    std::size_t hash = 0;
    std::uint32_t load = 0;  // the load that brought the key: its later lines replace the value
    std::uint32_t seen = 0;  // the last load that had the key: one list entry, one warning each
  };
  const TextEntry* Find(std::string_view key) const;
  // The entry of `key` (hash `hash`), made with `value` when there is none.
  TextEntry& FindOrAdd(std::string_view key, std::size_t hash, bool& added);
  void ClearTexts();
  void GrowIndex();
  // Moves the keys the tables brought into one buffer of their own and lets go of the rest.
  void CompactKeys();

  // Shared, so a copy of the table views the same bytes.
  std::vector<std::shared_ptr<const std::string>> m_Tables;
  std::vector<TextEntry> m_Entries;
  std::vector<std::uint32_t> m_Index;  // entry position + 1; 0 is a free slot
  std::uint32_t m_Loads = 0;
  std::unordered_map<std::string, std::vector<std::string_view>> keysDic;
  std::unique_ptr<IParamParser> defaultParse;
  TextArgs transferredMap;
};

}  // namespace fv
