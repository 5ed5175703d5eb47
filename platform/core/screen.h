#pragma once
// The screen the game draws on. There is no display: every value is a setting, by default
// a landscape phone (1920 x 1080 pixels at 440 dpi). Thread safe; the program sets the
// size at start-up, tests set what they exercise and call `ResetToDefaults`.

#include "platform/math/rect.h"

namespace fv::platform {

// The engine's orientation values, with the engine's numbering.
enum class ScreenOrientation : int {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};

// The engine's sleep settings for `Screen::sleepTimeout`; any other value is seconds.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Screen {
 public:
  // Size in pixels. A size below 1 is raised to 1 (callers divide by both).
  static int width();
  static int height();
  static void SetResolution(int width, int height);

  static float dpi();
  static void set_dpi(float dpi);

  // The part of the screen free of notches and rounded corners, in pixels from the
  // bottom-left corner. The whole screen unless set; a set area is kept across size changes.
  static Rect safeArea();
  static void set_safeArea(const Rect& area);
  // Back to following the whole screen.
  static void ClearSafeArea();

  // LandscapeLeft unless set. Setting it does not swap width and height.
  static ScreenOrientation orientation();
  static void set_orientation(ScreenOrientation orientation);

  // SleepTimeout::SystemSetting unless set.
  static int sleepTimeout();
  static void set_sleepTimeout(int timeout);

  static void ResetToDefaults();
};

}  // namespace fv::platform
