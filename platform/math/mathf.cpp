/*
 * Implements the scalar helpers that need more than one expression: rounding, angle and range
 * wrapping, smoothing, powers of two and colour transfer curves. The conversions to int share one
 * range check, and the angle functions build on DeltaAngle, which builds on Repeat. Nothing is
 * stored between calls; SmoothDamp keeps its velocity in the caller's variable.
 */
#include "platform/math/mathf.h"

#include <climits>

namespace fv::platform {

namespace {
// The engine converts with x86's truncating instruction: anything it cannot represent
// (NaN, out of range) becomes INT_MIN. Doing the same keeps the conversion defined here.
int ToIntLikeEngine(double value) {
  // Written as a negated range test so that NaN, which fails every comparison, also lands here.
  // Double holds INT_MAX exactly, whereas float would round it up.
  if (!(value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX))) {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

double RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff > 0.5) return floor + 1.0;
  if (diff < 0.5) return floor;
  // An exact tie: 2.5 has the even floor 2 and stays there, while -2.5 has the floor -3 and goes
  // up to -2.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}
}  // namespace

float Mathf::Round(float f) {
  // Infinity minus its own floor is NaN, so non-finite values skip the tie logic.
  if (!std::isfinite(f)) return f;
  return static_cast<float>(RoundHalfEven(f));
}

int Mathf::FloorToInt(float f) {
  return ToIntLikeEngine(std::floor(static_cast<double>(f)));
}
int Mathf::CeilToInt(float f) {
  return ToIntLikeEngine(std::ceil(static_cast<double>(f)));
}
int Mathf::RoundToInt(float f) {
  if (!std::isfinite(f)) return INT_MIN;
  return ToIntLikeEngine(RoundHalfEven(f));
}

float Mathf::Repeat(float t, float length) {
  // Floor makes negative input wrap upward: Repeat(-30, 360) is -30 + 360 = 330. The clamp catches
  // rounding that would land just outside the range.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // With length 3, t = 4 gives 3 - |4 - 3| = 2, already on the way back.
  return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, so the short way is -20. Exactly 180 stays
  // positive.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
  // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  // Landing on the target when it is within reach prevents stepping past it and back on later
  // calls.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // Aims at the nearest equivalent of the target: from 350 to 10 by 5 it moves toward 370 and
  // returns 355.
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The weight 3t² - 2t³ has zero slope at both ends; t = 0.25 gives 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  // A critically damped spring integrated with a Taylor approximation of exp(-omega * dt).
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees is what enforces maxSpeed; the target is then moved to
  // match, so the real one is kept in originalTarget.
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the real target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    // Output equals the target here, so this clears the velocity and the next call starts at rest.
    currentVelocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
  // Re-expresses the target within 180 degrees of current so that the spring takes the short way
  // round.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

bool Mathf::Approximately(float a, float b) {
  // The comparison is strict, so without the absolute floor two zeros would not count as equal.
  return std::fabs(b - a) < Max(0.000001f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

int Mathf::NextPowerOfTwo(int value) {
  if (value <= 1) return 1;
  // Subtracting one first keeps exact powers: 8 becomes 7 and returns to 8, while 9 becomes 8,
  // fills to 15 and gives 16.
  unsigned v = static_cast<unsigned>(value) - 1u;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  // Above 2^30 the next power does not fit an int, and INT_MIN reports that; ClosestPowerOfTwo
  // tests for it.
  return v >= static_cast<unsigned>(INT_MAX) ? INT_MIN : static_cast<int>(v + 1u);
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 1) return 1;
  const int next = NextPowerOfTwo(value);
  if (next == INT_MIN) return 1 << 30;
  const int prev = next >> 1;
  // A tie goes up: 6 is 2 away from both 4 and 8 and gives 8, while 5 gives 4.
  return (value - prev) < (next - value) ? prev : next;
}

float Mathf::GammaToLinearSpace(float value) {
  if (value <= 0.04045f) return value / 12.92f;
  if (value < 1.0f) return std::pow((value + 0.055f) / 1.055f, 2.4f);
  // From 1 upward a plain power replaces the sRGB segment, so HDR values keep growing; both forms
  // give 1 at 1.
  return std::pow(value, 2.2f);
}

float Mathf::LinearToGammaSpace(float value) {
  // Negative input becomes 0 here, whereas GammaToLinearSpace scales it linearly, so negatives do
  // not survive a round trip.
  if (value <= 0.0f) return 0.0f;
  if (value <= 0.0031308f) return 12.92f * value;
  if (value < 1.0f) return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
  return std::pow(value, 0.45454545f);
}

}  // namespace fv::platform
