#include "platform/native/java_call_recorder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/java_bridge.h"
#include "platform/native/native_sdk_host.h"

namespace fv::platform {
namespace {

// Three SDK threads call the bridge at once: every call is recorded once, sequence numbers
// run without a gap, and each thread's calls keep that thread's order.
TEST(JavaCallRecorder, ThreeWritingThreadsKeepTheirOrder) {
  Console::SetEcho(false);
  JavaVm::ResetForTests();
  JavaCallRecorder::Clear();
  constexpr int kCalls = 200;
  std::vector<std::shared_ptr<NativeThread>> threads;
  for (int t = 0; t < 3; ++t) threads.push_back(NativeSdkHost::CreateThread("writer" + std::to_string(t)));
  for (int t = 0; t < 3; ++t) {
    ASSERT_TRUE(threads[t]->Post([] {
      JavaObject json = JavaObject::New("org.json.JSONObject");
      for (int i = 0; i < kCalls; ++i) json.Call("has", {std::to_string(i)});
    }));
  }
  NativeSdkHost::Shutdown();

  const std::vector<JavaCallRecord> records = JavaCallRecorder::Records();
  ASSERT_EQ(records.size(), 3u * (kCalls + 1));
  std::map<std::string, int> next;  // thread -> next expected argument, -1 before the constructor
  for (std::size_t i = 0; i < records.size(); ++i) {
    const JavaCallRecord& record = records[i];
    EXPECT_EQ(record.sequence, records[0].sequence + i);
    auto [it, fresh] = next.try_emplace(record.thread, -1);
    if (it->second == -1) {
      EXPECT_EQ(record.kind, JavaCallRecord::Kind::New) << record.ToLine();
    } else {
      ASSERT_EQ(record.arguments.size(), 1u);
      EXPECT_EQ(record.arguments[0], "\"" + std::to_string(it->second) + "\"") << record.ToLine();
    }
    ++it->second;
  }
  ASSERT_EQ(next.size(), 3u);
  for (const auto& [thread, count] : next) {
    EXPECT_EQ(thread.rfind("writer", 0), 0u);
    EXPECT_EQ(count, kCalls);
  }
  JavaCallRecorder::Clear();
}

}  // namespace
}  // namespace fv::platform
