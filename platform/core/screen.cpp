/*
 * Keeps one process-wide set of display settings and hands values out of it. Accessors pass a
 * small lambda to a helper that takes the lock, runs the lambda on the settings and returns its
 * result, so one call is one atomic step. Two calls are two steps: a width and a height read one
 * after the other can straddle a SetResolution from another thread.
 */
#include "platform/core/screen.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace fv::platform {

namespace {

struct ScreenSettings {
  int width = 1920;
  int height = 1080;
  float dpi = 440.0f;
  std::optional<Rect> safeArea;  // none: the whole screen
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  int sleepTimeout = SleepTimeout::SystemSetting;
};

struct ScreenState {
  std::mutex lock;  // guards `settings`
  ScreenSettings settings;
};

// Built on first use, so a call made during static initialisation finds it ready.
ScreenState& State() {
  static ScreenState state;
  return state;
}

template <class F>
auto Locked(F&& f) {
  // `f` runs under a non-recursive mutex, so it must not call a Screen member. The plain `auto`
  // return type copies the result, so no reference to the settings outlives the lock.
  ScreenState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return f(s.settings);
}

}  // namespace

int Screen::width() {
  return Locked([](ScreenSettings& s) { return s.width; });
}
int Screen::height() {
  return Locked([](ScreenSettings& s) { return s.height; });
}
void Screen::SetResolution(int width, int height) {
  Locked([&](ScreenSettings& s) {
    s.width = std::max(1, width);
    s.height = std::max(1, height);
  });
}

float Screen::dpi() {
  return Locked([](ScreenSettings& s) { return s.dpi; });
}
void Screen::set_dpi(float dpi) {
  Locked([&](ScreenSettings& s) { s.dpi = dpi; });
}

Rect Screen::safeArea() {
  return Locked([](ScreenSettings& s) {
    // Size and area are read under one lock; with no area set, 800 x 600 gives Rect(0, 0, 800,
    // 600).
    return s.safeArea ? *s.safeArea : Rect(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height));
  });
}
void Screen::set_safeArea(const Rect& area) {
  Locked([&](ScreenSettings& s) { s.safeArea = area; });
}
void Screen::ClearSafeArea() {
  Locked([](ScreenSettings& s) { s.safeArea.reset(); });
}

ScreenOrientation Screen::orientation() {
  return Locked([](ScreenSettings& s) { return s.orientation; });
}
void Screen::set_orientation(ScreenOrientation orientation) {
  Locked([&](ScreenSettings& s) { s.orientation = orientation; });
}

int Screen::sleepTimeout() {
  return Locked([](ScreenSettings& s) { return s.sleepTimeout; });
}
void Screen::set_sleepTimeout(int timeout) {
  Locked([&](ScreenSettings& s) { s.sleepTimeout = timeout; });
}

void Screen::ResetToDefaults() {
  Locked([](ScreenSettings& s) { s = ScreenSettings{}; });
}

}  // namespace fv::platform
