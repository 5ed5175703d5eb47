#include "platform/core/input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace fv::platform {
namespace {

// Input queued by another thread while frames latch is never lost: every press shows one
// Down frame and one Up frame.
TEST(InputConcurrent, EventsFromAnotherThreadAreAllSeen) {
  Input::Reset();
  constexpr int kPresses = 500;
  std::atomic<bool> done{false};
  std::thread player([&] {
    for (int i = 0; i < kPresses; ++i) {
      Input::QueueKeyDown(KeyCode::Return);
      Input::QueueKeyUp(KeyCode::Return);
      Input::SetAxis("Vertical", static_cast<float>(i));
    }
    done = true;
  });
  int downs = 0, ups = 0;
  // After the player is done, two latches per press remain at most.
  for (int spare = 2 * kPresses + 2; spare > 0;) {
    Input::Latch();
    downs += Input::GetKeyDown(KeyCode::Return) ? 1 : 0;
    ups += Input::GetKeyUp(KeyCode::Return) ? 1 : 0;
    if (done.load()) --spare;
  }
  player.join();
  EXPECT_EQ(downs, kPresses);
  EXPECT_EQ(ups, kPresses);
  EXPECT_EQ(Input::GetAxis("Vertical"), static_cast<float>(kPresses - 1));
  Input::Reset();
}

}  // namespace
}  // namespace fv::platform
