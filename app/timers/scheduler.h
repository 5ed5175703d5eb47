#pragma once
// The game's frame-driven timers: one-shot timers in scaled or unscaled time and repeating
// timers in scaled time, identified by integers 1, 2, 3 ... (shared by both kinds, never
// reused). Every frame each due timer is called once, on the main thread.
//
//   int id = scheduler->AddTimeout([](float passed) { ... }, 1.5f, false);
//   scheduler->CancelTimeout(id);
//
// One instance lives on the engine root (the service hub makes it and publishes it with
// `SetShared`); the scripts, the per-object proxy `LuaMono`, the extension functions and a
// few native components use it.
//
// Rules of a pass (once per frame, in the component's Update):
// - a timer is called at most once per frame; one that fell behind is called with all the
//   time accumulated and keeps the excess, catching up one call per frame;
// - a repeating timer's first call passes 0 and drops the rest of that frame's time;
// - a timer added during a pass is appended and visited in the same pass, unless the walk
//   was on the last timer when it was added (then its first visit is the next frame);
// - a callback that fails (a script error, a native exception) cancels its own timer; the
//   other timers of the pass are still handled. A script error is reported by the script
//   layer as usual; the scheduler writes nothing of its own;
// - `CancelTimeout` and `Clear` may be called from inside a callback: cancelled timers are
//   never called again, and `Clear` leaves the timers added after it in place.
// Main thread only.

#include <cstdint>
#include <vector>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

namespace platform {
class LuaEnv;
}

class Scheduler : public platform::Component {
 public:
  using ACTION_FLOAT = platform::ACTION_FLOAT;
  // Kept for the scripts; the scheduler never calls it.
  using LogCallbackExtraHandler = platform::Func<std::string>;

  // One timer.
  class Schedule {
   public:
    Schedule(int id, ACTION_FLOAT callback, float interval, float startDelay, bool isRepeat, bool unscale);
    // Calls the callback with `dt`; a failure is swallowed and marks the timer cancelled.
    void Execute(float dt);

    // What a pass reads of every timer comes first and the record is small (no text
    // fields), so a pass streams through few cache lines.
    float passedTime = 0.0f;  // accumulated toward the next call
    float interval = 0.0f;    // a one-shot timer's delay, or a repeating one's period
    float startDelay = 0.0f;  // before the first call of a repeating timer
    int id = 0;
    bool canceled = false;
    bool unscale = false;
    bool startDelayPassed = true;
    bool isRepeat = false;
    ACTION_FLOAT finishCallback;
  };

  // A one-shot timer: `callback(passed)` once, `delay` seconds later (unscaled time when
  // `unscale`), with the time accumulated at that moment.
  int AddTimeout(ACTION_FLOAT callback, float delay, bool unscale = false);
  // A repeating timer in scaled time: `callback(0)` once `startDelay` has passed, then
  // `callback(accumulated)` each time `interval` more seconds have accumulated.
  int AddRepeat(ACTION_FLOAT callback, float startDelay, float interval);
  // Marks the first timer with `id` cancelled; it is removed at the next pass. An unknown
  // id does nothing.
  void CancelTimeout(int id);
  // Removes every timer at once (from inside a callback: every timer that exists then).
  void Clear();
  // Advances the id counter and returns the new value.
  int NewId();
  void SetLogCallbackExtrasHandler(LogCallbackExtraHandler handler);

  // Timers in the list (cancelled ones not yet removed included).
  std::size_t Count() const { return schedules.size() - m_Dropped; }

  // The hub's scheduler (`MainApplication.scheduler`), for the components below the hub.
  static Scheduler* Shared();
  static void SetShared(Scheduler* scheduler);

  static void Bind(platform::LuaEnv& env);

 protected:
  void Update() override;

 private:
  int id = 0;
  // Contiguous, so a pass reads timers in order from one block; a pass compacts it as it
  // walks (slots before the walk's write position are the kept timers).
  std::vector<Schedule> schedules;
  LogCallbackExtraHandler _LogCallbackExtraHandler;
  bool m_InPass = false;
  std::size_t m_Dropped = 0;  // during a pass: timers the walk removed, still in the vector

  static inline platform::Ref<Scheduler> s_Shared;
};

}  // namespace fv
