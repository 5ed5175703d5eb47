#pragma once
// Transform: the component every scene object has, holding its local position, rotation and
// scale, and the world-space view of them. The hierarchy (parent, ordered children) lives on
// the scene object; the transform reads it. The transform cannot be removed or destroyed on
// its own; it goes with its object.
//
// World values are worked out from the chain of parents when first asked and kept until a
// local value of this transform or one above it changes, or the object moves in the
// hierarchy (each change marks the transforms below it stale; reads recompute only what is
// stale). Conventions are the engine's: left-handed, y up, z forward; Euler angles in
// degrees applied z, x, y and read in [0, 360). Main thread only.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/pose.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace fv::platform {

// The frame a rotation or translation is given in (the engine's numbering).
enum class Space : int { World = 0, Self = 1 };

// Interface objects use a subclass (`RectTransform`, platform/ui); adding one to an object
// replaces its transform in place (see `SceneObject::AddComponent`).
class Transform : public Component {
 public:
  // Local values, relative to the parent (to the world for a root object). Rotations are
  // stored normalized. A value with a NaN or infinite component is refused with an error
  // line ("transform.position assign attempt for '<name>' is not valid. ..."), as the engine
  // does, so one bad script value cannot poison a whole hierarchy.
  const Vector3& localPosition() const { return m_Local.position; }
  void set_localPosition(const Vector3& position);
  const Quaternion& localRotation() const { return m_Local.rotation; }
  void set_localRotation(const Quaternion& rotation);
  const Vector3& localScale() const { return m_Local.scale; }
  void set_localScale(const Vector3& scale);
  Vector3 localEulerAngles() const { return m_Local.rotation.eulerAngles(); }
  void set_localEulerAngles(const Vector3& euler) { set_localRotation(Quaternion::Euler(euler)); }
  void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    set_localPosition(position);
    set_localRotation(rotation);
  }
  void GetLocalPositionAndRotation(Vector3& position, Quaternion& rotation) const {
    position = m_Local.position;
    rotation = m_Local.rotation;
  }

  // World values. Setting one changes the local value so the world one comes out as given.
  Vector3 position() const;
  void set_position(const Vector3& position);
  Quaternion rotation() const;
  void set_rotation(const Quaternion& rotation);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void set_eulerAngles(const Vector3& euler) { set_rotation(Quaternion::Euler(euler)); }
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
  void GetPositionAndRotation(Vector3& position, Quaternion& rotation) const;
  // The scale seen along this object's own world axes (exact unless a parent's non-uniform
  // scale meets a rotated child, which shears).
  Vector3 lossyScale() const;

  // The world directions of the local axes (unit length). Setting `forward` turns the object
  // to look along it with up kept as close to world up as it can be; setting `right` or `up`
  // is the shortest turn from the world axis to the value, as in the engine.
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  void set_right(const Vector3& value) {
    set_rotation(Quaternion::FromToRotation(Vector3::right(), value));
  }
  void set_up(const Vector3& value) {
    set_rotation(Quaternion::FromToRotation(Vector3::up(), value));
  }
  void set_forward(const Vector3& value) { set_rotation(Quaternion::LookRotation(value)); }

  // Local space to world space and back, as matrices (points as M * (x, y, z, 1)).
  Matrix4x4 localToWorldMatrix() const { return WorldMatrix(); }
  Matrix4x4 worldToLocalMatrix() const { return InverseWorldMatrix(); }

  // Points: local to world with position, rotation and scale, and back. An axis scaled by
  // zero maps back to 0.
  Vector3 TransformPoint(const Vector3& point) const;
  Vector3 TransformPoint(float x, float y, float z) const { return TransformPoint({x, y, z}); }
  Vector3 InverseTransformPoint(const Vector3& point) const;
  Vector3 InverseTransformPoint(float x, float y, float z) const {
    return InverseTransformPoint({x, y, z});
  }
  // Directions: rotation only (the length stays).
  Vector3 TransformDirection(const Vector3& direction) const { return WorldRotation() * direction; }
  Vector3 TransformDirection(float x, float y, float z) const {
    return TransformDirection({x, y, z});
  }
  Vector3 InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(WorldRotation()) * direction;
  }
  Vector3 InverseTransformDirection(float x, float y, float z) const {
    return InverseTransformDirection({x, y, z});
  }
  // Offsets: rotation and scale, no position.
  Vector3 TransformVector(const Vector3& vector) const;
  Vector3 TransformVector(float x, float y, float z) const { return TransformVector({x, y, z}); }
  Vector3 InverseTransformVector(const Vector3& vector) const;
  Vector3 InverseTransformVector(float x, float y, float z) const {
    return InverseTransformVector({x, y, z});
  }

  // Turns by Euler angles (z, then x, then y) about the local axes (Self) or the world axes.
  void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
  void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo = Space::Self) {
    Rotate(Vector3(xAngle, yAngle, zAngle), relativeTo);
  }
  // Turns by `angle` degrees about `axis`, given in local (Self) or world coordinates.
  void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
  // Turns about the world line through `point` along `axis`: position and rotation both move.
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  // Moves by `translation` along the local axes (Self; scale does not apply) or the world's.
  void Translate(const Vector3& translation, Space relativeTo = Space::Self);
  void Translate(float x, float y, float z, Space relativeTo = Space::Self) {
    Translate(Vector3(x, y, z), relativeTo);
  }
  // Moves along the axes of `relativeTo` (the world's when null).
  void Translate(const Vector3& translation, const Transform* relativeTo);
  // Turns so forward points at the target and up is as close to `worldUp` as it can be. A
  // target at this object's own position leaves the rotation as it is.
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up());
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());

  // The parent's transform, or null for a root object.
  Transform* parent() const;
  // Same as SetParent(parent, true).
  void set_parent(Transform* parent) { SetParent(parent, true); }
  // Moves the object under `parent` (null: to the scene root) as its last child. With
  // worldPositionStays the world position, rotation and scale are kept (the local values
  // change; a scale that would need a shear keeps its part along each axis); without it the
  // local values are kept. Returns false when the hierarchy refuses the move (see
  // SceneObject::SetParent).
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  // Moves every child to the scene root, keeping their world poses.
  void DetachChildren();
  // True when `parent` is this transform or one above it.
  bool IsChildOf(const Transform& parent) const;
  std::size_t childCount() const;
  // Null for an index out of range.
  Transform* GetChild(std::size_t index) const;
  // The transform at `path` below this one (see `SceneObject::FindChild`).
  Transform* Find(std::string_view path) const;
  Transform* root() const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Counts every change of any transform's pose or place in the hierarchy, process-wide.
  // Services that mirror world poses (physics, the interface raycaster) compare it with what they last saw and skip
  // their sync when nothing moved.
  static std::uint64_t changeCount() { return s_ChangeCount; }
  // The change count as of the last change that reached this transform's world pose (its
  // own pose, one above it, its place in the hierarchy). While it stays the same, so does
  // the world matrix: a reader that kept one can skip the others' changes.
  std::uint64_t worldStamp() const { return m_WorldStamp; }

 protected:
  Transform() = default;
  // A copy's transform: the subclass's own settings (the pose is copied by the caller).
  // The base has none.
  virtual std::unique_ptr<Transform> CloneTransform() const { return std::unique_ptr<Transform>(new Transform()); }
  // Called once it has taken the place of an object's transform (pose and hierarchy set), so
  // values that depend on the parent can be applied.
  virtual void OnBecameTransform() {}

 private:
  friend class SceneObject;
  static std::uint64_t s_ChangeCount;

  void RotateAroundWorldAxis(const Vector3& axis, float angle);
  // Drops the kept world values of this transform and every one below it. Stops at a
  // transform that keeps nothing: what is below it keeps nothing either.
  void MarkWorldStale();
  const Matrix4x4& WorldMatrix() const;
  const Matrix4x4& InverseWorldMatrix() const;
  const Quaternion& WorldRotation() const;

  Pose m_Local;
  // Kept world values; a kept value below implies the same value is kept above.
  mutable Matrix4x4 m_LocalToWorld;
  mutable Quaternion m_WorldRotation;
  mutable Matrix4x4 m_WorldToLocal;
  mutable bool m_HasWorld = false;
  mutable bool m_HasInverse = false;
  // Unique from the start: a transform that takes another's place never matches its stamp.
  std::uint64_t m_WorldStamp = ++s_ChangeCount;
};

}  // namespace fv::platform
