#pragma once
// Awaiting any engine asynchronous operation: `AsyncExtsion::GetAwaiter(operation)` gives a
// `CustomAwaiter<T>` that follows the awaiter protocol (`IsCompleted`, `OnCompleted`,
// `GetResult`) and, for C++ coroutines, `co_await`'s (`await_ready` and friends).
//
// The awaiter subscribes to the operation's completion when made; the stored continuation
// runs when the operation completes, in the frame's async-operations phase on the main
// thread. A continuation given after completion runs at once. Main thread only.

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/async_operation.h"

namespace fv::QNSDK::Plugin {

template <class T>
class CustomAwaiter {
 public:
  explicit CustomAwaiter(std::shared_ptr<T> operation)
      : operation(std::move(operation)), m_Pending(std::make_shared<Pending>()) {
    this->operation->AddCompleted([pending = m_Pending](platform::AsyncOperation&) {
      if (pending->continuation) std::exchange(pending->continuation, nullptr)();
    });
  }

  bool IsCompleted() const { return operation->isDone(); }
  void OnCompleted(std::function<void()> continuation) {
    if (IsCompleted()) {
      continuation();
      return;
    }
    m_Pending->continuation = std::move(continuation);
  }
  const std::shared_ptr<T>& GetResult() const { return operation; }

  bool await_ready() const { return IsCompleted(); }
  void await_suspend(std::coroutine_handle<> handle) {
    OnCompleted([handle] { handle.resume(); });
  }
  std::shared_ptr<T> await_resume() const { return operation; }

  std::shared_ptr<T> operation;

 private:
  // Shared with the completion handler, which may outlive this awaiter.
  struct Pending {
    std::function<void()> continuation;
  };
  std::shared_ptr<Pending> m_Pending;
};

struct AsyncExtsion {
  template <class T>
  static CustomAwaiter<T> GetAwaiter(std::shared_ptr<T> operation) {
    return CustomAwaiter<T>(std::move(operation));
  }
};

}  // namespace fv::QNSDK::Plugin
