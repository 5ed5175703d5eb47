#pragma once
// Small extensions of the SDK core: a typed read from a string-keyed map of values and a
// run-with-timeout test.

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "sdk_core/util/qn_comm_util.h"
#include "sdk_core/loom/sdk_task.h"

namespace fv::QNSDK::Plugin {

// A value that cannot be converted to the type asked for.
class InvalidCastException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CommExt {
 public:
  // String keys to values of any type; an empty `std::any` is a null value.
  using ObjectMap = std::map<std::string, std::any, std::less<>>;

  // The value under `key` as a T; `defVal` when the map or key is null, the key is absent or
  // its value is null. A value of type T (or any value when T is std::any) comes back as it
  // is; other values are converted as the runtime's general conversion does: between bool
  // and numeric types (integers in range, floating values rounded half to even), text to
  // numbers and bools (trimmed; "True"/"False" in any case) and anything to text.
  // Throws FormatException for text that does not read as a T, std::overflow_error for a
  // number out of T's range and InvalidCastException for a value that has no conversion.
  template <class T>
  static T Get(const ObjectMap* map, std::optional<std::string_view> key, T defVal) {
    if (!map || !key) return defVal;
    const auto it = map->find(*key);
    if (it == map->end() || !it->second.has_value()) return defVal;
    const std::any& value = it->second;
    if constexpr (std::is_same_v<T, std::any>) {
      return value;
    } else {
      if (const T* same = std::any_cast<T>(&value)) return *same;
      return Convert<T>(value);
    }
  }

  // Runs `proc` on the shared thread pool and completes with true when `seconds` pass first
  // (counted on the frame clock, `Time::realtimeSinceStartup`, checked once per frame) and
  // false when `proc` returns first. A timeout of 0 or less has already run out, so the task
  // is true at once. `proc` is never stopped, and an exception of `proc` counts as
  // finishing. Main thread only; the task completes on the main thread.
  static Task<bool> CheckTimeout(std::function<void()> proc, int seconds);

 private:
  // The value as one of the convertible kinds, or InvalidCastException.
  struct Scalar {
    enum class Kind { Bool, Signed, Unsigned, Floating, Text } kind;
    bool b = false;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::string text{};
  };
  static Scalar Read(const std::any& value);
  static bool ToBool(const Scalar& s);
  static std::int64_t ToSigned(const Scalar& s, std::int64_t min, std::int64_t max);
  static std::uint64_t ToUnsigned(const Scalar& s, std::uint64_t max);
  static double ToDouble(const Scalar& s);
  static std::string ToText(const Scalar& s);

  template <class T>
  static T Convert(const std::any& value) {
    const Scalar s = Read(value);
    if constexpr (std::is_same_v<T, bool>) {
      return ToBool(s);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      return static_cast<T>(ToSigned(s, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else if constexpr (std::is_integral_v<T>) {
      return static_cast<T>(ToUnsigned(s, std::numeric_limits<T>::max()));
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(ToDouble(s));
    } else if constexpr (std::is_same_v<T, std::string>) {
      return ToText(s);
    } else {
      throw InvalidCastException("Invalid cast to the requested type");
    }
  }
};

}  // namespace fv::QNSDK::Plugin
