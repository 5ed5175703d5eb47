#pragma once
// The game-side logging facade used by the shell, the script facades, the presentation
// components, the platform delegates and the scripts (as `XDebug`).
//
// Levelled lines go to the engine console as they stand (no timestamp; that is the
// framework logger's `Log`). Error lines also reach the error-log hook (`LogManager`), like
// every main-thread error line of the engine. `LogException(const std::exception&)` writes
// nothing: it hands the exception to the crash-report facade, which drops it until the
// crash-reporting platform has started.
//
// Threads: the line writers are safe from any thread (lines from other threads never reach
// the hook); `SetServiceEndpoint` is main thread only.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace fv {

namespace platform {
class LuaEnv;
}

class XDebug {
 public:
  // Channel prefixes that callers put in front of their messages (never added here).
  static constexpr std::string_view CHANNEL_MAIN = "[main]:";
  static constexpr std::string_view CHANNEL_DYNAMIC = "[dyn]:";
  static constexpr std::string_view CHANNEL_LUA = "[lua]:";
  static constexpr std::string_view CHANNEL_COMMON = "[com]:";
  static constexpr std::string_view CHANNEL_NET = "[net]:";
  static constexpr std::string_view CHANNEL_LOGIN = "[login]:";

  static void LogTrace(std::string_view text);
  static void LogInfo(std::string_view text);
  // Composite format: "{0}", "{1}" are the arguments in order ("{{" and "}}" are literal
  // braces). A malformed format or a missing argument writes the format as it stands.
  static void LogInfoFormat(std::string_view format, const std::vector<std::string>& args);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);
  static void LogDebugException(std::string_view text);
  static void LogException(std::string_view text);
  // To `CrashManager::Instance()->LogException`; no console line.
  static void LogException(const std::exception& exception);

  // Sets the on-device debug console's log-upload address: `address` (or, when empty, the
  // configuration parameter "BundleService") followed by "/Msg/upload". Without an active
  // debug console among the loaded scenes' objects nothing changes.
  static void SetServiceEndpoint(std::string_view address);

  // Metrics hooks kept for the scripts; they do nothing.
  static void BegMetric(std::string_view key);
  static void PeekMetric(std::string_view subKey, std::string_view key, std::string_view userdata,
                         std::string_view bucket);
  static void EndMetric(std::string_view key, std::string_view userdata, std::string_view bucket);
  static void LogDataString(std::string_view key, std::string_view value, std::string_view userdata,
                            std::string_view bucket);

  // Registers `XDebug` with the scripts.
  static void Bind(platform::LuaEnv& env);
};

// Scene-view labels of the editor; the player has no scene view, so both do nothing.
class XEditor {
 public:
  template <class Position>
  static void Label(const Position& position, std::string_view text) {
    (void)position;
    (void)text;
  }
  template <class Position, class Colour>
  static void Label(const Position& position, std::string_view text, const Colour& colour) {
    (void)position;
    (void)text;
    (void)colour;
  }
  static void Bind(platform::LuaEnv& env);
};

}  // namespace fv
