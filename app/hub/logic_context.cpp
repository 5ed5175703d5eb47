/*
 * Keeps the player's name, id, language and launch counter in memory and mirrors them to the local
 * preferences. Init fills the fields once from storage; after that each setter updates its field
 * and writes the matching key. Reads are therefore served from memory, and a value changed
 * directly in storage is not noticed.
 */
#include "app/hub/logic_context.h"

#include <utility>

#include "app/config/local_storage.h"
#include "platform/core/console.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

using Key = LocalStorage::StorageKey;

namespace {
std::function<void(const std::string&)>& PlayerNameSink() {
  // Built on first use, so a sink can be installed before any LogicContext exists.
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void LogicContext::SetPlayerNameSink(std::function<void(const std::string&)> sink) {
  PlayerNameSink() = std::move(sink);
}

void LogicContext::Init() {
  if (inited) return;
  inited = true;
  m_UserName = LocalStorage::GetString(Key::kUserName, "Name");
  m_uid = LocalStorage::GetString(Key::kUID, "UID");
  m_language = LocalStorage::GetString(Key::kLanguage, GetDefaultLanguage());
  // With nothing stored the fallback is the field's initial 0, so the first launch counts as 1; a
  // stored 7 becomes 8 and is written back at once.
  m_nSession = LocalStorage::GetInt(Key::kSession, m_nSession) + 1;
  LocalStorage::SetInt(Key::kSession, m_nSession);
}

void LogicContext::set_UserName(const std::string& name) {
  m_UserName = name;
  LocalStorage::SetString(Key::kUserName, name);
  // Init assigns the field directly, so the sink hears of names set here but not of the one loaded
  // from the preferences.
  if (const auto& sink = PlayerNameSink()) sink(name);
}

void LogicContext::set_UID(const std::string& uid) {
  m_uid = uid;
  LocalStorage::SetString(Key::kUID, uid);
}

void LogicContext::set_Language(const std::string& code) {
  // An unchanged code skips the preference write, while the info line below is still written.
  if (code != m_language) {
    m_language = code;
    LocalStorage::SetString(Key::kLanguage, code);
  }
  platform::Console::Info("<color=red>SetLanguage: " + code + "</color>");
}

std::string LogicContext::LanguageCodeOf(platform::SystemLanguage language) {
  using L = platform::SystemLanguage;
  // Some codes are not the ISO 639-1 ones ("tc", "po", "sp"). They are also what the preferences
  // store, so renaming one would leave existing players with a code this table no longer gives.
  switch (language) {
    case L::Chinese:
    case L::ChineseSimplified: return "zh";
    case L::ChineseTraditional: return "tc";
    case L::French: return "fr";
    case L::German: return "de";
    case L::Italian: return "it";
    case L::Japanese: return "ja";
    case L::Korean: return "ko";
    case L::Portuguese: return "po";
    case L::Spanish: return "sp";
    default: return "en";
  }
}

std::string LogicContext::GetDefaultLanguage() { return LanguageCodeOf(platform::Application::systemLanguage()); }

void LogicContext::Bind(platform::LuaEnv& env) {
  platform::LuaClass<LogicContext>(env, "LogicContext")
      .StaticProperty("Instance", [] { return LogicContext::Instance(); })
      .Method("Init", &LogicContext::Init)
      .Property("UserName", [](const LogicContext& c) { return c.UserName(); },
                [](LogicContext& c, const std::string& v) { c.set_UserName(v); })
      .Property("UID", [](const LogicContext& c) { return c.UID(); },
                [](LogicContext& c, const std::string& v) { c.set_UID(v); })
      .Property("Session", [](const LogicContext& c) { return c.Session(); })
      .Property("Language", [](const LogicContext& c) { return c.Language(); },
                [](LogicContext& c, const std::string& v) { c.set_Language(v); })
      .Property("ChunkedTransfer", [](const LogicContext& c) { return c.ChunkedTransfer(); },
                [](LogicContext& c, bool v) { c.set_ChunkedTransfer(v); })
      .Function("GetDefaultLanguage", &LogicContext::GetDefaultLanguage);
}

}  // namespace fv
