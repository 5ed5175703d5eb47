#pragma once
// Hash map keyed by text that can be searched with a `std::string_view` without building a
// `std::string` first (the intern tables of versions, languages and resolutions).

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fv {

struct TransparentStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class V>
using StringKeyMap = std::unordered_map<std::string, V, TransparentStringHash, std::equal_to<>>;

}  // namespace fv
