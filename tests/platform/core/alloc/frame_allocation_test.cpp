// A frame in steady state allocates nothing (counted by counting_allocator.h).
#include <gtest/gtest.h>

#include "platform/core/async_operation.h"
#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "tests/platform/core/alloc/counting_allocator.h"

namespace fv::platform {
namespace {

// Fills a runtime with 1000 tickers, 1001 started routines, five frame hooks and one pending
// operation, then compares the allocation count before and after 200 frames. The routines loop
// forever and raise a shared counter, which proves that they kept running while the count stayed
// flat. Ten warm-up frames come first, so one-time growth is not measured.
class Ticker : public Component {
 public:
  int ticks = 0;

 protected:
  void Update() override { ++ticks; }
  void LateUpdate() override { ++ticks; }
  void FixedUpdate() override { ++ticks; }
};

// Nothing here completes it, so it stays tracked through the measured frames.
class Pending : public AsyncOperation {};

Routine EveryFrame(int& counter) {
  for (;;) {
    co_await nullptr;
    ++counter;
  }
}

Routine Timed(int& counter) {
  for (;;) {
    co_await WaitForSeconds(0.05f);
    co_await WaitForSecondsRealtime(0.03f);
    co_await WaitForEndOfFrame{};
    ++counter;
  }
}

// Both lambdas read the test's own frame number by reference: 3 ends the first wait, 4 the second,
// so the counter rises once per three frames.
Routine Conditional(int& counter, const int& frame) {
  for (;;) {
    co_await WaitUntil([&] { return frame % 3 == 0; });
    co_await WaitWhile([&] { return frame % 3 == 0; });
    ++counter;
  }
}

Routine Nested(int& counter) {
  for (;;) {
    co_await nullptr;
    ++counter;
  }
}

Routine Outer(int& counter, std::shared_ptr<Pending> op) {
  co_await Nested(counter);  // never ends: the nested routine runs inside this one
  // Not reached; the parameter still keeps a share of the operation while the routine exists.
  co_await op;
}

// Once objects, routines, hooks and operations exist, running frames allocates nothing.
TEST(FrameAllocation, SteadyStateFramesAllocateNothing) {
  Console::SetEcho(false);
  Runtime runtime;
  int counter = 0;
  int frame = 0;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < 500; ++i) {
    SceneObject* o = SceneObject::Create("o");
    tickers.push_back(o->AddComponent<Ticker>());
    o->AddComponent<Ticker>()->StartCoroutine(EveryFrame(counter));
    Routines::Start(Timed(counter));
    Routines::Start(Conditional(counter, frame));
  }
  auto op = std::make_shared<Pending>();
  AsyncOperation::Track(op);
  Routines::Start(Outer(counter, op));
  int hookCalls = 0;
  std::vector<int> hooks;
  for (FramePhase phase : {FramePhase::BeginFrame, FramePhase::EarlyUpdate, FramePhase::AsyncOperations,
                           FramePhase::PostLateUpdate, FramePhase::EndOfFrame}) {
    hooks.push_back(FrameHooks::Add(phase, [&hookCalls] { ++hookCalls; }));
  }
  // The frame number moves on after each step and carries into the measured loop, giving 210
  // frames in total.
  for (int i = 0; i < 10; ++i, ++frame) runtime.Step(0.02);  // warm up: first Start, vectors grown

  const long before = test::AllocationCount();
  for (int i = 0; i < 200; ++i, ++frame) runtime.Step(0.02);
  // Read before the hooks go and the checks run, so their allocations cannot count.
  const long during = test::AllocationCount() - before;

  for (int id : hooks) FrameHooks::Remove(id);  // they point into this test's frame
  EXPECT_EQ(during, 0);
  // The 500 EveryFrame routines supply about one increment each per frame; the warm-up frames and
  // other routines push the total above 100000.
  EXPECT_GT(counter, 200 * 500);
  EXPECT_EQ(hookCalls, 210 * 5);
  EXPECT_EQ(tickers.front()->ticks, 2 + 209 * 3);  // no fixed step before Start in frame 1
}

}  // namespace
}  // namespace fv::platform
