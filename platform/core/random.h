#pragma once
// The engine's seedable random source.
//
// `Random` is the engine's static source: main thread only, seeded from the system at first
// use unless `InitState` ran. The same seed gives the same sequence on every run and every
// machine (xorshift128; the four state words come from the seed by the classic
// 1812433253 multiplier chain). `RandomSource` is the same generator as a value, for code
// that wants a stream of its own (a worker, a test, a replay).

#include <cstdint>

#include "platform/math/vector2.h"

namespace fv::platform {

struct RandomState {
  std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  bool operator==(const RandomState&) const = default;
};

class RandomSource {
 public:
  explicit RandomSource(std::int32_t seed = 0) { InitState(seed); }

  void InitState(std::int32_t seed);
  RandomState state() const { return m_State; }
  void set_state(const RandomState& state);

  // The next raw 32-bit draw.
  std::uint32_t NextUInt();
  // A float in [0, 1], both ends included.
  float value();
  // A float in [min, max], both ends included (a reversed range works the same way).
  float Range(float min, float max);
  // An int in [min, max): max excluded. `min` when the range is empty; a reversed range
  // gives (max, min].
  int Range(int min, int max);
  // A point inside or on the circle of radius 1 around the origin, uniform over the area.
  // Takes exactly two draws.
  Vector2 insideUnitCircle();

 private:
  RandomState m_State;
};

class Random {
 public:
  static void InitState(std::int32_t seed);
  static RandomState state();
  static void set_state(const RandomState& state);
  static float value();
  static float Range(float min, float max);
  static int Range(int min, int max);
  static Vector2 insideUnitCircle();
};

}  // namespace fv::platform
