#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/core/application.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/time.h"
#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform::test {
namespace {

class RuntimeTest : public CoreTest {};

class Quitter : public Component {
 protected:
  void Update() override { Application::Quit(); }
};

// Application::Quit reaches the runtime: OnApplicationQuit once, and Run stops after the frame.
TEST_F(RuntimeTest, ApplicationQuitEndsTheRun) {
  SceneObject* o = SceneObject::Create("o");
  o->AddComponent<Recorder>(&log, "r");
  TakeLog();
  Frames(2);
  o->AddComponent<Quitter>();
  EXPECT_EQ(runtime.Run(100), 1);
  EXPECT_TRUE(runtime.quitRequested());
  const Log got = TakeLog();
  EXPECT_EQ(std::count(got.begin(), got.end(), "r.Quit"), 1);
}

// The fixed-step phase (physics) runs inside each fixed step, right after its FixedUpdate.
TEST_F(RuntimeTest, FixedStepHooksFollowEachFixedUpdate) {
  SceneObject::Create("o")->AddComponent<Recorder>(&log, "r");
  Frame();
  TakeLog();
  const int hook = FrameHooks::Add(FramePhase::FixedStep, [this] {
    log.push_back(Time::inFixedTimeStep() ? "physics" : "physics outside the step");
  });
  runtime.Step(0.04);  // with the first frame's 1/60 s: two fixed steps of 0.02 s
  FrameHooks::Remove(hook);
  Log got = TakeLog();
  got.erase(std::remove_if(got.begin(), got.end(),
                           [](const std::string& l) { return l != "physics" && l != "r.FixedUpdate" &&
                                                              l != "physics outside the step"; }),
            got.end());
  EXPECT_EQ((Log{"r.FixedUpdate", "physics", "r.FixedUpdate", "physics"}), got);
}

// A quit asked on another thread is taken on the main thread at the next frame.
TEST_F(RuntimeTest, QuitFromAnotherThreadWaitsForTheNextFrame) {
  SceneObject::Create("o")->AddComponent<Recorder>(&log, "r");
  TakeLog();
  std::thread([] { Application::Quit(); }).join();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(runtime.quitRequested());
  Frame();
  EXPECT_TRUE(runtime.quitRequested());
  EXPECT_EQ(TakeLog().front(), "r.Quit");
}

// Step inside a frame is refused rather than nesting frames.
TEST_F(RuntimeTest, StepInsideAFrameIsRefused) {
  class Stepper : public Component {
   protected:
    void Update() override { Runtime::Current()->Step(); }
  };
  SceneObject::Create("o")->AddComponent<Stepper>();
  Frames(2);
  EXPECT_EQ(Time::frameCount(), 2);
  EXPECT_TRUE(capture.Contains("Runtime::Step called inside a frame"));
}

// Under the real clock the runtime measures frames (no assertion on their length).
TEST(RuntimeRealClock, MeasuresRealTime) {
  Console::SetEcho(false);
  RuntimeOptions options;
  options.realTime = true;
  options.targetFrameRate = 0;
  Runtime runtime(options);
  runtime.Step();
  runtime.Step();
  EXPECT_EQ(Time::frameCount(), 2);
  EXPECT_GE(Time::realtimeSinceStartup(), 0.0);
  EXPECT_GE(Time::unscaledTime(), 0.0);
}

}  // namespace
}  // namespace fv::platform::test
