#include "platform/core/thread_pool.h"

#include <pthread.h>

#include <algorithm>
#include <exception>

#include "platform/core/console.h"
#include "platform/core/main_thread_dispatcher.h"

namespace fv::platform {

namespace {
// The pool whose worker the calling thread is (null elsewhere).
thread_local const ThreadPool* t_CurrentPool = nullptr;
}  // namespace

ThreadPool::ThreadPool(int workers, std::string name) : m_Name(std::move(name)) {
  const int count = std::max(1, workers);
  m_Workers.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    m_Workers.emplace_back([this] { WorkerLoop(); });
    // Thread names show in debuggers and profilers; the kernel keeps 15 characters.
    const std::string label = (m_Name + "-" + std::to_string(i)).substr(0, 15);
    pthread_setname_np(m_Workers.back().native_handle(), label.c_str());
  }
}

ThreadPool::~ThreadPool() { Stop(); }

ThreadPool& ThreadPool::Shared() {
  // Statics are destroyed in reverse order of construction, and the pool's destructor joins
  // workers whose jobs may still log or post to the main thread: make the console and the
  // dispatcher queue first, so both outlive the pool at exit.
  static const bool servicesFirst = [] {
    ConsoleCapture touch;
    (void)MainThreadDispatcher::pendingCount();
    return true;
  }();
  (void)servicesFirst;
  static ThreadPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 8), "fv-worker");
  return pool;
}

bool ThreadPool::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Stopping) return false;
    m_Queue.push_back(std::move(job));
  }
  m_Wake.notify_one();
  return true;
}

void ThreadPool::WaitIdle() {
  std::unique_lock<std::mutex> guard(m_Lock);
  m_Idle.wait(guard, [this] { return (m_Queue.empty() || m_Stopping) && m_Running == 0; });
}

void ThreadPool::Stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Stopping && m_Workers.empty()) return;
    m_Stopping = true;
    m_StopRequested.store(true, std::memory_order_release);
    dropped.swap(m_Queue);
  }
  m_Wake.notify_all();
  for (std::thread& worker : m_Workers) {
    if (worker.joinable()) worker.join();
  }
  m_Workers.clear();
  m_Idle.notify_all();
  // `dropped` goes out of scope here, outside the lock: dropping a packaged task makes its
  // future ready (broken promise), which may wake a waiting thread.
}

bool ThreadPool::stopping() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Stopping;
}

std::size_t ThreadPool::pendingCount() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Queue.size();
}

bool ThreadPool::CurrentPoolStopping() {
  return t_CurrentPool != nullptr && t_CurrentPool->m_StopRequested.load(std::memory_order_acquire);
}

void ThreadPool::WorkerLoop() {
  t_CurrentPool = this;
  std::unique_lock<std::mutex> guard(m_Lock);
  for (;;) {
    m_Wake.wait(guard, [this] { return m_Stopping || !m_Queue.empty(); });
    if (m_Stopping) return;
    std::function<void()> job = std::move(m_Queue.front());
    m_Queue.pop_front();
    ++m_Running;
    guard.unlock();
    RunGuarded(job, m_Name);
    job = nullptr;  // captured state dies on the worker, before the pool reports idle
    guard.lock();
    --m_Running;
    if (m_Running == 0 && m_Queue.empty()) m_Idle.notify_all();
  }
}

void ThreadPool::RunGuarded(const std::function<void()>& job, const std::string& poolName) {
  try {
    job();
  } catch (const std::exception& e) {
    Console::Exception(poolName + " job failed: " + e.what());
  } catch (...) {
    Console::Exception(poolName + " job failed: unknown exception");
  }
}

}  // namespace fv::platform
