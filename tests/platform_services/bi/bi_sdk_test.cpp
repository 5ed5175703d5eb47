// The analytics facade and its Android bridge against the simulated native SDK: the init
// checks and state, the retry of a failed init, every operation as the Java call it makes,
// and the answers' threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/bi/bi_sdk.h"
#include "platform_services/bi/qnd_android.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace Quillon::SDK::BI {
namespace {

using fv::platform::JavaCallRecord;
using fv::platform::JavaCallRecorder;
using fv::platform::SimulatedAnalyticsSdk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class BISdkTest : public fv::services::test::ServicesFixture {
 protected:
  BISdkTest() {
    fv::platform::Resources::SetRoot(m_Dir / "Resources");
    fv::platform::SimulatedSdks::Start(fv::platform::SimulationMode::Scripted);
  }
  ~BISdkTest() override { fv::platform::Resources::UnloadUnusedAssets(); }

  void WriteSettings(const std::string& androidData) {
    m_Dir.Write("Resources/QNDSettings.asset", R"({"class":"QNDSetting","fields":{"androidData":)" + androidData + "}}");
  }
  // The recorded calls to the analytics SDK (entry class or its instance), as "member(args)".
  static std::vector<std::string> SdkCalls() {
    std::vector<std::string> out;
    for (const JavaCallRecord& record : JavaCallRecorder::Records()) {
      if (record.target.find("analytics") == std::string::npos) continue;
      std::string line = record.member + "(";
      for (std::size_t i = 0; i < record.arguments.size(); ++i) line += (i ? ", " : "") + record.arguments[i];
      out.push_back(line + ")");
    }
    return out;
  }
  static int NativeInits() {
    int inits = 0;
    for (const std::string& call : SdkCalls()) inits += call.rfind("init(", 0) == 0;
    return inits;
  }
  std::vector<std::string> BiLines() const {
    std::vector<std::string> out;
    for (const std::string& line : capture.Messages()) {
      if (line.rfind("[BI SDK] ", 0) == 0) out.push_back(line);
    }
    return out;
  }

  fv::platform::ConsoleCapture capture;

 private:
  fv::test::TempDir m_Dir;
};

// Initialisation from arguments: blanks around a value pass (the value reaches the SDK
// untrimmed), blanks inside or a missing value fail and leave the state at 0.
TEST_F(BISdkTest, InitChecksItsArguments) {
  const struct {
    const char* name;
    std::optional<std::string> appId, appKey, signWay;
    int state;
    const char* line;
  } cases[] = {
      {"plain", "app", "key", "avst", 2, "[BI SDK] Init complete"},
      {"blanks around", " app ", "key\t", "avst", 2, "[BI SDK] Init complete"},
      {"blank inside", "a b", "key", "avst", 0, "[BI SDK] Invalid parameters, Init param contains blank space"},
      {"empty id", "", "key", "avst", 0, "[BI SDK] Invalid parameters, Init param is null or empty."},
      {"no key", "app", std::nullopt, "avst", 0, "[BI SDK] Invalid parameters, Init param is null or empty."},
      {"blank sign way", "app", "key", " s w ", 0, "[BI SDK] Invalid parameters, Init param contains blank space"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BISdk::ResetForTests();
    JavaCallRecorder::Clear();
    capture.Clear();
    BISdk::Init(c.appId, c.appKey, c.signWay, true, "pk", true);
    EXPECT_EQ(BISdk::initState(), c.state);
    EXPECT_THAT(BiLines(), ElementsAre("[BI SDK] Init with param", c.line));
    EXPECT_EQ(NativeInits(), c.state == 2 ? 1 : 0);
    if (c.state == 2) {
      EXPECT_EQ(SimulatedAnalyticsSdk::Snapshot().appId, *c.appId);
    }
  }
  // Once initialised, another call does nothing: no line, no native call.
  BISdk::ResetForTests();
  BISdk::Init("app", "key", "avst", true, "", false);
  ASSERT_EQ(BISdk::initState(), 2);
  capture.Clear();
  JavaCallRecorder::Clear();
  BISdk::Init(true, false);
  BISdk::Init("x", "y", "z", true, "", false);
  EXPECT_TRUE(BiLines().empty());
  EXPECT_EQ(NativeInits(), 0);
}

// The native "init" gets the activity, the values untrimmed, the key withheld from every
// record and line, and the two flags as boxed Booleans, after the two version statics.
TEST_F(BISdkTest, InitReachesTheSdkInArgumentOrder) {
  BISdk::Init(" app ", "s3cret-key", "avst", false, "pub", true);
  const std::vector<std::string> calls = SdkCalls();
  ASSERT_EQ(calls.size(), 3u);  // no getInstance: init is a static
  EXPECT_EQ(calls[0], R"(setEngineSDKVer("6.1.0"))");
  EXPECT_THAT(calls[1], HasSubstr("setEngineVer("));
  EXPECT_THAT(calls[2], ::testing::MatchesRegex(
                            R"(init\(.*@[0-9]+, " app ", <10 chars withheld>, "avst", Boolean\(false\), "pub", Boolean\(true\)\))"));
  for (const JavaCallRecord& record : JavaCallRecorder::Records()) {
    EXPECT_EQ(record.ToLine().find("s3cret"), std::string::npos);
  }
  for (const std::string& line : capture.Messages()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  EXPECT_FALSE(SimulatedAnalyticsSdk::Snapshot().debug);
  EXPECT_TRUE(SimulatedAnalyticsSdk::Snapshot().encrypt);
}

// From the settings asset: missing gives the error and state 0; every checking operation
// then retries with the "not init" line first, and still reaches the SDK.
TEST_F(BISdkTest, FailedInitIsRetriedByEveryCheckingOperation) {
  BISdk::Init(true, false);
  EXPECT_EQ(BISdk::initState(), 0);
  EXPECT_THAT(BiLines(), ElementsAre("[BI SDK] Init with setting", "[BI SDK] Cannot load BI config setting asset"));
  capture.Clear();
  auto event = CustomEvent::Builder();
  event->SetEventID("1");
  BISdk::TrackEvent(event->Build().get(), false);
  BISdk::TrackEvent(event->Build().get(), static_cast<const ChannelSwitch*>(nullptr));
  EXPECT_THAT(BiLines(), ElementsAre("[BI SDK] BISdk not init, please call BISdk.Init at first",
                                     "[BI SDK] BISdk not init, please call BISdk.Init at first"));
  EXPECT_THAT(SimulatedAnalyticsSdk::Snapshot().trackedEvents,
              ElementsAre(R"(CustomEvent|{"id":"1"}|{})", R"(CustomEvent|{"id":"1"}|{})"));

  // The asset appears: the next check initialises from it.
  WriteSettings(R"({"AppID":"from-asset","AppKey":"k","SignWay":"avst","PublicKey":"pk"})");
  BISdk::TrackEvent(nullptr, false);
  EXPECT_EQ(BISdk::initState(), 0);  // a null event is refused before the check
  BISdk::GetAttributeData();
  EXPECT_EQ(BISdk::initState(), 2);
  EXPECT_EQ(SimulatedAnalyticsSdk::Snapshot().appId, "from-asset");
}

// Every operation as the Java call it makes, with its argument kinds and order.
TEST_F(BISdkTest, EveryOperationIsItsJavaCall) {
  BISdk::Init("app", "key", "avst", false, "", false);
  auto custom = CustomEvent::Builder();
  custom->SetEventID("e").SetEventName("n");
  const auto event = custom->Build();
  ValueDictionary online{{"when", fv::QNSDK::Plugin::DateTime(2024, 1, 31, 23, 59, 58, 123)}, {"n", 2}};
  const std::vector<std::string> keys{"a", "b"};
  const struct {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> javaCalls;
  } cases[] = {
      {"TrackEvent without AF", [&] { BISdk::TrackEvent(event.get(), false); },
       {R"(trackEvent("CustomEvent", "{\"id\":\"e\",\"name\":\"n\"}", "{}"))"}},
      {"TrackEventWithAF", [&] { BISdk::TrackEventWithAF(event.get()); },
       {R"(trackEvent("CustomEvent", "{\"id\":\"e\",\"name\":\"n\"}", "{\"appsflyer\":true}"))"}},
      {"TrackEvent null switch", [&] { BISdk::TrackEvent(event.get(), static_cast<const ChannelSwitch*>(nullptr)); },
       {R"(trackEvent("CustomEvent", "{\"id\":\"e\",\"name\":\"n\"}", "{}"))"}},
      {"TrackCCPAEvent", [&] { BISdk::TrackCCPAEvent(false, nullptr, nullptr); },
       {R"(trackEvent("TrackCCPA", "{\"isagree\":false}", "{}"))"}},
      {"privacy", [&] { BISdk::SetUserIsAgreePrivatePolicy(true); },
       {}},
      {"online time", [&] { BISdk::SetOnlineTimeParams(&online); }, {}},
      {"remove keys", [&] { BISdk::RemoveOnlineTimeKeys(&keys); }, {}},
      {"profile increment", [&] { BISdk::SensorsProfileIncrementNumber("gold", *BoxedValue::Decimal("1.50")); },
       {R"(sensorsProfileIncrementNumber("{\"gold\":1.50}"))"}},
      {"profile set", [&] { BISdk::SensorsProfileSet("level", 3); }, {R"(sensorsProfileSet("{\"level\":3}"))"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JavaCallRecorder::Clear();
    c.call();
    std::vector<std::string> calls = SdkCalls();
    std::erase_if(calls, [](const std::string& call) { return call.rfind("getInstance(", 0) == 0; });
    if (std::string(c.name) == "privacy") {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_THAT(calls[0], ::testing::MatchesRegex(R"(setUserIsAgreePrivacyPolicy\(.*@[0-9]+, Boolean\(true\)\))"));
    } else if (std::string(c.name) == "online time") {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_THAT(calls[0], ::testing::MatchesRegex(
                                R"(setOnlineTimeParams\(.*@[0-9]+, "\{\\"when\\":\\"2024-01-31 23:59:58.123\\",\\"n\\":2\}"\))"));
      // dic2json rewrote the caller's map.
      ASSERT_NE(online.Find("when")->text(), nullptr);
    } else if (std::string(c.name) == "remove keys") {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_THAT(calls[0], ::testing::MatchesRegex(R"(removeOnlineTimeKeys\(.*@[0-9]+, "\[\\"a\\",\\"b\\"\]"\))"));
    } else {
      EXPECT_EQ(calls, c.javaCalls);
    }
  }
  // Nothing to do: null or empty maps and lists, null callbacks.
  JavaCallRecorder::Clear();
  ValueDictionary empty;
  const std::vector<std::string> noKeys;
  BISdk::SetOnlineTimeParams(nullptr);
  BISdk::SetOnlineTimeParams(&empty);
  BISdk::RemoveOnlineTimeKeys(&noKeys);
  BISdk::GetDeviceInfo(nullptr);
  BISdk::SetOnAttributeListener(nullptr);
  BISdk::SensorsProfileIncrementNumber("gold", 1);  // not a decimal
  EXPECT_TRUE(SdkCalls().empty());
}

// The attribution text is checked by the JSON object constructor before the call: malformed
// text reaches the caller as a JavaException and nothing reaches the SDK. The channel is
// always "appsflyer".
TEST_F(BISdkTest, SendAttributeDataNamesAppsflyerAndRefusesMalformedJson) {
  BISdk::Init("app", "key", "avst", false, "", false);
  BISdk::SendAttributeData(R"({"media_source":"x"})");
  EXPECT_THROW(BISdk::SendAttributeData("{not json"), fv::platform::JavaException);
  EXPECT_THAT(SimulatedAnalyticsSdk::Snapshot().attributionSent, ElementsAre(R"(appsflyer|{"media_source":"x"})"));
  SimulatedAnalyticsSdk::SetAttributionData(R"({"af_status":"Organic"})");
  EXPECT_EQ(BISdk::GetAttributeData(), R"({"af_status":"Organic"})");
}

// Device info reaches its callback on the main thread through the action queue, "" as null;
// attribution reaches the listener at once on the SDK's thread.
TEST_F(BISdkTest, AnswersComeOnTheirThreads) {
  BISdk::Init("app", "key", "avst", true, "", false);
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::string> infos;
  bool infoOnMain = true;
  BISdk::GetDeviceInfo([&](const std::optional<std::string>& info) {
    infos.push_back(info.value_or("<null>"));
    infoOnMain = infoOnMain && std::this_thread::get_id() == mainThread;
  });
  BISdk::GetDeviceInfo([&](const std::optional<std::string>& info) { infos.push_back(info.value_or("<null>")); });
  std::mutex lock;
  std::vector<std::string> attributions;
  BISdk::SetOnAttributeListener([&](const std::optional<std::string>& attribution) {
    const std::string* thread = fv::platform::NativeThread::CurrentName();
    std::lock_guard<std::mutex> guard(lock);
    attributions.push_back(attribution.value_or("<null>") + "@" + (thread ? *thread : "main"));
  });
  ASSERT_TRUE(SimulatedAnalyticsSdk::AnswerDeviceInfo("", "race-1"));
  ASSERT_TRUE(SimulatedAnalyticsSdk::AnswerDeviceInfo(SimulatedAnalyticsSdk::HealthyDeviceInfo(), "race-1"));
  ASSERT_TRUE(SimulatedAnalyticsSdk::ChangeAttribution("appsflyer", R"({"af_status":"Organic"})", "race-2"));
  ASSERT_TRUE(SimulatedAnalyticsSdk::OpenAttribution("appsflyer", "{}", "race-2"));
  EXPECT_TRUE(infos.empty());
  Step();
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0], "<null>");
  EXPECT_TRUE(infoOnMain);
  const auto parsed = DeviceInfo::FromJson(infos[1]);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(parsed->BISdkVersion(), "6.1.0");
  EXPECT_THAT(attributions, ElementsAre(R"({"af_status":"Organic"}@race-2)"));
  EXPECT_TRUE(capture.Contains("[BI SDK] 获取设备信息回调："));
  EXPECT_TRUE(capture.Contains(R"([BI SDK] 回调归因数据 channel:appsflyer attr:{"af_status":"Organic"})"));
  EXPECT_TRUE(capture.Contains("[BI SDK] 归因打开回调执行 channel:appsflyer attr:{}"));
}

// Device info: null or empty text is no record; text that is no JSON object is none either,
// with a warning.
TEST_F(BISdkTest, DeviceInfoFromJson) {
  EXPECT_EQ(DeviceInfo::FromJson(std::nullopt), nullptr);
  EXPECT_EQ(DeviceInfo::FromJson(""), nullptr);
  EXPECT_EQ(DeviceInfo::FromJson("[1]"), nullptr);
  EXPECT_EQ(DeviceInfo::FromJson("{bad"), nullptr);
  EXPECT_TRUE(capture.Contains("device info is not a JSON object"));
  const auto info = DeviceInfo::FromJson(R"({"gps_adid":"ad-1","idfv":"","unknown":1})");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GAID(), "ad-1");
  EXPECT_EQ(info->AppName(), "");
}

// The logger's forms and dic2json.
TEST_F(BISdkTest, LoggerFormsAndDic2Json) {
  const std::vector<std::string> parts{"a", "b", "c"};
  const std::vector<std::string> none;
  EXPECT_EQ(SDKLogger::BuildMsg(nullptr), "[BI SDK] no log message");
  EXPECT_EQ(SDKLogger::BuildMsg(&none), "[BI SDK] no log message");
  EXPECT_EQ(SDKLogger::BuildMsg(&parts), "[BI SDK] abc");
  SDKLogger::SetLogEnable(true);
  SDKLogger::LogWarning(&parts);
  SDKLogger::LogError(&none);
  SDKLogger::Log("one");
  SDKLogger::SetLogEnable(false);
  SDKLogger::LogError("hidden");
  EXPECT_THAT(BiLines(), ElementsAre("[BI SDK] abc", "[BI SDK] one"));
  EXPECT_THAT(capture.Messages(fv::platform::LogType::Warning), ::testing::Contains("[BI SDK] abc"));

  EXPECT_EQ(Util::dic2json(nullptr), "");
  ValueDictionary map{{"t", fv::QNSDK::Plugin::DateTime(2024, 1, 31, 23, 59, 58, 123)}, {"x", true}};
  EXPECT_EQ(Util::dic2json(&map), R"({"t":"2024-01-31 23:59:58.123","x":true})");
  EXPECT_EQ(map.Find("t")->kind(), BoxedValue::Kind::Text);
}

}  // namespace
}  // namespace Quillon::SDK::BI
