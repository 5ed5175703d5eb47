#include "platform/core/random.h"

#include <cmath>
#include <random>


namespace fv::platform {

void RandomSource::InitState(std::int32_t seed) {
  m_State.s0 = static_cast<std::uint32_t>(seed);
  m_State.s1 = m_State.s0 * 1812433253u + 1u;
  m_State.s2 = m_State.s1 * 1812433253u + 1u;
  m_State.s3 = m_State.s2 * 1812433253u + 1u;
}

void RandomSource::set_state(const RandomState& state) {
  m_State = state;
  // An all-zero state would yield zeros for ever.
  if (m_State == RandomState{}) InitState(0);
}

std::uint32_t RandomSource::NextUInt() {
  std::uint32_t t = m_State.s0 ^ (m_State.s0 << 11);
  m_State.s0 = m_State.s1;
  m_State.s1 = m_State.s2;
  m_State.s2 = m_State.s3;
  m_State.s3 = m_State.s3 ^ (m_State.s3 >> 19) ^ t ^ (t >> 8);
  return m_State.s3;
}

float RandomSource::value() {
  // 23 bits over 2^23 - 1 steps: both 0 and 1 are reachable, every step exact in a float.
  return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float RandomSource::Range(float min, float max) { return min + (max - min) * value(); }

int RandomSource::Range(int min, int max) {
  if (min == max) return min;
  const bool reversed = max < min;
  const std::int64_t low = reversed ? static_cast<std::int64_t>(max) + 1 : min;
  const auto span = static_cast<std::uint64_t>((reversed ? static_cast<std::int64_t>(min) + 1 : max) - low);
  // Multiply-shift instead of a modulo: no division, and no bias towards low values beyond
  // one part in 2^32 / span.
  const std::uint64_t offset = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int>(low + static_cast<std::int64_t>(offset));
}

Vector2 RandomSource::insideUnitCircle() {
  // Polar form: the square root of the radius draw spreads points evenly over the area.
  const float radius = std::sqrt(value());
  const float angle = value() * 2.0f * Mathf::PI;
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

namespace {
RandomSource& Shared() {
  static RandomSource source(static_cast<std::int32_t>(std::random_device{}()));
  return source;
}
}  // namespace

void Random::InitState(std::int32_t seed) { Shared().InitState(seed); }
RandomState Random::state() { return Shared().state(); }
void Random::set_state(const RandomState& state) { Shared().set_state(state); }
float Random::value() { return Shared().value(); }
float Random::Range(float min, float max) { return Shared().Range(min, max); }
int Random::Range(int min, int max) { return Shared().Range(min, max); }
Vector2 Random::insideUnitCircle() { return Shared().insideUnitCircle(); }

}  // namespace fv::platform
