/*
 * Turns named messages with JSON text into calls of the callbacks held by VAZUzirSDK,
 * VAZUzirUIManager and QNAShareMessageBridge. Account names are matched against two tables, whose
 * rows say which callback to call and which fallback errors to use; the remaining names have
 * handlers or branches of their own. Apart from the UI-close handler, a handler logs the text,
 * stops if its callback is unset, and only then parses. A name that nothing here matches goes on
 * to Component::OnMessage. VAZUzirMessageBridge::Init has to run before instance() returns the
 * bridge.
 */
#include "platform_services/vazuzir/message_bridges.h"

#include <optional>
#include <utility>

#include "platform/core/scene_object.h"
#include "platform_services/common/facade_resets.h"
#include "platform_services/vazuzir/vazuzir_sdk.h"

namespace VAZUzir::SDK {
namespace {

// One row per yes/no result. The member pointers pick the flag to read and the callback to call,
// so OnFlag serves all rows and a new result of this kind needs only a row.
struct FlagMessage {
  const char* method;
  const char* prefix;
  bool JsonMessage::*flag;
  FlagCallback VAZUzirSDK::*target;
  const char* unknownError;  // code 0
  const char* emptyError;    // code 1
};
// The typo in the logout text is the SDK's own.
const FlagMessage kFlagMessages[] = {
    {"onInitResult", "收到初始化回调：", &JsonMessage::initResultFlag, &VAZUzirSDK::onInitResult, "初始化出现未知错误",
     "初始化json为空"},
    {"onLogoutResult", "收到退出登录回调：", &JsonMessage::logOutFlag, &VAZUzirSDK::onLogoutResult,
     "推出登录出现未知错误", "退出登录json为空"},
    {"onFinishRewardServerResult", "发放奖励服务器结果：", &JsonMessage::finishRewardFlag,
     &VAZUzirSDK::onFinishRewardServerResult, "发放奖励服务器出现未知错误", "发放奖励服务器json为空"},
};

// As FlagMessage, but success is shown by a valid user in the message, so there is no flag to
// name.
struct UserMessage {
  const char* method;
  const char* prefix;
  UserCallback VAZUzirSDK::*target;
  const char* unknownError;
  const char* emptyError;
};
const UserMessage kUserMessages[] = {
    {"onSignInResult", "收到登录回调：", &VAZUzirSDK::onAuthResult, "登录结果出现未知错误", "登录结果json为空"},
    {"onBindResult", "收到绑定回调：", &VAZUzirSDK::onBindResult, "绑定结果出现未知错误", "绑定结果json为空"},
    {"onUnbindResult", "收到解绑回调：", &VAZUzirSDK::onUnBindResult, "解绑结果出现未知错误", "解绑结果json为空"},
};

// For errors made here and not read from a message: code 1 stands for a text that gave no record,
// code 0 for a record with neither success nor a valid error.
AuthError SdkError(int code, const char* text) { return AuthError(AuthErrorType::VAZUzirSDKError, code, text); }

// Callers pass the result of an ErrorInfo() method, which has already dropped invalid errors, so
// presence alone decides.
MaybeError ErrorOf(const std::optional<ErrorInfo>& valid) {
  return valid ? MaybeError(valid->ToError()) : std::nullopt;
}

void Line(const char* prefix, std::string_view text) { LogUtil::Logger().I({prefix, text}); }

// A valid error wins over the flag: {"initResultFlag":true,"error":{"type":"LineError","code":7}}
// reports false with code 7. Without "code" or "type" the error is dropped and the flag decides.
void OnFlag(const FlagMessage& kind, std::string_view text) {
  Line(kind.prefix, text);
  const FlagCallback& target = VAZUzirSDK::Instance().*kind.target;
  if (!target) return;
  const std::optional<JsonMessage> message = JsonMessage::FromJson(std::string(text));
  if (!message) return target(false, SdkError(1, kind.emptyError));
  if (const auto error = message->ErrorInfo()) return target(false, error->ToError());
  // Flags default to false, so the text {} falls through to the code-0 error.
  if ((*message).*kind.flag) return target(true, std::nullopt);
  target(false, SdkError(0, kind.unknownError));
}

// Ends in the same order as OnFlag: no record, valid error, success, unknown.
void OnUser(const UserMessage& kind, std::string_view text) {
  Line(kind.prefix, text);
  const UserCallback& target = VAZUzirSDK::Instance().*kind.target;
  if (!target) return;
  const std::optional<JsonMessage> message = JsonMessage::FromJson(std::string(text));
  if (!message) return target(std::nullopt, SdkError(1, kind.emptyError));
  // A valid user goes along with the error here, so a receiver must look at the error before
  // taking a user as success.
  if (const auto error = message->ErrorInfo()) return target(message->User(), error->ToError());
  if (auto user = message->User()) return target(std::move(user), std::nullopt);
  target(std::nullopt, SdkError(0, kind.unknownError));
}

void OnCloseUI(std::string_view text) {
  Line("UI关闭回调：", text);
  // Parsed before the callback is checked, so an unreadable text writes its error line even when
  // nobody listens.
  const std::optional<JsonMessage> message = JsonMessage::FromJson(std::string(text));
  if (!message) {
    LogUtil::Logger().E("UI关闭回调：json为空");
    return;
  }
  // The callback also runs when the message has no valid user; it then gets nullopt.
  if (VAZUzirUIManager::onUIClosed) VAZUzirUIManager::onUIClosed(message->User());
}

void OnRevoke(std::string_view text) {
  Line("一键注销结果：", text);
  const auto& target = VAZUzirSDK::Instance().onRevokeResult;
  if (!target) return;
  const std::optional<RevokeJsonMessage> message = RevokeJsonMessage::FromJson(std::string(text));
  if (!message) return target(false, std::nullopt, std::nullopt, SdkError(1, "一键注销回调json为空"));
  // The flag is handed on as read and is not forced to false by an error, unlike in OnFlag. A
  // receiver can get true, a list of failed platforms and an error together.
  target(message->revokeFlag, message->FailedPlatforms(), message->User(), ErrorOf(message->ErrorInfo()));
}

void OnRevokePlatform(std::string_view text) {
  Line("注销单一平台结果：", text);
  const auto& target = VAZUzirSDK::Instance().onRevokePlatformResult;
  if (!target) return;
  const std::optional<RevokeJsonMessage> message = RevokeJsonMessage::FromJson(std::string(text));
  if (!message) return target(false, std::nullopt, SdkError(1, "注销单一平台回调json为空"));
  // Reads revokePlatformFlag, not revokeFlag; a message that sets only the latter arrives here as
  // false.
  target(message->revokePlatformFlag, message->User(), ErrorOf(message->ErrorInfo()));
}

void OnRevokeUI(std::string_view text) {
  Line("注销UI结果：", text);
  const auto& target = VAZUzirUIManager::onRevokeUIAction;
  if (!target) return;
  const std::optional<RevokeJsonMessage> message = RevokeJsonMessage::FromJson(std::string(text));
  if (!message) return target(false, std::nullopt, SdkError(1, "注销UI回调json为空"));
  // Uses revokeFlag, the same field as the full revocation.
  target(message->revokeFlag, message->User(), ErrorOf(message->ErrorInfo()));
}

// The account messages both bridges share; false for any other name.
bool AccountMessage(std::string_view method, std::string_view text) {
  // Names are compared exactly, including letter case.
  for (const FlagMessage& kind : kFlagMessages) {
    if (method == kind.method) {
      OnFlag(kind, text);
      return true;
    }
  }
  for (const UserMessage& kind : kUserMessages) {
    if (method == kind.method) {
      OnUser(kind, text);
      return true;
    }
  }
  return false;
}

struct BridgeState {
  fv::platform::Ref<VAZUzirMessageBridge> instance;
};
BridgeState& Bridge() {
  static BridgeState state;  // main thread
  // Registered once, on the first call of Bridge().
  static const bool s_Reset =
      fv::services::FacadeResets::Register("VAZUzirMessageBridge", [] { VAZUzirMessageBridge::ResetForTests(); });
  (void)s_Reset;
  return state;
}

}  // namespace

void VAZUzirMessageBridge::Init() {
  // A repeated call finds the object by name and adds no second pair of components; it only
  // fetches the bridge again.
  fv::platform::SceneObject* object = fv::platform::SceneObject::Find(kObjectName);
  if (object == nullptr) {
    object = fv::platform::SceneObject::Create(std::string(kObjectName));
    object->AddComponent<VAZUzirMessageBridge>();
    object->AddComponent<QNAShareMessageBridge>();
    fv::platform::SceneObject::DontDestroyOnLoad(object);
  }
  Bridge().instance = object->GetComponent<VAZUzirMessageBridge>();
}

VAZUzirMessageBridge* VAZUzirMessageBridge::instance() { return Bridge().instance.Get(); }

bool VAZUzirMessageBridge::OnMessage(std::string_view method, std::string_view text) {
  // Shared names are tried first, so a name in the tables never reaches the branches below.
  if (AccountMessage(method, text)) return true;
  if (method == "onCloseUIResult") {
    OnCloseUI(text);
  } else if (method == "onRevokeResult") {
    OnRevoke(text);
  } else if (method == "onRevokePlatformResult") {
    OnRevokePlatform(text);
  } else if (method == "onRevokeUIResult") {
    OnRevokeUI(text);
  } else if (method == "Xcode2EngineLog") {
    // An empty log text writes nothing but still counts as handled.
    if (!text.empty()) LogUtil::Logger().I(text);
  } else if (method == "Xcode2EngineWarningLog") {
    if (!text.empty()) LogUtil::Logger().W(text);
  } else if (method == "Xcode2EngineErrorLog") {
    if (!text.empty()) LogUtil::Logger().E(text);
  } else {
    return Component::OnMessage(method, text);
  }
  return true;
}

void VAZUzirMessageBridge::ResetForTests() {
  // Drops the reference only. The scene object is not destroyed here, so a later Init can still
  // find it by name.
  Bridge().instance = nullptr;
  QNAShareMessageBridge::onShareResultCallback = nullptr;
}

void WebGLAPIMessageBridge::Init() {
  // Unlike the other Init, no reference is kept, so an existing object leaves nothing to do.
  if (fv::platform::SceneObject::Find(kObjectName) != nullptr) return;
  fv::platform::SceneObject* object = fv::platform::SceneObject::Create(std::string(kObjectName));
  object->AddComponent<WebGLAPIMessageBridge>();
  fv::platform::SceneObject::DontDestroyOnLoad(object);
}

bool WebGLAPIMessageBridge::OnMessage(std::string_view method, std::string_view text) {
  return AccountMessage(method, text) || Component::OnMessage(method, text);
}

bool QNAShareMessageBridge::OnMessage(std::string_view method, std::string_view text) {
  struct ShareMessage {
    const char* method;
    ShareState state;
  };
  // The state comes from the message name alone; the JSON adds the platform and the error.
  static constexpr ShareMessage kShareMessages[] = {{"onShareStart", ShareState::start},
                                                    {"onShareComplete", ShareState::complete},
                                                    {"onShareCancel", ShareState::cancel},
                                                    {"onShareFailure", ShareState::error}};
  for (const ShareMessage& kind : kShareMessages) {
    if (method != kind.method) continue;
    LogUtil::Logger().I({"分享回调:  ", text, ", State: ", ToString(kind.state)});
    // Returns before parsing, so with no callback a bad text writes no error line.
    if (!onShareResultCallback) return true;
    const std::optional<ShareJsonMessage> message = ShareJsonMessage::FromJson(std::string(text));
    if (!message) {
      LogUtil::Logger().E("分享回调：json为空");
      return true;
    }
    // A text of {} passes platform 0, which is Apple, and no error, even for onShareFailure.
    // Receivers should judge failure by the state.
    onShareResultCallback(message->Platform(), kind.state, ErrorOf(message->ErrorInfo()));
    return true;
  }
  return Component::OnMessage(method, text);
}

}  // namespace VAZUzir::SDK
