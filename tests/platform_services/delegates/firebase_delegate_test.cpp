// The crash-reporting and push delegate against the scripted crash-and-push fake, with the
// hub for the push reports, on the virtual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config/game_const.h"
#include "app/hub/logic_context.h"
#include "app/hub/main_application.h"
#include "app/hub/recording_delegates.h"
#include "app/logging/crash_manager.h"
#include "app/logging/log_manager.h"
#include "engine/containers/script_containers_lua.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/player_prefs.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/native/native_sdk_host.h"
#include "platform_services/delegates/analytics_crash_lua.h"
#include "platform_services/delegates/firebase_delegate.h"
#include "platform_services/outside/outside_services.h"
#include "tests/platform_services/support/services_fixture.h"

namespace fv::services {
namespace {

using ::testing::ElementsAre;

class FirebaseDelegateTest : public test::ServicesFixture {
 protected:
  FirebaseDelegateTest() {
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    platform::DeviceFacts device;
    device.deviceUniqueIdentifier = "device-42";
    platform::Application::set_device(device);
    platform::PlayerPrefs::DeleteAll();
    LogicContext::Instance()->set_UID("p-42");
    m_Channel = GameConst::channel;
    GameConst::channel = "tag";
    root = platform::SceneObject::Create("EngineRoot");
    handle = AddFirebaseDelegate(*root);
    delegate = dynamic_cast<FirebaseDelegate*>(handle.Get());
  }
  ~FirebaseDelegateTest() override {
    MainApplication::firebaseDelegate = {};
    MainApplication::qnDelegate = {};
    if (m_Hub) m_Hub->Destroy();
    LogManager::Instance()->Destroy();
    LogicContext::Instance()->Destroy();
    GameConst::channel = m_Channel;
    DcManager::SetInstance(nullptr);
    CrashManager::Instance()->set_Enabled(false);
    CrashManager::SetPlatform(nullptr);
    platform::PlayerPrefs::DeleteAll();
    platform::Application::ResetToDefaults();
  }

  // The hub with this delegate and a recording maker's analytics delegate in its fields.
  RecordingQnDelegate* WithHub() {
    m_Hub = MainApplication::Instance();
    auto* qn = root->AddComponent<RecordingQnDelegate>();
    MainApplication::qnDelegate = DelegateHandle<IQnDelegate>(qn, qn);
    MainApplication::firebaseDelegate = handle;
    return qn;
  }
  void Answer(DependencyStatus status) {
    ASSERT_TRUE(fakes.crashPush->AnswerDependencies(status));
    Step();
  }
  std::vector<std::string> Lines(std::size_t from = 0) const {
    const auto lines = fakes.crashPush->Lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
  }
  // Every logging operation once.
  void LogEverything() {
    delegate->LogInternal("DFileIndices", "true");
    delegate->LogEventInt("level", 3);
    delegate->LogEventString("shop", "axe");
    StringStringDictionary map;
    map.insert_or_assign("a", "1");
    delegate->Log("custom", map);
  }

  OutsideFakes fakes;
  platform::SceneObject* root = nullptr;
  DelegateHandle<IFirebaseDelegate> handle;
  FirebaseDelegate* delegate = nullptr;

