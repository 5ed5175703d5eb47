/*
 * Connects the game to the second analytics service and the attribution SDK. Awake fetches both,
 * loads the settings and then runs the set-up in a fixed order: configure and initialise,
 * identity, super properties, automatic tracking and finally attribution. Later calls forward to
 * whichever SDK they concern and do nothing, or return an empty value, when it is absent.
 * Attribution replies come back through OnMessage, which passes them to the matching handler; a
 * readable conversion reply ends as user properties and a first-time event.
 */
#include "platform_services/delegates/thinking_data_delegate.h"

#include <limits>

#include "platform/assets/resources.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/outside/outside_services.h"
#include "platform_services/outside/second_analytics.h"
#include "sdk_core/util/date_util.h"

namespace fv::services {
namespace {

using QNSDK::Plugin::DateUtil;
using platform::JavaClass;
using platform::JavaObject;
using platform::JavaValue;

// The 14 attribution keys, in the order the user properties carry them.
constexpr const char* kAttributionKeys[] = {"af_status", "media_source", "campaign_id", "campaign",   "adgroup_id",
                                            "adgroup",   "adset_id",     "adset",       "ad_id",      "ad",
                                            "af_siteid", "af_channel",   "keyword_id",  "keyword_name"};

std::int64_t NowMillis() { return DateUtil::GetCurrentTimeStamp(false); }

// Clamps before narrowing, because a plain cast would not keep an out-of-range value's meaning.
// With a 32-bit int, 3000000000 becomes 2147483647, while 250 passes unchanged.
int Saturated(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The receiver must be https; its path names the log bus.
bool FitReceiver(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  constexpr std::string_view kPath = "/logbus";
  // The scheme has 8 characters and the path 7, so a text of 15 or fewer is refused: at least one
  // character must stand between them. The length test also keeps the subtraction below from
  // wrapping around. The match is exact, so capitals in the scheme or a slash after the path fail.
  if (url.compare(0, kScheme.size(), kScheme) != 0 || url.size() <= kScheme.size() + kPath.size()) return false;
  return url.compare(url.size() - kPath.size(), kPath.size(), kPath) == 0;
}

}  // namespace

std::optional<ThinkingDataSettings> ThinkingDataSettings::Load(std::string& error) {
  const platform::Ref<platform::SettingsAsset> asset = platform::Resources::LoadSettings(kAssetName);
  if (!asset) {
    error = std::string("the settings asset \"") + kAssetName + "\" is missing";
    return std::nullopt;
  }
  // Absent values fall back to empty texts and 0. Only the receiver is then checked, and an absent
  // serverUrl fails that check because it is empty.
  ThinkingDataSettings settings;
  settings.appId = asset->Get<std::string>("appId", "");
  settings.serverUrl = asset->Get<std::string>("serverUrl", "");
  settings.productId = asset->Get<std::int64_t>("productId", 0);
  settings.devKey = asset->Get<std::string>("devKey", "");
  settings.storeAppId = asset->Get<std::string>("storeAppId", "");
  if (!FitReceiver(settings.serverUrl)) {
    error = std::string("\"") + kAssetName + "\": serverUrl must be an https URL whose path ends in /logbus";
    return std::nullopt;
  }
  return settings;
}

// Members are initialised in the order the class declares them, so m_SessionMillis must stay
// declared ahead of m_LastMillis, which copies it. The first loading time is therefore measured
// from construction.
ThinkingDataDelegate::ThinkingDataDelegate() : m_SessionMillis(NowMillis()), m_LastMillis(m_SessionMillis) {}

void ThinkingDataDelegate::Awake() {
  m_Analytics = OutsideServices::SecondAnalytics();
  m_Attribution = OutsideServices::Attribution();
  std::string error;
  const std::optional<ThinkingDataSettings> settings = ThinkingDataSettings::Load(error);
  if (!settings) platform::Console::Error("ThinkingDataDelegate: " + error + "; the analytics SDKs stay unconfigured");
  // Must be set before InitSuperProperties below, which sends it as "app_id"; without settings it
  // stays 0.
  if (settings) m_ProductId = settings->productId;
  if (m_Analytics && settings) {
    m_Analytics->Configure(settings->appId, settings->serverUrl, SecondAnalyticsSdk::Mode::Normal, kInstance);
    m_Analytics->Init(kInstance);
  }
  // InitAdsProperty comes first because it fills advertisingId and UseIni, which
  // InitSuperProperties reads. Both run before automatic tracking is switched on, so the identity
  // and the super properties are already set by then.
  InitAdsProperty();
  InitSuperProperties();
  if (m_Analytics) {
    m_Analytics->EnableAutoTrack(SecondAnalyticsSdk::kAppStart | SecondAnalyticsSdk::kAppEnd | SecondAnalyticsSdk::kAppInstall,
                                 ValueDictionary(), kInstance);
    m_Analytics->EnableAttributionSharing(kInstance);
  }
  if (m_Attribution && settings) {
    m_Attribution->SetDebugLog(true);
    // The object's name tells the SDK where to send its callbacks, which then reach OnMessage. It
    // is given before Start.
    m_Attribution->Init(settings->devKey, settings->storeAppId, sceneObject().name());
    m_Attribution->Start();
  }
}

// Pausing and resuming both set the mark. It stays 1 until the next loading event reports it and
// puts it back to 2.
void ThinkingDataDelegate::OnApplicationPause(bool) { m_HasPause = 1; }

// Returns true only for the four callback names, which must match the SDK's spelling exactly. Any
// other message gives false and changes nothing.
bool ThinkingDataDelegate::OnMessage(std::string_view method, std::string_view text) {
  const std::string value(text);
  if (method == "onConversionDataSuccess") {
    onConversionDataSuccess(value);
  } else if (method == "onConversionDataFail") {
    onConversionDataFail(value);
  } else if (method == "onAppOpenAttribution") {
    onAppOpenAttribution(value);
  } else if (method == "onAppOpenAttributionFailure") {
    onAppOpenAttributionFailure(value);
  } else {
    return false;
  }
  return true;
}

std::string ThinkingDataDelegate::GetDistinctId() { return m_Analytics ? m_Analytics->DistinctId(kInstance) : std::string(); }

void ThinkingDataDelegate::SetDistinctId(const std::string& id) {
  if (m_Analytics) m_Analytics->SetDistinctId(id, kInstance);
}

// Chooses the id for this device. No info or an exception leaves `id` unset and selects the device
// identifier. An info object whose id has no text yields an empty but set id: the fallback is then
// not taken, and the distinct id is left alone.
void ThinkingDataDelegate::InitAdsProperty() {
  std::optional<std::string> id;
  try {
    const JavaValue activity = JavaClass(platform::kPlayerClass).GetStatic("currentActivity");
    const JavaValue info = JavaClass(platform::SimulatedHost::kAdvertisingIdClient).CallStatic("getAdvertisingIdInfo", {activity});
    if (!info.isNull()) id = JavaObject(info).Call("getId").AsText().value_or("");
  } catch (const std::exception& e) {
    // A device without the service throws; that is no info, not a failed creation.
    platform::Console::Warning(std::string("ThinkingDataDelegate: no advertising id: ") + e.what());
  }
  if (id) {
    advertisingId = *id;
    UseIni = *id;
    platform::Console::Info("advertisingId: " + advertisingId);
  } else {
    UseIni = GetAndroidId();
  }
  platform::Console::Info("UseIni: " + UseIni);
  if (!UseIni.empty()) SetDistinctId(UseIni);
}

// Sends the full starting set, with "app_id" holding the product id as text, not the settings'
// appId. The empty and zero entries are starting values; SetSuperPropertie or SetAllSuperPropertie
// can send others under the same keys.
void ThinkingDataDelegate::InitSuperProperties() {
  if (!m_Analytics) return;
  const ValueDictionary properties{{"app_id", std::to_string(m_ProductId)},
                                   {"android_id", GetAndroidId()},
                                   {"advertising_id", advertisingId},
                                   {"idfa", UserIDFA},
                                   {"idfv", UserIDFV},
                                   {"user_id", UseIni},
                                   {"player_id", ""},
                                   {"level", 0},
                                   {"pay_group_id", 0},
                                   {"scene_id", ""},
                                   {"guild_id", ""},
                                   {"diamond_count", 0},
                                   {"gold_count", 0},
                                   {"energy_count", 0},
                                   {"ads_group_id", ""}};
  m_Analytics->SetSuperProperties(properties, kInstance);
}

std::string ThinkingDataDelegate::GetAndroidId() { return platform::Application::deviceUniqueIdentifier(); }

std::string ThinkingDataDelegate::GetLocalRegion() { return m_Analytics ? m_Analytics->LocalRegion() : std::string(); }

void ThinkingDataDelegate::LogEvent(const std::string& eventName, const ValueDictionary& parameters) {
  if (m_Analytics) m_Analytics->Track(eventName, parameters, kInstance);
}

void ThinkingDataDelegate::LogStartTime(const std::string& eventName, const ValueDictionary& parameters, bool) {
  LogEvent(eventName, parameters);
}

// Goes to the attribution SDK alone, and takes plain texts where LogEvent takes boxed values.
void ThinkingDataDelegate::LogAFEvent(const std::string& eventName, const TextMap& parameters) {
  if (m_Attribution) m_Attribution->SendEvent(eventName, parameters);
}

void ThinkingDataDelegate::LogFirstEvent(const std::string& eventName, const ValueDictionary& parameters, const std::string&,
                                         bool) {
  if (m_Analytics) m_Analytics->TrackFirst(eventName, parameters, kInstance);
}

// The account id is set first, then attribution sharing, already enabled in Awake, is enabled
// again.
void ThinkingDataDelegate::LogLogin(const std::string& uid) {
  if (!m_Analytics) return;
  m_Analytics->Login(uid, kInstance);
  m_Analytics->EnableAttributionSharing(kInstance);
}

void ThinkingDataDelegate::Logout() {
  if (m_Analytics) m_Analytics->Logout(kInstance);
}

void ThinkingDataDelegate::TimeEvent(const std::string& eventName) {
  if (m_Analytics) m_Analytics->TimeEvent(eventName, kInstance);
}

ValueDictionary ThinkingDataDelegate::GetDeviceInfo() {
  return m_Analytics ? m_Analytics->PresetProperties(kInstance) : ValueDictionary();
}

// Reports the time since the previous loading event, not since the start. Constructed at 1000, a
// step at 1250 reports 250 and the next at 1900 reports 650. A wall clock set back between two
// steps gives a negative time.
void ThinkingDataDelegate::LogLoadingEvent(int step, int) {
  const std::int64_t now = NowMillis();
  ValueDictionary map;
  map.Set("step_id", step);
  map.Set("loading_time", Saturated(now - m_LastMillis));
  map.Set("is_return", m_HasPause);
  // Reset only after the mark has been put in the map, so one pause shows up in one event.
  m_HasPause = 2;
  m_LastMillis = now;
  LogEvent("loading", map);
}

void ThinkingDataDelegate::SetSuperPropertie(const std::string& key, BoxedValue value) {
  ValueDictionary map;
  map.Set(key, std::move(value));
  SetAllSuperPropertie(map);
}

void ThinkingDataDelegate::SetAllSuperPropertie(const ValueDictionary& properties) {
  if (m_Analytics) m_Analytics->SetSuperProperties(properties, kInstance);
}

ValueDictionary ThinkingDataDelegate::GetSuperProperties() {
  return m_Analytics ? m_Analytics->SuperProperties(kInstance) : ValueDictionary();
}

void ThinkingDataDelegate::UnsetSuperProperty(const std::string& key) {
  if (m_Analytics) m_Analytics->UnsetSuperProperty(key, kInstance);
}

void ThinkingDataDelegate::ClearSuperProperties() {
  if (m_Analytics) m_Analytics->ClearSuperProperties(kInstance);
}

void ThinkingDataDelegate::onConversionDataSuccess(const std::string& conversionData) {
  if (m_Attribution) m_Attribution->Log("onConversionDataSuccess", conversionData);
  // Kept before the text is checked, so GetAttributeData returns even an unreadable reply.
  _conversionData = conversionData;
  // Empty keys from an unreadable reply would spend the one first-time event on nothing.
  if (!ValueDictionaryFromJson(conversionData)) {
    platform::Console::Error("ThinkingDataDelegate: conversion data is not a JSON object: " + conversionData);
    return;
  }
  SetAFUseAttrbute(m_Attribution ? m_Attribution->ParseCallback(conversionData) : ValueDictionary());
}

// Brings the reply to a fixed shape: all 14 keys are present, missing ones as empty text, and keys
// outside the list are dropped. A reply with only "campaign" gives that value and 13 empty ones.
void ThinkingDataDelegate::SetAFUseAttrbute(const ValueDictionary& map) {
  ValueDictionary attribution;
  for (const char* key : kAttributionKeys) {
    const BoxedValue* value = map.Find(key);
    attribution.Set(key, value ? *value : BoxedValue(""));
  }
  platform::Console::Info("SetAFUseAttrbute: " + attribution.ToJson());
  if (!m_Analytics) return;
  // Both calls are of the once-only kind, so the first attribution sent is the one meant to last;
  // the map must be complete before this point.
  m_Analytics->UserSetOnce(attribution, kInstance);
  m_Analytics->TrackFirst("sendagentattribute", attribution, kInstance);
}

void ThinkingDataDelegate::onConversionDataFail(const std::string& error) {
  if (m_Attribution) m_Attribution->Log("onConversionDataFail", error);
}

// Replaces the text kept by onConversionDataSuccess, so GetAttributeData returns whichever came
// last. No user property or event follows from it.
void ThinkingDataDelegate::onAppOpenAttribution(const std::string& attributionData) {
  _conversionData = attributionData;
  if (m_Attribution) {
    m_Attribution->Log("onAppOpenAttribution: This method was replaced by UDL. This is a fake call.", attributionData);
  }
}

void ThinkingDataDelegate::onAppOpenAttributionFailure(const std::string& error) {
  if (m_Attribution) {
    m_Attribution->Log("onAppOpenAttributionFailure: This method was replaced by UDL. This is a fake call.", error);
  }
}

// The root's AddComponent makes the delegate, and the handle is built from that one pointer, given
// twice. Nothing here deletes it.
DelegateHandle<IThinkingDataDelegate> AddThinkingDataDelegate(platform::SceneObject& root) {
  auto* delegate = root.AddComponent<ThinkingDataDelegate>();
  return DelegateHandle<IThinkingDataDelegate>(delegate, delegate);
}

}  // namespace fv::services
