// The second analytics delegate against the scripted outside fakes, the simulated
// advertising-id client, the virtual clock and a stepped wall clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/hub/main_application.h"
#include "platform/assets/resources.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/analytics_crash_lua.h"
#include "platform_services/delegates/thinking_data_delegate.h"
#include "platform_services/outside/outside_services.h"
#include "sdk_core/util/date_util.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::services {
namespace {

using platform::SimulatedHost;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The clock is installed as a plain function pointer, which cannot carry state, so the current
// time in milliseconds lives in a global that the tests move by hand.
std::int64_t g_WallMillis = 0;
std::int64_t WallClock() { return g_WallMillis; }

// The adjacent literals join into one JSON text. Its values come back in the expected lines:
// productId 1001 as the text "1001" under "app_id", and the devKey only as its length, 22
// characters.
constexpr const char* kSettings =
    R"({"class":"ThinkingDataSettings","fields":{"appId":"0123456789abcdef0123456789abcdef",)"
    R"("serverUrl":"https://collect.test/logbus","productId":1001,"devKey":"AbCdEfGhIjKlMnOpQrSt12",)"
    R"("storeAppId":"org.test.app"}})";

// Each test starts with usable settings, fresh fakes, a known device and a fixed wall clock, and
// calls Create itself, so that it can change any of these first.
class ThinkingDataDelegateTest : public test::ServicesFixture {
 protected:
  ThinkingDataDelegateTest() {
    platform::Resources::SetRoot(m_Dir / "Resources");
    m_Dir.Write("Resources/ThinkingDataSettings.asset", kSettings);
    platform::SimulatedSdks::Start(platform::SimulationMode::Scripted);
    SimulatedHost::SetAdvertisingId(std::nullopt);  // the device identifier, unless a test says otherwise
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    // This identifier is the value expected wherever no advertising id is available, and also
    // under "android_id" in every case.
    platform::DeviceFacts device;
    device.deviceUniqueIdentifier = "device-42";
    platform::Application::set_device(device);
    // A fixed starting time makes the measured durations depend only on how far a test moves the
    // clock.
    g_WallMillis = 1'700'000'000'000;
    QNSDK::Plugin::DateUtil::SetWallClock(&WallClock);
    root = platform::SceneObject::Create("EngineRoot");
  }
  // The clock hook and the device facts are set through static functions, so they are reset here;
  // otherwise later tests would still run on g_WallMillis and "device-42".
  ~ThinkingDataDelegateTest() override {
    QNSDK::Plugin::DateUtil::SetWallClock(nullptr);
    platform::Application::ResetToDefaults();
    platform::Resources::UnloadUnusedAssets();
  }

  // The fixture keeps the interface handle, while the caller gets the concrete type for methods
  // beyond the interface. The cast gives null if the component is of another type, which is why
  // the tests check the pointer before relying on it.
  ThinkingDataDelegate* Create() {
    handle = AddThinkingDataDelegate(*root);
    return dynamic_cast<ThinkingDataDelegate*>(handle.Get());
  }

 public:
  // Public because the row lambdas call it through a reference to this class from inside a derived
  // test class, where protected access would not compile. It takes effect for the next Create, so
  // it must be called before that.
  void WriteSettings(std::string_view text) {
    m_Dir.Write("Resources/ThinkingDataSettings.asset", text);
    // Unloading drops settings that may already be in memory, so that the next load reads the file
    // just written.
    platform::Resources::UnloadUnusedAssets();
  }
  void RemoveSettings() {
    std::filesystem::remove(m_Dir / "Resources/ThinkingDataSettings.asset");
    // Without this, settings loaded earlier could still be found although their file is gone.
    platform::Resources::UnloadUnusedAssets();
  }
 protected:
  // The analytics fake's lines from `from` on.
  std::vector<std::string> AnalyticsLines(std::size_t from = 0) const {
    const auto lines = fakes.secondAnalytics->Lines();
    // The start is clamped to the number of lines. With 6 lines, from = 6 gives an empty list, and
    // from = 8 does too instead of forming an iterator past the end.
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
  }

  OutsideFakes fakes;
  platform::SceneObject* root = nullptr;
  DelegateHandle<IThinkingDataDelegate> handle;

