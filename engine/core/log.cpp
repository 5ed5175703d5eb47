#include "engine/core/log.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <typeinfo>

#include "engine/core/type_name.h"
#include "platform/core/console.h"

namespace fv {

namespace {

std::atomic<Log::LogType> s_CurLogType{Log::LogType::Info};
std::atomic<Log::Clock> s_Clock{nullptr};

LogTime SystemLocalTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = now.time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch) -
                  std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  return LogTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                 local.tm_min,         local.tm_sec,     static_cast<int>(ms.count())};
}

std::string Line(std::string_view message) {
  const Log::Clock clock = s_Clock.load(std::memory_order_acquire);
  std::string line = Log::Timestamp(clock ? clock() : SystemLocalTime());
  line.append(message);
  return line;
}

}  // namespace

Log::LogType Log::CurLogType() { return s_CurLogType.load(std::memory_order_relaxed); }
void Log::SetCurLogType(LogType type) { s_CurLogType.store(type, std::memory_order_relaxed); }

bool Log::Enabled(LogType level) {
  return static_cast<int>(CurLogType()) >= static_cast<int>(level) && level != LogType::None;
}

void Log::SetClock(Clock clock) { s_Clock.store(clock, std::memory_order_release); }

std::string Log::Timestamp(const LogTime& t) {
  return fmt::format("{:04}-{:02}-{:02} {}:{:02}:{:02}.{:03} ", t.year, t.month, t.day, t.hour,
                     t.minute, t.second, t.millisecond);
}

void Log::LogInfo(std::string_view message) {
  if (Enabled(LogType::Info)) platform::Console::Info(Line(message));
}

void Log::LogWarning(std::string_view message) {
  if (Enabled(LogType::Warning)) platform::Console::Warning(Line(message));
}

void Log::LogError(std::string_view message) {
  if (Enabled(LogType::Error)) platform::Console::Error(Line(message));
}

void Log::LogException(const std::exception& exception) {
  if (!Enabled(LogType::Exception)) return;
  platform::Console::Info(Line({}));
  platform::Console::Exception(FullTypeName(typeid(exception)) + ": " + exception.what());
}

void Log::LogException(std::exception_ptr exception) {
  if (!exception || !Enabled(LogType::Exception)) return;
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    LogException(e);
  } catch (...) {
    platform::Console::Info(Line({}));
    platform::Console::Exception("unknown exception");
  }
}

std::string Log::FormatOrVerbatim(std::string_view format,
                                  const fmt::dynamic_format_arg_store<fmt::format_context>& args) {
  try {
    return fmt::vformat(format, args);
  } catch (const fmt::format_error&) {
    return std::string(format);
  }
}

}  // namespace fv
