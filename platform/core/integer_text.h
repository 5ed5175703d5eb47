#pragma once
// Decimal 32-bit integers in the standard integer style, as content texts and the SDK texts
// write them: optional white space (TAB, LF, VT, FF, CR, space) before and after, one
// optional leading "+" or "-", then at least one decimal digit. Shared by the engine's
// version and folder tags and the SDK core's version compare and weight lists. Any thread.

#include <cstdint>
#include <string_view>

namespace fv::platform {

enum class IntegerTextResult {
  Ok,
  NotAnInteger,  // anything but the form above (an empty text included)
  OutOfRange,    // the form above, beyond 32 bits
};

// Reads `text` into `out` (0 unless Ok). A text with a character outside the form is
// NotAnInteger even when its digits would also overflow.
[[nodiscard]] IntegerTextResult ParseInt32(std::string_view text, int& out);

// The same form in 64 bits (sizes and their totals).
[[nodiscard]] IntegerTextResult ParseInt64(std::string_view text, std::int64_t& out);

// True when `ParseInt32` is Ok.
[[nodiscard]] inline bool TryParseInt32(std::string_view text, int& out) {
  return ParseInt32(text, out) == IntegerTextResult::Ok;
}

}  // namespace fv::platform
