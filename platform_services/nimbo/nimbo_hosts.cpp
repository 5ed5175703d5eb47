/*
 * Feeds the callback slots of NIMBO from two sources: named iOS messages, and an in-process
 * simulator that needs no native SDK. An iOS message is dispatched by its method name, parsed into
 * a record, given to the callback in the slot and then tracked. The simulator builds its records
 * from fixed sample JSON with the caller's id put in, and delivers them untracked. Its load and
 * display calls leave a loaded flag and the last id in one shared Simulator; the reward and close
 * calls take their id from there, so it is null until a load or display has run.
 */
#include "platform_services/nimbo/nimbo_hosts.h"

#include <exception>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/player_prefs.h"
#include "platform_services/common/facade_resets.h"
#include "platform_services/nimbo/nimbo.h"
#include "platform_services/track/nim_sdk_logger.h"
#include "platform_services/track/nim_track.h"
#include "sdk_core/loom/loom_util.h"

namespace com::nimbo::sdk {
namespace {

using fv::QNSDK::Util::LoomUtil;
using Track::NIMTrack;
using AdSlot = fv::services::CallbackSlot<void(std::shared_ptr<NimAd>)>;

// --- iOS messages ---

void IosAd(const Text& text, AdSlot& slot, const char* event) {
  if (!text) return;
  const auto callback = slot.Get();
  // Without a callback the text is not even parsed, and no event is sent.
  if (!callback) return;
  const std::shared_ptr<NimAd> ad = NimAd::ParsePlain(text);
  (*callback)(ad);
  // Tracking comes after the callback, so a callback that throws leaves the event unsent.
  NIMTrack::TrackCallbackResponse(event, *ad);
}

// --- the simulator ---

struct Simulator {
  bool isload = false;
  Text platformPosId;
};
Simulator& Sim() {
  static Simulator sim;
  // The static makes this run once, at the first use of the simulator state, so a process that
  // never touches it registers no reset.
  static const bool s_Reset = fv::services::FacadeResets::Register("NimboDefault", [] { NimboDefault::ResetForTests(); });
  (void)s_Reset;
  return sim;
}

// Reads the slot when it runs, not when it was queued, so a callback cleared in between is not
// called. Only exceptions derived from std::exception become a log line; others pass to the
// caller.
void CallQuietly(AdSlot& slot, const std::shared_ptr<NimAd>& ad) {
  const auto callback = slot.Get();
  if (!callback) return;
  try {
    (*callback)(ad);
  } catch (const std::exception& e) {
    SDKLogger::Log(e.what());
  }
}

// As the listener delivers a direct result, without tracking.
void DeliverDirect(AdSlot& slot, const std::shared_ptr<NimAd>& ad) {
  if (NIMBO::isCallBackOnMainThread()) {
    // The slot is captured by reference and must outlive the queued step, while the copied shared
    // pointer keeps the record alive.
    LoomUtil::QueueOnMainThread([&slot, ad] { CallQuietly(slot, ad); });
  } else {
    CallQuietly(slot, ad);
  }
}

// Parses the sample, replaces positionId and reads the result as a record. With id "77" the field
// changes from "10132" to "77"; a null id becomes JSON null, not an empty string.
std::shared_ptr<NimAd> SampleAdAt(const Text& id) {
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(NimboDefault::SampleAdJson());
  json["positionId"] = id ? nlohmann::ordered_json(*id) : nlohmann::ordered_json(nullptr);
  return NimAd::Parse(json.dump());
}

}  // namespace

bool NimbOIOSMessage::OnMessage(std::string_view method, std::string_view text) {
  // Built from a string, so it always holds a value: an empty text arrives as an empty string, not
  // as null. The dereferences below rely on this, and the handlers' null tests matter only to
  // direct callers.
  const Text message{std::string(text)};
  if (method == "onAdLoaded") {
    onAdLoaded(message);
  } else if (method == "onAdFailed") {
    onAdFailed(message);
  } else if (method == "onAdClosed") {
    onAdClosed(message);
  } else if (method == "onAdClicked") {
    onAdClicked(message);
  } else if (method == "onAdDisplayed") {
    onAdDisplayed(message);
  } else if (method == "onAdDisplayedFailed") {
    onAdDisplayedFailed(message);
  } else if (method == "onAdUserEarnedReward") {
    onAdUserEarnedReward(message);
  } else if (method == "onInitializationCompletion") {
    onInitializationCompletion(message);
  } else if (method == "Xcode2EngineLog") {
    Xcode2EngineLog(*message);
  } else if (method == "EnginePrint") {
    EnginePrint(*message);
  } else if (method == "Xcode2EngineWarningLog") {
    Xcode2EngineWarningLog(*message);
  } else if (method == "Xcode2EngineErrorLog") {
    Xcode2EngineErrorLog(*message);
  } else {
    // Unknown names go to the base class, whose answer is returned as it is.
    return Component::OnMessage(method, text);
  }
  return true;
}

void NimbOIOSMessage::onAdLoaded(const Text& text) { IosAd(text, NIMBO::Callbacks().onAdLoadedAction, "AdLoadResultCallback"); }
// Shares its event name with onAdLoaded, as the two display results share theirs, so the name
// alone does not tell success from failure.
void NimbOIOSMessage::onAdFailed(const Text& text) {
  IosAd(text, NIMBO::Callbacks().onAdFailedToLoadAction, "AdLoadResultCallback");
}
void NimbOIOSMessage::onAdClosed(const Text& text) { IosAd(text, NIMBO::Callbacks().onAdClosedAction, "AdClosedCallback"); }
void NimbOIOSMessage::onAdClicked(const Text& text) { IosAd(text, NIMBO::Callbacks().onAdClickedAction, "AdClickedCallback"); }
void NimbOIOSMessage::onAdDisplayed(const Text& text) {
  IosAd(text, NIMBO::Callbacks().onAdDisplayedAction, "AdDisplayResultCallback");
}
void NimbOIOSMessage::onAdDisplayedFailed(const Text& text) {
  IosAd(text, NIMBO::Callbacks().onAdFailedToDisplayAction, "AdDisplayResultCallback");
}
// Takes the same steps as IosAd, repeated here because the record and its slot have another type.
void NimbOIOSMessage::onAdUserEarnedReward(const Text& text) {
  if (!text) return;
  const auto callback = NIMBO::Callbacks().onUserEarnedReward.Get();
  if (!callback) return;
  const std::shared_ptr<NimRewardItem> item = NimRewardItem::Parse(text);
  (*callback)(item);
  NIMTrack::TrackCallbackResponse("AdRewardCallback", *item);
}
// The text is ignored, and a completion is not tracked.
void NimbOIOSMessage::onInitializationCompletion(const Text&) {
  const auto callback = NIMBO::Callbacks().onInitializationCompletion.Get();
  if (callback) (*callback)();
}
void NimbOIOSMessage::Xcode2EngineLog(const std::string& text) { fv::platform::Console::Info(text); }
void NimbOIOSMessage::EnginePrint(const std::string& text) { fv::platform::Console::Info(text); }
void NimbOIOSMessage::Xcode2EngineWarningLog(const std::string& text) { fv::platform::Console::Warning(text); }
void NimbOIOSMessage::Xcode2EngineErrorLog(const std::string& text) { fv::platform::Console::Error(text); }

// --- NimboDefault ---

std::string NimboDefault::SampleAdJson() {
  // A list of pairs that each begin with a string becomes a JSON object, and ordered_json keeps
  // the keys in the order written here.
  nlohmann::ordered_json ad = {{"adType", "4"},
                               {"bid", ""},
                               {"platformDesc", kSampleNetwork},
                               {"platformId", kSampleUnitId},
                               {"positionId", "10132"}};
  return ad.dump();
}

std::string NimboDefault::SampleRewardJson() {
  nlohmann::ordered_json reward = {
      {"bid", ""}, {"nimPosId", "10132"}, {"platform", kSampleNetwork}, {"platformPosId", kSampleUnitId}};
  return reward.dump();
}

// Checks the four values in order and logs only the first that is null or empty: with a gameId but
// neither appKey nor sdkToken, only the appKey line appears. Nothing is stored and the last flag
// is ignored, so the other simulator calls behave the same whatever the outcome.
void NimboDefault::init(const Text& gameId, const Text& appKey, const Text& sdkToken, const Text& privateKey, bool) {
  SDKLogger::Log("Init() is called");
  const auto empty = [](const Text& t) { return !t || t->empty(); };
  if (empty(gameId)) {
    SDKLogger::LogError("gameId cat not null");
  } else if (empty(appKey)) {
    SDKLogger::LogError("appKey cat not null");
  } else if (empty(sdkToken)) {
    SDKLogger::LogError("sdkToken cat not null");
  } else if (empty(privateKey)) {
    SDKLogger::LogError("privateKey cat not null");
  } else {
    SDKLogger::Log("Init() is ok!");
  }
}

void NimboDefault::showTestAdView() { SDKLogger::Log("showTestAdView() is called"); }
void NimboDefault::loadBanner(const Text&) { SDKLogger::Log("loadBanner() is called"); }
void NimboDefault::hideBanner(const Text&) { SDKLogger::Log("hideBanner() is called"); }
void NimboDefault::displayBanner(const Text&) { SDKLogger::Log("displayBanner() is called"); }
void NimboDefault::setUserTags(const std::string&) { SDKLogger::Log("setUserTags() is called"); }
// Only the call is logged; the height callback is not run.
void NimboDefault::getBannerHeight(const Text&, std::function<void(float)>) { SDKLogger::Log("getBannerHeight() is called"); }

// Only the first id is used: for "a", "b", "c" this loads "a". An empty list does nothing and
// writes no line.
void NimboDefault::loadAds(const std::vector<std::string>& ids) {
  if (!ids.empty()) loadAd(ids.front());
}

void NimboDefault::loadAd(const Text& id) {
  // Stored before the slot is tested, so a later reward or close record carries this id even when
  // no loaded callback is set.
  Sim().platformPosId = id;
  SDKLogger::Log("loadAd() is called");
  AdSlot& slot = NIMBO::Callbacks().onAdLoadedAction;
  if (!slot.IsSet()) return;
  const auto ad = SampleAdAt(id);
  // Set before delivery, because with the main-thread switch off the callback runs inside this
  // call and may ask isLoaded() at once.
  Sim().isload = true;
  DeliverDirect(slot, ad);
}

void NimboDefault::displayAd(const Text& id) {
  SDKLogger::Log("displayAd() is called");
  Sim().platformPosId = id;
  AdSlot& slot = NIMBO::Callbacks().onAdDisplayedAction;
  if (!slot.IsSet()) return;
  const auto ad = SampleAdAt(id);
  // Cleared before delivery for the same reason as in loadAd. With no displayed callback set, the
  // method has already returned and the flag keeps its value.
  Sim().isload = false;
  DeliverDirect(slot, ad);
}

// One flag serves every id: after loadAd("a"), asking for "b" also gives true while a loaded
// callback is set. The id only goes into the log line, as empty text when null.
bool NimboDefault::isLoaded(const Text& id) {
  const bool loaded = Sim().isload;
  SDKLogger::Log("isLoaded() is called:" + id.value_or("") + "Loaded :" + (loaded ? "True" : "False"));
  return loaded;
}

std::string NimboDefault::fetchAdEcpm(const Text&) {
  SDKLogger::Log("fetchAdEcpm() is called");
  return "123";
}

int NimboDefault::getConsentStateAboutCCPA() {
  SDKLogger::Log("getConsentStateAboutCCPA() is called");
  // 0 is the result when no choice is stored, which sets it apart from the 1 and 2 that the setter
  // writes.
  return fv::platform::PlayerPrefs::GetInt("CCPAConsent", 0);
}

int NimboDefault::getConsentStateAboutGDPR() {
  SDKLogger::Log("getConsentStateAboutGDPR() is called");
  return fv::platform::PlayerPrefs::GetInt("GDPRConsent", 0);
}

void NimboDefault::setUserConsentSharePrivacyAboutCCPA(bool isShare) {
  SDKLogger::Log("setUserConsentSharePrivacyAboutCCPA() is called");
  // A refusal is stored as 2, not 0, so it cannot be mistaken for the getter's default.
  fv::platform::PlayerPrefs::SetInt("CCPAConsent", isShare ? 1 : 2);
}

void NimboDefault::setUserConsentSharePrivacyAboutGDPR(bool isShare) {
  SDKLogger::Log("setUserConsentSharePrivacyAboutGDPR() is called");
  fv::platform::PlayerPrefs::SetInt("GDPRConsent", isShare ? 1 : 2);
}

void NimboDefault::onUserEarnedReward() {
  SDKLogger::Log("onUserEarnedReward() is called");
  auto& slot = NIMBO::Callbacks().onUserEarnedReward;
  if (!slot.IsSet()) return;
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(SampleRewardJson());
  // The id is copied now, so a loadAd made before the queued step runs does not change this
  // record.
  const Text id = Sim().platformPosId;
  json["platformPosId"] = id ? nlohmann::ordered_json(*id) : nlohmann::ordered_json(nullptr);
  const auto item = NimRewardItem::Parse(json.dump());
  // Queued whatever the main-thread switch says, unlike loadAd and displayAd. The slot is read
  // again inside because it may have been cleared since the test above.
  LoomUtil::QueueOnMainThread([&slot, item] {
    const auto callback = slot.Get();
    if (!callback) return;
    try {
      (*callback)(item);
    } catch (const std::exception& e) {
      SDKLogger::Log(e.what());
    }
  });
}

void NimboDefault::onAdClosed() {
  SDKLogger::Log("onAdClosed() is called");
  AdSlot& slot = NIMBO::Callbacks().onAdClosedAction;
  if (!slot.IsSet()) return;
  // Names the last id given to loadAd or displayAd.
  const auto ad = SampleAdAt(Sim().platformPosId);
  LoomUtil::QueueOnMainThread([&slot, ad] { CallQuietly(slot, ad); });
}

bool NimboDefault::isload() { return Sim().isload; }
Text NimboDefault::platformPosId() { return Sim().platformPosId; }

// Assigning a fresh Simulator clears the flag and the id together, so a field added to the struct
// is reset too.
void NimboDefault::ResetForTests() { Sim() = Simulator(); }

}  // namespace com::nimbo::sdk
