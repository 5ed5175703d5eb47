#pragma once
// The runtime: owns the frame loop of the engine layer. One runtime at a time, made and
// stepped on the main thread (making it claims the calling thread as the main thread).
//
// `Step` runs one frame in these phases:
//   1. time advances; FramePhase::BeginFrame (input is latched), FramePhase::EarlyUpdate;
//   2. fixed steps while the accumulator holds `Time::fixedDeltaTime` (FixedUpdate, then
//      FramePhase::FixedStep: physics);
//   3. Start of components not yet started, then Update of all;
//   4. routines due resume; FramePhase::AsyncOperations; tracked async operations (scene
//      loads among them) advance;
//   5. LateUpdate; FramePhase::PostLateUpdate (layout, recorded rendering);
//   6. end of frame: end-of-frame waits resume, deferred destroys take effect,
//      FramePhase::EndOfFrame.
// Under the virtual clock (the default) a frame lasts exactly `frameSeconds` (or what
// `Step(seconds)` says) and nothing sleeps; with `realTime` the runtime measures the real
// clock and, with a target frame rate, sleeps to keep it.
// Under the virtual clock a run also repeats exactly: engine work the frames will observe
// (engine_work.h: pool jobs of the task and load paths, web requests) is held back during a
// frame and waited for before the next one begins, so every result lands at the same frame
// on every run, whatever the machine's load.
//
// Making a runtime, and ending one, clears the engine's world: every object and scene is
// destroyed (with their callbacks when ending), routines, tweens and async operations are dropped
// and time starts again at zero. Registered scenes stay.

#include <atomic>
#include <chrono>

namespace fv::platform {

struct RuntimeOptions {
  // Length of a frame under the virtual clock.
  double frameSeconds = 1.0 / 60.0;
  // Measure frames with the real clock instead of the virtual one.
  bool realTime = false;
  // With `realTime`: frames per second to pace to by sleeping (0: run unpaced).
  int targetFrameRate = 60;
  // Virtual clock: the longest real time a frame waits for engine work before it begins.
  // When it is reached, one warning names what still runs, that work holds no later frame,
  // and the frame goes on. At least the update check's 4 s web time-out, so a reply that
  // comes within it lands at a fixed frame. 0 or less: no waiting, no holding.
  double holdLimitSeconds = 5.0;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime that exists, or null.
  static Runtime* Current();

  // One frame, as long as the clock says.
  void Step();
  // One frame lasting `seconds` of unscaled time (virtual clock; under the real clock the
  // measured time is used and `seconds` is ignored).
  void Step(double seconds);
  // Runs frames until `frames` were run or a quit was asked for; returns the frames run.
  int Run(int frames);

  // Application events, passed to the components that are enabled on active objects.
  void SetPaused(bool paused);
  void SetFocused(bool focused);
  bool paused() const { return m_Paused; }
  bool focused() const { return m_Focused; }
  // Asks the loop to end: `OnApplicationQuit` reaches the components once, `Run` returns
  // after the current frame. Safe inside a frame. `Application::Quit` comes here; asked
  // from another thread, the quit is taken at the start of the next frame.
  void Quit();
  bool quitRequested() const { return m_QuitRequested; }
  // Wall-clock seconds the last frame's work took, without the pacing wait before it.
  double lastFrameWorkSeconds() const { return m_LastFrameWork; }

  const RuntimeOptions& options() const { return m_Options; }
  // For a test that watches engine work while it runs (a download's progress): 0 lets
  // frames run while the work does, as under the real clock.
  void set_holdLimitSeconds(double seconds) { m_Options.holdLimitSeconds = seconds; }

 private:
  // Virtual clock: until the work earlier frames started is over, or the hold limit.
  void WaitForEngineWork();
  void RunFrame(double seconds);
  void RunFramePhases(double seconds);
  static void ClearWorld();

  RuntimeOptions m_Options;
  bool m_InFrame = false;
  bool m_Paused = false;
  bool m_Focused = true;
  bool m_QuitRequested = false;
  std::atomic<bool> m_QuitFromOtherThread{false};
  double m_VirtualRealtime = 0.0;
  std::chrono::steady_clock::time_point m_StartedAt;
  std::chrono::steady_clock::time_point m_LastFrameAt;
  double m_LastFrameWork = 0;
};

}  // namespace fv::platform
