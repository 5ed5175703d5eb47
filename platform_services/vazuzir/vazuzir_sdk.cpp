/*
 * Offers the account SDK's init and share calls and brings the native answers back to C++
 * callbacks. Calls go from VAZUzirSDK to the IPlatformAPI object, which Init creates, and from
 * there to the Java entry object. Answers arrive at listener proxies, which copy the arguments and
 * queue a step on the main thread; the step logs, parses the JSON and calls the callback. Init
 * must have accepted its parameters before a share call can go through. Account callbacks live on
 * the VAZUzirSDK instance, while a share callback lives in its own listener.
 */
#include "platform_services/vazuzir/vazuzir_sdk.h"

#include <utility>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/common/facade_resets.h"
#include "sdk_core/loom/loom_util.h"

namespace VAZUzir::SDK {
namespace {

using fv::platform::JavaArgs;
using fv::platform::JavaClass;
using fv::platform::JavaObject;
using fv::platform::JavaType;
using fv::platform::JavaValue;
using fv::QNSDK::Util::LoomUtil;
using Sdk = fv::platform::SimulatedAccountSdk;  // the native SDK's Java names

constexpr const char* kInitParamError =
    "VAZUzirSDK Init param error, it is null or empty, please click Corvina中台SDK>统一配置 fix it";

// The two are made at different times: instance on the first Instance() call, platform by an Init
// with usable parameters. Callbacks can therefore be set on the instance before Init.
struct FacadeState {
  std::unique_ptr<VAZUzirSDK> instance;
  std::unique_ptr<IPlatformAPI> platform;
};

FacadeState& State() {
  static FacadeState state;  // main thread
  static const bool s_Reset = fv::services::FacadeResets::Register("VAZUzirSDK", [] { VAZUzirSDK::ResetForTests(); });
  (void)s_Reset;
  return state;
}

bool Missing(const Text& text) { return !text || text->empty(); }
const char* Flag(bool value) { return value ? "True" : "False"; }
// Keeps a null text apart from an empty one: null becomes a default JavaValue, "" becomes a text
// value.
JavaValue TextValue(const Text& text) { return text ? JavaValue(*text) : JavaValue(); }

void NotInit() { fv::platform::Console::Error(VAZUzirSDK::kNotInit); }

// --- result steps (main thread, in the action queue's step) ---

struct FlagResult {
  // This is both the Java method name that the listener binds and the key of the row, so it must
  // match the Java interface exactly.
  const char* method;
  const char* line;
  FlagCallback VAZUzirSDK::*target;
  // Put in front of the raw error text when the native side reports failure without a readable
  // error.
  const char* errorPrefix;
};
const FlagResult kFlagResults[] = {
    {"onInitResult", "初始化回调: ", &VAZUzirSDK::onInitResult, "初始化回调JSON错误"},
    {"onLogoutResult", "登出回调: ", &VAZUzirSDK::onLogoutResult, "登出回调JSON错误"},
    {"onFinishRewardServerResult", "奖励服务器结果回调: ", &VAZUzirSDK::onFinishRewardServerResult,
     "奖励服务器回调JSON错误"},
};

struct UserResult {
  const char* method;
  const char* line;
  UserCallback VAZUzirSDK::*target;
  const char* errorPrefix;
  bool userWithError;  // bind and unbind hand on the user as read, even with an error
};
// The rows are captured by reference in handlers and queued steps, which works because the tables
// live as long as the program.
const UserResult kUserResults[] = {
    {"onSignInResult", "登录回调: ", &VAZUzirSDK::onAuthResult, "登录回调JSON错误 ", false},
    {"onBindResult", "绑定回调: ", &VAZUzirSDK::onBindResult, "绑定回调JSON错误 ", true},
    {"onUnbindResult", "解绑回调: ", &VAZUzirSDK::onUnBindResult, "解绑回调JSON错误 ", true},
};

// The native result is passed on unchanged beside a valid error, so true with an error is possible
// here; OnFlag in the message bridges reports false in that case.
void FlagStep(const FlagResult& kind, bool result, const Text& errorText) {
  LogUtil::Logger().I({kind.line, Flag(result), " error:", errorText});
  const FlagCallback& target = VAZUzirSDK::Instance().*kind.target;
  if (!target) return;
  // A null, empty or unreadable error text gives no record, which the next test treats like an
  // invalid error.
  const std::optional<ErrorInfo> error = ErrorInfo::FromJson(errorText);
  if (ErrorInfo::IsValid(error)) {
    target(result, error->ToError());
  } else if (result) {
    target(true, std::nullopt);
  } else {
    // For init with result false and error text "oops" the message is "初始化回调JSON错误oops"; a null
    // text adds nothing after the prefix.
    target(false, AuthError(AuthErrorType::VAZUzirSDKError, 1, kind.errorPrefix + errorText.value_or("")));
  }
}

// The two texts are parsed independently: msg is the user, errorText the error. A valid error
// decides first, then a valid user, and with neither the callback gets a code-1 error.
void UserStep(const UserResult& kind, const Text& msg, const Text& errorText) {
  LogUtil::Logger().I({kind.line, msg, " error:", errorText});
  const UserCallback& target = VAZUzirSDK::Instance().*kind.target;
  if (!target) return;
  const MaybeUser user = UserInfo::FromJson(msg);
  const std::optional<ErrorInfo> error = ErrorInfo::FromJson(errorText);
  if (ErrorInfo::IsValid(error)) {
    // The user is not checked for validity here. With a valid error and msg {"appUserId":""}, bind
    // hands on a user with an empty id, while sign-in hands on nullopt.
    target(kind.userWithError ? user : std::nullopt, error->ToError());
  } else if (UserInfo::IsValid(user)) {
    target(user, std::nullopt);
  } else {
    // Both raw texts go into the message for diagnosis: a sign-in with msg {} and a null error
    // gives "登录回调JSON错误 {} | ".
    target(std::nullopt, AuthError(AuthErrorType::VAZUzirSDKError, 1,
                                   kind.errorPrefix + msg.value_or("") + " | " + errorText.value_or("")));
  }
}

void CloseUIStep(const Text& userInfoJson) {
  LogUtil::Logger().I({"UI关闭回调: ", userInfoJson});
  const auto& target = VAZUzirUIManager::onUIClosed;
  if (!target) return;
  const MaybeUser user = UserInfo::FromJson(userInfoJson);
  // Runs the callback even without a valid user, so closing the UI is reported either way.
  target(UserInfo::IsValid(user) ? user : std::nullopt);
}

// --- share steps ---

struct ShareResult {
  const char* method;
  ShareState state;
  // Decides two things that must agree: whether the Java method is bound with a second, text
  // parameter, and whether the step reads an error.
  bool hasError;
};
const ShareResult kShareResults[] = {
    {"onStart", ShareState::start, false},
    {"onResult", ShareState::complete, false},
    {"onError", ShareState::error, true},
    {"onCancel", ShareState::cancel, false},
};

// Holding the listener by shared pointer keeps the callback alive while it runs, even if the
// native side has already let go of the listener.
void ShareStep(const std::shared_ptr<VAZUzirSDKShareListener>& listener, const ShareResult& kind, int platform,
               const Text& errorText) {
  const std::string number = std::to_string(platform);
  if (kind.hasError) {
    LogUtil::Logger().I({"分享回调: ", kind.method, " ", number, " error:", errorText});
  } else {
    LogUtil::Logger().I({"分享回调: ", kind.method, " ", number});
  }
  const ShareResultCallback& callback = listener->callback();
  if (!callback) return;
  MaybeError error;
  if (kind.hasError) {
    const std::optional<ErrorInfo> info = ErrorInfo::FromJson(errorText);
    // An unreadable error text leaves the error empty, but the state is still error, so receivers
    // should test the state.
    if (ErrorInfo::IsValid(info)) error = info->ToError();
  }
  callback(static_cast<LoginPlatform>(platform), kind.state, std::move(error));
}

// --- the Android bridge's class-wide state (main thread) ---

struct AndroidCache {
  // Members are filled on first use by the functions below and then reused until ResetForTests.
  std::shared_ptr<VAZUzirSDKJsonListener> listener;
  std::optional<JavaClass> entryClass;
  std::optional<JavaObject> entry;
  std::optional<JavaValue> activity;
};
AndroidCache& Android() {
  static AndroidCache cache;
  return cache;
}

JavaObject& Entry() {
  AndroidCache& cache = Android();
  if (!cache.entryClass) cache.entryClass.emplace(Sdk::kEntryClass);
  // The class must be there first, because getInstance is called on it. The entry object is
  // fetched once and shared by all native calls.
  if (!cache.entry) cache.entry.emplace(cache.entryClass->CallStatic("getInstance"));
  return *cache.entry;
}

const JavaValue& Activity() {
  AndroidCache& cache = Android();
  // The activity is read once; a later change of currentActivity is not seen until the cache is
  // reset.
  if (!cache.activity) cache.activity = JavaClass(fv::platform::kPlayerClass).GetStatic("currentActivity");
  return *cache.activity;
}

const std::shared_ptr<VAZUzirSDKJsonListener>& JsonListener() {
  AndroidCache& cache = Android();
  // One listener serves every init. It holds no callback itself: its steps look up the target on
  // VAZUzirSDK when they run.
  if (!cache.listener) cache.listener = std::make_shared<VAZUzirSDKJsonListener>();
  return cache.listener;
}

}  // namespace

// --- VAZUzirSDK ---

VAZUzirSDK& VAZUzirSDK::Instance() {
  FacadeState& state = State();
  if (!state.instance) {
    // Runs before the instance exists. The listeners queue their steps through LoomUtil, and
    // VAZUzirSDK::Init passes through here before it calls the native side.
    LoomUtil::Initialize();
    state.instance = std::make_unique<VAZUzirSDK>();
  }
  return *state.instance;
}

void VAZUzirSDK::Init(bool isDebug, FlagCallback resultCallback) {
  const std::shared_ptr<LoginSetting> setting = LoginSetting::Load();
  if (!setting) {
    // A missing asset is passed on as null texts, so it ends in the same 8001 error as empty
    // parameters.
    Init(std::nullopt, std::nullopt, isDebug, std::move(resultCallback));
    return;
  }
  Init(setting->appIdAndroid, setting->appSecretAndroid, isDebug, std::move(resultCallback));
}

void VAZUzirSDK::Init(const Text& appId, const Text& appSecret, bool isDebug, FlagCallback resultCallback) {
  if (Missing(appId) || Missing(appSecret)) {
    // Reported directly, within the call, and not through onInitResult. The stored callback, the
    // platform and the log switch stay as they were.
    if (resultCallback) resultCallback(false, AuthError(AuthErrorType::VAZUzirSDKError, 8001, kInitParamError));
    return;
  }
  FacadeState& state = State();
  // A second Init keeps the existing platform object but still replaces the callback and calls the
  // native init again.
  if (!state.platform) state.platform = std::make_unique<VAZUzirAndroid>();
  LogUtil::SetDebug(isDebug);
  // Stored before the native call, because FlagStep looks up onInitResult when the answer is
  // handled.
  Instance().onInitResult = std::move(resultCallback);
  state.platform->Init(*appId, *appSecret, isDebug);
}

void VAZUzirSDK::Share(LoginPlatform platform, const Text& content, const Text& url, ShareResultCallback resultCallback) {
  IPlatformAPI* api = PlatformAPI();
  // Without an accepted Init the result callback is dropped uncalled; only the console error tells
  // of it.
  if (!api) return NotInit();
  api->Share(platform, content, url, std::move(resultCallback));
}

bool VAZUzirSDK::CanShareMessage(LoginPlatform platform) {
  IPlatformAPI* api = PlatformAPI();
  if (!api) {
    NotInit();
    // False can thus mean either that Init is missing or that the native SDK cannot share to this
    // platform.
    return false;
  }
  return api->CanShareMessage(platform);
}

void VAZUzirSDK::ShareMessage(LoginPlatform platform, const Text& url, ShareResultCallback resultCallback) {
  IPlatformAPI* api = PlatformAPI();
  if (!api) return NotInit();
  api->ShareMessage(platform, url, std::move(resultCallback));
}

// Null until an Init has passed its parameter check.
IPlatformAPI* VAZUzirSDK::PlatformAPI() { return State().platform.get(); }

void VAZUzirSDK::ResetForTests() {
  FacadeState& state = State();
  // Destroying the instance drops the callbacks stored on it. Those of VAZUzirUIManager are static
  // and have to be cleared separately below.
  state.instance.reset();
  state.platform.reset();
  LogUtil::SetDebug(false);
  VAZUzirUIManager::onUIClosed = nullptr;
  VAZUzirUIManager::onRevokeUIAction = nullptr;
  VAZUzirAndroid::ResetForTests();
}

// --- VAZUzirAndroid ---

void VAZUzirAndroid::Init(const std::string& appId, const std::string& appSecret, bool isDebug) {
  // Returns without a result; the outcome comes later through the listener's onInitResult.
  Entry().Call("init", {Activity(), appId, JavaValue::Secret(appSecret), isDebug, JavaValue(JsonListener())});
}

void VAZUzirAndroid::Share(LoginPlatform platform, const Text& content, const Text& url,
                           ShareResultCallback resultCallback) {
  // Each share gets a new listener holding its own callback, so the answers of overlapping shares
  // cannot be mixed up.
  auto listener = std::make_shared<VAZUzirSDKShareListener>(std::move(resultCallback));
  Entry().Call("share", {Activity(), static_cast<int>(platform), TextValue(content), TextValue(url), JavaValue(listener)});
}

bool VAZUzirAndroid::CanShareMessage(LoginPlatform platform) {
  // Answered at once through the return value, so no listener is needed.
  return Entry().Call("canShareMessage", {Activity(), static_cast<int>(platform)}).AsBool();
}

void VAZUzirAndroid::ShareMessage(LoginPlatform platform, const Text& url, ShareResultCallback resultCallback) {
  auto listener = std::make_shared<VAZUzirSDKShareListener>(std::move(resultCallback));
  Entry().Call("shareMessage", {Activity(), static_cast<int>(platform), TextValue(url), JavaValue(listener)});
}

// Assigning an empty cache drops all four entries together, so an entry object is never left
// paired with an older class.
void VAZUzirAndroid::ResetForTests() { Android() = AndroidCache(); }

// --- the listener proxies: capture, post, nothing else ---

VAZUzirSDKJsonListener::VAZUzirSDKJsonListener() : JavaProxy(std::string(Sdk::kJsonListener)) {
  for (const FlagResult& kind : kFlagResults) {
    Bind(kind.method, {JavaType::Boolean(), JavaType::String()}, [&kind](const JavaArgs& args) {
      // Arguments are copied out as C++ values before queuing, since the step runs after this
      // handler has returned.
      LoomUtil::QueueOnMainThread([&kind, result = args[0].AsBool(), error = args[1].AsText()] {
        FlagStep(kind, result, error);
      });
      return JavaValue();
    });
  }
  for (const UserResult& kind : kUserResults) {
    Bind(kind.method, {JavaType::String(), JavaType::String()}, [&kind](const JavaArgs& args) {
      LoomUtil::QueueOnMainThread([&kind, msg = args[0].AsText(), error = args[1].AsText()] {
        UserStep(kind, msg, error);
      });
      return JavaValue();
    });
  }
  Bind("onCloseUIResult", {JavaType::String()}, [](const JavaArgs& args) {
    LoomUtil::QueueOnMainThread([json = args[0].AsText()] { CloseUIStep(json); });
    return JavaValue();
  });
}

VAZUzirSDKShareListener::VAZUzirSDKShareListener(ShareResultCallback callback)
    : JavaProxy(std::string(Sdk::kShareListener)), m_Callback(std::move(callback)) {
  for (const ShareResult& kind : kShareResults) {
    std::vector<JavaType> params{JavaType::Int()};
    if (kind.hasError) params.push_back(JavaType::String());
    // The handler is stored in the listener itself, so it captures a plain this; a shared pointer
    // there would make the listener own itself and never be freed. Taking shared_from_this on each
    // call requires the listener to be made with make_shared, as Share and ShareMessage do.
    Bind(kind.method, std::move(params), [this, &kind](const JavaArgs& args) {
      // The SDK keeps the listener while it may answer; the step keeps it until it ran.
      auto self = std::static_pointer_cast<VAZUzirSDKShareListener>(shared_from_this());
      // The second argument is read only for onError, because the other methods are bound with the
      // platform number alone.
      LoomUtil::QueueOnMainThread([self, &kind, platform = args[0].AsInt(),
                                   error = kind.hasError ? args[1].AsText() : Text()] {
        ShareStep(self, kind, platform, error);
      });
      return JavaValue();
    });
  }
}

}  // namespace VAZUzir::SDK
