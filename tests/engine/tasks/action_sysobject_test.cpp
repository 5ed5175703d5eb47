#include "engine/tasks/action_sysobject.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/console.h"

namespace fv {
namespace {

class Sender : public SysObject {
 public:
  int id = 5;
};

// Handlers run in subscription order with the sender; removed ones no longer run.
TEST(SysObjectEvent, OrderSenderAndRemove) {
  SysObjectEvent event;
  std::vector<std::string> calls;
  Sender sender;
  const int a = event.Add([&](SysObject* s) { calls.push_back("a" + std::to_string(dynamic_cast<Sender*>(s)->id)); });
  event.Add([&](SysObject*) { calls.push_back("b"); });
  EXPECT_EQ(event.Add(nullptr), 0);
  event.Raise(&sender);
  event.Remove(a);
  event.Remove(12345);
  event.Raise(&sender);
  EXPECT_EQ(calls, (std::vector<std::string>{"a5", "b", "b"}));
}

// A raise calls the handlers subscribed when it began; changes made by a handler count
// from the next raise.
TEST(SysObjectEvent, ChangesDuringRaiseCountFromTheNext) {
  SysObjectEvent event;
  std::vector<std::string> calls;
  int second = 0;
  event.Add([&](SysObject*) {
    calls.push_back("first");
    event.Remove(second);
    event.Add([&](SysObject*) { calls.push_back("late"); });
  });
  second = event.Add([&](SysObject*) { calls.push_back("second"); });
  event.Raise(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

// A throwing handler is logged and does not stop the ones after it.
TEST(SysObjectEvent, ThrowingHandlerDoesNotStopOthers) {
  platform::Console::SetEcho(false);
  platform::ConsoleCapture capture;
  SysObjectEvent event;
  bool after = false;
  event.Add([](SysObject*) { throw std::logic_error("listener bug"); });
  event.Add([&](SysObject*) { after = true; });
  event.Raise(nullptr);
  EXPECT_TRUE(after);
  EXPECT_TRUE(capture.Contains("std::logic_error: listener bug"));
}

}  // namespace
}  // namespace fv
