#include "platform/assets/asset_path.h"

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

bool IsSafeSegment(std::string_view segment) { return !segment.empty() && segment != "." && segment != ".."; }

}  // namespace

bool IsSafeAssetPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxAssetPathLength) return false;
  std::size_t segmentStart = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char kind = kPathBytes.kind[static_cast<unsigned char>(path[i])];
    if (kind == 0) continue;
    if (kind == 1) return false;
    if (!IsSafeSegment(path.substr(segmentStart, i - segmentStart))) return false;
    segmentStart = i + 1;
  }
  return IsSafeSegment(path.substr(segmentStart));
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
