/*
 * Splits a text at its dots and reads each part into the caller's outputs.
 */
#include "engine/core/integer_text.h"

#include <algorithm>

namespace fv {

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
    // A negative part does not stop the loop: "1.-2.3" fills 1, -2, 3 and returns false.
    allNonNegative = allNonNegative && out >= 0;
    // After the last part dot is npos and start wraps to 0, but the count check above guarantees
    // the loop ends there.
    start = dot + 1;
  }
  return allNonNegative;
}

}  // namespace fv
