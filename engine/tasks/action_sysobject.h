#pragma once
// The callback type of every task event, and the multicast list that task events are.
//
//   task->FinishedEvent.Add([](SysObject* sender) { auto* t = dynamic_cast<LoadBundleTask*>(sender); ... });
//
// Threads: `Add`, `Remove` and `Clear` may be called from any thread, also while the event
// is being raised; `Raise` calls the handlers on the raising thread (the main thread for
// frame-stepped tasks). A raise calls the handlers subscribed when it began, in the order of
// subscription; a handler added or removed meanwhile counts from the next raise. A handler
// that throws is written through `Log::LogException` and the remaining handlers still run,
// so one faulty listener cannot stop a task from finishing.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/sys_object.h"

namespace fv {

using ACTION_SYSOBJECT = std::function<void(SysObject* sender)>;

class SysObjectEvent {
 public:
  SysObjectEvent() = default;
  SysObjectEvent(const SysObjectEvent&) = delete;
  SysObjectEvent& operator=(const SysObjectEvent&) = delete;

  // Returns an id for `Remove` (never 0). An empty handler is not added and gives 0.
  int Add(ACTION_SYSOBJECT handler);
  // Unknown ids are ignored.
  void Remove(int id);
  void Clear();
  std::size_t Count() const;

  void Raise(SysObject* sender) const;

 private:
  struct Entry {
    int id;
    std::shared_ptr<const ACTION_SYSOBJECT> handler;
  };
  mutable std::mutex m_Lock;  // guards everything below
  std::vector<Entry> m_Handlers;
  int m_NextId = 1;
};

}  // namespace fv
