/*
 * Forwards ad operations to the native SDK and holds the process-wide state behind them. init
 * reads the settings asset, builds the mediation JSON, makes the engine component, checks the app
 * id, sets up the tracker and then calls the native side through NIMBOAndroid; the flag it sets at
 * the end opens the guarded operations. Those check the flag, some also the placement id, and end
 * in a static Java call on a cached class handle. Results come back apart from this path, through
 * the listener and the callback slots in FacadeState.
 */
#include "platform_services/nimbo/nimbo.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/engine_name.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdks.h"
#include "platform/serialization/json_object_mapper.h"
#include "platform_services/common/facade_resets.h"
#include "platform_services/nimbo/nimbo_hosts.h"
#include "platform_services/nimbo/nimbo_listener.h"
#include "platform_services/track/nim_sdk_logger.h"
#include "platform_services/track/nim_track.h"
#include "sdk_core/loom/loom_util.h"
#include "sdk_core/settings/setting_loader.h"

namespace com::nimbo::sdk {

using fv::platform::JsonField;
using fv::platform::JsonMembers;

// The JSON key is the member's own name, so renaming a member changes what is read from the asset
// and, in MediationInfo, what is sent to the native SDK.
#define FV_FIELD(T, name) JsonField(#name, &T::name)

constexpr auto JsonMembersOf(std::type_identity<InitParam>) { return JsonMembers(FV_FIELD(InitParam, key)); }
constexpr auto JsonMembersOf(std::type_identity<AdInfoData>) {
  return JsonMembers(FV_FIELD(AdInfoData, posId), FV_FIELD(AdInfoData, mediationPosId), FV_FIELD(AdInfoData, adType));
}
constexpr auto JsonMembersOf(std::type_identity<MediationConfig>) {
  using M = MediationConfig;
  return JsonMembers(FV_FIELD(M, initParam), FV_FIELD(M, AdInfos), FV_FIELD(M, mediation_enable), FV_FIELD(M, facebook_enable),
                     FV_FIELD(M, admob_enable), FV_FIELD(M, admob_appId), FV_FIELD(M, engineAD_enable),
                     FV_FIELD(M, applovin_enable), FV_FIELD(M, applovin_sdkKey), FV_FIELD(M, ironSrc_enable),
                     FV_FIELD(M, arlington_enable), FV_FIELD(M, mopub_enable), FV_FIELD(M, tapjoy_enable),
                     FV_FIELD(M, chartboost_enable), FV_FIELD(M, pangle_enable), FV_FIELD(M, vungle_enable),
                     FV_FIELD(M, adcolony_enable), FV_FIELD(M, mintegral_enable), FV_FIELD(M, fyber_enable),
                     FV_FIELD(M, reklamup_enable), FV_FIELD(M, helium_enable));
}
constexpr auto JsonMembersOf(std::type_identity<NimData>) {
  using N = NimData;
  return JsonMembers(
      FV_FIELD(N, facebook_enable), FV_FIELD(N, admob_enable), FV_FIELD(N, admob_appId), FV_FIELD(N, engineAD_enable),
      FV_FIELD(N, engineAD_gameId), FV_FIELD(N, applovin_enable), FV_FIELD(N, applovin_sdkKey), FV_FIELD(N, ironSrc_enable),
      FV_FIELD(N, ironSrc_appKey), FV_FIELD(N, arlington_enable), FV_FIELD(N, arlington_appId), FV_FIELD(N, mopub_enable),
      FV_FIELD(N, mopub_appId), FV_FIELD(N, tapjoy_enable), FV_FIELD(N, tapjoy_appId), FV_FIELD(N, chartboost_enable),
      FV_FIELD(N, chartboost_appId), FV_FIELD(N, chartboost_appSignature), FV_FIELD(N, pangle_enable),
      FV_FIELD(N, pangle_appId), FV_FIELD(N, vungle_enable), FV_FIELD(N, vungle_appId), FV_FIELD(N, adcolony_enable),
      FV_FIELD(N, adcolony_appId), FV_FIELD(N, mintegral_enable), FV_FIELD(N, mintegral_appId), FV_FIELD(N, mintegral_apiKey),
      FV_FIELD(N, fyber_enable), FV_FIELD(N, fyber_appId), FV_FIELD(N, reklamup_enable), FV_FIELD(N, helium_enable),
      FV_FIELD(N, helium_appId), FV_FIELD(N, helium_appSignature));
}
constexpr auto JsonMembersOf(std::type_identity<CvnNimAdData>) {
  using D = CvnNimAdData;
  return JsonMembers(FV_FIELD(D, LastTime), FV_FIELD(D, sdkSecret), FV_FIELD(D, AdmobConfig), FV_FIELD(D, MaxConfig),
                     FV_FIELD(D, NimAdConfig));
}
constexpr auto JsonMembersOf(std::type_identity<CvnADsSettings>) {
  using S = CvnADsSettings;
  return JsonMembers(FV_FIELD(S, gameID), FV_FIELD(S, appIdAndroid), FV_FIELD(S, appIdIos), FV_FIELD(S, ios),
                     FV_FIELD(S, android));
}
namespace AdSetting {
constexpr auto JsonMembersOf(std::type_identity<MediationInfo>) {
  using I = MediationInfo;
  return JsonMembers(FV_FIELD(I, AdmobMediationEnable), FV_FIELD(I, admobAdList), FV_FIELD(I, MaxMediationEnable),
                     FV_FIELD(I, maxAdList));
}
std::string MediationInfo::toJson() const { return fv::platform::JsonObjectMapper::WriteText(*this); }
}  // namespace AdSetting

#undef FV_FIELD

// Built on the first call, so it can ask for BaseSetting's type whatever the order of static
// initialisation.
const fv::QNSDK::Plugin::TypeInfo& CvnADsSettings::StaticType() {
  static const fv::QNSDK::Plugin::TypeInfo type(
      {.fullName = "com.nimbo.sdk.CvnADsSettings",
       .base = &fv::QNSDK::Plugin::CommSettings::BaseSetting::StaticType(),
       .create = [] { return std::unique_ptr<fv::QNSDK::Plugin::QNObject>(new CvnADsSettings()); }});
  return type;
}

fv::platform::JsonReadResult CvnADsSettings::ReadFields(const nlohmann::json& fields) {
  return fv::platform::JsonObjectMapper::Read(fields, *this);
}

namespace {

using fv::platform::JavaClass;
using fv::platform::JavaValue;
using Sdk = fv::platform::SimulatedAdsSdk;  // the native SDK's Java names

struct FacadeState {
  fv::platform::Ref<NIMBO> instance;  // main thread
  std::shared_ptr<CvnADsSettings> setting;  // main thread
  NimboCallbacks callbacks;
  std::mutex actionLock;  // guards actions
  std::vector<NIMBO::Entry> actions;
};

FacadeState& State() {
  static FacadeState* state = new FacadeState;  // never freed: SDK threads may read the slots at exit
  static const bool s_Reset = fv::services::FacadeResets::Register("NIMBO", [] { NIMBO::ResetForTests(); });
  (void)s_Reset;
  return *state;
}

void NotInit() { SDKLogger::LogError("NIMBO: SDK not init ."); }

// True means refuse, and the error line is already written. Null and "" are refused; " " passes,
// as blanks are not looked at.
bool InvalidId(const Text& id) {
  if (id && !id->empty()) return false;
  SDKLogger::LogError("严重错误： 传入的广告位不合法");
  return true;
}

std::shared_ptr<CvnADsSettings> LoadSetting() { return fv::QNSDK::Plugin::SettingLoader::Load<CvnADsSettings>(); }

// Keeps null apart from "": a missing text becomes a default JavaValue, not an empty string.
JavaValue TextValue(const Text& text) { return text ? JavaValue(*text) : JavaValue(); }

// The float's shortest text, as the engine writes a float by default.
std::string FloatText(float value) {
  // The shortest form of a float fits well within 32 characters, so the error code is not checked.
  // to_chars writes no terminator, hence the string from the pointer range; 12.5f gives "12.5".
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

// --- NIMBO ---

NIMBO* NIMBO::getInstance() {
  FacadeState& state = State();
  // The held reference is asked first; when it gives null the object is looked up by name, so an
  // existing "NIMBO" object is used again instead of making a second one.
  if (NIMBO* live = state.instance.Get()) return live;
  fv::QNSDK::Util::LoomUtil::Initialize();
  fv::platform::SceneObject* object = fv::platform::SceneObject::Find(kObjectName);
  if (object == nullptr) {
    object = fv::platform::SceneObject::Create(std::string(kObjectName));
    object->AddComponent<NIMBO>();
    object->AddComponent<NimbOIOSMessage>();
    fv::platform::SceneObject::DontDestroyOnLoad(object);
  }
  state.instance = object->GetComponent<NIMBO>();
  return state.instance.Get();
}

void NIMBO::init(bool isDebug) {
  Text publicKey;
  if (const auto common = fv::QNSDK::Plugin::SettingLoader::CommSetting()) publicKey = common->HttpPublicKey;
  // This overload reloads the asset on each call; the other one loads it only when none is held.
  State().setting = LoadSetting();
  const auto setting = State().setting;
  AdSetting::MediationInfo info;
  if (!setting) {
    // Without the asset the app id is null, so the other overload refuses at checkInitParams with
    // "Invalid parameters", before the tracker or the native side is touched.
    init(std::nullopt, std::nullopt, std::nullopt, publicKey, info.toJson(), isDebug);
    return;
  }
  // Only the android block feeds the record, and from each mediation block only its switch and
  // placement list; the network flags and keys are not sent here.
  info.AdmobMediationEnable = setting->android.AdmobConfig.mediation_enable;
  info.admobAdList = setting->android.AdmobConfig.AdInfos;
  info.MaxMediationEnable = setting->android.MaxConfig.mediation_enable;
  info.maxAdList = setting->android.MaxConfig.AdInfos;
  init(setting->gameID, setting->appIdAndroid, setting->android.sdkSecret, publicKey, info.toJson(), isDebug);
}

void NIMBO::init(const Text& gameId, const Text& appId, const Text& sdkToken, const Text& publicKey,
                 const std::string& mediationConfigJson, bool isDebug) {
  if (!State().setting) State().setting = LoadSetting();
  SDKLogger::SetLogEnable(isDebug);
  // Called for its effect: the component carries Update and the quit hook. It comes before the
  // check, so a refused init also leaves the object in place.
  getInstance();
  if (!checkInitParams(appId)) {
    SDKLogger::LogError("Invalid parameters");
    return;
  }
  // The tracker is in place before the listener that sends through it exists.
  Track::NIMTrack::set_adHubInstance(CorvinaGames::SDK::Track::QNATrackSDK::Init(
      "CVNAdHub" + std::string(fv::platform::kEngineName), std::string(sdkVer), isDebug));
  NIMBOAndroid::Init(gameId, appId, sdkToken, publicKey, mediationConfigJson, isDebug);
  // Set last, so an exception on the way leaves the flag as it was. A later init that is refused
  // does not clear it; in this class only ResetForTests does.
  s_IsInit = true;
}

// Accepts an app id with no blank inside it, ignoring blanks at the ends: " 1312 " passes, "13 12"
// fails, null fails. The text is only inspected; init sends it on untrimmed.
bool NIMBO::checkInitParams(const Text& appId) {
  if (!appId) return false;
  // isspace on a negative char value is undefined, and bytes above 127 are negative where char is
  // signed; the unsigned parameter prevents that.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(appId->begin(), appId->end(), blank);
  const auto last = std::find_if_not(appId->rbegin(), appId->rend(), blank).base();
  // first is the first non-blank, last is one past the final one: for " ab " they are 1 and 3.
  // Blank-only text leaves first at the end and last at the start, and an empty text has both
  // equal; first >= last accepts these before none_of would get a reversed range.
  return first >= last || std::none_of(first, last, blank);
}

bool NIMBO::checkAvailable() {
  if (isInit()) return true;
  NotInit();
  return false;
}

void NIMBO::loadAd(const Text& adSpaceId) {
  if (!checkAvailable()) return;
  SDKLogger::Log("loadAd . >>>>> adSpaceId=" + adSpaceId.value_or(""));
  if (InvalidId(adSpaceId)) return;
  NIMBOAndroid::loadAd(adSpaceId);
}

bool NIMBO::isLoaded(const Text& adSpaceId) {
  if (!checkAvailable()) return false;
  if (InvalidId(adSpaceId)) return false;
  return NIMBOAndroid::isLoaded(adSpaceId);
}

void NIMBO::displayAd(const Text& adSpaceId) {
  if (!checkAvailable()) return;
  SDKLogger::Log("showAds . >>>>> adSpaceId=" + adSpaceId.value_or(""));
  if (InvalidId(adSpaceId)) return;
  NIMBOAndroid::displayAd(adSpaceId);
}

std::string NIMBO::fetchAdEcpm(const Text& adSpaceId) {
  // Refusals give "0", but a null text from the native call arrives as "", so a caller that parses
  // the value can meet both.
  if (!checkAvailable()) return "0";
  if (InvalidId(adSpaceId)) return "0";
  return NIMBOAndroid::fetchAdEcpm(adSpaceId);
}

void NIMBO::loadBanner(const Text& adSpaceId) {
  if (checkAvailable()) NIMBOAndroid::loadAd(adSpaceId);
}

void NIMBO::displayBanner(const Text& adSpaceId) {
  if (checkAvailable()) NIMBOAndroid::displayBanner(adSpaceId);
}

void NIMBO::hideBanner(const Text& adSpaceId) {
  if (checkAvailable()) NIMBOAndroid::hideBanner(adSpaceId);
}

void NIMBO::showTestAdView() {
  if (checkAvailable()) NIMBOAndroid::displayTestView();
}

// Before init the && stops at checkAvailable: the answer is false and no native call is made.
bool NIMBO::isNeedShowUIForUMP() { return checkAvailable() && NIMBOAndroid::isNeedShowUIForUMP(); }

void NIMBO::displaySettingsUMP() {
  if (checkAvailable()) NIMBOAndroid::displaySettingsUMP();
}

// Null and empty lists are refused. There is no checkAvailable guard, since tags belong before
// init; after init the error is logged and the tags are sent all the same. {"a", "b"} goes out as
// "a,b".
void NIMBO::setUserTags(const std::optional<std::vector<std::string>>& tags) {
  if (!tags || tags->empty()) {
    SDKLogger::LogError("严重错误： 传入的分层不合法");
    return;
  }
  if (isInit()) SDKLogger::LogError("严重错误： 请在初始化之前传入用户分层");
  std::string joined;
  for (std::size_t i = 0; i < tags->size(); ++i) joined += (i ? "," : "") + (*tags)[i];
  SDKLogger::Log("setUserTags >>> " + joined);
  NIMBOAndroid::setUserTags(joined);
}

// The consent calls skip checkAvailable, so they reach the native side before init too; the class
// handle and activity are fetched on first use.
int NIMBO::getConsentStateAboutCCPA() { return NIMBOAndroid::GetConsentStateAboutCcpa(); }
int NIMBO::getConsentStateAboutGDPR() { return NIMBOAndroid::GetConsentStateAboutGdpr(); }
void NIMBO::setUserConsentSharePrivacyAboutCCPA(bool isShare) { NIMBOAndroid::SetIsAgreePrivacyAboutCcpa(isShare); }
void NIMBO::setUserConsentSharePrivacyAboutGDPR(bool isShare) { NIMBOAndroid::SetIsAgreePrivacyAboutGdpr(isShare); }
std::string NIMBO::getWebViewInfo() { return NIMBOAndroid::getWebViewInfo(); }
void NIMBO::setLogPrintEnable(bool enable) { SDKLogger::SetLogEnable(enable); }

std::shared_ptr<CvnADsSettings> NIMBO::setting() { return State().setting; }

NimboCallbacks& NIMBO::Callbacks() { return State().callbacks; }

void NIMBO::AddAction(Entry entry) {
  FacadeState& state = State();
  std::lock_guard<std::mutex> guard(state.actionLock);
  state.actions.push_back(std::move(entry));
}

void NIMBO::Update() {
  std::vector<Entry> actions;
  {
    // Taken out under the lock and run outside it, so an entry may add to the list.
    FacadeState& state = State();
    std::lock_guard<std::mutex> guard(state.actionLock);
    actions.swap(state.actions);
  }
  const std::string now = FloatText(static_cast<float>(fv::platform::Time::time()));
  for (const Entry& entry : actions) {
    try {
      // An empty entry is skipped, as calling it would throw. The try sits inside the loop, so an
      // entry that throws a std::exception does not stop the ones after it.
      if (entry) entry(now);
    } catch (const std::exception& e) {
      fv::platform::Console::Exception(std::string("NIMBO action: ") + e.what());
    }
  }
}

void NIMBO::OnApplicationQuit() {
  SDKLogger::Log("OnApplicationQuit");
  // No init check here: the native "destroy" is called even if init never succeeded.
  NIMBOAndroid::onDestroy();
}

void NIMBO::ResetForTests() {
  FacadeState& state = State();
  // Drops the reference, not the engine object; if that still exists, getInstance finds it again
  // by name.
  state.instance = nullptr;
  state.setting.reset();
  // The state object lives on, so the slots are cleared one by one; a slot added to NimboCallbacks
  // needs its line here.
  NimboCallbacks& c = state.callbacks;
  c.onInitializationCompletion.Clear();
  c.onAdClosedAction.Clear();
  c.onAdFailedToLoadAction.Clear();
  c.onAdFailedToDisplayAction.Clear();
  c.onAdDisplayedAction.Clear();
  c.onAdLoadedAction.Clear();
  c.onAdClickedAction.Clear();
  c.onUserEarnedReward.Clear();
  {
    std::lock_guard<std::mutex> guard(state.actionLock);
    state.actions.clear();
  }
  s_IsInit = false;
  s_IsCallBackOnMainThread = false;
  SDKLogger::SetLogEnable(true);
  NIMBOAndroid::ResetForTests();
}

// --- NIMBOAndroid ---

namespace {

// Java handles kept between calls and filled on first use. No lock guards them, so the calls must
// stay on the main thread.
struct AndroidCache {
  std::optional<JavaClass> api;
  std::optional<JavaValue> activity;
};
AndroidCache& Android() {
  static AndroidCache cache;
  return cache;
}

JavaClass& Api() {
  AndroidCache& cache = Android();
  if (!cache.api) cache.api.emplace(Sdk::kEntryClass);
  return *cache.api;
}

// Read from the player class once and then reused; Init and ResetForTests drop it.
const JavaValue& Activity() {
  AndroidCache& cache = Android();
  if (!cache.activity) cache.activity = JavaClass(fv::platform::kPlayerClass).GetStatic("currentActivity");
  return *cache.activity;
}

}  // namespace

void NIMBOAndroid::Init(const Text& gameId, const Text& appId, const Text& sdkToken, const Text& publicKey,
                        const std::string& mediationConfigJson, bool isDebug) {
  // A consent call before init may have cached an activity; dropping it makes init use the current
  // one.
  Android().activity.reset();
  const JavaValue activity = Activity();
  Api().CallStatic("setEngineSDKVer", {std::string(NIMBO::sdkVer)});
  Api().CallStatic("setEngineVer", {fv::platform::Application::engineVersion()});
  // The versions and the listener go in before "init", so a result raised during that call already
  // has a listener.
  setAdListener(std::make_shared<NimboListener>());
  Api().CallStatic("init", {activity, TextValue(gameId), TextValue(appId), sdkToken ? JavaValue::Secret(*sdkToken) : JavaValue(),
                            TextValue(publicKey), mediationConfigJson, isDebug});
}

void NIMBOAndroid::setAdListener(std::shared_ptr<fv::platform::JavaProxy> listener) {
  Api().CallStatic("setEngineForListener", {JavaValue(std::move(listener))});
}

void NIMBOAndroid::loadAd(const Text& id) { Api().CallStatic("loadAd", {Activity(), TextValue(id)}); }
bool NIMBOAndroid::isLoaded(const Text& id) { return Api().CallStatic("isLoaded", {TextValue(id)}).AsBool(); }
void NIMBOAndroid::displayAd(const Text& id) { Api().CallStatic("displayAd", {Activity(), TextValue(id)}); }
std::string NIMBOAndroid::fetchAdEcpm(const Text& id) {
  return Api().CallStatic("fetchAdEcpm", {TextValue(id)}).AsText().value_or("");
}
// The activity comes second here but first in "loadAd" and "displayAd"; the order is part of the
// native signature.
void NIMBOAndroid::displayBanner(const Text& id) { Api().CallStatic("displayBanner", {TextValue(id), Activity()}); }
void NIMBOAndroid::hideBanner(const Text& id) { Api().CallStatic("hideBanner", {TextValue(id)}); }
void NIMBOAndroid::displayTestView() { Api().CallStatic("displayTestView", {Activity()}); }
bool NIMBOAndroid::isNeedShowUIForUMP() { return Api().CallStatic("isNeedShowUIForUMP").AsBool(); }
void NIMBOAndroid::displaySettingsUMP() { Api().CallStatic("displaySettingsUMP", {Activity()}); }
void NIMBOAndroid::setUserTags(const std::string& tags) { Api().CallStatic("setUserTags", {tags}); }
int NIMBOAndroid::GetConsentStateAboutCcpa() { return Api().CallStatic("getConsentStateAboutCcpa", {Activity()}).AsInt(); }
int NIMBOAndroid::GetConsentStateAboutGdpr() { return Api().CallStatic("getConsentStateAboutGdpr", {Activity()}).AsInt(); }
void NIMBOAndroid::SetIsAgreePrivacyAboutCcpa(bool isShare) {
  Api().CallStatic("setIsAgreePrivacyAboutCcpa", {Activity(), isShare});
}
void NIMBOAndroid::SetIsAgreePrivacyAboutGdpr(bool isShare) {
  Api().CallStatic("setIsAgreePrivacyAboutGdpr", {Activity(), isShare});
}
std::string NIMBOAndroid::getWebViewInfo() {
  return Api().CallStatic("getWebViewInfo", {Activity()}).AsText().value_or("");
}
void NIMBOAndroid::setTestModel(const std::string& env) { Api().CallStatic("setTestModel", {env}); }
void NIMBOAndroid::onDestroy() { Api().CallStatic("destroy"); }

// Both handles go, so the next call looks up the class and the activity anew.
void NIMBOAndroid::ResetForTests() {
  Android().api.reset();
  Android().activity.reset();
}

}  // namespace com::nimbo::sdk
