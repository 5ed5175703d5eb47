#pragma once
// The build time stamp, and the device identity the update check and the scripts send.
//
// The stamp is a count of milliseconds fixed when the build is made, counted from
// 1970-01-01 08:00:00 on the calendar of UTC+8 (the builders' local time), and read back on
// that calendar with no time-zone conversion: this build's stamp reads 2024-01-30 23:13:26.041.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"

namespace fv {

namespace platform {
class LuaEnv;
}

// A calendar reading without a zone (what the stamp is).
using BuildDateTime = std::chrono::local_time<std::chrono::milliseconds>;

class BuildDate : public platform::Component {
 public:
  static constexpr std::int64_t kBuildStampMs = 1706627606041;

  // 1970-01-01 08:00:00 plus `milliseconds`.
  static BuildDateTime GetDateTimeMilliseconds(std::int64_t milliseconds);
  static BuildDateTime BuildTs();
  // `BuildTs()` in a date-time format: yyyy, yy, MM, M, dd, d, HH, H, hh, h, mm, m, ss, s,
  // fff, ff, f, tt; text in single or double quotes and characters after "\" are literal;
  // other characters stand as they are.
  static std::string ToString(std::string_view format);
  static std::string Format(BuildDateTime time, std::string_view format);

  static void Bind(platform::LuaEnv& env);

 protected:
  // The stamp is read statically; the component only removes the object it was placed on.
  void Start() override;
};

// The device identity. The arguments are kept for the callers and not used.
class MetaInfo {
 public:
  static std::string PeekUDID(std::string_view keyName);
  static std::string GetUdid(std::string_view defaultValue);
  static std::string GetUdidv3(std::string_view defaultValue);
  static void Bind(platform::LuaEnv& env);
};

}  // namespace fv
