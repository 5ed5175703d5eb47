#include "sdk_core/util/date_util.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace fv::QNSDK::Plugin {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;

std::int64_t SystemClockMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::atomic<DateUtil::WallClock> g_WallClock{&SystemClockMillis};

}  // namespace

DateTime DateUtil::Start() { return DateTime(1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc); }

namespace {
std::int64_t StampSeconds(std::int64_t timeStamp) { return timeStamp < 10000000000LL ? timeStamp : timeStamp / 1000; }
}  // namespace

DateTime DateUtil::TimeStampToDateTime(std::int64_t timeStamp) {
  return TimeStampToUTCDateTime(timeStamp).ToLocalTime();
}

DateTime DateUtil::TimeStampToUTCDateTime(std::int64_t timeStamp) {
  return Start().AddSeconds(StampSeconds(timeStamp));
}

std::int64_t DateUtil::DateTimeToTimeStamp(const DateTime& dt) {
  return dt.ToUniversalTime().unixMicros() / kMicrosPerSecond;  // division cuts toward zero
}

std::int64_t DateUtil::DateTimeToTimeStampMilli(const DateTime& dt) {
  return dt.ToUniversalTime().unixMicros() / 1000;
}

std::int64_t DateUtil::GetCurrentTimeStamp(bool bySeccond) {
  std::int64_t millis = g_WallClock.load(std::memory_order_acquire)();
  return bySeccond ? millis / 1000 : millis;
}

void DateUtil::SetWallClock(WallClock clock) {
  g_WallClock.store(clock != nullptr ? clock : &SystemClockMillis, std::memory_order_release);
}

DateTime DateUtil::StringToDate(std::optional<std::string_view> timeString, const DateTime& defaultTime) {
  if (!timeString) return defaultTime;
  std::optional<DateTime> dt = DateTime::ParseIso(*timeString);
  return dt ? *dt : defaultTime;
}

std::string DateUtil::DateToString(const DateTime& dt) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", dt.Year(), dt.Month(), dt.Day(), dt.Hour(),
                dt.Minute(), dt.Second());
  return text;
}

}  // namespace fv::QNSDK::Plugin
