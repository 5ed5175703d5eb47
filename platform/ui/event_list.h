#pragma once
// `EventList<A...>`: the serialisable listener list of interface events (a button's click,
// a field's end of edit). Two kinds of listener:
// - persistent calls, from content: a named message (`SceneObject::SendMessage`) sent to the
//   object at a path, with an optional fixed text argument (or, for events that carry a
//   text, that text when no argument is given); they stay through `RemoveAllListeners`;
// - run-time listeners (`AddListener`), native or script functions, removed by identity.
// `Invoke` calls persistent calls first, then the run-time listeners as they were when the
// call began (a listener added or removed inside the call takes effect next time). Main
// thread only. Events are held by `std::shared_ptr` so a component's event can be replaced
// as a whole.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/lua/lua_delegate.h"

namespace fv::platform {

struct PersistentCall {
  std::string target;    // object path (SceneObject::Find)
  std::string method;    // named message
  std::string argument;  // fixed text ("" and `useEventText`: the event's own text)
  bool useEventText = false;
};

// Reads a list of persistent calls: [{"target": "/Canvas/Menu", "method": "OnOk",
// "argument": "x"}, ...]; false with `error` naming `what`.
bool ReadPersistentCalls(const nlohmann::json& value, std::string_view what, std::vector<PersistentCall>& out,
                         std::string& error);
// Sends one call (a missing target is a warning).
void SendPersistentCall(const PersistentCall& call, std::string_view eventText);

template <class... A>
class EventList {
 public:
  using Listener = Action<A...>;

  void AddListener(Listener listener) {
    if (listener) m_Listeners.push_back(std::move(listener));
  }
  // Removes the last added listener with that identity; false when there was none.
  bool RemoveListener(const Listener& listener) {
    for (auto it = m_Listeners.rbegin(); it != m_Listeners.rend(); ++it) {
      if (*it == listener) {
        m_Listeners.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  // Run-time listeners only; persistent calls stay.
  void RemoveAllListeners() { m_Listeners.clear(); }
  int listenerCount() const { return static_cast<int>(m_Listeners.size()); }
  int GetPersistentEventCount() const { return static_cast<int>(m_Persistent.size()); }
  std::vector<PersistentCall>& persistentCalls() { return m_Persistent; }
  const std::vector<PersistentCall>& persistentCalls() const { return m_Persistent; }

  void Invoke(A... args) const {
    std::string text;
    if constexpr (sizeof...(A) == 1 && (std::is_convertible_v<A, std::string_view> && ...)) {
      ((text = std::string(std::string_view(args))), ...);
    }
    for (const PersistentCall& call : m_Persistent) SendPersistentCall(call, text);
    const std::vector<Listener> snapshot = m_Listeners;
    for (const Listener& l : snapshot) l(args...);
  }

 private:
  std::vector<PersistentCall> m_Persistent;
  std::vector<Listener> m_Listeners;
};

}  // namespace fv::platform
