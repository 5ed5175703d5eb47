#pragma once
// The maker's analytics SDK facade: initialisation state, the settings asset "QNDSettings",
// the parsed device info, the SDK's console logger and the map-to-JSON helper; every
// operation goes to the platform bridge (`IPlatformAPI`; on this platform the Android
// bridge, qnd_android.h).
//
//   BISdk::Init(false, false);  // from "QNDSettings"
//   BISdk::TrackEvent(RegisterEvent::Builder()->Channel("c").Build().get(), false);
//
// A failed initialisation is retried by every checking operation (GetDeviceInfo,
// SendAttributeData, GetAttributeData, both TrackEvent forms), each with the "not init"
// error line first; state 2 is final. The app secret key reaches only the native "init"
// (marked secret there, so no call record and no line holds it).
//
// Threads: main thread, but `SDKLogger`, whose flag is atomic (native threads log through it).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialization/json_members.h"
#include "platform_services/bi/channel_switch.h"
#include "platform_services/bi/events.h"
#include "platform_services/common/value_dictionary.h"
#include "sdk_core/settings/comm_setting.h"

namespace Quillon::SDK::BI {

// A text from a native answer; null where the SDK gave none.
using TextCallback = std::function<void(const std::optional<std::string>&)>;

// What the analytics delegate implements to hear attribution changes (the legacy facade
// takes it).
class QnOnattributeChangedListener {
 public:
  virtual ~QnOnattributeChangedListener() = default;
  virtual void onAttributionChanged(const std::string& jsonAttr) = 0;
};

class IPlatformAPI {
 public:
  virtual ~IPlatformAPI() = default;
  virtual void Init(const std::string& appId, const std::string& appKey, const std::string& signWay, bool isDebug,
                    const std::string& publicKey, bool enableEncrypt) = 0;
  virtual void GetDeviceInfo(TextCallback deviceInfoCallback) = 0;
  virtual void SetOnAttributeListener(TextCallback listener) = 0;
  virtual void SendAttributeData(const std::string& jsonAttr) = 0;
  virtual std::string GetAttributeData() = 0;
  virtual void SetUserIsAgreePrivatePolicy(bool isAgree) = 0;
  virtual bool IsUserAgreePrivatePolicy() = 0;
  virtual void SetOnlineTimeParams(ValueDictionary* onlineTimeParams) = 0;
  virtual void RemoveOnlineTimeKeys(const std::vector<std::string>& keys) = 0;
  virtual void SensorsProfileSet(ValueDictionary* properties) = 0;
  virtual void SensorsProfileSetOnce(ValueDictionary* properties) = 0;
  virtual void SensorsProfileIncrementNumber(const ValueDictionary& properties) = 0;
  virtual void TrackEvent(const std::string& action, const std::string& json, const ChannelSwitch* channelSwitch) = 0;
};

// The per-platform settings of "QNDSettings".
struct BaseData {
  std::string AppID;
  std::string AppKey;  // "App Secret Key": never logged
  std::string SignWay = "avst";
  std::string PublicKey;
  bool AF_enable = true;
  // The attribution SDK's developer key is a deployment setting: no key is built in.
  std::string AF_devKey;
  bool AF_track = false;
  bool Sensors_track = false;
  bool BiSdkEnable = false;
  bool CorvinaSdkEnable = true;
};
struct AndroidData : BaseData {
  bool Sensors_disableAndroidID = true;
};
struct IosData : BaseData {
  std::string AF_appId;
  bool AF_disableSKAdNetwork = false;
  bool SKAdNetworkDayCauseCallbackEnable = false;
  std::string NSAdvertisingAttributionReportEndpoint;
};
struct MacData {
  std::string AppID;
  std::string AppKey;
  std::string SignWay = "avst";
};

class QNDSetting : public fv::QNSDK::Plugin::CommSettings::BaseSetting {
 public:
  static constexpr std::string_view AssetName = "QNDSettings";
  static const fv::QNSDK::Plugin::TypeInfo& StaticType();
  const fv::QNSDK::Plugin::TypeInfo& GetType() const override { return StaticType(); }
  fv::platform::JsonReadResult ReadFields(const nlohmann::json& fields) override;

  AndroidData androidData;
  IosData iosData;
  MacData macData;
};

// The native SDK's device-info reply.
class DeviceInfo {
 public:
  struct JsonData {
    std::string packagename, appvercode, androidid, appname, devicecountry, gps_adid, timestamp, timezone, userid,
        devicemodel, syslanguage, appver, enginesdkver, sdkver, sysver, tags, netstatus, idfv;
  };
  // Null for a null or empty text, and (with a warning) for text that is no JSON object.
  static std::shared_ptr<DeviceInfo> FromJson(const std::optional<std::string>& json);

