#pragma once
// The component through which a script gives behaviour to one scene object: it forwards the
// object's start, frame, fixed-step and destroy events to script callbacks, and runs delayed
// and repeating callbacks bound to the object's lifetime on the shared `Scheduler`.
//
// The four callbacks may be set, replaced or cleared at any time; an empty one is skipped.
// Destroying the component stops every repeating timer started through it; pending one-shot
// timers stay in the scheduler and do nothing when they fire after the object is gone.
// Identifiers are the scheduler's, so they may also go to `Scheduler::CancelTimeout`.
// Without a shared scheduler the timer operations start nothing and return 0.
// Main thread only.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

namespace platform {
class LuaEnv;
}

class LuaMono : public platform::Component {
 public:
  using ACTION = platform::ACTION;
  using ACTION_SCENEOBJECT = platform::ACTION_SCENEOBJECT;

  LuaMono() { repeatTimers.reserve(2); }

  ACTION startCallback;
  ACTION updateCallback;
  ACTION onDestroyCallback;
  ACTION fixedUpdateCallback;
  // Repeating timers started here and not yet stopped.
  std::vector<int> repeatTimers;

  // A one-shot timer of `delay` scaled seconds; when it fires and the object still exists,
  // `callback(object)`. Not recorded in `repeatTimers`.
  int StartDelayCallback(float delay, ACTION_SCENEOBJECT callback);
  // A repeating timer (first call after `delay`, then every `interval`); it cancels itself
  // once the object is gone.
  int StartRepeatCallback(float delay, float interval, ACTION_SCENEOBJECT callback);
  // 0: cancels every timer in `repeatTimers`; another id: cancels it only when it is there.
  void StopRepeatCallback(int id);
  // A routine (not started) that waits `delay` scaled seconds, then `callback(object)` when
  // the object still exists. Scripts get it as a `Routine` to start with `StartCoroutine`.
  platform::Routine DelayCallback(float delay, ACTION_SCENEOBJECT callback);

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<LuaMono>(); }

  static void Bind(platform::LuaEnv& env);

 protected:
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;
};

}  // namespace fv
