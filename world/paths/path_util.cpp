/*
 * Sums the straight segments of a point list and maps that length to a speed in three bands.
 */
#include "world/paths/path_util.h"

#include <algorithm>

namespace fv::pathfinding {

float PathUtil::GetPathLength(const std::vector<platform::Vector3>& points) {
  float length = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i)
    length += platform::Vector3::Distance(points[i - 1], points[i]);
  return length;
}

float PathUtil::GetPathSpeed(const std::vector<platform::Vector3>& points) {
  const float l = GetPathLength(points);
  if (l < 6.0f) return 1.0f + 0.01f * l;
  if (l < 12.0f) return 1.0f + 0.04f * l;
  // Length 12 gives 1.96; the cap holds from 18.75 up.
  return std::min(1.0f + 0.08f * l, 2.5f);
}

}  // namespace fv::pathfinding
