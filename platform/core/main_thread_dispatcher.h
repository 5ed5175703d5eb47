#pragma once
// Running work on the main thread from anywhere.
//
// An action posted on the main thread runs at once, inside `Post`. One posted from any
// other thread is queued and runs on the main thread in the next frame step (the queue is
// drained in FramePhase::EarlyUpdate), in the order the actions were posted. An action
// posted while the queue drains waits for the next frame, so a drain always ends. An
// action that throws is written as an exception line and the rest still run.

#include <cstddef>
#include <functional>
#include <future>

namespace fv::platform {

class MainThreadDispatcher {
 public:
  // Any thread. On the main thread: runs `action` now. Elsewhere: queues it.
  static void Post(std::function<void()> action);
  // Any thread. Always queues, even on the main thread (runs in the next drain).
  static void Enqueue(std::function<void()> action);
  // Any thread. Like `Post`; the future is ready once the action ran (or carries what it
  // threw). A worker may wait on it; the main thread never should for a queued action.
  [[nodiscard]] static std::future<void> Invoke(std::function<void()> action);

  // Main thread. Runs the actions queued before the call. The frame hook calls it; tests
  // without a runtime may call it themselves. Returns how many ran.
  static std::size_t Drain();
  // Any thread. Actions queued and not yet run.
  static std::size_t pendingCount();
};

}  // namespace fv::platform
