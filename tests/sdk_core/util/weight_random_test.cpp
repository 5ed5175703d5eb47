#include "sdk_core/util/weight_random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sdk_core/util/random_util.h"

namespace fv::QNSDK::Plugin {
namespace {

class WeightRandomTest : public ::testing::Test {
 protected:
  void SetUp() override { RandomUtil::set_randomSeed(777); }
  void TearDown() override { RandomUtil::set_randomSeed(-1); }
};

// Only positive weights are ever picked, and each pick runs its own entry's action.
TEST_F(WeightRandomTest, PicksFollowWeightsAndRunActions) {
  std::vector<std::string> ran;
  WeightRandom chooser;
  auto record = [&ran](const std::any& data) { ran.push_back(std::any_cast<std::string>(data)); };
  chooser.AddWeight(0, record, std::string("zero")).AddWeight(5, record, std::string("five")).AddWeight(0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(chooser.RandomOnce(), 1);
  EXPECT_EQ(ran, std::vector<std::string>(50, "five"));
  EXPECT_EQ(chooser.totalWeight(), 5) << "RandomOnce keeps the entries";

  WeightRandom spread;
  spread.AddWeight(3).AddWeight(0).AddWeight(1).AddWeight(-2).AddWeight(2147483647).AddWeight(2147483647);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(spread.RandomOnce());
  EXPECT_EQ(seen.count(1), 0u);
  EXPECT_EQ(seen.count(3), 0u);
  EXPECT_TRUE(seen.count(4) && seen.count(5)) << "a total beyond 32 bits reaches every entry";
}

// An empty chooser picks nothing; any StartWeightRandom empties the chooser.
TEST_F(WeightRandomTest, StartWeightRandomEmptiesTheChooser) {
  WeightRandom chooser;
  EXPECT_EQ(chooser.StartWeightRandom(), -1);
  EXPECT_EQ(chooser.StartWeightRandom<int>(), std::nullopt);
  chooser.AddWeight(-1);
  EXPECT_EQ(chooser.RandomOnce(), -1);

  chooser.AddWeight(4, nullptr, 40);
  std::vector<std::any> datas;
  std::vector<int> picks = chooser.StartWeightRandom(3, &datas);
  EXPECT_EQ(picks, (std::vector<int>{1, 1, 1}));
  ASSERT_EQ(datas.size(), 3u);
  EXPECT_EQ(std::any_cast<int>(datas[2]), 40);
  EXPECT_EQ(chooser.GetData(0), nullptr);
  EXPECT_EQ(chooser.totalWeight(), 0);

  chooser.AddWeight(2, nullptr, std::string("s"));
  EXPECT_EQ(chooser.totalWeight(), 2);
  ASSERT_NE(chooser.GetData(0), nullptr);
  EXPECT_EQ(chooser.GetData(1), nullptr);
  EXPECT_EQ(chooser.GetData(-1), nullptr);
  EXPECT_EQ(chooser.StartWeightRandom<int>(), std::nullopt) << "data of another type";
  chooser.AddWeight(2, nullptr, std::string("s"));
  EXPECT_EQ(chooser.StartWeightRandom<std::string>(2), (std::vector<std::optional<std::string>>{"s", "s"}));
  EXPECT_TRUE(chooser.StartWeightRandom(0).empty());
  chooser.AddWeight(1);
  EXPECT_THROW((void)chooser.StartWeightRandom(-1), std::invalid_argument);
  EXPECT_EQ(chooser.totalWeight(), 1) << "a refused call leaves the chooser";
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
