/*
 * Both parsers share one template that trims white space, takes a sign, checks that only digits
 * remain and then accumulates them against a limit derived from the type's largest positive value.
 */
#include "platform/core/integer_text.h"

#include <cstdint>

namespace fv::platform {
namespace {
bool IsIntegerWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

namespace {
// One reader for both widths: the magnitude is accumulated unsigned and checked before each
// step, so no run of digits can overflow the accumulator.
template <class Int>
IntegerTextResult ParseInteger(std::string_view text, Int& out, std::uint64_t maxPositive) {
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
  // A full scan before any arithmetic makes "99999999999x" NotAnInteger, not OutOfRange.
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return IntegerTextResult::NotAnInteger;
  }
  std::uint64_t magnitude = 0;
  const std::uint64_t limit = negative ? maxPositive + 1 : maxPositive;
  for (std::size_t i = begin; i < end; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // Dividing the limit keeps the test itself from overflowing: with limit 2147483647 and
    // magnitude 214748364, digit 7 gives 214748364 and passes, digit 8 gives 214748363 and fails.
    if (magnitude > (limit - digit) / 10) return IntegerTextResult::OutOfRange;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) {
    out = static_cast<Int>(magnitude);
  } else if (magnitude == maxPositive + 1) {
    // The minimum's magnitude does not fit in Int, so it is built in range, as -2147483647 - 1 for
    // 32 bits.
    out = static_cast<Int>(-static_cast<Int>(maxPositive) - 1);
  } else {
    out = static_cast<Int>(-static_cast<Int>(magnitude));
  }
  return IntegerTextResult::Ok;
}
}  // namespace

IntegerTextResult ParseInt32(std::string_view text, int& out) {
  return ParseInteger(text, out, 2147483647ULL);
}

IntegerTextResult ParseInt64(std::string_view text, std::int64_t& out) {
  return ParseInteger(text, out, 9223372036854775807ULL);
}

}  // namespace fv::platform
