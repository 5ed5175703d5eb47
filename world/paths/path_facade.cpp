/*
 * Turns point lists into path tweens for scene objects and publishes the operations to Lua as
 * Bridge.Path. The longest route is FindPathAndMove: it starts an Astar search, and the success
 * callback, run in a later drain, joins the found points to the walker's position and the
 * destination, trims them with OptimizePath and hands them to MoveTo. A failed search, or a start
 * equal to the end, gives a straight two-point walk instead. The Lua wrappers copy script lists
 * into native points, so the tweens do not depend on the script's list afterwards.
 */
#include "world/paths/path_facade.h"

#include <stdexcept>
#include <utility>

#include "engine/containers/script_containers.h"
#include "platform/core/console.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_shortcuts.h"
#include "world/paths/astar.h"
#include "world/paths/path_util.h"
#include "world/paths/paths_lua.h"

namespace fv::pathfinding {
namespace {

using platform::Vector3;

platform::PathOptions Options(platform::PathType pt) {
  platform::PathOptions o;
  o.type = pt;
  o.resolution = 10;
  return o;
}

// Locking X and Z leaves only Y free, so a walker turns to face its way without tilting.
platform::PathOptions Walking(platform::PathType pt) {
  platform::PathOptions o = Options(pt);
  o.closed = false;
  o.lockRotation = platform::AxisConstraint::X | platform::AxisConstraint::Z;
  o.lookAhead = 0.01f;
  return o;
}

// Compares squared lengths: 1e-10 is a distance of 0.00001. Points closer than that count as one,
// which keeps FindPathAndMove from adding a near-duplicate at either end.
bool Differs(const Vector3& a, const Vector3& b) {
  return (a - b).sqrMagnitude() >= 1e-10f;
}

PathFacade::Points ListPoints(const Vector3List* list, const char* what) {
  if (!list) throw std::invalid_argument(std::string(what) + ": Vector3List expected, got nil");
  return PathFacade::Points(list->begin(), list->end());
}

PathFacade::Points Straight(const platform::Transform& t, const Vector3& destination) {
  return {t.position(), destination};
}

}  // namespace

platform::Tween PathFacade::DoLocalPath(platform::Transform* transform, Points waypoints,
                                        float duration, platform::Ease ease,
                                        platform::ACTION callback, float delay,
                                        platform::PathType pt) {
  if (!transform) throw std::invalid_argument("DoLocalPath: transform expected, got nil");
  platform::Tweener t =
      platform::TweenLocalPath(transform, std::move(waypoints), duration, Options(pt));
  t.SetEase(ease);
  if (delay > 0.0f) t.SetDelay(delay);
  if (callback) {
    // Once: on completion, or when stopped before it.
    auto done = std::make_shared<bool>(false);
    // OnComplete and OnKill each receive their own copy of this lambda. The flag is therefore
    // shared through a pointer; a bool captured by value would let both copies call the callback.
    auto once = [done, callback] {
      if (*done) return;
      *done = true;
      // The flag is already set at this point, so a callback that kills the tween does not get
      // called a second time.
      callback();
    };
    t.OnComplete(once).OnKill(once);
  }
  return t;
}

// Unlike DoLocalPath, the completion callback is not run when the tween is killed early; onkill is
// the separate hook for that.
platform::Tween PathFacade::DoPath(platform::Transform* transform, Points waypoints, float duration,
                                   platform::Ease ease, platform::ACTION callback,
                                   platform::ACTION_INT onWayPoint, platform::PathType pt,
                                   platform::ACTION onkill) {
  if (!transform) throw std::invalid_argument("DoPath: transform expected, got nil");
  platform::Tweener t = platform::TweenPath(transform, std::move(waypoints), duration, Options(pt));
  t.SetEase(ease);
  if (callback) t.OnComplete([callback] { callback(); });
  if (onWayPoint) t.OnWaypointChange([onWayPoint](int i) { onWayPoint(i); });
  if (onkill) t.OnKill([onkill] { onkill(); });
  return t;
}

Vector3 PathFacade::SecondOrder(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
  const float u = 1.0f - t;
  return p0 * (u * u) + p1 * (2.0f * t * u) + p2 * (t * t);
}

platform::Tween PathFacade::DoLocalPathMove(platform::Transform* transform, const Vector3& start,
                                            const Vector3& control, const Vector3& end,
                                            float duration, platform::Ease ease) {
  Points points;
  // Samples t = 0.125 to 1, so the last point is the end itself while the start is left out. The
  // tween sets off from wherever the transform stands, so place it at the start beforehand if the
  // curve is to be followed exactly.
  for (int i = 1; i <= 8; ++i)
    points.push_back(SecondOrder(start, control, end, 0.125f * static_cast<float>(i)));
  return DoLocalPath(transform, std::move(points), duration, ease, {}, 0.0f,
                     platform::PathType::CatmullRom);
}

platform::Tween PathFacade::MoveToDirect(platform::Transform* target, Points path, float speed,
                                         platform::ACTION callback, platform::ACTION_INT onWayPoint,
                                         bool linearPathType) {
  if (!target) throw std::invalid_argument("MoveToDirect: target expected, got nil");
  platform::Tweener t = platform::TweenPath(
      target, std::move(path), speed,
      Walking(linearPathType ? platform::PathType::Linear : platform::PathType::CatmullRom));
  // With SetSpeedBased the value passed above as the duration is read as units per second: 10
  // units at speed 5 take 2 seconds. The linear ease keeps that pace even.
  t.SetEase(platform::Ease::Linear).SetSpeedBased(true);
  if (callback) t.OnComplete([callback] { callback(); });
  if (onWayPoint) t.OnWaypointChange([onWayPoint](int i) { onWayPoint(i); });
  t.Play();
  return t;
}

// The callbacks object is dereferenced without a test, so it must not be null; FindPathAndMove
// checks it before coming here.
void PathFacade::MoveTo(platform::Transform* target, Points path,
                        const std::shared_ptr<IFindPath>& cbks, float delay) {
  // The earlier tweens go first, so that an old walk and the new one do not both drive the same
  // transform.
  platform::Tweens::Kill(target, false);
  const float s = PathUtil::GetPathSpeed(path);
  // The speed and this copy must be taken before path is moved into the tween; the waypoint
  // handler looks points up long after that.
  const Points points = path;
  platform::Tweener t =
      platform::TweenPath(target, std::move(path), s, Walking(platform::PathType::CatmullRom));
  t.SetEase(platform::Ease::Linear).SetSpeedBased(true);
  if (delay > 0.0f) t.SetDelay(delay);
  // Runs synchronously, before the tween's own handlers are attached and before Play.
  cbks->InvokeSearchFinished(s);
  t.OnWaypointChange([cbks, points](int i) {
    // An index outside the copied points is ignored instead of being read out of bounds.
    if (i >= 0 && static_cast<std::size_t>(i) < points.size())
      cbks->InvokeWayPoint(points[static_cast<std::size_t>(i)]);
  });
  t.OnUpdate([cbks, t] { cbks->InvokeUpdate(t.ElapsedPercentage()); });
  t.OnComplete([cbks] { cbks->InvokePathComplete(); });
  t.Play();
}

void PathFacade::FindPathAndMove(platform::Transform* trans, const NodePtr& beg, const NodePtr& end,
                                 const Vector3& destination, float speed,
                                 std::shared_ptr<IFindPath> cbks, float delay) {
  (void)speed;  // the walk's speed is its path's
  if (!cbks) throw std::invalid_argument("FindPathAndMove: cbks expected, got nil");
  if (!trans) throw std::invalid_argument("FindPathAndMove: trans expected, got nil");
  // Compares pointers, so two missing nodes also match and walk straight to the destination, while
  // a single missing node reaches SearchPath and throws. This branch calls MoveTo at once; a
  // search moves the walker only in a later drain.
  if (beg == end) {
    MoveTo(trans, Straight(*trans, destination), cbks, delay);
    return;
  }
  // The object may be destroyed while the search is pending, so the callbacks hold this reference
  // and ask it again for the transform instead of keeping the raw pointer.
  platform::Ref<platform::Transform> held(trans);
  // This local may end before the result arrives, because the request and its callbacks wait in a
  // static table, not in the Astar object.
  Astar astar(Astar::ManhattanHeuristic());
  astar.SearchPath(
      beg, end, 1.0f,
      [held, destination, cbks, delay](const std::vector<Vector3>& found) {
        platform::Transform* t = held.Get();
        if (!t) return;  // the walker is gone
        Points path = found;
        // Uses the position at delivery time, since the walker may have moved during the search.
        // An empty result gets the position inserted too, which makes the call to back() below
        // valid.
        if (path.empty() || Differs(path.front(), t->position()))
          path.insert(path.begin(), t->position());
        if (Differs(path.back(), destination)) path.push_back(destination);
        OptimizePath(path);
        MoveTo(t, std::move(path), cbks, delay);
      },
      [held, destination, cbks, delay] {
        // No route was found: a walker that still exists goes straight to the destination,
        // ignoring the graph.
        platform::Transform* t = held.Get();
        if (t) MoveTo(t, Straight(*t, destination), cbks, delay);
      });
}

// Only interior points are ever erased, so the first and last points, the walker's position and
// the destination in FindPathAndMove, survive.
void PathFacade::OptimizePath(Points& path) {
  if (path.size() < 3) return;
  const platform::Camera* camera = platform::Camera::main();
  // Without a camera the identity matrix leaves directions as they are, so the test below works on
  // world directions.
  platform::Matrix4x4 m = platform::Matrix4x4::identity();
  if (camera) {
    m = camera->worldToCameraMatrix();
  } else {
    platform::Console::Warning("[Path] no main camera: the path is trimmed in space alone");
  }
  // A step doubles back when the dot product of the two unit directions is below -0.01; the small
  // margin keeps right angles. With a camera, a reversal on screen is enough: view directions
  // (0.6,0,0.8) and (-0.6,0,0.8) give flat -0.36 but space 0.28, so the middle point is dropped
  // although the path still advances in depth.
  auto backStep = [&](const Vector3& from, const Vector3& via, const Vector3& to) {
    const Vector3 a = m.MultiplyVector((via - from).normalized());
    const Vector3 b = m.MultiplyVector((to - via).normalized());
    const float flat = a.x * b.x + a.y * b.y;
    const float space = flat + a.z * b.z;
    return (camera && flat < -0.01f) || space < -0.01f;
  };
  // One pass per removed point, as long as an end still doubles back.
  for (;;) {
    if (path.size() < 3) return;
    bool removed = false;
    // For points at x = 0, 3, 2, 5 the step from 3 to 2 reverses, so 3 is erased and 0, 2, 5
    // remains. The next pass finds nothing to remove and returns.
    if (backStep(path[0], path[1], path[2])) {
      path.erase(path.begin() + 1);
      removed = true;
    }
    // Counted after the erase above, which may have left two points; the test on n keeps n - 3
    // from wrapping around.
    const std::size_t n = path.size();
    if (n > 2 && backStep(path[n - 3], path[n - 2], path[n - 1])) {
      path.erase(path.begin() + static_cast<std::ptrdiff_t>(n - 2));
      continue;
    }
    // Removing a point creates a new corner, so both ends are tested again until a pass removes
    // nothing. Every repeat has shortened the path, so the loop ends.
    if (!removed) return;
  }
}

std::shared_ptr<WayPoint> PathFacade::GetWayPoint(const Vector3& position) {
  return WayPoint::Create(position);
}

std::string PathFacade::GetGOPath(const platform::SceneObject* go, const std::string& sep) {
  if (!go) throw std::invalid_argument("GetGOPath: go expected, got nil");
  std::string path = go->name();
  // Climbs to the root and puts each parent's name in front, so Hand under Arm under Root gives
  // Root/Arm/Hand with the separator "/".
  for (const platform::SceneObject* p = go->parent(); p; p = p->parent())
    path = p->name() + sep + path;
  return path;
}

void BindPathFacade(platform::LuaEnv& env) {
  using platform::ACTION;
  using platform::ACTION_INT;
  using platform::Ease;
  using platform::LuaDefaults;
  using platform::PathType;
  using platform::Transform;
  // C++ default arguments do not carry over to lambdas or function pointers, so LuaDefaults
  // restates the trailing ones. Keep them in step with the header.
  platform::LuaNamespace(env, "Bridge.Path")
      .Function(
          "DoLocalPath",
          [](Transform* t, const Vector3List* w, float d, Ease e, ACTION cb, float delay,
             PathType pt) {
            return PathFacade::DoLocalPath(t, ListPoints(w, "DoLocalPath"), d, e, std::move(cb),
                                           delay, pt);
          },
          LuaDefaults(Ease::InSine, ACTION(), 0.0f, PathType::CatmullRom))
      .Function(
          "DoPath",
          [](Transform* t, const Vector3List* w, float d, Ease e, ACTION cb, ACTION_INT onWayPoint,
             PathType pt, ACTION onkill) {
            return PathFacade::DoPath(t, ListPoints(w, "DoPath"), d, e, std::move(cb),
                                      std::move(onWayPoint), pt, std::move(onkill));
          },
          LuaDefaults(Ease::InSine, ACTION(), ACTION_INT(), PathType::CatmullRom, ACTION()))
      .Function("DoLocalPathMove", &PathFacade::DoLocalPathMove, LuaDefaults(Ease::Linear))
      .Function(
          "MoveToDirect",
          [](Transform* t, const Vector3List* p, float speed, ACTION cb, ACTION_INT onWayPoint,
             bool linear) {
            return PathFacade::MoveToDirect(t, ListPoints(p, "MoveToDirect"), speed, std::move(cb),
                                            std::move(onWayPoint), linear);
          },
          LuaDefaults(ACTION_INT(), false))
      .Function("FindPathAndMove",
                [](Transform* t, NodePtr beg, NodePtr end, Vector3 destination, float speed,
                   std::shared_ptr<IFindPath> cbks, float delay) {
                  PathFacade::FindPathAndMove(t, beg, end, destination, speed, std::move(cbks),
                                              delay);
                })
      .Function("Optimize",
                [](Vector3List* list) {
                  if (!list) throw std::invalid_argument("Optimize: Vector3List expected, got nil");
                  // Trims a native copy and then writes it back, so the script's own list is
                  // changed in place and nothing is returned.
                  PathFacade::Points p(list->begin(), list->end());
                  PathFacade::OptimizePath(p);
                  list->assign(p.begin(), p.end());
                })
      .Function("GetWayPoint", &PathFacade::GetWayPoint)
      .Function(
          "GetGOPath",
          [](const platform::SceneObject* go, std::string sep) {
            return PathFacade::GetGOPath(go, sep);
          },
          LuaDefaults(std::string("/")));
}

}  // namespace fv::pathfinding
