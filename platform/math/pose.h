#pragma once
// Pose: one local translation, rotation and scale (a node of a transform hierarchy) and the
// exact maps it stands for, forward (scale, then rotate, then translate) and back. Walking a
// chain of poses with these maps gives the same points as the product of their matrices
// without building any matrix. A plain value; any thread.

#include "platform/math/matrix4x4.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace fv::platform {

struct Pose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::one();

  // 1 / s per axis; an axis scaled by (almost) zero maps back to 0 instead of infinity.
  static Vector3 InverseScale(const Vector3& s);

  Vector3 TransformPoint(const Vector3& p) const {
    return rotation * Vector3::Scale(p, scale) + position;
  }
  Vector3 InverseTransformPoint(const Vector3& p) const {
    return Vector3::Scale(Quaternion::Inverse(rotation) * (p - position), InverseScale(scale));
  }
  // Offsets: scale and rotation, no translation.
  Vector3 TransformVector(const Vector3& v) const { return rotation * Vector3::Scale(v, scale); }
  Vector3 InverseTransformVector(const Vector3& v) const {
    return Vector3::Scale(Quaternion::Inverse(rotation) * v, InverseScale(scale));
  }

  Matrix4x4 matrix() const { return Matrix4x4::TRS(position, rotation, scale); }
  // The inverse map as a matrix (S^-1 * R^-1 * T^-1, with InverseScale).
  Matrix4x4 inverseMatrix() const;

  // The pose whose matrix is `m` when m has no shear, given the rotation to use: the
  // translation column, `rotation`, and per axis the part of m along that rotation's axis
  // (so a shear that no pose can express is dropped, keeping the scale on each own axis).
  static Pose FromMatrix(const Matrix4x4& m, const Quaternion& rotation);
};

// The scale a chain of poses shows along its world axes: the diagonal of R^-1 * M, with M
// the upper 3x3 of the world matrix and R its world rotation. Exact without shear.
Vector3 LossyScale(const Matrix4x4& world, const Quaternion& worldRotation);

}  // namespace fv::platform
