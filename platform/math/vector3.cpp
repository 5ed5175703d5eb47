/*
 * Implements the larger 3D operations: turning one vector toward another, projection, angles and
 * building a perpendicular pair. SlerpUnclamped and RotateTowards both split their inputs into
 * length and unit direction, change the two separately and let TurnToward do the rotation; vectors
 * too short to have a direction fall back to straight-line movement. ProjectOnPlane and
 * OrthoNormalize rest on Project.
 */
#include "platform/math/vector3.h"

#include <cstdio>
#include <stdexcept>

#include "platform/math/vector_ops_private.h"

namespace fv::platform {

namespace {
constexpr float Vector3::*kComponents[] = {&Vector3::x, &Vector3::y, &Vector3::z};
}  // namespace

float Vector3::operator[](int index) const {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Vector3 index!");
}

float& Vector3::operator[](int index) {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Vector3 index!");
}

namespace {
// Some unit vector perpendicular to the unit vector `dir`.
Vector3 AnyPerpendicular(const Vector3& dir) {
  Vector3 axis = Vector3::Cross(dir, Vector3::right());
  // The cross product with right vanishes when dir runs along the x axis, so up takes over there;
  // otherwise normalized() would return zero.
  if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(dir, Vector3::up());
  return axis.normalized();
}

// The unit vector dirA turned toward dirB by `angle` radians, in the plane of the two.
Vector3 TurnToward(const Vector3& dirA, const Vector3& dirB, float dot, float angle) {
  // Removing the part of dirB along dirA leaves the direction of the turn. For opposite vectors
  // nothing is left, since dirB - dirA * -1 is zero, and an arbitrary perpendicular has to choose
  // the plane.
  Vector3 ortho = dirB - dirA * dot;
  if (ortho.sqrMagnitude() < 1e-12f) ortho = AnyPerpendicular(dirA);
  ortho = ortho.normalized();
  return dirA * Mathf::Cos(angle) + ortho * Mathf::Sin(angle);
}
}  // namespace

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  const float lenA = a.magnitude();
  const float lenB = b.magnitude();
  if (lenA < kEpsilon || lenB < kEpsilon) return LerpUnclamped(a, b, t);
  const Vector3 dirA = a / lenA;
  const Vector3 dirB = b / lenB;
  const float dot = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
  const float length = Mathf::LerpUnclamped(lenA, lenB, t);
  // Nearly parallel directions leave almost nothing for TurnToward's perpendicular, so a
  // normalized straight blend stands in for the arc.
  if (dot > 1.0f - 1e-6f) return LerpUnclamped(dirA, dirB, t).normalized() * length;
  // With a = (2, 0, 0), b = (0, 4, 0) and t = 0.5, the length is 3 and the turn 45 degrees, giving
  // about (2.12, 2.12, 0).
  return TurnToward(dirA, dirB, dot, Mathf::Acos(dot) * t) * length;
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target,
                             float maxDistanceDelta) {
  return detail::MoveTowardsVector(current, target, maxDistanceDelta);
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  const float lenA = current.magnitude();
  const float lenB = target.magnitude();
  if (lenA < kEpsilon || lenB < kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
  const Vector3 dirA = current / lenA;
  const Vector3 dirB = target / lenB;
  const float dot = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
  const float angle = Mathf::Acos(dot);
  const float length = Mathf::MoveTowards(lenA, lenB, maxMagnitudeDelta);
  // Landing exactly on dirB prevents overshoot. A negative maxRadiansDelta never passes this test,
  // so it turns current away from target.
  if (angle <= maxRadiansDelta) return dirB * length;
  return TurnToward(dirA, dirB, dot, maxRadiansDelta) * length;
}

Vector3 Vector3::Project(const Vector3& vector, const Vector3& onNormal) {
  const float sqrMag = Dot(onNormal, onNormal);
  if (sqrMag < Mathf::Epsilon) return zero();
  // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2, 0,
  // 0) is 6 / 4 = 1.5 times onNormal, or (3, 0, 0).
  return onNormal * (Dot(vector, onNormal) / sqrMag);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
  return vector - Project(vector, planeNormal);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  const float sqrMag = v.sqrMagnitude();
  if (sqrMag > maxLength * maxLength) return v / Mathf::Sqrt(sqrMag) * maxLength;
  return v;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  normal = normal.magnitude() > kEpsilon ? normal.normalized() : right();
  tangent = ProjectOnPlane(tangent, normal);
  // A tangent that is zero or parallel to normal has nothing left after projection.
  // AnyPerpendicular then needs a unit normal, which is why normal is settled first.
  tangent = tangent.magnitude() > kEpsilon ? tangent.normalized() : AnyPerpendicular(normal);
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  return detail::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed,
                                  deltaTime);
}

std::string Vector3::ToString() const {
  char buffer[192];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(z));
  return buffer;
}

}  // namespace fv::platform
