#pragma once
// Vector2: a 2D point or direction with the engine's rules (equality within 1e-5, a vector
// shorter than 1e-5 normalizes to zero, Lerp clamping t). A plain value; any thread.

#include <cmath>
#include <glm/vec2.hpp>
#include <string>

#include "platform/math/mathf.h"

namespace fv::platform {

struct Vector2 {
  static constexpr float kEpsilon = 0.00001f;
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  explicit constexpr Vector2(const glm::vec2& v) : x(v.x), y(v.y) {}

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }
  static constexpr Vector2 up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 right() { return {1.0f, 0.0f}; }
  static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
  static constexpr Vector2 negativeInfinity() {
    return {Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  }

  constexpr glm::vec2 ToGlm() const { return {x, y}; }

  // Component by index (0 = x, 1 = y); any other index throws std::out_of_range.
  float operator[](int index) const;
  float& operator[](int index);
  void Set(float newX, float newY) {
    x = newX;
    y = newY;
  }

  // Summed in double so that huge components do not overflow to infinity.
  float magnitude() const { return static_cast<float>(std::sqrt(double{x} * x + double{y} * y)); }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const {
    Vector2 v = *this;
    v.Normalize();
    return v;
  }
  // Scales to length 1; a vector shorter than kEpsilon becomes zero.
  void Normalize() {
    const float mag = magnitude();
    if (mag > kEpsilon) {
      x /= mag;
      y /= mag;
    } else {
      x = y = 0.0f;
    }
  }
  void Scale(const Vector2& s) {
    x *= s.x;
    y *= s.y;
  }

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) {
    return {a.x * b.x, a.y * b.y};
  }
  static Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal);
  static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
  // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
  static float Angle(const Vector2& from, const Vector2& to);
  // Angle in degrees, positive counter-clockwise from `from` to `to`.
  static float SignedAngle(const Vector2& from, const Vector2& to);
  static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
  static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
  }
  static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
  }
  static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime);

  // "(x, y)" with two decimals, the engine's default text form.
  std::string ToString() const;

  friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
  }
  friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
  }
  friend constexpr Vector2 operator*(const Vector2& a, const Vector2& b) {
    return {a.x * b.x, a.y * b.y};
  }
  friend constexpr Vector2 operator/(const Vector2& a, const Vector2& b) {
    return {a.x / b.x, a.y / b.y};
  }
  friend constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
  friend constexpr Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
  friend constexpr Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
  friend constexpr Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
  Vector2& operator+=(const Vector2& b) { return *this = *this + b; }
  Vector2& operator-=(const Vector2& b) { return *this = *this - b; }
  Vector2& operator*=(float d) { return *this = *this * d; }
  Vector2& operator/=(float d) { return *this = *this / d; }
  // Equal when the difference is shorter than kEpsilon (the engine's approximate equality).
  friend constexpr bool operator==(const Vector2& a, const Vector2& b) {
    return (a - b).sqrMagnitude() < kEpsilon * kEpsilon;
  }
  // Exact, component by component (the engine's Equals).
  bool Equals(const Vector2& other) const { return x == other.x && y == other.y; }
};

}  // namespace fv::platform
