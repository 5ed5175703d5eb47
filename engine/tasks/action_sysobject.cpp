#include "engine/tasks/action_sysobject.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace fv {

int SysObjectEvent::Add(ACTION_SYSOBJECT handler) {
  if (!handler) return 0;
  std::lock_guard<std::mutex> guard(m_Lock);
  const int id = m_NextId++;
  m_Handlers.push_back(Entry{id, std::make_shared<const ACTION_SYSOBJECT>(std::move(handler))});
  return id;
}

void SysObjectEvent::Remove(int id) {
  std::lock_guard<std::mutex> guard(m_Lock);
  std::erase_if(m_Handlers, [id](const Entry& e) { return e.id == id; });
}

void SysObjectEvent::Clear() {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Handlers.clear();
}

std::size_t SysObjectEvent::Count() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Handlers.size();
}

void SysObjectEvent::Raise(SysObject* sender) const {
  std::vector<Entry> snapshot;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    snapshot = m_Handlers;
  }
  // Handlers run outside the lock so that they may subscribe, unsubscribe or raise again.
  for (const Entry& e : snapshot) {
    try {
      (*e.handler)(sender);
    } catch (...) {
      Log::LogException(std::current_exception());
    }
  }
}

}  // namespace fv
