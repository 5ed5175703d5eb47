#pragma once
// A wall-clock reading to the microsecond, shared by the SDK core's date helpers and the
// script facades. Local conversions use the time zone of the process (TZ) with the offset in
// force at the instant converted. Every member is thread safe.

#include <cstdint>
#include <optional>
#include <string_view>

namespace fv::platform {

// What a date-time's wall-clock reading is relative to. Unspecified readings are taken as
// local time when converted to UTC.
enum class DateTimeKind : int { Unspecified = 0, Utc = 1, Local = 2 };

// A reading of a wall clock to the microsecond, from year 1 to year 9999.
class DateTime {
 public:
  DateTime() = default;
  // Throws std::out_of_range for a field outside its range or a year outside 1..9999.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
           DateTimeKind kind = DateTimeKind::Unspecified);
  // The reading `micros` microseconds after 1970-01-01 00:00:00 of the same clock.
  // Throws std::out_of_range outside years 1..9999.
  static DateTime FromUnixMicros(std::int64_t micros, DateTimeKind kind);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  DateTimeKind Kind() const { return m_Kind; }
  // Microseconds of this reading after 1970-01-01 00:00:00 of the same clock.
  std::int64_t unixMicros() const { return m_Micros; }

  // The same instant as a UTC reading; a UTC reading is returned as it is.
  DateTime ToUniversalTime() const;
  // The same instant as a local reading; a local reading is returned as it is.
  DateTime ToLocalTime() const;
  // Moved by whole seconds, keeping the kind. Throws std::out_of_range past year 9999.
  DateTime AddSeconds(std::int64_t seconds) const;

  // "yyyy-MM-dd", optionally followed by " HH:mm", ":ss" and a fraction ("/" may stand for
  // "-", "T" for the space); a trailing "Z" marks UTC and gives the local reading of that
  // instant. Nothing when the text does not read as a date.
  static std::optional<DateTime> ParseIso(std::string_view text);
  // "MM/dd/yyyy HH:mm:ss" (the month and day may have one digit). Nothing otherwise.
  static std::optional<DateTime> ParseUs(std::string_view text);

  // Readings are equal when the clock shows the same and the kind is the same.
  bool operator==(const DateTime&) const = default;

 private:
  std::int64_t m_Micros = kMinMicros;  // 0001-01-01 00:00:00, as a default date-time reads
  DateTimeKind m_Kind = DateTimeKind::Unspecified;

  static constexpr std::int64_t kMinMicros = -62135596800LL * 1000000;  // 0001-01-01
  static constexpr std::int64_t kMaxMicros = 253402300800LL * 1000000 - 1;  // end of 9999
};

}  // namespace fv::platform
