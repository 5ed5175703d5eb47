/*
 * Converts rotations to and from Euler angles and axis-angle pairs, builds them from directions,
 * and interpolates between them. LookRotation normally goes through FromBasis but falls back on
 * FromToRotation, which in turn uses AngleAxis for opposite directions. Slerp and Lerp clamp t and
 * pass it to their unclamped forms, while RotateTowards turns a step in degrees into a t for
 * SlerpUnclamped. Zero axes, zero directions and near-zero lengths end in a defined rotation
 * instead of a division by zero.
 */
#include "platform/math/quaternion.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/core/console.h"
#include "platform/math/vector_ops_private.h"

namespace fv::platform {

namespace {
// The order sets the meaning of an index: both operator[] overloads look components up here, so 3
// must stay w.
constexpr float Quaternion::*kComponents[] = {&Quaternion::x, &Quaternion::y, &Quaternion::z,
                                              &Quaternion::w};
}  // namespace

float Quaternion::operator[](int index) const {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Quaternion index!");
}

float& Quaternion::operator[](int index) {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Quaternion index!");
}

namespace {
constexpr double kPi = 3.14159265358979323846;

// Degrees in [0, 360): float rounding can turn -tiny + 360 into 360 itself, which reads as 0.
float WrapDegrees(double radians) {
  float degrees = static_cast<float>(radians * (180.0 / kPi));
  // One correction is enough because the callers pass atan2 results, within -180 to 180 degrees:
  // -90 becomes 270.
  if (degrees < 0.0f) degrees += 360.0f;
  if (degrees >= 360.0f) degrees -= 360.0f;
  return degrees + 0.0f;  // no negative zero
}

// The rotation whose matrix has these orthonormal columns.
Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
  const double m00 = right.x, m01 = up.x, m02 = forward.x;
  const double m10 = right.y, m11 = up.y, m12 = forward.y;
  const double m20 = right.z, m21 = up.z, m22 = forward.z;
  const double trace = m00 + m11 + m22;
  double qx, qy, qz, qw;
  // Divide by the largest of the four candidates so the square root never nears zero.
  if (trace > 0.0) {
    // For a rotation matrix the trace is 4w^2 - 1, so s is 4w: the identity has trace 3, s = 4 and
    // qw = 1.
    const double s = std::sqrt(trace + 1.0) * 2.0;
    qw = 0.25 * s;
    qx = (m21 - m12) / s;
    qy = (m02 - m20) / s;
    qz = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    // Here s is 4x. A half turn about x has the diagonal (1, -1, -1), which gives s = 4, qx = 1
    // and qw = 0.
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
    qw = (m21 - m12) / s;
    qx = 0.25 * s;
    qy = (m01 + m10) / s;
    qz = (m02 + m20) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
    qw = (m02 - m20) / s;
    qx = (m01 + m10) / s;
    qy = 0.25 * s;
    qz = (m12 + m21) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    qw = (m10 - m01) / s;
    qx = (m02 + m20) / s;
    qy = (m12 + m21) / s;
    qz = 0.25 * s;
  }
  return Quaternion(static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz),
                    static_cast<float>(qw))
      .normalized();
}

