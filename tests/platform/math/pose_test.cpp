#include "platform/math/pose.h"

#include <gtest/gtest.h>

#include "tests/support/math_expect.h"

namespace fv::platform {
namespace {

using test::SameRotation;
using test::Vector3Near;

const Pose kPoses[] = {
    {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
    {{1, 2, 3}, Quaternion::Euler(30, 45, 60), {2, 3, 4}},
    {{-5, 0.5f, 9}, Quaternion::Euler(-80, 170, 10), {0.5f, -1, 0.25f}},
    {{10, -10, 0}, Quaternion::Euler(0, 270, 0), {1, 10, 0.1f}},
};

// The forward maps agree with the matrix, and the inverse maps undo them.
TEST(Pose, MapsMatchMatricesAndRoundTrip) {
  const Vector3 p(0.5f, -1, 2);
  for (const Pose& pose : kPoses) {
    SCOPED_TRACE(pose.position.ToString());
    const Matrix4x4 m = pose.matrix();
    EXPECT_TRUE(Vector3Near(pose.TransformPoint(p), m.MultiplyPoint3x4(p)));
    EXPECT_TRUE(Vector3Near(pose.TransformVector(p), m.MultiplyVector(p)));
    EXPECT_TRUE(Vector3Near(pose.InverseTransformPoint(pose.TransformPoint(p)), p));
    EXPECT_TRUE(Vector3Near(pose.InverseTransformVector(pose.TransformVector(p)), p));
    EXPECT_TRUE(pose.inverseMatrix() * m == Matrix4x4::identity());
    EXPECT_TRUE(
        Vector3Near(pose.inverseMatrix().MultiplyPoint3x4(p), pose.InverseTransformPoint(p)));
  }
}

// A zero scale axis maps back to 0 rather than to infinity.
TEST(Pose, ZeroScaleInvertsToZero) {
  const Pose flat{{1, 0, 0}, Quaternion::identity(), {2, 0, 1}};
  EXPECT_TRUE(Pose::InverseScale({2, 0, -4}).Equals({0.5f, 0, -0.25f}));
  EXPECT_TRUE(Vector3Near(flat.InverseTransformPoint({3, 5, 1}), {1, 0, 1}));
  const Matrix4x4 inv = flat.inverseMatrix();
  EXPECT_TRUE(Vector3Near(inv.MultiplyPoint3x4({3, 5, 1}), {1, 0, 1}));
}

// A matrix built from a pose decomposes back to it; with a rotation that shears, each axis
// keeps its own part of the scale.
TEST(Pose, FromMatrixAndLossyScale) {
  for (const Pose& pose : kPoses) {
    SCOPED_TRACE(pose.position.ToString());
    const Pose back = Pose::FromMatrix(pose.matrix(), pose.rotation);
    EXPECT_TRUE(Vector3Near(back.position, pose.position));
    EXPECT_TRUE(Vector3Near(back.scale, pose.scale));
    EXPECT_TRUE(SameRotation(back.rotation, pose.rotation));
  }
  // A parent squashed on x holding a child turned 45 degrees: the world matrix shears.
  const Pose parent{{0, 0, 0}, Quaternion::identity(), {2, 1, 1}};
  const Pose child{{0, 0, 0}, Quaternion::Euler(0, 0, 45), {1, 1, 1}};
  const Matrix4x4 world = parent.matrix() * child.matrix();
  const Vector3 lossy = LossyScale(world, parent.rotation * child.rotation);
  EXPECT_NEAR(lossy.x, 1.5f, 1e-5f);
  EXPECT_NEAR(lossy.y, 1.5f, 1e-5f);
  EXPECT_NEAR(lossy.z, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace fv::platform
