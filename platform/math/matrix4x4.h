#pragma once
// Matrix4x4: a 4x4 float matrix in the engine's layout: column vectors (M * v), fields
// named m<row><column> and stored column by column, so the memory matches glm::mat4. Points
// are transformed as M * (x, y, z, 1). A plain value; any thread.

#include <glm/mat4x4.hpp>
#include <string>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"

namespace fv::platform {

struct Matrix4x4 {
  // Column 0.
  float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
  // Column 1.
  float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
  // Column 2.
  float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
  // Column 3 (the translation of an affine matrix).
  float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

  constexpr Matrix4x4() = default;
  constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
      : m00(c0.x),
        m10(c0.y),
        m20(c0.z),
        m30(c0.w),
        m01(c1.x),
        m11(c1.y),
        m21(c1.z),
        m31(c1.w),
        m02(c2.x),
        m12(c2.y),
        m22(c2.z),
        m32(c2.w),
        m03(c3.x),
        m13(c3.y),
        m23(c3.z),
        m33(c3.w) {}
  explicit Matrix4x4(const glm::mat4& m);

  static constexpr Matrix4x4 zero() { return {}; }
  static constexpr Matrix4x4 identity() {
    return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  }

  glm::mat4 ToGlm() const;

  // Element at (row, column), both 0..3; out of range throws std::out_of_range.
  float operator()(int row, int column) const;
  float& operator()(int row, int column);
  // Element by index in storage order (column * 4 + row), 0..15.
  float operator[](int index) const;
  float& operator[](int index);
  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, const Vector4& column);
  void SetRow(int index, const Vector4& row);

  // The full product with the perspective divide by w (w of zero gives infinities, as on
  // the engine).
  Vector3 MultiplyPoint(const Vector3& point) const;
  // The affine product: the bottom row is taken to be (0, 0, 0, 1).
  constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
    return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
            m20 * p.x + m21 * p.y + m22 * p.z + m23};
  }
  // The upper 3x3 only: directions and offsets, no translation.
  constexpr Vector3 MultiplyVector(const Vector3& v) const {
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
            m20 * v.x + m21 * v.y + m22 * v.z};
  }

  // The inverse; a singular matrix gives the zero matrix.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const;
  // The rotation part of an affine matrix (scale removed; for a mirrored matrix the rotation
  // that goes with a negative x scale).
  Quaternion rotation() const;
  // The lengths of the first three columns, signed negative on x for a mirrored matrix: the
  // scale that TRS would have been given when there is no shear.
  Vector3 lossyScale() const;
  // True when the upper 3x3 is a rotation times a scale with no zero axis.
  bool ValidTRS() const;

  // Translation, then rotation, then scale, applied to a point right to left: T * R * S.
  static Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& s);
  void SetTRS(const Vector3& pos, const Quaternion& q, const Vector3& s) { *this = TRS(pos, q, s); }
  static Matrix4x4 Translate(const Vector3& v);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& v);
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  // A world matrix at `from` whose forward points at `to`.
  static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
  // Projection matrices in the engine's camera convention (the view looks down -z,
  // clip space z in [-1, 1]).
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);

  // Four lines of four tab-separated numbers with five decimals, row by row.
  std::string ToString() const;

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend constexpr Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
            m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
            m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
  }
  // Column by column with the vectors' approximate equality, as the engine compares.
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
};

}  // namespace fv::platform
