// The legacy analytics facade: each old call as the typed event it sends, its init flag, and
// the per-frame action list.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the facade is obsolete by design

#include "platform_services/bi/qnd_sdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/simulated_sdks.h"
#include "tests/platform_services/support/services_fixture.h"

namespace {

using fv::platform::SimulatedAnalyticsSdk;
using ::testing::ElementsAre;

class QNDSdkTest : public fv::services::test::ServicesFixture {
 protected:
  QNDSdkTest() { fv::platform::SimulatedSdks::Start(fv::platform::SimulationMode::Scripted); }
};

// Each event operation: its event class, keys in the event's order with the custom
// parameters last, and its switch ("{}" for none, the four-key map for the attribution one).
TEST_F(QNDSdkTest, EveryOperationSendsItsTypedEvent) {
  QNDSdk::init("app", "key", "avst", false);
  QNDSdk* sdk = QNDSdk::getInstance();
  ASSERT_EQ(sdk, QNDSdk::getInstance());
  QNDSdk::TextMap params;
  params["k"] = "v";
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tracked;
  } cases[] = {
      {"trackCCPA", [&] { sdk->trackCCPA(true, &params); }, R"(TrackCCPA|{"isagree":true,"params":{"k":"v"}}|{})"},
      {"trackAd", [&] { sdk->trackAd("t", "4", "e", "ad", "net", "p", "l", "u", "top", 1, 2, 3, nullptr); },
       R"(TrackAd|{"entryid":"e","positionid":"p","adplatform":"net","adtype":"4","levelid":"l","userlevel":"u","type":"t","toplevelid":"top","adid":"ad","coinnum":1,"starnum":3,"diamondnum":2}|{})"},
      {"trackLevel", [&] { sdk->trackLevel("t", "l", "u", "act", 4, "lt", "win", "src", "ab", 5, "top", 1, 2, 3, nullptr); },
       R"(TrackLevel|{"coinnum":1,"diamondnum":2,"starnum":3,"usepropcount":5,"playtimes":4,"source":"src","type":"t","result":"win","leveltype":"lt","userlevel":"u","levelid":"l","activityid":"act","toplevelid":"top","abtest":"ab"}|{})"},
      {"trackProduct",
       [&] { sdk->trackProduct("t", "pt", "pid", "pn", 1, 2, "sc", "l", "u", "uid", "src", "ab", "top", "in", nullptr); },
       R"(TrackProduct|{"inlevel":"in","userlevel":"u","source":"src","propname":"pn","uniqueid":"uid","toplevelid":"top","propid":"pid","type":"t","levelid":"l","proptype":"pt","abtest":"ab","scene":"sc","propnum":1,"propnewnum":2}|{})"},
      {"trackEventLoading", [&] { sdk->trackEventLoading(false, nullptr); }, R"(TrackLoading|{"issuccess":false}|{})"},
      {"logEventLogin", [&] { sdk->logEventLogin("w", "c", "n", 1, 2, "top", "u", 1, 2, 3, nullptr); },
       R"(TrackLogin|{"intime":1,"outtime":2,"name":"n","channel":"c","type":"w","starnum":3,"coinnum":1,"diamondnum":2,"userlevel":"u","toplevelid":"top"}|{})"},
      {"logEventRegist", [&] { sdk->logEventRegist("c", "n", &params); }, R"(TrackRegist|{"channel":"c","name":"n","params":{"k":"v"}}|{})"},
      {"logEventCompletedTutorial", [&] { sdk->logEventCompletedTutorial("t", "s", "c", "l", "u", "ab", 9, "from", nullptr); },
       R"(TrackTutorial|{"type":"t","state":"s","channel":"c","userfrom":"from","times":9,"userlevel":"u","levelid":"l","abtest":"ab"}|{})"},
      {"logCustomEvent", [&] { sdk->logCustomEvent("name", "id", nullptr); }, R"(CustomEvent|{"id":"id","name":"name"}|{})"},
      {"logAppsFlyerCustomEvent", [&] { sdk->logAppsFlyerCustomEvent("af", &params); },
       R"(CustomEvent|{"name":"af","params":{"k":"v"}}|{"bi":false,"corvinaAnalytics":false,"appsflyer":true,"sensors":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    const auto events = SimulatedAnalyticsSdk::Snapshot().trackedEvents;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), c.tracked);
  }
  EXPECT_EQ(QNDSdk::dic2json(&params), R"({"k":"v"})");
  EXPECT_EQ(QNDSdk::dic2json(nullptr), "");
}

// `init` sets the flag whatever the outcome: with an empty app id the SDK is not
// initialised, yet `checkAvailable` answers true.
TEST_F(QNDSdkTest, InitSetsTheFlagWhateverTheOutcome) {
  fv::platform::ConsoleCapture capture;
  EXPECT_FALSE(QNDSdk::checkAvailable());
  EXPECT_TRUE(capture.Contains("QNDSdk: SDK not init ."));
  QNDSdk::init("", "key", "avst", false);
  EXPECT_FALSE(Quillon::SDK::BI::BISdk::IsInitialized());
  EXPECT_TRUE(QNDSdk::checkAvailable());
}

// The action list runs each frame with the game time; an entry added from inside waits for
// the next frame, and one that throws is logged while the rest still run.
TEST_F(QNDSdkTest, ActionListRunsEachFrameOutsideItsLock) {
  QNDSdk::getInstance();
  fv::platform::ConsoleCapture capture;
  std::vector<std::string> ran;
  QNDSdk::AddAction([&](const std::string&) {
    ran.push_back("first");
    QNDSdk::AddAction([&](const std::string&) { ran.push_back("added inside"); });
  });
  QNDSdk::AddAction([](const std::string&) { throw std::runtime_error("boom"); });
  QNDSdk::AddAction([&](const std::string& time) { ran.push_back("third:" + std::string(time.empty() ? "empty" : "time")); });
  Step();
  EXPECT_THAT(ran, ElementsAre("first", "third:time"));
  EXPECT_TRUE(capture.Contains("action list in update: boom"));
  Step();
  EXPECT_THAT(ran, ElementsAre("first", "third:time", "added inside"));
  Step();
  EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
