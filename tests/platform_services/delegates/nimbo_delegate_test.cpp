// The game's ad delegate: the delivery of every result to the script functions, the reward
// road from Lua against the automatic SDK, consent, and the delegate's edge cases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hub/main_application.h"
#include "app/hub/platform_delegates.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/ads_lua.h"
#include "platform_services/delegates/nimbo_delegate.h"
#include "platform_services/nimbo/nimbo.h"
#include "platform_services/track/nim_sdk_logger.h"
#include "tests/platform_services/support/ads_fixture.h"

namespace fv::services {
namespace {

using com::nimbo::sdk::NIMBO;
using com::nimbo::sdk::NimAd;
using com::nimbo::sdk::NimRewardItem;
using platform::ConsoleCapture;
using platform::JavaCallRecord;
using platform::JavaCallRecorder;
using platform::NativeSdkHost;
using platform::SimulatedAdsSdk;
using test::ThreadLabel;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class NimboDelegateTest : public test::AdsFixture {
 protected:
  std::shared_ptr<NimboDelegate> delegate = std::make_shared<NimboDelegate>();
};

// What reached the tracker: event, "is_main_thread" (or "-") and the sending thread.
struct SentEvent {
  std::string event;
  std::string isMainThread;
  std::string thread;
};
// The n-th recorded "trackEventForEngine" is the n-th event the newest tracker kept.
std::vector<SentEvent> SentEvents() {
  std::vector<std::string> threads;
  for (const JavaCallRecord& record : JavaCallRecorder::Records()) {
    if (record.member == "trackEventForEngine") threads.push_back(record.thread);
  }
  std::vector<SentEvent> out;
  const auto trackers = platform::SimulatedTrackingSdk::Snapshot().trackers;
  const std::vector<std::string> events = trackers.empty() ? std::vector<std::string>() : trackers.back().events;
  for (std::size_t i = 0; i < events.size() && i < threads.size(); ++i) {
    const std::string& line = events[i];
    const auto json = nlohmann::json::parse(line.substr(line.find("|D|") + 3));
    out.push_back({line.substr(0, line.find('|')), json.value("is_main_thread", std::string("-")), threads[i]});
  }
  return out;
}

struct Row {
  const char* callback;
  bool switchOn;
  bool set;
  const char* facadeThread;  // "ads", "main" or "none"
  const char* scriptThread;  // "main" or "none"
  const char* event;         // "" for none
  const char* isMainThread;
  const char* sentFrom;      // "ads" (the SDK thread), "main" (the posted step) or "never"
};

// 8 results × switch off/on × facade callback set/unset.
const Row kDeliveryTable[] = {
    {"onInitializationCompletion", false, false, "none", "none", "", "", "never"},
    {"onInitializationCompletion", false, true, "main", "main", "", "", "never"},
    {"onInitializationCompletion", true, false, "none", "none", "", "", "never"},
    {"onInitializationCompletion", true, true, "main", "main", "", "", "never"},
    {"onAdLoaded", false, false, "none", "none", "", "", "never"},
    {"onAdLoaded", false, true, "ads", "main", "AdLoadResultCallback", "0", "ads"},
    {"onAdLoaded", true, false, "none", "none", "", "", "never"},
    {"onAdLoaded", true, true, "main", "main", "AdLoadResultCallback", "1", "ads"},
    {"onAdFailedToLoad", false, false, "none", "none", "", "", "never"},
    {"onAdFailedToLoad", false, true, "ads", "main", "AdLoadResultCallback", "0", "ads"},
    {"onAdFailedToLoad", true, false, "none", "none", "", "", "never"},
    {"onAdFailedToLoad", true, true, "main", "main", "AdLoadResultCallback", "1", "ads"},
    {"onAdDisplayed", false, false, "none", "none", "", "", "never"},
    {"onAdDisplayed", false, true, "ads", "main", "AdDisplayResultCallback", "0", "ads"},
    {"onAdDisplayed", true, false, "none", "none", "", "", "never"},
    {"onAdDisplayed", true, true, "main", "main", "AdDisplayResultCallback", "1", "ads"},
    {"onAdClicked", false, false, "none", "none", "", "", "never"},
    {"onAdClicked", false, true, "ads", "main", "AdClickedCallback", "0", "ads"},
    {"onAdClicked", true, false, "none", "none", "", "", "never"},
    {"onAdClicked", true, true, "main", "main", "AdClickedCallback", "1", "ads"},
    {"onAdFailedToDisplay", false, false, "none", "none", "", "", "never"},
    {"onAdFailedToDisplay", false, true, "main", "main", "AdDisplayResultCallback", "1", "main"},
    {"onAdFailedToDisplay", true, false, "none", "none", "", "", "never"},
    {"onAdFailedToDisplay", true, true, "main", "main", "AdDisplayResultCallback", "1", "main"},
    {"onAdClosed", false, false, "none", "none", "", "", "never"},
    {"onAdClosed", false, true, "main", "main", "AdClosedCallback", "1", "main"},
    {"onAdClosed", true, false, "none", "none", "", "", "never"},
    {"onAdClosed", true, true, "main", "main", "AdClosedCallback", "1", "main"},
    {"onUserEarnedReward", false, false, "none", "none", "", "", "never"},
    {"onUserEarnedReward", false, true, "main", "main", "AdRewardCallback", "1", "main"},
    {"onUserEarnedReward", true, false, "none", "none", "", "", "never"},
    {"onUserEarnedReward", true, true, "main", "main", "AdRewardCallback", "1", "main"},
};

// Registers a script function for `callback` through the delegate, then wraps the facade's
// callback (the delegate's wrapper) to see the thread it runs on.
void RegisterProbe(NimboDelegate& d, const std::string& callback, std::string& facadeThread, std::string& scriptThread) {
  auto& c = NIMBO::Callbacks();
  const auto onScript = [&scriptThread] { scriptThread = ThreadLabel(); };
  const auto adScript = [onScript](std::shared_ptr<NimAd>) { onScript(); };
  if (callback == "onInitializationCompletion") {
    d.Regiset_onInitializationCompletion(onScript);
    auto wrapper = c.onInitializationCompletion.Get();
    c.onInitializationCompletion.Set([wrapper, &facadeThread] {
      facadeThread = ThreadLabel();
      (*wrapper)();
    });
    return;
  }
  if (callback == "onUserEarnedReward") {
    d.Regiset_onUserEarnedReward([onScript](std::shared_ptr<NimRewardItem>) { onScript(); });
    auto wrapper = c.onUserEarnedReward.Get();
    c.onUserEarnedReward.Set([wrapper, &facadeThread](std::shared_ptr<NimRewardItem> item) {
      facadeThread = ThreadLabel();
      (*wrapper)(item);
    });
    return;
  }
  const std::map<std::string, std::pair<void (NimboDelegate::*)(NimboDelegate::AdScriptCallback),
                                        CallbackSlot<void(std::shared_ptr<NimAd>)> com::nimbo::sdk::NimboCallbacks::*>>
      ads = {{"onAdLoaded", {&NimboDelegate::Regiset_onAdLoaded, &com::nimbo::sdk::NimboCallbacks::onAdLoadedAction}},
             {"onAdFailedToLoad",
              {&NimboDelegate::Regiset_onAdFailedToLoad, &com::nimbo::sdk::NimboCallbacks::onAdFailedToLoadAction}},
             {"onAdDisplayed", {&NimboDelegate::Regiset_onAdDisplayed, &com::nimbo::sdk::NimboCallbacks::onAdDisplayedAction}},
             {"onAdClicked", {&NimboDelegate::Regiset_onAdClicked, &com::nimbo::sdk::NimboCallbacks::onAdClickedAction}},
             {"onAdFailedToDisplay",
              {&NimboDelegate::Regiset_onAdFailedToDisplay, &com::nimbo::sdk::NimboCallbacks::onAdFailedToDisplayAction}},
             {"onAdClosed", {&NimboDelegate::Regiset_onAdClosed, &com::nimbo::sdk::NimboCallbacks::onAdClosedAction}}};
  const auto& [registerFn, slotMember] = ads.at(callback);
  (d.*registerFn)(adScript);
  auto& slot = c.*slotMember;
  auto wrapper = slot.Get();
  slot.Set([wrapper, &facadeThread](std::shared_ptr<NimAd> ad) {
    facadeThread = ThreadLabel();
    (*wrapper)(ad);
  });
}

// The delivery table: for each row, the thread of the facade callback and of the script
// function, and the event with "is_main_thread" and the thread it was sent from.
TEST_F(NimboDelegateTest, DeliveryTable) {
  NIMBO::init(false);
  for (const Row& row : kDeliveryTable) {
    SCOPED_TRACE(std::string(row.callback) + (row.switchOn ? " on" : " off") + (row.set ? " set" : " unset"));
    NIMBO::ResetForTests();
    NIMBO::init(false);
    NIMBO::set_isCallBackOnMainThread(row.switchOn);
    std::string facadeThread = "none";
    std::string scriptThread = "none";
    if (row.set) RegisterProbe(*delegate, row.callback, facadeThread, scriptThread);
    JavaCallRecorder::Clear();
    const bool completion = std::string(row.callback) == "onInitializationCompletion";
    ASSERT_TRUE(SimulatedAdsSdk::Deliver(row.callback, completion ? std::nullopt : std::optional<std::string>("{}")));
    NativeSdkHost::DrainAll();
    Step();
    Step();
    EXPECT_EQ(facadeThread, row.facadeThread);
    EXPECT_EQ(scriptThread, row.scriptThread);
    const auto sent = SentEvents();
    if (std::string(row.sentFrom) == "never") {
      EXPECT_THAT(sent, IsEmpty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].event, row.event);
      EXPECT_EQ(sent[0].isMainThread, row.isMainThread);
      EXPECT_EQ(sent[0].thread, row.sentFrom);
    }
  }
}

// The reward road from Lua, as the game does it, against the automatic SDK on the virtual
// clock: init completes, the placement loads, the display brings the reward, which runs on
// the main thread inside the action queue's step, and "AdRewardCallback" follows it.
TEST_F(NimboDelegateTest, RewardRoadFromLua) {
  platform::SimulatedSdks::Start(platform::SimulationMode::Automatic);
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  MainApplication::Bind(env);
  BindAds(env);
  std::vector<std::string> notes;
  std::uint64_t sequenceAtReward = 0;
  platform::LuaNamespace(env, "Probe").Function("Note", [&](const std::string& note) {
    notes.push_back(note + "@" + ThreadLabel());
    if (note.rfind("reward", 0) == 0) {
      const auto records = JavaCallRecorder::Records();
      sequenceAtReward = records.empty() ? 0 : records.back().sequence;
    }
  });
  MainApplication::nimboDelegate = delegate;
  ASSERT_TRUE(env.DoString(R"(
    local ads = MainApplication.nimboDelegate
    ads:InitSDK()
    assert(ads.isInit == false)
  )", "=road").ok);
  NativeSdkHost::DrainAll();
  Step();
  Step();
  ASSERT_TRUE(env.DoString(R"(
    local ads = MainApplication.nimboDelegate
    assert(ads.isInit == true, 'init completed')
    ads:Regiset_onUserEarnedReward(function(item)
      Probe.Note('reward ' .. item.RewardAmount .. ' ' .. item.NimPosId)
    end)
    ads:Regiset_onAdClosed(function(ad) Probe.Note('closed ' .. ad.PositionId) end)
    ads:Regiset_onAdDisplayed(function(ad) Probe.Note('displayed ' .. ad.PlatformDesc) end)
    ads:PreLoadAd()
  )", "=road").ok);
  NativeSdkHost::DrainAll();
  Step();
  ASSERT_TRUE(env.DoString(R"(
    local ads = MainApplication.nimboDelegate
    assert(ads:IsCached(ads.ScreenId))
    ads:DisplayAd('1312')
  )", "=road").ok);
  NativeSdkHost::DrainAll();
  Step();
  Step();
  EXPECT_THAT(notes, ElementsAre("displayed SimNetwork@main", "reward 1 1312@main", "closed 1312@main"));
  // The first call after the script's reward function is the reward event, sent on main.
  const auto records = JavaCallRecorder::Records();
  const JavaCallRecord* next = nullptr;
  for (const JavaCallRecord& record : records) {
    if (record.sequence > sequenceAtReward) {
      next = &record;
      break;
    }
  }
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->member, "trackEventForEngine");
  EXPECT_EQ(next->thread, "main");
  EXPECT_THAT(next->arguments[0], HasSubstr("AdRewardCallback"));
  bool rewardTracked = false;
  for (const SentEvent& sent : SentEvents()) {
    if (sent.event == "AdRewardCallback") rewardTracked = sent.isMainThread == "1" && sent.thread == "main";
  }
  EXPECT_TRUE(rewardTracked);
  MainApplication::nimboDelegate = nullptr;
}

// Every other member from Lua: the ids, consent, banners, the test view, UMP, eCPM, the
// reward UI line, onShowReward, setLogPrintEnable and a nil registration.
TEST_F(NimboDelegateTest, MembersFromLua) {
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  MainApplication::Bind(env);
  BindAds(env);
  MainApplication::nimboDelegate = delegate;
  NIMBO::init(true);
  SimulatedAdsSdk::SetNeedShowUmp(true);
  ConsoleCapture capture;
  const platform::LuaStatus s = env.DoString(R"(
    local ads = MainApplication.nimboDelegate
    assert(ads.ScreenId == '1312' and ads.BannerId == '110')
    assert(ads:GetEcpm('1312') == '0.0125')
    assert(ads:isNeedShowUIForUMP() == true)
    ads:displaySettingsUMP()
    ads:showTestAdView()
    ads:DisplayBanner('110', 'TOP', 'BANNER_50')
    ads:CloseBanner('110')
    ads:SetShare(true, false)
    ads:ShowReward()
    local shown = 0
    ads.onShowReward = function() shown = shown + 1 end
    ads.onShowReward()
    assert(shown == 1)
    ads.isInit = true
    assert(ads.isInit)
    ads:setLogPrintEnable(false)
    ads:Regiset_onAdClicked(nil)
    ads:Regiset_onAdLoaded(function(ad) lastButton = ad.ButtonImageUrl end)
  )", "=members");
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_TRUE(delegate->isInit());
  EXPECT_FALSE(com::nimbo::sdk::SDKLogger::logEnable());
  EXPECT_THAT(SimulatedAdsSdk::Snapshot().calls, ElementsAre("displaySettingsUMP", "displayTestView", "hideBanner|110"));
  EXPECT_EQ(SimulatedAdsSdk::Snapshot().ccpaConsent, 1);
  EXPECT_EQ(SimulatedAdsSdk::Snapshot().gdprConsent, 1);
  EXPECT_TRUE(capture.Contains("show Game Reward UI!!!"));
  // A button ad reaches the script as a NimButtonAd; the nil registration fails in the
  // dispatcher, which logs it, and the SDK never sees it.
  ASSERT_TRUE(SimulatedAdsSdk::Deliver("onAdLoaded", R"({"adType":"2","buttonImageUrl":"img"})"));
  ASSERT_TRUE(SimulatedAdsSdk::Deliver("onAdClicked", "{}"));
  NativeSdkHost::DrainAll();
  capture.Clear();
  Step();
  ASSERT_TRUE(env.DoString("assert(lastButton == 'img', tostring(lastButton))", "=members").ok);
  EXPECT_EQ(capture.Messages(platform::LogType::Exception).size(), 1u);
  MainApplication::nimboDelegate = nullptr;
}

// SetShare: with the default flag the SDK's stored choices are written back (1 is sharing,
// 0 and 2 are not); without it both take the value.
TEST_F(NimboDelegateTest, SetShare) {
  const struct {
    bool value;
    bool defaultValue;
    bool storedCcpaShare;
    bool storedGdprShare;
    int ccpa;
    int gdpr;
  } rows[] = {{false, true, true, false, 1, 2}, {true, false, false, false, 1, 1}, {false, false, true, true, 2, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.value) + "," + std::to_string(row.defaultValue));
    NIMBO::setUserConsentSharePrivacyAboutCCPA(row.storedCcpaShare);
    NIMBO::setUserConsentSharePrivacyAboutGDPR(row.storedGdprShare);
    delegate->SetShare(row.value, row.defaultValue);
    EXPECT_EQ(SimulatedAdsSdk::Snapshot().ccpaConsent, row.ccpa);
    EXPECT_EQ(SimulatedAdsSdk::Snapshot().gdprConsent, row.gdpr);
  }
  // An unknown stored state (0) becomes "no sharing".
  platform::SimulatedSdks::ResetForTests();
  platform::SimulatedSdks::Start(platform::SimulationMode::Scripted);
  delegate->SetShare(true, true);
  EXPECT_EQ(SimulatedAdsSdk::Snapshot().ccpaConsent, 2);
  EXPECT_EQ(SimulatedAdsSdk::Snapshot().gdprConsent, 2);
}

// Before InitSDK: PreLoadAd writes its line and the facade refuses; DisplayAd of a placement
// that is not loaded sends nothing; a completion registered after InitSDK goes to the
// script and isInit stays false; merely making the delegate makes no facade object.
TEST_F(NimboDelegateTest, EdgeCases) {
  const std::shared_ptr<AdsDelegate> made = MakeNimboDelegate();
  ASSERT_NE(dynamic_cast<NimboDelegate*>(made.get()), nullptr);
  EXPECT_EQ(platform::SceneObject::Find("NIMBO"), nullptr);
  EXPECT_THAT(AdCalls(), IsEmpty());
  {
    ConsoleCapture capture;
    delegate->PreLoadAd();
    EXPECT_THAT(capture.Messages(), ElementsAre("PreLoadAd:1312", "[NimAdMediation SDK]NIMBO: SDK not init ."));
    EXPECT_FALSE(delegate->IsCached("1312"));
    EXPECT_EQ(delegate->GetEcpm("1312"), "0");
  }
  EXPECT_NE(platform::SceneObject::Find("NIMBO"), nullptr);
  delegate->InitSDK();
  int completions = 0;
  delegate->Regiset_onInitializationCompletion([&] { ++completions; });
  int displayed = 0;
  delegate->Regiset_onAdDisplayed([&](std::shared_ptr<NimAd>) { ++displayed; });
  JavaCallRecorder::Clear();
  delegate->DisplayAd("1312");
  EXPECT_THAT(AdCalls(), ElementsAre("isLoaded(\"1312\")"));
  ASSERT_TRUE(SimulatedAdsSdk::Deliver("onInitializationCompletion", std::nullopt));
  NativeSdkHost::DrainAll();
  Step();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(displayed, 0);
  EXPECT_FALSE(delegate->isInit());
  // InitSDK's own completion sets isInit.
  delegate->InitSDK();
  ASSERT_TRUE(SimulatedAdsSdk::Deliver("onInitializationCompletion", std::nullopt));
  NativeSdkHost::DrainAll();
  Step();
  EXPECT_TRUE(delegate->isInit());
  EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace fv::services
