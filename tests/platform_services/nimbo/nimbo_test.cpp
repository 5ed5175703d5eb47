// The ad facade against the scripted ad SDK: every operation's guard, id check and Java
// call; initialisation from the settings and its failures; the mediation JSON; the records;
// the frame step and the quit hook.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/nimbo/nim_records.h"
#include "platform_services/nimbo/nimbo.h"
#include "platform_services/nimbo/nimbo_hosts.h"
#include "tests/platform_services/support/ads_fixture.h"

namespace com::nimbo::sdk {
namespace {

using fv::platform::ConsoleCapture;
using fv::platform::JavaCallRecord;
using fv::platform::JavaCallRecorder;
using fv::platform::JavaValue;
using fv::platform::SimulatedAdsSdk;
using fv::platform::SimulatedTrackingSdk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class NimboTest : public fv::services::test::AdsFixture {
 protected:
  // The last recorded call to the ad SDK: member and argument kinds ("O" object, "S" text,
  // "Z" boolean, "N" null).
  static std::string LastCallShape() {
    const auto records = JavaCallRecorder::Records();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      if (it->target != SimulatedAdsSdk::kEntryClass) continue;
      std::string shape = it->member + "(";
      for (JavaValue::Kind kind : it->argumentKinds) {
        switch (kind) {
          case JavaValue::Kind::Object: shape += "O"; break;
          case JavaValue::Kind::String: shape += "S"; break;
          case JavaValue::Kind::Boolean: shape += "Z"; break;
          case JavaValue::Kind::Null: shape += "N"; break;
          default: shape += "?"; break;
        }
      }
      return shape + ")";
    }
    return "";
  }
};

struct Operation {
  const char* name;
  std::function<std::string()> call;  // the result as text ("" for none)
  bool guarded;
  std::string refused;  // the guarded result before init
  std::string line;     // the info line after init, "" for none
  std::string shape;    // the Java call
  std::string argument; // one printed argument that must be there, "" for none
};

std::vector<Operation> Operations() {
  const auto none = [](std::function<void()> f) { return [f] { f(); return std::string(); }; };
  const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  return {
      {"loadAd", none([] { NIMBO::loadAd("7"); }), true, "", "loadAd . >>>>> adSpaceId=7", "loadAd(OS)", "\"7\""},
      {"isLoaded", [flag] { return flag(NIMBO::isLoaded("7")); }, true, "false", "", "isLoaded(S)", "\"7\""},
      {"displayAd", none([] { NIMBO::displayAd("7"); }), true, "", "showAds . >>>>> adSpaceId=7", "displayAd(OS)", "\"7\""},
      {"fetchAdEcpm", [] { return NIMBO::fetchAdEcpm("7"); }, true, "0", "", "fetchAdEcpm(S)", "\"7\""},
      {"loadBanner", none([] { NIMBO::loadBanner("7"); }), true, "", "", "loadAd(OS)", "\"7\""},
      {"displayBanner", none([] { NIMBO::displayBanner("7"); }), true, "", "", "displayBanner(SO)", "\"7\""},
      {"hideBanner", none([] { NIMBO::hideBanner("7"); }), true, "", "", "hideBanner(S)", "\"7\""},
      {"showTestAdView", none([] { NIMBO::showTestAdView(); }), true, "", "", "displayTestView(O)", ""},
      {"isNeedShowUIForUMP", [flag] { return flag(NIMBO::isNeedShowUIForUMP()); }, true, "false", "",
       "isNeedShowUIForUMP()", ""},
      {"displaySettingsUMP", none([] { NIMBO::displaySettingsUMP(); }), true, "", "", "displaySettingsUMP(O)", ""},
      {"getConsentStateAboutCCPA", [] { return std::to_string(NIMBO::getConsentStateAboutCCPA()); }, false, "", "",
       "getConsentStateAboutCcpa(O)", ""},
      {"getConsentStateAboutGDPR", [] { return std::to_string(NIMBO::getConsentStateAboutGDPR()); }, false, "", "",
       "getConsentStateAboutGdpr(O)", ""},
      {"setUserConsentSharePrivacyAboutCCPA", none([] { NIMBO::setUserConsentSharePrivacyAboutCCPA(true); }), false, "",
       "", "setIsAgreePrivacyAboutCcpa(OZ)", "true"},
      {"setUserConsentSharePrivacyAboutGDPR", none([] { NIMBO::setUserConsentSharePrivacyAboutGDPR(false); }), false, "",
       "", "setIsAgreePrivacyAboutGdpr(OZ)", "false"},
      {"getWebViewInfo", [] { return NIMBO::getWebViewInfo(); }, false, "", "", "getWebViewInfo(O)", ""},
  };
}

// Before init: each guarded operation writes the guard line, returns its refusal and sends
// nothing; the consent operations and getWebViewInfo reach the SDK at any time. After init:
// the info line and the Java call with its argument kinds in order.
TEST_F(NimboTest, EveryOperationBeforeAndAfterInit) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    JavaCallRecorder::Clear();
    ConsoleCapture capture;
    const std::string result = op.call();
    if (op.guarded) {
      EXPECT_THAT(AdLines(capture), ElementsAre("NIMBO: SDK not init ."));
      EXPECT_EQ(capture.Messages(fv::platform::LogType::Error).size(), 1u);
      EXPECT_EQ(result, op.refused);
      EXPECT_THAT(AdCalls(), IsEmpty());
    } else {
      EXPECT_EQ(LastCallShape(), op.shape);
    }
  }
  NIMBO::init(true);
  ASSERT_TRUE(NIMBO::isInit());
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    JavaCallRecorder::Clear();
    ConsoleCapture capture;
    op.call();
    EXPECT_EQ(LastCallShape(), op.shape);
    if (!op.line.empty()) {
      EXPECT_THAT(AdLines(capture), ElementsAre(op.line));
    } else {
      EXPECT_THAT(AdLines(capture), IsEmpty());
    }
    if (!op.argument.empty()) {
      EXPECT_THAT(AdCalls().back(), HasSubstr(op.argument));
    }
  }
  // The banner id comes first, the activity second.
  JavaCallRecorder::Clear();
  NIMBO::displayBanner("7");
  EXPECT_THAT(AdCalls().back(), ::testing::StartsWith("displayBanner(\"7\", org.fernvale.engine.FernValeActivity@"));
  // The answers come back as the SDK gave them.
  SimulatedAdsSdk::SetLoaded("7", true);
  SimulatedAdsSdk::SetNeedShowUmp(true);
  EXPECT_TRUE(NIMBO::isLoaded("7"));
  EXPECT_EQ(NIMBO::fetchAdEcpm("7"), "0.0125");
  EXPECT_TRUE(NIMBO::isNeedShowUIForUMP());
  EXPECT_EQ(NIMBO::getConsentStateAboutGDPR(), 2);
  EXPECT_EQ(NIMBO::getConsentStateAboutCCPA(), 1);
}

