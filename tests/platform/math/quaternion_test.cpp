/*
 * Checks Quaternion mostly by what a rotation does to vectors, since q and -q have different
 * components but turn everything alike. SameRotation compares two rotations, Vector3Near compares
 * rotated vectors, and Equals is kept for results expected component by component, such as the
 * identity for degenerate input. The Euler tests fix the order of the axes first, then the angles
 * read back, and the later tests use Quaternion::Euler to state their expected rotations. Only the
 * LookRotation test touches shared state, the main thread claim and the console.
 */
#include "platform/math/quaternion.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/core/console.h"
#include "platform/core/main_thread.h"
#include "tests/support/math_expect.h"

namespace fv::platform {
namespace {

using test::SameRotation;
using test::Vector3Near;

// Euler angles are applied z, then x, then y, in the left-handed frame (positive y turns
// forward to the right, positive x turns forward down).
TEST(QuaternionEuler, KnownRotationsOfAxes) {
  struct Row {
    Vector3 euler;
    Vector3 in;
    Vector3 out;
  };
  // For {0, 90, 90} the z turn takes up to left, and the y turn then takes left to forward. With y
  // first, up would stay in place and end at left. Likewise {90, 0, 90} takes right to up and then
  // to forward.
  const Row rows[] = {
      {{0, 90, 0}, Vector3::forward(), Vector3::right()},
      {{0, -90, 0}, Vector3::forward(), Vector3::left()},
      {{0, 180, 0}, Vector3::forward(), Vector3::back()},
      {{90, 0, 0}, Vector3::forward(), Vector3::down()},
      {{90, 0, 0}, Vector3::up(), Vector3::forward()},
      {{0, 0, 90}, Vector3::right(), Vector3::up()},
      {{0, 0, 90}, Vector3::up(), Vector3::left()},
      // The order shows: z first, then x, then y.
      {{0, 90, 90}, Vector3::up(), Vector3::forward()},
      {{90, 0, 90}, Vector3::right(), Vector3::forward()},
      {{90, 90, 0}, Vector3::forward(), Vector3::down()},
      {{90, 90, 0}, Vector3::up(), Vector3::right()},
      {{45, 0, 0}, Vector3::forward(), {0, -0.70710678f, 0.70710678f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.euler.ToString() + " * " + row.in.ToString());
    EXPECT_TRUE(Vector3Near(Quaternion::Euler(row.euler) * row.in, row.out, 1e-5f));
  }
}

// eulerAngles reads back in [0, 360), folding x beyond +-90 and moving z into y at the poles.
TEST(QuaternionEuler, ReadBackTable) {
  struct Row {
    Vector3 set;
    Vector3 read;
  };
  // An x of 100 folds to 180 - 100 = 80, with y and z each turned by 180. At x = 90 the y and z
  // turns share one axis and only their difference counts, so {90, 30, 10} reads y = 30 - 10 = 20
  // and z = 0. At x = 270 their sum counts, so {270, 0, 45} reads y = 45.
  const Row rows[] = {
      {{0, 0, 0}, {0, 0, 0}},           {{0, 90, 0}, {0, 90, 0}},
      {{-90, 0, 0}, {270, 0, 0}},       {{0, -45, 0}, {0, 315, 0}},
      {{360, 720, -360}, {0, 0, 0}},    {{30, 45, 60}, {30, 45, 60}},
      {{10, 200, 300}, {10, 200, 300}}, {{-30, -60, -90}, {330, 300, 270}},
      {{100, 0, 0}, {80, 180, 180}},    {{180, 0, 0}, {0, 180, 180}},
      {{90, 30, 0}, {90, 30, 0}},       {{90, 30, 10}, {90, 20, 0}},
      {{270, 0, 45}, {270, 45, 0}},     {{0, 359.5f, 0}, {0, 359.5f, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.set.ToString());
    const Vector3 read = Quaternion::Euler(row.set).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      // Compare on the circle: 359.9999 and 0 are the same reading.
      EXPECT_NEAR(Mathf::DeltaAngle(read[i], row.read[i]), 0.0f, 2e-3f)
          << "axis " << i << " read " << read[i];
    }
  }
}

// For any rotation, the angles read back are in [0, 360) and rebuild the same rotation.
TEST(QuaternionEuler, ReadBackRebuildsTheRotation) {
  // The fixed seed repeats the same inputs from run to run, so a failure can be reproduced.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
  // These inputs sit on the poles and 0.01 degrees to either side of one, where random draws
  // seldom land.
  std::vector<Vector3> inputs = {
      {90, 0, 0}, {-90, 0, 0}, {89.99f, 10, 20}, {90.01f, 10, 20}, {0, 0, 0}};
  for (int i = 0; i < 500; ++i) inputs.push_back({angle(rng), angle(rng), angle(rng)});
  for (const Vector3& in : inputs) {
    SCOPED_TRACE(in.ToString());
    const Quaternion q = Quaternion::Euler(in);
    const Vector3 e = q.eulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(e[axis], 0.0f);
      // The bound is strict because a tiny negative angle plus 360 rounds to exactly 360 in a
      // float, which would have to read as 0.
      EXPECT_LT(e[axis], 360.0f);
    }
    // The rotations are compared, not the angles, because folding can return a different triple
    // for the same rotation.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.05f));
  }
}

// AngleAxis turns clockwise looking along the axis; a zero axis is no rotation.
TEST(Quaternion, AngleAxisAndBack) {
  EXPECT_TRUE(
      Vector3Near(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right()));
  // The axis has length 5 and still gives a plain quarter turn, so its length must not affect the
  // rotation.
  EXPECT_TRUE(
      Vector3Near(Quaternion::AngleAxis(90, {0, 5, 0}) * Vector3::forward(), Vector3::right()));
  EXPECT_TRUE(Quaternion::AngleAxis(90, Vector3::zero()).Equals(Quaternion::identity()));
  EXPECT_TRUE(
      SameRotation(Quaternion::AngleAxis(30, Vector3::right()), Quaternion::Euler(30, 0, 0)));
  float angle = 0;
  Vector3 axis;
  // Both arguments are outputs. The axis comes back with unit length, not with the length it was
  // given.
  Quaternion::AngleAxis(120, Vector3(1, 1, 0)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 120.0f, 1e-3f);
  EXPECT_TRUE(Vector3Near(axis, Vector3(1, 1, 0).normalized()));
}

// LookRotation points forward along the view, keeps up on the up side, and handles the
// degenerate inputs the engine's way.
TEST(Quaternion, LookRotation) {
  // The zero-vector case at the end of this test logs a message, so the thread is claimed and the
  // echo turned off before any rotation is built.
  MainThread::Claim();
  Console::SetEcho(false);
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
  EXPECT_TRUE(
      SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(
      SameRotation(Quaternion::LookRotation(Vector3::back()), Quaternion::Euler(0, 180, 0)));
  // Looking straight up or down is parallel to the default up vector, which then gives no sideways
  // direction. The expected results are plain turns about x.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::up()), Quaternion::Euler(270, 0, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down()), Quaternion::Euler(90, 0, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward(), Vector3::right()),
                           Quaternion::Euler(0, 0, -90)));
  // The hint is not perpendicular to the view, so up cannot equal it. The checks ask that up is
  // perpendicular to the view, lies on the hint's side, and stays in the plane of view and hint,
  // which makes the side axis perpendicular to the hint.
  const Vector3 view(3, -2, 5);
  const Vector3 upHint(0.2f, 1, 0.1f);
  const Quaternion q = Quaternion::LookRotation(view, upHint);
  EXPECT_TRUE(Vector3Near(q * Vector3::forward(), view.normalized()));
  const Vector3 up = q * Vector3::up();
  EXPECT_NEAR(Vector3::Dot(up, view), 0.0f, 1e-4f);
  EXPECT_GT(Vector3::Dot(up, upHint), 0.0f);
  EXPECT_NEAR(Vector3::Dot(Vector3::Cross(up, q * Vector3::forward()), upHint), 0.0f, 1e-4f);

