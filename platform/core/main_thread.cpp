/*
 * Keeps the main thread's id in one atomic whose default value means unclaimed; Claim overwrites
 * it, while IsCurrent fills it only when unclaimed.
 */
#include "platform/core/main_thread.h"

#include <atomic>

namespace fv::platform {

namespace {
std::atomic<std::thread::id> g_MainThread{};
}

void MainThread::Claim() { g_MainThread.store(std::this_thread::get_id(), std::memory_order_release); }

bool MainThread::IsCurrent() {
  std::thread::id expected{};
  const std::thread::id self = std::this_thread::get_id();
  if (g_MainThread.compare_exchange_strong(expected, self, std::memory_order_acq_rel)) return true;
  // The failed exchange loaded the stored id into `expected`.
  return expected == self;
}

std::thread::id MainThread::Id() { return g_MainThread.load(std::memory_order_acquire); }

}  // namespace fv::platform
