#pragma once
// Whole numbers read from content texts (version files, file-index fields, folder tags).

#include <span>
#include <string_view>

#include "platform/core/integer_text.h"

namespace fv {

// The shared reader (platform/core/integer_text.h): a 32-bit signed decimal integer in the
// standard integer style; false (and `out` 0) on anything else or on overflow.
using platform::TryParseInt32;

// Reads a text of exactly `outs.size()` parts separated by "." (the tags "1.2.3" and
// "1920.1080"). Sets every output to 0 first; false when the part count differs. Otherwise
// reads the parts in order with `TryParseInt32`, stopping at the first that fails (the
// outputs hold what was read up to there). True only when every part parsed and none is
// negative. Any thread.
[[nodiscard]] bool TryParseDottedNonNegative(std::string_view text, std::span<int> outs);

}  // namespace fv
