#include "tests/platform_services/support/services_fixture.h"

#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/native/native_sdk_host.h"
#include "platform_services/common/facade_resets.h"
#include "sdk_core/loom/loom_util.h"

namespace fv::services {
namespace {

// What the facade reset saw when the teardown ran it, and a static it resets.
struct Probe {
  static inline int threadsAtReset = -1;
  static inline int loomAtReset = -1;
  static inline int listenerValue = 0;  // a facade static, set by the test
};

class ServicesFixtureTest : public test::ServicesFixture {};

// A test leaves a running SDK thread, an action waiting in the queue and a facade static
// set; the teardown shuts the thread down before it clears the queue and resets facades, so
// the next test starts fresh and no action of this one runs into it.
TEST_F(ServicesFixtureTest, TeardownLeavesTheNextTestFresh) {
  FacadeResets::Register("FixtureProbe", [] {
    Probe::threadsAtReset = platform::NativeSdkHost::ThreadCount();
    Probe::loomAtReset = static_cast<int>(QNSDK::Util::LoomUtil::pendingCount());
    Probe::listenerValue = 0;
  });
  Probe::listenerValue = 42;
  auto thread = platform::NativeSdkHost::CreateThread("leftover");
  ASSERT_TRUE(thread->Post([] { QNSDK::Util::LoomUtil::QueueOnMainThread([] { Probe::listenerValue = 7; }); }));

  TearDownServices();
  EXPECT_EQ(Probe::threadsAtReset, 0);
  EXPECT_EQ(Probe::loomAtReset, 0);
  EXPECT_EQ(Probe::listenerValue, 0);
  EXPECT_EQ(platform::NativeSdkHost::ThreadCount(), 0);
  EXPECT_FALSE(thread->accepting());

  // What the next test would run: its frames never see the earlier action.
  platform::Runtime next;
  QNSDK::Util::LoomUtil::Initialize();
  next.Step();
  next.Step();
  EXPECT_EQ(Probe::listenerValue, 0);
  QNSDK::Util::LoomUtil::ClearForTests();
}

}  // namespace
}  // namespace fv::services
