#pragma once
// Path measures: length, and the walking speed a path of that length gets.

#include <vector>

#include "platform/math/vector3.h"

namespace fv::pathfinding {

struct PathUtil {
  // 0 for fewer than two points.
  static float GetPathLength(const std::vector<platform::Vector3>& points);
  // World units per second.
  static float GetPathSpeed(const std::vector<platform::Vector3>& points);
};

}  // namespace fv::pathfinding
