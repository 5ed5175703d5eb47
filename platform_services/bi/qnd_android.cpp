#include "platform_services/bi/qnd_android.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/application.h"
#include "platform/native/simulated_sdks.h"
#include "sdk_core/loom/loom_util.h"

namespace Quillon::SDK::BI {
namespace {

using fv::platform::JavaClass;
using fv::platform::JavaObject;
using fv::platform::JavaType;
using fv::platform::JavaValue;
using Sdk = fv::platform::SimulatedAnalyticsSdk;  // the native SDK's Java names

// Fetched on first need and kept, as the bridge keeps them for the process.
struct Cached {
  std::optional<JavaClass> entry;
  std::optional<JavaValue> activity;
  std::optional<JavaObject> instance;
};
Cached& Cache() {
  static Cached cached;
  return cached;
}

JavaClass& Entry() {
  Cached& cache = Cache();
  if (!cache.entry) cache.entry.emplace(Sdk::kEntryClass);
  return *cache.entry;
}

const JavaValue& Activity() {
  Cached& cache = Cache();
  if (!cache.activity) cache.activity = JavaClass(fv::platform::kPlayerClass).GetStatic("currentActivity");
  return *cache.activity;
}

JavaObject& Instance() {
  Cached& cache = Cache();
  if (!cache.instance) cache.instance.emplace(Entry().CallStatic("getInstance"));
  return *cache.instance;
}

std::optional<std::string> TextOrNull(const JavaValue& value) {
  std::optional<std::string> text = value.AsText();
  if (text && text->empty()) text.reset();
  return text;
}

}  // namespace

QNDGetDeviceInfoCallback::QNDGetDeviceInfoCallback(TextCallback onDeviceInfo)
    : JavaProxy(std::string(Sdk::kDeviceInfoCallback)), onDeviceInfoAction(std::move(onDeviceInfo)) {
  Bind("onDeviceInfo", {JavaType::String()}, [this](const fv::platform::JavaArgs& args) {
    std::optional<std::string> info = TextOrNull(args[0]);
    // The callback reads nothing of ours off the main thread: it runs in the queue's step.
    fv::QNSDK::Util::LoomUtil::QueueOnMainThread([callback = onDeviceInfoAction, info = std::move(info)] {
      SDKLogger::Log("获取设备信息回调：" + info.value_or(""));
      if (callback) callback(info);
    });
    return JavaValue();
  });
}

QNDAttributeCallback::QNDAttributeCallback(TextCallback listener)
    : JavaProxy(std::string(Sdk::kAttributeListener)), changedListener(std::move(listener)) {
  Bind("onAttributionChanged", {JavaType::String(), JavaType::String()}, [this](const fv::platform::JavaArgs& args) {
    const std::optional<std::string> attribution = args[1].AsText();
    SDKLogger::Log("回调归因数据 channel:" + args[0].AsText().value_or("") + " attr:" + attribution.value_or(""));
    if (changedListener) changedListener(attribution);
    return JavaValue();
  });
  Bind("onAppOpenAttribution", {JavaType::String(), JavaType::String()}, [](const fv::platform::JavaArgs& args) {
    SDKLogger::Log("归因打开回调执行 channel:" + args[0].AsText().value_or("") + " attr:" + args[1].AsText().value_or(""));
    return JavaValue();
  });
}

void QNDAndroid::Init(const std::string& appId, const std::string& appKey, const std::string& signWay, bool isDebug,
                      const std::string& publicKey, bool enableEncrypt) {
  Entry().CallStatic("setEngineSDKVer", {std::string(BISdk::SdkVer)});
  Entry().CallStatic("setEngineVer", {fv::platform::Application::engineVersion()});
  // The activity is read again for every initialisation.
  Cache().activity.reset();
  Entry().CallStatic("init", {Activity(), appId, JavaValue::Secret(appKey), signWay, JavaValue::Boxed(isDebug), publicKey,
                              JavaValue::Boxed(enableEncrypt)});
}

void QNDAndroid::GetDeviceInfo(TextCallback deviceInfoCallback) {
  Instance().Call("getDeviceInfo", {JavaValue(std::make_shared<QNDGetDeviceInfoCallback>(std::move(deviceInfoCallback)))});
}

void QNDAndroid::SetOnAttributeListener(TextCallback listener) {
  Instance().Call("setOnAttributeListener", {JavaValue(std::make_shared<QNDAttributeCallback>(std::move(listener)))});
}

void QNDAndroid::SendAttributeData(const std::string& jsonAttr) {
  const JavaObject json = JavaObject::New("org.json.JSONObject", {jsonAttr});
  Instance().Call("sendAttributeData", {"appsflyer", json.AsValue()});
}

std::string QNDAndroid::GetAttributeData() {
  return Instance().Call("getAttributionData", {Activity(), "appsflyer"}).AsText().value_or("");
}

void QNDAndroid::SetUserIsAgreePrivatePolicy(bool isAgree) {
  Entry().CallStatic("setUserIsAgreePrivacyPolicy", {Activity(), JavaValue::Boxed(isAgree)});
}

bool QNDAndroid::IsUserAgreePrivatePolicy() { return Entry().CallStatic("isAgreePrivacyPolicy", {Activity()}).AsBool(); }

void QNDAndroid::SetOnlineTimeParams(ValueDictionary* onlineTimeParams) {
  Instance().Call("setOnlineTimeParams", {Activity(), Util::dic2json(onlineTimeParams)});
}

void QNDAndroid::RemoveOnlineTimeKeys(const std::vector<std::string>& keys) {
  Instance().Call("removeOnlineTimeKeys",
                  {Activity(), nlohmann::json(keys).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
}

void QNDAndroid::SensorsProfileSet(ValueDictionary* properties) {
  Instance().Call("sensorsProfileSet", {Util::dic2json(properties)});
}

void QNDAndroid::SensorsProfileSetOnce(ValueDictionary* properties) {
  Instance().Call("sensorsProfileSetOnce", {Util::dic2json(properties)});
}

void QNDAndroid::SensorsProfileIncrementNumber(const ValueDictionary& properties) {
  Instance().Call("sensorsProfileIncrementNumber", {properties.ToJson()});
}

void QNDAndroid::TrackEvent(const std::string& action, const std::string& json, const ChannelSwitch* channelSwitch) {
  Instance().Call("trackEvent", {action, json, channelSwitch ? channelSwitch->ToJson() : std::string("{}")});
}

JavaValue QNDAndroid::ToJavaStringArray(const std::vector<std::optional<std::string>>* texts) {
  const int length = texts ? static_cast<int>(texts->size()) : 0;
  JavaClass array("java.lang.reflect.Array");
  const JavaValue result = array.CallStatic("newInstance", {JavaClass("java.lang.String").AsValue(), length});
  for (int i = 0; i < length; ++i) {
    const auto& text = (*texts)[static_cast<std::size_t>(i)];
    array.CallStatic("set", {result, i, text ? JavaValue(*text) : JavaValue()});
  }
  return result;
}

void QNDAndroid::ResetForTests() { Cache() = Cached(); }

}  // namespace Quillon::SDK::BI
