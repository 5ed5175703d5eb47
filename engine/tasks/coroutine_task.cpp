/*
 * Drives a task body from start to end as one engine routine. `Run` makes the body and passes the
 * task manager a delegate that creates `StateController`, which steps the body, waits for whatever
 * each step asked for and picks the closing hook. Other threads touch only the atomic status and
 * cancel flag; the body and its stored failure stay on the main thread.
 */
#include "engine/tasks/coroutine_task.h"

#include "engine/core/engine_system.h"
#include "engine/core/log.h"
#include "engine/core/misuse_errors.h"
#include "engine/tasks/task_manager.h"

namespace fv {

void CoroutineTask::Run() {
  if (status() != Status::Ready) return;
  EngineSystem* engine = EngineSystem::Instance();
  fv::TaskManager* manager = engine ? engine->TaskManager() : nullptr;
  if (manager == nullptr) {
    throw InvalidOperationException("CoroutineTask.Run: the engine context has no task manager");
  }
  // Taken before the status changes, so a task without a shared owner throws here and stays
  // `Ready`.
  auto self = std::static_pointer_cast<CoroutineTask>(SharedSelf());
  m_Status.store(Status::Running, std::memory_order_release);
  try {
    m_Handler = CoroutineMethod();
  } catch (...) {
    // Reported by the controller on the frame after `Run`, like a body that throws at its
    // first step, so callers always see the task finish.
    m_MethodFailure = std::current_exception();
  }
  manager->CoroutineTask([self = std::move(self)]() mutable { return StateController(std::move(self)); });
}

TaskRoutine CoroutineTask::CoroutineMethod() { throw InvalidOperationException("Not Implement"); }

void CoroutineTask::Pause() {
  Status expected = Status::Running;
  // The exchange succeeds only from `Running`, so a late call cannot overwrite `Ready` or
  // `Finished`.
  m_Status.compare_exchange_strong(expected, Status::Paused, std::memory_order_acq_rel);
}

void CoroutineTask::Resume() {
  Status expected = Status::Paused;
  m_Status.compare_exchange_strong(expected, Status::Running, std::memory_order_acq_rel);
}

platform::Routine CoroutineTask::StateController(std::shared_ptr<CoroutineTask> task) {
  // The first step runs inside the start; the body's first step is the next frame's.
  co_await nullptr;
  bool canceled = false;
  for (;;) {
    const Status status = task->status();
    if (status != Status::Running && status != Status::Paused) break;
    // Tested ahead of the pause branch, so a paused task can still be cancelled.
    if (task->m_NeedCanceled.load(std::memory_order_acquire)) {
      canceled = true;
      task->m_Status.store(Status::Finished, std::memory_order_release);
      break;
    }
    if (status == Status::Paused) {
      co_await nullptr;
      continue;
    }
    // After a failed `CoroutineMethod` the handler is empty, so this gives false and the task
    // finishes in this same pass.
    const bool more = task->m_Handler.MoveNext();
    std::exception_ptr failure = task->m_MethodFailure ? std::exchange(task->m_MethodFailure, nullptr)
                                                       : task->m_Handler.TakeFailure();
    if (failure) {
      Log::LogException(failure);
      task->OnBodyException(failure);
    }
    if (!more) {
      task->m_Status.store(Status::Finished, std::memory_order_release);
      break;
    }
    platform::Routine pending = task->m_Handler.TakePending();
    if (pending) {
      // Status and cancel flag are not looked at during this wait: a cancel one second into a
      // five-second wait takes effect when the wait ends.
      co_await std::move(pending);
    } else {
      co_await nullptr;
    }
  }
  if (canceled) {
    task->OnCanceled();
  } else {
    task->OnFinished();
  }
}

}  // namespace fv
