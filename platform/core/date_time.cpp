/*
 * Keeps a date and time as one signed count of microseconds from 1970-01-01 00:00:00, plus a kind
 * that says whether the reading is UTC, local or unspecified. Calendar fields are worked out from
 * the count on demand, without a zone conversion. Moving between local time and UTC goes through
 * the C library in whole seconds, with the fraction carried around it. The constructor and the
 * arithmetic throw std::out_of_range on a bad value, while the two parsers turn that into an empty
 * result.
 */
#include "platform/core/date_time.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace fv::platform {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

// Rounds down where plain division rounds toward zero, which matters before 1970. With a = -1 and
// b = 86400000000 the quotient is 0 and the correction makes it -1, so the instant falls on
// 1969-12-31 and not on 1970-01-01.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

year_month_day DateOf(std::int64_t micros) {
  return year_month_day{sys_days{days{FloorDiv(micros, kMicrosPerDay)}}};
}

// Stays within 0 to 86399999999 for negative input too: -1 gives 86399999999, the last microsecond
// of the day before.
std::int64_t MicrosOfDay(std::int64_t micros) { return micros - FloorDiv(micros, kMicrosPerDay) * kMicrosPerDay; }

// The local zone's offset from UTC, in seconds, at the UTC instant `utcSeconds`.
std::int64_t LocalOffsetAtUtc(std::int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  // A failed lookup counts as offset 0, so local time then equals UTC.
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

// The UTC instant, in seconds, of a local wall-clock reading `localSeconds` (seconds after
// 1970-01-01 00:00:00 of the local clock). A reading in a gap or overlap of a daylight
// saving change is resolved by the C library.
std::int64_t LocalToUtcSeconds(std::int64_t localSeconds) {
  std::int64_t micros = localSeconds * kMicrosPerSecond;
  year_month_day date = DateOf(micros);
  std::int64_t secondOfDay = MicrosOfDay(micros) / kMicrosPerSecond;
  std::tm fields{};
  // The C struct counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  fields.tm_hour = static_cast<int>(secondOfDay / 3600);
  fields.tm_min = static_cast<int>(secondOfDay / 60 % 60);
  fields.tm_sec = static_cast<int>(secondOfDay % 60);
  // A negative value asks mktime to decide whether daylight saving time applies; 0 or 1 would
  // assert it.
  fields.tm_isdst = -1;
  std::time_t t = std::mktime(&fields);
  if (t == static_cast<std::time_t>(-1)) {
    // mktime gives up far from the present; fall back to the offset in force now.
    return localSeconds - LocalOffsetAtUtc(localSeconds);
  }
  return static_cast<std::int64_t>(t);
}

// Reads exactly `count` digits at `pos` into `value`.
bool Digits(std::string_view text, std::size_t& pos, int count, int& value) {
  if (pos + static_cast<std::size_t>(count) > text.size()) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    char c = text[pos + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += static_cast<std::size_t>(count);
  return true;
}

// Steps over one character when it is `a` or `b`; a null `b` means there is no second choice. On a
// mismatch `pos` does not move, which lets callers probe for optional parts.
bool Take(std::string_view text, std::size_t& pos, char a, char b = '\0') {
  if (pos < text.size() && (text[pos] == a || (b != '\0' && text[pos] == b))) {
    ++pos;
    return true;
  }
  return false;
}

// Takes a date, then optionally hours and minutes, then seconds, then a fraction, so "2024-03-05",
// "2024/03/05 07:08" and "2024-03-05T07:08:09.5Z" all pass. Parts left out are zero. A trailing Z
// makes the result the matching local time; without it the reading is kept as written, with an
// unspecified kind.
std::optional<DateTime> ReadIso(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  if (!Digits(text, pos, 4, year) || !Take(text, pos, '-', '/') || !Digits(text, pos, 2, month) ||
      !Take(text, pos, '-', '/') || !Digits(text, pos, 2, day)) {
    return std::nullopt;
  }
  if (Take(text, pos, ' ', 'T')) {
    if (!Digits(text, pos, 2, hour) || !Take(text, pos, ':') || !Digits(text, pos, 2, minute)) return std::nullopt;
    if (Take(text, pos, ':')) {
      if (!Digits(text, pos, 2, second)) return std::nullopt;
      if (Take(text, pos, '.')) {
        std::size_t start = pos;
        int scale = 100;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
          // The scale runs 100, 10, 1 and then 0, so ".25" gives 250 and ".1239" gives 123: digits
          // past the third are accepted but add nothing.
          millisecond += (text[pos] - '0') * scale;
          scale /= 10;
          ++pos;
        }
        if (pos == start) return std::nullopt;
      }
    }
  }
  bool utc = Take(text, pos, 'Z');
  // Anything left over refuses the text, including a numeric offset such as "+02:00".
  if (pos != text.size()) return std::nullopt;
  try {
    DateTime dt(year, month, day, hour, minute, second, millisecond,
                utc ? DateTimeKind::Utc : DateTimeKind::Unspecified);
    return utc ? dt.ToLocalTime() : dt;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

// Up to `most` digits, at least one.
bool SomeDigits(std::string_view text, std::size_t& pos, int most, int& value) {
  value = 0;
  int n = 0;
  while (n < most && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  return n > 0;
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : m_Kind(kind) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
    throw std::out_of_range("date-time field out of range");
  }
  year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                      std::chrono::day{static_cast<unsigned>(day < 1 ? 0 : day)}};
  // The day is judged with its month and year: 29 February passes for 2024 and fails for 2023.
  if (day < 1 || !date.ok()) throw std::out_of_range("date-time field out of range");
  std::int64_t dayNumber = sys_days{date}.time_since_epoch().count();
  // One second and 5 ms into 1970-01-02 gives 1 * 86400000000 + 1000000 + 5000 = 86401005000.
  m_Micros = dayNumber * kMicrosPerDay +
             ((std::int64_t{hour} * 60 + minute) * 60 + second) * kMicrosPerSecond + std::int64_t{millisecond} * 1000;
}

// Both limits are themselves valid. Conversions and AddSeconds build their results here, so they
// throw when a result leaves the range.
DateTime DateTime::FromUnixMicros(std::int64_t micros, DateTimeKind kind) {
  if (micros < kMinMicros || micros > kMaxMicros) throw std::out_of_range("date-time out of range");
  DateTime dt;
  dt.m_Micros = micros;
  dt.m_Kind = kind;
  return dt;
}

int DateTime::Year() const { return static_cast<int>(DateOf(m_Micros).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(DateOf(m_Micros).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(DateOf(m_Micros).day())); }
int DateTime::Hour() const { return static_cast<int>(MicrosOfDay(m_Micros) / (3600 * kMicrosPerSecond)); }
int DateTime::Minute() const { return static_cast<int>(MicrosOfDay(m_Micros) / (60 * kMicrosPerSecond) % 60); }
int DateTime::Second() const { return static_cast<int>(MicrosOfDay(m_Micros) / kMicrosPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(MicrosOfDay(m_Micros) / 1000 % 1000); }

// An unspecified kind is treated as local time.
DateTime DateTime::ToUniversalTime() const {
  if (m_Kind == DateTimeKind::Utc) return *this;
  // Rounding down keeps the fraction between 0 and 999999: a count of -1 splits into second -1 and
  // fraction 999999.
  std::int64_t seconds = FloorDiv(m_Micros, kMicrosPerSecond);
  std::int64_t fraction = m_Micros - seconds * kMicrosPerSecond;
  return FromUnixMicros(LocalToUtcSeconds(seconds) * kMicrosPerSecond + fraction, DateTimeKind::Utc);
}

// An unspecified reading goes to UTC and back, so one that falls in a skipped hour may come back
// changed.
DateTime DateTime::ToLocalTime() const {
  if (m_Kind == DateTimeKind::Local) return *this;
  DateTime utc = ToUniversalTime();
  std::int64_t offset = LocalOffsetAtUtc(FloorDiv(utc.m_Micros, kMicrosPerSecond));
  return FromUnixMicros(utc.m_Micros + offset * kMicrosPerSecond, DateTimeKind::Local);
}

DateTime DateTime::AddSeconds(std::int64_t seconds) const {
  // Bounding the argument first keeps the multiplication below from overflowing before
  // FromUnixMicros can check the result.
  constexpr std::int64_t kSpan = (kMaxMicros - kMinMicros) / kMicrosPerSecond + 1;
  if (seconds > kSpan || seconds < -kSpan) throw std::out_of_range("date-time out of range");
  return FromUnixMicros(m_Micros + seconds * kMicrosPerSecond, m_Kind);
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) { return ReadIso(text); }

// Month comes first, and month and day may have one or two digits, while the time is required in
// full with two digits each. "3/5/2024 07:08:09" is 5 March; "3/5/2024 7:08:09" is refused.
std::optional<DateTime> DateTime::ParseUs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!SomeDigits(text, pos, 2, month) || !Take(text, pos, '/') || !SomeDigits(text, pos, 2, day) ||
      !Take(text, pos, '/') || !Digits(text, pos, 4, year) || !Take(text, pos, ' ') || !Digits(text, pos, 2, hour) ||
      !Take(text, pos, ':') || !Digits(text, pos, 2, minute) || !Take(text, pos, ':') ||
      !Digits(text, pos, 2, second) || pos != text.size()) {
    return std::nullopt;
  }
  try {
    return DateTime(year, month, day, hour, minute, second);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

}  // namespace fv::platform
