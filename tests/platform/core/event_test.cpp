#include "platform/core/event.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/console.h"

namespace fv::platform {
namespace {

// Handlers added while invoking first run on the next invoke; removed ones stop at once; a
// throwing handler is logged and the others still run.
TEST(Event, ChangesDuringInvokeAreSafe) {
  Console::SetEcho(false);
  ConsoleCapture capture;
  Event<int> event;
  std::vector<std::string> seen;
  int second = 0;
  event.Add([&](int v) {
    seen.push_back("a" + std::to_string(v));
    if (v == 1) event.Add([&](int w) { seen.push_back("late" + std::to_string(w)); });
    event.Remove(second);
  });
  event.Add([](int) { throw std::runtime_error("handler failed"); });
  second = event.Add([&](int v) { seen.push_back("b" + std::to_string(v)); });
  event.Invoke(1);
  event.Invoke(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2", "late2"}));
  EXPECT_EQ(capture.Messages(LogType::Exception).size(), 2u);
  event.Clear();
  EXPECT_TRUE(event.empty());
}

}  // namespace
}  // namespace fv::platform