// Null and "" are the invalid ids: the error line, nothing sent, false or "0"; " " is sent.
TEST_F(NimboTest, InvalidPlacementIds) {
  NIMBO::init(true);
  const std::string invalid = "严重错误： 传入的广告位不合法";
  for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(id ? "empty" : "null");
    JavaCallRecorder::Clear();
    ConsoleCapture capture;
    NIMBO::loadAd(id);
    NIMBO::displayAd(id);
    EXPECT_FALSE(NIMBO::isLoaded(id));
    EXPECT_EQ(NIMBO::fetchAdEcpm(id), "0");
    EXPECT_THAT(AdLines(capture), ElementsAre("loadAd . >>>>> adSpaceId=", invalid, "showAds . >>>>> adSpaceId=", invalid,
                                              invalid, invalid));
    EXPECT_THAT(AdCalls(), IsEmpty());
  }
  JavaCallRecorder::Clear();
  NIMBO::loadAd(" ");
  EXPECT_THAT(SimulatedAdsSdk::Snapshot().calls, ElementsAre("loadAd| "));
}

// Init from the settings: the bridge's calls in order, the SDK told every value (the token
// only as its length: no record holds it), the tracker made before the listener, isInit set
// when the native call returns.
TEST_F(NimboTest, InitFromTheSettings) {
  NIMBO::init(false);
  EXPECT_TRUE(NIMBO::isInit());
  const auto calls = AdCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "setEngineSDKVer(\"2.1.0\")");
  EXPECT_THAT(calls[1], ::testing::StartsWith("setEngineVer("));
  EXPECT_THAT(calls[2], ::testing::StartsWith("setEngineForListener(org.fernvale.sim.ads.AdMediationListener@"));
  EXPECT_THAT(calls[3], HasSubstr("\"g-1\", \"app-1\", <13 chars withheld>"));
  const auto sdk = SimulatedAdsSdk::Snapshot();
  EXPECT_EQ(sdk.inits, 1);
  EXPECT_EQ(sdk.publicKey, kPublicKey);
  EXPECT_EQ(sdk.sdkTokenChars, 13u);
  EXPECT_FALSE(sdk.debug);
  EXPECT_EQ(sdk.mediationJson,
            R"({"AdmobMediationEnable":true,"admobAdList":[{"posId":"1","mediationPosId":"m1","adType":"4"}],"MaxMediationEnable":false,"maxAdList":[]})");
  for (const JavaCallRecord& record : JavaCallRecorder::Records()) {
    EXPECT_EQ(record.ToLine().find("tok-secret-77"), std::string::npos) << record.ToLine();
  }
  const auto trackers = SimulatedTrackingSdk::Snapshot().trackers;
  ASSERT_EQ(trackers.size(), 1u);
  EXPECT_EQ(trackers[0].source, "CVNAdHubFernVale");
  EXPECT_EQ(trackers[0].version, "2.1.0");
  EXPECT_EQ(trackers[0].appId, "track-app");
  // The tracker's native instance came before the listener's registration.
  std::size_t tracker = 0, listener = 0;
  for (const JavaCallRecord& record : JavaCallRecorder::Records()) {
    if (record.member == "getNewInstance") tracker = record.sequence;
    if (record.member == "setEngineForListener") listener = record.sequence;
  }
  EXPECT_LT(tracker, listener);
  EXPECT_NE(fv::platform::SceneObject::Find("NIMBO"), nullptr);
  ASSERT_NE(NIMBO::setting(), nullptr);
  EXPECT_EQ(NIMBO::setting()->gameID, "g-1");

  // A second init repeats every step.
  NIMBO::init(false);
  EXPECT_EQ(SimulatedAdsSdk::Snapshot().inits, 2);
  EXPECT_EQ(SimulatedAdsSdk::Snapshot().listenersSet, 2);
  EXPECT_EQ(SimulatedTrackingSdk::Snapshot().trackers.size(), 2u);
}

