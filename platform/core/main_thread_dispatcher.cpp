/*
 * Runs actions on the main thread, either at once or through one shared queue that a frame hook
 * drains. Post chooses by the calling thread, and Invoke builds on Post to add a future. Both
 * routes end in RunLogged, which meets the queue's rule that the function it calls must not throw.
 */
#include "platform/core/main_thread_dispatcher.h"

#include <exception>
#include <memory>
#include <string>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread.h"
#include "platform/core/main_thread_queue_private.h"

namespace fv::platform {

namespace {

detail::MainThreadQueue<std::function<void()>>& Queue() {
  static detail::MainThreadQueue<std::function<void()>> queue;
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
  if (action) Queue().Push(std::move(action));
}

std::future<void> MainThreadDispatcher::Invoke(std::function<void()> action) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> result = done->get_future();
  // std::function needs a copyable callable and a promise can only be moved, so the lambda shares
  // it by pointer.
  Post([done, action = std::move(action)] {
    // Exceptions are caught here, before RunLogged could see them, so they reach the future and
    // are not logged. An empty action still completes the future.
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
  return Queue().Drain(RunLogged);
}

std::size_t MainThreadDispatcher::pendingCount() { return Queue().pending(); }

}  // namespace fv::platform
