// Push messages come from two platform threads while frames step and the main thread does
// each row's work: the hub and the scripts run only on the main thread, and every tracked
// notification reaches both analytics bridges exactly once, in each thread's order.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/hub/logic_context.h"
#include "app/hub/main_application.h"
#include "app/logging/crash_manager.h"
#include "app/logging/log_manager.h"
#include "platform/assets/resources.h"
#include "platform/core/component.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/analytics_crash_lua.h"
#include "platform_services/delegates/firebase_delegate.h"
#include "platform_services/delegates/thinking_data_delegate.h"
#include "platform_services/outside/outside_services.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::services {
namespace {

// The maker's analytics bridge as the hub reaches it, noting the thread of every call.
class ThreadNotingQn : public platform::Component, public IQnDelegate {
 public:
  // Events sent by the hub or the delegates land in this component through the qnDelegate handle,
  // so the overrides the test does not measure are left empty.
  float exceptThreshold() const override { return 0; }
  void SetExceptFrequency(float) override {}
  void LogEvent(const std::string& eventName, const EventParameters& parameters, bool) override {
    if (std::this_thread::get_id() != mainThread) ++offMain;
    // Only this event is kept, so the script's own logging cannot disturb the count. The stored
    // value is the push's tracking_key, such as "a-17", in arrival order.
    if (eventName == "receive_remote_notification") received.push_back(*parameters.find("val"));
  }
  void LogLoadingEvent(int, int) override {}
  // Taken when the component is constructed, so AddComponent has to run on the main thread for the
  // comparison in LogEvent to mean anything.
  std::thread::id mainThread = std::this_thread::get_id();
  int offMain = 0;
  std::vector<std::string> received;
};

// Holds what outlives a single row: the settings folder, the frame hooks and the hub. The
// destructor takes them down even when a failed ASSERT leaves the test body early.
class AnalyticsCrashDeliveryConcurrentTest : public test::ServicesFixture {
 protected:
  AnalyticsCrashDeliveryConcurrentTest() {
    platform::Resources::SetRoot(m_Dir / "Resources");
    m_Dir.Write("Resources/ThinkingDataSettings.asset",
                R"({"class":"ThinkingDataSettings","fields":{"appId":"a","serverUrl":"https://c.test/logbus",)"
                R"("productId":1,"devKey":"k","storeAppId":"s"}})");
    platform::SimulatedSdks::Start(platform::SimulationMode::Scripted);
  }
  ~AnalyticsCrashDeliveryConcurrentTest() override {
    // Hooks go first: after an early return they still refer to locals of the test body that no
    // longer exist, so no further frame may run them.
    RemoveHooks();
    MainApplication::firebaseDelegate = {};
    MainApplication::qnDelegate = {};
    MainApplication::thinkingDataDelegate = {};
    // The hub is made on demand, so this is null when the test never called Hub().
    if (m_Hub) m_Hub->Destroy();
    LogManager::Instance()->Destroy();
    LogicContext::Instance()->Destroy();
    CrashManager::Instance()->set_Enabled(false);
    CrashManager::SetPlatform(nullptr);
    platform::Resources::UnloadUnusedAssets();
  }
  // Keeps the id that FrameHooks::Add returns, since RemoveHooks needs it to take the hook out
  // again.
  void Hook(std::function<void()> hook) {
    m_Hooks.push_back(platform::FrameHooks::Add(platform::FramePhase::BeginFrame, std::move(hook)));
  }
  // Clearing the list makes a second call do nothing, as happens when the destructor follows a row
  // that already removed its hooks.
  void RemoveHooks() {
    for (int id : m_Hooks) platform::FrameHooks::Remove(id);
    m_Hooks.clear();
  }
  std::shared_ptr<MainApplication> Hub() {
    if (!m_Hub) m_Hub = MainApplication::Instance();
    return m_Hub;
  }

