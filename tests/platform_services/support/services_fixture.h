#pragma once
// The platform-services test fixture: a fresh runtime on the virtual clock, the SDK core's
// action queue, an empty Java side (built-in classes only) and an empty call record.
//
// Teardown runs in the one safe order: `NativeSdkHost::Shutdown` first (no SDK thread may
// post into a queue or call a facade once those are cleared), then `LoomUtil::ClearForTests`
// (actions still queued hold callbacks into facades), then `FacadeResets::ResetAll` (the
// facades' statics start fresh for the next test), then the runtime. It also checks that
// no SDK job and no proxy invocation ended in an exception the test did not expect.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/native/java_bridge.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/common/facade_resets.h"
#include "sdk_core/loom/loom_util.h"

namespace fv::services::test {

class ServicesFixture : public ::testing::Test {
 protected:
  explicit ServicesFixture(platform::RuntimeOptions options = {}) {
    platform::Console::SetEcho(false);
    m_Runtime = std::make_unique<platform::Runtime>(options);
    QNSDK::Util::LoomUtil::ClearForTests();
    QNSDK::Util::LoomUtil::Initialize();
    platform::JavaVm::ResetForTests();
    platform::JavaCallRecorder::Clear();
    platform::JavaProxy::ResetEscapedExceptionsForTests();
  }

  void TearDown() override { TearDownServices(); }

  // The teardown; idempotent, so a test may run it itself to see what the next test sees.
  void TearDownServices() {
    platform::NativeSdkHost::DrainAll();
    EXPECT_EQ(platform::NativeSdkHost::EscapedExceptions(), expectedJobEscapes);
    EXPECT_EQ(platform::JavaProxy::EscapedExceptions(), expectedProxyEscapes);
    platform::NativeSdkHost::Shutdown();
    EXPECT_EQ(platform::NativeSdkHost::ThreadCount(), 0);
    QNSDK::Util::LoomUtil::ClearForTests();
    FacadeResets::ResetAll();
    platform::SimulatedSdks::ResetForTests();
    platform::JavaVm::ResetForTests();
    platform::JavaCallRecorder::Clear();
    platform::JavaProxy::ResetEscapedExceptionsForTests();
    m_Runtime.reset();
  }

  platform::Runtime& runtime() { return *m_Runtime; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) m_Runtime->Step();
  }

  // Exceptions a test provokes on purpose.
  int expectedJobEscapes = 0;
  int expectedProxyEscapes = 0;

 private:
  std::unique_ptr<platform::Runtime> m_Runtime;
};

}  // namespace fv::services::test
