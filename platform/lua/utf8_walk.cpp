/*
 * Measures and cuts UTF-8 text in single forward passes over NextUtf8Unit, whose size is at least
 * 1, so the loops end even on ill-formed bytes.
 */
#include "platform/lua/utf8_walk.h"

#include <unicode/uchar.h>

namespace fv::platform {

bool IsCombiningMark(char32_t codePoint) {
  const std::int8_t type = u_charType(static_cast<UChar32>(codePoint));
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

std::size_t CountUtf16Units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Unit u = NextUtf8Unit(text, at);
    at += u.size;
    units += Utf16Length(u);
  }
  return units;
}

std::size_t Utf16PrefixBytes(std::string_view text, std::size_t units) {
  std::size_t at = 0;
  std::size_t taken = 0;
  while (at < text.size()) {
    const Utf8Unit u = NextUtf8Unit(text, at);
    const std::size_t n = Utf16Length(u);
    // With units = 2, "a" then U+1F600 stops here, since 1 + 2 > 2, and returns 1 byte.
    if (taken + n > units) break;
    taken += n;
    at += u.size;
  }
  return at;
}

int CountTextElements(std::string_view text) {
  int count = 0;
  bool haveBase = false;  // a well-formed base the next marks attach to
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Unit u = NextUtf8Unit(text, at);
    at += u.size;
    // haveBase stays true across marks, so a whole run joins one base: "e", U+0301, U+0302 count
    // as 1.
    if (u.valid && haveBase && IsCombiningMark(u.codePoint)) continue;
    ++count;
    haveBase = u.valid;
  }
  return count;
}

}  // namespace fv::platform