  ConsoleCapture capture;
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()).Equals(Quaternion::identity()));
  EXPECT_EQ(capture.Messages(LogType::Log),
            std::vector<std::string>{"Look rotation viewing vector is zero"});
}

// FromToRotation maps one direction onto the other, opposite ones included.
TEST(Quaternion, FromToRotation) {
  // Opposite directions have a zero cross product, so it gives no axis and any perpendicular one
  // will do. The pair of lengths 1 and 2 shows that only direction counts.
  const Vector3 pairs[][2] = {
      {{1, 0, 0}, {0, 1, 0}},     {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}},
      {{1, 2, 3}, {-2, 0.5f, 1}}, {{0, 1, 0}, {0, 2, 0}},  {{0, -1, 0}, {0, 1, 0}},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0].ToString() + " -> " + pair[1].ToString());
    const Quaternion q = Quaternion::FromToRotation(pair[0], pair[1]);
    // The dot product of q with itself is its squared length, which must be 1 for a pure rotation.
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(Vector3Near(q * pair[0].normalized(), pair[1].normalized()));
  }
  EXPECT_TRUE(
      Quaternion::FromToRotation(Vector3::zero(), Vector3::up()).Equals(Quaternion::identity()));
}

// Slerp and Lerp take the shorter arc, clamp t, and RotateTowards stops at the target.
TEST(Quaternion, Interpolation) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  // The same rotation as b with the opposite sign. Without a sign check, Slerp from a would take
  // the 270 degree arc and stand at -135 degrees halfway instead of 45.
  const Quaternion minusB(-b.x, -b.y, -b.z, -b.w);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, minusB, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 3.0f), b));
  // Without the clamp, t = 2 continues past b to twice its 90 degrees.
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, minusB, -1.0f), a));
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
  // A step of 200 degrees is more than the 90 between a and b, so it ends on b. In the next check
  // the angle left is zero, and b must come back as it is.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 200), b, 1e-3f));
  EXPECT_TRUE(Quaternion::RotateTowards(b, b, 5).Equals(b));
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  // Angle ignores the sign of a quaternion, unlike ==, which tells q from -q.
  EXPECT_EQ(Quaternion::Angle(b, minusB), 0.0f);
}

