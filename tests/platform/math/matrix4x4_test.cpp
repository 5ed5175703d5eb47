/*
 * Checks Matrix4x4 by comparing its results with the same transforms worked out through Quaternion
 * and Vector3, and with points whose images are known. The poses feed the test that builds a
 * matrix and takes it apart again. The other tests cover inverses and products, the storage order,
 * and the projection and view matrices.
 */
#include "platform/math/matrix4x4.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/math_expect.h"

namespace fv::platform {
namespace {

using test::SameRotation;
using test::Vector3Near;

// Input for TRS, with the rotation as Euler angles in degrees that the test turns into a
// quaternion.
struct Pose {
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
};

// The scales are all positive because a matrix with negative scales has no single split: scaling x
// and y by -1 equals a half turn about z.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {30, 45, 60}, {2, 3, 4}},
    {{-5, 0.5f, 9}, {-80, 170, 10}, {0.5f, 0.5f, 0.5f}},
    {{100, -100, 0}, {0, 270, 0}, {1, 10, 0.1f}},
};

// TRS places a point by scale, then rotation, then translation, and decomposes back.
TEST(Matrix4x4, TrsComposesAndDecomposes) {
  const Vector3 point(0.5f, -1, 2);
  for (const Pose& pose : kPoses) {
    SCOPED_TRACE(pose.position.ToString() + pose.euler.ToString() + pose.scale.ToString());
    const Quaternion q = Quaternion::Euler(pose.euler);
    const Matrix4x4 m = Matrix4x4::TRS(pose.position, q, pose.scale);
    const Vector3 expected = q * Vector3::Scale(point, pose.scale) + pose.position;
    EXPECT_TRUE(Vector3Near(m.MultiplyPoint3x4(point), expected));
    EXPECT_TRUE(Vector3Near(m.MultiplyPoint(point), expected));
    // A vector is a direction, so the position must not be added, unlike for the points above.
    EXPECT_TRUE(Vector3Near(m.MultiplyVector(point), q * Vector3::Scale(point, pose.scale)));
    EXPECT_TRUE(SameRotation(m.rotation(), q));
    EXPECT_TRUE(Vector3Near(m.lossyScale(), pose.scale));
    EXPECT_TRUE(m.ValidTRS());
    EXPECT_TRUE(Vector3Near(Vector3(m.GetColumn(3)), pose.position));
  }
}

// The inverse undoes the matrix; products compose right to left; a singular matrix inverts
// to zero.
TEST(Matrix4x4, InverseAndProducts) {
  const Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(30, 45, 60), {2, 3, 4});
  const Matrix4x4 b = Matrix4x4::TRS({-4, 0, 1}, Quaternion::Euler(-10, 5, 90), {1, 0.5f, 2});
  const Vector3 p(3, -1, 0.25f);
  EXPECT_TRUE(Vector3Near(a.inverse().MultiplyPoint3x4(a.MultiplyPoint3x4(p)), p));
  EXPECT_TRUE(a * a.inverse() == Matrix4x4::identity());
  // The right-hand factor acts first: b moves the point, then a.
  EXPECT_TRUE(Vector3Near((a * b).MultiplyPoint3x4(p), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p))));
  EXPECT_TRUE(Vector3Near(Vector3((a * b) * Vector4(p.x, p.y, p.z, 1)),
                          a.MultiplyPoint3x4(b.MultiplyPoint3x4(p))));
  // The determinant is the product of the scales, 2 * 3 * 4 = 24, as rotation and translation
  // leave it unchanged.
  EXPECT_NEAR(a.determinant(), 24.0f, 1e-3f);
  EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse() == Matrix4x4::zero());
  EXPECT_TRUE(Matrix4x4::identity().isIdentity());
  EXPECT_FALSE(a.isIdentity());
  EXPECT_TRUE(a.transpose().transpose() == a);
  EXPECT_FALSE(Matrix4x4::Scale({1, 0, 1}).ValidTRS());
}

// The fields are named m<row><column>, stored column by column like glm::mat4.
TEST(Matrix4x4, LayoutAndAccess) {
  Matrix4x4 m = Matrix4x4::Translate({7, 8, 9});
  EXPECT_EQ(m.m03, 7.0f);
  EXPECT_EQ(m.m13, 8.0f);
  // Row 2 of column 3 is element 2 + 3 * 4 = 14 in column order. glm takes the column first, hence
  // [3][2] below.
  EXPECT_EQ(m(2, 3), 9.0f);
  EXPECT_EQ(m[14], 9.0f);
  EXPECT_EQ(m.ToGlm()[3][2], 9.0f);
  EXPECT_TRUE(Matrix4x4(m.ToGlm()) == m);
  m.SetRow(1, {1, 2, 3, 4});
  EXPECT_EQ(m.m12, 3.0f);
  EXPECT_TRUE(m.GetRow(1).Equals({1, 2, 3, 4}));
  m.SetColumn(0, {5, 6, 7, 8});
  EXPECT_EQ(m.m30, 8.0f);
  EXPECT_THROW((void)m(4, 0), std::out_of_range);
  EXPECT_THROW((void)m[16], std::out_of_range);
  EXPECT_EQ(Matrix4x4::identity().ToString(),
            "1.00000\t0.00000\t0.00000\t0.00000\n0.00000\t1.00000\t0.00000\t0.00000\n"
            "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
}

// MultiplyPoint divides by w; projections map the frustum corners into clip space.
TEST(Matrix4x4, Projections) {
  // The view looks down negative z. At 90 degrees the half height equals the distance, so the
  // corner of the far plane at distance 100 is (100, 100, -100) and lands on (1, 1, 1). The near
  // plane at -1 lands on z = -1.
  const Matrix4x4 persp = Matrix4x4::Perspective(90, 1, 1, 100);
  EXPECT_TRUE(Vector3Near(persp.MultiplyPoint({0, 0, -1}), {0, 0, -1}));
  EXPECT_TRUE(Vector3Near(persp.MultiplyPoint({100, 100, -100}), {1, 1, 1}));
  const Matrix4x4 ortho = Matrix4x4::Ortho(-2, 2, -1, 1, 0, 10);
  EXPECT_TRUE(Vector3Near(ortho.MultiplyPoint({2, 1, -10}), {1, 1, 1}));
  // The eye looks along positive z, so there is no turn and the point only moves by the eye
  // position. The matrix therefore maps local to world, the opposite direction to a view matrix.
  const Matrix4x4 look = Matrix4x4::LookAt({1, 0, 0}, {1, 0, 5}, Vector3::up());
  EXPECT_TRUE(Vector3Near(look.MultiplyPoint3x4({0, 0, 2}), {1, 0, 2}));
}

}  // namespace
}  // namespace fv::platform