Vector3 AnyPerpendicular(const Vector3& dir) {
  Vector3 axis = Vector3::Cross(dir, Vector3::right());
  // The first cross product vanishes when dir lies along x; up is then certain to be far from
  // parallel.
  if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(dir, Vector3::up());
  return axis.normalized();
}
}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // Half angles in double: Euler(0, 90, 0) comes out as exact as a float allows.
  const double hx = xDeg * (kPi / 360.0), hy = yDeg * (kPi / 360.0), hz = zDeg * (kPi / 360.0);
  const double sx = std::sin(hx), cx = std::cos(hx);
  const double sy = std::sin(hy), cy = std::cos(hy);
  const double sz = std::sin(hz), cz = std::cos(hz);
  // qy * qx * qz written out.
  return {static_cast<float>(cy * sx * cz + sy * cx * sz),
          static_cast<float>(sy * cx * cz - cy * sx * sz),
          static_cast<float>(cy * cx * sz - sy * sx * cz),
          static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const {
  double qx = x, qy = y, qz = z, qw = w;
  const double norm = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  // The matrix terms below hold only for a unit quaternion, so one that can't be normalized, NaN
  // included, reads as no rotation.
  if (norm <= 0.0 || !std::isfinite(norm)) return Vector3::zero();
  qx /= norm;
  qy /= norm;
  qz /= norm;
  qw /= norm;
  // The rotation matrix is Ry * Rx * Rz: row 1 is (cos x sin z, cos x cos z, -sin x) and
  // column 2 is (sin y cos x, -sin x, cos y cos x).
  const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
  const double m02 = 2.0 * (qx * qz + qw * qy);
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double m12 = 2.0 * (qy * qz - qw * qx);
  const double m20 = 2.0 * (qx * qz - qw * qy);
  const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  // Being a length, cosX is never negative, so x stays within 90 degrees of zero before wrapping.
  // Euler(120, 0, 0) therefore reads back as about (60, 180, 180), the same rotation.
  const double cosX = std::sqrt(m10 * m10 + m11 * m11);
  const double ex = std::atan2(-m12, cosX);
  double ey, ez;
  // With cos x near zero, m02, m22, m10 and m11 all fade to rounding noise, while m20 and m00
  // still hold the combined turn. Euler(90, 30, 10) reads back as about (90, 20, 0).
  if (cosX > 1e-6) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // At a pole only y - z (or y + z) is defined: all of it goes to y.
    ey = std::atan2(-m20, m00);
    ez = 0.0;
  }
  return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
  const double len =
      std::sqrt(static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                static_cast<double>(axis.z) * axis.z);
  if (len < Vector3::kEpsilon) return identity();
  const double half = angle * (kPi / 360.0);
  // Dividing by len normalizes the axis in the same step: 90 degrees about (0, 2, 0) gives y = w =
  // 0.7071.
  const double s = std::sin(half) / len;
  return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s),
          static_cast<float>(axis.z * s), static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  const Quaternion q = normalized();
  // Rounding can leave w just outside [-1, 1], where acos gives NaN. A negative w yields an angle
  // above 180: -0.7071 reads as 270.
  const double w_ = Mathf::Clamp(q.w, -1.0f, 1.0f);
  angle = static_cast<float>(2.0 * std::acos(w_) * (180.0 / kPi));
  const double s = std::sqrt(1.0 - w_ * w_);
  // s is the sine of the half angle. Near zero the turn is nothing or a full circle, so the axis
  // is arbitrary and x stands in.
  if (s < 1e-6) {
    axis = Vector3::right();
  } else {
    axis = Vector3(static_cast<float>(q.x / s), static_cast<float>(q.y / s),
                   static_cast<float>(q.z / s));
  }
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) {
    Console::Info("Look rotation viewing vector is zero");
    return identity();
  }
  // The operand order matters: up x forward is +x in this space, and swapping them would mirror
  // the basis that FromBasis expects to be a rotation.
  Vector3 right = Vector3::Cross(upwards, f);
  // Parallel vectors leave no right axis to normalize; a zero `upwards` also ends up here.
  if (right.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
  right = right.normalized();
  // f and right are perpendicular unit vectors, so up already has unit length. It replaces
  // `upwards`, which only chose the plane.
  const Vector3 up = Vector3::Cross(f, right);
  return FromBasis(right, up, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  const float dot = Vector3::Dot(a, b);
  // Directions less than about 0.08 degrees apart count as equal.
  if (dot >= 1.0f - 1e-6f) return identity();
  // For opposite directions both the cross product and 1 + dot vanish, so the construction below
  // has no axis; any perpendicular one gives a valid half turn.
  if (dot <= -1.0f + 1e-6f) return AngleAxis(180.0f, AnyPerpendicular(a));
  // Half-way construction: (a x b, 1 + a.b) is twice the rotation's half angle.
  const Vector3 axis = Vector3::Cross(a, b);
  // From x to y the cross product is (0, 0, 1) and the dot is 0, so (0, 0, 1, 1) normalizes to 90
  // degrees about z.
  return Quaternion(axis.x, axis.y, axis.z, 1.0f + dot).normalized();
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion end = b;
  double dot = Dot(a, b);
  // q and -q are the same rotation; flipping the end when the dot is negative takes the shorter
  // arc.
  if (dot < 0.0) {
    end = Quaternion(-b.x, -b.y, -b.z, -b.w);
    dot = -dot;
  }
  double wa, wb;
  // This branch also catches a dot rounded slightly above 1, for which acos would give NaN.
  if (dot > 0.9999) {
    // Nearly the same rotation: sin(theta) is too small to divide by.
    wa = 1.0 - t;
    wb = t;
  } else {
    const double theta = std::acos(dot);
    const double sinTheta = std::sin(theta);
    // theta is half the turn between the rotations: for 90 degrees apart and t = 0.5 both weights
    // are sin(22.5) / sin(45) = 0.541.
    wa = std::sin((1.0 - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  return Quaternion(
             static_cast<float>(wa * a.x + wb * end.x), static_cast<float>(wa * a.y + wb * end.y),
             static_cast<float>(wa * a.z + wb * end.z), static_cast<float>(wa * a.w + wb * end.w))
      .normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const float ta = 1.0f - t, tb = t * sign;
  // The blend follows the chord, so the speed is not constant: a quarter of the way through a 90
  // degree turn it has covered about 21.6 degrees, where Slerp gives 22.5.
  return Quaternion(ta * a.x + tb * b.x, ta * a.y + tb * b.y, ta * a.z + tb * b.z,
                    ta * a.w + tb * b.w)
      .normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegreesDelta) {
  const float angle = Angle(from, to);
  // Returning here avoids a division by zero and lands exactly on `to`.
  if (angle == 0.0f) return to;
  // 90 degrees apart with a step of 30 gives t = 1/3. The cap at 1 prevents overshoot; a negative
  // step gives a negative t and turns away from `to`.
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // The absolute value makes q and -q zero degrees apart, unlike operator==, and the cap keeps
  // acos in its domain.
  const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
  // Rotations closer than about 0.16 degrees report exactly 0, which makes RotateTowards finish
  // the turn at once.
  return dot > 1.0f - kEpsilon ? 0.0f : Mathf::Acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  const float mag = Mathf::Sqrt(Dot(q, q));
  // The finite test also catches NaN components and squares that overflow to infinity.
  if (mag < Mathf::Epsilon || !std::isfinite(mag)) return identity();
  return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

std::string Quaternion::ToString() const {
  char buffer[256];
  // Even the largest float needs at most 46 characters in this format, so four of them fit the
  // buffer.
  std::snprintf(buffer, sizeof buffer, "(%.5f, %.5f, %.5f, %.5f)", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(z), static_cast<double>(w));
  return buffer;
}

}  // namespace fv::platform
