#include "platform_services/common/facade_resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/console.h"

namespace fv::services {
namespace {

// A stand-in static facade: statics made on first use, with a registered reset.
struct CountingFacade {
  static int& Calls() {
    static int calls = 0;
    return calls;
  }
  static void Track() {
    static const bool s_Reset = FacadeResets::Register("CountingFacade", [] { Calls() = 0; });
    (void)s_Reset;
    ++Calls();
  }
};

// The fixture resets every facade after each test, as the services fixture does.
class FacadeResetsFixture : public ::testing::Test {
 protected:
  void TearDown() override { FacadeResets::ResetAll(); }
};

// Run in order: what the first test leaves in the facade's statics is gone in the second.
TEST_F(FacadeResetsFixture, FirstTestLeavesStateBehind) {
  CountingFacade::Track();
  CountingFacade::Track();
  EXPECT_EQ(CountingFacade::Calls(), 2);
}

TEST_F(FacadeResetsFixture, SecondTestStartsFresh) {
  EXPECT_EQ(CountingFacade::Calls(), 0);
  CountingFacade::Track();
  EXPECT_EQ(CountingFacade::Calls(), 1);
}

// Resets run last registered first; registering a name again replaces its reset in place;
// a throwing reset is logged and the rest still run.
TEST(FacadeResets, RunsInReverseOrderAndSurvivesAThrowingReset) {
  platform::Console::SetEcho(false);
  std::vector<std::string> order;
  FacadeResets::Register("OrderFirst", [&] { order.push_back("first-old"); });
  FacadeResets::Register("OrderThrows", [] { throw std::runtime_error("broken reset"); });
  FacadeResets::Register("OrderLast", [&] { order.push_back("last"); });
  FacadeResets::Register("OrderFirst", [&] { order.push_back("first"); });

  platform::ConsoleCapture capture;
  FacadeResets::ResetAll();
  EXPECT_EQ(order, (std::vector<std::string>{"last", "first"}));
  EXPECT_TRUE(capture.Contains("FacadeResets: reset of OrderThrows failed: broken reset"));

  const std::vector<std::string> names = FacadeResets::Names();
  const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(at("OrderFirst"), at("OrderThrows"));
  EXPECT_LT(at("OrderThrows"), at("OrderLast"));

  // These resets capture this test's locals: leave harmless ones behind for later tests.
  for (const char* name : {"OrderFirst", "OrderThrows", "OrderLast"}) FacadeResets::Register(name, nullptr);
}

}  // namespace
}  // namespace fv::services
