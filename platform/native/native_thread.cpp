/*
 * Jobs pass from Post through a locked queue to Loop, which runs them one by one on the thread the
 * constructor starts. Two counters tie the sides together: m_Posted rises when a job enters the
 * queue, m_Done when it has run, and waiters compare m_Done with a target taken from m_Posted.
 * Main-thread jobs posted while holding is on sit in m_Held, uncounted, until ReleaseHeld moves
 * them over. Drain and Join both release held jobs before they wait.
 */
#include "platform/native/native_thread.h"

#include <exception>
#include <utility>

#include "platform/core/console.h"
#include "platform/core/main_thread.h"

namespace fv::platform {
namespace {
thread_local const std::string* t_CurrentName = nullptr;
std::atomic<bool> g_HoldMainThreadPosts{false};
}  // namespace

const std::string* NativeThread::CurrentName() { return t_CurrentName; }

std::uint64_t NativeThread::postedCount() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Posted;
}

std::uint64_t NativeThread::doneCount() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Done;
}

bool NativeThread::WaitUntilDone(std::uint64_t target, std::chrono::steady_clock::time_point deadline) {
  if (IsCurrent()) return false;
  std::unique_lock<std::mutex> guard(m_Lock);
  return m_Ran.wait_until(guard, deadline, [&] { return m_Done >= target; });
}

NativeThread::NativeThread(std::string name) : m_Name(std::move(name)) {
  m_Thread = std::thread([this] { Loop(); });
  m_Id = m_Thread.get_id();
}

NativeThread::~NativeThread() { Join(); }

void NativeThread::SetHoldingMainThreadPosts(bool holding) { g_HoldMainThreadPosts.store(holding); }

void NativeThread::ReleaseHeld() {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Held.empty()) return;
    // Held jobs are counted here, not in Post: with 5 posted and 2 held, the count goes from 5 to
    // 7.
    m_Posted += m_Held.size();
    for (auto& job : m_Held) m_Queue.push_back(std::move(job));
    m_Held.clear();
  }
  m_Wake.notify_one();
}

bool NativeThread::Post(std::function<void()> job) {
  const bool hold = g_HoldMainThreadPosts.load() && std::this_thread::get_id() == MainThread::Id();
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Accepting) return false;
    if (hold) {
      m_Held.push_back(std::move(job));
      return true;
    }
    m_Queue.push_back(std::move(job));
    ++m_Posted;
  }
  m_Wake.notify_one();
  return true;
}

void NativeThread::Drain() {
  if (IsCurrent()) {
    Console::Error("NativeThread " + m_Name + ": Drain from its own job would never return");
    return;
  }
  ReleaseHeld();
  std::unique_lock<std::mutex> guard(m_Lock);
  // The target is fixed now, so jobs posted during the wait do not prolong it.
  const std::uint64_t target = m_Posted;
  m_Ran.wait(guard, [&] { return m_Done >= target; });
}

void NativeThread::RefusePosts() {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Accepting = false;
}

void NativeThread::Join() {
  if (IsCurrent()) {
    Console::Error("NativeThread " + m_Name + ": Join from its own job would never return");
    return;
  }
  // A lock apart from m_Lock, because Loop needs m_Lock to finish while this call blocks in join.
  std::lock_guard<std::mutex> joinGuard(m_JoinLock);
  ReleaseHeld();  // accepted posts are never lost
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Accepting = false;
    m_Stopping = true;
  }
  m_Wake.notify_one();
  // A second Join finds the thread no longer joinable and skips this.
  if (m_Thread.joinable()) m_Thread.join();
  m_Joined = true;
}

bool NativeThread::accepting() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Accepting;
}

void NativeThread::Loop() {
  t_CurrentName = &m_Name;
  std::unique_lock<std::mutex> guard(m_Lock);
  for (;;) {
    m_Wake.wait(guard, [&] { return m_Stopping || !m_Queue.empty(); });
    // Stopping still runs what was queued: posts accepted before the refusal are kept.
    if (m_Queue.empty()) return;
    std::function<void()> job = std::move(m_Queue.front());
    m_Queue.pop_front();
    // Unlocked while the job runs, so the job can itself call Post on this thread without
    // deadlock.
    guard.unlock();
    RunGuarded(job);
    job = nullptr;  // captured state dies on this thread, before Drain returns
    guard.lock();
    // Counted after a throwing job too, since RunGuarded swallows the exception; otherwise Drain
    // would wait forever.
    ++m_Done;
    m_Ran.notify_all();
  }
}

void NativeThread::RunGuarded(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& e) {
    ++m_EscapedExceptions;
    Console::Exception("NativeThread " + m_Name + ": job failed: " + e.what());
  } catch (...) {
    ++m_EscapedExceptions;
    Console::Exception("NativeThread " + m_Name + ": job failed: unknown exception");
  }
}

}  // namespace fv::platform
