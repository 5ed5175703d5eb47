#pragma once
// Per-frame work of engine services that are not components (web requests, the
// main-thread dispatcher, named messages, bundle loads). A service registers a hook for the
// phase it belongs to; `Runtime::Step` runs each phase's hooks in registration order.
// Tests without a runtime call `FrameHooks::Run` themselves. Main thread only.

#include <functional>

namespace fv::platform {

enum class FramePhase {
  // First thing of the frame, right after time advanced: latch the scripted input.
  BeginFrame,
  // After time advanced and input was latched, before fixed steps (queue drains).
  EarlyUpdate,
  // After each fixed step's FixedUpdate, inside the fixed step: the physics simulation and
  // its contact messages.
  FixedStep,
  // Right after due routines resumed: tweens step on this frame's delta.
  Tweens,
  // After tweens: animators, skeletons and particles (scaled time), then audio and video
  // (unscaled time).
  Animation,
  // With routines and tweens: async operations (web requests, bundle and scene loads).
  AsyncOperations,
  // After LateUpdate, before rendering: canvas layout and immediate-mode interface.
  PostLateUpdate,
  // After layout: the camera passes, which decide what is visible this frame.
  Render,
  // Last thing of the frame, after deferred destroys.
  EndOfFrame,
};

class FrameHooks {
 public:
  // Returns an id for `Remove`. A hook added while its phase runs first runs next frame.
  static int Add(FramePhase phase, std::function<void()> hook);
  static void Remove(int id);
  static void Run(FramePhase phase);
};

}  // namespace fv::platform
