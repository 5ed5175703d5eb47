#include "tests/platform_services/support/services_fixture.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/native/native_sdk_host.h"
#include "platform_services/common/facade_resets.h"
#include "sdk_core/loom/loom_util.h"

namespace fv::services {
namespace {

// What the facade reset saw when the first test's teardown ran it, and a static it resets.
struct Probe {
  static inline int threadsAtReset = -1;
  static inline int loomAtReset = -1;
  static inline bool resetRan = false;
  static inline int listenerValue = 0;  // a facade static, set by a test
};

class ServicesFixtureTest : public test::ServicesFixture {};

// A test leaves a running SDK thread, an action waiting in the queue and a facade static
// set; the teardown shuts the thread down before it clears the queue and resets facades.
TEST_F(ServicesFixtureTest, A_LeavesThreadsQueuesAndStatics) {
  FacadeResets::Register("FixtureProbe", [] {
    Probe::resetRan = true;
    Probe::threadsAtReset = platform::NativeSdkHost::ThreadCount();
    Probe::loomAtReset = static_cast<int>(QNSDK::Util::LoomUtil::pendingCount());
    Probe::listenerValue = 0;
  });
  Probe::listenerValue = 42;
  auto thread = platform::NativeSdkHost::CreateThread("leftover");
  ASSERT_TRUE(thread->Post([] { QNSDK::Util::LoomUtil::QueueOnMainThread([] { Probe::listenerValue = 7; }); }));
}

// ... and the next test starts fresh: the reset ran after the threads were gone and the
// queue was empty, so no action of the earlier test ran into this one.
TEST_F(ServicesFixtureTest, B_StartsFresh) {
  EXPECT_TRUE(Probe::resetRan);
  EXPECT_EQ(Probe::threadsAtReset, 0);
  EXPECT_EQ(Probe::loomAtReset, 0);
  EXPECT_EQ(Probe::listenerValue, 0);
  EXPECT_EQ(platform::NativeSdkHost::ThreadCount(), 0);
  Step(2);
  EXPECT_EQ(Probe::listenerValue, 0);
}

}  // namespace
}  // namespace fv::services
