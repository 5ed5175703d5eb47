#pragma once
// A half-line from `origin` along a unit `direction`, and a plane as normal · p + distance = 0.
// Plain values; any thread.

#include "platform/math/vector3.h"

namespace fv::platform {

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::forward();

  Ray() = default;
  // The direction is normalized (a zero direction stays zero and hits nothing).
  Ray(const Vector3& origin, const Vector3& direction) : origin(origin), direction(direction.normalized()) {}

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
  Vector3 normal = Vector3::up();
  float distance = 0.0f;

  Plane() = default;
  // Through `point`, facing `normal` (normalized).
  Plane(const Vector3& inNormal, const Vector3& point)
      : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, point)) {}
  Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

  // Signed: positive on the side the normal points to.
  float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }
  bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
  // Where the ray meets the plane: true with `enter` set for a hit in front of the origin;
  // false for a parallel ray (enter 0) or a plane behind it (enter negative).
  bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace fv::platform
