#pragma once
// Engine work that the frame loop will observe: pool jobs of the engine's task and load
// paths (file and bundle reads, decoding, hashing), and sources the loop can drive between
// frames (web requests). Under the virtual clock the runtime makes every frame repeat
// exactly with it:
//   - a job posted from the main thread during a frame is held and handed to the shared
//     pool when the frame's phases are over, so no frame sees the result of work it started
//     itself, however fast the pool is;
//   - the next frame begins only when every job is over and every source is at rest, so
//     each result is seen at the same frame on every run, however slow the pool is.
// A hold has a real-time limit per frame (`RuntimeOptions::holdLimitSeconds`): when it is
// reached, one warning names what is still running, that work stops holding frames, and the
// loop goes on. Under the real clock nothing is held or waited for.
//
// Threads: `Begin`, `Post` and `Submit` from any thread; a job posted off the main thread
// (work a job starts) goes to the pool at once and is waited for like any other. The
// holding side (`BeginHolding`, `ReleaseHeld`, `WaitUntilOver`) is the runtime's, on the
// main thread. A main-thread caller about to block on a held job calls `ReleaseHeld` first.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace fv::platform {

class EngineWork {
 public:
  using Clock = std::chrono::steady_clock;
  // One piece of work in flight, over when the last copy of the handle goes.
  using Token = std::shared_ptr<void>;

  // Marks work named `what` (for the warning) as running until the token goes.
  static Token Begin(std::string what);

  // Queues `job` on `ThreadPool::Shared()` as work named `what`. False when the pool has
  // stopped (the job never runs).
  static bool Post(std::string what, std::function<void()> job);
  // The same with a future for the job's result or exception. After the pool stopped the
  // future reports a broken promise.
  template <class F>
  [[nodiscard]] static auto Submit(std::string what, F job) -> std::future<std::invoke_result_t<F&>>;

  // Work outside the pool that the runtime drives to rest between frames (main thread).
  struct Source {
    // Works until nothing of the source holds the frame (true) or `deadline` passes (false).
    std::function<bool(Clock::time_point deadline)> settle;
    // What still holds the frame, one name each.
    std::function<std::vector<std::string>()> running;
    // The hold limit was reached: what runs now stops holding frames.
    std::function<void()> letGo;
    // Optional, for sources that take work from the main thread (native SDK threads): hold
    // what the main thread hands them from `BeginHolding` until `ReleaseHeld`, as the pool's
    // jobs are held.
    std::function<void()> beginHolding = nullptr;
    std::function<void()> releaseHeld = nullptr;
  };
  static int AddSource(Source source);
  static void RemoveSource(int id);

  // The runtime's side. From now until `ReleaseHeld`, main-thread posts are held.
  static void BeginHolding();
  // Hands the held jobs to the pool and stops holding.
  static void ReleaseHeld();
  // Waits until every job is over and every source is at rest, or until `deadline`; then
  // names what still runs (empty: all over) and lets it go, so it holds no later frame.
  static std::vector<std::string> WaitUntilOver(Clock::time_point deadline);
  // Jobs in flight that hold frames (held, queued or running).
  static int holdingCount();
};

template <class F>
auto EngineWork::Submit(std::string what, F job) -> std::future<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  // std::function needs a copyable target, so the task lives behind a shared pointer.
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(job));
  std::future<R> result = task->get_future();
  Post(std::move(what), [task] { (*task)(); });  // not run: the task dies, broken promise
  return result;
}

}  // namespace fv::platform
