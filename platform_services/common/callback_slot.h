#pragma once
// A callback that a native SDK thread calls while the main thread may replace or clear it.
//
// The slot holds a shared pointer to an immutable callable; `Set` swaps the pointer under a
// lock and a reader copies the pointer under the same lock, then calls outside it. A call
// therefore always reaches one whole callable, the one held before a replacement or the
// one after it, and a callable being called stays alive until its call returns even when
// the main thread has already replaced it. The lock is held only for the pointer copy, so
// a callback may itself set the slot.
//
// A plain mutex rather than std::atomic<std::shared_ptr>: libstdc++ 12's atomic shared
// pointer uses a lock bit that ThreadSanitizer does not understand and reports as a race.
//
// Threads: every member from any thread.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace fv::services {

template <class F>
class CallbackSlot;

template <class R, class... Args>
class CallbackSlot<R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;

  CallbackSlot() = default;
  explicit CallbackSlot(Function callback) { Set(std::move(callback)); }
  CallbackSlot(const CallbackSlot&) = delete;
  CallbackSlot& operator=(const CallbackSlot&) = delete;

  // Replaces the callable; an empty function clears the slot.
  void Set(Function callback) {
    std::shared_ptr<const Function> next;
    if (callback) next = std::make_shared<const Function>(std::move(callback));
    std::shared_ptr<const Function> previous;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      previous = std::exchange(m_Callback, std::move(next));
    }
    // `previous` (and what it captured) dies here, outside the lock, unless a call holds it.
  }

  void Clear() { Set(nullptr); }

  // The current callable, or null when the slot is empty.
  std::shared_ptr<const Function> Get() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Callback;
  }

  bool IsSet() const { return Get() != nullptr; }

  // Calls the current callable. For a void callback: true when one was called. Otherwise:
  // its result, or nullopt when the slot was empty.
  auto Invoke(Args... args) const {
    const std::shared_ptr<const Function> callback = Get();
    if constexpr (std::is_void_v<R>) {
      if (!callback) return false;
      (*callback)(std::forward<Args>(args)...);
      return true;
    } else {
      if (!callback) return std::optional<R>();
      return std::optional<R>((*callback)(std::forward<Args>(args)...));
    }
  }

 private:
  mutable std::mutex m_Lock;                  // guards m_Callback (the pointer, not the call)
  std::shared_ptr<const Function> m_Callback;
};

}  // namespace fv::services
