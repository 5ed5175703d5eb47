#include "platform/math/vector2.h"

#include <cstdio>
#include <stdexcept>

#include "platform/math/vector_smooth_damp_private.h"

namespace fv::platform {

float Vector2::operator[](int index) const {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    default:
      throw std::out_of_range("Invalid Vector2 index!");
  }
}

float& Vector2::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    default:
      throw std::out_of_range("Invalid Vector2 index!");
  }
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target,
                             float maxDistanceDelta) {
  const Vector2 to = target - current;
  const float sqDist = to.sqrMagnitude();
  if (sqDist == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  const float dist = Mathf::Sqrt(sqDist);
  return current + to / dist * maxDistanceDelta;
}

Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& inNormal) {
  const float factor = -2.0f * Dot(inNormal, inDirection);
  return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y};
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
  const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
  const float unsignedAngle = Angle(from, to);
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
