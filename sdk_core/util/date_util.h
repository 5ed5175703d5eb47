#pragma once
// Unix time stamps to and from date-times (platform/core/date_time.h), the current time stamp and date texts.
//
// Local conversions use the time zone of the process (TZ) with the offset in force at the
// instant converted, so a summer date gets the summer offset. Every member is thread safe.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/date_time.h"

namespace fv::QNSDK::Plugin {

using DateTimeKind = platform::DateTimeKind;
using DateTime = platform::DateTime;

class DateUtil {
 public:
  // The unix epoch, 1970-01-01 00:00:00 UTC.
  static DateTime Start();

  // The local date-time of a time stamp: below 10,000,000,000 it counts as seconds, at or
  // above as milliseconds (the remainder dropped). Throws std::out_of_range past year 9999.
  static DateTime TimeStampToDateTime(std::int64_t timeStamp);
  // The UTC date-time of a time stamp, read as `TimeStampToDateTime` reads it.
  static DateTime TimeStampToUTCDateTime(std::int64_t timeStamp);
  // Whole seconds (milliseconds) from `Start` to `dt` in UTC, cut toward zero.
  static std::int64_t DateTimeToTimeStamp(const DateTime& dt);
  static std::int64_t DateTimeToTimeStampMilli(const DateTime& dt);
  // The current UTC time in seconds (`bySeccond`) or milliseconds.
  static std::int64_t GetCurrentTimeStamp(bool bySeccond = true);

  // `timeString` read as "yyyy-MM-dd", optionally followed by " HH:mm", ":ss" and a
  // fraction ("/" may stand for "-", "T" for the space); a trailing "Z" marks UTC and gives
  // the local reading of that instant. `defaultTime` when the text does not read as a date.
  static DateTime StringToDate(std::optional<std::string_view> timeString, const DateTime& defaultTime);
  // "yyyy-MM-dd HH:mm:ss" of the reading.
  static std::string DateToString(const DateTime& dt);

  // The wall clock in unix milliseconds. Tests install a fixed one; null restores the
  // system clock.
  using WallClock = std::int64_t (*)();
  static void SetWallClock(WallClock clock);
};

}  // namespace fv::QNSDK::Plugin