// A missing asset and a bad app id end init with "Invalid parameters": no tracker, no
// native init, isInit false, later operations refused. After init with debug off the
// facade writes nothing, its guard line included.
TEST_F(NimboTest, InitFailures) {
  RemoveAdSettings();
  {
    ConsoleCapture capture;
    NIMBO::init(true);
    EXPECT_THAT(AdLines(capture), ElementsAre("Invalid parameters"));
  }
  EXPECT_FALSE(NIMBO::isInit());
  EXPECT_EQ(SimulatedAdsSdk::Snapshot().inits, 0);
  EXPECT_TRUE(SimulatedTrackingSdk::Snapshot().trackers.empty());
  EXPECT_NE(fv::platform::SceneObject::Find("NIMBO"), nullptr);

  const struct {
    std::optional<std::string> appId;
    bool passes;
  } rows[] = {{"", true}, {" x ", true}, {"a b", false}, {std::nullopt, false}, {"x\ty", false}, {"abc", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.appId.value_or("<null>"));
    EXPECT_EQ(NIMBO::checkInitParams(row.appId), row.passes);
  }
  ConsoleCapture capture;
  NIMBO::init("g", "a b", "t", "k", "{}", false);
  NIMBO::loadAd("1");
  EXPECT_FALSE(NIMBO::isInit());
  EXPECT_THAT(AdLines(capture), IsEmpty());
  EXPECT_EQ(SimulatedAdsSdk::Snapshot().inits, 0);
}

