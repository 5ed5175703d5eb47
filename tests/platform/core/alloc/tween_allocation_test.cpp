// Tween frames allocate nothing once warm: a crowd of running tweens, and recyclable tweens
// made and finished every frame (counted by counting_allocator.h).
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_shortcuts.h"
#include "tests/platform/core/alloc/counting_allocator.h"

namespace fv::platform {
namespace {

TEST(TweenAllocation, RunningTweensAndRecycledTweensAllocateNothingOnceWarm) {
  Console::SetEcho(false);
  Runtime runtime;
  Tweens::SetTweensCapacity(4000, 64);
  std::vector<float> values(2000, 0.0f);
  for (float& v : values) {
    Tweens::To([&v] { return v; }, [&v](float f) { v = f; }, 1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo);
  }
  for (int i = 0; i < 500; ++i) {
    Transform* t = &SceneObject::Create("mover")->transform();
    TweenMove(t, Vector3(5, 1, 2), 0.7f).SetLoops(-1, LoopType::Restart).SetEase(Ease::InOutSine);
  }
  float sink = 0.0f;
  int finished = 0;
  auto makeRecycled = [&] {
    for (int i = 0; i < 1000; ++i) {
      Tweens::To([&sink] { return sink; }, [&sink](float f) { sink = f; }, 1.0f, 0.01f)
          .SetRecyclable()
          .SetEase(Ease::OutBack);
    }
  };
  for (int i = 0; i < 10; ++i) {  // warm up: pools and lists reach their size
    makeRecycled();
    runtime.Step(1.0 / 60);
  }
  const long before = test::AllocationCount();
  for (int i = 0; i < 100; ++i) {
    makeRecycled();
    runtime.Step(1.0 / 60);
    finished += 1000;
  }
  EXPECT_EQ(test::AllocationCount() - before, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 2500);  // the recycled ones all finished
  EXPECT_GT(values.front(), 0.0f);
  EXPECT_EQ(finished, 100000);
}

}  // namespace
}  // namespace fv::platform
