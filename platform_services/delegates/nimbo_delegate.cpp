/*
 * Passes the scripts' ad calls on to the static NIMBO facade and brings its results back to them.
 * Outgoing calls go straight through, nearly all after a `getInstance` call. Results arrive
 * through the facade's callback slots, into which each registration puts a closure that posts to
 * the main-thread dispatcher. The slots belong to the facade and not to one delegate, so a second
 * delegate that registers for a result takes it over from the first.
 */
#include "platform_services/delegates/nimbo_delegate.h"

#include <utility>

#include "platform/core/console.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/lua/lua_env.h"
#include "platform_services/delegates/ads_lua.h"
#include "platform_services/nimbo/nimbo.h"

namespace fv::services {
namespace {

using com::nimbo::sdk::NIMBO;
using com::nimbo::sdk::NimAd;
using com::nimbo::sdk::NimRewardItem;
using com::nimbo::sdk::Text;
using AdSlot = CallbackSlot<void(std::shared_ptr<NimAd>)>;

// The facade's callback: post the script callback with the record to the main thread.
template <class Record>
std::function<void(std::shared_ptr<Record>)> Reposting(std::function<void(std::shared_ptr<Record>)> callback) {
  // Each result copies the script callback into the posted step and moves the record there. A step
  // still waiting when the slot is set again therefore calls the older callback, and its record
  // stays alive until it has run.
  return [callback = std::move(callback)](std::shared_ptr<Record> record) {
    platform::MainThreadDispatcher::Post([callback, record = std::move(record)] { callback(record); });
  };
}

// Shared by the six ad results, which differ only in their slot; the reward and the completion
// have other signatures and set their slots themselves.
void RegisterAd(AdSlot& slot, NimboDelegate::AdScriptCallback callback) {
  NIMBO::getInstance();
  slot.Set(Reposting<NimAd>(std::move(callback)));
}

}  // namespace

void NimboDelegate::InitSDK() {
  // Installed before the native "init", which may report completion on the SDK's thread
  // before it returns: a completion must find the action already in place.
  std::shared_ptr<std::atomic<bool>> flag = m_IsInit;
  NIMBO::getInstance();
  NIMBO::Callbacks().onInitializationCompletion.Set([flag] {
    // The store itself waits for the main thread, so `isInit` can still read false for a moment
    // after the SDK has reported completion on its own thread. Capturing the flag and not the
    // delegate keeps the write valid whatever became of the delegate.
    platform::MainThreadDispatcher::Post([flag] { flag->store(true); });
  });
  NIMBO::init(isDebug);
}

void NimboDelegate::Regiset_onAdLoaded(AdScriptCallback callback) {
  RegisterAd(NIMBO::Callbacks().onAdLoadedAction, std::move(callback));
}
void NimboDelegate::Regiset_onAdFailedToLoad(AdScriptCallback callback) {
  RegisterAd(NIMBO::Callbacks().onAdFailedToLoadAction, std::move(callback));
}
void NimboDelegate::Regiset_onAdClicked(AdScriptCallback callback) {
  RegisterAd(NIMBO::Callbacks().onAdClickedAction, std::move(callback));
}
void NimboDelegate::Regiset_onAdClosed(AdScriptCallback callback) {
  RegisterAd(NIMBO::Callbacks().onAdClosedAction, std::move(callback));
}
void NimboDelegate::Regiset_onAdDisplayed(AdScriptCallback callback) {
  RegisterAd(NIMBO::Callbacks().onAdDisplayedAction, std::move(callback));
}
void NimboDelegate::Regiset_onAdFailedToDisplay(AdScriptCallback callback) {
  RegisterAd(NIMBO::Callbacks().onAdFailedToDisplayAction, std::move(callback));
}

void NimboDelegate::Regiset_onUserEarnedReward(RewardScriptCallback callback) {
  NIMBO::getInstance();
  NIMBO::Callbacks().onUserEarnedReward.Set(Reposting<NimRewardItem>(std::move(callback)));
}

// Uses the same slot as `InitSDK`, so the order counts both ways: registered before `InitSDK`,
// this callback is replaced by the one that sets the flag; registered after it but before
// completion, the callback runs and the flag stays false.
void NimboDelegate::Regiset_onInitializationCompletion(ScriptAction callback) {
  NIMBO::getInstance();
  NIMBO::Callbacks().onInitializationCompletion.Set([callback = std::move(callback)] {
    platform::MainThreadDispatcher::Post([callback] { callback(); });
  });
}

// Loads the one fixed screen ad; the result comes through the loaded or failed-to-load slot, so
// those callbacks have to be registered before this call to be sure of seeing it.
void NimboDelegate::PreLoadAd() {
  platform::Console::Info(std::string("PreLoadAd:") + kScreenId);
  NIMBO::getInstance();
  NIMBO::loadAd(std::string(kScreenId));
}

bool NimboDelegate::IsCached(const Text& id) {
  NIMBO::getInstance();
  return NIMBO::isLoaded(id);
}

// An ad that is not loaded is skipped without a log line or a callback, so a caller that must know
// asks `IsCached` first. That check also makes the `getInstance` call for this method.
void NimboDelegate::DisplayAd(const Text& id) {
  if (IsCached(id)) NIMBO::displayAd(id);
}

std::string NimboDelegate::GetEcpm(const Text& id) {
  NIMBO::getInstance();
  return NIMBO::fetchAdEcpm(id);
}

void NimboDelegate::CloseBanner(const Text& id) {
  NIMBO::getInstance();
  NIMBO::hideBanner(id);
}

void NimboDelegate::showTestAdView() {
  NIMBO::getInstance();
  NIMBO::showTestAdView();
}

void NimboDelegate::ShowReward() { platform::Console::Info("show Game Reward UI!!!"); }

// With `defaultValue` set, `value` is ignored and each consent is written back from its own
// current state: the share state gives true, every other state false. If CCPA is at the share
// state and GDPR is not, CCPA is set to true and GDPR to false. Without it, `value` goes to both.
void NimboDelegate::SetShare(bool value, bool defaultValue) {
  NIMBO::getInstance();
  constexpr int kShare = static_cast<int>(com::nimbo::sdk::ConsentState::ConsentStateSharePrivacy);
  if (defaultValue) {
    NIMBO::setUserConsentSharePrivacyAboutCCPA(NIMBO::getConsentStateAboutCCPA() == kShare);
    NIMBO::setUserConsentSharePrivacyAboutGDPR(NIMBO::getConsentStateAboutGDPR() == kShare);
  } else {
    NIMBO::setUserConsentSharePrivacyAboutCCPA(value);
    NIMBO::setUserConsentSharePrivacyAboutGDPR(value);
  }
}

bool NimboDelegate::isNeedShowUIForUMP() {
  NIMBO::getInstance();
  return NIMBO::isNeedShowUIForUMP();
}

void NimboDelegate::displaySettingsUMP() {
  NIMBO::getInstance();
  NIMBO::displaySettingsUMP();
}

void NimboDelegate::setLogPrintEnable(bool value) { NIMBO::setLogPrintEnable(value); }

std::shared_ptr<AdsDelegate> MakeNimboDelegate() { return std::make_shared<NimboDelegate>(); }

// Only the factory's address is stored here; a delegate comes into being when the slot is called.
void InstallAds(PlatformDelegateFactories& factories) {
  factories.nimboDelegate = &MakeNimboDelegate;
  platform::LuaBindings::Add("ads", &BindAds);
}

}  // namespace fv::services
