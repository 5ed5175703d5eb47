#include "platform/core/main_thread_dispatcher.h"

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread.h"

namespace fv::platform {

namespace {

struct DispatchQueue {
  std::mutex lock;                             // guards `queued`
  std::vector<std::function<void()>> queued;
  std::vector<std::function<void()>> running;  // main thread only; kept to reuse its storage
  bool draining = false;                       // main thread only
};

DispatchQueue& Queue() {
  static DispatchQueue queue;
  return queue;
}

void RunLogged(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    Console::Exception(std::string("MainThreadDispatcher: action failed: ") + e.what());
  } catch (...) {
    Console::Exception("MainThreadDispatcher: action failed: unknown exception");
  }
}

// Registered while the program starts (on the main thread, before any frame runs).
const int g_DrainHook = FrameHooks::Add(FramePhase::EarlyUpdate, [] { MainThreadDispatcher::Drain(); });

}  // namespace

void MainThreadDispatcher::Post(std::function<void()> action) {
  if (!action) return;
  if (MainThread::IsCurrent()) {
    RunLogged(action);
    return;
  }
  Enqueue(std::move(action));
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  if (!action) return;
  DispatchQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.queued.push_back(std::move(action));
}

std::future<void> MainThreadDispatcher::Invoke(std::function<void()> action) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> result = done->get_future();
  Post([done, action = std::move(action)] {
    try {
      if (action) action();
      done->set_value();
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  return result;
}

std::size_t MainThreadDispatcher::Drain() {
  (void)g_DrainHook;
  DispatchQueue& q = Queue();
  if (q.draining) return 0;  // an action that drains: the outer drain owns `running`
  {
    std::lock_guard<std::mutex> guard(q.lock);
    if (q.queued.empty()) return 0;
    q.running.swap(q.queued);
  }
  // Outside the lock: actions may post more (those wait for the next drain).
  q.draining = true;
  for (const std::function<void()>& action : q.running) RunLogged(action);
  q.draining = false;
  const std::size_t ran = q.running.size();
  q.running.clear();
  return ran;
}

std::size_t MainThreadDispatcher::pendingCount() {
  DispatchQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.lock);
  return q.queued.size();
}

}  // namespace fv::platform
