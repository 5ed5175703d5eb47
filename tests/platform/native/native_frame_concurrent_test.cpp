// Under the virtual clock the frame loop waits for the native SDK threads as for other
// engine work, so an SDK's answer lands at the same frame however fast its thread runs.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/core/runtime.h"
#include "platform/native/native_sdk_host.h"

namespace fv::platform {
namespace {

class NativeFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { Console::SetEcho(false); }
  void TearDown() override {
    for (int id : m_Hooks) FrameHooks::Remove(id);
    NativeSdkHost::Shutdown();
  }
  void Hook(FramePhase phase, std::function<void()> hook) { m_Hooks.push_back(FrameHooks::Add(phase, std::move(hook))); }

  std::vector<int> m_Hooks;
};

// Slow enough that a frame not waiting for it would start first.
std::uint64_t Work() {
  std::uint64_t value = 1;
  for (int i = 0; i < 2'000'000; ++i) value = value * 6364136223846793005ull + 1442695040888963407ull;
  return value;
}

// Work posted before a frame has run, and its answer through the dispatcher is delivered in
// that frame; work the main thread posts during a frame starts only after the frame.
TEST_F(NativeFrameTest, AnswersLandInTheSameFrameEveryRun) {
  Runtime runtime;
  auto sdk = NativeSdkHost::CreateThread("sdk");
  int frame = 0;
  Hook(FramePhase::BeginFrame, [&] { ++frame; });
  std::vector<int> answeredAt;
  auto answer = [&] {
    (void)Work();
    MainThreadDispatcher::Post([&] { answeredAt.push_back(frame); });
  };
  for (int run = 0; run < 3; ++run) ASSERT_TRUE(sdk->Post(answer));
  runtime.Step();
  EXPECT_EQ(answeredAt, (std::vector<int>{1, 1, 1}));

  // Posted in frame 2's update: not started while frame 2 runs, over before frame 3.
  std::atomic<bool> ran{false};
  bool ranInFrame = true;
  Hook(FramePhase::EarlyUpdate, [&] {
    if (frame == 2) {
      ASSERT_TRUE(sdk->Post([&] { ran = true; }));
    }
  });
  Hook(FramePhase::EndOfFrame, [&] {
    if (frame == 2) ranInFrame = ran.load();
  });
  runtime.Step();
  EXPECT_FALSE(ranInFrame);
  bool ranBeforeFrame3 = false;
  Hook(FramePhase::BeginFrame, [&] {
    if (frame == 3) ranBeforeFrame3 = ran.load();
  });
  runtime.Step();
  EXPECT_TRUE(ranBeforeFrame3);
}

// A job that does not end holds one frame up to the hold limit: a warning names its thread,
// and it holds no later frame.
TEST_F(NativeFrameTest, StuckThreadHoldsOneFrameUpToTheLimit) {
  ConsoleCapture capture;
  Runtime runtime(RuntimeOptions{.holdLimitSeconds = 0.05});
  auto sdk = NativeSdkHost::CreateThread("stuck");
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(sdk->Post([released] { released.wait(); }));
  runtime.Step();
  runtime.Step();
  const auto warnings = capture.Messages(LogType::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("native SDK thread stuck"), std::string::npos) << warnings[0];
  release.set_value();
  sdk->Drain();
  // Once over, the thread holds frames again.
  ASSERT_TRUE(sdk->Post([] {}));
  runtime.Step();
  EXPECT_EQ(capture.Messages(LogType::Warning).size(), 1u);
}

}  // namespace
}  // namespace fv::platform
