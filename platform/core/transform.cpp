/*
 * Stores a local pose per transform and derives world values from it on demand. The world matrix
 * with its rotation, and the inverse matrix, are two separate caches; a getter fills its own after
 * asking the parent for the same one, and a changed local pose drops both here and below. World
 * setters convert into the parent's space and end in the local setters, which check, store and
 * invalidate. The hierarchy itself belongs to the scene object, which is asked for parent and
 * children each time.
 */
#include "platform/core/transform.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"

namespace fv::platform {

namespace {
std::string FloatText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  // Six significant digits, so 0.1f prints as 0.1.
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The engine's refusal line for a non-finite assignment.
void RefuseAssignment(const std::string& objectName, const char* property,
                      std::initializer_list<float> values) {
  // A NaN x on 'Hero' reads: transform.localPosition assign attempt for 'Hero' is not valid. Input
  // localPosition is { NaN, 0, 0 }.
  std::string text = "transform." + std::string(property) + " assign attempt for '" + objectName +
                     "' is not valid. Input " + property + " is { ";
  bool first = true;
  for (float v : values) {
    if (!first) text += ", ";
    text += FloatText(v);
    first = false;
  }
  Console::Error(text + " }.");
}
}  // namespace

// A refused value leaves pose and caches untouched. A stored NaN would spread into the world
// matrices of the children.
void Transform::set_localPosition(const Vector3& position) {
  if (!Finite(position))
    return RefuseAssignment(sceneObject().name(), "localPosition",
                            {position.x, position.y, position.z});
  m_Local.position = position;
  MarkWorldStale();
}

void Transform::set_localRotation(const Quaternion& rotation) {
  if (!Finite(rotation)) {
    return RefuseAssignment(sceneObject().name(), "localRotation",
                            {rotation.x, rotation.y, rotation.z, rotation.w});
  }
  // World rotations are products of local ones, so a length other than 1 would build up down the
  // hierarchy.
  m_Local.rotation = rotation.normalized();
  MarkWorldStale();
}

void Transform::set_localScale(const Vector3& scale) {
  if (!Finite(scale))
    return RefuseAssignment(sceneObject().name(), "localScale", {scale.x, scale.y, scale.z});
  m_Local.scale = scale;
  MarkWorldStale();
}

// One counter for all transforms, so a later change gets a larger stamp whichever transform it
// hits.
std::uint64_t Transform::s_ChangeCount = 0;

// The walk may stop at a transform with neither cache because the getters fill the parent's cache
// before their own. For A over B over C, reading C's world matrix fills all three; changing A then
// clears all three, and changing A again stops at A. A getter that cached a value without going
// through the parent would break this.
void Transform::MarkWorldStale() {
  // Stamped before the early return: nothing below keeps a world value then, so every
  // transform below was stamped when its value was dropped.
  m_WorldStamp = ++s_ChangeCount;
  if (!m_HasWorld && !m_HasInverse) return;
  m_HasWorld = false;
  m_HasInverse = false;
  for (std::size_t i = 0, n = childCount(); i < n; ++i) GetChild(i)->MarkWorldStale();
}

const Matrix4x4& Transform::WorldMatrix() const {
  if (!m_HasWorld) {
    if (const Transform* p = parent()) {
      m_LocalToWorld = p->WorldMatrix() * m_Local.matrix();
      // The parent's rotation is read straight from its cache, which is current only because the
      // WorldMatrix call above has just refreshed it. Keep that order.
      m_WorldRotation = p->m_WorldRotation * m_Local.rotation;
    } else {
      m_LocalToWorld = m_Local.matrix();
      m_WorldRotation = m_Local.rotation;
    }
    m_HasWorld = true;
  }
  return m_LocalToWorld;
}

const Quaternion& Transform::WorldRotation() const {
  // Called for its side effect: it refreshes m_WorldRotation together with the matrix.
  WorldMatrix();
  return m_WorldRotation;
}

const Matrix4x4& Transform::InverseWorldMatrix() const {
  if (!m_HasInverse) {
    // Built from the exact inverse of each pose (zero scale maps back to 0), not by
    // inverting the world matrix.
    const Transform* p = parent();
    // The rightmost factor applies first: a world point enters the parent's space, then this one.
    m_WorldToLocal =
        p ? m_Local.inverseMatrix() * p->InverseWorldMatrix() : m_Local.inverseMatrix();
    m_HasInverse = true;
  }
  return m_WorldToLocal;
}

Vector3 Transform::position() const {
  const Matrix4x4& m = WorldMatrix();
  // The translation column is where the local origin lands, so nothing needs multiplying.
  return {m.m03, m.m13, m.m23};
}

void Transform::set_position(const Vector3& position) {
  if (!Finite(position))
    return RefuseAssignment(sceneObject().name(), "position", {position.x, position.y, position.z});
  const Transform* p = parent();
  // Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as local (2,
  // 0, 0).
  set_localPosition(p ? p->InverseTransformPoint(position) : position);
}

Quaternion Transform::rotation() const {
  return WorldRotation();
}

void Transform::set_rotation(const Quaternion& rotation) {
  if (!Finite(rotation)) {
    return RefuseAssignment(sceneObject().name(), "rotation",
                            {rotation.x, rotation.y, rotation.z, rotation.w});
  }
  const Transform* p = parent();
  // World is parent times local, so local is the parent's inverse times world. Quaternion products
  // do not commute; the inverse must stay on the left.
  set_localRotation(p ? Quaternion::Inverse(p->WorldRotation()) * rotation : rotation);
}

// The order is free, since a transform's own rotation does not move its origin. Each part is
// checked alone: a non-finite position is refused while a valid rotation is still applied.
void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  set_position(position);
  set_rotation(rotation);
}