  const std::string& AppName() const { return _data.appname; }
  const std::string& AppVersionName() const { return _data.appver; }
  const std::string& AppVersionCode() const { return _data.appvercode; }
  const std::string& PackageName() const { return _data.packagename; }
  const std::string& EngineVersion() const { return _data.enginesdkver; }
  const std::string& BISdkVersion() const { return _data.sdkver; }
  const std::string& DeviceModel() const { return _data.devicemodel; }
  const std::string& SystemVersion() const { return _data.sysver; }
  const std::string& SystemLanguage() const { return _data.syslanguage; }
  const std::string& TimeStamp() const { return _data.timestamp; }
  const std::string& TimeZone() const { return _data.timezone; }
  const std::string& DeviceCounty() const { return _data.devicecountry; }
  const std::string& NetStatus() const { return _data.netstatus; }
  const std::string& UserTags() const { return _data.tags; }
  const std::string& UserID() const { return _data.userid; }
  const std::string& AndroidID() const { return _data.androidid; }
  const std::string& GAID() const { return _data.gps_adid; }
  const std::string& IDFV() const { return _data.idfv; }

  JsonData _data;
};

// The SDK's console logger: "[BI SDK] " and the message, while `logEnable` is on.
class SDKLogger {
 public:
  static constexpr std::string_view TAG = "[BI SDK] ";
  static void SetLogEnable(bool enable) { s_LogEnable.store(enable, std::memory_order_relaxed); }
  static bool logEnable() { return s_LogEnable.load(std::memory_order_relaxed); }
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  // Nothing for a null or empty array; else `BuildMsg`.
  static void Log(const std::vector<std::string>* messages);
  static void LogWarning(const std::vector<std::string>* messages);
  static void LogError(const std::vector<std::string>* messages);
  // TAG and the parts with nothing between; "[BI SDK] no log message" for none.
  static std::string BuildMsg(const std::vector<std::string>* messages);

 private:
  static inline std::atomic<bool> s_LogEnable{true};
};

class Util {
 public:
  // "" for null; date-time values are rewritten in the caller's map as their text first.
  static std::string dic2json(ValueDictionary* dictionary);
};

class BISdk {
 public:
  static constexpr std::string_view SdkVer = "6.1.0";

  static void Init(bool isDebug, bool enableEncrypt);
  static void Init(const std::optional<std::string>& appId, const std::optional<std::string>& appKey,
                   const std::optional<std::string>& signWay, bool isDebug, const std::string& publicKey,
                   bool enableEncrypt);
  static bool IsInitialized() { return s_InitState == 2; }
  static int initState() { return s_InitState; }
  static IPlatformAPI& PlatformApi();

  static void GetDeviceInfo(TextCallback deviceInfoCallback);
  static void SetOnAttributeListener(TextCallback listener);
  static void SendAttributeData(const std::string& jsonAttr);
  static std::string GetAttributeData();
  static void SetUserIsAgreePrivatePolicy(bool isAgree);
  static bool IsUserAgreePrivatePolicy();
  static void SetOnlineTimeParams(ValueDictionary* onlineTimeParams);
  static void RemoveOnlineTimeKeys(const std::vector<std::string>* keys);
  static void TrackEvent(const QNEvent* qnEvent, bool isForwardAppsFlyer);
  static void TrackEventWithAF(const QNEvent* qnEvent) { TrackEvent(qnEvent, true); }
  static void TrackEvent(const QNEvent* qnEvent, const ChannelSwitch* channelSwitch);
  static void TrackCustomEvent(const std::string& eventId, const std::string& eventName, const TextMap* eventParams,
                               const ChannelSwitch* channelSwitch);
  static void TrackRegisterEvent(const std::string& channel, const std::string& userName, const TextMap* customParams,
                                 const ChannelSwitch* channelSwitch);
  static void TrackCCPAEvent(bool isAgree, const TextMap* customParams, const ChannelSwitch* channelSwitch);
  static void SensorsProfileSet(ValueDictionary* properties);
  static void SensorsProfileSetOnce(ValueDictionary* properties);
  static void SensorsProfileIncrementNumber(const ValueDictionary& properties);
  static void SensorsProfileSet(const std::string& key, const BoxedValue& value);
  static void SensorsProfileSetOnce(const std::string& key, const BoxedValue& value);
  // `value` must be a decimal (BoxedValue::Decimal); any other kind writes an error and sends nothing.
  static void SensorsProfileIncrementNumber(const std::string& key, const BoxedValue& value);

  // Back to a fresh process (registered with FacadeResets).
  static void ResetForTests();

 private:
  static void CheckInit();
  static void Finish(const std::optional<std::string>& appId, const std::optional<std::string>& appKey,
                     const std::optional<std::string>& signWay, bool isDebug, const std::string& publicKey,
                     bool enableEncrypt);

  static inline int s_InitState = 0;
};

}  // namespace Quillon::SDK::BI