 private:
  std::string m_Channel;
  std::shared_ptr<MainApplication> m_Hub;
};

// A failed dependency check: one error line naming the status, the crash facade off, no
// crash keys, no push handlers, the launch sequence untouched, and every logging call
// dropped, also those made before the answer.
TEST_F(FirebaseDelegateTest, FailedDependencyCheckLeavesEverythingOff) {
  const DependencyStatus statuses[] = {DependencyStatus::UnavailableMissing, DependencyStatus::UnavailableUpdateRequired,
                                       DependencyStatus::UnavailableOther};
  platform::Object::DestroyImmediate(delegate);
  for (const DependencyStatus status : statuses) {
    SCOPED_TRACE(std::string(DependencyStatusName(status)));
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    handle = AddFirebaseDelegate(*root);
    delegate = dynamic_cast<FirebaseDelegate*>(handle.Get());
    EXPECT_EQ(CrashManager::Platform(), fakes.crashPush);
    ASSERT_EQ(fakes.crashPush->pendingChecks(), 1);
    LogEverything();  // before the answer
    platform::ConsoleCapture console;
    Answer(status);
    EXPECT_THAT(console.Messages(platform::LogType::Error),
                ElementsAre("Could not resolve all Firebase dependencies: " + std::string(DependencyStatusName(status))));
    LogEverything();
    CrashManager::Instance()->Log("breadcrumb");
    EXPECT_FALSE(delegate->ready());
    EXPECT_FALSE(CrashManager::Instance()->Enabled());
    EXPECT_THAT(Lines(), ElementsAre("crash-push: CheckAndFixDependencies()"));
    EXPECT_FALSE(fakes.crashPush->SendPush({"m-1", PushNotification{"t", "b"}, {}}));  // no handler
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("kAPM"));
    platform::Object::DestroyImmediate(delegate);
  }
}

// A check that succeeds runs every step in order; the launch sequence read is the stored
// count and one more is stored; the crash facade is on; the instance id arrives later; and
// only calls made from then on are sent.
TEST_F(FirebaseDelegateTest, SuccessfulCheckRunsEveryStepInOrder) {
  platform::PlayerPrefs::SetInt("kAPM", 4);
  delegate->LogInternal("early", "1");  // dropped, and not queued
  Answer(DependencyStatus::Available);
  EXPECT_TRUE(delegate->ready());
  EXPECT_THAT(Lines(), ElementsAre("crash-push: CheckAndFixDependencies()", "crash-push: SetAnalyticsCollectionEnabled(true)",
                                   "crash-push: SetCrashCollectionEnabled(true)", R"(crash-push: SetUserId("p-42"))",
                                   R"(crash-push: SetCustomKey("version", "18.1.0"))",
                                   R"(crash-push: SetCustomKey("channel", "tag"))",
                                   R"(crash-push: SetCustomKey("sequence", "4"))", "crash-push: SetPushHandlers()",
                                   "crash-push: GetAnalyticsInstanceId()", R"(crash-push: LogEvent("app_open"))",
                                   R"(crash-push: LogEvent("Vorlan start"))"));
  EXPECT_EQ(platform::PlayerPrefs::GetInt("kAPM"), 5);
  EXPECT_TRUE(CrashManager::Instance()->Enabled());
  EXPECT_EQ(delegate->GetAppInstanceId(), "");
  ASSERT_TRUE(fakes.crashPush->AnswerInstanceId("iid-1"));
  Step();
  EXPECT_EQ(delegate->GetAppInstanceId(), "iid-1");

  const std::size_t before = Lines().size();
  LogEverything();
  CrashManager::Instance()->Log("breadcrumb");
  EXPECT_THAT(Lines(before),
              ElementsAre(R"(crash-push: LogEvent("DFileIndices", ["val"="true", "uid"="p-42", "platform"="", "deviceId"="device-42"]))",
                          R"(crash-push: LogEvent("level", "id"=3))", R"(crash-push: LogEvent("shop", "id"="axe"))",
                          R"(crash-push: LogEvent("custom", ["a"="1"]))", R"(crash-push: Log("breadcrumb"))"));
}

// Push messages delivered on the platform's thread, read on the main thread: a
// notification with "tracking_key" reports "receive_remote_notification" to both analytics
// bridges through the hub; anything else reports nothing.
TEST_F(FirebaseDelegateTest, PushTableFromThePlatformsThread) {
  RecordingQnDelegate* qn = WithHub();
  Answer(DependencyStatus::Available);
  const struct {
    const char* name;
    PushMessage message;
    bool reported;
  } rows[] = {
      {"notification with the key", {"m-1", PushNotification{"Hi", "Come back"}, {{"tracking_key", "tk-9"}}}, true},
      {"data only with the key", {"m-2", std::nullopt, {{"tracking_key", "tk-9"}}}, false},
      {"notification without the key", {"m-3", PushNotification{"Hi", ""}, {{"other", "x"}}}, false},
      {"empty notification", {"", PushNotification{}, {}}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t before = Lines().size();
    qn->calls.clear();
    ASSERT_TRUE(fakes.crashPush->SendPush(row.message, "push-a"));
    platform::NativeSdkHost::DrainAll();
    EXPECT_TRUE(qn->calls.empty());  // nothing on the platform's thread
    Step();
    const std::vector<std::string> sent = Lines(before + 1);  // after the fake's own delivery line
    if (row.reported) {
      EXPECT_THAT(sent, ElementsAre(R"(crash-push: LogEvent("receive_remote_notification", ["val"="tk-9", "uid"="p-42", "platform"="", "deviceId"="device-42"]))"));
      ASSERT_EQ(qn->calls.size(), 1u);
      EXPECT_EQ(qn->calls[0].rfind("event:receive_remote_notification{val=tk-9,uid=p-42,", 0), 0u) << qn->calls[0];
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(qn->calls.empty());
    }
  }
  // A token is taken and sends nothing.
  const std::size_t before = Lines().size();
  ASSERT_TRUE(fakes.crashPush->SendToken("tok-secret", "push-a"));
  platform::NativeSdkHost::DrainAll();
  Step();
  EXPECT_THAT(Lines(before), ElementsAre("crash-push: token <10 chars withheld> on push-a"));
}

// A delegate destroyed before its posted step runs gets nothing.
TEST_F(FirebaseDelegateTest, MessagesForADestroyedDelegateAreDropped) {
  RecordingQnDelegate* qn = WithHub();
  Answer(DependencyStatus::Available);
  ASSERT_TRUE(fakes.crashPush->SendPush({"m-1", PushNotification{"Hi", ""}, {{"tracking_key", "tk"}}}, "push-a"));
  platform::NativeSdkHost::DrainAll();
  platform::Object::DestroyImmediate(delegate);
  Step();
  EXPECT_TRUE(qn->calls.empty());
}

// The analytics sink is silent and, made on first use, keeps the hub's delegate.
TEST_F(FirebaseDelegateTest, DcManagerKeepsTheHubsDelegateAndSendsNothing) {
  Answer(DependencyStatus::Available);
  MainApplication::firebaseDelegate = handle;
  DcManager::SetInstance(nullptr);
  DcManager& sink = DcManager::Instance();
  EXPECT_EQ(sink.firebaseDelegate.Get(), delegate);
  const std::size_t before = Lines().size();
  EventParameters parameters;
  parameters["message"] = "time-out";
  sink.Log("http_error", parameters);
  EXPECT_TRUE(Lines(before).empty());
}

// The scripts reach the delegate as the game does, through the hub's field.
TEST_F(FirebaseDelegateTest, ScriptsUseTheDelegateThroughTheHub) {
  Answer(DependencyStatus::Available);
  ASSERT_TRUE(fakes.crashPush->AnswerInstanceId("iid-1"));
  Step();
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  MainApplication::Bind(env);
  BindScriptContainers(env);
  BindAnalyticsAndCrash(env);
  MainApplication::firebaseDelegate = handle;
  const std::size_t before = Lines().size();
  const platform::LuaStatus s = env.DoString(R"(
    local fb = MainApplication.firebaseDelegate
    local map = StringStringDictionary()
    map:SetValue('b', '2')
    map:SetValue('a', '1')
    fb:Log('custom', map)
    fb:Log('none', nil)
    fb:LogEventInt('level', 7)
    fb:LogEventString('shop', 'axe')
    fb:LogInternal('DFileIndices', 'false')
    assert(fb:GetAppInstanceId() == 'iid-1')
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_THAT(Lines(before),
              ElementsAre(R"(crash-push: LogEvent("custom", ["b"="2", "a"="1"]))", R"(crash-push: LogEvent("none", []))",
                          R"(crash-push: LogEvent("level", "id"=7))", R"(crash-push: LogEvent("shop", "id"="axe"))",
                          R"(crash-push: LogEvent("DFileIndices", ["val"="false", "uid"="p-42", "platform"="", "deviceId"="device-42"]))"));
}

}  // namespace
}  // namespace fv::services
