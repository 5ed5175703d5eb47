#pragma once
// The thread of one simulated native SDK: jobs run one at a time in posting order (FIFO),
// the way a native SDK's own looper thread calls its listeners.
//
// Each job runs under a catch-all: a job that throws is written to the console as an
// exception line, counted in `escapedExceptions` (tests assert it stays 0) and the next job
// still runs. `Drain` waits for every job posted before it; `Join` refuses further posts,
// lets the queued jobs run, then joins the thread. Threads are normally made and shut down
// by `NativeSdkHost`, not by hand.
//
// Threads: `Post`, `escapedExceptions`, `accepting` from any thread, jobs of this thread
// included. `Drain` and `Join` from any other thread (from one of its own jobs they would
// wait on themselves: they log an error and return at once). The last owner of a thread
// must not be one of its own jobs; the host keeps every thread until it has joined it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace fv::platform {

class NativeThread {
 public:
  explicit NativeThread(std::string name);
  // Joins (as `Join`).
  ~NativeThread();
  NativeThread(const NativeThread&) = delete;
  NativeThread& operator=(const NativeThread&) = delete;

  // Queues `job`; false (and the job is dropped) once posts are refused.
  bool Post(std::function<void()> job);

  // Returns once every job posted before the call has run (at once when none is waiting).
  // Releases held posts first.
  void Drain();

  // While on, jobs the main thread posts wait in a held list (accepted, not yet queued) until
  // `ReleaseHeld`: under the virtual clock the runtime holds them for the length of a frame,
  // so no frame sees native work it started itself. Process-wide.
  static void SetHoldingMainThreadPosts(bool holding);
  // Queues this thread's held jobs, in their posting order.
  void ReleaseHeld();

  // From now on `Post` returns false; jobs already queued still run.
  void RefusePosts();

  // Refuses posts, runs what is queued, joins the thread. Idempotent.
  void Join();

  bool accepting() const;
  // True once the thread has been joined.
  bool joined() const { return m_Joined.load(); }
  // Jobs that threw since the thread started.
  int escapedExceptions() const { return m_EscapedExceptions.load(); }
  const std::string& name() const { return m_Name; }
  // True on this thread (inside one of its jobs).
  bool IsCurrent() const { return std::this_thread::get_id() == m_Id; }
  // The name of the native thread the caller runs on, or null off every native thread.
  static const std::string* CurrentName();

  // Jobs accepted and jobs finished so far; equal when the thread is idle.
  std::uint64_t postedCount() const;
  std::uint64_t doneCount() const;
  // Waits until `target` jobs have finished or `deadline` passes; true when they have. From
  // one of the thread's own jobs it returns false at once.
  bool WaitUntilDone(std::uint64_t target, std::chrono::steady_clock::time_point deadline);

 private:
  void Loop();
  void RunGuarded(const std::function<void()>& job);

  const std::string m_Name;
  mutable std::mutex m_Lock;         // guards m_Queue, m_Held, m_Accepting, m_Stopping, m_Posted, m_Done
  std::condition_variable m_Wake;    // the thread: a job arrived or stop was asked
  std::condition_variable m_Ran;     // Drain: a job finished
  std::deque<std::function<void()>> m_Queue;
  std::deque<std::function<void()>> m_Held;  // main-thread posts while holding
  bool m_Accepting = true;
  bool m_Stopping = false;
  std::uint64_t m_Posted = 0;        // jobs accepted so far
  std::uint64_t m_Done = 0;          // jobs finished so far (they finish in posting order)
  std::atomic<int> m_EscapedExceptions{0};
  std::atomic<bool> m_Joined{false};
  std::mutex m_JoinLock;             // serialises Join; guards m_Thread
  std::thread m_Thread;
  std::thread::id m_Id;              // written before the thread runs any job
};

}  // namespace fv::platform
