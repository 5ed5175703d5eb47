#pragma once
// Tolerant comparisons for math values in tests: vectors by distance, rotations by the angle
// between them (so q and -q, the same rotation, compare equal). Each failure names both
// values in the engine's text form.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace fv::test {

inline ::testing::AssertionResult Vector3Near(const platform::Vector3& actual,
                                              const platform::Vector3& expected,
                                              float tolerance = 1e-4f) {
  const float distance = platform::Vector3::Distance(actual, expected);
  if (distance <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << actual.x << ", " << actual.y << ", " << actual.z << " expected " << expected.x
         << ", " << expected.y << ", " << expected.z << " (distance " << distance << ")";
}

// Same rotation within `degrees`. Works in double with the half-chord form, which stays
// exact for tiny angles (acos of a dot product near 1 does not).
inline ::testing::AssertionResult SameRotation(const platform::Quaternion& actual,
                                               const platform::Quaternion& expected,
                                               float degrees = 0.01f) {
  const double a[4] = {actual.x, actual.y, actual.z, actual.w};
  const double b[4] = {expected.x, expected.y, expected.z, expected.w};
  double na = 0, nb = 0, dot = 0;
  for (int i = 0; i < 4; ++i) {
    na += a[i] * a[i];
    nb += b[i] * b[i];
    dot += a[i] * b[i];
  }
  na = std::sqrt(na);
  nb = std::sqrt(nb);
  const double sign = dot < 0 ? -1.0 : 1.0;  // q and -q are the same rotation
  double diff = 0, sum = 0;
  for (int i = 0; i < 4; ++i) {
    const double u = a[i] / na, v = sign * b[i] / nb;
    diff += (u - v) * (u - v);
    sum += (u + v) * (u + v);
  }
  const double angle =
      4.0 * std::atan2(std::sqrt(diff), std::sqrt(sum)) * 180.0 / 3.14159265358979323846;
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << actual.ToString() << " expected "
                                       << expected.ToString() << " (" << angle << " degrees apart)";
}

}  // namespace fv::test
