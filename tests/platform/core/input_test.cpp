#include "platform/core/input.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/frame_hooks.h"
#include "platform/core/runtime.h"

namespace fv::platform {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // One frame's input latch, as the runtime runs it.
  static void Frame() { FrameHooks::Run(FramePhase::BeginFrame); }

  // "D" down this frame, "U" up this frame, "H" held, "-" none of them.
  static std::string KeyState(KeyCode key) {
    std::string s;
    if (Input::GetKeyDown(key)) s += 'D';
    if (Input::GetKeyUp(key)) s += 'U';
    if (Input::GetKey(key)) s += 'H';
    return s.empty() ? "-" : s;
  }
};

// Down and Up last exactly one frame; held lasts from the down frame until the up frame.
TEST_F(InputTest, KeyDownAndUpLastExactlyOneFrame) {
  Input::QueueKeyDown(KeyCode::Space);
  EXPECT_EQ(KeyState(KeyCode::Space), "-") << "nothing changes before the latch";
  Frame();
  EXPECT_EQ(KeyState(KeyCode::Space), "DH");
  EXPECT_TRUE(Input::anyKeyDown());
  Frame();
  EXPECT_EQ(KeyState(KeyCode::Space), "H");
  EXPECT_TRUE(Input::anyKey());
  EXPECT_FALSE(Input::anyKeyDown());
  Input::QueueKeyUp(KeyCode::Space);
  EXPECT_EQ(KeyState(KeyCode::Space), "H") << "stable within the frame";
  Frame();
  EXPECT_EQ(KeyState(KeyCode::Space), "U");
  EXPECT_FALSE(Input::anyKey());
  Frame();
  EXPECT_EQ(KeyState(KeyCode::Space), "-");
}

// A key pressed and released between two frames shows Down in one frame and Up in the next;
// a repeated down while held shows nothing; other keys are independent.
TEST_F(InputTest, QuickTapSpreadsOverTwoFramesWithoutLosingEvents) {
  struct Row {
    const char* script;  // per key event: 'd' down, 'u' up, '|' a frame
    const char* frames;  // the Escape state read after each frame, space-separated
  };
  const Row rows[] = {
      {"du|||", "DH U -"},
      {"dud|||", "DH U DH"},
      {"d|d|u||", "DH H U -"},
      {"u||", "- -"},
      {"dudu||||", "DH U DH U"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    Input::Reset();
    std::string seen;
    for (const char* c = row.script; *c; ++c) {
      if (*c == 'd') Input::QueueKeyDown(KeyCode::Escape);
      if (*c == 'u') Input::QueueKeyUp(KeyCode::Escape);
      if (*c == '|') {
        Frame();
        if (!seen.empty()) seen += ' ';
        seen += KeyState(KeyCode::Escape);
      }
    }
    EXPECT_EQ(seen, row.frames);
  }
  // Two keys in the same frame both change.
  Input::Reset();
  Input::QueueKeyDown(KeyCode::A);
  Input::QueueKeyDown(KeyCode::LeftShift);
  Frame();
  EXPECT_EQ(KeyState(KeyCode::A), "DH");
  EXPECT_EQ(KeyState(KeyCode::LeftShift), "DH");
}

// Mouse buttons behave as keys; the position is kept, the scroll lasts one frame, axes and
// the accelerometer keep their last value.
TEST_F(InputTest, MouseAxesAndAccelerometerLatch) {
  Input::SetMousePosition(Vector3(100, 200, 0));
  Input::QueueMouseButtonDown(0);
  Input::AddMouseScroll(Vector2(0, 1));
  Input::AddMouseScroll(Vector2(0, 2));
  Input::SetAxis("Horizontal", -1.0f);
  Input::SetAcceleration(Vector3(0, -1, 0));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
  EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
  EXPECT_EQ(Input::acceleration(), Vector3(0, -1, 0));
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
  EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
  EXPECT_EQ(Input::acceleration(), Vector3(0, -1, 0));
  EXPECT_FALSE(Input::GetMouseButtonDown(-1));
  EXPECT_FALSE(Input::GetMouseButton(99));
}

// A finger goes Began, Stationary (no event), Moved (with its delta), Ended, then is gone;
// a second event for a finger before one latch waits for the next frame.
TEST_F(InputTest, TouchPhasesAcrossFrames) {
  Input::QueueTouch(3, TouchPhase::Began, Vector2(10, 10));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
  Input::QueueTouch(3, TouchPhase::Moved, Vector2(15, 30));
  Input::QueueTouch(3, TouchPhase::Ended, Vector2(15, 30));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 20));
  EXPECT_EQ(Input::GetTouch(0).rawPosition, Vector2(10, 10));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);

  // An end for a finger that is not down is ignored; a move for one begins it.
  Input::QueueTouch(8, TouchPhase::Canceled, Vector2(1, 1));
  Input::QueueTouch(9, TouchPhase::Moved, Vector2(2, 2));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 9);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
}

// Several fingers are reported in the order they came down; with multi-touch off only the
// first one is.
TEST_F(InputTest, MultiTouchSwitch) {
  Input::QueueTouch(1, TouchPhase::Began, Vector2(1, 1));
  Input::QueueTouch(2, TouchPhase::Began, Vector2(2, 2));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  Input::set_multiTouchEnabled(false);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
}

// On a touch screen the mouse follows the first touch: button 0 down when it begins, up when
// it ends.
TEST_F(InputTest, MouseFollowsTheFirstTouch) {
  Input::QueueTouch(0, TouchPhase::Began, Vector2(40, 50));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(40, 50, 0));
  Input::QueueTouch(0, TouchPhase::Moved, Vector2(60, 70));
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(60, 70, 0));
  Input::QueueTouch(0, TouchPhase::Ended, Vector2(60, 70));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(60, 70, 0)) << "the pointer stays where the finger left";

  Input::set_simulateMouseWithTouches(false);
  Input::QueueTouch(0, TouchPhase::Began, Vector2(1, 1));
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

// Under the runtime the latch is the first thing of each frame: a key queued between two
// steps reads Down during exactly the next one.
TEST_F(InputTest, RuntimeLatchesOncePerStep) {
  Runtime runtime;
  runtime.Step();
  Input::QueueKeyDown(KeyCode::Escape);
  Input::QueueKeyUp(KeyCode::Escape);
  EXPECT_EQ(KeyState(KeyCode::Escape), "-");
  runtime.Step();
  EXPECT_EQ(KeyState(KeyCode::Escape), "DH");
  runtime.Step();
  EXPECT_EQ(KeyState(KeyCode::Escape), "U");
  runtime.Step();
  EXPECT_EQ(KeyState(KeyCode::Escape), "-");
}

}  // namespace
}  // namespace fv::platform
