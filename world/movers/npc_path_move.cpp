/*
 * Moves an object along a spline by elapsed time. StartWithPath checks a record and passes its
 * numbers to Begin; each Update then adds the frame time, places the object and turns it along the
 * curve. The step that reaches the total time only sets a flag, and the next Update calls Finish,
 * which resets the walk and then calls back. Stop ends a walk at any point and drops the finish
 * callback.
 */
#include "world/movers/npc_path_move.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "app/extensions/extensions.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace fv::CorvinaGame {

using platform::Vector3;

void RefuseNonFinite(const BasicPathConfig& config, const char* who) {
  const std::string bad = config.NonFiniteMember();
  if (!bad.empty()) throw std::invalid_argument(std::string(who) + ": the record's " + bad + " is not a finite number");
}

// The curve is built first because that is the step that throws: a refused restart leaves the old
// walk running with its callbacks. With the default moveSpeed of 0.4, a distance of 8 at speed 1
// takes 8 / (0.4 * 1 * 2) = 10 seconds.
void PathWalker::Begin(const std::vector<Vector3>& points, const std::vector<float>& progress, float distance,
                       float speed, bool lock, platform::ACTION onFinish, platform::ACTION_INT onWayPoint,
                       bool spline) {
  if (spline) {
    // Reuses the last walk's storage: a walker restarted every few seconds allocates nothing.
    if (!catmullRom) catmullRom = CatmullRom::CreateFromConfig(points, progress, distance);
    else catmullRom->Assign(points, progress, distance);
  } else {
    // Without a spline there is no curve to read, so Advance must not be called for such a walk.
    catmullRom.reset();
  }
  lockX = lock;
  finishCallback = std::move(onFinish);
  waypointCallback = std::move(onWayPoint);
  timePassed = 0.0f;
  speedFactor = speed;
  // A path of no length takes no time, whatever the speed (0 / 0 would be NaN).
  totalTime = distance == 0.0f ? 0.0f : distance / (moveSpeed * speed * 2.0f);
  started = true;
  finished = false;
}

void PathWalker::ResetWalk() {
  // The curve's storage stays for the next walk; `started` guards its use.
  started = false;
  timePassed = 0.0f;
  totalTime = 0.0f;
  lockX = false;
  finished = false;
}

// Needs a curve from Begin. With a total time of 0 the division gives infinity, or NaN when dt is
// 0 as well; GetPoint turns these into the path's end and start.
bool PathWalker::Advance(float dt, CatmullRom::CatmullRomPoint& point) {
  timePassed += dt;
  point = catmullRom->GetPoint(timePassed / totalTime);
  transform().set_position(point.position);
  return true;
}

void PathWalker::Update() {
  if (!started) return;
  if (finished) {
    Finish();
    return;
  }
  CatmullRom::CatmullRomPoint point;
  Advance(platform::Time::deltaTime(), point);
  Vector3 ahead = point.tangent;
  // With the height removed the target is level with the object, so it turns without pitching.
  if (lockX) ahead.y = 0.0f;
  transform().LookAt(point.position + ahead, Vector3::up());
  // With a total of 1 second and steps of 0.4, the third step (1.2) places the object at the end
  // and the fourth calls back.
  if (timePassed >= totalTime) finished = true;
}

void PathWalker::Finish() {
  // Out before the call, so a callback that starts the next walk keeps it.
  platform::ACTION callback = std::move(finishCallback);
  finishCallback = {};
  ResetWalk();
  if (callback) callback();
}

// The idle animation is played only for a walk still moving; one that has reached its end but not
// yet called back is just dropped.
void PathWalker::Stop() {
  if (started && !finished) {
    SceneObjectAnimatorExtension::SetFloat(&sceneObject(), "walk_speed", 1.0f);
    SceneObjectAnimatorExtension::PlayAnim(&sceneObject(), "defaultIdle", 0.2f, false);
  }
  finishCallback = {};
  ResetWalk();
  StopAllCoroutines();
}

// The stored record is replaced last, after everything that can throw, so a refused one leaves the
// current config in place.
void NpcPathMove::StartWithPath(std::shared_ptr<BasicPathConfig> record, platform::ACTION onFinish,
                                platform::ACTION_INT onWayPoint) {
  if (!record) throw std::invalid_argument("NpcPathMove.StartWithPath: the record is nil");
  RefuseNonFinite(*record, "NpcPathMove.StartWithPath");
  Begin(record->WayPoints, record->WayPointProgress, record->TotalDistance, record->Speed, record->LockX,
        std::move(onFinish), std::move(onWayPoint));
  config = std::move(record);
}

void PathMoveAgent::StartWithPath(std::shared_ptr<RMPathConfig> record, platform::ACTION onFinish,
                                  platform::ACTION_INT onWayPoint) {
  if (!record) throw std::invalid_argument("PathMoveAgent.StartWithPath: the record is nil");
  // RMPathConfig has no check of its own, so its numbers are copied into a basic record. Errors
  // therefore use that record's names: a NaN in Points[2] is reported as WayPoints[2].
  BasicPathConfig check;
  check.WayPoints = record->Points;
  check.WayPointProgress = record->PointProgress;
  check.TotalDistance = record->Distance;
  check.Speed = record->Speed;
  RefuseNonFinite(check, "PathMoveAgent.StartWithPath");
  Begin(record->Points, record->PointProgress, record->Distance, record->Speed, false, std::move(onFinish),
        std::move(onWayPoint));
  config = std::move(record);
}

}  // namespace fv::CorvinaGame
