#pragma once
// A queue filled from any thread and emptied on the main thread, shared by the dispatcher
// and the named messages. A drain runs only what was queued before it began (what arrives
// meanwhile waits for the next one), so it always ends; a drain started from inside a drain
// does nothing, since the outer one owns the batch. The batch's storage is reused, so a
// steady frame does not allocate here.

#include <cstddef>
#include <mutex>
#include <vector>

namespace fv::platform::detail {

template <class T>
class MainThreadQueue {
 public:
  // Any thread.
  void Push(T item) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Queued.push_back(std::move(item));
  }
  // Any thread.
  std::size_t pending() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Queued.size();
  }
  // Main thread. Calls `run(item)` for each item queued before the call; `run` must not
  // throw. Returns how many ran.
  template <class F>
  std::size_t Drain(F&& run) {
    if (m_Draining) return 0;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      if (m_Queued.empty()) return 0;
      m_Batch.swap(m_Queued);
    }
    m_Draining = true;
    for (const T& item : m_Batch) run(item);
    m_Draining = false;
    const std::size_t ran = m_Batch.size();
    m_Batch.clear();
    return ran;
  }

 private:
  mutable std::mutex m_Lock;  // guards m_Queued
  std::vector<T> m_Queued;
  std::vector<T> m_Batch;     // main thread only
  bool m_Draining = false;    // main thread only
};

}  // namespace fv::platform::detail
