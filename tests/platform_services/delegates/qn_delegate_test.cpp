// The game's analytics delegate against the simulated analytics SDK, on the virtual clock and
// a stepped wall clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/assets/resources.h"
#include "platform/core/scene_object.h"
#include "platform/native/simulated_sdks.h"
#include "app/hub/main_application.h"
#include "app/logging/log_manager.h"
#include <chrono>
#include <filesystem>
#include "platform/lua/lua_env.h"
#include "platform_services/delegates/qn_delegate.h"
#include "platform_services/delegates/services_lua.h"
#include "sdk_core/util/date_util.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::services {
namespace {

using platform::SimulatedAnalyticsSdk;
using ::testing::ElementsAre;

std::int64_t g_WallMillis = 0;
std::int64_t WallClock() { return g_WallMillis; }

class QnDelegateTest : public test::ServicesFixture {
 protected:
  QnDelegateTest() {
    platform::Resources::SetRoot(m_Dir / "Resources");
    m_Dir.Write("Resources/QNDSettings.asset",
                R"({"class":"QNDSetting","fields":{"androidData":{"AppID":"demo-app","AppKey":"k","SignWay":"avst"}}})");
    platform::SimulatedSdks::Start(platform::SimulationMode::Scripted);
    g_WallMillis = 1'700'000'000'000;
    QNSDK::Plugin::DateUtil::SetWallClock(&WallClock);
    root = platform::SceneObject::Create("EngineRoot");
    handle = AddQnDelegate(*root);
    delegate = dynamic_cast<QnDelegate*>(handle.Get());
  }
  ~QnDelegateTest() override {
    QNSDK::Plugin::DateUtil::SetWallClock(nullptr);
    platform::Resources::UnloadUnusedAssets();
  }

  // The "params" of the last tracked event.
  static nlohmann::ordered_json LastParams() {
    const auto events = SimulatedAnalyticsSdk::Snapshot().trackedEvents;
    if (events.empty()) return {};
    const std::string& line = events.back();
    const auto first = line.find('|');
    const auto last = line.rfind('|');
    return nlohmann::ordered_json::parse(line.substr(first + 1, last - first - 1))["params"];
  }

  // Drops the settings asset and the facade's state: the next delegate's init fails.
  void WithoutSettings() {
    std::filesystem::remove(m_Dir / "Resources/QNDSettings.asset");
    platform::Resources::UnloadUnusedAssets();
    Quillon::SDK::BI::BISdk::ResetForTests();
  }

  platform::SceneObject* root = nullptr;
  DelegateHandle<IQnDelegate> handle;
  QnDelegate* delegate = nullptr;

