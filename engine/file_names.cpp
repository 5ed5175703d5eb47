/*
 * Decides which names and hashes may become part of a path, and builds stored names and joined
 * paths. IsSafeContentName looks bytes up in a table built at compile time and checks the segments
 * between slashes. SafeJoinUnder runs that check itself, while StoredFileName takes its arguments
 * unchecked.
 */
#include "engine/file_names.h"

namespace fv {

namespace {

// Per byte: 0 plain, 1 refused (control characters with NUL, DEL, backslash, colon; the last
// two are separators or drive prefixes on another system that reads the same index), 2 "/".
struct NameBytes {
  unsigned char kind[256] = {};
  constexpr NameBytes() {
    for (int c = 0; c < 0x20; ++c) kind[c] = 1;
    kind[0x7F] = 1;
    kind[static_cast<unsigned char>('\\')] = 1;
    kind[static_cast<unsigned char>(':')] = 1;
    kind[static_cast<unsigned char>('/')] = 2;
  }
};
constexpr NameBytes kNameBytes;

bool IsSafeSegment(std::string_view segment) { return !segment.empty() && segment != "." && segment != ".."; }

}  // namespace

bool IsSafeContentName(std::string_view name) {
  if (name.empty() || name.size() > kMaxContentNameLength) return false;
  std::size_t segmentStart = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char kind = kNameBytes.kind[static_cast<unsigned char>(name[i])];
    if (kind == 0) continue;
    if (kind == 1) return false;
    // An empty segment fails too, so a leading or doubled slash is refused: "a//b" yields "a",
    // then "" at the second slash.
    if (!IsSafeSegment(name.substr(segmentStart, i - segmentStart))) return false;
    segmentStart = i + 1;
  }
  // No slash follows the last segment, so it is checked here; "a/" leaves "" and is refused.
  return IsSafeSegment(name.substr(segmentStart));
}

// An empty hash passes, as the loop finds nothing to refuse.
bool IsSafeContentHash(std::string_view hash) {
  for (const char c : hash) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) return false;
  }
  return true;
}

std::string StoredFileName(std::string_view name, std::string_view contentHash) {
  const std::size_t slash = name.rfind('/');
  const std::size_t segmentStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  std::string stored;
  stored.reserve(name.size() + contentHash.size() + 1);
  // A dot in a folder name does not count: "v1.2/data" with hash "9f" gives "v1.2/data.9f".
  if (dot == std::string_view::npos || dot < segmentStart) {
    stored.append(name).append(".").append(contentHash);
    return stored;
  }
  stored.append(name.substr(0, dot)).append(".").append(contentHash).append(name.substr(dot));
  return stored;
}

std::optional<std::string> SafeJoinUnder(std::string_view root, std::string_view name) {
  if (!IsSafeContentName(name)) return std::nullopt;
  // An empty root means the current folder; prefixing "/" would make the name absolute.
  if (root.empty()) return std::string(name);
  std::string joined;
  joined.reserve(root.size() + 1 + name.size());
  joined.append(root);
  // Unlike PathCombine, this adds no second slash to a root ending in one.
  if (joined.back() != '/') joined.push_back('/');
  joined.append(name);
  return joined;
}

}  // namespace fv
