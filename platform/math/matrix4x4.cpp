/*
 * Implements a 4x4 float matrix stored column by column, with the translation in the last column
 * and vectors multiplied on the right. Its memory layout matches glm::mat4, so products,
 * transposes, determinants and projections are copied to glm and back, while the inverse and TRS
 * are worked out here. TRS is the common builder behind Translate, Rotate and LookAt; rotation,
 * lossyScale and ValidTRS read the columns it lays out. Element access by index or by row and
 * column goes through one table and throws when out of range.
 */
#include "platform/math/matrix4x4.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <stdexcept>
#include <type_traits>

namespace fv::platform {

// ToGlm and the glm constructor copy raw bytes, so a size mismatch must stop the build.
static_assert(sizeof(Matrix4x4) == sizeof(glm::mat4), "Matrix4x4 must match glm::mat4's layout");

namespace {
// Fields in storage order; indexing through member pointers stays within each field.
constexpr float Matrix4x4::*kElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
    &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
    &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};
}  // namespace

// Both are sixteen floats, column by column, so conversion is a byte copy of the object.
static_assert(std::is_trivially_copyable_v<Matrix4x4> && std::is_standard_layout_v<Matrix4x4>);
// Spot checks of the field order: m01 must be the fifth float, which means the first column comes
// first, and m33 the last. Reordering the fields would silently transpose or scramble every glm
// conversion.
static_assert(offsetof(Matrix4x4, m33) == 15 * sizeof(float) &&
              offsetof(Matrix4x4, m01) == 4 * sizeof(float));

Matrix4x4::Matrix4x4(const glm::mat4& m) {
  std::memcpy(static_cast<void*>(this), &m, sizeof(Matrix4x4));
}

glm::mat4 Matrix4x4::ToGlm() const {
  glm::mat4 m;
  std::memcpy(static_cast<void*>(&m), this, sizeof(Matrix4x4));
  return m;
}

// The flat index runs down the columns, so index 4 is m01, not m10.
float Matrix4x4::operator[](int index) const {
  if (index < 0 || index > 15) throw std::out_of_range("Invalid matrix index!");
  return this->*kElements[index];
}

float& Matrix4x4::operator[](int index) {
  if (index < 0 || index > 15) throw std::out_of_range("Invalid matrix index!");
  return this->*kElements[index];
}

float Matrix4x4::operator()(int row, int column) const {
  if (row < 0 || row > 3 || column < 0 || column > 3)
    throw std::out_of_range("Invalid matrix index!");
  // Row 1, column 2 becomes 2 * 4 + 1 = 9, which is m12 in the table. Both arguments must be
  // checked separately above, since row 5 of column 0 would otherwise read an element of column 1.
  return this->*kElements[column * 4 + row];
}

float& Matrix4x4::operator()(int row, int column) {
  if (row < 0 || row > 3 || column < 0 || column > 3)
    throw std::out_of_range("Invalid matrix index!");
  return this->*kElements[column * 4 + row];
}

