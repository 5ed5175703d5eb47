#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "engine/tasks/action_sysobject.h"

namespace fv {
namespace {

// Subscribing and unsubscribing from other threads while the event is raised is safe, and
// a handler that stays subscribed throughout is called on every raise.
TEST(SysObjectEventConcurrent, ChangesDuringRaise) {
  SysObjectEvent event;
  std::atomic<int> steady{0};
  event.Add([&](SysObject*) { steady.fetch_add(1); });
  constexpr int kRaises = 2000;
  std::latch start(3);
  std::thread churn([&] {
    start.arrive_and_wait();
    for (int i = 0; i < kRaises; ++i) {
      const int id = event.Add([](SysObject*) {});
      event.Remove(id);
    }
  });
  std::thread clearer([&] {
    start.arrive_and_wait();
    for (int i = 0; i < 100; ++i) (void)event.Count();
  });
  start.arrive_and_wait();
  for (int i = 0; i < kRaises; ++i) event.Raise(nullptr);
  churn.join();
  clearer.join();
  EXPECT_EQ(steady.load(), kRaises);
  EXPECT_EQ(event.Count(), 1u);
}

}  // namespace
}  // namespace fv
