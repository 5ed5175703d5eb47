// Attribution and device info cross from SDK threads to the main thread while the main thread
// replaces the attribution callback every frame: every attribution reaches the delegate once,
// in each thread's order, only on the main thread, and each goes to the callback registered
// when its step ran.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/resources.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/qn_delegate.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::services {
namespace {

using platform::SimulatedAnalyticsSdk;

class QnDeliveryConcurrentTest : public test::ServicesFixture {
 protected:
  // The settings file is written in the constructor so that it is already on disk when the test
  // body adds the delegate. Scripted mode leaves the SDK's answers to the test, which issues them
  // itself.
  QnDeliveryConcurrentTest() {
    platform::Resources::SetRoot(m_Dir / "Resources");
    m_Dir.Write("Resources/QNDSettings.asset",
                R"({"class":"QNDSetting","fields":{"androidData":{"AppID":"demo-app","AppKey":"k","SignWay":"avst"}}})");
    platform::SimulatedSdks::Start(platform::SimulationMode::Scripted);
  }
  // Hooks hold references to locals of the test body, so they have to be gone before another test
  // steps frames.
  ~QnDeliveryConcurrentTest() override {
    for (int id : m_Hooks) platform::FrameHooks::Remove(id);
    platform::Resources::UnloadUnusedAssets();
  }
  void Hook(platform::FramePhase phase, std::function<void()> hook) { m_Hooks.push_back(platform::FrameHooks::Add(phase, std::move(hook))); }

 private:
  fv::test::TempDir m_Dir;
  std::vector<int> m_Hooks;
};

TEST_F(QnDeliveryConcurrentTest, AttributionsOnceInOrderToTheCurrentCallback) {
  constexpr int kPerThread = 500;
  platform::SceneObject* root = platform::SceneObject::Create("EngineRoot");
  auto* delegate = dynamic_cast<QnDelegate*>(AddQnDelegate(*root).Get());
  ASSERT_NE(delegate, nullptr);
  const std::thread::id mainThread = std::this_thread::get_id();
  int generation = 0;
  int wrongCallback = 0;
  int offMain = 0;
  std::vector<std::string> got;
  // Each closure copies its own number into mine but reads generation by reference. If closure 2
  // were called after closure 3 was installed, it would compare 2 with 3 and count a wrong
  // delivery.
  auto install = [&] {
    const int mine = ++generation;
    delegate->SetOnAttributeChangeLuaCallback([&, mine](const std::string& json) {
      if (mine != generation) ++wrongCallback;
      if (std::this_thread::get_id() != mainThread) ++offMain;
      got.push_back(json);
    });
  };
  // Registers generation 1 before anything is sent, so a callback exists even before the first
  // frame's hook runs.
  install();
  Hook(platform::FramePhase::BeginFrame, install);  // the script registers again every frame

  ASSERT_TRUE(SimulatedAnalyticsSdk::AnswerDeviceInfo(R"({"sdkver":"6.1.0"})", "sdk-a"));
  for (int i = 0; i < kPerThread; ++i) {
    ASSERT_TRUE(SimulatedAnalyticsSdk::ChangeAttribution("appsflyer", "a-" + std::to_string(i), "sdk-a"));
    ASSERT_TRUE(SimulatedAnalyticsSdk::ChangeAttribution("appsflyer", "b-" + std::to_string(i), "sdk-b"));
  }
  // Everything above was sent before this first step, so all the results are handled here, while
  // the hook keeps replacing the callback.
  Step(3);
  EXPECT_EQ(wrongCallback, 0);
  EXPECT_EQ(offMain, 0);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(2 * kPerThread));
  // Holds the next number expected for each thread's letter. "b-12" is split into key 'b' and text
  // "12", which must equal next['b']; a repeated, skipped or swapped entry fails at once. The
  // interleaving of the two threads is left open.
  std::map<char, int> next{{'a', 0}, {'b', 0}};
  for (const std::string& json : got) {
    ASSERT_EQ(json.substr(2), std::to_string(next[json[0]])) << "out of order: " << json;
    ++next[json[0]];
  }
  // The stored text must be the one delivered last, whichever thread it came from.
  EXPECT_EQ(delegate->attributeString(), got.back());
  EXPECT_EQ(QnDelegate::GetDeviceInfo(), R"({"sdkver":"6.1.0"})");
}

}  // namespace
}  // namespace fv::services
