#pragma once
// A worker task: one body (`ThreadFunc`) run on a pool thread, with a done flag that its
// frame-stepped owner polls each frame.
//
// Publishing results: the body writes its result fields (success flag, result object,
// counters) as plain members; the done flag is set last with release order and `IsDone`
// reads it with acquire order, so an owner that has seen `IsDone()` true reads every
// result completely. The owner must not read results before that, nor the body touch
// engine objects or the Lua VM.
//
// Threads: `Run` and `IsDone` from the owner's thread (the main thread); `ThreadFunc` on a
// pool thread (the shared engine pool). A task dropped by its owner while its body runs
// lives until the body ends.

#include <atomic>

#include "engine/tasks/task.h"

namespace fv {

class AsynTask : public Task {
 public:
  // Starts the body on the pool when the task is done (a new task counts as done); while
  // the body runs it does nothing, so a body never runs twice at once. Can run again once
  // done.
  void Run() override;

  bool IsDone() const { return m_isDone.load(std::memory_order_acquire); }

 protected:
  AsynTask() = default;

  // The body. A throw is written through `Log::LogException` and ends the body; the done
  // flag is set in every case. The base throws `InvalidOperationException`
  // ("Not Implement").
  virtual void ThreadFunc();

 private:
  void AsynRun();

  std::atomic<bool> m_isDone{true};
};

}  // namespace fv