void Transform::GetPositionAndRotation(Vector3& position, Quaternion& rotation) const {
  // `this->` is needed because the parameter hides the method.
  position = this->position();
  rotation = WorldRotation();
}

Vector3 Transform::lossyScale() const {
  // A root returns its scale exactly as stored, with no rounding from a matrix.
  if (!parent()) return m_Local.scale;
  return LossyScale(WorldMatrix(), WorldRotation());
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
  return WorldMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
  return InverseWorldMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
  return WorldMatrix().MultiplyVector(vector);
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
  return InverseWorldMatrix().MultiplyVector(vector);
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
  const Quaternion turn = Quaternion::Euler(eulers);
  if (relativeTo == Space::Self) {
    // A turn on the right acts about the transform's own axes; on the left, as below, about the
    // world's.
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
  // Turns the arm from `point` to the transform and puts it back. Half a turn about z around (1,
  // 0, 0) takes position (3, 0, 0) to (-1, 0, 0): the arm (2, 0, 0) becomes (-2, 0, 0).
  set_position(point + turn * (position() - point));
  // The same turn is applied to the orientation, so the transform keeps the same side towards the
  // point.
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
  // A target at the transform's own position gives no direction, so the rotation stays as it is.
  if (view.normalized().sqrMagnitude() == 0.0f) return;
  set_rotation(Quaternion::LookRotation(view, worldUp));
}

Transform* Transform::parent() const {
  SceneObject* p = sceneObject().parent();
  return p ? &p->transform() : nullptr;
}

// With `worldPositionStays` false the local pose is kept, so the transform may jump in the world.
// Otherwise a new local pose is worked out under the new parent. Returns false when the scene
// object refuses the move.
bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  SceneObject* newParent = parent ? &parent->sceneObject() : nullptr;
  // Staying under the same parent changes nothing (and must not round the pose).
  if (!worldPositionStays || newParent == sceneObject().parent())
    return sceneObject().SetParent(newParent);
  // Taken before the move and held as copies: WorldMatrix and WorldRotation return references to
  // caches that are refilled under the new parent.
  const Vector3 worldPosition = position();
  const Quaternion worldRotation = WorldRotation();
  const Matrix4x4 world = WorldMatrix();
  // A refusal leaves here before m_Local is written, so the pose survives.
  if (!sceneObject().SetParent(newParent)) return false;
  // The local matrix that keeps the world one, split on the rotation that keeps the world
  // rotation; position goes through the exact inverse map.
  const Matrix4x4 local = parent ? parent->InverseWorldMatrix() * world : world;
  const Quaternion localRotation =
      parent ? Quaternion::Inverse(parent->WorldRotation()) * worldRotation : worldRotation;
  // A pose has no place for shear, so under a rotated, unevenly scaled parent the world shape may
  // change slightly even though the rotation is carried over. The position in `kept` is not used.
  const Pose kept = Pose::FromMatrix(local, localRotation.normalized());
  m_Local.position = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
  m_Local.rotation = kept.rotation;
  m_Local.scale = kept.scale;
  // m_Local was written directly, not through the setters, so the caches have to be dropped here.
  MarkWorldStale();
  return true;
}

void Transform::DetachChildren() {
  // First child first, so they reach the root in their order.
  while (childCount() > 0) {
    // Each success removes child 0 and the next one takes its place. After a refusal child 0 would
    // stay and the loop would never end, hence the break.
    if (!GetChild(0)->SetParent(nullptr, true)) break;
  }
}

// The walk starts at this transform, so it counts as a child of itself.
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

// No cache is dropped: world values depend on the ancestors, not on the order among siblings.
void Transform::SetSiblingIndex(int index) {
  sceneObject().SetSiblingIndex(index);
}

void Transform::SetAsLastSibling() {
  sceneObject().SetAsLastSibling();
}

}  // namespace fv::platform
