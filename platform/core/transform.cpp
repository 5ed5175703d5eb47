#include "platform/core/transform.h"

#include "platform/core/scene_object.h"

namespace fv::platform {

Vector3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(m_Local.position) : m_Local.position;
}

void Transform::set_position(const Vector3& position) {
  const Transform* p = parent();
  m_Local.position = p ? p->InverseTransformPoint(position) : position;
}

Quaternion Transform::rotation() const {
  Quaternion world = m_Local.rotation;
  for (const Transform* t = parent(); t; t = t->parent()) world = t->m_Local.rotation * world;
  return world;
}

void Transform::set_rotation(const Quaternion& rotation) {
  const Transform* p = parent();
  set_localRotation(p ? Quaternion::Inverse(p->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  set_position(position);
  set_rotation(rotation);
}

void Transform::GetPositionAndRotation(Vector3& position, Quaternion& rotation) const {
  position = this->position();
  rotation = this->rotation();
}

Vector3 Transform::lossyScale() const {
  if (!parent()) return m_Local.scale;
  return LossyScale(localToWorldMatrix(), rotation());
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = m_Local.matrix();
  for (const Transform* t = parent(); t; t = t->parent()) m = t->m_Local.matrix() * m;
  return m;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  Matrix4x4 m = m_Local.inverseMatrix();
  for (const Transform* t = parent(); t; t = t->parent()) m = m * t->m_Local.inverseMatrix();
  return m;
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
  Vector3 p = point;
  for (const Transform* t = this; t; t = t->parent()) p = t->m_Local.TransformPoint(p);
  return p;
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
  // The inverse maps apply root first, so go up the chain by recursion.
  const Transform* p = parent();
  return m_Local.InverseTransformPoint(p ? p->InverseTransformPoint(point) : point);
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
  Vector3 v = vector;
  for (const Transform* t = this; t; t = t->parent()) v = t->m_Local.TransformVector(v);
  return v;
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
  const Transform* p = parent();
  return m_Local.InverseTransformVector(p ? p->InverseTransformVector(vector) : vector);
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
  const Quaternion turn = Quaternion::Euler(eulers);
  if (relativeTo == Space::Self) {
    set_localRotation(m_Local.rotation * turn);
  } else {
    set_rotation(turn * rotation());
  }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
  RotateAroundWorldAxis(relativeTo == Space::Self ? TransformDirection(axis) : axis, angle);
}

void Transform::RotateAroundWorldAxis(const Vector3& axis, float angle) {
  set_rotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  const Quaternion turn = Quaternion::AngleAxis(angle, axis);
  set_position(point + turn * (position() - point));
  RotateAroundWorldAxis(axis, angle);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
  if (relativeTo == Space::Self) {
    set_position(position() + TransformDirection(translation));
  } else {
    set_position(position() + translation);
  }
}

void Transform::Translate(const Vector3& translation, const Transform* relativeTo) {
  set_position(position() +
               (relativeTo ? relativeTo->TransformDirection(translation) : translation));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
  LookAt(target.position(), worldUp);
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  const Vector3 view = worldPosition - position();
  if (view.normalized().sqrMagnitude() == 0.0f) return;
  set_rotation(Quaternion::LookRotation(view, worldUp));
}

Transform* Transform::parent() const {
  SceneObject* p = sceneObject().parent();
  return p ? &p->transform() : nullptr;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  SceneObject* newParent = parent ? &parent->sceneObject() : nullptr;
  if (!worldPositionStays) return sceneObject().SetParent(newParent);
  const Vector3 worldPosition = position();
  const Quaternion worldRotation = rotation();
  const Matrix4x4 world = localToWorldMatrix();
  if (!sceneObject().SetParent(newParent)) return false;
  // The local matrix that keeps the world one, split on the rotation that keeps the world
  // rotation; position goes through the exact inverse map.
  const Matrix4x4 local = parent ? parent->worldToLocalMatrix() * world : world;
  const Quaternion localRotation =
      parent ? Quaternion::Inverse(parent->rotation()) * worldRotation : worldRotation;
  const Pose kept = Pose::FromMatrix(local, localRotation.normalized());
  m_Local.position = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
  m_Local.rotation = kept.rotation;
  m_Local.scale = kept.scale;
  return true;
}

void Transform::DetachChildren() {
  // First child first, so they reach the root in their order.
  while (childCount() > 0) {
    if (!GetChild(0)->SetParent(nullptr, true)) break;
  }
}

bool Transform::IsChildOf(const Transform& parent) const {
  for (const Transform* t = this; t; t = t->parent()) {
    if (t == &parent) return true;
  }
  return false;
}

std::size_t Transform::childCount() const {
  return sceneObject().childCount();
}

Transform* Transform::GetChild(std::size_t index) const {
  SceneObject* child = sceneObject().GetChild(index);
  return child ? &child->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  SceneObject* hit = sceneObject().FindChild(path);
  return hit ? &hit->transform() : nullptr;
}

Transform* Transform::root() const {
  return &sceneObject().root()->transform();
}

int Transform::GetSiblingIndex() const {
  return sceneObject().GetSiblingIndex();
}

void Transform::SetSiblingIndex(int index) {
  sceneObject().SetSiblingIndex(index);
}

void Transform::SetAsLastSibling() {
  sceneObject().SetAsLastSibling();
}

}  // namespace fv::platform
