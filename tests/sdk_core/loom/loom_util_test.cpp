#include "sdk_core/loom/loom_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace fv::QNSDK::Util {
namespace {

using platform::LogType;

class LoomUtilTest : public ::testing::Test {
 protected:
  LoomUtilTest() {
    platform::Console::SetEcho(false);
    LoomUtil::ClearForTests();
    LoomUtil::Initialize();
  }
  ~LoomUtilTest() override { LoomUtil::ClearForTests(); }

  // Runs `post` on another thread and waits for it.
  static void FromWorker(const std::function<void()>& post) { std::thread(post).join(); }

  platform::Runtime m_Runtime;
  platform::ConsoleCapture m_Capture;
  std::vector<std::string> m_Ran;
};

// On the main thread with nothing pending a post runs inside the call; with one pending it
// waits behind it, so a main-thread post never overtakes.
TEST_F(LoomUtilTest, MainThreadPostRunsAtOnceOnlyWhenNothingIsPending) {
  LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("inline"); });
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("inline"));

  FromWorker([this] { LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("worker"); }, 0.0f); });
  LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("main"); });
  EXPECT_EQ(m_Ran.size(), 1u);
  EXPECT_EQ(LoomUtil::pendingCount(), 2u);
  m_Runtime.Step();
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("inline", "worker", "main"));

  // RunOnUI on the main thread runs at once even with actions pending.
  FromWorker([this] { LoomUtil::RunOnUI([this] { m_Ran.push_back("worker-ui"); }); });
  LoomUtil::RunOnUI([this] { m_Ran.push_back("main-ui"); });
  EXPECT_EQ(m_Ran.back(), "main-ui");
  m_Runtime.Step();
  EXPECT_EQ(m_Ran.back(), "worker-ui");
}

// A post made while an inline post runs is deferred to the next frame step, not run within it.
TEST_F(LoomUtilTest, PostsFromAnInlineRunAreDeferred) {
  LoomUtil::QueueOnMainThread([this] {
    m_Ran.push_back("outer-begin");
    LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("inner"); });
    m_Ran.push_back("outer-end");
  });
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("outer-begin", "outer-end"));
  m_Runtime.Step();
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("outer-begin", "outer-end", "inner"));
}

// Throwing actions are logged one by one; the rest of the pending list, the due delayed
// actions and the frame's per-frame action still run.
TEST_F(LoomUtilTest, FailingActionsDoNotStopTheRest) {
  FromWorker([this] {
    LoomUtil::QueueOnMainThread([] { throw std::runtime_error("pending boom"); });
    LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("pending after"); });
  });
  LoomUtil::QueueOnMainThread([] { throw std::runtime_error("delayed boom"); }, 0.01f);
  LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("delayed after"); }, 0.01f);
  LoomUtil::AddFrameQueue([this] { m_Ran.push_back("frame"); });
  m_Runtime.Step();
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("pending after", "delayed after", "frame"));
  const auto exceptions = m_Capture.Messages(LogType::Exception);
  EXPECT_THAT(exceptions, ::testing::ElementsAre(::testing::HasSubstr("pending boom"),
                                                 ::testing::HasSubstr("delayed boom")));
}

// One per-frame action per frame, in order; a throwing one reaches the engine's handling.
TEST_F(LoomUtilTest, FrameQueueReleasesOneActionPerFrame) {
  for (const char* name : {"a", "b", "c"}) LoomUtil::AddFrameQueue([this, name] { m_Ran.push_back(name); });
  LoomUtil::AddFrameQueue([] { throw std::runtime_error("frame boom"); });
  LoomUtil::AddFrameQueue([this] { m_Ran.push_back("d"); });
  for (int frame = 1; frame <= 3; ++frame) {
    m_Runtime.Step();
    EXPECT_EQ(m_Ran.size(), static_cast<std::size_t>(frame));
  }
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("a", "b", "c"));
  m_Runtime.Step();
  EXPECT_THAT(m_Capture.Messages(LogType::Exception), ::testing::ElementsAre(::testing::HasSubstr("frame boom")));
  m_Runtime.Step();
  EXPECT_EQ(m_Ran.back(), "d");
}

// Delays count scaled game time, due actions run in posting order, a delay never ends in
// the frame it was posted in, and a time scale of 0 holds them back.
TEST_F(LoomUtilTest, DelayedActionsFollowTheScaledGameClock) {
  LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("late"); }, 0.05f);
  LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("early"); }, 0.02f);
  m_Runtime.Step(0.01);
  EXPECT_TRUE(m_Ran.empty());
  m_Runtime.Step(0.1);
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("late", "early"));  // posting order, not due order

  // Posted from inside a frame step with the smallest delay: not in that frame.
  LoomUtil::AddFrameQueue([this] { LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("tiny"); }, 1e-6f); });
  m_Runtime.Step();
  EXPECT_EQ(m_Ran.size(), 2u);
  m_Runtime.Step();
  EXPECT_EQ(m_Ran.back(), "tiny");

  platform::Time::set_timeScale(0.0f);
  LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("held"); }, 0.01f);
  for (int i = 0; i < 100; ++i) m_Runtime.Step(0.1);
  EXPECT_EQ(m_Ran.back(), "tiny");
  EXPECT_EQ(LoomUtil::delayedCount(), 1u);
  platform::Time::set_timeScale(1.0f);
  m_Runtime.Step(0.1);
  EXPECT_EQ(m_Ran.back(), "held");
}

