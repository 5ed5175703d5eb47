#pragma once
// The framework's levelled logger. Every line goes to the engine console with the local time
// in front, "yyyy-MM-dd H:mm:ss.fff " (no leading zero on the hour), then the message.
//
// Threads: any. The only state is the threshold and the clock, both atomic; the console
// accepts lines from any thread.

#include <fmt/args.h>
#include <fmt/format.h>

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

namespace fv {

// Broken-down local time, as the log prefix shows it.
struct LogTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class Log {
 public:
  enum class LogType : int { None = 0, Exception = 1, Error = 2, Warning = 3, Info = 4 };

  // A line is written when the threshold is at least the line's level; `None` silences all.
  // `Info` from the start, and nothing in the system changes it.
  static LogType CurLogType();
  static void SetCurLogType(LogType type);

  static void LogInfo(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);

  // Composite format with "{0}", "{1}" placeholders ("{{" and "}}" for literal braces), then
  // as `LogInfo`. Bools read "True"/"False". A malformed format is written as it stands:
  // a log call never throws.
  template <class... Args>
  static void LogInfoFormat(std::string_view format, const Args&... args) {
    if (!Enabled(LogType::Info)) return;
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    (PushArgument(store, args), ...);
    LogInfo(FormatOrVerbatim(format, store));
  }

  // Two console entries: an information line holding the timestamp alone, then the
  // exception (its type and message) on the engine's exception channel.
  static void LogException(const std::exception& exception);
  // As above for whatever is in flight; for `catch (...)` blocks. Null writes nothing.
  static void LogException(std::exception_ptr exception);

  // The text every line starts with, for the given time.
  static std::string Timestamp(const LogTime& time);

  // The clock seam: where the local time of each line comes from. Tests install a fixed
  // clock; null restores the system's local time.
  using Clock = LogTime (*)();
  static void SetClock(Clock clock);

 private:
  static bool Enabled(LogType level);
  static std::string FormatOrVerbatim(std::string_view format,
                                      const fmt::dynamic_format_arg_store<fmt::format_context>& args);

  template <class T>
  static void PushArgument(fmt::dynamic_format_arg_store<fmt::format_context>& store, const T& arg) {
    if constexpr (std::is_same_v<T, bool>) {
      store.push_back(std::string(arg ? "True" : "False"));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      store.push_back(std::string(std::string_view(arg)));
    } else {
      store.push_back(arg);
    }
  }
};

}  // namespace fv
