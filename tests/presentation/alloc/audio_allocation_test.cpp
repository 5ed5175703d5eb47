// The audio manager's frame step allocates nothing once warm: voices looping, paused and
// finishing, the finished ones reaped into the pool and replayed between steps (counted by
// counting_allocator.h).
#include <gtest/gtest.h>

#include "tests/platform/core/alloc/counting_allocator.h"
#include "tests/presentation/alloc/audio_scene.h"

namespace fv::test {
namespace {

using Type = CorvinaGame::AudioManager::AUDIO_TYPE;

TEST(AudioAllocation, TheFrameStepAllocatesNothingOnceWarm) {
  for (int voices : {64, 256}) {
    SCOPED_TRACE(voices);
    AudioScene scene(voices);
    ASSERT_EQ(scene.manager->VoiceCount(Type::EFFECT), static_cast<std::size_t>(voices));
    for (int i = 0; i < 5; ++i) {  // warm up: the reaper's list and the pool's ring reach their size
      scene.Replay();
      scene.manager->FrameStep();
    }
    long allocations = 0;
    for (int i = 0; i < 50; ++i) {
      scene.Replay();
      EXPECT_EQ(scene.manager->VoiceCount(Type::EFFECT), static_cast<std::size_t>(voices));
      const long before = platform::test::AllocationCount();
      scene.manager->FrameStep();
      allocations += platform::test::AllocationCount() - before;
      EXPECT_EQ(scene.manager->IdleVoiceCount(), scene.finishing.size());
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(scene.manager->VoiceCount(Type::EFFECT), static_cast<std::size_t>(voices) - scene.finishing.size());
  }
}

}  // namespace
}  // namespace fv::test
