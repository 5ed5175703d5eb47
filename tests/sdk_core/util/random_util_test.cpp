#include "sdk_core/util/random_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "sdk_core/util/date_util.h"
#include "sdk_core/util/qn_comm_util.h"

namespace fv::QNSDK::Plugin {
namespace {

class RandomUtilTest : public ::testing::Test {
 protected:
  void SetUp() override { RandomUtil::set_randomSeed(424242); }
  void TearDown() override {
    RandomUtil::set_randomSeed(-1);
    DateUtil::SetWallClock(nullptr);
  }
};

// Every draw reduces one raw non-negative value; 0 and the most negative bound are defined.
TEST_F(RandomUtilTest, RandomIntReducesOneRawDraw) {
  const std::int32_t raw = RandomUtil::RandomInt(0);
  EXPECT_GE(raw, 0);
  struct Row {
    std::int32_t max;
    std::int32_t expected;
  };
  const Row rows[] = {{0, raw}, {1000, raw % 1000}, {-1000, raw % 1000}, {1, 0}, {INT_MIN, raw}, {INT_MAX, raw % INT_MAX}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.max);
    RandomUtil::set_randomSeed(424242);
    EXPECT_EQ(RandomUtil::RandomInt(row.max), row.expected);
  }
}

// The seed starts from the wall clock, advances by 7 per draw and never turns negative.
TEST_F(RandomUtilTest, SeedStartsFromTheClockAndAdvancesBySeven) {
  DateUtil::SetWallClock([] { return std::int64_t{1234567890123}; });
  RandomUtil::set_randomSeed(-1);
  (void)RandomUtil::RandomInt(10);
  EXPECT_EQ(RandomUtil::randomSeed(), 1234567890 % 10000000 + 7);
  (void)RandomUtil::Range(0, 10);
  EXPECT_EQ(RandomUtil::randomSeed(), 1234567890 % 10000000 + 14);
  RandomUtil::set_randomSeed(INT_MAX - 3);
  (void)RandomUtil::RandomInt(10);
  EXPECT_EQ(RandomUtil::randomSeed(), 3);
}

// Integer ranges stay inside their bounds, even those wider than 32 bits or reversed.
TEST_F(RandomUtilTest, IntegerRangeStaysInsideItsBounds) {
  EXPECT_EQ(RandomUtil::Range(7, 7), 7);
  EXPECT_EQ(RandomUtil::randomSeed(), 424242) << "equal bounds draw nothing";
  struct Row {
    std::int32_t min, max;
  };
  const Row rows[] = {{1, 2}, {-5, 5}, {5, 3}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MIN + 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.min) + ".." + std::to_string(row.max));
    std::set<std::int32_t> seen;
    for (int i = 0; i < 500; ++i) {
      std::int32_t v = RandomUtil::Range(row.min, row.max);
      if (row.min < row.max) {
        EXPECT_TRUE(v >= row.min && v < row.max) << v;
      } else {
        EXPECT_TRUE(v > row.max && v <= row.min) << v;
      }
      seen.insert(v);
    }
    std::int64_t width = std::abs(std::int64_t{row.max} - row.min);
    EXPECT_EQ(seen.size() > 1, width > 1);
  }
  // The widest range reaches both halves.
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    std::int32_t v = RandomUtil::Range(INT_MIN, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

// Float ranges draw in steps of 0.00001 below `max`; equal or unusable bounds give `max`.
TEST_F(RandomUtilTest, FloatRangeDrawsInFiveDecimalSteps) {
  EXPECT_EQ(RandomUtil::Range(0.5f, 0.5f), 0.5f);
  EXPECT_EQ(RandomUtil::Range(0.000001f, 0.000002f), 0.000002f);  // both cut to step 0
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(RandomUtil::Range(nan, 1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(RandomUtil::Range(1.0f, nan)));
  for (int i = 0; i < 500; ++i) {
    float v = RandomUtil::Range(0.0f, 1.0f);
    ASSERT_TRUE(v >= 0.0f && v < 1.0f) << v;
    double steps = static_cast<double>(v) * 100000.0;
    EXPECT_NEAR(steps, std::round(steps), 0.01);
    float wide = RandomUtil::Range(-1.0e9f, 1.0e9f);  // beyond 32-bit steps
    ASSERT_TRUE(wide >= -1.0e9f && wide <= 1.0e9f) << wide;
  }
}

// Weighted picks follow the weights; empty input, no positive weight and bad pieces are defined.
TEST_F(RandomUtilTest, RandomByWeightStrFollowsTheWeights) {
  EXPECT_EQ(RandomUtil::RandomByWeightStr(std::nullopt), -1);
  EXPECT_EQ(RandomUtil::RandomByWeightStr(""), -1);
  EXPECT_EQ(RandomUtil::RandomByWeightStr("0,0"), -1);
  EXPECT_EQ(RandomUtil::RandomByWeightStr("-3,2"), -1);  // total not positive
  struct Row {
    const char* weights;
    std::set<int> allowed;
  };
  const Row rows[] = {{"3,0,1", {0, 2}}, {"0,5,0", {1}}, {"2147483647,2147483647", {0, 1}}, {" 4 , 4 ", {0, 1}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.weights);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(RandomUtil::RandomByWeightStr(row.weights));
    EXPECT_EQ(seen, row.allowed);
  }
  for (const char* bad : {"1,,2", "1,x", ",1", "1,"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)RandomUtil::RandomByWeightStr(bad), FormatException);
  }
}

// Picks from an empty list are a defined error; a removing pick takes out what it returns.
TEST_F(RandomUtilTest, ListPicks) {
  std::vector<int> empty;
  EXPECT_THROW((void)RandomUtil::RandomOneFromList(empty), std::out_of_range);
  EXPECT_THROW((void)RandomUtil::RandomOneFromList(&empty), std::out_of_range);
  EXPECT_TRUE(RandomUtil::RandomList(empty).empty());

  std::vector<int> list{1, 2, 3, 4, 5};
  int kept = RandomUtil::RandomOneFromList(list);
  EXPECT_NE(std::find(list.begin(), list.end(), kept), list.end());
  EXPECT_EQ(list.size(), 5u);
  int taken = RandomUtil::RandomOneFromList(&list);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(std::find(list.begin(), list.end(), taken), list.end());
}

// Drawn subsets hold distinct positions; a count at least the length returns the list as is.
TEST_F(RandomUtilTest, RandomFromListAndRandomList) {
  const std::vector<int> list{10, 20, 30, 40, 50, 60};
  EXPECT_EQ(RandomUtil::RandomFromList(list, 6), list);
  EXPECT_EQ(RandomUtil::RandomFromList(list, 99), list);
  EXPECT_TRUE(RandomUtil::RandomFromList(list, 0).empty());
  EXPECT_TRUE(RandomUtil::RandomFromList(list, -1).empty());
  std::vector<int> three = RandomUtil::RandomFromList(list, 3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(std::set<int>(three.begin(), three.end()).size(), 3u);
  bool reordered = false;
  for (int i = 0; i < 20; ++i) {
    std::vector<int> shuffled = RandomUtil::RandomList(list);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), list.begin(), list.end()));
    reordered |= shuffled != list;
  }
  EXPECT_TRUE(reordered);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
