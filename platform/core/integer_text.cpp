#include "platform/core/integer_text.h"

#include <cstdint>

namespace fv::platform {
namespace {
bool IsIntegerWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

IntegerTextResult ParseInt32(std::string_view text, int& out) {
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
  if (begin == end) return IntegerTextResult::NotAnInteger;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return IntegerTextResult::NotAnInteger;
  }
  // Accumulate in 64 bits and stop as soon as the magnitude leaves the 32-bit range, so a
  // long run of digits cannot overflow the accumulator either.
  std::int64_t magnitude = 0;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (std::size_t i = begin; i < end; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) return IntegerTextResult::OutOfRange;
  }
  out = static_cast<int>(negative ? -magnitude : magnitude);
  return IntegerTextResult::Ok;
}

}  // namespace fv::platform