// Without "QNSDKCommonSettings" init goes on with a null public key.
TEST_F(NimboTest, MissingCommonSettingsGivesANullKey) {
  RemoveCommonSettings();
  NIMBO::init(false);
  EXPECT_TRUE(NIMBO::isInit());
  EXPECT_THAT(AdCalls().back(), HasSubstr("<13 chars withheld>, null, "));
}

TEST_F(NimboTest, MediationInfoJson) {
  AdSetting::MediationInfo info;
  EXPECT_EQ(info.toJson(), R"({"AdmobMediationEnable":false,"admobAdList":[],"MaxMediationEnable":false,"maxAdList":[]})");
  info.MaxMediationEnable = true;
  info.maxAdList = {{"10", "m-10", "4"}, {"11", "m-11", "0"}};
  EXPECT_EQ(info.toJson(),
            R"({"AdmobMediationEnable":false,"admobAdList":[],"MaxMediationEnable":true,"maxAdList":[{"posId":"10","mediationPosId":"m-10","adType":"4"},{"posId":"11","mediationPosId":"m-11","adType":"0"}]})");
}

// Records with and without "error", the button and native re-read, and bad input: malformed
// or empty text, an unknown type and an "error" of the wrong kind give a plain record.
TEST_F(NimboTest, RecordsFromJson) {
  const auto reward = NimRewardItem::Parse(R"({"nimPosId":"p","rewardAmount":"5"})");
  EXPECT_EQ(reward->nimPosId, "p");
  EXPECT_EQ(reward->platform, std::nullopt);
  EXPECT_EQ(reward->ToString(),
            R"({"platform":null,"nimPosId":"p","platformPosId":null,"rewardType":null,"rewardAmount":"5","bid":null})");
  const auto plain = NimAd::Parse(R"({"positionId":"p","adType":"4"})");
  EXPECT_FALSE(plain->error.has_value());
  const auto failed = NimAd::Parse(R"({"positionId":"p","error":{"code":"3","message":"x"}})");
  ASSERT_TRUE(failed->error.has_value());
  EXPECT_EQ(failed->error->code, "3");
  EXPECT_EQ(failed->error->message, "x");
  EXPECT_EQ(failed->ToString(),
            R"({"positionId":"p","adType":null,"platformId":null,"platformDesc":null,"bid":null,"error":{"code":"3","message":"x"}})");

  const auto button = NimAd::Parse(R"({"adType":"2","buttonImageUrl":"u"})");
  ASSERT_NE(dynamic_cast<NimButtonAd*>(button.get()), nullptr);
  EXPECT_EQ(static_cast<NimButtonAd&>(*button).buttonImageUrl, "u");
  const auto native = NimAd::Parse(R"({"adType":"5","nativeAd":"{}"})");
  ASSERT_NE(dynamic_cast<NimNativeAd*>(native.get()), nullptr);
  EXPECT_EQ(static_cast<NimNativeAd&>(*native).nativeAd, "{}");
  EXPECT_EQ(dynamic_cast<NimButtonAd*>(NimAd::ParsePlain(R"({"adType":"2"})").get()), nullptr);

  const struct {
    const char* name;
    std::optional<std::string> text;
    bool warns;
  } bad[] = {{"null", std::nullopt, false},
             {"empty", "", false},
             {"malformed", "{\"adType\":", true},
             {"array", "[1]", true},
             {"unknown type", R"({"adType":"9"})", false},
             {"error of the wrong kind", R"({"adType":"4","error":"boom","bid":3})", false}};
  for (const auto& row : bad) {
    SCOPED_TRACE(row.name);
    ConsoleCapture capture;
    const auto ad = NimAd::Parse(row.text);
    EXPECT_EQ(typeid(*ad), typeid(NimAd));
    EXPECT_FALSE(ad->error.has_value());
    EXPECT_EQ(ad->bid, std::nullopt);
    EXPECT_EQ(capture.Messages(fv::platform::LogType::Warning).size(), row.warns ? 1u : 0u);
  }
  const struct {
    std::optional<std::string> ios;
    std::string code;
  } types[] = {{"INTERSTITIAL", "0"}, {"BANNER", "1"}, {"NATIVE", "5"}, {"REWARD_VIDEO", "4"},
               {"BUTTON", "2"},       {"VIDEO", "-1"}, {std::nullopt, "-1"}};
  for (const auto& row : types) {
    SCOPED_TRACE(row.ios.value_or("<null>"));
    EXPECT_EQ(NimAdType::convertAdTypeIOS(row.ios), row.code);
  }
}

