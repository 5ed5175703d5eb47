#pragma once
// HTML colour codes as content and scripts write them: "#RRGGBB" or "#RRGGBBAA" (hex digits
// of either case), or one of the names below (any case). Anything else does not parse.
//
// Names: red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia, white,
// silver, grey, gray, black, orange, brown, maroon, green, olive, navy, teal, aqua,
// magenta.

#include <string_view>

#include "platform/math/color.h"

namespace fv {

class HtmlColor {
 public:
  // True with `out` set when `text` parses; false with `out` untouched otherwise.
  static bool TryParse(std::string_view text, platform::Color& out);
};

}  // namespace fv
