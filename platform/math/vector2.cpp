/*
 * Computes reflection, angles, length limits and text for 2D vectors, and hands indexing,
 * MoveTowards and SmoothDamp to templates shared with other vector types. SignedAngle builds on
 * Angle and adds only the side of the turn. Nothing is remembered between calls: SmoothDamp's
 * velocity lives in the caller's variable, which has to be passed back in on the next step.
 */
#include "platform/math/vector2.h"

#include <cstdio>
#include <stdexcept>

#include "platform/math/vector_ops_private.h"

namespace fv::platform {

namespace {
constexpr float Vector2::*kComponents[] = {&Vector2::x, &Vector2::y};
}  // namespace

float Vector2::operator[](int index) const {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Vector2 index!");
}

float& Vector2::operator[](int index) {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Vector2 index!");
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target,
                             float maxDistanceDelta) {
  return detail::MoveTowardsVector(current, target, maxDistanceDelta);
}

Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& inNormal) {
  // The result is a mirror image only for a unit inNormal: (1, -1) off (0, 1) gives factor 2 and
  // (1, 1).
  const float factor = -2.0f * Dot(inNormal, inDirection);
  return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y};
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
  const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  // Rounding can push the quotient just past 1, where the arccosine is undefined.
  const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
  const float unsignedAngle = Angle(from, to);
  // The 2D cross product is positive for a counter-clockwise turn: (1, 0) to (0, 1) gives 1, hence
  // +90.
  return unsignedAngle * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
  const float sqrMag = v.sqrMagnitude();
  if (sqrMag > maxLength * maxLength) {
    const float mag = Mathf::Sqrt(sqrMag);
    return {v.x / mag * maxLength, v.y / mag * maxLength};
  }
  return v;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  return detail::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed,
                                  deltaTime);
}

std::string Vector2::ToString() const {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f)", static_cast<double>(x),
                static_cast<double>(y));
  return buffer;
}

}  // namespace fv::platform
