#pragma once
// The body of a frame-stepped task: a C++20 coroutine that `CoroutineTask`'s state
// controller advances one step at a time, so that it can pause, cancel and catch between
// steps. Inside, wait as in any engine routine:
//
//   TaskRoutine LoadVersionTask::CoroutineMethod() {
//     auto request = WebRequest::Get(url);
//     co_await request->SendWebRequest();     // an async operation
//     co_await platform::WaitForSeconds(0.5f);
//     co_await nullptr;                        // one frame
//     ...
//   }
//
// Each `co_await` ends one step; the controller then waits, on the engine's scheduler, for
// what the body asked for (anything an engine routine may wait for: a frame, seconds, a
// condition, an async operation, a started routine or a nested `Routine`). An exception that
// escapes the body ends it and is kept for the controller. Main thread only; move only.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/core/async_operation.h"
#include "platform/core/routine.h"

namespace fv {

namespace detail {
// A one-wait engine routine, so that the controller can wait for whatever the body asked
// for through the engine's own scheduler. Parameters live in the coroutine frame.
template <class W>
platform::Routine AwaitOne(W wait) {
  co_await std::move(wait);
}
inline platform::Routine AwaitOperation(const platform::AsyncOperation* operation) {
  co_await *operation;
}
}  // namespace detail

class [[nodiscard]] TaskRoutine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    // What the body waits for after its latest step: nothing pending means the next frame.
    platform::Routine pending;
    std::exception_ptr failure;

    TaskRoutine get_return_object() { return TaskRoutine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }

    std::suspend_always await_transform(std::nullptr_t) { return {}; }
    std::suspend_always await_transform(platform::NextFrame) { return {}; }
    std::suspend_always await_transform(const platform::AsyncOperation& operation) {
      pending = detail::AwaitOperation(&operation);
      return {};
    }
    std::suspend_always await_transform(platform::Routine&& nested) {
      pending = std::move(nested);
      return {};
    }
    template <class W>
    std::suspend_always await_transform(W&& wait) {
      pending = detail::AwaitOne(std::decay_t<W>(std::forward<W>(wait)));
      return {};
    }
  };

  TaskRoutine() = default;
  TaskRoutine(TaskRoutine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
  TaskRoutine& operator=(TaskRoutine&& other) noexcept {
    if (this != &other) {
      Reset();
      m_Handle = std::exchange(other.m_Handle, {});
    }
    return *this;
  }
  TaskRoutine(const TaskRoutine&) = delete;
  TaskRoutine& operator=(const TaskRoutine&) = delete;
  ~TaskRoutine() { Reset(); }

  // False for "no routine".
  explicit operator bool() const { return static_cast<bool>(m_Handle); }

  // Runs the body up to its next wait. Returns true when it has a further step (it is
  // waiting), false when it ended, threw or there is no body.
  bool MoveNext() {
    if (!m_Handle || m_Handle.done()) return false;
    m_Handle.promise().pending = {};
    m_Handle.resume();
    return !m_Handle.done();
  }

  // The wait the latest step asked for; empty means the next frame. Taken once.
  platform::Routine TakePending() {
    return m_Handle ? std::move(m_Handle.promise().pending) : platform::Routine();
  }

  // The exception that ended the body, taken once; null when it did not throw.
  std::exception_ptr TakeFailure() {
    return m_Handle ? std::exchange(m_Handle.promise().failure, nullptr) : nullptr;
  }

 private:
  explicit TaskRoutine(Handle handle) : m_Handle(handle) {}
  void Reset() {
    if (m_Handle) m_Handle.destroy();
    m_Handle = {};
  }
  Handle m_Handle;
};

}  // namespace fv
