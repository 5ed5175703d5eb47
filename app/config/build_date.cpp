/*
 * Turns a fixed millisecond count into a calendar reading and prints it by a format string, and
 * hands out the device identifier. `BuildTs` converts the stamp, `ToString` passes it to `Format`,
 * and `Format` walks the pattern one run of equal characters at a time. The `Bind` methods offer
 * these calls to scripts, and the three identity calls all ask the platform for the same
 * identifier.
 */
#include "app/config/build_date.h"

#include <fmt/format.h>

#include "platform/core/application.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

namespace {
using namespace std::chrono;

// The run length of the character at `i`.
std::size_t Run(std::string_view f, std::size_t i) {
  std::size_t n = 1;
  while (i + n < f.size() && f[i + n] == f[i]) ++n;
  return n;
}

// `width` is a minimum, filled with leading zeros: 7 at width 2 gives "07", 12 at width 1 stays
// "12".
void Number(std::string& out, long long value, std::size_t width) {
  out += fmt::format("{:0{}}", value, width);
}
}  // namespace

BuildDateTime BuildDate::GetDateTimeMilliseconds(std::int64_t milliseconds) {
  return BuildDateTime(hours(8) + std::chrono::milliseconds(milliseconds));
}

BuildDateTime BuildDate::BuildTs() { return GetDateTimeMilliseconds(kBuildStampMs); }

std::string BuildDate::ToString(std::string_view format) { return Format(BuildTs(), format); }

std::string BuildDate::Format(BuildDateTime time, std::string_view f) {
  // Rounds down, not toward zero, so the time of day is never negative: one millisecond before
  // 1970-01-01 reads 1969-12-31 23:59:59.999.
  const local_days day = floor<days>(time);
  const year_month_day ymd(day);
  const hh_mm_ss<std::chrono::milliseconds> tod(time - day);
  const long long year = static_cast<int>(ymd.year());
  const long long month = static_cast<unsigned>(ymd.month());
  const long long dayOfMonth = static_cast<unsigned>(ymd.day());
  const long long hour = tod.hours().count();
  const long long minute = tod.minutes().count();
  const long long second = tod.seconds().count();
  const long long milli = tod.subseconds().count();
  // Hours 0 and 12 both read 12; 13 reads 1.
  const long long hour12 = hour % 12 == 0 ? 12 : hour % 12;

  std::string out;
  for (std::size_t i = 0; i < f.size();) {
    const char c = f[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = f.find(c, i + 1);
      // A quote with no partner takes the rest of the format as literal text.
      const std::size_t stop = end == std::string_view::npos ? f.size() : end;
      out.append(f.substr(i + 1, stop - i - 1));
      i = stop == f.size() ? stop : stop + 1;
      continue;
    }
    if (c == '\\') {
      // A backslash at the very end adds nothing; `i` then passes the size and the loop ends.
      if (i + 1 < f.size()) out += f[i + 1];
      i += 2;
      continue;
    }
    const std::size_t n = Run(f, i);
    switch (c) {
      // For 2005, "y" gives 5, "yy" 05, and "yyy" or "yyyy" 2005; longer runs pad with more zeros.
      case 'y': Number(out, n <= 2 ? year % 100 : year, n <= 2 ? n : std::max<std::size_t>(n, 4)); break;
      // From here to 's' a longer run still pads to two digits and is consumed whole: "MMMM" in
      // January gives 01, not a name.
      case 'M': Number(out, month, std::min<std::size_t>(n, 2)); break;
      case 'd': Number(out, dayOfMonth, std::min<std::size_t>(n, 2)); break;
      case 'H': Number(out, hour, std::min<std::size_t>(n, 2)); break;
      case 'h': Number(out, hour12, std::min<std::size_t>(n, 2)); break;
      case 'm': Number(out, minute, std::min<std::size_t>(n, 2)); break;
      case 's': Number(out, second, std::min<std::size_t>(n, 2)); break;
      case 'f': {
        const std::size_t digits = std::min<std::size_t>(n, 3);
        long long v = milli;
        // Cuts digits off without rounding: 41 ms is "041" for "fff", 41 / 10 = 4 and so "04" for
        // "ff", and "0" for "f".
        for (std::size_t k = digits; k < 3; ++k) v /= 10;
        Number(out, v, digits);
        break;
      }
      case 't': out += n == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM"); break;
      default: out.append(n, c); break;
    }
    i += n;
  }
  return out;
}

void BuildDate::Start() { platform::Object::Destroy(&sceneObject()); }

void BuildDate::Bind(platform::LuaEnv& env) {
  platform::LuaNamespace(env, "BuildDate").Function("ToString", [](const std::string& f) { return ToString(f); });
}

std::string MetaInfo::PeekUDID(std::string_view) { return platform::Application::deviceUniqueIdentifier(); }
std::string MetaInfo::GetUdid(std::string_view) { return platform::Application::deviceUniqueIdentifier(); }
std::string MetaInfo::GetUdidv3(std::string_view) { return platform::Application::deviceUniqueIdentifier(); }

void MetaInfo::Bind(platform::LuaEnv& env) {
  platform::LuaNamespace(env, "MetaInfo")
      .Function("PeekUDID", [](const std::string& k) { return PeekUDID(k); }, platform::LuaDefaults(std::string()))
      .Function("GetUdid", [](const std::string& d) { return GetUdid(d); }, platform::LuaDefaults(std::string()))
      .Function("GetUdidv3", [](const std::string& d) { return GetUdidv3(d); }, platform::LuaDefaults(std::string()));
}

}  // namespace fv
