#pragma once
// The SDK core's completion tasks: a `TaskCompletionSource<T>` completes its `Task<T>` once,
// with a result, an exception or a cancellation; later attempts are refused (the Try forms
// return false). Continuations added with `ContinueWith` run once, on the thread that
// completes the task, in the order added; one added after completion runs at once on the
// adding thread. Code that must continue on the main thread completes there (the SDK core
// completes its own tasks in a frame). A continuation that throws is written as a console
// exception line and the others still run.
//
// Thread safe: the state is locked, continuations run outside the lock. A `Task` is a
// shared handle; copies see the same completion.

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/exception_log.h"

namespace fv::QNSDK::Plugin {

// Reading the result of a task that was cancelled.
class TaskCanceledException : public std::runtime_error {
 public:
  TaskCanceledException() : std::runtime_error("A task was canceled.") {}
};

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

template <class T>
class TaskCompletionSource;

template <class T>
class Task {
 public:
  // A task that never completes unless made by a source; default tasks are invalid.
  Task() = default;

  bool valid() const { return m_State != nullptr; }
  TaskStatus Status() const {
    std::lock_guard lock(m_State->lock);
    return m_State->status;
  }
  bool IsCompleted() const { return Status() != TaskStatus::Running; }
  bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
  bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
  // The result; throws the task's exception, TaskCanceledException, or std::logic_error
  // while the task is still running.
  T Result() const {
    std::lock_guard lock(m_State->lock);
    switch (m_State->status) {
      case TaskStatus::RanToCompletion: return *m_State->result;
      case TaskStatus::Faulted: std::rethrow_exception(m_State->exception);
      case TaskStatus::Canceled: throw TaskCanceledException();
      case TaskStatus::Running: break;
    }
    throw std::logic_error("the task has not completed");
  }
  // The exception of a faulted task, else null.
  std::exception_ptr Exception() const {
    std::lock_guard lock(m_State->lock);
    return m_State->exception;
  }

  // Runs `continuation` with this task once it completes (at once when it has).
  void ContinueWith(std::function<void(const Task<T>&)> continuation) const {
    {
      std::lock_guard lock(m_State->lock);
      if (m_State->status == TaskStatus::Running) {
        m_State->continuations.push_back(std::move(continuation));
        return;
      }
    }
    try {
      continuation(*this);
    } catch (...) {
      platform::detail::LogCurrentException("task continuation");
    }
  }

  // Same task (same completion).
  bool operator==(const Task& other) const { return m_State == other.m_State; }

 private:
  friend class TaskCompletionSource<T>;
  struct State {
    mutable std::mutex lock;
    TaskStatus status = TaskStatus::Running;
    std::optional<T> result;
    std::exception_ptr exception;
    std::vector<std::function<void(const Task<T>&)>> continuations;
  };
  explicit Task(std::shared_ptr<State> state) : m_State(std::move(state)) {}

  std::shared_ptr<State> m_State;
};

template <class T>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : m_State(std::make_shared<typename Task<T>::State>()) {}

  Task<T> task() const { return Task<T>(m_State); }

  bool TrySetResult(T value) {
    return Finish([&](auto& s) {
      s.status = TaskStatus::RanToCompletion;
      s.result.emplace(std::move(value));
    });
  }
  bool TrySetException(std::exception_ptr exception) {
    return Finish([&](auto& s) {
      s.status = TaskStatus::Faulted;
      s.exception = std::move(exception);
    });
  }
  bool TrySetCanceled() {
    return Finish([](auto& s) { s.status = TaskStatus::Canceled; });
  }

 private:
  template <class Set>
  bool Finish(Set set) {
    std::vector<std::function<void(const Task<T>&)>> continuations;
    {
      std::lock_guard lock(m_State->lock);
      if (m_State->status != TaskStatus::Running) return false;
      set(*m_State);
      continuations.swap(m_State->continuations);
    }
    const Task<T> done(m_State);
    for (auto& continuation : continuations) {
      try {
        continuation(done);
      } catch (...) {
        platform::detail::LogCurrentException("task continuation");
      }
    }
    return true;
  }

  std::shared_ptr<typename Task<T>::State> m_State;
};

// A task already completed with `value`.
template <class T>
Task<T> FromResult(T value) {
  TaskCompletionSource<T> source;
  source.TrySetResult(std::move(value));
  return source.task();
}

}  // namespace fv::QNSDK::Plugin
