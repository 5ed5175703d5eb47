#pragma once
// Strict UTF-8 check shared by the native modules: shortest forms only, no surrogates,
// nothing above U+10FFFF (the decoding of utf8_walk.h). ASCII runs are checked eight bytes
// at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/lua/utf8_walk.h"

namespace fv::platform {

inline bool IsValidUtf8(const char* text, size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = p + size;
  while (p < end) {
    if (end - p >= 8) {
      uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if ((chunk & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    const std::string_view rest(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
    const Utf8Unit unit = NextUtf8Unit(rest, 0);
    if (!unit.valid) return false;
    p += unit.size;
  }
  return true;
}

}  // namespace fv::platform
