#pragma once
// Bounds: an axis-aligned box stored as centre and extents (half the size). Contains and
// Intersects include the faces. Any thread.

#include <string>

#include "platform/math/vector3.h"

namespace fv::platform {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // Takes the full size, as the engine's constructor does.
  constexpr Bounds(const Vector3& center_, const Vector3& size)
      : center(center_), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  void set_size(const Vector3& s) { extents = s * 0.5f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void set_min(const Vector3& m) { SetMinMax(m, max()); }
  void set_max(const Vector3& m) { SetMinMax(min(), m); }
  void SetMinMax(const Vector3& min, const Vector3& max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }

  // Grows the box to take in the point (or the other box).
  void Encapsulate(const Vector3& point) {
    SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
  }
  void Encapsulate(const Bounds& other) {
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
  }
  // Grows the size by `amount` on every axis (the extents by half of it).
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  void Expand(const Vector3& amount) { extents += amount * 0.5f; }

  constexpr bool Contains(const Vector3& p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  constexpr bool Intersects(const Bounds& other) const {
    const Vector3 lo = min(), hi = max(), olo = other.min(), ohi = other.max();
    return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z &&
           hi.z >= olo.z;
  }
  // The point of the box nearest to `p` (p itself when inside).
  constexpr Vector3 ClosestPoint(const Vector3& p) const {
    return Vector3::Max(min(), Vector3::Min(max(), p));
  }
  // Squared distance from the box to `p`; 0 inside.
  constexpr float SqrDistance(const Vector3& p) const {
    return (ClosestPoint(p) - p).sqrMagnitude();
  }

  // "Center: (x, y, z), Extents: (x, y, z)", the engine's default text form.
  std::string ToString() const;

  // Approximate, as the vectors compare.
  friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
  }
};

}  // namespace fv::platform
