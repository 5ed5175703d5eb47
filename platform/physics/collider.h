#pragma once
// 3D colliders: the shapes physics queries hit and bodies collide with. A collider takes its
// object's world pose and scale; its own values (center, size, radius) are as authored, in
// the object's local space. An enabled collider on an active object is in the world; a
// disabled one is not (and its bounds are empty). A collider on an object with a
// `Rigidbody`, or below one (the nearest above it), moves with that body as part of its
// shape. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics.h"

namespace fv::platform {

class Mesh;
class Rigidbody;
namespace detail {
struct ColliderNative;
class PhysicsWorld;
}  // namespace detail

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return m_IsTrigger; }
  void set_isTrigger(bool trigger);
  // The world-space box around the collider; empty while it is not in the world.
  Bounds bounds() const;
  // The nearest body on this object or an ancestor (null when none, or when that one is off).
  Rigidbody* attachedRigidbody() const;
  // A ray against this collider alone (same rules as `Physics::Raycast`).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

 protected:
  Collider();
  Collider(const Collider& other);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The shape changed: rebuilt at the next sync.
  void ShapeChanged();
  bool ReadColliderFields(const nlohmann::json& fields, std::string& error);

 private:
  friend class detail::PhysicsWorld;
  friend class Rigidbody;

  bool m_IsTrigger = false;
  std::unique_ptr<detail::ColliderNative> m_Native;
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(const BoxCollider& other) = default;

  const Vector3& center() const { return m_Center; }
  void set_center(const Vector3& center);
  // The full size in local units (1, 1, 1 by default).
  const Vector3& size() const { return m_Size; }
  void set_size(const Vector3& size);

  // Fields: "center", "size" ([x, y, z]), "isTrigger".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<BoxCollider>(); }

 private:
  Vector3 m_Center;
  Vector3 m_Size = Vector3::one();
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;
  SphereCollider(const SphereCollider& other) = default;

  const Vector3& center() const { return m_Center; }
  void set_center(const Vector3& center);
  // 0.5 by default; scaled by the largest axis of the object's scale.
  float radius() const { return m_Radius; }
  void set_radius(float radius);

  // Fields: "center", "radius", "isTrigger".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<SphereCollider>(); }

 private:
  Vector3 m_Center;
  float m_Radius = 0.5f;
};

class MeshCollider final : public Collider {
 public:
  MeshCollider() = default;
  MeshCollider(const MeshCollider& other) = default;

  // An asset, shared (not copied) by copies of the collider. Without a mesh the collider is
  // not in the world.
  Mesh* sharedMesh() const;
  void set_sharedMesh(Mesh* mesh);
  // Convex: the hull of the vertices (may be a trigger, may be on a moving body); otherwise
  // the triangles themselves.
  bool convex() const { return m_Convex; }
  void set_convex(bool convex);

  // Fields: "convex", "isTrigger" (the mesh is given by code).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<MeshCollider>(); }

 private:
  friend class detail::PhysicsWorld;
  Ref<Mesh> m_Mesh;
  bool m_Convex = false;
};

}  // namespace fv::platform
