#pragma once
// Starts the framework's frame-stepped routines on the engine context's host component.
// Main thread only.

#include <functional>

#include "engine/core/base_manager.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace fv {

class TaskManager : public BaseManager {
 public:
  // Makes the routine to start.
  using CoroutineTaskDelegate = std::function<platform::Routine()>;

  // Throws `ArgumentNullException` for a missing host.
  explicit TaskManager(platform::Component* behaviour);

  // With no delegate does nothing; otherwise calls it and starts the routine it returns on
  // the host component. When the host is gone an error line is written and nothing starts.
  platform::Coroutine CoroutineTask(const CoroutineTaskDelegate& method);

  platform::Component* Behaviour() const { return m_Behaviour.Get(); }

 private:
  platform::Ref<platform::Component> m_Behaviour;
};

}  // namespace fv
