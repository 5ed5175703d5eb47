#include "platform/core/screen.h"

#include <gtest/gtest.h>

namespace fv::platform {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen::ResetToDefaults(); }
  void TearDown() override { Screen::ResetToDefaults(); }
};

// The safe area follows the whole screen until it is set, and a set area survives a resize.
TEST_F(ScreenTest, SafeAreaFollowsTheScreenUntilSet) {
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1920, 1080));
  Screen::SetResolution(2400, 1080);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 2400, 1080));
  Screen::set_safeArea(Rect(80, 0, 2240, 1080));
  Screen::SetResolution(2340, 1080);
  EXPECT_EQ(Screen::safeArea(), Rect(80, 0, 2240, 1080));
  Screen::ClearSafeArea();
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 2340, 1080));
}

// A size below one pixel is raised to one (every caller divides by width and height).
TEST_F(ScreenTest, SizeNeverReachesZero) {
  Screen::SetResolution(0, -5);
  EXPECT_EQ(Screen::width(), 1);
  EXPECT_EQ(Screen::height(), 1);
}

// Orientation, dpi and sleep timeout keep the engine's values and are settable.
TEST_F(ScreenTest, SettingsKeepTheEngineValues) {
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(static_cast<int>(ScreenOrientation::LandscapeLeft), 3);
  Screen::set_orientation(ScreenOrientation::Portrait);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
  Screen::set_sleepTimeout(SleepTimeout::NeverSleep);
  EXPECT_EQ(Screen::sleepTimeout(), -1);
  Screen::set_dpi(326.0f);
  EXPECT_EQ(Screen::dpi(), 326.0f);
}

}  // namespace
}  // namespace fv::platform
