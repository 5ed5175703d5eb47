// Ad results as tracking events, the tracking facade and its two bridges, and the ad SDK's
// logger and utilities.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/nimbo/nim_records.h"
#include "platform_services/track/nim_sdk_logger.h"
#include "platform_services/track/nim_track.h"
#include "platform_services/track/track_sdk.h"
#include "sdk_core/util/date_util.h"
#include "tests/platform_services/support/ads_fixture.h"

namespace com::nimbo::sdk {
namespace {

using CorvinaGames::SDK::Track::FormatTools;
using CorvinaGames::SDK::Track::QNATrackDefault;
using CorvinaGames::SDK::Track::QNATrackSDK;
using fv::platform::SimulatedTrackingSdk;
using fv::services::BoxedValue;
using fv::services::ValueDictionary;
using Track::NIMTrack;
using ::testing::ElementsAre;

class TrackTest : public fv::services::test::AdsFixture {};

std::vector<std::string> Keys(const ValueDictionary& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.key);
  return keys;
}

// The ad and reward maps keep their key order; "result" says whether an error record came,
// and only then do "error_code" and "error_des" follow. Missing fields stay null.
TEST_F(TrackTest, AdAndRewardMapsInOrder) {
  const auto loaded = NimAd::Parse(R"({"positionId":"p","adType":"4","platformId":"u","platformDesc":"n","bid":"0.1"})");
  EXPECT_EQ(NIMTrack::FormatDictionaryForAd(*loaded).ToJson(),
            R"({"position_id":"p","unit_id":"u","platform_name":"n","ad_type":"4","bid":"0.1","result":"1"})");
  const auto failed = NimAd::Parse(R"({"positionId":"p","error":{"code":"3","message":"no fill"}})");
  const ValueDictionary map = NIMTrack::FormatDictionaryForAd(*failed);
  EXPECT_THAT(Keys(map), ElementsAre("position_id", "unit_id", "platform_name", "ad_type", "bid", "result", "error_code",
                                     "error_des"));
  EXPECT_EQ(map.ToJson(),
            R"({"position_id":"p","unit_id":null,"platform_name":null,"ad_type":null,"bid":null,"result":"0","error_code":"3","error_des":"no fill"})");
  const auto reward = NimRewardItem::Parse(
      R"({"platform":"n","nimPosId":"p","platformPosId":"u","rewardType":"coin","rewardAmount":"5","bid":"0.2"})");
  EXPECT_EQ(NIMTrack::FormatDictionaryRewardItem(*reward).ToJson(),
            R"({"position_id":"p","unit_id":"u","platform_name":"n","bid":"0.2","reward_type":"coin","reward_amount":"5"})");
}

// Through a started tracker: "is_main_thread" after the record's keys, then "track_platform";
// the native call is trackEventForEngine(name, "D", json). Before any tracker, nothing is sent.
TEST_F(TrackTest, EventsGoThroughTheAdHubTracker) {
  const auto ad = NimAd::Parse(R"({"positionId":"p"})");
  NIMTrack::TrackCallbackResponse("AdClickedCallback", *ad, true);
  EXPECT_TRUE(TrackedEvents().empty());

  NIMTrack::set_adHubInstance(QNATrackSDK::Init("CVNAdHubFernVale", "2.1.0", false));
  NIMTrack::TrackCallbackResponse("AdClickedCallback", *ad, true);
  NIMTrack::TrackCallbackResponse("AdClosedCallback", *ad);
  NIMTrack::TrackCallbackResponse("AdRewardCallback", *NimRewardItem::Parse(std::nullopt), false);
  EXPECT_THAT(
      TrackedEvents(),
      ElementsAre(
          R"(AdClickedCallback|D|{"position_id":"p","unit_id":null,"platform_name":null,"ad_type":null,"bid":null,"result":"1","is_main_thread":"1","track_platform":"FernVale"})",
          R"(AdClosedCallback|D|{"position_id":"p","unit_id":null,"platform_name":null,"ad_type":null,"bid":null,"result":"1","track_platform":"FernVale"})",
          R"(AdRewardCallback|D|{"position_id":null,"unit_id":null,"platform_name":null,"bid":null,"reward_type":null,"reward_amount":null,"is_main_thread":"0","track_platform":"FernVale"})"));
}

// Init reads the Android app id of the common settings; without it the tracker still starts,
// with "" and the info line. TrackEvent adds "track_platform" to the caller's map unless it
// has one, and a null map sends only that key.
TEST_F(TrackTest, TrackerInitAndTrackPlatform) {
  auto first = QNATrackSDK::Init("src", "1.0", true);
  RemoveCommonSettings();
  fv::platform::ConsoleCapture capture;
  auto second = QNATrackSDK::Init("src", "1.0", false);
  EXPECT_THAT(capture.Messages(), ElementsAre("请填入AppId后更新配置"));
  const auto trackers = SimulatedTrackingSdk::Snapshot().trackers;
  ASSERT_EQ(trackers.size(), 2u);
  EXPECT_EQ(trackers[0].appId, "track-app");
  EXPECT_TRUE(trackers[0].debug);
  EXPECT_EQ(trackers[1].appId, "");
  EXPECT_EQ(trackers[1].source, "src");

  ValueDictionary own{{"track_platform", BoxedValue("mine")}, {"k", BoxedValue(1)}};
  first->TrackEvent("e1", &own);
  ValueDictionary plain{{"k", BoxedValue("v")}};
  first->TrackEvent("e2", &plain);
  EXPECT_EQ(plain.ToJson(), R"({"k":"v","track_platform":"FernVale"})");
  first->TrackEvent("e3", nullptr);
  EXPECT_THAT(SimulatedTrackingSdk::Snapshot().trackers[0].events,
              ElementsAre(R"(e1|D|{"track_platform":"mine","k":1})", R"(e2|D|{"k":"v","track_platform":"FernVale"})",
                          R"(e3|D|{"track_platform":"FernVale"})"));
  EXPECT_EQ(first->AnonymousId(), "sim-anon-1");
  first->RegisterSuper(&plain);
  EXPECT_THAT(SimulatedTrackingSdk::Snapshot().trackers[0].superProperties,
              ElementsAre(R"({"k":"v","track_platform":"FernVale"})"));
}

// The user id comes back on the callback proxy; a null listener asks nothing.
TEST_F(TrackTest, UserIdThroughTheCallbackProxy) {
  auto tracker = QNATrackSDK::Init("src", "1.0", false);
  tracker->GetIniUserId(nullptr);
  EXPECT_EQ(SimulatedTrackingSdk::Snapshot().userIdRequests, 0);
  std::optional<std::string> got;
  tracker->GetIniUserId([&](const std::string& id) { got = id; });
  ASSERT_TRUE(SimulatedTrackingSdk::AnswerUserIdIni("ini-7"));
  fv::platform::NativeSdkHost::DrainAll();
  EXPECT_EQ(got, "ini-7");
  fv::platform::ConsoleCapture capture;
  tracker->GetIniUserId([&](const std::string& id) { got = id; });
  ASSERT_TRUE(SimulatedTrackingSdk::FailUserIdIni("db locked"));
  fv::platform::NativeSdkHost::DrainAll();
  EXPECT_TRUE(capture.Contains("db locked"));
}

// A date-time is written as "yyyy-MM-dd HH:mm:ss.fff" and left so in the caller's map; a
// null map is the empty text.
TEST_F(TrackTest, ConversionOfDateTimesAndNull) {
  using fv::QNSDK::Plugin::DateTime;
  using fv::QNSDK::Plugin::DateTimeKind;
  ValueDictionary map{{"at", BoxedValue(DateTime(2026, 3, 4, 5, 6, 7, 89, DateTimeKind::Local))},
                      {"n", BoxedValue()}};
  EXPECT_EQ(FormatTools::Conversion(&map), R"({"at":"2026-03-04 05:06:07.089","n":null})");
  ASSERT_NE(map.Find("at")->text(), nullptr);
  EXPECT_EQ(*map.Find("at")->text(), "2026-03-04 05:06:07.089");
  EXPECT_EQ(FormatTools::Conversion(nullptr), "");
}

// The editor bridge's lines, full-width punctuation included.
TEST_F(TrackTest, EditorBridgeLines) {
  QNATrackDefault bridge;
  fv::platform::ConsoleCapture capture;
  bridge.InitInstanceAndStartSDK("src", "1.0", "app", true);
  ValueDictionary map{{"k", BoxedValue("v")}};
  bridge.RegisterSuper(&map);
  bridge.TrackEvent("ev", &map);
  std::string user;
  bridge.GetIniUserId([&](const std::string& id) { user = id; });
  EXPECT_THAT(capture.Messages(fv::platform::LogType::Log),
              ElementsAre("EditorLog：source:src，version:1.0，appId:app，isDebug:True", R"(EditorLog：parameters:{"k":"v"})",
                          R"(EditorLog：eventName:ev，parameters:{"k":"v"})"));
  EXPECT_EQ(user, "123");
  EXPECT_EQ(bridge.AnonymousId(), "456");
}

// The logger: tag and message, the parts joined with nothing between, silent when off.
TEST_F(TrackTest, LoggerLinesAndSwitch) {
  fv::platform::ConsoleCapture capture;
  SDKLogger::Log("a");
  SDKLogger::LogWarning("b");
  const std::vector<std::string> parts{"x", "y"};
  SDKLogger::LogError(&parts);
  const std::vector<std::string> none;
  SDKLogger::Log(&none);
  SDKLogger::Log(static_cast<const std::vector<std::string>*>(nullptr));
  SDKLogger::SetLogEnable(false);
  SDKLogger::LogError("hidden");
  SDKLogger::SetLogEnable(true);
  EXPECT_THAT(capture.Messages(), ElementsAre("[NimAdMediation SDK]a", "[NimAdMediation SDK]b", "[NimAdMediation SDK]xy"));
  EXPECT_THAT(capture.Messages(fv::platform::LogType::Error), ElementsAre("[NimAdMediation SDK]xy"));
}

// The PEM body: lines from the second on, as many as there are body lines; a text without
// a header line stops at its end instead of reading past it.
TEST_F(TrackTest, ReadPemContent) {
  const struct {
    std::optional<std::string> text;
    std::string body;
  } rows[] = {
      {std::nullopt, ""},
      {"", ""},
      {"single", "single"},
      {"-----BEGIN KEY-----\nAAA\nBBB\n-----END KEY-----", "AAABBB"},
      {"-----BEGIN KEY-----\nAAA\nBBB\n-----END KEY-----\n", "AAABBB"},
      {"AAA\nBBB\nCCC", "BBBCCC"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.value_or("<null>"));
    EXPECT_EQ(NIMUtils::ReadPemContent(row.text), row.body);
  }
}

TEST_F(TrackTest, NullToEmptyAndToast) {
  std::vector<std::optional<std::string>> texts{std::nullopt, "", "a"};
  NIMUtils::null2Empty(texts);
  EXPECT_THAT(texts, ElementsAre("", "", "a"));
  NIMUtils::showToast("hi");
  EXPECT_THAT(fv::platform::SimulatedAdsSdk::Snapshot().calls, ElementsAre("showToast|hi"));
}

}  // namespace
}  // namespace com::nimbo::sdk
