#include "platform/core/console.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/main_thread.h"

namespace fv::platform {
namespace {

// The log hook sees main-thread lines with their type, never lines from other threads.
TEST(Console, HookSeesOnlyMainThreadLines) {
  MainThread::Claim();
  Console::SetEcho(false);
  ConsoleCapture capture;
  std::vector<std::pair<std::string, LogType>> seen;
  const int id = Console::AddLogHook(
      [&](const std::string& message, const std::string&, LogType type) { seen.emplace_back(message, type); });
  Console::Error("main error");
  std::thread([] { Console::Error("worker error"); }).join();
  Console::Warning("main warning");
  Console::RemoveLogHook(id);
  Console::Info("after removal");

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("main error"), LogType::Error));
  EXPECT_EQ(seen[1], std::make_pair(std::string("main warning"), LogType::Warning));
  // The capture sink sees every line, from every thread.
  EXPECT_EQ(capture.Messages().size(), 4u);
  EXPECT_TRUE(capture.Contains("worker error"));
}

// A hook that logs does not re-enter the hooks (no endless recursion).
TEST(Console, HookThatLogsDoesNotRecurse) {
  MainThread::Claim();
  Console::SetEcho(false);
  int calls = 0;
  const int id = Console::AddLogHook([&](const std::string&, const std::string&, LogType) {
    ++calls;
    Console::Error("from hook");
  });
  Console::Error("outer");
  Console::RemoveLogHook(id);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace fv::platform
