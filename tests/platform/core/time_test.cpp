/*
 * Steps a Runtime by chosen frame lengths and checks the clocks, the number of fixed steps and the
 * order of work within a frame, so the results do not depend on real elapsed time. Small
 * components and endless routines record what they observe, either in their own fields or in the
 * fixture's log. Time is read through static calls that reflect the runtime created last, so
 * settings have to follow the construction of the Runtime they are meant for.
 */
#include <gtest/gtest.h>

#include "platform/core/frame_hooks.h"
#include "platform/core/time.h"
#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform::test {
namespace {

class TimeTest : public CoreTest {};

class FixedCounter : public Component {
 public:
  int fixedSteps = 0;
  // The value of Time::deltaTime seen inside each fixed step, kept for checking after the frames
  // have run.
  std::vector<float> deltas;

 protected:
  void FixedUpdate() override {
    ++fixedSteps;
    deltas.push_back(Time::deltaTime());
  }
};

// Fixed steps come from an accumulator over fixedDeltaTime: as many per frame as whole
// steps fit, with Time::deltaTime reading the fixed step inside them.
TEST(TimeFixedStep, StepsFromTheAccumulator) {
  struct Row {
    double frame;
    float fixedStep;
    int frames;
    int expectedSteps;
  };
  // Time left over is carried into the next frame. With 0.05 s frames, the first runs 2 steps and
  // leaves 0.01; the second has 0.06 and runs 3, leaving nothing; then 2 and 3 again. The first
  // frame's 2 steps come before Start and are not counted, so 3 + 2 + 3 = 8.
  const Row rows[] = {
      {0.02, 0.02f, 10, 9},   // Start takes the first frame, then one step a frame
      {0.05, 0.02f, 4, 8},    // 2.5 steps a frame: 2 (before Start), then 3, 2, 3
      {0.01, 0.02f, 11, 5},   // one step every other frame
      {1.00, 0.02f, 2, 17},   // frames capped at maximumDeltaTime (1/3 s): 16 (before Start), 17
  };
  Console::SetEcho(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.frame) + " s frames");
    // A new Runtime for each row keeps one row's leftover time and objects out of the next.
    Runtime runtime;
    Time::set_fixedDeltaTime(row.fixedStep);
    auto* counter = SceneObject::Create("c")->AddComponent<FixedCounter>();
    for (int i = 0; i < row.frames; ++i) runtime.Step(row.frame);
    EXPECT_EQ(counter->fixedSteps, row.expectedSteps);
    // Compared exactly, because the component must read the configured step itself and not the
    // frame length.
    for (float d : counter->deltas) EXPECT_EQ(d, row.fixedStep);
  }
}

// Scaled and unscaled clocks, frame count and smoothing under the virtual clock.
TEST_F(TimeTest, ScaledAndUnscaledTime) {
  runtime.Step(0.1);
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 0.1f);
  Time::set_timeScale(0.5f);
  runtime.Step(0.1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  // The first frame counts in full and the second at half scale: 0.1 + 0.05 = 0.15, while the
  // unscaled clock reaches 0.2.
  EXPECT_NEAR(Time::time(), 0.15, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 0.2, 1e-6);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 0.2, 1e-9);
  // Smoothing moves only part of the way from the old 0.1 to the new 0.05 in one frame.
  EXPECT_LT(Time::smoothDeltaTime(), 0.1f);
  EXPECT_GT(Time::smoothDeltaTime(), 0.05f);
  // A negative scale is raised to zero, which stops scaled time while unscaled time goes on.
  Time::set_timeScale(-3.0f);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  runtime.Step(2.0);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  // A new runtime starts time again.
  Runtime fresh;
  // The fixture's own runtime still exists here, yet the shared clock restarts and the zero scale
  // set above is gone.
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0.0);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

class PhaseLogger : public Component {
 public:
  explicit PhaseLogger(Log* log) : m_Log(log) {}

 protected:
  void Start() override { m_Log->push_back("Start"); }
  void FixedUpdate() override { m_Log->push_back("FixedUpdate"); }
  void Update() override { m_Log->push_back("Update"); }
  void LateUpdate() override { m_Log->push_back("LateUpdate"); }

 private:
  Log* m_Log;
};

// Waits before it logs, so each entry marks a resumption. The reference is held across frames, so
// the log must outlive the routine.
Routine EveryFrame(Log& log) {
  for (;;) {
    co_await nullptr;
    log.push_back("routine");
  }
}

Routine EveryEndOfFrame(Log& log) {
  for (;;) {
    co_await WaitForEndOfFrame{};
    log.push_back("end-of-frame wait");
  }
}

// One frame runs its phases in the documented order.
TEST_F(TimeTest, FramePhasesRunInOrder) {
  std::vector<int> hooks;
  const std::pair<FramePhase, const char*> phases[] = {{FramePhase::BeginFrame, "BeginFrame"},
                                                       {FramePhase::EarlyUpdate, "EarlyUpdate"},
                                                       {FramePhase::AsyncOperations, "AsyncOperations"},
                                                       {FramePhase::PostLateUpdate, "PostLateUpdate"},
                                                       {FramePhase::EndOfFrame, "EndOfFrame"}};
  for (const auto& [phase, name] : phases) {
    hooks.push_back(FrameHooks::Add(phase, [this, n = name] { log.push_back(n); }));
  }
  SceneObject* o = SceneObject::Create("o");
  o->AddComponent<PhaseLogger>(&log);
  Routines::Start(EveryFrame(log));
  Routines::Start(EveryEndOfFrame(log));
  // The Ref reads as false once the object is gone, which lets a hook report its state at the end
  // of a frame.
  Ref<SceneObject> doomed(SceneObject::Create("doomed"));
  Object::Destroy(doomed);
  FrameHooks::Add(FramePhase::EndOfFrame, [&] { log.push_back(doomed ? "not destroyed yet" : "destroyed"); });
  runtime.Step(0.02);
  runtime.Step(0.02);
  for (int id : hooks) FrameHooks::Remove(id);
  // Both frames log 11 entries, the first having Start where the second has FixedUpdate, so 22 / 2
  // = 11 is where the second frame begins. An extra entry in only one frame would shift this cut.
  const Log second(log.begin() + static_cast<long>(log.size() / 2), log.end());
  EXPECT_EQ(second, (Log{"BeginFrame", "EarlyUpdate", "FixedUpdate", "Update", "routine", "AsyncOperations",
                         "LateUpdate", "PostLateUpdate", "end-of-frame wait", "EndOfFrame", "destroyed"}));
}

}  // namespace
}  // namespace fv::platform::test
