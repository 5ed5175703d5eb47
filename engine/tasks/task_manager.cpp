/*
 * Bridges routine-making delegates to the host component, which is held by a reference that can
 * turn null.
 */
#include "engine/tasks/task_manager.h"

#include "engine/core/misuse_errors.h"
#include "platform/core/console.h"

namespace fv {

TaskManager::TaskManager(platform::Component* behaviour) : m_Behaviour(behaviour) {
  if (behaviour == nullptr) throw ArgumentNullException("behaviour");
}

platform::Coroutine TaskManager::CoroutineTask(const CoroutineTaskDelegate& method) {
  if (!method) return {};
  // Called before the host check, so the delegate runs even when its routine is then dropped
  // unstarted.
  platform::Routine routine = method();
  platform::Component* host = m_Behaviour.Get();
  if (host == nullptr) {
    platform::Console::Error("TaskManager.CoroutineTask: the host component was destroyed");
    return {};
  }
  return host->StartCoroutine(std::move(routine));
}

}  // namespace fv
