#include "engine/files/file_names.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/assets/asset_path.h"

namespace fv {

namespace {
bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

bool IsUpdateOwnFile(std::string_view stored) {
  const std::string_view staging(kStagingFolderName);
  const std::string_view first = stored.substr(0, stored.find('/'));
  if (SameNoCase(first, staging)) return true;
  static constexpr std::array<const char*, 3> kOwn = {kVersionFileName, kIndexFileName, kRemoteIndexFileName};
  static constexpr std::array<const char*, 5> kForms = {"", ".tmp", ".bak", ".bak.tmp", ".fetch"};
  for (const char* own : kOwn) {
    for (const char* form : kForms) {
      if (SameNoCase(stored, std::string(own) + form)) return true;
    }
  }
  return false;
}

bool IsSafeContentName(std::string_view name) { return platform::IsSafeAssetPath(name); }

// Every index line's hash goes through here: sixteen bytes a step where a vector unit is known.
bool IsSafeContentHash(std::string_view hash) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= hash.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hash.data() + i));
    // Unsigned "x - base <= span": the minimum with span is x - base itself.
    auto within = [](__m128i x, char base, char span) {
      const __m128i t = _mm_sub_epi8(x, _mm_set1_epi8(base));
      return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(span)), t);
    };
    const __m128i letter = within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z' - 'a');
    const __m128i digit = within(v, '0', '9' - '0');
    if (_mm_movemask_epi8(_mm_or_si128(letter, digit)) != 0xFFFF) return false;
  }
#endif
  for (const char c : hash.substr(i)) {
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
  if (joined.back() != '/') joined.push_back('/');
  joined.append(name);
  return joined;
}

}  // namespace fv
