#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sdk_core/util/random_util.h"

namespace fv::QNSDK::Plugin {
namespace {

// Draws on several threads each take a seed of their own: the seed advances by exactly 7
// per draw, none lost.
TEST(RandomUtilConcurrent, EveryDrawTakesItsOwnSeed) {
  constexpr int kThreads = 4;
  constexpr int kDraws = 5000;
  RandomUtil::set_randomSeed(1000);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kDraws; ++i) (void)RandomUtil::Range(0, 100);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(RandomUtil::randomSeed(), 1000 + 7 * kThreads * kDraws);
  RandomUtil::set_randomSeed(-1);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
