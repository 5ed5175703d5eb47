#pragma once
// Frame time as the game sees it. The runtime advances it once per frame (and per fixed
// step); everything reads it. Under the virtual clock of tests every value is exact and
// repeatable. Main thread only.
//
// Scaled values (`deltaTime`, `time`, `timeSinceLevelLoad`) follow `timeScale`; unscaled ones
// and `realtimeSinceStartup` do not. `deltaTime` of one frame is capped at
// `maximumDeltaTime` (unscaled seconds times the scale), so a long stall does not run a
// burst of fixed steps. Inside a fixed step `deltaTime` is `fixedDeltaTime` and `time` is
// the fixed step's own time.

namespace fv::platform {

class Runtime;

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  // An exponentially smoothed `deltaTime` (each frame moves it a fifth of the way).
  static float smoothDeltaTime();
  static float fixedDeltaTime();
  static void set_fixedDeltaTime(float seconds);  // at least 0.0001 s
  static float timeScale();
  static void set_timeScale(float scale);  // negative values are taken as 0
  static float maximumDeltaTime();
  static void set_maximumDeltaTime(float seconds);

  // Frames begun so far (1 in the first frame).
  static int frameCount();
  // Scaled seconds at the start of this frame (the fixed step's time inside a fixed step).
  static double time();
  static double unscaledTime();
  // Scaled seconds of the fixed steps run so far.
  static double fixedTime();
  // Seconds of real (or, under the virtual clock, virtual) time since the runtime started.
  static double realtimeSinceStartup();
  // Scaled seconds since the last single scene load finished.
  static double timeSinceLevelLoad();
  static bool inFixedTimeStep();

 private:
  friend class Runtime;
  friend class SceneManager;
  // Restores the start-up values (no frame, scale 1, fixed step 0.02 s).
  static void Reset();
  // Begins a frame whose unscaled length is `unscaledSeconds`; `realtime` is the new
  // realtime-since-startup value.
  static void BeginFrame(double unscaledSeconds, double realtime);
  // Takes one fixed step from the accumulator when a whole step is in it.
  static bool BeginFixedStep();
  static void EndFixedStep();
  // Marks the current time as the level-load point.
  static void MarkLevelLoaded();
};

}  // namespace fv::platform
