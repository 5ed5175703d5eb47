/*
 * Carries actions from any thread to the main thread through two containers: a locked vector that
 * producers append to and a deque that Drain empties. Drain moves the batch across under the lock
 * and runs it after the lock is released, so an action may call QueueEvent without deadlocking,
 * and what it adds waits for the next Drain.
 */
#include "world/paths/event_processor.h"

#include <deque>
#include <exception>

#include "platform/core/console.h"

namespace fv::pathfinding {
namespace {

struct Queue {
  std::mutex lock;
  std::vector<std::function<void()>> queued;  // under lock
};
Queue& TheQueue() {
  static Queue q;
  return q;
}
std::deque<std::function<void()>>& Executing() {
  static std::deque<std::function<void()>> executing;  // main thread
  return executing;
}

}  // namespace

void EventProcessor::QueueEvent(std::function<void()> action) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.queued.push_back(std::move(action));
}

std::size_t EventProcessor::QueuedCount() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  // The lock does not cover the deque, so call this on the main thread.
  return q.queued.size() + Executing().size();
}

void EventProcessor::Drain() {
  std::deque<std::function<void()>>& executing = Executing();
  {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    for (auto& a : q.queued) executing.push_back(std::move(a));
    q.queued.clear();
  }
  while (!executing.empty()) {
    // Taken off before it runs, so an action that throws is not run again.
    std::function<void()> action = std::move(executing.front());
    executing.pop_front();
    try {
      if (action) action();
    } catch (const std::exception& e) {
      platform::Console::Info(e.what());
    } catch (...) {
      platform::Console::Info("unknown error");
    }
  }
}

}  // namespace fv::pathfinding
