/*
 * Forwards analytics calls to one platform bridge, after checking and logging their arguments.
 * PlatformApi creates the bridge on first use, and s_InitState guards start-up: 0 is idle, 1 is
 * running, 2 is done, and a failed start returns to 0. Both Init overloads end in Finish, which
 * validates the credentials before the bridge sees them. Event tracking, device info and attribute
 * data pass through CheckInit, which starts from the stored settings if nothing has; consent,
 * listener, online-time and profile calls go straight to the bridge. The remaining code maps
 * settings and device info from JSON and writes tagged log lines behind one switch.
 */
#include "platform_services/bi/bi_sdk.h"

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/serialization/json_object_mapper.h"
#include "platform_services/bi/other_platforms.h"
#include "platform_services/bi/qnd_android.h"
#include "platform_services/common/facade_resets.h"
#include "sdk_core/loom/loom_util.h"
#include "sdk_core/settings/setting_loader.h"

namespace Quillon::SDK::BI {

using fv::platform::JsonField;
using fv::platform::JsonMembers;

// The std::type_identity argument is only a tag, so the overload is chosen by type without
// building an object. The string is the key in the data and the pointer is the member it fills: a
// member can be renamed freely, but changing the string changes which data is accepted.
constexpr auto JsonMembersOf(std::type_identity<AndroidData>) {
  return JsonMembers(JsonField("AppID", &AndroidData::AppID), JsonField("AppKey", &AndroidData::AppKey),
                     JsonField("SignWay", &AndroidData::SignWay), JsonField("PublicKey", &AndroidData::PublicKey),
                     JsonField("AF_enable", &AndroidData::AF_enable), JsonField("AF_devKey", &AndroidData::AF_devKey),
                     JsonField("AF_track", &AndroidData::AF_track), JsonField("Sensors_track", &AndroidData::Sensors_track),
                     JsonField("BiSdkEnable", &AndroidData::BiSdkEnable),
                     JsonField("CorvinaSdkEnable", &AndroidData::CorvinaSdkEnable),
                     JsonField("Sensors_disableAndroidID", &AndroidData::Sensors_disableAndroidID));
}
// Repeats ten keys of the Android list and adds four of its own, so a setting common to both
// platforms has to be added in both places.
constexpr auto JsonMembersOf(std::type_identity<IosData>) {
  return JsonMembers(JsonField("AppID", &IosData::AppID), JsonField("AppKey", &IosData::AppKey),
                     JsonField("SignWay", &IosData::SignWay), JsonField("PublicKey", &IosData::PublicKey),
                     JsonField("AF_enable", &IosData::AF_enable), JsonField("AF_devKey", &IosData::AF_devKey),
                     JsonField("AF_track", &IosData::AF_track), JsonField("Sensors_track", &IosData::Sensors_track),
                     JsonField("BiSdkEnable", &IosData::BiSdkEnable), JsonField("CorvinaSdkEnable", &IosData::CorvinaSdkEnable),
                     JsonField("AF_appId", &IosData::AF_appId), JsonField("AF_disableSKAdNetwork", &IosData::AF_disableSKAdNetwork),
                     JsonField("SKAdNetworkDayCauseCallbackEnable", &IosData::SKAdNetworkDayCauseCallbackEnable),
                     JsonField("NSAdvertisingAttributionReportEndpoint", &IosData::NSAdvertisingAttributionReportEndpoint));
}
constexpr auto JsonMembersOf(std::type_identity<MacData>) {
  return JsonMembers(JsonField("AppID", &MacData::AppID), JsonField("AppKey", &MacData::AppKey),
                     JsonField("SignWay", &MacData::SignWay));
}
// The values here are themselves objects, laid out by the overloads above. Init takes its
// credentials from androidData alone.
constexpr auto JsonMembersOf(std::type_identity<QNDSetting>) {
  return JsonMembers(JsonField("androidData", &QNDSetting::androidData), JsonField("iosData", &QNDSetting::iosData),
                     JsonField("macData", &QNDSetting::macData));
}
// DeviceInfo::FromJson fills its data through this list, so a new member of the struct stays at
// its default until it is also named here.
constexpr auto JsonMembersOf(std::type_identity<DeviceInfo::JsonData>) {
  using D = DeviceInfo::JsonData;
  return JsonMembers(JsonField("packagename", &D::packagename), JsonField("appvercode", &D::appvercode),
                     JsonField("androidid", &D::androidid), JsonField("appname", &D::appname),
                     JsonField("devicecountry", &D::devicecountry), JsonField("gps_adid", &D::gps_adid),
                     JsonField("timestamp", &D::timestamp), JsonField("timezone", &D::timezone), JsonField("userid", &D::userid),
                     JsonField("devicemodel", &D::devicemodel), JsonField("syslanguage", &D::syslanguage),
                     JsonField("appver", &D::appver), JsonField("enginesdkver", &D::enginesdkver), JsonField("sdkver", &D::sdkver),
                     JsonField("sysver", &D::sysver), JsonField("tags", &D::tags), JsonField("netstatus", &D::netstatus),
                     JsonField("idfv", &D::idfv));
}

// --- QNDSetting ---

const fv::QNSDK::Plugin::TypeInfo& QNDSetting::StaticType() {
  // A function-local static is built on the first call, and so is the base type it points to. This
  // keeps the pair independent of the order in which source files initialise their globals.
  static const fv::QNSDK::Plugin::TypeInfo type(
      {.fullName = "Quillon.SDK.BI.QNDSetting",
       .base = &fv::QNSDK::Plugin::CommSettings::BaseSetting::StaticType(),
       .create = [] { return std::unique_ptr<fv::QNSDK::Plugin::QNObject>(new QNDSetting()); }});
  return type;
}

fv::platform::JsonReadResult QNDSetting::ReadFields(const nlohmann::json& fields) {
  return fv::platform::JsonObjectMapper::Read(fields, *this);
}

// --- DeviceInfo ---

std::shared_ptr<DeviceInfo> DeviceInfo::FromJson(const std::optional<std::string>& json) {
  // Absent or empty text counts as no device info and gives null without a warning; only text that
  // is present but unusable is reported below.
  if (!json || json->empty()) return nullptr;
  // With the last argument false, malformed text yields a discarded value instead of an exception.
  // Valid JSON of another kind, such as [1,2], parses but is turned away by the is_object test.
  const nlohmann::json tree = nlohmann::json::parse(*json, nullptr, false);
  if (tree.is_discarded() || !tree.is_object()) {
    // Goes to the console directly rather than through SDKLogger, so it appears even while SDK
    // logging is off.
    fv::platform::Console::Warning(std::string(SDKLogger::TAG) + "device info is not a JSON object: " + *json);
    return nullptr;
  }
  auto info = std::make_shared<DeviceInfo>();
  fv::platform::JsonObjectMapper::Read(tree, info->_data);
  return info;
}

// --- SDKLogger ---

namespace {

// The one gate for single-text messages. It covers errors too, so with logging disabled LogError
// writes nothing.
void Write(fv::platform::LogType type, std::string_view message) {
  if (!SDKLogger::logEnable()) return;
  fv::platform::Console::Write(type, std::string(SDKLogger::TAG) + std::string(message));
}

// A null or empty list writes nothing at all, so the placeholder text in BuildMsg is seen only by
// code that calls BuildMsg itself. The tag is not added here because BuildMsg already puts it in
// front.
void WriteParts(fv::platform::LogType type, const std::vector<std::string>* messages) {
  if (messages == nullptr || messages->empty() || !SDKLogger::logEnable()) return;
  fv::platform::Console::Write(type, SDKLogger::BuildMsg(messages));
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

void SDKLogger::Log(std::string_view message) { Write(fv::platform::LogType::Log, message); }
void SDKLogger::LogWarning(std::string_view message) { Write(fv::platform::LogType::Warning, message); }
void SDKLogger::LogError(std::string_view message) { Write(fv::platform::LogType::Error, message); }
void SDKLogger::Log(const std::vector<std::string>* messages) { WriteParts(fv::platform::LogType::Log, messages); }
void SDKLogger::LogWarning(const std::vector<std::string>* messages) { WriteParts(fv::platform::LogType::Warning, messages); }
void SDKLogger::LogError(const std::vector<std::string>* messages) { WriteParts(fv::platform::LogType::Error, messages); }

std::string SDKLogger::BuildMsg(const std::vector<std::string>* messages) {
  std::string out(TAG);
  if (messages == nullptr || messages->empty()) return out + "no log message";
  // Parts are joined with no separator: {"id=", "7"} becomes the tag followed by "id=7". Callers
  // supply their own spaces.
  for (const std::string& part : *messages) out += part;
  return out;
}

// --- Util ---

std::string Util::dic2json(ValueDictionary* dictionary) {
  // Null gives empty text, not "{}", so the result is not valid JSON in that case.
  if (dictionary == nullptr) return "";
  // Date values are replaced by their text in the caller's own dictionary, not in a copy. After
  // the call the caller holds strings where it had dates.
  for (const auto& entry : *dictionary) {
    if (const auto* dateTime = entry.value.dateTime()) {
      dictionary->Set(entry.key, BoxedValue(fv::services::DateTimeText(*dateTime)));
    }
  }
  return dictionary->ToJson();
}

// --- tracking from events and builders ---

void QNEvent::TrackEvent(const ChannelSwitch* channelSwitch) const { BISdk::TrackEvent(this, channelSwitch); }
// The event is only lent for the call. A builder holding no event passes null, which
// BISdk::TrackEvent logs and drops.
void QNEventBuilder::TrackEvent(const ChannelSwitch* channelSwitch) const { BISdk::TrackEvent(_event.get(), channelSwitch); }

// --- BISdk ---

namespace {

// Returns a reference to the holder itself, so PlatformApi can fill it and ResetForTests can empty
// it.
std::shared_ptr<IPlatformAPI>& Bridge() {
  static std::shared_ptr<IPlatformAPI> bridge;
  // Runs once, on the first access, so the reset is registered before any bridge can exist. The
  // variable matters only for that side effect.
  static const bool s_Reset = fv::services::FacadeResets::Register("BISdk", [] { BISdk::ResetForTests(); });
  (void)s_Reset;
  return bridge;
}

// The SDK's scene object, kept across scene loads, with the other platforms' message
// receivers; then the action queue.
void PrepareSdkObject() {
  // Looking the object up by name first lets an Init retried after a failure reuse the object made
  // by the earlier attempt. An object already present under this name is taken as it is; only a
  // new one is marked to survive scene loads.
  fv::platform::SceneObject* object = fv::platform::SceneObject::Find("QNDSdk");
  if (object == nullptr) {
    object = fv::platform::SceneObject::Create("QNDSdk");
    fv::platform::SceneObject::DontDestroyOnLoad(object);
  }
  AddMessageReceivers(*object);
  fv::QNSDK::Util::LoomUtil::Initialize();
}

bool Blank(const std::optional<std::string>& text) { return !text || text->empty(); }

// True when whitespace stands between other characters: "ab cd" has first 0 and last 4, and the
// blank at 2 is found. Whitespace at the ends is cut off before the search, so " abcd " gives
// false.
bool InnerBlank(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return false;
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1).find_first_of(" \t\r\n\f\v") != std::string::npos;
}

}  // namespace

// Creates the bridge on demand, so calls made before Init reach the same instance that Init later
// starts. Do not keep the reference across ResetForTests, which releases the holder's share of it.
IPlatformAPI& BISdk::PlatformApi() {
  std::shared_ptr<IPlatformAPI>& bridge = Bridge();
  if (!bridge) bridge = std::make_shared<QNDAndroid>();
  return *bridge;
}

void BISdk::Init(bool isDebug, bool enableEncrypt) {
  // Once a start is running or done, further calls are ignored entirely, including a different
  // isDebug value.
  if (s_InitState != 0) return;
  // Set before any other work, so a CheckInit reached during start-up sees a non-zero state and
  // does not start a second one.
  s_InitState = 1;
  PlatformApi();
  SDKLogger::SetLogEnable(isDebug);
  SDKLogger::Log("Init with setting");
  PrepareSdkObject();
  const auto setting = fv::QNSDK::Plugin::SettingLoader::Load<QNDSetting>();
  if (!setting) {
    SDKLogger::LogError("Cannot load BI config setting asset");
    // Back to idle, so a later Init or CheckInit can try again.
    s_InitState = 0;
    return;
  }
  const AndroidData& data = setting->androidData;
  Finish(data.AppID, data.AppKey, data.SignWay, isDebug, data.PublicKey, enableEncrypt);
}

// Takes the credentials from the caller and never loads the settings; otherwise it follows the
// same order as the other overload.
void BISdk::Init(const std::optional<std::string>& appId, const std::optional<std::string>& appKey,
                 const std::optional<std::string>& signWay, bool isDebug, const std::string& publicKey, bool enableEncrypt) {
  if (s_InitState != 0) return;
  s_InitState = 1;
  PlatformApi();
  SDKLogger::SetLogEnable(isDebug);
  SDKLogger::Log("Init with param");
  PrepareSdkObject();
  Finish(appId, appKey, signWay, isDebug, publicKey, enableEncrypt);
}

void BISdk::Finish(const std::optional<std::string>& appId, const std::optional<std::string>& appKey,
                   const std::optional<std::string>& signWay, bool isDebug, const std::string& publicKey,
                   bool enableEncrypt) {
  // Must come before the whitespace test, which dereferences the optionals. The public key is not
  // checked and reaches the bridge as given.
  if (Blank(appId) || Blank(appKey) || Blank(signWay)) {
    SDKLogger::LogError("Invalid parameters, Init param is null or empty.");
    s_InitState = 0;
    return;
  }
  if (InnerBlank(*appId) || InnerBlank(*appKey) || InnerBlank(*signWay)) {
    SDKLogger::LogError("Invalid parameters, Init param contains blank space");
    s_InitState = 0;
    return;
  }
  PlatformApi().Init(*appId, *appKey, *signWay, isDebug, publicKey, enableEncrypt);
  SDKLogger::Log("Init complete");
  // Set only after the bridge call has returned, so the state is still 1 while the bridge starts.
  s_InitState = 2;
}

void BISdk::CheckInit() {
  if (s_InitState != 0) return;
  // Forces logging on so that the error below is written whatever the switch was. Init(false,
  // false) then turns it off again.
  SDKLogger::SetLogEnable(true);
  SDKLogger::LogError("BISdk not init, please call BISdk.Init at first");
  Init(false, false);
}

void BISdk::GetDeviceInfo(TextCallback deviceInfoCallback) {
  // An empty callback returns before CheckInit, so such a call cannot trigger initialisation.
  if (!deviceInfoCallback) return;
  CheckInit();
  SDKLogger::Log("GetDeviceInfo");
  PlatformApi().GetDeviceInfo(std::move(deviceInfoCallback));
}

// Makes no CheckInit call, so a listener can be installed before Init without starting the SDK.
void BISdk::SetOnAttributeListener(TextCallback listener) {
  if (!listener) return;
  SDKLogger::Log("SetOnAttributeListener");
  PlatformApi().SetOnAttributeListener(std::move(listener));
}

void BISdk::SendAttributeData(const std::string& jsonAttr) {
  CheckInit();
  SDKLogger::Log("SendAttributeData data:" + jsonAttr);
  PlatformApi().SendAttributeData(jsonAttr);
}

std::string BISdk::GetAttributeData() {
  CheckInit();
  std::string data = PlatformApi().GetAttributeData();
  SDKLogger::Log("GetAttributeData: " + data);
  return data;
}

// Consent can be recorded, and read back below, before initialisation: neither call goes through
// CheckInit.
void BISdk::SetUserIsAgreePrivatePolicy(bool isAgree) {
  SDKLogger::Log(std::string("SetUserIsAgreePrivatePolicy: ") + TrueFalse(isAgree));
  PlatformApi().SetUserIsAgreePrivatePolicy(isAgree);
}

bool BISdk::IsUserAgreePrivatePolicy() {
  const bool agreed = PlatformApi().IsUserAgreePrivatePolicy();
  SDKLogger::Log(std::string("IsUserAgreePrivatePolicy: ") + TrueFalse(agreed));
  return agreed;
}

void BISdk::SetOnlineTimeParams(ValueDictionary* onlineTimeParams) {
  if (onlineTimeParams == nullptr || onlineTimeParams->empty()) return;
  // This line does more than log: dic2json turns dates into text inside the dictionary, even when
  // logging is off, and the bridge then receives the converted values. Removing it would change
  // what is sent.
  SDKLogger::Log("SetOnlineTimeParams param:" + Util::dic2json(onlineTimeParams));
  PlatformApi().SetOnlineTimeParams(onlineTimeParams);
}

void BISdk::RemoveOnlineTimeKeys(const std::vector<std::string>* keys) {
  if (keys == nullptr || keys->empty()) return;
  // The replace handler substitutes invalid UTF-8 in a key, where the default would throw. Only
  // the logged text is affected; the bridge gets the keys unchanged.
  SDKLogger::Log("RemoveOnlineTimeKeys:" + nlohmann::json(*keys).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  PlatformApi().RemoveOnlineTimeKeys(*keys);
}

void BISdk::TrackEvent(const QNEvent* qnEvent, bool isForwardAppsFlyer) {
  // Tested before CheckInit, so a null event is reported without starting the SDK.
  if (qnEvent == nullptr) {
    SDKLogger::LogError("上报事件对象为null");
    return;
  }
  CheckInit();
  const std::string json = qnEvent->ToJson();
  SDKLogger::Log("上报事件 " + qnEvent->GetEventClass() + " 参数：" + json);
  ChannelSwitch::Builder builder = ChannelSwitch::NewBuilder();
  if (isForwardAppsFlyer) builder.appendChannel(AnalyticsChannel::appsflyer);
  // The bridge gets a non-null switch here even when no channel was added. It lives on this stack
  // frame, so the pointer is valid only during the call.
  const ChannelSwitch channels = builder.build();
  PlatformApi().TrackEvent(qnEvent->GetEventClass(), json, &channels);
}

void BISdk::TrackEvent(const QNEvent* qnEvent, const ChannelSwitch* channelSwitch) {
  if (qnEvent == nullptr) {
    SDKLogger::LogError("上报事件对象为null");
    return;
  }
  CheckInit();
  const std::string json = qnEvent->ToJson();
  // A null switch is shown as "{}" in the log, but the bridge receives the null itself.
  SDKLogger::Log("上报事件 " + qnEvent->GetEventClass() + " 参数：" + json + " 渠道：" +
                 (channelSwitch ? channelSwitch->ToJson() : std::string("{}")));
  PlatformApi().TrackEvent(qnEvent->GetEventClass(), json, channelSwitch);
}

void BISdk::TrackCustomEvent(const std::string& eventId, const std::string& eventName, const TextMap* eventParams,
                             const ChannelSwitch* channelSwitch) {
  auto builder = CustomEvent::Builder();
  builder->SetEventID(eventId).SetEventName(eventName).AddCustomParam(eventParams);
  // The built event is a temporary that lives to the end of this statement, which covers the whole
  // call. Storing the raw pointer first and tracking on the next line could leave it dangling.
  TrackEvent(builder->Build().get(), channelSwitch);
}

void BISdk::TrackRegisterEvent(const std::string& channel, const std::string& userName, const TextMap* customParams,
                               const ChannelSwitch* channelSwitch) {
  auto builder = RegisterEvent::Builder();
  builder->Channel(channel).UserName(userName).AddCustomParam(customParams);
  TrackEvent(builder->Build().get(), channelSwitch);
}

// The answer is a field of the event, so a refusal is tracked just as an agreement is.
void BISdk::TrackCCPAEvent(bool isAgree, const TextMap* customParams, const ChannelSwitch* channelSwitch) {
  auto builder = CCPAEvent::Builder();
  builder->SetIsAgree(isAgree).AddCustomParam(customParams);
  TrackEvent(builder->Build().get(), channelSwitch);
}

// The profile calls neither log nor run CheckInit; PlatformApi only makes sure that a bridge
// exists.
void BISdk::SensorsProfileSet(ValueDictionary* properties) { PlatformApi().SensorsProfileSet(properties); }
void BISdk::SensorsProfileSetOnce(ValueDictionary* properties) { PlatformApi().SensorsProfileSetOnce(properties); }
void BISdk::SensorsProfileIncrementNumber(const ValueDictionary& properties) {
  PlatformApi().SensorsProfileIncrementNumber(properties);
}

// Wraps the pair in a local one-entry dictionary, so whatever the bridge changes through the
// pointer does not touch the caller's value. The dictionary ends with this call.
void BISdk::SensorsProfileSet(const std::string& key, const BoxedValue& value) {
  ValueDictionary map{{key, value}};
  SensorsProfileSet(&map);
}

void BISdk::SensorsProfileSetOnce(const std::string& key, const BoxedValue& value) {
  ValueDictionary map{{key, value}};
  SensorsProfileSetOnce(&map);
}

void BISdk::SensorsProfileIncrementNumber(const std::string& key, const BoxedValue& value) {
  // Only a value that carries decimal text is passed on; any other kind is logged with its JSON
  // form and dropped. The dictionary overload makes no such check.
  if (value.decimalText() == nullptr) {
    SDKLogger::LogError("SensorsProfileIncrementNumber: " + key + " takes a decimal, got " + value.ToJson());
    return;
  }
  SensorsProfileIncrementNumber(ValueDictionary{{key, value}});
}

// Returns the front end to its initial state: Init may run again, the next PlatformApi call builds
// a new bridge, and logging is on. The scene object and the action queue are not touched here.
void BISdk::ResetForTests() {
  s_InitState = 0;
  Bridge().reset();
  SDKLogger::SetLogEnable(true);
  QNDAndroid::ResetForTests();
}

}  // namespace Quillon::SDK::BI
