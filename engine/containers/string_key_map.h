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

// Hash and equality that ignore ASCII letter case, for asset names (which compare without
// regard to case) looked up by view without building a lower-cased copy.
struct AsciiCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    std::size_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
    for (unsigned char c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
      h = (h ^ c) * 1099511628211ull;
    }
    return h;
  }
};
struct AsciiCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
      if (x != y) return false;
    }
    return true;
  }
};

template <class V>
using StringKeyMap = std::unordered_map<std::string, V, TransparentStringHash, std::equal_to<>>;

}  // namespace fv
