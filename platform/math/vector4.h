/*
 * Defines a four-float value with inline arithmetic, interpolation and conversion to and from 2D,
 * 3D and glm vectors. The in-place Normalize, Scale and compound operators build their result with
 * the static or binary forms and then assign it, so a rule such as the zero result for short
 * vectors is kept in one place. Lengths and distances count w like the other three components.
 */
#pragma once
// Vector4: four floats (homogeneous points, shader-style parameters) with the engine's rules
// (equality within 1e-5, a vector shorter than 1e-5 normalizes to zero). Any thread.

#include <cmath>
#include <glm/vec4.hpp>
#include <string>

#include "platform/math/mathf.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {

struct Vector4 {
  static constexpr float kEpsilon = 0.00001f;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // w becomes 0 here, which a 4x4 matrix treats as a direction without translation; a homogeneous
  // point must pass w = 1 itself.
  constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
  constexpr Vector4(float x_, float y_) : x(x_), y(y_), z(0.0f), w(0.0f) {}
  // The engine converts implicitly between vector sizes (missing components are zero).
  constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}   // NOLINT
  constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}  // NOLINT
  // w is dropped without a perspective divide: (2, 4, 6, 2) becomes (2, 4, 6), not (1, 2, 3). A
  // caller that needs the divide does it before converting.
  constexpr operator Vector3() const { return {x, y, z}; }                   // NOLINT
  constexpr operator Vector2() const { return {x, y}; }                      // NOLINT
  explicit constexpr Vector4(const glm::vec4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}

  static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Vector4 positiveInfinity() {
    return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
  }
  static constexpr Vector4 negativeInfinity() {
    return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity,
            Mathf::NegativeInfinity};
  }

  constexpr glm::vec4 ToGlm() const { return {x, y, z, w}; }

  // Component by index (0..3); any other index throws std::out_of_range.
  float operator[](int index) const;
  float& operator[](int index);
  void Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
  }

  // Summed in double so that huge components do not overflow to infinity.
  float magnitude() const {
    return static_cast<float>(
        std::sqrt(double{x} * x + double{y} * y + double{z} * z + double{w} * w));
  }
  // Stays in float, so components around 1e20 overflow to infinity here while magnitude() still
  // returns a finite value.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  Vector4 normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  // The two-argument call picks the static overload; its product is complete before the
  // assignment, so v.Scale(v) squares every component.
  void Scale(const Vector4& s) { *this = Scale(*this, s); }

  // Scales to length 1; a vector shorter than kEpsilon becomes zero.
  static Vector4 Normalize(const Vector4& v) {
    const float mag = v.magnitude();
    // A NaN length fails this comparison as well, so such a vector also comes back as zero.
    if (mag > kEpsilon) return v / mag;
    return zero();
  }
  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
  }
  // Distance is measured over all four components: from zero toward (3, 0, 0, 4) with a delta of 1
  // gives (0.6, 0, 0, 0.8).
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  // b need not be unit length, because Dot(b, b) divides its scale out: (3, 4, 0, 0) onto (2, 0,
  // 0, 0) gives (3, 0, 0, 0).
  static Vector4 Project(const Vector4& a, const Vector4& b) { return b * (Dot(a, b) / Dot(b, b)); }
  static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }
  static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
  }
  static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
  }

  // "(x, y, z, w)" with two decimals, the engine's default text form.
  std::string ToString() const;

  friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  }
  friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  }
  friend constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr Vector4 operator*(const Vector4& a, float d) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
  }
  friend constexpr Vector4 operator*(float d, const Vector4& a) { return a * d; }
  friend constexpr Vector4 operator/(const Vector4& a, float d) {
    return {a.x / d, a.y / d, a.z / d, a.w / d};
  }
  Vector4& operator+=(const Vector4& b) { return *this = *this + b; }
  Vector4& operator-=(const Vector4& b) { return *this = *this - b; }
  Vector4& operator*=(float d) { return *this = *this * d; }
  Vector4& operator/=(float d) { return *this = *this / d; }
  // Equal when the difference is shorter than kEpsilon (the engine's approximate equality).
  friend constexpr bool operator==(const Vector4& a, const Vector4& b) {
    // Comparing squares avoids a root: a difference of 0.000005 in one component gives 2.5e-11
    // against 1e-10 and counts as equal. The relation is not transitive, so it cannot serve as a
    // key comparison for hashing.
    return (a - b).sqrMagnitude() < kEpsilon * kEpsilon;
  }
  // Unlike ==, this holds for two equal infinities, whose difference is NaN and fails the
  // tolerance test.
  bool Equals(const Vector4& other) const {
    return x == other.x && y == other.y && z == other.z && w == other.w;
  }
};

}  // namespace fv::platform