 private:
  fv::test::TempDir m_Dir;
};

// The loading map, keys in order, on the stepped wall clock: the first step counts from
// creation, "update_time" rounds half to even (a clock set back gives a negative interval),
// "is_return" is "1" after a pause and "2" otherwise.
TEST_F(QnDelegateTest, LoadingStepsOnASteppedClock) {
  ASSERT_NE(delegate, nullptr);
  EXPECT_TRUE(Quillon::SDK::BI::BISdk::IsInitialized());
  const struct {
    std::int64_t advanceMillis;
    bool pause;
    const char* updateTime;
    const char* isReturn;
    const char* ts;
  } steps[] = {
      {1500, false, "2", "2", "1700000002"},   // 1.5 s and ...001.5: both to the even neighbour
      {2500, false, "2", "2", "1700000004"},   // 2.5 s to 2
      {500, true, "0", "1", "1700000004"},     // 0.5 s to 0, ...004.5 to 4; a pause in between
      {3500, false, "4", "2", "1700000008"},   // 3.5 s to 4
      {-3000, false, "-3", "2", "1700000005"}, // the clock set back: sent as computed
  };
  int step = 1;
  for (const auto& s : steps) {
    SCOPED_TRACE(step);
    g_WallMillis += s.advanceMillis;
    if (s.pause) delegate->OnApplicationPause(true);
    delegate->LogLoadingEvent(step, 7);
    const nlohmann::ordered_json params = LastParams();
    std::vector<std::string> keys;
    for (auto it = params.begin(); it != params.end(); ++it) keys.push_back(it.key());
    EXPECT_THAT(keys, ElementsAre("step", "session_id", "time", "update_time", "updateSize", "is_return", "playerid",
                                  "platform", "version", "ts", "network", "deviceId"));
    EXPECT_EQ(params["step"], std::to_string(step));
    EXPECT_EQ(params["update_time"], s.updateTime);
    EXPECT_EQ(params["is_return"], s.isReturn);
    EXPECT_EQ(params["updateSize"], "7");
    EXPECT_EQ(params["network"], "1");
    EXPECT_THAT(params["time"].get<std::string>(), ::testing::MatchesRegex(R"([0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2})"));
    EXPECT_EQ(params["ts"], s.ts);
    ++step;
  }
  EXPECT_EQ(SimulatedAnalyticsSdk::Snapshot().trackedEvents.back().rfind("CustomEvent|{\"id\":\"loading\",\"name\":\"loading\",", 0),
            0u);
}

// LogEvent: id and name both the event name; an empty map sends only those; the flag gives
// the single "appsflyer" channel, without it "{}". Logtest's fixed parameters keep their kinds.
TEST_F(QnDelegateTest, EventsAndChannels) {
  delegate->LogEvent("e", {}, false);
  EventParameters parameters;
  parameters["val"] = "1";
  parameters["uid"] = "u";
  delegate->LogEvent("e", parameters, true);
  delegate->LogLogin("guest", "u1", "auto", 10, 20, nullptr, "t", "3", 1, 2, 3, false);
  delegate->Logtest();
  EXPECT_THAT(SimulatedAnalyticsSdk::Snapshot().trackedEvents,
              ElementsAre(R"(CustomEvent|{"id":"e","name":"e"}|{})",
                          R"(CustomEvent|{"id":"e","name":"e","params":{"val":"1","uid":"u"}}|{"appsflyer":true})",
                          R"(TrackLogin|{"intime":10,"outtime":20,"name":"u1","channel":"guest","type":"auto","starnum":3,"coinnum":1,"diamondnum":2,"userlevel":"3","toplevelid":"t"}|{})",
                          R"(TrackRegist|{"channel":"channel","name":"user123","params":{"k1":"v1","k2":true,"k3":9,"k4":1.1}}|{})"));
  EXPECT_EQ(QnDelegate::GetChannelSwitch(false), nullptr);
}

// Attribution arrives on an SDK thread and reaches the component on the main thread; one that
// comes before the script callback is stored, not replayed; one that comes after the delegate
// is gone touches nothing. Device info is null until the SDK answered.
TEST_F(QnDelegateTest, AttributionAndDeviceInfo) {
  EXPECT_EQ(QnDelegate::GetDeviceInfo(), std::nullopt);
  ASSERT_TRUE(SimulatedAnalyticsSdk::ChangeAttribution("appsflyer", R"({"a":1})", "race-1"));
  Step();
  EXPECT_EQ(delegate->attributeString(), R"({"a":1})");
  std::vector<std::string> got;
  delegate->SetOnAttributeChangeLuaCallback([&](const std::string& json) { got.push_back(json); });
  Step();
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(SimulatedAnalyticsSdk::ChangeAttribution("appsflyer", R"({"b":2})", "race-2"));
  ASSERT_TRUE(SimulatedAnalyticsSdk::AnswerDeviceInfo(R"({"sdkver":"6.1.0"})"));
  EXPECT_EQ(QnDelegate::GetDeviceInfo(), std::nullopt);
  Step();
  EXPECT_THAT(got, ElementsAre(R"({"b":2})"));
  EXPECT_EQ(QnDelegate::GetDeviceInfo(), R"({"sdkver":"6.1.0"})");

  platform::Object::DestroyImmediate(root);
  ASSERT_TRUE(SimulatedAnalyticsSdk::ChangeAttribution("appsflyer", R"({"c":3})", "race-1"));
  Step();
  EXPECT_THAT(got, ElementsAre(R"({"b":2})"));
}

// After a failed init every event writes the "not init" error, which the error-log hook
// turns into "log_error" through the same delegate, whose event writes that error again: the
// hook's re-entry guard and the rate limit hold it to one "log_error" per window.
TEST_F(QnDelegateTest, FailedInitErrorLoopSendsOneLogErrorPerWindow) {
  WithoutSettings();
  auto* failing = dynamic_cast<QnDelegate*>(AddQnDelegate(*platform::SceneObject::Create("Root2")).Get());
  ASSERT_EQ(Quillon::SDK::BI::BISdk::initState(), 0);
  failing->SetExceptFrequency(1);
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  ErrorReportRateLimit limit([&] { return now; });
  LogManager::Instance();  // hooks the console
  LogManager::SetReportRoutes(ErrorReportRoutes{
      .checkExceptThreshold = [&] { return limit.Check(failing->exceptThreshold()); },
      .dc = {},
      .dcBI = [&](const std::string& name, const std::string& value) {
        EventParameters parameters;
        parameters["val"] = value;
        failing->LogEvent(name, parameters, false);
      },
      .luaTraceback = [] { return std::string(); },
  });
  auto logErrors = [] {
    int count = 0;
    for (const std::string& event : SimulatedAnalyticsSdk::Snapshot().trackedEvents) {
      count += event.find(R"("id":"log_error")") != std::string::npos;
    }
    return count;
  };
  const struct {
    int advanceSeconds;
    const char* event;
    int logErrors;
  } rows[] = {{5, "first", 1}, {0, "same window", 1}, {0, "again", 1}, {2, "next window", 2}};
  std::size_t events = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.event);
    now += std::chrono::seconds(row.advanceSeconds);
    failing->LogEvent(row.event, {}, false);
    EXPECT_EQ(logErrors(), row.logErrors);
    const auto tracked = SimulatedAnalyticsSdk::Snapshot().trackedEvents;
    // Still forwarded: the event itself (and the one "log_error" of an open window).
    ASSERT_FALSE(tracked.empty());
    EXPECT_NE(tracked.back().find(row.event), std::string::npos);
    EXPECT_GT(tracked.size(), events);
    events = tracked.size();
  }
  LogManager::SetReportRoutes({});
  LogManager::Instance()->Destroy();
}

