#pragma once
// The account SDK's records: the result enumerations, the error handed to every result
// callback (`AuthError`), the wire records of the native JSON texts (`ErrorInfo`,
// `UserInfo`, the message bridges' `JsonMessage`, `RevokeJsonMessage`, `ShareJsonMessage`),
// the settings asset "VAZUzirSettingAsset" (`LoginSetting`), the SDK logger (`LogUtil`) and
// the account interface's two callbacks (`VAZUzirUIManager`).
//
// Wire records are read by the JSON object mapper's rules: a value of the wrong kind keeps
// the member's default and is not an error. A text that is empty, not JSON, nested past
// the mapper's depth limit or not a JSON object is no record (nullopt).
//
// `ErrorInfo` starts at code -99, so an error object without "code" is no error. A type
// name matches `AuthErrorType` ignoring letter case; any other name is `unknown` (-1).
//
// Threads: records are plain data. `LogUtil::Logger` from any thread; the callbacks of
// `VAZUzirUIManager` on the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/serialization/json_object_mapper.h"
#include "sdk_core/settings/comm_setting.h"
#include "sdk_core/util/sdk_log.h"

namespace VAZUzir::SDK {

using Text = std::optional<std::string>;

enum class AuthErrorType : int {
  unknown = -1,
  none = 0,
  FacebookError = 1,
  LineError = 2,
  TwitterError = 3,
  AppleError = 4,
  VAZUzirSDKError = 5,
  NSURLError = 6,
};

// Platform numbers that name no member stay as numbers (a cast, not a lookup).
enum class LoginPlatform : int {
  Apple = 0,
  Facebook = 1,
  Line = 2,
  Twitter = 3,
  Google = 4,
  GoogleGameCenter = 5,
  AppleGameCenter = 6,
  Guest = 9,
};

enum class ShareState : int { start = 0, complete = 1, cancel = 2, error = 3 };

// "start", "complete", "cancel", "error"; the number for any other value.
std::string ToString(ShareState state);
// The member whose name matches `name` ignoring ASCII case; `unknown` for none (and null).
AuthErrorType ParseAuthErrorType(const Text& name);

class AuthError {
 public:
  AuthError() = default;
  AuthError(AuthErrorType type, std::int32_t code, std::string message);
  AuthError(const Text& type, std::int32_t code, std::string message);

  AuthErrorType ErrorType = AuthErrorType::none;
  std::int32_t ErrorCode = 0;
  std::string ErrorMsg;

  // {"ErrorType":<int>,"ErrorCode":<int>,"ErrorMsg":"..."}, through the JSON object mapper.
  std::string ToString() const;
  bool operator==(const AuthError&) const = default;
};

constexpr auto JsonMembersOf(std::type_identity<AuthError>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("ErrorType", &AuthError::ErrorType),
                                   JsonField("ErrorCode", &AuthError::ErrorCode),
                                   JsonField("ErrorMsg", &AuthError::ErrorMsg));
}

using MaybeError = std::optional<AuthError>;

struct ErrorInfo {
  static constexpr std::int32_t kNoCode = -99;

  std::string type;
  std::string message;
  std::int32_t code = kNoCode;

  bool IsValid() const { return code != kNoCode && !type.empty(); }
  static bool IsValid(const std::optional<ErrorInfo>& info) { return info && info->IsValid(); }
  AuthError ToError() const { return AuthError(Text(type), code, message); }
  static std::optional<ErrorInfo> FromJson(const Text& json);
  std::string ToString() const;
};

constexpr auto JsonMembersOf(std::type_identity<ErrorInfo>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("type", &ErrorInfo::type), JsonField("message", &ErrorInfo::message),
                                   JsonField("code", &ErrorInfo::code));
}

struct UserInfo {
  std::string appUserId;

  bool IsValid() const { return !appUserId.empty(); }
  static bool IsValid(const std::optional<UserInfo>& user) { return user && user->IsValid(); }
  static std::optional<UserInfo> FromJson(const Text& json);
  bool operator==(const UserInfo&) const = default;
};

constexpr auto JsonMembersOf(std::type_identity<UserInfo>) {
  return fv::platform::JsonMembers(fv::platform::JsonField("appUserId", &UserInfo::appUserId));
}

using MaybeUser = std::optional<UserInfo>;

struct JsonMessage {
  bool initResultFlag = false;
  bool logOutFlag = false;
  bool finishRewardFlag = false;
  std::optional<UserInfo> user;
  std::optional<SDK::ErrorInfo> error;

