#include "sdk_core/loom/loom_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/engine_work.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace fv::QNSDK::Util {
namespace {

constexpr int kProducers = 6;
constexpr int kPerProducer = 2000;

class LoomUtilConcurrentTest : public ::testing::Test {
 protected:
  LoomUtilConcurrentTest() {
    platform::Console::SetEcho(false);
    LoomUtil::ClearForTests();
    LoomUtil::Initialize();
  }
  ~LoomUtilConcurrentTest() override { LoomUtil::ClearForTests(); }

  // Steps frames until `done` holds, with a generous bound so a lost action fails, not hangs.
  template <class Done>
  void StepUntil(Done done, int maxFrames = 1000000) {
    for (int i = 0; i < maxFrames && !done(); ++i) m_Runtime.Step();
  }

  platform::Runtime m_Runtime;
  platform::ConsoleCapture m_Capture;
};

// Several producers post at once: every action runs exactly once, on the main thread, in
// each producer's order; an action that posts another and an action that throws change
// nothing for the others; destroying and remaking "QNLoom" mid-stream loses nothing.
TEST_F(LoomUtilConcurrentTest, EveryActionRunsOnceInOrderPerProducer) {
  // Written on the main thread only (actions run there).
  std::vector<std::vector<int>> seen(kProducers);
  int followUps = 0;
  bool offMain = false;
  std::atomic<int> started{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      ++started;
      for (int i = 0; i < kPerProducer; ++i) {
        if (i % 97 == 0) LoomUtil::QueueOnMainThread([] { throw std::runtime_error("expected failure"); });
        if (i % 50 == 0) {
          LoomUtil::QueueOnMainThread([&followUps, &offMain] {
            offMain = offMain || !LoomUtil::IsMainThread();
            LoomUtil::QueueOnMainThread([&followUps] { ++followUps; });
          });
        }
        LoomUtil::QueueOnMainThread([&seen, &offMain, p, i] {
          offMain = offMain || !LoomUtil::IsMainThread();
          seen[p].push_back(i);
        });
      }
    });
  }
  int frame = 0;
  auto total = [&seen] {
    std::size_t n = 0;
    for (const auto& s : seen) n += s.size();
    return n;
  };
  StepUntil([&] {
    if (++frame % 7 == 0) {
      // The queue's object goes away and comes back while producers post.
      if (platform::SceneObject* loom = platform::SceneObject::Find("QNLoom")) {
        platform::Object::DestroyImmediate(loom);
      }
      if (frame % 14 == 0) LoomUtil::Initialize();
    }
    return started == kProducers && total() == std::size_t{kProducers} * kPerProducer;
  });
  for (auto& t : producers) t.join();
  LoomUtil::Initialize();
  StepUntil([&] { return followUps == kProducers * (kPerProducer / 50); }, 100);

  EXPECT_FALSE(offMain);
  EXPECT_EQ(followUps, kProducers * (kPerProducer / 50));
  for (int p = 0; p < kProducers; ++p) {
    SCOPED_TRACE(p);
    ASSERT_EQ(seen[p].size(), std::size_t{kPerProducer});
    for (int i = 0; i < kPerProducer; ++i) ASSERT_EQ(seen[p][i], i);
  }
  EXPECT_EQ(m_Capture.Messages(platform::LogType::Exception).size(),
            std::size_t{kProducers} * ((kPerProducer + 96) / 97));
}

// Delayed posts from workers wait for the game clock: none runs while the time scale is 0,
// all run once it moves; each exactly once.
TEST_F(LoomUtilConcurrentTest, TimeScaleZeroHoldsWorkerDelayedActionsBack) {
  platform::Time::set_timeScale(0.0f);
  int ran = 0;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&ran] {
      for (int i = 0; i < 200; ++i) LoomUtil::QueueOnMainThread([&ran] { ++ran; }, 0.25f);
    });
  }
  for (int i = 0; i < 50; ++i) m_Runtime.Step(0.1);
  for (auto& t : producers) t.join();
  for (int i = 0; i < 50; ++i) m_Runtime.Step(0.1);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(LoomUtil::delayedCount(), std::size_t{kProducers} * 200);
  platform::Time::set_timeScale(1.0f);
  for (int i = 0; i < 5; ++i) m_Runtime.Step(0.1);
  EXPECT_EQ(ran, kProducers * 200);
  EXPECT_EQ(LoomUtil::delayedCount(), 0u);
}

// Thread-pool tasks started from several threads each report once.
TEST_F(LoomUtilConcurrentTest, TasksFromManyThreadsEachComplete) {
  std::atomic<int> ran{0};
  std::vector<std::thread> starters;
  std::atomic<int> completed{0};
  for (int p = 0; p < kProducers; ++p) {
    starters.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        if (LoomUtil::RunTask([&ran] { ++ran; }).get()) ++completed;
      }
    });
  }
  for (auto& t : starters) t.join();
  EXPECT_EQ(ran, kProducers * 50);
  EXPECT_EQ(completed, kProducers * 50);
}

// Each frame starts a worker action and a task whose work differs a little frame to frame;
// on the virtual clock both are over when the next frame begins, however the pool runs.
class WorkerStarter : public platform::Component {
 public:
  int missing = 0;
  int seen = 0;
  int unheld = 0;
  std::atomic<int> actions{0};

 protected:
  void Update() override {
    if (m_Task.valid()) {
      if (m_Task.wait_for(std::chrono::seconds(0)) == std::future_status::ready && m_Task.get() &&
          actions.load() == m_Started) {
        ++seen;
      } else {
        ++missing;
      }
    }
    const int n = platform::Time::frameCount();
    auto work = [n] {
      long sum = 0;
      for (int i = 0; i < 2000 * (n % 5 + 1); ++i) sum += i % 3;
      return sum;
    };
    ++m_Started;
    LoomUtil::RunAsync([this, work] {
      if (work() >= 0) ++actions;
    });
    m_Task = LoomUtil::RunTask([work] { (void)work(); });
    // Held by the frame (a main-thread post in a frame waits for the frame's end).
    if (platform::EngineWork::holdingCount() < 2) ++unheld;
  }

 private:
  std::future<bool> m_Task;
  int m_Started = 0;
};

TEST_F(LoomUtilConcurrentTest, WorkerActionsAreOverBeforeTheNextVirtualFrame) {
  auto* starter = platform::SceneObject::Create("starter")->AddComponent<WorkerStarter>();
  m_Runtime.Run(40);
  starter->set_enabled(false);
  m_Runtime.Step();
  EXPECT_EQ(starter->missing, 0) << "every action is seen over in the frame after the one that started it";
  EXPECT_EQ(starter->seen, 39);
  EXPECT_EQ(starter->unheld, 0);
  EXPECT_EQ(starter->actions.load(), 40);
  EXPECT_EQ(platform::EngineWork::holdingCount(), 0);
}

}  // namespace
}  // namespace fv::QNSDK::Util
