#pragma once
// Rect: an axis-aligned 2D rectangle stored as its minimum corner (x, y) and its size.
// Setting an edge (set_xMin ...) keeps the opposite edge where it is. Contains includes the
// minimum edges and excludes the maximum ones; Overlaps needs the interiors to meet (touching
// edges do not count). Any thread.

#include <string>

#include "platform/math/mathf.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_)
      : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(const Vector2& position, const Vector2& size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect zero() { return {}; }
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  constexpr Vector2 position() const { return {x, y}; }
  void set_position(const Vector2& p) {
    x = p.x;
    y = p.y;
  }
  constexpr Vector2 size() const { return {width, height}; }
  void set_size(const Vector2& s) {
    width = s.x;
    height = s.y;
  }
  constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  // Moves the rectangle so its centre is `c`; the size stays.
  void set_center(const Vector2& c) {
    x = c.x - width / 2.0f;
    y = c.y - height / 2.0f;
  }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }
  void set_min(const Vector2& m) {
    set_xMin(m.x);
    set_yMin(m.y);
  }
  void set_max(const Vector2& m) {
    set_xMax(m.x);
    set_yMax(m.y);
  }

  // The stored edges: with a negative width xMax is left of xMin (Normalized() orders them).
  constexpr float xMin() const { return x; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMin() const { return y; }
  constexpr float yMax() const { return y + height; }
  void set_xMin(float value) {
    const float oldXMax = x + width;
    x = value;
    width = oldXMax - x;
  }
  void set_yMin(float value) {
    const float oldYMax = y + height;
    y = value;
    height = oldYMax - y;
  }
  void set_xMax(float value) { width = value - x; }
  void set_yMax(float value) { height = value - y; }
  void Set(float newX, float newY, float newWidth, float newHeight) {
    *this = {newX, newY, newWidth, newHeight};
  }

  // Inside when x <= p.x < x + width and likewise for y. With allowInverse a rectangle of
  // negative size is taken as the rectangle it spans.
  constexpr bool Contains(const Vector2& p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  constexpr bool Contains(const Vector3& p) const { return Contains(Vector2(p.x, p.y)); }
  constexpr bool Contains(const Vector3& p, bool allowInverse) const {
    return allowInverse ? Normalized().Contains(Vector2(p.x, p.y)) : Contains(p);
  }
  // The interiors meet; with allowInverse negative sizes are normalized first.
  constexpr bool Overlaps(const Rect& other) const {
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
           other.yMin() < yMax();
  }
  constexpr bool Overlaps(const Rect& other, bool allowInverse) const {
    return allowInverse ? Normalized().Overlaps(other.Normalized()) : Overlaps(other);
  }
  // The same area with non-negative width and height.
  constexpr Rect Normalized() const {
    return MinMaxRect(Mathf::Min(x, x + width), Mathf::Min(y, y + height), Mathf::Max(x, x + width),
                      Mathf::Max(y, y + height));
  }

  // The point at normalized coordinates (0..1 each, clamped) inside the rectangle.
  static constexpr Vector2 NormalizedToPoint(const Rect& r, const Vector2& n) {
    return {Mathf::Lerp(r.x, r.x + r.width, n.x), Mathf::Lerp(r.y, r.y + r.height, n.y)};
  }
  static constexpr Vector2 PointToNormalized(const Rect& r, const Vector2& p) {
    return {Mathf::InverseLerp(r.x, r.x + r.width, p.x),
            Mathf::InverseLerp(r.y, r.y + r.height, p.y)};
  }

  // "(x:0.00, y:0.00, width:0.00, height:0.00)", the engine's default text form.
  std::string ToString() const;

  // Exact, as the engine compares rectangles.
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace fv::platform
