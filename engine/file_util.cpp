/*
 * Joins path parts with a slash and drops empty ones, so an empty middle part of three leaves no
 * doubled slash behind.
 */
#include "engine/file_util.h"

namespace fv {

std::string FileUtil::PathCombine(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string joined;
  joined.reserve(a.size() + 1 + b.size());
  joined.append(a).append("/").append(b);
  return joined;
}

std::string FileUtil::PathCombine(std::string_view a, std::string_view b, std::string_view c) {
  return PathCombine(PathCombine(a, b), c);
}

}  // namespace fv
