/*
 * Pins down the arithmetic of the three vector types with small inputs whose results can be worked
 * out by hand. Equals is used where a vector must come out exactly, Vector3Near or EXPECT_NEAR
 * where roots and trigonometry may leave rounding behind. The == of the vectors is itself
 * approximate, so it gets a test of its own and is not used to check other results. Each test
 * builds its own values, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"
#include "tests/support/math_expect.h"

namespace fv::platform {
namespace {

using test::Vector3Near;

// Normalizing keeps direction; anything not longer than 1e-5 becomes exactly zero.
TEST(Vector3, NormalizeEdgeCases) {
  struct Row {
    Vector3 in;
    Vector3 expected;
  };
  // The 9.9e-6 and 2e-5 rows sit on either side of the 1e-5 cut-off. The -1e20 row guards the
  // length calculation: its square, 1e40, does not fit in a float, so a plain float sum of squares
  // would be infinite and the result would not be (-1, 0, 0).
  const Row rows[] = {
      {{3, 0, 4}, {0.6f, 0, 0.8f}}, {{0, 0, 0}, {0, 0, 0}},     {{1e-6f, 0, 0}, {0, 0, 0}},
      {{9.9e-6f, 0, 0}, {0, 0, 0}}, {{2e-5f, 0, 0}, {1, 0, 0}}, {{-1e20f, 0, 0}, {-1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in.ToString());
    const Vector3 n = row.in.normalized();
    EXPECT_TRUE(Vector3Near(n, row.expected, 1e-6f));
    // A tolerance of 1e-6 could let a tiny leftover component pass as zero, so the zero rows are
    // also compared exactly.
    if (row.expected.sqrMagnitude() == 0.0f) {
      EXPECT_TRUE(n.Equals(Vector3::zero()));
    }
    Vector3 inPlace = row.in;
    inPlace.Normalize();
    EXPECT_TRUE(inPlace.Equals(n));
  }
  EXPECT_TRUE(Vector2(1e-6f, 0).normalized().Equals(Vector2::zero()));
  EXPECT_TRUE(Vector4(0, 0, 1e-6f, 0).normalized().Equals(Vector4::zero()));
  EXPECT_TRUE(Vector2(0, -2).normalized().Equals(Vector2(0, -1)));
}

// == is the engine's approximate equality: a difference shorter than 1e-5 is equal.
TEST(Vector3, EqualityIsWithinTenMicro) {
  // The differences here are about 9e-6, under the threshold, and 2e-5, over it. Equals has no
  // such tolerance and tells the 9e-6 pair apart.
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000009f));
  EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
  EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.00002f));
  EXPECT_FALSE(Vector3(1, 2, 3).Equals(Vector3(1, 2, 3.000009f)));
  // Each component differs by 5e-6, which makes a difference about 7.1e-6 long, still under 1e-5.
  EXPECT_TRUE(Vector2(0, 0) == Vector2(5e-6f, 5e-6f));
  EXPECT_FALSE(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0, 2e-5f));
}

// The axes make a left-handed frame: right x up is forward.
TEST(Vector3, CrossIsLeftHanded) {
  // The three products follow the cycle right, up, forward. Swapping the operands of a cross
  // product negates it, so argument order matters to callers.
  EXPECT_TRUE(Vector3::Cross(Vector3::right(), Vector3::up()).Equals(Vector3::forward()));
  EXPECT_TRUE(Vector3::Cross(Vector3::up(), Vector3::forward()).Equals(Vector3::right()));
  EXPECT_TRUE(Vector3::Cross(Vector3::forward(), Vector3::right()).Equals(Vector3::up()));
  EXPECT_EQ(Vector3::Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
}

// Angle is unsigned and 0 for a zero vector; SignedAngle takes its sign from the axis.
TEST(Vector3, Angles) {
  EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::back()), 180.0f, 1e-4f);
  EXPECT_EQ(Vector3::Angle(Vector3::forward(), Vector3::forward() * 3.0f), 0.0f);
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::right()), 0.0f);
  // forward x right points along the given axis, up, so the angle is positive; forward x left
  // points against it and gives -90.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f,
              1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f,
              1e-4f);
  EXPECT_NEAR(Vector2::Angle({1, 0}, {0, 1}), 90.0f, 1e-4f);
  // In two dimensions a turn from +x towards +y counts as positive.
  EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, -1}), -90.0f, 1e-4f);
}

// Lerp clamps t, LerpUnclamped extrapolates.
TEST(Vector3, LerpClampsUnlessUnclamped) {
  const Vector3 a(0, 0, 0), b(10, -10, 4);
  EXPECT_TRUE(Vector3::Lerp(a, b, 0.25f).Equals({2.5f, -2.5f, 1}));
  // t is held to 0..1, so 2 returns b and -1 returns a exactly.
  EXPECT_TRUE(Vector3::Lerp(a, b, 2.0f).Equals(b));
  EXPECT_TRUE(Vector3::Lerp(a, b, -1.0f).Equals(a));
  EXPECT_TRUE(Vector3::LerpUnclamped(a, b, 2.0f).Equals({20, -20, 8}));
  EXPECT_TRUE(Vector2::Lerp({0, 0}, {2, 2}, 3.0f).Equals({2, 2}));
  EXPECT_TRUE(Vector4::LerpUnclamped({0, 0, 0, 0}, {1, 1, 1, 1}, -1.0f).Equals({-1, -1, -1, -1}));
}

// MoveTowards stops at the target and never overshoots; a negative step moves away.
TEST(Vector3, MoveTowards) {
  EXPECT_TRUE(Vector3Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
  EXPECT_TRUE(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 30).Equals({10, 0, 0}));
  EXPECT_TRUE(Vector3Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, -2), {-2, 0, 0}));
  // Start and target coincide, so there is no direction to back away along, and even a negative
  // step returns the point unchanged.
  EXPECT_TRUE(Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, -2).Equals({1, 1, 1}));
  EXPECT_TRUE(Vector2::MoveTowards({0, 0}, {0, 4}, 1).Equals({0, 1}));
}

// Project, ProjectOnPlane, Reflect, ClampMagnitude, Scale, Min/Max, Distance.
TEST(Vector3, ProjectionsAndFriends) {
  // The dot product is 8 and the squared length of the normal is 4, so the result is 2 * (0, 2, 0)
  // = (0, 4, 0); the normal need not be of unit length.
  EXPECT_TRUE(Vector3Near(Vector3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}));
  // A zero normal has squared length 0, which must not be divided by; the result is defined as
  // zero.
  EXPECT_TRUE(Vector3::Project({3, 4, 5}, Vector3::zero()).Equals(Vector3::zero()));
  EXPECT_TRUE(Vector3Near(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::up()), {3, 0, 5}));
  EXPECT_TRUE(Vector3Near(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0}));
  EXPECT_TRUE(Vector3Near(Vector3::ClampMagnitude({0, 30, 40}, 5), {0, 3, 4}));
  EXPECT_TRUE(Vector3::ClampMagnitude({0, 3, 0}, 5).Equals({0, 3, 0}));
  EXPECT_TRUE(Vector3::Scale({1, 2, 3}, {2, 3, -1}).Equals({2, 6, -3}));
  EXPECT_TRUE(Vector3::Min({1, 5, -2}, {3, 0, -1}).Equals({1, 0, -2}));
  EXPECT_TRUE(Vector3::Max({1, 5, -2}, {3, 0, -1}).Equals({3, 5, -1}));
  EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
  EXPECT_TRUE(Vector2::Reflect({1, -1}, {0, 1}).Equals({1, 1}));
  EXPECT_TRUE(Vector2::Perpendicular({1, 0}).Equals({0, 1}));
}

// Slerp turns the direction along the arc and blends the length; RotateTowards caps both.
TEST(Vector3, SlerpAndRotateTowards) {
  // Half of the quarter circle is 45 degrees, and the length halfway between 1 and 3 is 2.
  EXPECT_TRUE(Vector3Near(Vector3::Slerp({1, 0, 0}, {0, 0, 3}, 0.5f),
                          Vector3(0.70710678f, 0, 0.70710678f) * 2.0f));
  EXPECT_TRUE(Vector3Near(Vector3::Slerp({1, 0, 0}, {0, 0, 1}, 2.0f), {0, 0, 1}));
  // Opposite directions still turn (about some perpendicular), staying unit length.
  EXPECT_NEAR(Vector3::Slerp({1, 0, 0}, {-1, 0, 0}, 0.5f).magnitude(), 1.0f, 1e-5f);
  // Halfway through a half turn is 90 degrees from the start whichever perpendicular was picked,
  // so the dot product is checked instead of a fixed vector.
  EXPECT_NEAR(Vector3::Dot(Vector3::Slerp({1, 0, 0}, {-1, 0, 0}, 0.5f), {1, 0, 0}), 0.0f, 1e-5f);
  // The angle limit allows 45 of the 90 degrees, and the length may grow from 1 towards 5 by at
  // most 1, giving 2.
  const Vector3 turned = Vector3::RotateTowards({1, 0, 0}, {0, 0, 5}, Mathf::PI / 4.0f, 1.0f);
  EXPECT_TRUE(Vector3Near(turned, Vector3(0.70710678f, 0, 0.70710678f) * 2.0f));
  EXPECT_TRUE(Vector3Near(Vector3::RotateTowards({1, 0, 0}, {0, 0, 1}, 10.0f, 0.0f), {0, 0, 1}));
}

// SmoothDamp approaches without overshoot and settles on the target.
TEST(Vector3, SmoothDampSettlesWithoutOvershoot) {
  // The caller owns the velocity: SmoothDamp reads and updates it, so the same variable has to be
  // passed on every step of one motion.
  Vector3 position(0, 0, 0), velocity;
  const Vector3 target(10, 0, -10);
  // 200 steps of 1/30 s are about 6.7 s, over twenty times the smoothing time of 0.3 s, which
  // leaves ample time to settle.
  for (int i = 0; i < 200; ++i) {
    position = Vector3::SmoothDamp(position, target, velocity, 0.3f, Mathf::Infinity, 1.0f / 30.0f);
    ASSERT_LE(position.x, 10.0f);
    ASSERT_GE(position.z, -10.0f);
  }
  EXPECT_TRUE(Vector3Near(position, target, 1e-3f));
  // A step of zero changes nothing.
  EXPECT_TRUE(Vector3::SmoothDamp({1, 2, 3}, target, velocity, 0.3f, 100, 0).Equals({1, 2, 3}));
}

// Vectors convert between sizes the way the engine does (missing components are zero).
TEST(Vector3, SizeConversionsAndIndexing) {
  // These copy initialisations compile only while the conversions between sizes stay implicit.
  const Vector3 fromTwo = Vector2(1, 2);
  EXPECT_TRUE(fromTwo.Equals({1, 2, 0}));
  const Vector2 fromThree = Vector3(1, 2, 3);
  EXPECT_TRUE(fromThree.Equals({1, 2}));
  const Vector4 fromThree4 = Vector3(1, 2, 3);
  EXPECT_TRUE(fromThree4.Equals({1, 2, 3, 0}));
  const Vector3 fromFour = Vector4(1, 2, 3, 4);
  EXPECT_TRUE(fromFour.Equals({1, 2, 3}));
  Vector3 v(1, 2, 3);
  v[1] = 7;
  EXPECT_EQ(v[1], 7.0f);
  EXPECT_THROW((void)v[3], std::out_of_range);
  EXPECT_THROW((void)Vector2()[-1], std::out_of_range);
  EXPECT_EQ(Vector3(1, 2.5f, -3).ToString(), "(1.00, 2.50, -3.00)");
  // 0.125 is exact in binary and lies midway between 0.12 and 0.13; the tie goes to the even
  // digit.
  EXPECT_EQ(Vector2(0.125f, 2).ToString(), "(0.12, 2.00)");
  EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)");
}

// Component-wise operators behave as the engine's (Vector2 also multiplies vectors).
TEST(Vector3, Operators) {
  Vector3 v(1, 2, 3);
  v += {1, 1, 1};
  v *= 2.0f;
  EXPECT_TRUE(v.Equals({4, 6, 8}));
  EXPECT_TRUE((v / 2.0f).Equals({2, 3, 4}));
  EXPECT_TRUE((-v).Equals({-4, -6, -8}));
  EXPECT_TRUE((2.0f * Vector3::one()).Equals({2, 2, 2}));
  EXPECT_TRUE((Vector2(1, 2) * Vector2(3, 4)).Equals({3, 8}));
  EXPECT_TRUE((Vector2(3, 8) / Vector2(3, 4)).Equals({1, 2}));
  EXPECT_TRUE(Vector3(1, 0, 0).ToGlm() == glm::vec3(1, 0, 0));
}

}  // namespace
}  // namespace fv::platform
