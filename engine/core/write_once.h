#pragma once
// A setting with a default that may be overridden exactly once (the launcher's switches,
// such as `EngineConfig::AssetBundlesNameWithGUID`). Main thread only.

#include <fmt/format.h>

#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/misuse_errors.h"

namespace fv {

template <class T>
class WriteOnce {
 public:
  explicit WriteOnce(T defaultValue) : value(std::move(defaultValue)) {}

  // The default until the first set.
  const T& Value() const { return value; }

  // The first call stores `v`; any later call throws `InvalidOperationException`
  // ("Value already set") and leaves the stored value as it was.
  void SetValue(T v) {
    if (hasSetAfterConstructor) throw InvalidOperationException("Value already set");
    value = std::move(v);
    hasSetAfterConstructor = true;
  }

  // Back to a fresh process's state, so each test can set the switch once (tests only).
  void ResetForTests(T defaultValue) { value = std::move(defaultValue); hasSetAfterConstructor = false; }

  operator const T&() const { return value; }  // NOLINT(google-explicit-constructor)

  // The stored value's text form; a bool reads "True" or "False".
  std::string ToString() const {
    if constexpr (std::is_same_v<T, bool>) {
      return value ? "True" : "False";
    } else {
      return fmt::format("{}", value);
    }
  }

 private:
  T value;
  bool hasSetAfterConstructor = false;
};

}  // namespace fv
