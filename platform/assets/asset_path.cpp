#include "platform/assets/asset_path.h"

#include <cstdint>
#include <cstring>

namespace fv::platform {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Per byte: 0 plain, 1 refused (control characters with NUL, DEL, backslash, colon; the last
// two are separators or drive prefixes on another system that reads the same names), 2 "/".
struct PathBytes {
  unsigned char kind[256] = {};
  constexpr PathBytes() {
    for (int c = 0; c < 0x20; ++c) kind[c] = 1;
    kind[0x7F] = 1;
    kind[static_cast<unsigned char>('\\')] = 1;
    kind[static_cast<unsigned char>(':')] = 1;
    kind[static_cast<unsigned char>('/')] = 2;
  }
};
constexpr PathBytes kPathBytes;


}  // namespace

namespace {
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;

// Whether any of the eight bytes is below `n` (n <= 128): the usual word trick, exact for
// "any" (bytes from 0x80 up are plain, as in UTF-8 text).
constexpr std::uint64_t AnyBelow(std::uint64_t x, unsigned n) { return (x - kOnes * n) & ~x & kHighs; }
// The high bit of each byte that equals `c`, exactly.
constexpr std::uint64_t BytesEqual(std::uint64_t x, unsigned char c) {
  const std::uint64_t t = x ^ (kOnes * c);
  return ~(((t & kLows) + kLows) | t | kLows);
}

// The segment after the "/" at `slash` is not empty, "." or "..".
bool SegmentAfterIsSafe(std::string_view path, std::size_t slash) {
  const std::size_t n = path.size();
  const std::size_t a = slash + 1;
  if (a == n || path[a] == '/') return false;
  if (path[a] != '.') return true;
  if (a + 1 == n || path[a + 1] == '/') return false;
  return !(path[a + 1] == '.' && (a + 2 == n || path[a + 2] == '/'));
}
}  // namespace

// Content indexes check every name of every entry, so this reads eight bytes a step: the
// refused bytes by word tricks, and only the "/" positions for the segment rules.
bool IsSafeAssetPath(std::string_view path) {
  const std::size_t n = path.size();
  if (n == 0 || n > kMaxAssetPathLength) return false;
  // The first segment (the others follow a "/").
  if (path[0] == '/') return false;
  if (path[0] == '.' && (n == 1 || path[1] == '/' || (path[1] == '.' && (n == 2 || path[2] == '/')))) return false;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, path.data() + i, 8);
    if (AnyBelow(x, 0x20) | BytesEqual(x, 0x7F) | BytesEqual(x, '\\') | BytesEqual(x, ':')) return false;
    for (std::uint64_t slashes = BytesEqual(x, '/'); slashes != 0; slashes &= slashes - 1) {
      if (!SegmentAfterIsSafe(path, i + static_cast<std::size_t>(__builtin_ctzll(slashes)) / 8)) return false;
    }
  }
  for (; i < n; ++i) {
    const unsigned char kind = kPathBytes.kind[static_cast<unsigned char>(path[i])];
    if (kind == 1) return false;
    if (kind == 2 && !SegmentAfterIsSafe(path, i)) return false;
  }
  return true;
}

std::string AssetPathKey(std::string_view path) {
  std::string key(path);
  for (char& c : key) c = LowerAscii(c);
  return key;
}

bool AssetPathEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string AssetPathExtension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return AssetPathKey(last.substr(dot));
}

}  // namespace fv::platform
