#pragma once
// 2D colliders: boxes, circles and polygons in the object's x-y plane, scaled by its scale
// (a circle by the larger of x and y). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/vector2.h"
#include "platform/physics/physics_2d.h"

namespace fv::platform {

namespace detail {
struct Collider2DNative;
class PhysicsWorld2D;
}  // namespace detail

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  bool isTrigger() const { return m_IsTrigger; }
  void set_isTrigger(bool trigger);
  // Offset of the shape in the object's space.
  const Vector2& offset() const { return m_Offset; }
  void set_offset(const Vector2& offset);
  Rigidbody2D* attachedRigidbody() const;
  // Whether the world point lies inside the shape (false while not in the world).
  bool OverlapPoint(const Vector2& point) const;

 protected:
  Collider2D();
  Collider2D(const Collider2D& other);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ShapeChanged();
  bool ReadCommonFields(const nlohmann::json& fields, std::string_view type, std::string& error);

 private:
  friend class detail::PhysicsWorld2D;
  friend class Rigidbody2D;
  bool m_IsTrigger = false;
  Vector2 m_Offset;
  std::unique_ptr<detail::Collider2DNative> m_Native;
};

class BoxCollider2D final : public Collider2D {
 public:
  BoxCollider2D() = default;
  BoxCollider2D(const BoxCollider2D&) = default;
  const Vector2& size() const { return m_Size; }
  void set_size(const Vector2& size);
  // Fields: "size", "offset" ([x, y]), "isTrigger".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<BoxCollider2D>(); }

 private:
  Vector2 m_Size = Vector2::one();
};

class CircleCollider2D final : public Collider2D {
 public:
  CircleCollider2D() = default;
  CircleCollider2D(const CircleCollider2D&) = default;
  float radius() const { return m_Radius; }
  void set_radius(float radius);
  // Fields: "radius", "offset", "isTrigger".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<CircleCollider2D>(); }

 private:
  float m_Radius = 0.5f;
};

// Any simple polygon (convex or not): it is cut into triangles for the simulation.
class PolygonCollider2D final : public Collider2D {
 public:
  PolygonCollider2D();
  PolygonCollider2D(const PolygonCollider2D&) = default;
  const std::vector<Vector2>& points() const { return m_Points; }
  // Fewer than 3 points, or a non-finite one, is refused with an error line.
  void set_points(std::vector<Vector2> points);
  // Fields: "points" (a list of [x, y]), "offset", "isTrigger".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<PolygonCollider2D>(); }

 private:
  std::vector<Vector2> m_Points;
};

}  // namespace fv::platform
