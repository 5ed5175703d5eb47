#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/singleton_not_mono.h"

namespace fv {
namespace {

class Registry : public SingletonNotMono<Registry> {
 public:
  static inline std::atomic<int> constructed{0};
  Registry() { constructed.fetch_add(1); }
  int payload = 42;  // written by the constructor, read by every caller
};

// Many threads asking at once make exactly one instance, and all see it fully built.
TEST(SingletonNotMonoConcurrent, RacedFirstUseMakesOne) {
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<std::shared_ptr<Registry>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      seen[i] = Registry::Instance();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(Registry::constructed.load(), 1);
  for (const auto& s : seen) {
    EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(s->payload, 42);
  }
}

class Session : public SingletonNotMono<Session> {
 public:
  std::atomic<int> uses{0};
};

// `Destroy` racing with `Instance` and with use never frees an object a holder still uses.
TEST(SingletonNotMonoConcurrent, DestroyRacingWithUse) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::latch start(kThreads + 1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int r = 0; r < kRounds; ++r) {
        const auto session = Session::Instance();
        session->uses.fetch_add(1);
      }
    });
  }
  start.arrive_and_wait();
  for (int r = 0; r < kRounds; ++r) Session::Instance()->Destroy();
  for (auto& t : threads) t.join();
  EXPECT_TRUE(Session::Instance());
}

}  // namespace
}  // namespace fv
