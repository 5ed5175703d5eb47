/*
 * Turns a pose into its inverse matrix and reads a pose back out of a matrix whose rotation is
 * already known. Both undo the rotation with the conjugate, so they expect a unit quaternion.
 */
#include "platform/math/pose.h"

namespace fv::platform {

Vector3 Pose::InverseScale(const Vector3& s) {
  auto inv = [](float v) { return Mathf::Abs(v) < Vector3::kEpsilon ? 0.0f : 1.0f / v; };
  return {inv(s.x), inv(s.y), inv(s.z)};
}

Matrix4x4 Pose::inverseMatrix() const {
  const Quaternion inverseRotation = Quaternion::Inverse(rotation);
  const Vector3 inverseScale = InverseScale(scale);
  // S^-1 * R^-1: the rows of R^-1 scaled; the translation follows from -p.
  Matrix4x4 m = Matrix4x4::Rotate(inverseRotation);
  m.m00 *= inverseScale.x;
  m.m01 *= inverseScale.x;
  m.m02 *= inverseScale.x;
  m.m10 *= inverseScale.y;
  m.m11 *= inverseScale.y;
  m.m12 *= inverseScale.y;
  m.m20 *= inverseScale.z;
  m.m21 *= inverseScale.z;
  m.m22 *= inverseScale.z;
  // Rotation comes before scale here, the order InverseTransformPoint uses: position (2, 0, 0), no
  // rotation and scale 2 give t.x = -1.
  const Vector3 t = Vector3::Scale(inverseRotation * -position, inverseScale);
  m.m03 = t.x;
  m.m13 = t.y;
  m.m23 = t.z;
  return m;
}

Pose Pose::FromMatrix(const Matrix4x4& m, const Quaternion& rotation) {
  const Quaternion inverseRotation = Quaternion::Inverse(rotation);
  // Column 0 is the rotated x axis times the x scale, so turning it back leaves that scale in
  // sx.x, sign included.
  const Vector3 sx = inverseRotation * Vector3(m.m00, m.m10, m.m20);
  const Vector3 sy = inverseRotation * Vector3(m.m01, m.m11, m.m21);
  const Vector3 sz = inverseRotation * Vector3(m.m02, m.m12, m.m22);
  return {Vector3(m.m03, m.m13, m.m23), rotation, Vector3(sx.x, sy.y, sz.z)};
}

Vector3 LossyScale(const Matrix4x4& world, const Quaternion& worldRotation) {
  return Pose::FromMatrix(world, worldRotation).scale;
}

}  // namespace fv::platform
