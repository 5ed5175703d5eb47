#include "platform/native/java_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/java_call_recorder.h"

namespace fv::platform {
namespace {

constexpr const char* kSdk = "com.example.sim.SetUpSdk";

void DefineSdk(std::atomic<int>& setUps) {
  JavaClassDef sdk(kSdk);
  sdk.StaticField("made", JavaType::Int(), JavaValue(0));
  sdk.SetUp([&setUps](JavaClassSetUp& statics) {
    ++setUps;
    statics.SetStatic("made", JavaValue(1));
  });
  sdk.Constructor({});
  JavaVm::Define(std::move(sdk));
}

// A class's set-up runs once, on first use, however many threads reach it together, and every
// thread sees what it made; defining the class again gives it a fresh set-up.
TEST(JavaClassSetUp, RunsOnceOnFirstUseAcrossThreads) {
  Console::SetEcho(false);
  std::atomic<int> setUps{0};
  DefineSdk(setUps);
  EXPECT_EQ(setUps.load(), 0);
  std::vector<std::thread> threads;
  std::atomic<int> sawMade{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      if (JavaClass(kSdk).GetStatic("made") == JavaValue(1)) ++sawMade;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(setUps.load(), 1);
  EXPECT_EQ(sawMade.load(), 4);
  DefineSdk(setUps);
  JavaObject::New(kSdk);
  EXPECT_EQ(setUps.load(), 2);
  JavaVm::ResetForTests();
  JavaCallRecorder::Clear();
}

}  // namespace
}  // namespace fv::platform