Vector4 Matrix4x4::GetColumn(int index) const {
  return {(*this)(0, index), (*this)(1, index), (*this)(2, index), (*this)(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
  return {(*this)(index, 0), (*this)(index, 1), (*this)(index, 2), (*this)(index, 3)};
}

// A bad index throws at the first access, before anything has been written; SetRow behaves the
// same way.
void Matrix4x4::SetColumn(int index, const Vector4& c) {
  (*this)(0, index) = c.x;
  (*this)(1, index) = c.y;
  (*this)(2, index) = c.z;
  (*this)(3, index) = c.w;
}

void Matrix4x4::SetRow(int index, const Vector4& r) {
  (*this)(index, 0) = r.x;
  (*this)(index, 1) = r.y;
  (*this)(index, 2) = r.z;
  (*this)(index, 3) = r.w;
}

// Treats p as a position (w = 1) and divides by the resulting w, which is what makes projection
// matrices work. For affine matrices w is 1 and the division changes nothing. The point must not
// map to w = 0.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  const Vector4 r = *this * Vector4(p.x, p.y, p.z, 1.0f);
  const float inv = 1.0f / r.w;
  return {r.x * inv, r.y * inv, r.z * inv};
}

Matrix4x4 Matrix4x4::inverse() const {
  // Cofactors from the 2x2 determinants of the top two and bottom two rows.
  const float s0 = m00 * m11 - m10 * m01, s1 = m00 * m12 - m10 * m02, s2 = m00 * m13 - m10 * m03;
  // The s values come from rows 0 and 1, the c values from rows 2 and 3. Each pairs two columns,
  // and s and c with the same number cover the same columns: s0 and c0 use 0 and 1, s5 and c5 use
  // 2 and 3.
  const float s3 = m01 * m12 - m11 * m02, s4 = m01 * m13 - m11 * m03, s5 = m02 * m13 - m12 * m03;
  const float c5 = m22 * m33 - m32 * m23, c4 = m21 * m33 - m31 * m23, c3 = m21 * m32 - m31 * m22;
  const float c2 = m20 * m33 - m30 * m23, c1 = m20 * m32 - m30 * m22, c0 = m20 * m31 - m30 * m21;
  // Laplace expansion over row pairs: each s is multiplied by the c of the two remaining columns,
  // so the numbers in each product add up to 5.
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // A singular matrix, or one whose determinant overflows or is NaN, yields the zero matrix
  // instead of an error. Callers that must tell the difference have to test for it.
  if (det == 0.0f || !std::isfinite(det)) return zero();
  const float k = 1.0f / det;
  Matrix4x4 r;
  // Entries of the adjugate, already transposed, times 1 / det. Columns 0 and 1 of the result use
  // the c values and columns 2 and 3 the s values; the signs alternate like a chessboard.
  r.m00 = (m11 * c5 - m12 * c4 + m13 * c3) * k;
  r.m01 = (-m01 * c5 + m02 * c4 - m03 * c3) * k;
  r.m02 = (m31 * s5 - m32 * s4 + m33 * s3) * k;
  r.m03 = (-m21 * s5 + m22 * s4 - m23 * s3) * k;
  r.m10 = (-m10 * c5 + m12 * c2 - m13 * c1) * k;
  r.m11 = (m00 * c5 - m02 * c2 + m03 * c1) * k;
  r.m12 = (-m30 * s5 + m32 * s2 - m33 * s1) * k;
  r.m13 = (m20 * s5 - m22 * s2 + m23 * s1) * k;
  r.m20 = (m10 * c4 - m11 * c2 + m13 * c0) * k;
  r.m21 = (-m00 * c4 + m01 * c2 - m03 * c0) * k;
  r.m22 = (m30 * s4 - m31 * s2 + m33 * s0) * k;
  r.m23 = (-m20 * s4 + m21 * s2 - m23 * s0) * k;
  r.m30 = (-m10 * c3 + m11 * c1 - m12 * c0) * k;
  r.m31 = (m00 * c3 - m01 * c1 + m02 * c0) * k;
  r.m32 = (-m30 * s3 + m31 * s1 - m32 * s0) * k;
  r.m33 = (m20 * s3 - m21 * s1 + m22 * s0) * k;
  return r;
}

Matrix4x4 Matrix4x4::transpose() const {
  return Matrix4x4(glm::transpose(ToGlm()));
}

float Matrix4x4::determinant() const {
  return glm::determinant(ToGlm());
}

bool Matrix4x4::isIdentity() const {
  const Matrix4x4 id = identity();
  for (int i = 0; i < 16; ++i) {
    // Exact comparison, unlike operator==, so a matrix carrying small rounding errors is not
    // reported as identity.
    if ((*this)[i] != id[i]) return false;
  }
  return true;
}

// Rebuilds the rotation from the z column as forward and the y column as up. The x column is not
// read, so a mirroring along x does not show in the result.
Quaternion Matrix4x4::rotation() const {
  const Vector3 forward(m02, m12, m22);
  const Vector3 up(m01, m11, m21);
  return Quaternion::LookRotation(forward, up);
}

Vector3 Matrix4x4::lossyScale() const {
  const float sx = Vector3(m00, m10, m20).magnitude();
  const float sy = Vector3(m01, m11, m21).magnitude();
  const float sz = Vector3(m02, m12, m22).magnitude();
  // The triple product of the columns is negative when the matrix mirrors. Lengths cannot show
  // which axis was flipped, so the sign is put on x: Scale(1, -2, 3) reads back as (-1, 2, 3),
  // with the same handedness but not the same axes.
  const float det3 = Vector3::Dot(Vector3(m00, m10, m20),
                                  Vector3::Cross(Vector3(m01, m11, m21), Vector3(m02, m12, m22)));
  return {det3 < 0.0f ? -sx : sx, sy, sz};
}

bool Matrix4x4::ValidTRS() const {
  // An affine matrix has exactly (0, 0, 0, 1) as its bottom row; projections fail here.
  if (m30 != 0.0f || m31 != 0.0f || m32 != 0.0f || m33 != 1.0f) return false;
  const Vector3 c0(m00, m10, m20), c1(m01, m11, m21), c2(m02, m12, m22);
  const float l0 = c0.magnitude(), l1 = c1.magnitude(), l2 = c2.magnitude();
  // A column of almost no length has no direction, so its axis could not be recovered.
  if (l0 < Vector3::kEpsilon || l1 < Vector3::kEpsilon || l2 < Vector3::kEpsilon) return false;
  constexpr float kTolerance = 1e-4f;
  // The dot products are compared relative to the column lengths, which makes the test one of
  // angle and independent of scale. Sheared matrices fail, while mirrored ones pass because no
  // sign is checked.
  return Mathf::Abs(Vector3::Dot(c0, c1)) <= kTolerance * l0 * l1 &&
         Mathf::Abs(Vector3::Dot(c0, c2)) <= kTolerance * l0 * l2 &&
         Mathf::Abs(Vector3::Dot(c1, c2)) <= kTolerance * l1 * l2;
}

// Scales first, then rotates, then translates, so pos is not affected by s or q. The formula
// expects a unit quaternion and does not normalise it.
Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& q, const Vector3& s) {
  // The rotation matrix of q (the engine's form), each column scaled.
  const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 m;
  // For a quarter turn about z, q is (0, 0, 0.707, 0.707), so zz and wz are both 1. Then m00 = 0
  // and m10 = s.x: the x axis ends up along y.
  m.m00 = (1.0f - (yy + zz)) * s.x;
  m.m10 = (xy + wz) * s.x;
  m.m20 = (xz - wy) * s.x;
  m.m01 = (xy - wz) * s.y;
  m.m11 = (1.0f - (xx + zz)) * s.y;
  m.m21 = (yz + wx) * s.y;
  m.m02 = (xz + wy) * s.z;
  m.m12 = (yz - wx) * s.z;
  m.m22 = (1.0f - (xx + yy)) * s.z;
  m.m03 = pos.x;
  m.m13 = pos.y;
  m.m23 = pos.z;
  // The other three elements of the bottom row are not assigned, so they keep what the default
  // constructor gives them.
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
  return TRS(v, Quaternion::identity(), Vector3::one());
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  return TRS(Vector3::zero(), q, Vector3::one());
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
  return {{v.x, 0, 0, 0}, {0, v.y, 0, 0}, {0, 0, v.z, 0}, {0, 0, 0, 1}};
}

