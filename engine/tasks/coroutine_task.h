#pragma once
// A frame-stepped task: a body (`CoroutineMethod`) that the task's state controller, an
// engine routine on the engine context's host component, advances at most one step per
// frame on the main thread.
//
// Frame by frame:
// - `Run` (only from `Ready`) sets `Running`, makes the body and starts the controller; the
//   body takes its first step on the frame after `Run`.
// - Each later step comes when what the body waited for is over (a frame, seconds, an
//   async operation, a routine).
// - The frame in which the body ends (or the cancel flag is seen) the status becomes
//   `Finished` and `OnFinished` (normal end) or `OnCanceled` (cancelled) runs — once.
// - A body that throws (or a `CoroutineMethod` that throws) does not leave callers waiting:
//   the exception is written through `Log::LogException`, `OnBodyException` lets the task
//   mark its failure, and the task finishes normally, so its `OnFinished` raises its finish
//   events with its success flags still false.
// A finished task never runs again. The task must be owned by a `std::shared_ptr`; the
// controller holds a reference while it runs. The controller is a routine of the host
// component, so it stops (and the task stays `Running`) if the host object is deactivated
// or destroyed.
//
// Threads: main thread, except `Pause`, `Resume`, `Cancel` and the status tests, which any
// thread may call.

#include <atomic>
#include <exception>

#include "engine/tasks/task.h"
#include "engine/tasks/task_routine.h"
#include "platform/core/routine.h"

namespace fv {

class CoroutineTask : public Task {
 public:
  enum class Status : int { Ready = 0, Running = 1, Paused = 2, Finished = 3 };

  // From `Ready` only; from any other status it does nothing. Throws
  // `InvalidOperationException` when there is no engine context with a task manager (the
  // task is left `Ready`).
  void Run() override;

  bool Running() const { return status() == Status::Running; }
  bool Paused() const { return status() == Status::Paused; }
  bool Finished() const { return status() == Status::Finished; }
  Status status() const { return m_Status.load(std::memory_order_acquire); }

  // A running task stops stepping its body (its waits go on) until `Resume`.
  void Pause();
  void Resume();
  // The controller ends the task at its next check, with `OnCanceled`.
  void Cancel() { m_NeedCanceled.store(true, std::memory_order_release); }

 protected:
  CoroutineTask() = default;

  // Called once at the end, in the frame the body ended; the base does nothing. Subclasses
  // raise their completion events here.
  virtual void OnFinished() {}
  virtual void OnCanceled() {}
  // Makes the body. The base throws `InvalidOperationException` ("Not Implement").
  virtual TaskRoutine CoroutineMethod();
  // The body threw `failure` (already logged); the task then finishes normally. Subclasses
  // set their failure state (error list, success flags) here; the base does nothing.
  virtual void OnBodyException(const std::exception_ptr& failure) { (void)failure; }

 private:
  static platform::Routine StateController(std::shared_ptr<CoroutineTask> task);

  std::atomic<Status> m_Status{Status::Ready};
  std::atomic<bool> m_NeedCanceled{false};
  TaskRoutine m_Handler;
  std::exception_ptr m_MethodFailure;  // `CoroutineMethod` threw instead of making a body
};

}  // namespace fv
