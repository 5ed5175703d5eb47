/*
 * Carries tracking calls from a `QNATrackSDK` through its bridge to the native SDK's Java objects.
 * `Init` finds the app id, makes the tracker and starts the bridge; later calls convert their map
 * to JSON and go to the Java instance that bridge holds. Class handles and the activity are shared
 * by the Android bridges through one locked cache, while the instance belongs to a single bridge.
 * On the Android bridge, events, super properties and the anonymous id need a started instance.
 */
#include "platform_services/track/track_sdk.h"

#include <mutex>

#include "platform/core/console.h"
#include "platform/core/engine_name.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/common/facade_resets.h"
#include "sdk_core/settings/setting_loader.h"

namespace CorvinaGames::SDK::Track {
namespace {

using fv::platform::JavaClass;
using fv::platform::JavaObject;
using fv::platform::JavaType;
using fv::platform::JavaValue;
using Sdk = fv::platform::SimulatedTrackingSdk;  // the native SDK's Java names

// Class handles and the activity, fetched on first need and kept for the process.
struct Cached {
  std::mutex lock;  // guards the fields: a tracker may be used from an SDK thread
  std::optional<JavaClass> entry;
  std::optional<JavaClass> users;
  std::optional<JavaValue> activity;
};
// The reset handler is registered together with the first use of the cache, so a process that
// never touched it has nothing to reset.
Cached& Cache() {
  static Cached cached;
  static const bool s_Reset = fv::services::FacadeResets::Register("QNATrackAndroid", [] { QNATrackAndroid::ResetForTests(); });
  (void)s_Reset;
  return cached;
}

// Returned by value: the copy is made under the lock, so a later reset cannot pull the handle away
// from a caller. `Users` and `Activity` do the same.
JavaClass Entry() {
  Cached& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (!cache.entry) cache.entry.emplace(Sdk::kEntryClass);
  return *cache.entry;
}

JavaClass Users() {
  Cached& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (!cache.users) cache.users.emplace(Sdk::kUserIdManager);
  return *cache.users;
}

JavaValue Activity() {
  Cached& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  // The activity is read from the player class once; later calls get the same one until
  // `ResetForTests` clears it.
  if (!cache.activity) cache.activity = JavaClass(fv::platform::kPlayerClass).GetStatic("currentActivity");
  return *cache.activity;
}

const char* Flag(bool value) { return value ? "True" : "False"; }

}  // namespace

std::string FormatTools::Conversion(ValueDictionary* parameters) {
  if (parameters == nullptr) return "";
  // Only keys already in the map are set during the walk; adding a new key here could disturb the
  // iteration. The text is built before `Set` replaces the value that `dateTime` points into. On a
  // second conversion the entry is already text and is left alone.
  for (const auto& entry : *parameters) {
    if (const auto* dateTime = entry.value.dateTime()) {
      parameters->Set(entry.key, fv::services::BoxedValue(fv::services::DateTimeText(*dateTime)));
    }
  }
  return parameters->ToJson();
}

// --- QNATrackSDK ---

std::shared_ptr<QNATrackSDK> QNATrackSDK::Init(const std::string& source, const std::string& version, bool isDebug) {
  // Stays empty both when the settings are missing and when they hold no Android id, so the one
  // test below covers both cases.
  std::string appId;
  if (const auto common = fv::QNSDK::Plugin::SettingLoader::CommSetting()) {
    appId = common->GetAppID(fv::QNSDK::Plugin::CommSettings::AppPlatform::Android).value_or("");
  }
  if (appId.empty()) fv::platform::Console::Info("请填入AppId后更新配置");
  auto tracker = std::make_shared<QNATrackSDK>();
  tracker->bridge().InitInstanceAndStartSDK(source, version, appId, isDebug);
  return tracker;
}

ITrackInterface& QNATrackSDK::bridge() {
  // Made without a lock, so the first call has to be over before other threads use the tracker. A
  // tracker built without `Init` gets a bridge here that was never started, and its events throw
  // from `Instance`.
  if (!_tempInterface) _tempInterface = std::make_shared<QNATrackAndroid>();
  return *_tempInterface;
}

void QNATrackSDK::TrackEvent(const std::string& eventName, ValueDictionary* parameters) {
  // Lives only until this call returns, so a bridge must not keep the pointer it is given.
  ValueDictionary empty;
  if (parameters == nullptr) parameters = &empty;
  // A value the caller has already set wins. With a null map the JSON sent holds this single key.
  if (!parameters->Contains("track_platform")) parameters->Set("track_platform", std::string(fv::platform::kEngineName));
  bridge().TrackEvent(eventName, parameters);
}

// Unlike `TrackEvent`, a null map is passed on as it is, and the Android bridge sends "" for it.
void QNATrackSDK::RegisterSuper(ValueDictionary* parameters) { bridge().RegisterSuper(parameters); }

void QNATrackSDK::GetIniUserId(UserIdListener listener) {
  if (listener) bridge().GetIniUserId(std::move(listener));
}

std::string QNATrackSDK::AnonymousId() { return bridge().AnonymousId(); }

// --- QNATrackAndroid ---

void QNATrackAndroid::InitInstanceAndStartSDK(const std::string& source, const std::string& version, const std::string& appId,
                                              bool isDebug) {
  // The options used are what the `isDebug` call returns, not the object `New` made.
  const JavaObject options(JavaObject::New(Sdk::kConfigOptions).Call("isDebug", {isDebug}));
  // Starting the same bridge again replaces the instance it held. The new one is stored before it
  // is started, and the app id reaches it only with the start call.
  _androidTrackInstance.emplace(Entry().CallStatic("getNewInstance", {Activity(), source, version, options.AsValue()}));
  _androidTrackInstance->Call("startSDKWithAppId", {appId});
}

const JavaObject& QNATrackAndroid::Instance() const {
  if (!_androidTrackInstance) throw fv::platform::JavaException("java.lang.NullPointerException", "tracker not started");
  return *_androidTrackInstance;
}

void QNATrackAndroid::RegisterSuper(ValueDictionary* parameters) {
  Instance().Call("registerSuperPropertiesForEngine", {FormatTools::Conversion(parameters)});
}

void QNATrackAndroid::TrackEvent(const std::string& eventName, ValueDictionary* parameters) {
  Instance().Call("trackEventForEngine", {eventName, "D", FormatTools::Conversion(parameters)});
}

void QNATrackAndroid::GetIniUserId(UserIdListener listener) {
  // The proxy is owned through the value passed to Java; the bridge keeps no hold on it and cannot
  // cancel the request.
  Users().CallStatic("getUserIdIni", {Activity(), JavaValue(std::make_shared<QNAAndroidCallback>(std::move(listener)))});
}

// A null reply from Java is returned as "".
std::string QNATrackAndroid::AnonymousId() { return Instance().Call("getAnonymousId").AsText().value_or(""); }

// Clears the shared cache only: bridges already started keep their own Java instance. The next
// `Entry`, `Users` or `Activity` call fetches its handle afresh.
void QNATrackAndroid::ResetForTests() {
  Cached& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.entry.reset();
  cache.users.reset();
  cache.activity.reset();
}

QNAAndroidCallback::QNAAndroidCallback(UserIdListener listener)
    : JavaProxy(std::string(Sdk::kUserIdCallback)), tempListener(std::move(listener)) {
  // The handler captures `this`, so it must not outlive the proxy. A null id reaches the listener
  // as "", which it cannot tell from an empty one.
  Bind("onResult", {JavaType::String()}, [this](const fv::platform::JavaArgs& args) {
    if (tempListener) tempListener(args[0].AsText().value_or(""));
    return JavaValue();
  });
  // The listener is not called on this path, so a caller of `GetIniUserId` must not wait for an
  // answer that is certain to come.
  Bind("onQueryDBFail", {JavaType::String()}, [](const fv::platform::JavaArgs& args) {
    fv::platform::Console::Info(args[0].AsText().value_or(""));
    return JavaValue();
  });
}

// --- QNATrackDefault ---

void QNATrackDefault::InitInstanceAndStartSDK(const std::string& source, const std::string& version, const std::string& appId,
                                              bool isDebug) {
  fv::platform::Console::Info("EditorLog：source:" + source + "，version:" + version + "，appId:" + appId +
                              "，isDebug:" + Flag(isDebug));
}

void QNATrackDefault::RegisterSuper(ValueDictionary* parameters) {
  // Converting for the log line still rewrites date-time values in the caller's map, just as the
  // Android bridge does.
  fv::platform::Console::Info("EditorLog：parameters:" + FormatTools::Conversion(parameters));
}

void QNATrackDefault::TrackEvent(const std::string& eventName, ValueDictionary* parameters) {
  fv::platform::Console::Info("EditorLog：eventName:" + eventName + "，parameters:" + FormatTools::Conversion(parameters));
}

void QNATrackDefault::GetIniUserId(UserIdListener listener) {
  // The listener runs inside this call, before it returns, so a caller must be ready for the
  // answer by then.
  if (listener) listener("123");
}

}  // namespace CorvinaGames::SDK::Track
