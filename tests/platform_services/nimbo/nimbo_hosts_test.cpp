// The ad SDK's other hosts: the iOS bridge's stubs, the iOS messages on "NIMBO", and the
// editor's simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/player_prefs.h"
#include "platform/core/scene_object.h"
#include "platform/core/send_message.h"
#include "platform_services/nimbo/nimbo.h"
#include "platform_services/nimbo/nimbo_hosts.h"
#include "platform_services/track/nim_track.h"
#include "platform_services/track/track_sdk.h"
#include "tests/platform_services/support/ads_fixture.h"

namespace com::nimbo::sdk {
namespace {

using fv::platform::ConsoleCapture;
using fv::platform::PlayerPrefs;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The simulator keeps consent in PlayerPrefs, which outlive a single test, so the fixture wipes
// them both before and after. A leftover value would break the check that consent starts at 0.
class NimboHostsTest : public fv::services::test::AdsFixture {
 protected:
  NimboHostsTest() { PlayerPrefs::DeleteAll(); }
  ~NimboHostsTest() override { PlayerPrefs::DeleteAll(); }
};

// No init runs first: the stubs give these fixed answers without any setup.
TEST_F(NimboHostsTest, IosStubsAnswerNothing) {
  EXPECT_FALSE(NimbOIOS::isNeedShowUIForUMP());
  EXPECT_FALSE(NimbOIOS::IsLoaded("1"));
  EXPECT_EQ(NimbOIOS::fetchAdEcpm("1"), "0");
  EXPECT_EQ(NimbOIOS::GetConsentStateAboutCCPA(), 0);
  EXPECT_EQ(NimbOIOS::GetConsentStateAboutGDPR(), 0);
  bool called = false;
  // The stub drops the callback instead of reporting a height of 0, so a caller that waits for the
  // height gets no answer.
  NimbOIOS::GetBannerHeight("1", [&](float) { called = true; });
  EXPECT_FALSE(called);
}

// Each message, sent by name to "NIMBO", reaches its callback at once on the main thread
// with the plain record, then its event without "is_main_thread"; a null text or an unset
// callback does nothing.
TEST_F(NimboHostsTest, IosMessagesByName) {
  // Creates the scene object called "NIMBO" together with its message receiver. SendMessage finds
  // its target by that name, so this has to come before the first send.
  NIMBO::getInstance();
  // NIMBO::init, which would make the tracker, is not called here, so one is set by hand for the
  // events counted below.
  Track::NIMTrack::set_adHubInstance(CorvinaGames::SDK::Track::QNATrackSDK::Init("src", "1", false));
  std::vector<std::string> got;
  auto& c = NIMBO::Callbacks();
  // The returned callback outlives this call, so it copies the name pointer and holds only the
  // outer vector by reference. A loaded ad at position "p" on the main thread gives
  // "loaded:p:main".
  const auto record = [&](const char* name) {
    return [&got, name](std::shared_ptr<NimAd> ad) {
      got.push_back(std::string(name) + ":" + ad->positionId.value_or("") + ":" + fv::services::test::ThreadLabel());
    };
  };
  c.onAdLoadedAction.Set(record("loaded"));
  c.onAdFailedToLoadAction.Set(record("failedToLoad"));
  c.onAdClosedAction.Set(record("closed"));
  c.onAdClickedAction.Set(record("clicked"));
  c.onAdDisplayedAction.Set(record("displayed"));
  c.onAdFailedToDisplayAction.Set(record("failedToDisplay"));
  c.onUserEarnedReward.Set([&](std::shared_ptr<NimRewardItem> item) { got.push_back("reward:" + item->nimPosId.value_or("")); });
  c.onInitializationCompletion.Set([&] { got.push_back("init"); });
  // Rows are in sending order, and events[i] is later matched with rows[i], so a reordered row
  // also changes the expected list. Success and failure share one event name for loading and one
  // for display.
  const struct {
    const char* message;
    const char* event;
  } rows[] = {{"onAdLoaded", "AdLoadResultCallback"},       {"onAdFailed", "AdLoadResultCallback"},
              {"onAdClosed", "AdClosedCallback"},           {"onAdClicked", "AdClickedCallback"},
              {"onAdDisplayed", "AdDisplayResultCallback"}, {"onAdDisplayedFailed", "AdDisplayResultCallback"},
              {"onAdUserEarnedReward", "AdRewardCallback"}};
  for (const auto& row : rows) {
    // One JSON text serves both record types: ads read "positionId" and give "p", the reward reads
    // "nimPosId" and gives "r".
    fv::platform::SendMessage("NIMBO", row.message, R"({"positionId":"p","nimPosId":"r","adType":"2"})");
  }
  // Completion takes no record and tracks nothing, which is why eight callbacks run but only seven
  // events are counted.
  fv::platform::SendMessage("NIMBO", "onInitializationCompletion", "ignored");
  Step();
  EXPECT_THAT(got, ElementsAre("loaded:p:main", "failedToLoad:p:main", "closed:p:main", "clicked:p:main", "displayed:p:main",
                               "failedToDisplay:p:main", "reward:r", "init"));
  const auto events = TrackedEvents();
  // A fatal check, because the loop below indexes rows by event number and an eighth event would
  // read past the table.
  ASSERT_EQ(events.size(), 7u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(rows[i].message);
    EXPECT_THAT(events[i], ::testing::StartsWith(std::string(rows[i].event) + "|D|"));
    EXPECT_EQ(events[i].find("is_main_thread"), std::string::npos);
  }

  auto* receiver = fv::platform::SceneObject::Find("NIMBO")->GetComponent<NimbOIOSMessage>();
  got.clear();
  // The loaded callback is still set here, so the null text alone must stop the delivery.
  receiver->onAdLoaded(std::nullopt);
  c.onAdClickedAction.Clear();
  // The reverse case: the text is valid JSON, and only the emptied slot stops it.
  receiver->onAdClicked("{}");
  EXPECT_THAT(got, IsEmpty());
  EXPECT_EQ(TrackedEvents().size(), 7u);

  ConsoleCapture capture;
  fv::platform::SendMessage("NIMBO", "Xcode2EngineLog", "info");
  fv::platform::SendMessage("NIMBO", "Xcode2EngineWarningLog", "warn");
  fv::platform::SendMessage("NIMBO", "Xcode2EngineErrorLog", "err");
  Step();
  EXPECT_THAT(capture.Messages(fv::platform::LogType::Log), ElementsAre("info"));
  EXPECT_THAT(capture.Messages(fv::platform::LogType::Warning), ElementsAre("warn"));
  EXPECT_THAT(capture.Messages(fv::platform::LogType::Error), ElementsAre("err"));
}

// The simulator: its lines, a load then isLoaded, a display then isLoaded, the reward and
// the close with the stored placement, consent in the preferences.
TEST_F(NimboHostsTest, Simulator) {
  ConsoleCapture capture;
  // The third argument is the token. Left empty, it ends init before "Init() is ok!", and the next
  // call shows that a refused init does not block a later one.
  NimboDefault::init("g", "k", "", "p", false);
  NimboDefault::init("g", "k", "t", "p", false);
  EXPECT_THAT(AdLines(capture), ElementsAre("Init() is called", "sdkToken cat not null", "Init() is called", "Init() is ok!"));

  std::vector<std::string> got;
  auto& c = NIMBO::Callbacks();
  // The position is dereferenced without a fallback, so these callbacks rely on the simulator
  // filling it in.
  c.onAdLoadedAction.Set([&](std::shared_ptr<NimAd> ad) { got.push_back("loaded " + *ad->positionId); });
  c.onAdDisplayedAction.Set([&](std::shared_ptr<NimAd> ad) { got.push_back("displayed " + *ad->positionId); });
  c.onAdClosedAction.Set([&](std::shared_ptr<NimAd> ad) { got.push_back("closed " + *ad->positionId); });
  c.onUserEarnedReward.Set([&](std::shared_ptr<NimRewardItem> item) { got.push_back("reward " + *item->platformPosId); });
  NimboDefault::loadAd("5");
  EXPECT_TRUE(NimboDefault::isLoaded("5"));
  NimboDefault::displayAd("5");
  EXPECT_FALSE(NimboDefault::isLoaded("5"));
  // Posted on the main thread with nothing pending, the queue runs them at once.
  NimboDefault::onUserEarnedReward();
  // Neither this call nor the reward before it takes an id, so the "5" they report comes from the
  // earlier calls.
  NimboDefault::onAdClosed();
  EXPECT_THAT(got, ElementsAre("loaded 5", "displayed 5", "reward 5", "closed 5"));
  // The simulator still gives a price although the ad has been shown and no longer counts as
  // loaded.
  EXPECT_EQ(NimboDefault::fetchAdEcpm("5"), "123");
  EXPECT_THAT(TrackedEvents(), IsEmpty());

  // True is stored as 1 and false as 2, leaving 0 for no choice yet. Each row gives the two laws
  // opposite answers, so writing one into the other's slot would fail.
  const struct {
    bool ccpaShare;
    bool gdprShare;
    int ccpa;
    int gdpr;
  } rows[] = {{true, false, 1, 2}, {false, true, 2, 1}};
  // Must run before the loop, since the first setter replaces the 0.
  EXPECT_EQ(NimboDefault::getConsentStateAboutGDPR(), 0);
  for (const auto& row : rows) {
    NimboDefault::setUserConsentSharePrivacyAboutCCPA(row.ccpaShare);
    NimboDefault::setUserConsentSharePrivacyAboutGDPR(row.gdprShare);
    EXPECT_EQ(NimboDefault::getConsentStateAboutCCPA(), row.ccpa);
    EXPECT_EQ(NimboDefault::getConsentStateAboutGDPR(), row.gdpr);
    EXPECT_EQ(PlayerPrefs::GetInt("GDPRConsent"), row.gdpr);
  }
  // Drops the lines of the calls above, so the exact match below sees just one query.
  capture.Clear();
  NimboDefault::isLoaded("5");
  // The result is False because displayAd used up the load of "5".
  EXPECT_THAT(AdLines(capture), ElementsAre("isLoaded() is called:5Loaded :False"));
}

}  // namespace
}  // namespace com::nimbo::sdk
