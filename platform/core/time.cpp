/*
 * Holds the game's clocks in one static state without a lock. BeginFrame turns the real frame
 * length into capped, scaled time and adds it to an accumulator; BeginFixedStep then takes one
 * step out per call and returns false once less than a step is left. Between BeginFixedStep and
 * EndFixedStep, deltaTime and time read as the fixed step's values.
 */
#include "platform/core/time.h"

#include <algorithm>

namespace fv::platform {

namespace {
struct TimeState {
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float smoothDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int frameCount = 0;
  double time = 0.0;
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double realtime = 0.0;
  double levelLoadTime = 0.0;
  double accumulator = 0.0;  // scaled seconds not yet taken by fixed steps
  bool inFixedStep = false;
};

TimeState& S() {
  static TimeState state;
  return state;
}
}  // namespace

float Time::deltaTime() { return S().inFixedStep ? S().fixedDeltaTime : S().deltaTime; }
float Time::unscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return S().smoothDeltaTime; }
float Time::fixedDeltaTime() { return S().fixedDeltaTime; }
// The floor matters: with a step of 0, BeginFixedStep would return true forever.
void Time::set_fixedDeltaTime(float seconds) { S().fixedDeltaTime = std::max(seconds, 0.0001f); }
float Time::timeScale() { return S().timeScale; }
void Time::set_timeScale(float scale) { S().timeScale = std::max(scale, 0.0f); }
float Time::maximumDeltaTime() { return S().maximumDeltaTime; }
void Time::set_maximumDeltaTime(float seconds) { S().maximumDeltaTime = std::max(seconds, 0.0001f); }
int Time::frameCount() { return S().frameCount; }
double Time::time() { return S().inFixedStep ? S().fixedTime : S().time; }
double Time::unscaledTime() { return S().unscaledTime; }
double Time::fixedTime() { return S().fixedTime; }
double Time::realtimeSinceStartup() { return S().realtime; }
// Reads the frame's own time rather than time(), so the value does not switch to the fixed clock
// inside a fixed step.
double Time::timeSinceLevelLoad() { return S().time - S().levelLoadTime; }
bool Time::inFixedTimeStep() { return S().inFixedStep; }

void Time::Reset() { S() = TimeState{}; }

void Time::BeginFrame(double unscaledSeconds, double realtime) {
  TimeState& s = S();
  // A negative length counts as an empty frame, so time never runs backwards.
  const float unscaled = static_cast<float>(std::max(unscaledSeconds, 0.0));
  // With the defaults and scale 0.5, a 2 s stall gives a deltaTime of about 0.167 s, enough for
  // eight fixed steps, while unscaledTime moves by the full 2 s.
  const float capped = std::min(unscaled, s.maximumDeltaTime);
  ++s.frameCount;
  s.unscaledDeltaTime = unscaled;
  s.unscaledTime += unscaled;
  s.deltaTime = capped * s.timeScale;
  s.time += s.deltaTime;
  // The first frame has no history and takes deltaTime as it is. Later, 0.02 followed by a 0.07
  // frame gives 0.03.
  s.smoothDeltaTime = s.frameCount == 1 ? s.deltaTime : s.smoothDeltaTime + (s.deltaTime - s.smoothDeltaTime) * 0.2f;
  s.realtime = realtime;
  s.accumulator += s.deltaTime;
}

bool Time::BeginFixedStep() {
  TimeState& s = S();
  // The tolerance keeps float sums such as 0.1 + 0.1 from losing a step to rounding.
  const double step = s.fixedDeltaTime;
  if (s.accumulator + 1e-7 < step) return false;
  // The tolerance can admit a step that is a hair short, so the remainder is kept from going
  // negative.
  s.accumulator = std::max(s.accumulator - step, 0.0);
  s.fixedTime += step;
  s.inFixedStep = true;
  return true;
}

void Time::EndFixedStep() { S().inFixedStep = false; }

void Time::MarkLevelLoaded() { S().levelLoadTime = S().time; }

}  // namespace fv::platform
