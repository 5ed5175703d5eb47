// The index loader's byte classifier: sixteen bytes at a time, it marks where fields, names
// and lines end, and which bytes could make a name unsafe, so the loader splits a line and
// clears its names in one pass instead of a search per field and a check per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fv::index_scan {

inline constexpr std::size_t kBlock = 64;

// Bit i stands for byte i of the block.
struct Masks {
  // TAB, ';', LF or CR.
  std::uint64_t ends = 0;
  // A superset of the bytes that can make a name unsafe: a refused byte, a "/" after a "/" or
  // an end (an empty segment or a leading "/"), an end after a "/" (a trailing "/"), a "."
  // starting a segment (maybe "." or ".."). A name with none of them is safe whatever its
  // field; one with any is checked byte by byte.
  std::uint64_t suspects = 0;
};

// What the next block needs of the last byte of this one. A block that starts a line or a
// part follows an end.
struct Carry {
  std::uint64_t slash = 0;     // the last byte was "/"
  std::uint64_t boundary = 1;  // the last byte was "/" or an end
};

inline Masks Combine(std::uint64_t ends, std::uint64_t slashes, std::uint64_t dots, std::uint64_t refused,
                     Carry& carry) {
  const std::uint64_t boundary = slashes | ends;
  const std::uint64_t afterBoundary = boundary << 1 | carry.boundary;
  const std::uint64_t afterSlash = slashes << 1 | carry.slash;
  carry.boundary = boundary >> 63;
  carry.slash = slashes >> 63;
  return {ends, refused | (slashes & afterBoundary) | (ends & afterSlash) | (dots & afterBoundary)};
}

// Byte by byte: the reference, and the classifier where no vector unit is known.
inline Masks ClassifyPortable(const char* block, Carry& carry) {
  std::uint64_t ends = 0, slashes = 0, dots = 0, refused = 0;
  for (unsigned i = 0; i < kBlock; ++i) {
    const auto c = static_cast<unsigned char>(block[i]);
    const bool end = c == '\t' || c == ';' || c == '\n' || c == '\r';
    ends |= static_cast<std::uint64_t>(end) << i;
    slashes |= static_cast<std::uint64_t>(c == '/') << i;
    dots |= static_cast<std::uint64_t>(c == '.') << i;
    const bool bad = (c < 0x20 && !end) || c == 0x7F || c == '\\' || c == ':';
    refused |= static_cast<std::uint64_t>(bad) << i;
  }
  return Combine(ends, slashes, dots, refused, carry);
}

#if defined(__SSE2__)
inline Masks ClassifySse2(const char* block, Carry& carry) {
  std::uint64_t ends = 0, slashes = 0, dots = 0, refused = 0;
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + part * 16));
    auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i end = _mm_or_si128(_mm_or_si128(is('\t'), is(';')), _mm_or_si128(is('\n'), is('\r')));
    // Unsigned "below 0x20": the byte's maximum with 0x1F is 0x1F.
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i bad = _mm_or_si128(_mm_andnot_si128(end, control),
                                     _mm_or_si128(is(0x7F), _mm_or_si128(is('\\'), is(':'))));
    auto bits = [part](__m128i m) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m))) << (part * 16);
    };
    ends |= bits(end);
    slashes |= bits(is('/'));
    dots |= bits(is('.'));
    refused |= bits(bad);
  }
  return Combine(ends, slashes, dots, refused, carry);
}
#endif

inline Masks Classify(const char* block, Carry& carry) {
#if defined(__SSE2__)
  return ClassifySse2(block, carry);
#else
  return ClassifyPortable(block, carry);
#endif
}

// A line split into its fields, with its name lists split too (empty names left out).
struct Name {
  std::uint32_t start;  // from the line's start
  std::uint32_t size;
  bool suspect;  // to be checked byte by byte
};
struct Line {
  static constexpr std::size_t kMaxFields = 7;
  std::string_view text;
  std::string_view fields[kMaxFields];
  std::size_t count = 0;
  bool nameSuspect = true;  // field 0
  const Name* names[2] = {};  // of fields 4 and 5
  std::size_t nameCount[2] = {};
};

// The count of LF and CR bytes: an upper bound of the lines, to size the entry block.
inline std::size_t CountLineEnds(const char* p, std::size_t n) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Byte lanes count up to 255 matches, then are summed into `count`.
  while (i + 16 <= n) {
    __m128i lanes = _mm_setzero_si128();
    for (unsigned round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                               _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; i < n; ++i) count += p[i] == '\n' || p[i] == '\r';
  return count;
}

}  // namespace fv::index_scan