// Null or empty tags send nothing; before init the joined tags go out with the info line,
// after init the second error comes first and they still go out.
TEST_F(NimboTest, UserTags) {
  ConsoleCapture capture;
  NIMBO::setUserTags(std::nullopt);
  NIMBO::setUserTags(std::vector<std::string>{});
  NIMBO::setUserTags(std::vector<std::string>{"a", "b"});
  NIMBO::init(true);
  NIMBO::setUserTags(std::vector<std::string>{"c"});
  EXPECT_THAT(AdLines(capture), ElementsAre("严重错误： 传入的分层不合法", "严重错误： 传入的分层不合法", "setUserTags >>> a,b",
                                            "严重错误： 请在初始化之前传入用户分层", "setUserTags >>> c"));
  EXPECT_THAT(SimulatedAdsSdk::Snapshot().calls, ElementsAre("setUserTags|a,b", "setUserTags|c"));
}

// The frame step runs the list once, with the game time as text; an entry that throws is
// written and the next still runs; an entry added meanwhile waits for the next frame.
TEST_F(NimboTest, FrameStepRunsTheActionList) {
  NIMBO::getInstance();
  std::vector<std::string> ran;
  NIMBO::AddAction([&](const std::string&) { throw std::runtime_error("bad entry"); });
  NIMBO::AddAction([&](const std::string& time) {
    ran.push_back("second " + time);
    NIMBO::AddAction([&](const std::string&) { ran.push_back("later"); });
  });
  ConsoleCapture capture;
  Step();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_THAT(ran[0], ::testing::StartsWith("second "));
  EXPECT_TRUE(capture.Contains("bad entry"));
  Step();
  EXPECT_THAT(ran, ElementsAre(ran[0], "later"));
  Step();
  EXPECT_EQ(ran.size(), 2u);
}

// At quit the component writes the quit line and calls "destroy", initialised or not.
TEST_F(NimboTest, QuitDestroysTheSdk) {
  ConsoleCapture capture;
  NIMBO::getInstance()->OnApplicationQuit();
  EXPECT_THAT(AdLines(capture), ElementsAre("OnApplicationQuit"));
  EXPECT_THAT(SimulatedAdsSdk::Snapshot().calls, ElementsAre("destroy"));
  // The object also carries the iOS message receiver.
  EXPECT_NE(fv::platform::SceneObject::Find("NIMBO")->GetComponent<NimbOIOSMessage>(), nullptr);
}

}  // namespace
}  // namespace com::nimbo::sdk
