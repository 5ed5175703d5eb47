#pragma once
// Root of the framework's jobs: `CoroutineTask` (stepped once per frame on the main thread)
// and `AsynTask` (one body on a pool thread).
//
// Ownership: a task is owned through `std::shared_ptr` (make it with `std::make_shared`);
// while it runs, the routine or the pool thread that runs it holds a reference too, so an
// owner may drop a running task without leaving its body with a dangling object.

#include <memory>

#include "engine/core/sys_object.h"

namespace fv {

class Task : public SysObject, public std::enable_shared_from_this<Task> {
 public:
  ~Task() override = default;

  // The base throws `InvalidOperationException` ("Not Implement").
  virtual void Run();

 protected:
  Task() = default;

  // A shared reference to this task; throws `InvalidOperationException` when the task is
  // not owned by a `std::shared_ptr`.
  std::shared_ptr<Task> SharedSelf();
};

}  // namespace fv