  // The error only when valid; the user only when valid.
  std::optional<SDK::ErrorInfo> ErrorInfo() const;
  MaybeUser User() const;
  static std::optional<JsonMessage> FromJson(const Text& json);
};

constexpr auto JsonMembersOf(std::type_identity<JsonMessage>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(
      JsonField("initResultFlag", &JsonMessage::initResultFlag), JsonField("logOutFlag", &JsonMessage::logOutFlag),
      JsonField("finishRewardFlag", &JsonMessage::finishRewardFlag), JsonField("user", &JsonMessage::user),
      JsonField("error", &JsonMessage::error));
}

struct RevokeJsonMessage {
  bool revokeFlag = false;
  std::optional<std::vector<int>> platforms;
  std::optional<UserInfo> user;
  std::optional<SDK::ErrorInfo> error;
  bool revokePlatformFlag = false;

  // "platforms" as platforms, in order; nothing when missing or empty.
  std::optional<std::vector<LoginPlatform>> FailedPlatforms() const;
  std::optional<SDK::ErrorInfo> ErrorInfo() const;
  MaybeUser User() const;
  static std::optional<RevokeJsonMessage> FromJson(const Text& json);
};

constexpr auto JsonMembersOf(std::type_identity<RevokeJsonMessage>) {
  using fv::platform::JsonField;
  using R = RevokeJsonMessage;
  return fv::platform::JsonMembers(JsonField("revokeFlag", &R::revokeFlag), JsonField("platforms", &R::platforms),
                                   JsonField("user", &R::user), JsonField("error", &R::error),
                                   JsonField("revokePlatformFlag", &R::revokePlatformFlag));
}

struct ShareJsonMessage {
  int platform = 0;
  std::optional<SDK::ErrorInfo> error;

  LoginPlatform Platform() const { return static_cast<LoginPlatform>(platform); }
  std::optional<SDK::ErrorInfo> ErrorInfo() const;
  static std::optional<ShareJsonMessage> FromJson(const Text& json);
};

constexpr auto JsonMembersOf(std::type_identity<ShareJsonMessage>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("platform", &ShareJsonMessage::platform),
                                   JsonField("error", &ShareJsonMessage::error));
}

// --- the settings asset ---

struct LoginSettingAndroid {
  bool FaceBookEnable = false;
  bool TwitterEnable = false;
  bool LineEnable = false;
  bool GoogleEnable = false;
  bool GoogleGameCenterEnable = false;
  bool GuestButtonEnable = false;
};
struct LoginSettingIOS {
  bool FaceBookEnable = false;
  bool TwitterEnable = false;
  bool LineEnable = false;
  bool AppleGameCenterEnable = false;
  bool GuestButtonEnable = false;
};
struct LoginSettingWebGL {
  bool FaceBookEnable = false;
  bool GoogleEnable = false;
};

// Only `appIdAndroid` and `appSecretAndroid` are read by the game; the secret goes to the
// native "init" alone.
class LoginSetting : public fv::QNSDK::Plugin::CommSettings::BaseSetting {
 public:
  static constexpr std::string_view AssetName = "VAZUzirSettingAsset";
  static const fv::QNSDK::Plugin::TypeInfo& StaticType();
  const fv::QNSDK::Plugin::TypeInfo& GetType() const override { return StaticType(); }
  fv::platform::JsonReadResult ReadFields(const nlohmann::json& fields) override;
  // The asset by name, or null when there is none (no line: a missing asset is reported
  // to the init callback).
  static std::shared_ptr<LoginSetting> Load();

  std::string appIdAndroid;
  std::string appSecretAndroid;
  std::string appIdIos;
  std::string appSecretIos;
  std::string appIdWebGL;
  std::string appSecretWebGL;
  std::string GoogleWebClientId;
  std::string GoogleGameServicesProjectId;
  std::string FacebookAppId;
  std::string FacebookAppName;
  std::string FacebookClientToken;
  std::string LineChannelId;
  std::string TwitterAppKey;
  std::string TwitterAppSecret;
  LoginSettingAndroid android;
  LoginSettingIOS ios;
  LoginSettingWebGL WebGL;
};

// --- logging and the account interface's callbacks ---

class LogUtil {
 public:
  // "[QuilSDK VAZUzir FernVale] ", off until `SetDebug(true)`.
  static fv::QNSDK::Plugin::SDKLog& Logger();
  static void SetDebug(bool flag) { Logger().SetLogEnable(flag); }
};

class VAZUzirUIManager {
 public:
  static inline std::function<void(MaybeUser)> onUIClosed;
  static inline std::function<void(bool, MaybeUser, MaybeError)> onRevokeUIAction;
};

}  // namespace VAZUzir::SDK
