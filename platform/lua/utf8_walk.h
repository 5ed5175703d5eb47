#pragma once
// Walking UTF-8 text one code point at a time, for code that measures or cuts text it did
// not check first (script strings, content): an ill-formed byte is one unit of its own, so
// a walk always moves on and a cut at a unit boundary never splits a well-formed sequence.
// utf8_validate.h checks whole texts with the same decoding: shortest forms only, no surrogates, nothing
// above U+10FFFF.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fv::platform {

struct Utf8Unit {
  char32_t codePoint = 0;  // U+FFFD for an ill-formed byte
  std::size_t size = 0;    // bytes taken: 1 to 4
  bool valid = false;
};

// The unit starting at `at` (which must be < text.size()).
inline Utf8Unit NextUtf8Unit(std::string_view text, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const std::size_t left = text.size() - at;
  const unsigned char c = p[0];
  if (c < 0x80) return {c, 1, true};
  std::size_t extra;
  char32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return {U'\uFFFD', 1, false};
  }
  if (left <= extra) return {U'\uFFFD', 1, false};
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((p[k] & 0xC0) != 0x80) return {U'\uFFFD', 1, false};
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  static constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {U'\uFFFD', 1, false};
  return {cp, extra + 1, true};
}

// The unit's length in UTF-16: 2 for a code point above U+FFFF (a surrogate pair), else 1
// (an ill-formed byte counts as one unit, as a text shows it as one replacement character).
inline std::size_t Utf16Length(const Utf8Unit& unit) { return unit.valid && unit.codePoint > 0xFFFF ? 2 : 1; }

// The length of `text` in UTF-16 units.
std::size_t CountUtf16Units(std::string_view text);

// The bytes of the longest start of `text` that is at most `units` UTF-16 units long and
// ends on a unit boundary: a cut that would fall inside a surrogate pair keeps one unit
// less, and a multi-byte sequence is never split.
std::size_t Utf16PrefixBytes(std::string_view text, std::size_t units);

// `text` cut to its first `units` UTF-16 units (see `Utf16PrefixBytes`).
inline std::string_view Utf16Prefix(std::string_view text, std::size_t units) {
  return text.substr(0, Utf16PrefixBytes(text, units));
}

// Whether the code point is a combining mark (general category Mn, Mc or Me in the Unicode
// Character Database, as the system's ICU reports it).
bool IsCombiningMark(char32_t codePoint);

// Text elements as a reader counts characters: a base with the combining marks after it is
// one, a code point above U+FFFF is one, an ill-formed byte is one (a mark at the start, or
// after an ill-formed byte, counts on its own).
int CountTextElements(std::string_view text);

}  // namespace fv::platform
