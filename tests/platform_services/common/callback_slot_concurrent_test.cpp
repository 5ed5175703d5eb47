#include "platform_services/common/callback_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace fv::services {
namespace {

// While the main thread replaces the callback many times, every call from the SDK thread
// reaches one whole callable (each sees its own captured generation intact), none is lost,
// and the last replacement is what a call after the reader ends reaches.
TEST(CallbackSlot, ReaderAlwaysReachesOldOrNewCallable) {
  constexpr int kReplacements = 2000;
  constexpr int kCalls = 20000;
  CallbackSlot<int(int)> slot([](int x) { return x; });

  std::atomic<bool> torn{false};
  std::atomic<int> reached{0};
  std::thread reader([&] {
    int lastGeneration = 0;
    for (int i = 0; i < kCalls; ++i) {
      const std::optional<int> generation = slot.Invoke(0);
      if (!generation) {
        torn = true;  // the slot is never empty in this test
        continue;
      }
      // Generations only move forward: a call never reaches a callable older than one
      // already reached.
      if (*generation < lastGeneration) torn = true;
      lastGeneration = *generation;
      reached.fetch_add(1, std::memory_order_relaxed);
    }
  });

  for (int generation = 1; generation <= kReplacements; ++generation) {
    // The captured vector checks the callable is whole: every element equals its generation.
    std::vector<int> payload(8, generation);
    slot.Set([payload = std::move(payload), generation, &torn](int offset) {
      for (int v : payload) {
        if (v != generation) torn = true;
      }
      return generation + offset;
    });
  }
  reader.join();

  EXPECT_FALSE(torn.load());
  EXPECT_EQ(reached.load(), kCalls);
  EXPECT_EQ(slot.Invoke(0), kReplacements);
}

// A callable that replaces its own slot finishes its call (it is kept alive by the reader's
// copy), and an empty slot reports that nothing was called.
TEST(CallbackSlot, CallableMayReplaceItselfAndEmptySlotCallsNothing) {
  CallbackSlot<void()> slot;
  EXPECT_FALSE(slot.Invoke());
  int calls = 0;
  slot.Set([&slot, &calls, keep = std::make_shared<int>(42)] {
    slot.Clear();
    ++calls;
    EXPECT_EQ(*keep, 42);  // still alive although the slot no longer holds it
  });
  std::thread([&] { EXPECT_TRUE(slot.Invoke()); }).join();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(slot.IsSet());
  EXPECT_FALSE(slot.Invoke());
}

}  // namespace
}  // namespace fv::services
