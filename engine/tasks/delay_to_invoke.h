#pragma once
// Small timed routines for code that has no component of its own: call an action after a
// delay, on the next frame, once a condition holds, or repeatedly for a while. Times are
// seconds of scaled game time; a wait resumes on the first frame at or after its time, and a
// wait of 0 on the next frame (never at once).
//
// `Instance` is a hidden component on the object "DelayInvoker" (hidden, not saved, kept
// across scene changes), made on first use and again after its object was destroyed. The
// `Start...` operations run their routine on it, so the routines stop with it; the routines
// from `DelayToInvokeDo` and `InvokeNextFrame` run wherever the caller starts them.
// Main thread only.

#include <functional>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace fv {

class DelayToInvoke : public platform::Component {
 public:
  using Action = std::function<void()>;
  using Condition = std::function<bool()>;

  static DelayToInvoke* Instance();

  // A routine that waits `delay` seconds and then calls `action`; not started. Throws
  // `ArgumentNullException` for a missing action.
  static platform::Routine DelayToInvokeDo(Action action, float delay);
  // A routine that waits one frame and then calls `action`; not started. Throws
  // `ArgumentNullException` for a missing action.
  static platform::Routine InvokeNextFrame(Action action);

  // Starts `DelayToInvokeDo(action, delay)` here.
  platform::Coroutine StartWait(Action action, float delay);
  // Starts a routine here that tests `condition` once per frame from the next frame on and,
  // on the first frame it holds, calls `action` (when given). With no condition nothing is
  // ever called.
  platform::Coroutine StartWaitUntill(Action action, Condition condition);
  // When `interval` < `duration`: a routine here that, `interval` after interval, calls
  // `update` until the nominal intervals added up reach `duration`, then calls `finished` in
  // the same frame as the last `update` (with no `update`: waits `duration`, then calls
  // `finished`). Otherwise calls `update` and then `finished` at once. Absent callbacks are
  // skipped.
  platform::Coroutine StartUpdate(Action update, Action finished, float interval, float duration);

 private:
  static platform::Routine Repeat(Action update, Action finished, float interval, float duration);
  static platform::Routine WaitUntilHolds(Action action, Condition condition);

  static inline platform::Ref<DelayToInvoke> instance;
};

}  // namespace fv
