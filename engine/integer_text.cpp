#include "engine/integer_text.h"

#include <algorithm>
#include <cstdint>

namespace fv {

namespace {
bool IsIntegerWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

bool TryParseInt32(std::string_view text, int& out) {
  out = 0;
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsIntegerWhiteSpace(text[begin])) ++begin;
  while (end > begin && IsIntegerWhiteSpace(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
    negative = text[begin] == '-';
    ++begin;
  }
  if (begin == end) return false;
  // Accumulate in 64 bits and stop as soon as the magnitude leaves the 32-bit range, so a
  // long run of digits cannot overflow the accumulator either.
  std::int64_t magnitude = 0;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return false;
  }
  out = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

bool TryParseDottedNonNegative(std::string_view text, std::span<int> outs) {
  std::fill(outs.begin(), outs.end(), 0);
  if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '.')) + 1 != outs.size()) {
    return false;
  }
  std::size_t start = 0;
  bool allNonNegative = true;
  for (int& out : outs) {
    const std::size_t dot = text.find('.', start);
    const std::size_t length = dot == std::string_view::npos ? std::string_view::npos : dot - start;
    if (!TryParseInt32(text.substr(start, length), out)) return false;
    allNonNegative = allNonNegative && out >= 0;
    start = dot + 1;
  }
  return allNonNegative;
}

}  // namespace fv
