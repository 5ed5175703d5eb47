/*
 * Answers bridge calls without a native SDK behind them, and turns text messages from the iOS side
 * into log lines and callbacks. The iOS path is split in two: the bridge stores a listener in a
 * static field of the receiver, and the receiver calls it when a message arrives. The default
 * bridge instead replies from its own fields, inside the call itself.
 */
#include "platform_services/bi/other_platforms.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/application.h"
#include "platform/core/scene_object.h"
#include "sdk_core/util/date_util.h"

namespace Quillon::SDK::BI {
namespace {

constexpr const char* kSampleAndroidId = "5f2e8a9c1b3d4e6f";
constexpr const char* kSampleAdId = "3f8a2b1c-4d5e-4f60-8a7b-9c0d1e2f3a4b";

}  // namespace

// The slot is static, so a new listener replaces the previous one for every receiver, and an empty
// one turns delivery off.
void QNDIos::SetOnAttributeListener(TextCallback listener) { QNDIosMessage::onAttributeChangedCallback = std::move(listener); }

void QNDIos::TrackEvent(const std::string&, const std::string&, const ChannelSwitch* channelSwitch) {
  if (channelSwitch) (void)channelSwitch->ToJson();  // taken, sent nowhere
}

// A known name returns true even with no callback set; other names fall through to the base class.
bool QNDIosMessage::OnMessage(std::string_view method, std::string_view text) {
  const std::string message(text);
  if (method == "deviceInfoCallback") {
    SDKLogger::Log("回调设备信息：" + message);
    if (onDeviceInfoCallback) onDeviceInfoCallback(message);
  } else if (method == "onAttributeCallback") {
    SDKLogger::Log("回调归因数据：" + message);
    if (onAttributeChangedCallback) onAttributeChangedCallback(message);
  } else if (method == "onLogIOS") {
    SDKLogger::Log(message);
  } else if (method == "onWarningLogIOS") {
    SDKLogger::LogWarning(message);
  } else if (method == "onErrorLogIOS") {
    SDKLogger::LogError(message);
  } else {
    return Component::OnMessage(method, text);
  }
  return true;
}

DefaultPlatformAPI::DefaultPlatformAPI() {
  nlohmann::ordered_json attribution = {
      {"channel", "appsflyer"},
      {"deviceid", kSampleAndroidId},
      {"attribution", {{"af_message", "organic install"}, {"af_status", "Organic"}, {"is_first_launch", "true"}}},
  };
  // Kept as text, since SendAttributeData later overwrites it whole.
  _attributeData = attribution.dump();
  devInfo = R"({"sample":"device info"})";
}

void DefaultPlatformAPI::GetDeviceInfo(TextCallback deviceInfoCallback) {
  using fv::platform::Application;
  // The ordered type writes keys as listed here.
  nlohmann::ordered_json info = {
      {"packagename", Application::identifier()},
      {"appvercode", "2"},
      {"androidid", kSampleAndroidId},
      {"appname", Application::productName()},
      {"devicecountry", "CN"},
      {"gps_adid", kSampleAdId},
      {"timestamp", "1553067684"},
      {"timezone", "Asia/Shanghai"},
      {"userid", Application::deviceUniqueIdentifier()},
      {"devicemodel", Application::deviceModel()},
      {"syslanguage", "zh"},
      {"appver", Application::version()},
      {"enginesdkver", Application::engineVersion()},
      {"sdkver", std::string(BISdk::SdkVer)},
      {"sysver", "Android OS 13"},
      {"tags", nlohmann::json(tags).dump()},
      {"netstatus", "1"},
      {"idfv", kSampleAdId},
  };
  // With the replace handler, invalid UTF-8 in a host value becomes U+FFFD instead of throwing.
  if (deviceInfoCallback) deviceInfoCallback(info.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Merges rather than replaces: a, b followed by b, c, c leaves a, b, c.
void DefaultPlatformAPI::SetUserTag(const std::vector<std::string>* newTags) {
  if (newTags == nullptr) return;
  for (const std::string& tag : *newTags) {
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
}

// Calls back once, before returning, and doesn't keep the listener, so later SendAttributeData
// calls don't reach it.
void DefaultPlatformAPI::SetOnAttributeListener(TextCallback listener) {
  if (listener) listener(_attributeData);
}

void Sample::OnEnable() {
  BISdk::SetOnAttributeListener([](const std::optional<std::string>&) {});
  ValueDictionary params{{"sample_a", "1"}, {"sample_b", "2"}, {"sample_c", "3"},
                         {"now", fv::QNSDK::Plugin::DateTime::FromUnixMicros(
                                     fv::QNSDK::Plugin::DateUtil::GetCurrentTimeStamp(false) * 1000,
                                     fv::QNSDK::Plugin::DateTimeKind::Utc)}};
  BISdk::SetOnlineTimeParams(&params);
  BISdk::Init(false, false);
}

void AddMessageReceivers(fv::platform::SceneObject& sdkObject) {
  // Both receivers are added together, so finding the iOS one makes a repeated call a no-op.
  if (sdkObject.GetComponent<QNDIosMessage>() != nullptr) return;
  sdkObject.AddComponent<QNDIosMessage>();
  sdkObject.AddComponent<QNDWebGLMessage>();
}

}  // namespace Quillon::SDK::BI