// == compares by dot product: tiny differences are equal, q and -q are not.
TEST(Quaternion, EqualityByDot) {
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  // The dot product is the cosine of half the angle between the two. For 0.01 degrees it differs
  // from 1 by about 4e-9, which a float cannot show, and for 1 degree by about 4e-5.
  EXPECT_TRUE(q == q * Quaternion::Euler(0, 0.01f, 0));
  EXPECT_FALSE(q == q * Quaternion::Euler(0, 1, 0));
  EXPECT_FALSE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
  EXPECT_TRUE(q * Quaternion::Inverse(q) == Quaternion::identity());
}

// Products compose rotations right to left; normalization edge cases.
TEST(Quaternion, CompositionAndNormalization) {
  // Both rotations use all three axes, so a product taken in the wrong order would move v
  // elsewhere.
  const Quaternion a = Quaternion::Euler(10, 80, -30);
  const Quaternion b = Quaternion::Euler(-45, 5, 120);
  const Vector3 v(1, -2, 3);
  EXPECT_TRUE(Vector3Near((a * b) * v, a * (b * v)));
  EXPECT_TRUE(Vector3Near(Quaternion::Inverse(a) * (a * v), v));
  EXPECT_TRUE(Quaternion().Equals(Quaternion::identity()));
  // Four zeros have no direction to keep, so the result is the identity instead of a division by
  // zero.
  EXPECT_TRUE(Quaternion(0, 0, 0, 0).normalized().Equals(Quaternion::identity()));
  EXPECT_TRUE(Quaternion(0, 0, 0, 4).normalized().Equals(Quaternion::identity()));
  // The length is 5, from 3 and 4, which gives 0.6 and 0.8.
  EXPECT_TRUE(Quaternion(0, 3, 0, 4).normalized().Equals({0, 0.6f, 0, 0.8f}));
  EXPECT_EQ(Quaternion::identity().ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)");
  Quaternion e;
  e.set_eulerAngles({0, 90, 0});
  EXPECT_TRUE(SameRotation(e, Quaternion::AngleAxis(90, Vector3::up())));
}

}  // namespace
}  // namespace fv::platform