 private:
  fv::test::TempDir m_Dir;
};

// The order counts, because ElementsAreArray compares position by position. A super property that
// is added, dropped or moved has to be changed here as well.
constexpr const char* kSuperKeys[] = {"app_id",      "android_id",   "advertising_id", "idfa",         "idfv",
                                      "user_id",     "player_id",    "level",          "pay_group_id", "scene_id",
                                      "guild_id",    "diamond_count", "gold_count",    "energy_count", "ads_group_id"};

// Creation with each answer of the advertising-id service: the id, no info, a throwing query
// and a device without the client class. Only an id becomes "advertising_id"; otherwise the
// device identifier is the distinct id and "user_id", and a failed query adds one warning
// while creation still runs to its end.
TEST_F(ThinkingDataDelegateTest, CreationConfiguresBothSdksWithEachAdvertisingIdAnswer) {
  // useIni is the identifier expected to be chosen: the advertising id if there is one, otherwise
  // the device identifier. "No info" is a normal answer and brings no warning; the last two rows
  // are failures and bring one each.
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::string advertisingId;
    std::string useIni;
    int warnings;
  } rows[] = {
      {"id", [] { SimulatedHost::SetAdvertisingId("ga-7f3e"); }, "ga-7f3e", "ga-7f3e", 0},
      {"no info", [] { SimulatedHost::SetAdvertisingId(std::nullopt); }, "", "device-42", 0},
      {"throws", [] { SimulatedHost::SetAdvertisingIdThrows(true); }, "", "device-42", 1},
      {"no client class", [] { platform::JavaVm::Undefine(SimulatedHost::kAdvertisingIdClient); }, "", "device-42", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The simulation is started again before each arrange step, so that a throwing query or an
    // undefined class is set up on a fresh start. Doing it after arrange could wipe out what the
    // row prepared.
    platform::SimulatedSdks::Start(platform::SimulationMode::Scripted);
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    row.arrange();
    // Capturing begins after arrange, so the warnings counted below come from the creation alone.
    platform::ConsoleCapture console;
    ThinkingDataDelegate* d = Create();
    ASSERT_NE(d, nullptr);

    const std::vector<std::string> lines = AnalyticsLines();
    // The exact count guards the indexing below and also rules out extra calls. The order is part
    // of the check: configuration and init come before the distinct id, and the super properties
    // before auto tracking.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], R"(second-analytics: Configure("0123456789abcdef0123456789abcdef", "https://collect.test/logbus", 0))");
    EXPECT_EQ(lines[1], "second-analytics: Init()");
    EXPECT_EQ(lines[2], "second-analytics: SetDistinctId(\"" + row.useIni + "\")");
    // Only the start of this line is compared; its contents are checked further down through
    // SuperProperties.
    EXPECT_EQ(lines[3].rfind("second-analytics: SetSuperProperties(", 0), 0u);
    EXPECT_EQ(lines[4], "second-analytics: EnableAutoTrack(35, {})");
    EXPECT_EQ(lines[5], "second-analytics: EnableAttributionSharing()");
    // The key appears in the log only as a length, and the last argument of Init is the name of
    // the scene object that carries the delegate.
    EXPECT_THAT(fakes.attribution->Lines(),
                ElementsAre("attribution: SetDebugLog(true)",
                            R"(attribution: Init(<22 chars withheld>, "org.test.app", "EngineRoot"))",
                            "attribution: Start()"));

    const ValueDictionary super = fakes.secondAnalytics->SuperProperties("");
    std::vector<std::string> keys;
    for (const auto& entry : super) keys.push_back(entry.key);
    EXPECT_THAT(keys, ElementsAreArray(kSuperKeys));
    // Kinds matter as well as values: "app_id" is a text although the settings hold a number,
    // while "level" is the integer 0 and "player_id" an empty text.
    EXPECT_EQ(*super.Find("app_id"), BoxedValue("1001"));
    EXPECT_EQ(*super.Find("android_id"), BoxedValue("device-42"));
    // The key is present even without an advertising id; its value is then the empty text.
    EXPECT_EQ(*super.Find("advertising_id"), BoxedValue(row.advertisingId));
    EXPECT_EQ(*super.Find("user_id"), BoxedValue(row.useIni));
    EXPECT_EQ(*super.Find("level"), BoxedValue(0));
    EXPECT_EQ(*super.Find("player_id"), BoxedValue(""));
    EXPECT_EQ(d->GetUseIni(), row.useIni);
    EXPECT_EQ(d->GetAndroidGaId(), row.advertisingId);
    EXPECT_EQ(d->GetDistinctId(), row.useIni);

    // For an empty id the search text is just "advertisingId: ", so the check demands that no such
    // line is written at all, not even one with an empty value.
    EXPECT_EQ(console.Contains("advertisingId: " + row.advertisingId), !row.advertisingId.empty());
    EXPECT_TRUE(console.Contains("UseIni: " + row.useIni));
    EXPECT_EQ(console.Messages(platform::LogType::Warning).size(), static_cast<std::size_t>(row.warnings));
    EXPECT_TRUE(console.Messages(platform::LogType::Error).empty());
    // Destroyed at once so that the next row adds its delegate to a root that no longer carries
    // this one.
    platform::Object::DestroyImmediate(d);
  }
}

// Settings that cannot be used configure and start neither SDK, with one error line; the
// distinct id and the super properties are still set.
TEST_F(ThinkingDataDelegateTest, UnusableSettingsLeaveBothSdksUnconfigured) {
  // Each arrange step receives the fixture as an argument, since the lambdas capture nothing and
  // still need its settings helpers.
  const struct {
    const char* name;
    std::function<void(ThinkingDataDelegateTest&)> arrange;
  } rows[] = {
      {"missing", [](auto& t) { t.RemoveSettings(); }},
      {"plain http", [](auto& t) {
         t.WriteSettings(R"({"class":"ThinkingDataSettings","fields":{"serverUrl":"http://collect.test/logbus"}})");
       }},
      {"other path", [](auto& t) {
         t.WriteSettings(R"({"class":"ThinkingDataSettings","fields":{"serverUrl":"https://collect.test/other"}})");
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // New fakes give each row an empty log, so index 0 below is the first call of this row's
    // creation.
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    row.arrange(*this);
    platform::ConsoleCapture console;
    ThinkingDataDelegate* d = Create();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 1u);
    const auto lines = AnalyticsLines();
    // Four lines remain of the six that a usable configuration gives: Configure and Init are
    // missing, so the distinct id moves up to index 0.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], R"(second-analytics: SetDistinctId("device-42"))");
    EXPECT_TRUE(fakes.attribution->Lines().empty());
    platform::Object::DestroyImmediate(d);
  }
}

// Conversion data as the attribution SDK sends it (a named message, the next frame): a
// reply is stored; a JSON object sets the 14 keys once as user properties and sends them
// once as "sendagentattribute", absent keys as empty texts and values of other kinds kept;
// a reply that is no JSON object writes one error line and sends nothing.
TEST_F(ThinkingDataDelegateTest, ConversionRowsSetUserPropertiesOrLogAnError) {
  // In the non-organic row, "extra" is dropped, campaign_id stays the number 77 instead of
  // becoming a text, and the keys come out in the fixed order of the map, not in the order of the
  // reply.
  const struct {
    const char* name;
    std::string text;
    std::string sent;  // the 14-key map as JSON, or "" for nothing sent
  } rows[] = {
      {"only af_status", R"({"af_status":"Organic"})",
       R"({"af_status":"Organic","media_source":"","campaign_id":"","campaign":"","adgroup_id":"","adgroup":"",)"
       R"("adset_id":"","adset":"","ad_id":"","ad":"","af_siteid":"","af_channel":"","keyword_id":"","keyword_name":""})"},
      {"non-organic", R"({"keyword_name":"k","af_status":"Non-organic","campaign_id":77,"extra":true,"media_source":"m"})",
       R"({"af_status":"Non-organic","media_source":"m","campaign_id":77,"campaign":"","adgroup_id":"","adgroup":"",)"
       R"("adset_id":"","adset":"","ad_id":"","ad":"","af_siteid":"","af_channel":"","keyword_id":"","keyword_name":"k"})"},
      {"not JSON", "af_status=Organic", ""},
      {"an array", R"([{"af_status":"Organic"}])", ""},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    ThinkingDataDelegate* d = Create();
    // Taken after Create, so the lines written by the creation are skipped in the comparisons
    // below.
    const std::size_t before = fakes.secondAnalytics->Lines().size();
    platform::ConsoleCapture console;
    ASSERT_TRUE(fakes.attribution->Deliver("onConversionDataSuccess", row.text));
    // Deliver only hands the message over; Step then lets it arrive. The empty optional matters
    // for the last row, where the stored reply is an empty text and must be told apart from no
    // reply.
    EXPECT_EQ(d->GetAttributeData(), std::nullopt);  // not before the next frame
    Step();
    EXPECT_EQ(d->GetAttributeData(), row.text);
    // The attribution log line is expected for every row, including replies that cannot be parsed.
    EXPECT_EQ(fakes.attribution->Lines().back(), "attribution: Log(\"onConversionDataSuccess\", " + OutsideLog::Quote(row.text) + ")");
    if (row.sent.empty()) {
      EXPECT_TRUE(AnalyticsLines(before).empty());
      // The capture was opened after Create, so this one error belongs to the reply.
      EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 1u);
      EXPECT_FALSE(console.Contains("SetAFUseAttrbute"));
    } else {
      // The same map is sent twice, first as user properties and then as the event's parameters,
      // so both lines end in the same JSON.
      EXPECT_THAT(AnalyticsLines(before), ElementsAre("second-analytics: UserSetOnce(" + row.sent + ")",
                                                      R"(second-analytics: TrackFirst("sendagentattribute", )" + row.sent + ")"));
      EXPECT_EQ(fakes.secondAnalytics->UserProperties().ToJson(), row.sent);
      EXPECT_TRUE(console.Contains("SetAFUseAttrbute: " + row.sent));
      EXPECT_TRUE(console.Messages(platform::LogType::Error).empty());
    }
    platform::Object::DestroyImmediate(d);
  }
}

// The other three callbacks: each writes its attribution log line; only the app-open
// attribution is stored; none sends analytics.
TEST_F(ThinkingDataDelegateTest, OtherConversionCallbacksLogAndOnlyAppOpenIsStored) {
  // method is the name the message is delivered under and logged the text expected in the log; for
  // the two app-open callbacks the logged text is longer than the name.
  const struct {
    const char* method;
    const char* logged;
    bool stored;
  } rows[] = {
      {"onConversionDataFail", "onConversionDataFail", false},
      {"onAppOpenAttribution", "onAppOpenAttribution: This method was replaced by UDL. This is a fake call.", true},
      {"onAppOpenAttributionFailure", "onAppOpenAttributionFailure: This method was replaced by UDL. This is a fake call.",
       false},
  };
  // One delegate serves all rows, so what one row stores is still there for the next.
  ThinkingDataDelegate* d = Create();
  const std::size_t before = fakes.secondAnalytics->Lines().size();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    // Remembers the value before the delivery, to show that a callback which stores nothing also
    // erases nothing: the third row must still find the text stored by the second.
    const std::optional<std::string> stored = d->GetAttributeData();
    ASSERT_TRUE(fakes.attribution->Deliver(row.method, std::string("text of ") + row.method));
    Step();
    EXPECT_EQ(fakes.attribution->Lines().back(),
              std::string("attribution: Log(\"") + row.logged + "\", \"text of " + row.method + "\")");
    EXPECT_EQ(d->GetAttributeData(), row.stored ? std::optional<std::string>(std::string("text of ") + row.method) : stored);
  }
  // before was taken once ahead of the loop, so this covers all three callbacks together.
  EXPECT_TRUE(AnalyticsLines(before).empty());
}

// Loading steps on the stepped wall clock: the time since creation or the last step in
// whole milliseconds (a clock set back gives a negative time, a very long one the int
// maximum), and "is_return" 1 after a pause notification, 2 otherwise.
TEST_F(ThinkingDataDelegateTest, LoadingStepsOnASteppedWallClock) {
  ThinkingDataDelegate* d = Create();
  // The rows build on each other and cannot be reordered: each duration runs from the step before
  // it, the first from creation. In the last row 3,000,000,000 ms exceeds the int range and is
  // sent as 2,147,483,647.
  const struct {
    const char* name;
    std::int64_t advanceMillis;
    bool pause;
    std::string sent;
  } rows[] = {
      {"1.5 s after creation", 1500, false, R"({"step_id":2,"loading_time":1500,"is_return":2})"},
      {"1.5 s with a pause", 1500, true, R"({"step_id":3,"loading_time":1500,"is_return":1})"},
      {"after the pause", 1, false, R"({"step_id":4,"loading_time":1,"is_return":2})"},
      {"clock set back", -250, false, R"({"step_id":5,"loading_time":-250,"is_return":2})"},
      {"past the int range", 3'000'000'000, false, R"({"step_id":6,"loading_time":2147483647,"is_return":2})"},
  };
  // Starts at 2 to match the first row's step_id and goes up by one with each logged step.
  int step = 2;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_WallMillis += row.advanceMillis;
    // The pause has to come before the step is logged, since that step is the one expected to
    // report it.
    if (row.pause) d->OnApplicationPause(true);
    const std::size_t before = fakes.secondAnalytics->Lines().size();
    // The second argument, 12, does not appear in the expected event.
    d->LogLoadingEvent(step++, 12);
    EXPECT_THAT(AnalyticsLines(before), ElementsAre(R"(second-analytics: Track("loading", )" + row.sent + ")"));
    // Back at 2 after every step, so a pause counts for one step only: the second row sends
    // "is_return" 1 and the third sends 2 again.
    EXPECT_EQ(d->hasPause(), 2);
  }
}

// The scripts reach the delegate as the game does, through the hub's field.
TEST_F(ThinkingDataDelegateTest, ScriptsUseTheDelegateThroughTheHub) {
  // The returned pointer is not needed here; the scripts use the handle that Create stored in the
  // fixture.
  Create();
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  MainApplication::Bind(env);
  BindAnalyticsAndCrash(env);
  MainApplication::thinkingDataDelegate = handle;
  const std::size_t before = fakes.secondAnalytics->Lines().size();
  // The asserts inside the chunk check what the getters return, while the calls that send
  // something are checked afterwards in the fakes' logs. SetExceptFrequency(3) must replace the
  // threshold of 1.5 set just before it.
  const platform::LuaStatus s = env.DoString(R"(
    local td = MainApplication.thinkingDataDelegate
    td.exceptThreshold = 1.5
    td:SetExceptFrequency(3)
    assert(td.exceptThreshold == 3)
    assert(td:GetUseIni() == 'device-42' and td:GetAndroidId() == 'device-42' and td:GetAndroidGaId() == '')
    assert(td:GetIDFA() == '' and td:GetIDFV() == '' and td:GetAttributeData() == nil)
    assert(td:GetLocalRegion() == 'US')
    td:LogEvent('shop', {item = 'axe', count = 2, price = 1.25, gift = false})
    td:LogStartTime('quest', nil, true)
    td:LogFirstEvent('tutorial', {stage = 1}, 'check', false)
    td:LogAFEvent('purchase', {af_revenue = '0.99'})
    td:TimeEvent('level')
    td:LogLogin('u-1')
    td:LogLogin('u-2')
    td:Logout()
    td:SetSuperPropertie('level', 4)
    td:SetAllSuperPropertie({vip = true})
    td:UnsetSuperProperty('guild_id')
    local super = td:GetSuperProperties()
    assert(super.level == 4 and super.vip == true and super.guild_id == nil, tostring(super.level))
    td:LogRegister('guest', 'u-1', {a = 1}, false)
    td:LogLoadingComplete(true, nil, false)
    td:SetOnlineTimeParams({t = 1})
    td:SetDistinctId('d-9')
    assert(td:GetDistinctId() == 'd-9')
    local info = td:GetDeviceInfo()
    assert(info['#os'] == 'Android' and type(info['#install_time']) == 'string')
    td:ClearSuperProperties()
    td:SetOnAttributeChangeLuaCallback(function(text) end)
    td:onAppOpenAttribution('{"x":1}')
    assert(td:GetAttributeData() == '{"x":1}')
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  // The parameters of "shop" are expected in alphabetical order, since a Lua table has no order of
  // its own. Each login is followed by another EnableAttributionSharing. LogRegister,
  // LogLoadingComplete, SetOnlineTimeParams and the app-open callback add no line here.
  EXPECT_THAT(AnalyticsLines(before),
              ElementsAre(R"(second-analytics: Track("shop", {"count":2,"gift":false,"item":"axe","price":1.25}))",
                          R"(second-analytics: Track("quest", {}))",
                          R"(second-analytics: TrackFirst("tutorial", {"stage":1}))",
                          R"(second-analytics: TimeEvent("level"))", R"(second-analytics: Login("u-1"))",
                          "second-analytics: EnableAttributionSharing()", R"(second-analytics: Login("u-2"))",
                          "second-analytics: EnableAttributionSharing()", "second-analytics: Logout()",
                          R"(second-analytics: SetSuperProperties({"level":4}))",
                          R"(second-analytics: SetSuperProperties({"vip":true}))",
                          R"(second-analytics: UnsetSuperProperty("guild_id"))", R"(second-analytics: SetDistinctId("d-9"))",
                          "second-analytics: ClearSuperProperties()"));
  // Index 3 is the first line after the three written at creation: debug log, init and start. The
  // purchase goes to the attribution SDK and is absent from the analytics list above.
  EXPECT_EQ(fakes.attribution->Lines().at(3), R"(attribution: SendEvent("purchase", {"af_revenue":"0.99"}))");
  // The field is static, so it would otherwise keep this test's handle after the test ends.
  MainApplication::thinkingDataDelegate = {};
  // The stored callback is a Lua function, and env is destroyed at the end of this body while the
  // delegate still exists. Dropping the callback first keeps it from outliving its Lua state.
  dynamic_cast<ThinkingDataDelegate*>(handle.Get())->SetOnAttributeChangeLuaCallback(nullptr);
}

}  // namespace
}  // namespace fv::services
