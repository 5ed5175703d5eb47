#pragma once
// Quaternion: a rotation in the engine's space (left-handed, y up, z forward; a positive
// angle about an axis turns clockwise when looking along the axis). Euler angles are in
// degrees and applied z first, then x, then y; eulerAngles reads them back in [0, 360).
// Two rotations are equal when their dot product exceeds 1 - 1e-6. Any thread.
//
// Unlike the engine, a default-constructed Quaternion is the identity, not all zeros: a
// zero quaternion is no rotation at all and only ever shows up as a bug.

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/math/vector3.h"

namespace fv::platform {

struct Quaternion {
  static constexpr float kEpsilon = 0.000001f;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  explicit constexpr Quaternion(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}

  static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  glm::quat ToGlm() const { return glm::quat(w, x, y, z); }

  // Component by index (0 = x .. 3 = w); any other index throws std::out_of_range.
  float operator[](int index) const;
  float& operator[](int index);
  void Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
  }

  // Degrees in [0, 360) per axis, such that Euler(eulerAngles()) is this rotation. At the
  // poles (x = 90 or 270) the z turn is folded into y.
  Vector3 eulerAngles() const;
  void set_eulerAngles(const Vector3& euler) { *this = Euler(euler); }
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }

  // The rotation of z degrees about z, then x about x, then y about y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
  // `angle` degrees about `axis` (normalized here); a zero axis gives the identity.
  static Quaternion AngleAxis(float angle, const Vector3& axis);
  void ToAngleAxis(float& angle, Vector3& axis) const;
  // The rotation whose forward is `forward` and whose up is as close to `upwards` as it can
  // be. A zero forward logs "Look rotation viewing vector is zero" and gives the identity;
  // a forward along `upwards` gives the shortest turn from z to forward.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up());
  void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up()) {
    *this = LookRotation(view, up);
  }
  // The shortest rotation taking the direction `from` to `to`; zero vectors give the identity.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  void SetFromToRotation(const Vector3& from, const Vector3& to) {
    *this = FromToRotation(from, to);
  }
  static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
  // Spherical interpolation along the shorter arc; t clamped to [0, 1].
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Normalized linear interpolation along the shorter arc; t clamped to [0, 1].
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Turns `from` toward `to` by at most maxDegreesDelta.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to,
                                  float maxDegreesDelta);
  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees (0..180) between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);
  // Unit length; a quaternion of (almost) zero length becomes the identity.
  static Quaternion Normalize(const Quaternion& q);

  // "(x, y, z, w)" with five decimals, the engine's default text form.
  std::string ToString() const;

  // Applies b first, then a.
  friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }
  // The point rotated (expects a unit quaternion, as the engine does). This is the engine's
  // rotation-matrix product regrouped as v + 2w(u x v) + 2u x (u x v), u = (x, y, z): the
  // same polynomial for any quaternion, with fewer operations.
  friend constexpr Vector3 operator*(const Quaternion& q, const Vector3& p) {
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 uv = Vector3::Cross(u, p);
    const Vector3 uuv = Vector3::Cross(u, uv);
    return p + (uv * q.w + uuv) * 2.0f;
  }
  // Same rotation when the dot product exceeds 1 - kEpsilon (q and -q do not compare equal,
  // as in the engine).
  friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
    return Dot(a, b) > 1.0f - kEpsilon;
  }
  bool Equals(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

}  // namespace fv::platform
