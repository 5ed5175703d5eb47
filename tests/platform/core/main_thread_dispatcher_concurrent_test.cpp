#include "platform/core/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread.h"

namespace fv::platform {
namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThread::Claim();
    Console::SetEcho(false);
    MainThreadDispatcher::Drain();
  }
};

// On the main thread an action runs inside Post; elsewhere it waits for the next frame step.
TEST_F(DispatcherTest, MainThreadRunsAtOnceOthersInTheNextFrame) {
  int ranHere = 0;
  MainThreadDispatcher::Post([&] { ++ranHere; });
  EXPECT_EQ(ranHere, 1);

  std::atomic<bool> ranOnMain{false};
  std::thread([&] {
    MainThreadDispatcher::Post([&] { ranOnMain = std::this_thread::get_id() == MainThread::Id(); });
  }).join();
  EXPECT_FALSE(ranOnMain.load());
  EXPECT_EQ(MainThreadDispatcher::pendingCount(), 1u);
  // The frame's EarlyUpdate phase drains the queue.
  FrameHooks::Run(FramePhase::EarlyUpdate);
  EXPECT_TRUE(ranOnMain.load());
  EXPECT_EQ(MainThreadDispatcher::pendingCount(), 0u);
}

// Actions from several producers each run exactly once, in order per producer.
TEST_F(DispatcherTest, ManyProducersExactlyOnceInOrderPerProducer) {
  constexpr int kProducers = 6;
  constexpr int kEach = 500;
  std::vector<std::vector<int>> seen(kProducers);
  std::atomic<int> producersLeft{kProducers};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        // `seen` is touched only on the main thread, inside the actions.
        MainThreadDispatcher::Post([&seen, p, i] { seen[static_cast<std::size_t>(p)].push_back(i); });
      }
      producersLeft.fetch_sub(1);
    });
  }
  // Frames keep draining while the producers post, as a running game would.
  while (producersLeft.load() > 0) MainThreadDispatcher::Drain();
  for (std::thread& t : producers) t.join();
  MainThreadDispatcher::Drain();
  for (int p = 0; p < kProducers; ++p) {
    SCOPED_TRACE(p);
    ASSERT_EQ(seen[static_cast<std::size_t>(p)].size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)], i);
  }
}

// A failing action is logged and the actions after it still run; one posted while the queue
// drains waits for the next drain.
TEST_F(DispatcherTest, FailingActionIsLoggedAndOthersRun) {
  ConsoleCapture capture;
  std::vector<int> order;
  MainThreadDispatcher::Enqueue([&] { order.push_back(1); });
  MainThreadDispatcher::Enqueue([] { throw std::runtime_error("bad action"); });
  MainThreadDispatcher::Enqueue([&] {
    order.push_back(3);
    MainThreadDispatcher::Enqueue([&] { order.push_back(4); });
  });
  EXPECT_EQ(MainThreadDispatcher::Drain(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_TRUE(capture.Contains("bad action"));
  EXPECT_EQ(capture.Messages(LogType::Exception).size(), 1u);
  EXPECT_EQ(MainThreadDispatcher::Drain(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

// A worker can wait for its action to have run on the main thread (no lost wake-up).
TEST_F(DispatcherTest, InvokeLetsAWorkerWaitForTheMainThread) {
  std::atomic<int> value{0};
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    for (int i = 1; i <= 50; ++i) {
      MainThreadDispatcher::Invoke([&, i] { value = i; }).get();
      ASSERT_EQ(value.load(), i);
    }
    EXPECT_THROW(MainThreadDispatcher::Invoke([] { throw std::runtime_error("x"); }).get(), std::runtime_error);
    workerDone = true;
  });
  while (!workerDone.load()) MainThreadDispatcher::Drain();
  worker.join();
  EXPECT_EQ(value.load(), 50);
}

}  // namespace
}  // namespace fv::platform
