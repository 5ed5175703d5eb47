#include "engine/tasks/asyn_task.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/misuse_errors.h"
#include "platform/core/console.h"
#include "engine/core/type_name.h"
#include "platform/core/engine_work.h"

namespace fv {

void AsynTask::Run() {
  std::shared_ptr<Task> self = SharedSelf();
  bool expected = true;
  if (!m_isDone.compare_exchange_strong(expected, false, std::memory_order_acq_rel)) return;
  auto worker = std::static_pointer_cast<AsynTask>(std::move(self));
  // Engine work: a virtual-clock frame loop waits for the body before its next frame.
  if (!platform::EngineWork::Post(FullTypeName(typeid(*worker)), [worker] { worker->AsynRun(); })) {
    // The pool is shutting down: the body never runs, so the task must not read as busy.
    m_isDone.store(true, std::memory_order_release);
    platform::Console::Error("AsynTask.Run: the thread pool has stopped");
  }
}

void AsynTask::ThreadFunc() { throw InvalidOperationException("Not Implement"); }

void AsynTask::AsynRun() {
  try {
    ThreadFunc();
  } catch (...) {
    Log::LogException(std::current_exception());
  }
  // Last, after every result the body wrote: the owner reads them once it sees this.
  m_isDone.store(true, std::memory_order_release);
}

}  // namespace fv
