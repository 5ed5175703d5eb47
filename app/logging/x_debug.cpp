/*
 * Forwards log text to the engine console at three levels (info, warning, error) and hands
 * exception objects to the crash manager instead. Nothing is stored here: the line writers keep no
 * state, and the endpoint setter changes a field on a debug console found in the scene. The two
 * Bind functions expose the calls to Lua through lambdas taking std::string, which converts to the
 * std::string_view parameters.
 */
#include "app/logging/x_debug.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include "app/config/config_manager.h"
#include "app/logging/crash_manager.h"
#include "app/logging/debug_console.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

using platform::Console;

void XDebug::LogTrace(std::string_view text) { Console::Info(text); }
void XDebug::LogInfo(std::string_view text) { Console::Info(text); }

void XDebug::LogInfoFormat(std::string_view format, const std::vector<std::string>& args) {
  // The store lets the argument count vary at run time. Every argument is a string: "{0}/{1}" with
  // "3" and "5" gives "3/5", while a numeric specifier such as "{0:d}" throws format_error and
  // ends in the catch below.
  fmt::dynamic_format_arg_store<fmt::format_context> store;
  for (const std::string& a : args) store.push_back(a);
  try {
    Console::Info(fmt::vformat(fmt::string_view(format.data(), format.size()), store));
  } catch (const fmt::format_error&) {
    Console::Info(format);
  }
}

void XDebug::LogWarning(std::string_view text) { Console::Warning(text); }
void XDebug::LogError(std::string_view text) { Console::Error(text); }
void XDebug::LogDebugException(std::string_view text) { Console::Error(text); }
void XDebug::LogException(std::string_view text) { Console::Error(text); }
void XDebug::LogException(const std::exception& exception) { CrashManager::Instance()->LogException(exception); }

void XDebug::SetServiceEndpoint(std::string_view address) {
  const std::string bundleService = ConfigManager::Instance()->GetParam("BundleService", "");
  DebugConsole* console = platform::SceneObject::FindObjectOfType<DebugConsole>();
  // A disabled console counts as missing, so an address given while it is inactive is dropped, not
  // kept for later.
  if (!console || !console->isActiveAndEnabled()) return;
  // The path is appended as it is: "host" becomes "host/Msg/upload", so the base should carry no
  // trailing slash.
  console->logUploadUrl = (address.empty() ? bundleService : std::string(address)) + "/Msg/upload";
}

void XDebug::BegMetric(std::string_view) {}
void XDebug::PeekMetric(std::string_view, std::string_view, std::string_view, std::string_view) {}
void XDebug::EndMetric(std::string_view, std::string_view, std::string_view) {}
void XDebug::LogDataString(std::string_view, std::string_view, std::string_view, std::string_view) {}

void XDebug::Bind(platform::LuaEnv& env) {
  using S = std::string;
  // The metrics entries are bound to empty lambdas of their own, not to the methods above, so
  // giving those methods a body would change nothing for scripts.
  platform::LuaNamespace(env, "XDebug")
      .Constant("CHANNEL_MAIN", S(CHANNEL_MAIN))
      .Constant("CHANNEL_DYNAMIC", S(CHANNEL_DYNAMIC))
      .Constant("CHANNEL_LUA", S(CHANNEL_LUA))
      .Constant("CHANNEL_COMMON", S(CHANNEL_COMMON))
      .Constant("CHANNEL_NET", S(CHANNEL_NET))
      .Constant("CHANNEL_LOGIN", S(CHANNEL_LOGIN))
      .Function("LogTrace", [](const S& t) { LogTrace(t); })
      .Function("LogInfo", [](const S& t) { LogInfo(t); })
      .Function("LogInfoFormat", [](const S& f, const std::vector<S>& args) { LogInfoFormat(f, args); },
                platform::LuaDefaults(std::vector<S>{}))
      .Function("LogWarning", [](const S& t) { LogWarning(t); })
      .Function("LogError", [](const S& t) { LogError(t); })
      .Function("LogDebugException", [](const S& t) { LogDebugException(t); })
      .Function("LogException", [](const S& t) { LogException(std::string_view(t)); })
      .Function("SetServiceEndpoint", [](const S& a) { SetServiceEndpoint(a); }, platform::LuaDefaults(S()))
      .Function("BegMetric", [](const S&) {})
      .Function("PeekMetric", [](const S&, const S&, const S&, const S&) {}, platform::LuaDefaults(S(), S()))
      .Function("EndMetric", [](const S&, const S&, const S&) {}, platform::LuaDefaults(S(), S()))
      .Function("LogDataString", [](const S&, const S&, const S&, const S&) {}, platform::LuaDefaults(S(), S()));
}

void XEditor::Bind(platform::LuaEnv& env) {
  // Label is a template, so scripts get plain lambdas, one per argument count; LuaRef stands in
  // for the templated position and colour types.
  platform::LuaNamespace(env, "XEditor").Function("Label", [](platform::LuaRef, const std::string&) {});
  platform::LuaNamespace(env, "XEditor").Function("Label", [](platform::LuaRef, const std::string&, platform::LuaRef) {});
}

}  // namespace fv
