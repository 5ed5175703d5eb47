/*
 * Drives the engine one frame at a time and resets its world when a runtime is made or ends.
 * `Step` settles how long the frame is, `RunFrame` times the work, and `RunFramePhases` calls the
 * subsystems in a fixed order that decides which results a phase can see. Quit requests join this
 * path through a flag that `Run` checks between frames.
 */
#include "platform/core/runtime.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/async_operation.h"
#include "platform/core/console.h"
#include "platform/core/engine_work.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/lifecycle_private.h"
#include "platform/core/main_thread.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"

namespace fv::platform {

namespace {
Runtime* g_Current = nullptr;
}

Runtime::Runtime(RuntimeOptions options) : m_Options(options) {
  if (g_Current) Console::Error("A second runtime was made while one exists; the first one stops being current");
  MainThread::Claim();
  ClearWorld();
  g_Current = this;
  // The handler captures `this`, so the destructor has to clear it. It does so only while this
  // runtime is current, which leaves a newer runtime's handler in place.
  Application::SetQuitHandler([this] { Quit(); });
  m_StartedAt = std::chrono::steady_clock::now();
  m_LastFrameAt = m_StartedAt;
}

Runtime::~Runtime() {
  // Runs before `g_Current` is cleared, so destroy callbacks can still reach this runtime through
  // `Current()`.
  ClearWorld();
  if (g_Current == this) {
    g_Current = nullptr;
    Application::SetQuitHandler({});
  }
}

Runtime* Runtime::Current() { return g_Current; }

void Runtime::ClearWorld() {
  Routines::StopEverything();
  AsyncOperation::ClearTracked();
  SceneManager::Reset();
  Object::ClearDeferredDestroys();
  Routines::StopEverything();  // routines the destroy callbacks started
  Tweens::Reset();
  Time::Reset();
}

void Runtime::Step() { Step(m_Options.frameSeconds); }

void Runtime::Step(double seconds) {
  if (m_InFrame) {
    Console::Error("Runtime::Step called inside a frame; ignored");
    return;
  }
  if (!m_Options.realTime) {
    WaitForEngineWork();
    RunFrame(seconds);
    return;
  }
  using Clock = std::chrono::steady_clock;
  if (m_Options.targetFrameRate > 0) {
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / m_Options.targetFrameRate));
    // Paces from the start of the previous frame, so its work counts toward the interval. At 50
    // frames per second, 5 ms of work leaves about 15 ms of sleep, and 30 ms of work leaves none.
    std::this_thread::sleep_until(m_LastFrameAt + interval);
  }
  const Clock::time_point now = Clock::now();
  const double elapsed = std::chrono::duration<double>(now - m_LastFrameAt).count();
  // Taken after the sleep, so a late frame moves the schedule on and later frames do not hurry to
  // catch up.
  m_LastFrameAt = now;
  RunFrame(elapsed);
}

void Runtime::WaitForEngineWork() {
  if (m_Options.holdLimitSeconds <= 0) return;
  const auto limit = std::chrono::duration_cast<EngineWork::Clock::duration>(
      std::chrono::duration<double>(m_Options.holdLimitSeconds));
  const std::vector<std::string> still = EngineWork::WaitUntilOver(EngineWork::Clock::now() + limit);
  if (still.empty()) return;
  std::string names;
  for (const std::string& name : still) names += (names.empty() ? "" : ", ") + name;
  char waited[32];
  std::snprintf(waited, sizeof waited, "%.1f", m_Options.holdLimitSeconds);
  Console::Warning(std::string("Runtime: engine work still running after ") + waited +
                   " s of real time; the frame goes on without it: " + names);
}

void Runtime::RunFrame(double seconds) {
  const auto workStart = std::chrono::steady_clock::now();
  RunFramePhases(seconds);
  m_LastFrameWork = std::chrono::duration<double>(std::chrono::steady_clock::now() - workStart).count();
}

void Runtime::RunFramePhases(double seconds) {
  // `exchange` takes the request once. The frame still runs to its end, and `Run` stops after it.
  if (m_QuitFromOtherThread.exchange(false)) Quit();
  m_InFrame = true;
  detail::CallbackScope scope;
  // Work a virtual-clock frame starts reaches the pool when the frame is over (see
  // WaitForEngineWork), so no phase of this frame can see it finish.
  struct HoldPosts {
    // `active` keeps the choice made at the frame's start, so begin and release stay paired even
    // if `set_holdLimitSeconds` is called during the frame.
    explicit HoldPosts(bool on) : active(on) {
      if (active) EngineWork::BeginHolding();
    }
    ~HoldPosts() {
      if (active) EngineWork::ReleaseHeld();
    }
    bool active;
  } hold(!m_Options.realTime && m_Options.holdLimitSeconds > 0);
  if (m_Options.realTime) {
    m_VirtualRealtime = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_StartedAt).count();
  } else {
    // A negative step adds nothing, so this clock never runs backwards: steps of 0.5 and -1 leave
    // it at 0.5.
    m_VirtualRealtime += seconds > 0.0 ? seconds : 0.0;
  }
  Time::BeginFrame(seconds, m_VirtualRealtime);
  FrameHooks::Run(FramePhase::BeginFrame);
  FrameHooks::Run(FramePhase::EarlyUpdate);

  while (Time::BeginFixedStep()) {
    detail::Lifecycle::RunFixedUpdate();
    FrameHooks::Run(FramePhase::FixedStep);
    Time::EndFixedStep();
  }

  detail::Lifecycle::RunStart();
  detail::Lifecycle::RunUpdate();

  // Comes before `AdvanceAll`, so a routine waiting for an operation that finishes there resumes
  // in the next frame at the earliest.
  Routines::ResumeDue();
  FrameHooks::Run(FramePhase::Tweens);
  FrameHooks::Run(FramePhase::Animation);
  FrameHooks::Run(FramePhase::AsyncOperations);
  AsyncOperation::AdvanceAll();

  detail::Lifecycle::RunLateUpdate();
  FrameHooks::Run(FramePhase::PostLateUpdate);
  FrameHooks::Run(FramePhase::Render);

  // Runs ahead of the deferred destroys, so these routines can still use objects due to go this
  // frame.
  Routines::ResumeEndOfFrame();
  Object::RunDeferredDestroys();
  FrameHooks::Run(FramePhase::EndOfFrame);
  m_InFrame = false;
}

int Runtime::Run(int frames) {
  int run = 0;
  // A quit during the third frame of `Run(10)` returns 3; once a quit was requested, further calls
  // return 0.
  while (run < frames && !m_QuitRequested) {
    Step();
    ++run;
  }
  return run;
}

void Runtime::SetPaused(bool paused) {
  if (paused == m_Paused) return;
  m_Paused = paused;
  detail::Lifecycle::Broadcast(paused ? detail::Lifecycle::AppEvent::Pause : detail::Lifecycle::AppEvent::Resume);
}

void Runtime::SetFocused(bool focused) {
  if (focused == m_Focused) return;
  m_Focused = focused;
  detail::Lifecycle::Broadcast(focused ? detail::Lifecycle::AppEvent::Focus : detail::Lifecycle::AppEvent::Blur);
}

void Runtime::Quit() {
  if (!MainThread::IsCurrent()) {
    m_QuitFromOtherThread.store(true);
    return;
  }
  if (m_QuitRequested) return;
  // Set before the broadcast, so a callback that calls `Quit` again returns early instead of
  // recursing.
  m_QuitRequested = true;
  detail::Lifecycle::Broadcast(detail::Lifecycle::AppEvent::Quit);
}

}  // namespace fv::platform
