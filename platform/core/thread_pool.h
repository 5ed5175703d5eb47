#pragma once
// A fixed set of worker threads running jobs in submission order (first in, first started).
//
// Jobs never touch engine objects or Lua; they hand results back through the returned
// future, a completion callback, or `MainThreadDispatcher::Post`. A job that throws is
// written to the console as an exception line and the worker goes on. `Stop` (also run by
// the destructor) sets the stop flag, wakes every worker and joins them: jobs already
// running finish, jobs still queued are dropped (their futures report a broken promise).
// Every member may be called from any thread, except `Stop` and the destructor: the owner
// calls those, never from one of the pool's own jobs.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace fv::platform {

class ThreadPool {
 public:
  // Starts `workers` threads (at least one).
  explicit ThreadPool(int workers, std::string name = "pool");
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The process-wide pool for worker task bodies: as many workers as the machine has cores,
  // between 2 and 8; made on first use.
  static ThreadPool& Shared();

  // Queues `job`; the future carries its result or its exception (which is then the
  // caller's to report, so it is not logged). After `Stop` the future reports a broken
  // promise at once.
  template <class F>
  [[nodiscard]] auto Submit(F job) -> std::future<std::invoke_result_t<F&>>;

  // Queues `job` and, when it returns, calls `done` with its result on the worker thread
  // (`done()` for a job returning void). When the job throws, the failure is logged and
  // `done` is not called. Returns false (and queues nothing) after `Stop`.
  template <class F, class Done>
  bool Submit(F job, Done done);

  // Queues a job with no result. Returns false after `Stop`.
  bool Post(std::function<void()> job);

  // Blocks until the queue is empty and no job runs. Not from one of the pool's own jobs.
  void WaitIdle();

  // Set the flag, wake, join. Idempotent.
  void Stop();

  int workerCount() const { return static_cast<int>(m_Workers.size()); }
  // True once `Stop` began.
  bool stopping() const;
  // True when the calling thread is a worker of a pool whose `Stop` began. Long jobs
  // (transfers, waits for a slot) read it so that `Stop` joins in bounded time: at exit
  // the shared pool is stopped while statics that such jobs use are still alive.
  static bool CurrentPoolStopping();
  // Jobs queued and not yet started.
  std::size_t pendingCount() const;
  const std::string& name() const { return m_Name; }

 private:
  void WorkerLoop();
  static void RunGuarded(const std::function<void()>& job, const std::string& poolName);

  std::string m_Name;
  mutable std::mutex m_Lock;           // guards m_Queue, m_Stopping, m_Running
  std::condition_variable m_Wake;      // workers: a job arrived or stop was asked
  std::condition_variable m_Idle;      // WaitIdle: queue drained and nothing running
  std::deque<std::function<void()>> m_Queue;
  bool m_Stopping = false;
  std::atomic<bool> m_StopRequested{false};  // m_Stopping without the lock, for running jobs
  int m_Running = 0;
  std::vector<std::thread> m_Workers;  // written only by the constructor and Stop
};

template <class F>
auto ThreadPool::Submit(F job) -> std::future<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  // std::function needs a copyable target, so the task lives behind a shared pointer.
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(job));
  std::future<R> result = task->get_future();
  Post([task] { (*task)(); });  // after Stop the task is dropped: broken promise
  return result;
}

template <class F, class Done>
bool ThreadPool::Submit(F job, Done done) {
  return Post([job = std::move(job), done = std::move(done)]() mutable {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      job();
      done();
    } else {
      done(job());
    }
  });
}

}  // namespace fv::platform