// Places an object at `from` with its forward axis toward `to`. This maps local space to world
// space; a view matrix would be its inverse.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
  // Handedness and depth range follow the glm configuration macros in effect where this is
  // compiled. Perspective depends on them in the same way.
  return Matrix4x4(glm::ortho(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
  // The angle is the vertical field of view, and glm takes it in radians.
  return Matrix4x4(glm::perspective(fovDegrees * Mathf::Deg2Rad, aspect, zNear, zFar));
}

std::string Matrix4x4::ToString() const {
  std::string out;
  char line[320];
  for (int row = 0; row < 4; ++row) {
    const Vector4 r = GetRow(row);
    // Four of the longest floats with five decimals take under 200 characters, so a row fits the
    // buffer.
    std::snprintf(line, sizeof line, "%.5f\t%.5f\t%.5f\t%.5f\n", static_cast<double>(r.x),
                  static_cast<double>(r.y), static_cast<double>(r.z), static_cast<double>(r.w));
    out += line;
  }
  return out;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  // The product applies b first and then a when it multiplies a vector.
  return Matrix4x4(a.ToGlm() * b.ToGlm());
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int c = 0; c < 4; ++c) {
    // Compares column by column with Vector4's approximate equality, so the tolerance applies to a
    // whole column and not to each element.
    if (!(a.GetColumn(c) == b.GetColumn(c))) return false;
  }
  return true;
}

}  // namespace fv::platform