 private:
  fv::test::TempDir m_Dir;
  std::vector<int> m_Hooks;
  std::shared_ptr<MainApplication> m_Hub;
};

// What the main thread does every frame while the pushes arrive.
struct MainThreadWork {
  const char* name;
  // The script run each frame (through the hub's fields); empty for none.
  const char* script;
};

TEST_F(AnalyticsCrashDeliveryConcurrentTest, PushesFromTwoThreadsReachBothBridgesOnceOnTheMainThread) {
  constexpr int kPerThread = 200;
  constexpr int kFrames = 40;
  const MainThreadWork rows[] = {
      {"frames only", ""},
      {"scripts log through both analytics delegates", R"(
        local n = (frameCount or 0) + 1
        frameCount = n
        MainApplication.thinkingDataDelegate:LogEvent('frame', {n = n})
        MainApplication.firebaseDelegate:LogInternal('frame', tostring(n))
        MainApplication.Instance:DcBI_Loading(n, 0)
      )"},
  };
  for (const MainThreadWork& row : rows) {
    SCOPED_TRACE(row.name);
    // New fakes for each row, so the lines counted at the end of a row belong to that row alone.
    const OutsideFakes fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    platform::SceneObject* root = platform::SceneObject::Create("EngineRoot");
    auto* qn = root->AddComponent<ThreadNotingQn>();
    auto* thinking = root->AddComponent<ThinkingDataDelegate>();
    auto* firebase = root->AddComponent<FirebaseDelegate>();
    Hub();
    MainApplication::qnDelegate = DelegateHandle<IQnDelegate>(qn, qn);
    MainApplication::thinkingDataDelegate = DelegateHandle<IThinkingDataDelegate>(thinking, thinking);
    MainApplication::firebaseDelegate = DelegateHandle<IFirebaseDelegate>(firebase, firebase);
    // In scripted mode the dependency check waits for this answer, and the Step after it lets the
    // delegate take it in. Pushes start only once ready() holds.
    ASSERT_TRUE(fakes.crashPush->AnswerDependencies(DependencyStatus::Available));
    Step();
    ASSERT_TRUE(firebase->ready());

    platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
    MainApplication::Bind(env);
    BindAnalyticsAndCrash(env);
    int scriptFailures = 0;
    int scriptsOffMain = 0;
    const std::thread::id mainThread = std::this_thread::get_id();
    if (*row.script) {
      // The hook captures env and the counters by reference, so it must be removed before this
      // row's scope ends. Failures are counted here and checked after the frames.
      Hook([&] {
        if (std::this_thread::get_id() != mainThread) ++scriptsOffMain;
        if (!env.DoString(row.script, "=frame").ok) ++scriptFailures;
      });
    }

    // Runs on both push threads. For tag 'a' and i = 17 the message id is "a17" and the
    // tracking_key "a-17", so each key names its thread and its position.
    auto send = [&](char tag, const char* thread) {
      for (int i = 0; i < kPerThread; ++i) {
        PushMessage message{std::string(1, tag) + std::to_string(i), PushNotification{"t", "b"},
                            {{"tracking_key", std::string(1, tag) + "-" + std::to_string(i)}}};
        fakes.crashPush->SendPush(std::move(message), thread);
        // Every other message is data only: it must report nothing.
        fakes.crashPush->SendPush({"d", std::nullopt, {{"tracking_key", "data-only"}}}, thread);
      }
    };
    std::thread a(send, 'a', "push-a");
    std::thread b(send, 'b', "push-b");
    for (int f = 0; f < kFrames; ++f) Step();
    a.join();
    b.join();
    // The 40 frames may end before the threads do. After the joins, draining the SDK queue and
    // stepping once more delivers whatever is still waiting.
    platform::NativeSdkHost::DrainAll();
    Step();
    RemoveHooks();

    EXPECT_EQ(qn->offMain, 0);
    EXPECT_EQ(scriptsOffMain, 0);
    EXPECT_EQ(scriptFailures, 0);
    // 2 * 200 = 400 keys. A lost push, a repeated one or a reported data-only one changes this
    // number.
    ASSERT_EQ(qn->received.size(), static_cast<std::size_t>(2 * kPerThread));
    std::map<char, int> next{{'a', 0}, {'b', 0}};
    for (const std::string& key : qn->received) {
      // Each thread has its own counter, so the two may interleave freely: "a-0", "b-0", "a-1"
      // passes, while "a-1" before "a-0" fails.
      ASSERT_EQ(key.substr(2), std::to_string(next[key[0]])) << "out of order: " << key;
      ++next[key[0]];
    }
    int crashReports = 0;
    for (const std::string& line : fakes.crashPush->Lines()) {
      // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or
      // 0.
      crashReports += line.rfind(R"(crash-push: LogEvent("receive_remote_notification")", 0) == 0;
    }
    EXPECT_EQ(crashReports, 2 * kPerThread);
    if (*row.script) {
      int tracked = 0;
      for (const std::string& line : fakes.secondAnalytics->Lines()) tracked += line.rfind(R"(second-analytics: Track("frame")", 0) == 0;
      // A lower bound, because the Step after the drain runs the script too, beyond the 40 counted
      // frames.
      EXPECT_GE(tracked, kFrames);
    }
    // Removes this row's three components before the next row creates its own "EngineRoot".
    platform::Object::DestroyImmediate(root);
  }
}

}  // namespace
}  // namespace fv::services
