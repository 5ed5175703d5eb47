#include "platform/core/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/main_thread.h"
#include "platform/core/main_thread_dispatcher.h"

namespace fv::platform {
namespace {

// Every submitted job runs exactly once and its result reaches the future or the callback.
TEST(ThreadPool, RunsEveryJobOnceWithResults) {
  ThreadPool pool(4, "test");
  std::vector<std::future<int>> futures;
  for (int i = 0; i < 200; ++i) futures.push_back(pool.Submit([i] { return i * i; }));
  std::atomic<int> callbackSum{0};
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(pool.Submit([i] { return i; }, [&](int v) { callbackSum.fetch_add(v); }));
  }
  std::atomic<int> voidDone{0};
  ASSERT_TRUE(pool.Submit([] {}, [&] { voidDone.fetch_add(1); }));
  for (int i = 0; i < 200; ++i) EXPECT_EQ(futures[static_cast<std::size_t>(i)].get(), i * i);
  pool.WaitIdle();
  EXPECT_EQ(callbackSum.load(), 99 * 100 / 2);
  EXPECT_EQ(voidDone.load(), 1);
  EXPECT_EQ(pool.pendingCount(), 0u);
}

// A throwing job is logged and the workers keep serving; a future carries the exception.
TEST(ThreadPool, FailingJobIsLoggedAndNotFatal) {
  MainThread::Claim();
  Console::SetEcho(false);
  ConsoleCapture capture;
  ThreadPool pool(2, "failing");
  ASSERT_TRUE(pool.Post([] { throw std::runtime_error("boom"); }));
  bool calledBack = false;
  ASSERT_TRUE(pool.Submit([]() -> int { throw std::runtime_error("no result"); }, [&](int) { calledBack = true; }));
  auto failed = pool.Submit([]() -> int { throw std::logic_error("to the caller"); });
  EXPECT_THROW(failed.get(), std::logic_error);
  EXPECT_EQ(pool.Submit([] { return 5; }).get(), 5);
  pool.WaitIdle();
  EXPECT_FALSE(calledBack);
  EXPECT_TRUE(capture.Contains("failing job failed: boom"));
  EXPECT_TRUE(capture.Contains("failing job failed: no result"));
  EXPECT_EQ(capture.Messages(LogType::Exception).size(), 2u);
}

// Stop lets running jobs finish, drops queued ones (their futures break) and refuses new work.
TEST(ThreadPool, StopFinishesRunningDropsQueuedRefusesNew) {
  ThreadPool pool(1, "stop");
  std::latch started(1);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<bool> finished{false};
  ASSERT_TRUE(pool.Post([&] {
    started.count_down();
    gate.wait();
    finished = true;
  }));
  started.wait();
  auto queued = pool.Submit([] { return 1; });
  EXPECT_EQ(pool.pendingCount(), 1u);

  std::thread stopper([&] { pool.Stop(); });
  // Once Stop has raised the flag it waits for the running job; then let that job end.
  while (!pool.stopping()) std::this_thread::yield();
  release.set_value();
  stopper.join();
  EXPECT_TRUE(finished.load());
  EXPECT_THROW(queued.get(), std::future_error);
  EXPECT_FALSE(pool.Post([] {}));
  EXPECT_THROW(pool.Submit([] { return 2; }).get(), std::future_error);
  pool.Stop();  // idempotent
  EXPECT_EQ(pool.workerCount(), 0);
}

}  // namespace
}  // namespace fv::platform

namespace fv::platform {
namespace {

// The shared pool serves jobs and hands results to the main thread through the dispatcher.
TEST(ThreadPool, SharedPoolWithMainThreadHandOff) {
  MainThread::Claim();
  ThreadPool& pool = ThreadPool::Shared();
  EXPECT_GE(pool.workerCount(), 2);
  EXPECT_EQ(&pool, &ThreadPool::Shared());
  std::atomic<int> delivered{0};
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(pool.Submit([i] { return i; }, [&](int v) {
      MainThreadDispatcher::Post([&, v] { delivered.fetch_add(v + 1); });
    }));
  }
  pool.WaitIdle();
  MainThreadDispatcher::Drain();
  EXPECT_EQ(delivered.load(), 20 * 21 / 2);
}

}  // namespace
}  // namespace fv::platform