// A worker's delayed post waits in the pending list and takes its due time on the main
// thread; a zero delay from a worker is a plain pending post.
TEST_F(LoomUtilTest, WorkerDelayedPostsGetTheirDueTimeOnTheMainThread) {
  m_Runtime.Step(0.25);
  FromWorker([this] {
    LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("delayed"); }, 0.5f);
    LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("zero"); }, 0.0f);
  });
  EXPECT_EQ(LoomUtil::pendingCount(), 2u);
  EXPECT_EQ(LoomUtil::delayedCount(), 0u);
  m_Runtime.Step(0.25);  // the clock reads 0.5 when the pending list runs: due at 1.0
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("zero"));
  EXPECT_EQ(LoomUtil::delayedCount(), 1u);
  m_Runtime.Step(0.25);
  EXPECT_EQ(m_Ran.size(), 1u);
  m_Runtime.Step(0.25);
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("zero", "delayed"));
}

// Destroying "QNLoom" loses nothing: the next Initialize makes a new object that runs what
// waited. A call off the main thread makes no object.
TEST_F(LoomUtilTest, DestroyedComponentIsMadeAgainAndAdoptsWaitingActions) {
  platform::SceneObject* first = platform::SceneObject::Find("QNLoom");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoomUtil::Current(), first->GetComponent<LoomUtil>());
  LoomUtil::Initialize();
  EXPECT_EQ(platform::SceneObject::Find("QNLoom"), first);

  platform::Object::DestroyImmediate(first);
  FromWorker([this] {
    LoomUtil::Initialize();
    EXPECT_EQ(LoomUtil::Current(), nullptr);
    LoomUtil::QueueOnMainThread([this] { m_Ran.push_back("kept"); });
  });
  EXPECT_EQ(platform::SceneObject::Find("QNLoom"), nullptr);
  m_Runtime.Step();
  EXPECT_TRUE(m_Ran.empty());

  LoomUtil* second = LoomUtil::Current();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(&second->sceneObject(), platform::SceneObject::Find("QNLoom"));
  m_Runtime.Step();
  EXPECT_THAT(m_Ran, ::testing::ElementsAre("kept"));
  EXPECT_TRUE(LoomUtil::IsMainThread());
  bool workerIsMain = true;
  FromWorker([&workerIsMain] { workerIsMain = LoomUtil::IsMainThread(); });
  EXPECT_FALSE(workerIsMain);
}

// Thread-pool tasks: true when done, faulted with what the action threw (and an error
// line), cancelled for a null action.
TEST_F(LoomUtilTest, RunTaskReportsTheActionsOutcome) {
  std::atomic<bool> ran{false};
  EXPECT_TRUE(LoomUtil::RunTask([&ran] { ran = true; }).get());
  EXPECT_TRUE(ran);
  EXPECT_THROW(LoomUtil::RunTask(nullptr).get(), TaskCanceledException);
  auto failed = LoomUtil::RunTask([] { throw std::invalid_argument("task boom"); });
  EXPECT_THROW(failed.get(), std::invalid_argument);
  EXPECT_THAT(m_Capture.Messages(LogType::Error), ::testing::Contains(::testing::HasSubstr("task boom")));
}

// Routine tasks: an action runs before RunUITask returns; a routine's task completes after
// the routine ended.
TEST_F(LoomUtilTest, RunUITaskRunsOnTheQueuesObject) {
  bool ran = false;
  auto task = LoomUtil::RunUITask([&ran] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(task.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_TRUE(task.get());

  auto failed = LoomUtil::RunUITask([] { throw std::runtime_error("ui boom"); });
  EXPECT_THROW(failed.get(), std::runtime_error);
  EXPECT_THAT(m_Capture.Messages(LogType::Exception), ::testing::Contains(::testing::HasSubstr("ui boom")));

  int steps = 0;
  auto routineTask = LoomUtil::RunUITask([](int& count) -> platform::Routine {
    ++count;
    co_await platform::NextFrame{};
    ++count;
  }(steps));
  EXPECT_EQ(steps, 1);
  for (int i = 0; i < 3 && routineTask.wait_for(std::chrono::seconds(0)) != std::future_status::ready; ++i) {
    m_Runtime.Step();
  }
  EXPECT_EQ(steps, 2);
  ASSERT_EQ(routineTask.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_TRUE(routineTask.get());
}

}  // namespace
}  // namespace fv::QNSDK::Util
