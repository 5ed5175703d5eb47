#pragma once
// Path walkers: a component that walks its object along a path record's spline, facing
// along the curve, and calls back once, one step after the last move. `NpcPathMove` reads
// a `BasicPathConfig` (and is the base of the bird, crow_fly.h); `PathMoveAgent` is its twin
// over an `RMPathConfig` that always pitches with the curve. Main thread only.
//
// A walk lasts length / (0.4 x Speed x 2) seconds. Speed 0 with a length never finishes
// (it stays at the start until stopped); length 0 ends after one step. Bad records (fewer
// than two points, fewer progress entries than points, a NaN or infinite number) are refused
// by `StartWithPath` with std::invalid_argument before anything changes.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector3.h"
#include "world/movers/path_curve.h"

namespace fv::CorvinaGame {

// The walk shared by both walkers.
class PathWalker : public platform::Component {
 public:
  static constexpr float kMoveSpeed = 0.4f;

  PathWalker() = default;
  // A copy has the settings and starts idle: a walk belongs to the object that was started.
  PathWalker(const PathWalker& other) : Component(other), moveSpeed(other.moveSpeed) {}

  // One step by the frame time (the engine calls it every frame; a script may too).
  void Update() override;
  virtual void Stop();
  virtual void Finish();
  float TotalTime() const { return totalTime; }
  bool walking() const { return started; }

  std::unique_ptr<CatmullRom> catmullRom;
  platform::ACTION finishCallback;
  platform::ACTION_INT waypointCallback;  // kept until the next start; never called
  bool started = false;
  float timePassed = 0.0f;
  float moveSpeed = kMoveSpeed;
  float speedFactor = 1.0f;
  float totalTime = 0.0f;
  bool lockX = false;
  bool finished = false;

 protected:
  // Builds the spline (when `spline`), copies the numbers and callbacks and starts the walk.
  // Throws before changing anything when the points cannot make a curve.
  void Begin(const std::vector<platform::Vector3>& points, const std::vector<float>& progress, float distance,
             float speed, bool lockX, platform::ACTION onFinish, platform::ACTION_INT onWayPoint, bool spline = true);
  // Back to idle without calling back (the callback stays).
  void ResetWalk();
  // Advances the walk by dt and places the object; false when nothing moved.
  bool Advance(float dt, CatmullRom::CatmullRomPoint& point);
};

class NpcPathMove : public PathWalker {
 public:
  // Replaces a walk under way (its callback is dropped uncalled).
  virtual void StartWithPath(std::shared_ptr<BasicPathConfig> config, platform::ACTION onFinish,
                             platform::ACTION_INT onWayPoint);
  NpcPathMove() = default;
  NpcPathMove(const NpcPathMove& other) : PathWalker(other) {}
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<NpcPathMove>(); }

  std::shared_ptr<BasicPathConfig> config;
};

class PathMoveAgent : public PathWalker {
 public:
  void StartWithPath(std::shared_ptr<RMPathConfig> config, platform::ACTION onFinish, platform::ACTION_INT onWayPoint);
  PathMoveAgent() = default;
  PathMoveAgent(const PathMoveAgent& other) : PathWalker(other) {}
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<PathMoveAgent>(); }

  std::shared_ptr<RMPathConfig> config;
};

// Throws std::invalid_argument naming a non-finite member.
void RefuseNonFinite(const BasicPathConfig& config, const char* who);

}  // namespace fv::CorvinaGame
