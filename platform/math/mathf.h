#pragma once
// Mathf: the engine's scalar helpers, with the engine's edge cases (Sign(0) is 1, rounding
// to the nearest even integer on ties, Lerp clamping t, InverseLerp of an empty range is 0).
// Pure functions; any thread.

#include <cmath>
#include <limits>

namespace fv::platform {

class Mathf {
 public:
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
  static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
  static constexpr float Rad2Deg = 1.0f / Deg2Rad;
  // The smallest positive float (denormals are kept on our targets).
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

  static float Abs(float f) { return std::fabs(f); }
  static int Abs(int v) { return v < 0 ? -v : v; }
  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  static constexpr int Min(int a, int b) { return a < b ? a : b; }
  static constexpr int Max(int a, int b) { return a > b ? a : b; }
  static float Sqrt(float f) { return std::sqrt(f); }
  static float Pow(float f, float p) { return std::pow(f, p); }
  static float Exp(float p) { return std::exp(p); }
  static float Log(float f) { return std::log(f); }
  static float Log(float f, float base) { return std::log(f) / std::log(base); }
  static float Log10(float f) { return std::log10(f); }
  static float Sin(float f) { return std::sin(f); }
  static float Cos(float f) { return std::cos(f); }
  static float Tan(float f) { return std::tan(f); }
  static float Asin(float f) { return std::asin(f); }
  static float Acos(float f) { return std::acos(f); }
  static float Atan(float f) { return std::atan(f); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }
  static float Floor(float f) { return std::floor(f); }
  static float Ceil(float f) { return std::ceil(f); }
  // Nearest integer; a tie goes to the even neighbour (2.5 -> 2, 3.5 -> 4).
  static float Round(float f);

  // Out-of-range values and NaN give INT_MIN, as the engine's float-to-int conversion does.
  static int FloorToInt(float f);
  static int CeilToInt(float f);
  static int RoundToInt(float f);

  // 1 for zero and positive values, -1 for negative ones.
  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

  static constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
  static constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }
  // Lerp between angles in degrees along the shorter way round.
  static float LerpAngle(float a, float b, float t);

  // Moves `current` toward `target` by at most `maxDelta` (a negative delta moves away).
  static float MoveTowards(float current, float target, float maxDelta);
  static float MoveTowardsAngle(float current, float target, float maxDelta);

  // Hermite smoothing between 0 and 1 at the ends of [from, to].
  static float SmoothStep(float from, float to, float t);

  // Critically damped spring toward `target` reaching it in about `smoothTime` seconds.
  // `currentVelocity` is the caller's state between calls; `deltaTime` is the frame's step
  // (a step of zero or less leaves everything as it is).
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                          float maxSpeed, float deltaTime);
  static float SmoothDampAngle(float current, float target, float& currentVelocity,
                               float smoothTime, float maxSpeed, float deltaTime);

  // t wrapped into [0, length].
  static float Repeat(float t, float length);
  // t bouncing between 0 and length.
  static float PingPong(float t, float length);
  // Shortest signed difference between two angles in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target);

  // Equal within a relative tolerance of 1e-6 (and an absolute floor of 8 * Epsilon).
  static bool Approximately(float a, float b);

  static bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  static int NextPowerOfTwo(int value);
  static int ClosestPowerOfTwo(int value);

  static float GammaToLinearSpace(float value);
  static float LinearToGammaSpace(float value);
};

}  // namespace fv::platform
