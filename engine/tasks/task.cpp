/*
 * Gives the task root a throwing default `Run` and a checked route to shared ownership.
 */
#include "engine/tasks/task.h"

#include "engine/core/misuse_errors.h"

namespace fv {

void Task::Run() { throw InvalidOperationException("Not Implement"); }

std::shared_ptr<Task> Task::SharedSelf() {
  std::shared_ptr<Task> self = weak_from_this().lock();
  if (!self) throw InvalidOperationException("a task must be owned by a std::shared_ptr to run");
  return self;
}

}  // namespace fv