// The scripts reach the delegate as the game does, through the hub's field.
TEST_F(QnDelegateTest, ScriptsUseTheDelegateThroughTheHub) {
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  MainApplication::Bind(env);
  BindPlatformServices(env);
  MainApplication::qnDelegate = handle;
  platform::LuaStatus s = env.DoString(R"(
    local qn = MainApplication.qnDelegate
    qn.exceptThreshold = 2.5
    assert(qn.exceptThreshold == 2.5)
    qn:LogLogin('guest', 'u1', 'auto', 10, 20, {k = 'v'}, 't', '3', 1, 2, 3, true)
    qn:LogEvent('shop', {a = '1', b = '2'}, false)
    qn:LogEvent('empty', nil, false)
    got = {}
    qn:SetOnAttributeChangeLuaCallback(function(json) got[#got + 1] = json end)
    assert(qn:GetDeviceInfo() == nil)
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_EQ(delegate->exceptThreshold(), 2.5f);
  EXPECT_THAT(SimulatedAnalyticsSdk::Snapshot().trackedEvents,
              ElementsAre(R"(TrackLogin|{"intime":10,"outtime":20,"name":"u1","channel":"guest","type":"auto","starnum":3,"coinnum":1,"diamondnum":2,"userlevel":"3","toplevelid":"t","params":{"k":"v"}}|{"appsflyer":true})",
                          R"(CustomEvent|{"id":"shop","name":"shop","params":{"a":"1","b":"2"}}|{})",
                          R"(CustomEvent|{"id":"empty","name":"empty"}|{})"));
  ASSERT_TRUE(SimulatedAnalyticsSdk::ChangeAttribution("appsflyer", R"({"x":1})", "sdk"));
  Step();
  ASSERT_TRUE(env.DoString(R"(assert(#got == 1 and got[1] == '{"x":1}', tostring(got[1])))", "=test").ok);
  MainApplication::qnDelegate = {};
  delegate->SetOnAttributeChangeLuaCallback(nullptr);  // holds the script's function
}

}  // namespace
}  // namespace fv::services
