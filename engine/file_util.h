#pragma once
// File and path helpers of the framework.

#include <string>
#include <string_view>

namespace fv {

class FileUtil {
 public:
  // `a` + "/" + `b` when both are non-empty; the non-empty one when only one is; "" when
  // neither is. Nothing else is normalised: a trailing "/" on `a` gives a double "/".
  static std::string PathCombine(std::string_view a, std::string_view b);
  // `PathCombine(PathCombine(a, b), c)`.
  static std::string PathCombine(std::string_view a, std::string_view b, std::string_view c);
};

}  // namespace fv
