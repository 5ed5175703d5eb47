#pragma once
// Tolerant comparisons for math values in tests: vectors by distance, rotations by the angle
// between them (so q and -q, the same rotation, compare equal). Each failure names both
// values in the engine's text form.

#include <gtest/gtest.h>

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

// Same rotation within `degrees`.
inline ::testing::AssertionResult SameRotation(const platform::Quaternion& actual,
                                               const platform::Quaternion& expected,
                                               float degrees = 0.01f) {
  const double dot = std::fabs(
      static_cast<double>(platform::Quaternion::Dot(actual.normalized(), expected.normalized())));
  const double angle = 2.0 * std::acos(std::min(dot, 1.0)) * 180.0 / 3.14159265358979323846;
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << actual.ToString() << " expected "
                                       << expected.ToString() << " (" << angle << " degrees apart)";
}

}  // namespace fv::test
