#pragma once
// Vector3: a 3D point or direction in the engine's space (left-handed: x right, y up,
// z forward). Equality is within 1e-5; a vector shorter than 1e-5 normalizes to zero; Lerp
// clamps t. A plain value; any thread.

#include <cmath>
#include <glm/vec3.hpp>
#include <string>

#include "platform/math/mathf.h"
#include "platform/math/vector2.h"

namespace fv::platform {

struct Vector3 {
  static constexpr float kEpsilon = 0.00001f;
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  // The engine converts implicitly between 2D and 3D vectors (z dropped or zero).
  constexpr Vector3(const Vector2& v)
      : x(v.x), y(v.y), z(0.0f) {}                       // NOLINT(google-explicit-constructor)
  constexpr operator Vector2() const { return {x, y}; }  // NOLINT(google-explicit-constructor)
  explicit constexpr Vector3(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}

  static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
  static constexpr Vector3 positiveInfinity() {
    return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
  }
  static constexpr Vector3 negativeInfinity() {
    return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  }

  constexpr glm::vec3 ToGlm() const { return {x, y, z}; }

  // Component by index (0 = x, 1 = y, 2 = z); any other index throws std::out_of_range.
  float operator[](int index) const;
  float& operator[](int index);
  void Set(float newX, float newY, float newZ) {
    x = newX;
    y = newY;
    z = newZ;
  }

  // Summed in double so that huge components do not overflow to infinity.
  float magnitude() const {
    return static_cast<float>(std::sqrt(double{x} * x + double{y} * y + double{z} * z));
  }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const { return Normalize(*this); }
  // Scales to length 1; a vector shorter than kEpsilon becomes zero.
  void Normalize() { *this = Normalize(*this); }
  void Scale(const Vector3& s) {
    x *= s.x;
    y *= s.y;
    z *= s.z;
  }

  static Vector3 Normalize(const Vector3& v) {
    const float mag = v.magnitude();
    if (mag > kEpsilon) return {v.x / mag, v.y / mag, v.z / mag};
    return zero();
  }
  static constexpr float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  // Cross(right, up) is forward: the engine's left-handed space with the usual formula.
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  // Spherical interpolation: the direction turns along the great circle while the length
  // goes linearly from |a| to |b|. t is clamped to [0, 1].
  static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
  static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
  // Moves toward `target` by at most maxDistanceDelta (a negative delta moves away).
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
  // Turns `current` toward `target` by at most maxRadiansDelta and changes its length by at
  // most maxMagnitudeDelta.
  static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta);
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  // Projection onto the line of onNormal; zero when onNormal is (nearly) zero.
  static Vector3 Project(const Vector3& vector, const Vector3& onNormal);
  static Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal);
  // Mirror of inDirection off the plane with normal inNormal (expected normalized).
  static constexpr Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    const float factor = -2.0f * Dot(inNormal, inDirection);
    return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y,
            factor * inNormal.z + inDirection.z};
  }
  // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
  static float Angle(const Vector3& from, const Vector3& to);
  // Angle in degrees from `from` to `to`, signed by the side of `axis` the turn goes round
  // (clockwise when looking along axis is positive).
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  // Makes normal unit length and tangent unit length and perpendicular to it.
  static void OrthoNormalize(Vector3& normal, Vector3& tangent);
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime);

  // "(x, y, z)" with two decimals, the engine's default text form.
  std::string ToString() const;

  friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(const Vector3& a, float d) {
    return {a.x * d, a.y * d, a.z * d};
  }
  friend constexpr Vector3 operator*(float d, const Vector3& a) {
    return {a.x * d, a.y * d, a.z * d};
  }
  friend constexpr Vector3 operator/(const Vector3& a, float d) {
    return {a.x / d, a.y / d, a.z / d};
  }
  Vector3& operator+=(const Vector3& b) { return *this = *this + b; }
  Vector3& operator-=(const Vector3& b) { return *this = *this - b; }
  Vector3& operator*=(float d) { return *this = *this * d; }
  Vector3& operator/=(float d) { return *this = *this / d; }
  // Equal when the difference is shorter than kEpsilon (the engine's approximate equality).
  friend constexpr bool operator==(const Vector3& a, const Vector3& b) {
    return (a - b).sqrMagnitude() < kEpsilon * kEpsilon;
  }
  // Exact, component by component (the engine's Equals).
  bool Equals(const Vector3& other) const { return x == other.x && y == other.y && z == other.z; }
};

}  // namespace fv::platform
