#pragma once
// The SDK family's main-thread action queue: a component on a kept scene object "QNLoom"
// that runs, in its frame step on the main thread, the actions that SDK code posts from
// any thread. Separate from the engine's MainThreadDispatcher; nothing orders the two.
//
// Each frame step runs (1) every pending action, in posting order; (2) every delayed action
// due by the scaled game clock, in posting order (a delay never ends in the frame it was
// posted in; a time scale of 0 holds delayed actions back); (3) one action of the
// per-frame queue. Actions of (1) and (2) that throw are written as exception lines and the
// rest still run; the per-frame action is not caught here (the engine's component error
// handling reports it).
//
// The lists live in process-wide state that is never freed, not in the component: when the
// "QNLoom" object is destroyed nothing is lost, and the next component (made by the next
// `Initialize` on the main thread) adopts what is waiting. A worker thread may post before
// any component exists; its actions run once one does.
//
// Threads: `QueueOnMainThread`, `RunOnUI`, `RunAsync`, `RunTask`, `IsMainThread` from any
// thread; the rest on the main thread. A call off the main thread never creates an engine
// object. A delayed post from a worker goes through the pending list and gets its due time
// (game clock now + delay) when that runs on the main thread.

#include <cstddef>
#include <functional>
#include <future>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "sdk_core/loom/sdk_task.h"

namespace fv::QNSDK::Util {

using Action = std::function<void()>;

// What a cancelled task (`RunTask(nullptr)`) carries: the SDK tasks' cancellation.
using Plugin::TaskCanceledException;

// A delayed action and its due time on the scaled game clock, in seconds.
struct DelayedQueueItem {
  double time = 0.0;
  Action action;
};

class LoomUtil : public platform::Component {
 public:
  // Main thread: makes the "QNLoom" object with its component, kept across scene changes,
  // unless one lives. Elsewhere: nothing.
  static void Initialize();
  // `Initialize()`, then the live component (null off the main thread when none lives).
  static LoomUtil* Current();
  // True on the main thread.
  static bool IsMainThread();

  // Any thread. A null action is ignored. `time` > 0: runs in the first frame step at or
  // after game time now + `time`. Otherwise: runs at once when posted on the main thread
  // with nothing pending (an action posted from inside such an inline run is deferred, not
  // run within it); else in the next frame step.
  static void QueueOnMainThread(Action action, float time = 0.0f);
  // Any thread. On the main thread: runs at once, pending actions or not. Elsewhere: pending.
  static void RunOnUI(Action action);
  // Main thread. Appends to the one-action-per-frame queue.
  static void AddFrameQueue(Action action);
  // Any thread. Runs the action on the shared thread pool as engine work (engine_work.h: on
  // the virtual clock an action a frame starts is over before the next frame begins); a
  // throw is written as an error line. A null action is ignored.
  static void RunAsync(Action action);
  // Any thread. As `RunAsync`; the task is true once the action ran, faulted with what it
  // threw, or cancelled (TaskCanceledException) at once for a null action. Started on the
  // main thread inside a frame, the action is held to the frame's end: blocking on the task
  // there needs `EngineWork::ReleaseHeld()` first.
  [[nodiscard]] static std::future<bool> RunTask(Action action);
  // Main thread. Runs the action in the first step of a routine on `Current()`, so before
  // this returns; the task is true, or faulted with what the action threw (also logged).
  [[nodiscard]] static std::future<bool> RunUITask(Action action);
  // Main thread. Runs `routine` as a routine on `Current()`'s object; the task is true in the
  // step after it ended (an exception escaping it is logged by the engine and ends it).
  [[nodiscard]] static std::future<bool> RunUITask(platform::Routine routine);

  // Any thread. Actions waiting in the pending, delayed and per-frame lists (tests, bench).
  static std::size_t pendingCount();
  static std::size_t delayedCount();
  static std::size_t frameQueueCount();
  // Main thread. Empties the three lists (tests).
  static void ClearForTests();

  // The frame step (public for benchmarks that drive it without frames). Main thread.
  void Step();

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  static platform::Ref<LoomUtil> _current;  // main thread only
};

}  // namespace fv::QNSDK::Util
