/*
 * Races four workers and the main thread through `Log` while the clock is being swapped, then
 * checks the number and shape of the captured lines.
 */
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "platform/core/console.h"

namespace fv {
namespace {

LogTime Fixed() { return LogTime{2025, 1, 2, 3, 4, 5, 6}; }

// Worker bodies log while the main thread logs and changes the clock: every line arrives
// whole, with a well-formed prefix.
TEST(LogConcurrent, LinesFromManyThreads) {
  platform::Console::SetEcho(false);
  platform::ConsoleCapture capture;
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  // The extra count is the main thread, so all five loops start together.
  std::latch start(kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kLines; ++i) Log::LogInfoFormat("worker {0} line {1}", t, i);
    });
  }
  start.arrive_and_wait();
  for (int i = 0; i < kLines; ++i) {
    // Odd rounds use the fixed clock, even ones the system clock.
    Log::SetClock(i % 2 ? &Fixed : nullptr);
    Log::LogWarning("main");
  }
  // Joining first means the capture is complete when read: 5 × 200 = 1000 lines.
  for (auto& th : threads) th.join();
  Log::SetClock(nullptr);
  const auto messages = capture.Messages();
  EXPECT_EQ(messages.size(), static_cast<std::size_t>((kThreads + 1) * kLines));
  for (const std::string& m : messages) {
    // Guards the indexing below. The date is always ten characters, but the hour may be one or two
    // digits, so later positions are not fixed.
    ASSERT_GT(m.size(), 21u);
    EXPECT_EQ(m[4], '-');
    EXPECT_EQ(m[10], ' ');
  }
}

}  // namespace
}  // namespace fv
