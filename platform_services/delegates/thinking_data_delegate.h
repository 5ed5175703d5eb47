#pragma once
// The second analytics delegate: a component on the engine root over two outside SDKs, the
// second analytics service (events, super properties, user properties, timed and first-time
// events, distinct and account ids) and the attribution SDK (install attribution and its own
// events). At creation it configures both from the settings asset "ThinkingDataSettings",
// picks the distinct id (the advertising id, else the engine's device identifier), sets the
// standard super properties, and later turns the attribution SDK's conversion data into user
// properties and the first-time event "sendagentattribute".
//
//   MainApplication::thinkingDataDelegate->LogLoadingEvent(4, 0);   // the hub, each boot step
//
// The conversion callbacks come as named messages to the engine root (so on the main thread);
// a text that is no JSON object is kept and logged as an error, and sets nothing.
//
// Settings: the project id, the receiver URL (https, path "/logbus"), the numeric product id,
// the attribution developer key and the store app id. A missing asset or a receiver that is
// not https writes one error line; neither SDK is then configured or started, and the other
// steps run as usual (the SDKs drop what they are sent).
//
// "loading_time" is read on the SDK core's wall clock (DateUtil::SetWallClock in tests),
// cut toward zero and held to the int range.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/hub/platform_delegates.h"
#include "platform/core/component.h"
#include "platform_services/common/value_dictionary.h"
#include "platform_services/outside/outside_log.h"

namespace fv::services {

class SecondAnalyticsSdk;
class AttributionSdk;

// The deployment settings of the second analytics service and the attribution SDK.
struct ThinkingDataSettings {
  static constexpr const char* kAssetName = "ThinkingDataSettings";
  std::string appId;
  std::string serverUrl;
  std::int64_t productId = 0;
  std::string devKey;  // never logged
  std::string storeAppId;

  // The asset's settings; nullopt (and `error` set) when it is missing or unfit.
  static std::optional<ThinkingDataSettings> Load(std::string& error);
};

class ThinkingDataDelegate : public platform::Component, public IThinkingDataDelegate {
 public:
  using ScriptCallback = std::function<void(const std::string&)>;
  // Analytics calls name the SDK instance; the empty text is the default one.
  static inline const std::string kInstance;

  ThinkingDataDelegate();

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  // The attribution SDK's four conversion callbacks.
  bool OnMessage(std::string_view method, std::string_view text) override;

  std::string GetDistinctId();
  void SetDistinctId(const std::string& id);
  void InitAdsProperty();
  void InitSuperProperties();
  void SetOnAttributeChangeLuaCallback(ScriptCallback callback) { LuaOnAttributeStringChanged = std::move(callback); }
  const std::optional<std::string>& GetAttributeData() const { return _conversionData; }
  const std::string& GetIDFA() const { return UserIDFA; }
  const std::string& GetIDFV() const { return UserIDFV; }
  const std::string& GetUseIni() const { return UseIni; }
  static std::string GetAndroidId();
  const std::string& GetAndroidGaId() const { return advertisingId; }
  std::string GetLocalRegion();

  void LogEvent(const std::string& eventName, const ValueDictionary& parameters);
  void LogStartTime(const std::string& eventName, const ValueDictionary& parameters, bool appsfly);
  void LogAFEvent(const std::string& eventName, const TextMap& parameters);
  void LogFirstEvent(const std::string& eventName, const ValueDictionary& parameters, const std::string& checkID,
                     bool appsfly);
  void LogLogin(const std::string& uid);
  void Logout();
  void TimeEvent(const std::string& eventName);
  ValueDictionary GetDeviceInfo();
  void SetExceptFrequency(float value) { exceptThreshold = value; }
  void LogLoadingEvent(int step, int updateSize) override;
  void SetSuperPropertie(const std::string& key, BoxedValue value);
  void SetAllSuperPropertie(const ValueDictionary& properties);
  ValueDictionary GetSuperProperties();
  void UnsetSuperProperty(const std::string& key);
  void ClearSuperProperties();
  // Accepted, and nothing is sent.
  void LogRegister(const std::string&, const std::string&, const ValueDictionary*, bool) {}
  void LogLoadingComplete(bool, const ValueDictionary*, bool) {}
  void SetOnlineTimeParams(const ValueDictionary*) {}

  void onConversionDataSuccess(const std::string& conversionData);
  void onConversionDataFail(const std::string& error);
  void onAppOpenAttribution(const std::string& attributionData);
  void onAppOpenAttributionFailure(const std::string& error);

  int hasPause() const { return m_HasPause; }

  float exceptThreshold = 0;

 private:
  void SetAFUseAttrbute(const ValueDictionary& map);

  ScriptCallback LuaOnAttributeStringChanged;
  std::shared_ptr<SecondAnalyticsSdk> m_Analytics;
  std::shared_ptr<AttributionSdk> m_Attribution;
  std::int64_t m_SessionMillis = 0;  // kept, sent nowhere
  std::int64_t m_LastMillis = 0;
  int m_HasPause = 2;
  std::optional<std::string> _conversionData;
  std::string UserIDFA, UserIDFV, advertisingId, imei, UseIni;
  std::int64_t m_ProductId = 0;
};

// The registered factory's slot: adds a ThinkingDataDelegate to the root.
DelegateHandle<IThinkingDataDelegate> AddThinkingDataDelegate(platform::SceneObject& root);

}  // namespace fv::services
