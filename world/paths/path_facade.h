#pragma once
// `Bridge.Path`: moves scene objects along paths (path tweens in world or local space, a
// quadratic Bezier hop, a speed-based walk along a polyline, and find-a-path-then-walk-it
// reporting through an `IFindPath`), makes waypoints and names objects by hierarchy path.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/lua/lua_delegate.h"
#include "platform/tween/tween.h"
#include "world/paths/find_path.h"
#include "world/paths/i_node.h"
#include "world/paths/way_point.h"

namespace fv::platform {
class SceneObject;
class Transform;
}  // namespace fv::platform

namespace fv::pathfinding {

struct PathFacade {
  using Points = std::vector<platform::Vector3>;

  static platform::Tween DoLocalPath(platform::Transform* transform, Points waypoints,
                                     float duration, platform::Ease ease = platform::Ease::InSine,
                                     platform::ACTION callback = {}, float delay = 0.0f,
                                     platform::PathType pt = platform::PathType::CatmullRom);
  static platform::Tween DoPath(platform::Transform* transform, Points waypoints, float duration,
                                platform::Ease ease = platform::Ease::InSine,
                                platform::ACTION callback = {},
                                platform::ACTION_INT onWayPoint = {},
                                platform::PathType pt = platform::PathType::CatmullRom,
                                platform::ACTION onkill = {});
  static platform::Tween DoLocalPathMove(platform::Transform* transform,
                                         const platform::Vector3& start,
                                         const platform::Vector3& control,
                                         const platform::Vector3& end, float duration,
                                         platform::Ease ease = platform::Ease::Linear);
  static platform::Tween MoveToDirect(platform::Transform* target, Points path, float speed,
                                      platform::ACTION callback,
                                      platform::ACTION_INT onWayPoint = {},
                                      bool linearPathType = false);
  // `cbks` missing: std::invalid_argument before any search. One node missing: the search's
  // argument error. The speed of every walk is the path speed of what is walked.
  static void FindPathAndMove(platform::Transform* trans, const NodePtr& beg, const NodePtr& end,
                              const platform::Vector3& destination, float speed,
                              std::shared_ptr<IFindPath> cbks, float delay);
  static std::shared_ptr<WayPoint> GetWayPoint(const platform::Vector3& position);
  static std::string GetGOPath(const platform::SceneObject* go, const std::string& sep = "/");

  // Trims the back-steps at both ends (seen through the main camera; without one, in space
  // alone, with a warning).
  static void OptimizePath(Points& path);
  // Stops the target's tweens and walks it along `path` at its path speed.
  static void MoveTo(platform::Transform* target, Points path,
                     const std::shared_ptr<IFindPath>& cbks, float delay);
  static platform::Vector3 SecondOrder(const platform::Vector3& p0, const platform::Vector3& p1,
                                       const platform::Vector3& p2, float t);
};

void BindPathFacade(platform::LuaEnv& env);

}  // namespace fv::pathfinding
