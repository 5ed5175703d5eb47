/*
 * Checks the scalar helpers of Mathf against fixed values: rounding, clamping, interpolation,
 * angles in degrees, damping, powers of two and colour conversion. The calls stand alone except
 * for SmoothDamp, which carries its velocity from one call to the next through a reference.
 */
#include "platform/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace fv::platform {
namespace {

// Rounding ties go to the even neighbour; unrepresentable values become INT_MIN.
TEST(Mathf, RoundingTable) {
  struct Row {
    float in;
    float round;
    int roundToInt;
    int floorToInt;
    int ceilToInt;
  };
  // For -2.5 the tie rounds to the even -2, while floor gives -3 and ceil -2. The value 1e10 is
  // beyond the int range, so the three int conversions give INT_MIN, but Round returns a float and
  // keeps it.
  const Row rows[] = {
      {2.5f, 2, 2, 2, 3},
      {3.5f, 4, 4, 3, 4},
      {-2.5f, -2, -2, -3, -2},
      {-0.4f, 0, 0, -1, 0},
      {1.49f, 1, 1, 1, 2},
      {0.0f, 0, 0, 0, 0},
      {1e10f, 1e10f, INT_MIN, INT_MIN, INT_MIN},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(Mathf::Round(row.in), row.round);
    EXPECT_EQ(Mathf::RoundToInt(row.in), row.roundToInt);
    EXPECT_EQ(Mathf::FloorToInt(row.in), row.floorToInt);
    EXPECT_EQ(Mathf::CeilToInt(row.in), row.ceilToInt);
  }
  EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), INT_MIN);
  EXPECT_EQ(Mathf::FloorToInt(Mathf::Infinity), INT_MIN);
}

// Clamping, interpolation and their edge cases.
TEST(Mathf, ClampAndInterpolate) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Mathf::Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
  // An empty range has no width to divide by, and the expected answer is 0.
  EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
  EXPECT_EQ(Mathf::InverseLerp(0, 10, 2.5f), 0.25f);
  EXPECT_EQ(Mathf::InverseLerp(0, 10, 20), 1.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 30), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 1, 0.5f), 0.5f);
  EXPECT_EQ(Mathf::SmoothStep(0, 1, 2.0f), 1.0f);
}

// Angles wrap the short way round.
TEST(Mathf, Angles) {
  // 350 - 10 is 340, more than half a turn, so the short way is 340 - 360 = -20. A difference of
  // exactly 180 stays positive.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180.0f);
  // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3), 1.5f);
  // With length 3, the value 4 climbs to 3 and comes back by 1, which gives 2.
  EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(1, 3), 1.0f);
}

// SmoothDamp reaches the target without overshoot; a zero step changes nothing.
TEST(Mathf, SmoothDamp) {
  float value = 0, velocity = 0;
  for (int i = 0; i < 300; ++i) {
    // The 300 steps of 0.02 cover 6 seconds, or 30 smoothing times, long enough to settle. The
    // same velocity variable must go back in on each step.
    value = Mathf::SmoothDamp(value, 5, velocity, 0.2f, Mathf::Infinity, 0.02f);
    ASSERT_LE(value, 5.0f);
  }
  EXPECT_NEAR(value, 5.0f, 1e-3f);
  velocity = 1;
  EXPECT_EQ(Mathf::SmoothDamp(1, 5, velocity, 0.2f, 10, 0), 1.0f);
  EXPECT_EQ(velocity, 1.0f);
  // The speed limit holds.
  value = 0;
  velocity = 0;
  value = Mathf::SmoothDamp(value, 1000, velocity, 0.1f, 2, 0.1f);
  // A speed of 2 over a step of 0.1 allows a move of at most 0.2, however far the target is.
  EXPECT_LE(value, 2.0f * 0.1f + 1e-4f);
}

// Approximately is relative, powers of two and colour-space conversions.
TEST(Mathf, MiscHelpers) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
  EXPECT_EQ(Mathf::NextPowerOfTwo(65), 128);
  EXPECT_EQ(Mathf::NextPowerOfTwo(64), 64);
  EXPECT_EQ(Mathf::NextPowerOfTwo(0), 1);
  // 70 is 6 away from 64 and 58 from 128, while 100 is 36 away from 64 and 28 from 128.
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(70), 64);
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(100), 128);
  EXPECT_NEAR(Mathf::GammaToLinearSpace(0.5f), 0.214041f, 1e-5f);
  EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(0.7f)), 0.7f, 1e-4f);
}

}  // namespace
}  // namespace fv::platform
