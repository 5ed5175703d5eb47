#pragma once
// Transform: the component every scene object has, holding its local position, rotation and
// scale. The hierarchy (parent, ordered children) lives on the scene object; the transform
// reads it. The transform cannot be removed or destroyed on its own; it goes with its object.

#include <cstddef>

#include "platform/core/component.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace fv::platform {

class Transform final : public Component {
 public:
  // Local values, relative to the parent (to the world for a root object).
  const Vector3& localPosition() const { return m_LocalPosition; }
  void set_localPosition(const Vector3& position) { m_LocalPosition = position; }
  const Quaternion& localRotation() const { return m_LocalRotation; }
  void set_localRotation(const Quaternion& rotation) { m_LocalRotation = rotation; }
  const Vector3& localScale() const { return m_LocalScale; }
  void set_localScale(const Vector3& scale) { m_LocalScale = scale; }

  // The parent's transform, or null for a root object.
  Transform* parent() const;
  std::size_t childCount() const;
  // Null for an index out of range.
  Transform* GetChild(std::size_t index) const;
  // The transform at `path` below this one (see `SceneObject::FindChild`).
  Transform* Find(std::string_view path) const;
  Transform* root() const;

 private:
  friend class SceneObject;
  Transform() = default;

  Vector3 m_LocalPosition = Vector3::zero();
  Quaternion m_LocalRotation = Quaternion::identity();
  Vector3 m_LocalScale = Vector3::one();
};

}  // namespace fv::platform
