#pragma once
// Paths and shakes: the Vector3 modes whose value is more than start + change × eased time.

#include "platform/math/vector3.h"
#include "platform/tween/tween_core_private.h"

namespace fv::platform::tween_detail {

// Puts the start position in front of the waypoints and measures the path.
void PathBuild(Core& c);
// The point at `percent` (0..1) of the path's length.
Vector3 PathPoint(const Core& c, float percent);
// Turns the target to look ahead along the path, when asked to.
void PathOrient(Core& c, float percent, const Vector3& position);
// Calls OnWaypointChange for each waypoint passed up to `percent`.
void PathWaypoints(Core& c, float percent);

void ShakeInit(Core& c);
void ShakeSegments(Core& c);
// The offset from the start position at eased time `e`.
Vector3 ShakeOffset(Core& c, float e);

}  // namespace fv::platform::tween_detail
