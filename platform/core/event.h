#pragma once
// A list of callbacks with add and remove by id, for engine events (scene loaded, operation
// completed). Invoking is safe while handlers add or remove handlers: a handler added during
// an invoke first runs on the next invoke, a removed one is not called again. A handler that
// throws is written to the console as an exception; the others still run. Main thread only.

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/exception_log.h"

namespace fv::platform {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Returns an id for `Remove` (ids start at 1; 0 is never handed out).
  int Add(Handler handler) {
    const int id = m_NextId++;
    m_Handlers.push_back(Entry{id, std::move(handler)});
    return id;
  }

  void Remove(int id) {
    for (Entry& e : m_Handlers) {
      if (e.id == id) e.removed = true;
    }
    if (m_Invoking == 0) Compact();
  }

  void Clear() {
    for (Entry& e : m_Handlers) e.removed = true;
    if (m_Invoking == 0) Compact();
  }

  bool empty() const {
    for (const Entry& e : m_Handlers) {
      if (!e.removed) return false;
    }
    return true;
  }

  void Invoke(Args... args) {
    ++m_Invoking;
    const std::size_t count = m_Handlers.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (m_Handlers[i].removed) continue;
      // A handler may add handlers and move the vector: call through a local.
      Handler fn = std::move(m_Handlers[i].fn);
      try {
        fn(args...);
      } catch (...) {
        detail::LogCurrentException("event handler");
      }
      m_Handlers[i].fn = std::move(fn);
    }
    if (--m_Invoking == 0) Compact();
  }

 private:
  struct Entry {
    int id;
    Handler fn;
    bool removed = false;
  };
  void Compact() {
    std::erase_if(m_Handlers, [](const Entry& e) { return e.removed; });
  }

  std::vector<Entry> m_Handlers;
  int m_NextId = 1;
  int m_Invoking = 0;
};

}  // namespace fv::platform
