#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "sdk_core/util/sdk_log.h"

namespace fv::QNSDK::Plugin {
namespace {

// Threads that make, switch and write through loggers at once all meet the same loggers,
// and every line written while on arrives whole.
TEST(SDKLogConcurrent, ThreadsShareLoggersAndSwitches) {
  platform::Console::SetEcho(false);
  platform::ConsoleCapture capture;
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<SDKLog*> seen(kThreads);
  std::atomic<bool> stop{false};
  std::thread switcher([&] {
    SDKLog& log = SDKLog::GetInstance("ConcurrentSdk", false);
    while (!stop.load()) {
      log.SetLogEnable(true);
      log.SetLogEnable(false);
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      SDKLog& log = SDKLog::GetInstance("ConcurrentSdk", false);
      seen[static_cast<std::size_t>(t)] = &log;
      SDKLog& own = SDKLog::GetInstance("Own" + std::to_string(t), true);
      for (int i = 0; i < kLines; ++i) {
        log.IF("{0}-{1}", t, i);
        own.I({"line ", "x"});
      }
    });
  }
  for (std::thread& w : writers) w.join();
  stop = true;
  switcher.join();
  platform::Console::SetEcho(true);
  for (SDKLog* log : seen) EXPECT_EQ(log, seen[0]);
  int own = 0;
  for (const std::string& message : capture.Messages()) {
    if (message.rfind("[QuilSDK Own", 0) == 0) {
      ++own;
      EXPECT_EQ(message.substr(message.size() - 6), "line x");
    } else {
      EXPECT_EQ(message.rfind("[QuilSDK ConcurrentSdk] ", 0), 0u) << message;
    }
  }
  EXPECT_EQ(own, kThreads * kLines);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
