/*
 * Reads the account SDK's JSON texts and settings asset into plain records, and writes errors back
 * as JSON. Each FromJson goes through ReadRecord, which fills a record using the JsonMembersOf
 * list of its type; the accessors then hide errors and users that are present but not valid.
 * LoginSetting::Load finds the asset, checks its class name and reads its fields through the same
 * mapper. The logger returned at the end is one shared object, so switching it on or off affects
 * its users everywhere.
 */
#include "platform_services/vazuzir/vazuzir_records.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/engine_name.h"

namespace VAZUzir::SDK {

using fv::platform::JsonField;
using fv::platform::JsonMembers;
using fv::platform::JsonObjectMapper;

// The strings are the keys in the stored settings and the pointers say where each value goes, so a
// member can be renamed freely but its key cannot. The return type is deduced, so the definition
// must come before code that uses it.
constexpr auto JsonMembersOf(std::type_identity<LoginSettingAndroid>) {
  using A = LoginSettingAndroid;
  return JsonMembers(JsonField("FaceBookEnable", &A::FaceBookEnable), JsonField("TwitterEnable", &A::TwitterEnable),
                     JsonField("LineEnable", &A::LineEnable), JsonField("GoogleEnable", &A::GoogleEnable),
                     JsonField("GoogleGameCenterEnable", &A::GoogleGameCenterEnable),
                     JsonField("GuestButtonEnable", &A::GuestButtonEnable));
}
// Has no Google switch, and its game center key differs from the Android one.
constexpr auto JsonMembersOf(std::type_identity<LoginSettingIOS>) {
  using I = LoginSettingIOS;
  return JsonMembers(JsonField("FaceBookEnable", &I::FaceBookEnable), JsonField("TwitterEnable", &I::TwitterEnable),
                     JsonField("LineEnable", &I::LineEnable), JsonField("AppleGameCenterEnable", &I::AppleGameCenterEnable),
                     JsonField("GuestButtonEnable", &I::GuestButtonEnable));
}
constexpr auto JsonMembersOf(std::type_identity<LoginSettingWebGL>) {
  return JsonMembers(JsonField("FaceBookEnable", &LoginSettingWebGL::FaceBookEnable),
                     JsonField("GoogleEnable", &LoginSettingWebGL::GoogleEnable));
}

namespace {

struct TypeName {
  std::string_view name;
  AuthErrorType type;
};
// An enumerator without a row here is parsed as unknown, so a new error type needs both.
constexpr TypeName kTypeNames[] = {
    {"unknown", AuthErrorType::unknown},           {"none", AuthErrorType::none},
    {"FacebookError", AuthErrorType::FacebookError}, {"LineError", AuthErrorType::LineError},
    {"TwitterError", AuthErrorType::TwitterError},   {"AppleError", AuthErrorType::AppleError},
    {"VAZUzirSDKError", AuthErrorType::VAZUzirSDKError}, {"NSURLError", AuthErrorType::NSURLError},
};

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// characters are taken as unsigned since std::tolower is undefined for negative values other than
// EOF. "lineerror" matches "LineError".
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// A wire record from its text: nothing for an empty text, one that is not JSON, nests too
// deep or is not an object. Values of the wrong kind keep their defaults.
template <class T>
std::optional<T> ReadRecord(const Text& json) {
  if (!json || json->empty()) return std::nullopt;
  nlohmann::ordered_json tree;
  std::string error;
  // The text [1] parses but is an array, so it gives nothing; {} is an object and gives a record
  // of defaults.
  if (!JsonObjectMapper::ParseText(*json, tree, error) || !tree.is_object()) return std::nullopt;
  // The read result is dropped on purpose, so one bad member does not cost the whole record:
  // {"platform":"x"} still gives a ShareJsonMessage, with platform 0.
  T record;
  (void)JsonObjectMapper::Read(tree, record);
  return record;
}

// Turns a present but invalid error into nullopt, so callers need only test for presence.
// {"type":"LineError"} keeps code -99 and is dropped; {"code":7} has an empty type and is dropped
// too.
std::optional<ErrorInfo> ValidOnly(const std::optional<ErrorInfo>& error) {
  return ErrorInfo::IsValid(error) ? error : std::nullopt;
}
// A user whose appUserId is empty counts as no user.
MaybeUser ValidOnly(const std::optional<UserInfo>& user) { return UserInfo::IsValid(user) ? user : std::nullopt; }

}  // namespace

std::string ToString(ShareState state) {
  switch (state) {
    case ShareState::start: return "start";
    case ShareState::complete: return "complete";
    case ShareState::cancel: return "cancel";
    case ShareState::error: return "error";
  }
  // Reached only by a number cast to ShareState that has no enumerator, for example 7, which gives
  // "7".
  return std::to_string(static_cast<int>(state));
}

AuthErrorType ParseAuthErrorType(const Text& name) {
  // A null name is unknown, not none; none results only from the name "none" in any letter case.
  if (!name) return AuthErrorType::unknown;
  for (const TypeName& entry : kTypeNames) {
    if (SameIgnoringCase(entry.name, *name)) return entry.type;
  }
  return AuthErrorType::unknown;
}

AuthError::AuthError(AuthErrorType type, std::int32_t code, std::string message)
    : ErrorType(type), ErrorCode(code), ErrorMsg(std::move(message)) {}

// An unlisted type name is lost here: the error keeps its code and message, but its type becomes
// unknown.
AuthError::AuthError(const Text& type, std::int32_t code, std::string message)
    : AuthError(ParseAuthErrorType(type), code, std::move(message)) {}

std::string AuthError::ToString() const { return JsonObjectMapper::WriteText(*this); }

std::optional<ErrorInfo> ErrorInfo::FromJson(const Text& json) { return ReadRecord<ErrorInfo>(json); }
std::string ErrorInfo::ToString() const { return JsonObjectMapper::WriteText(*this); }

std::optional<UserInfo> UserInfo::FromJson(const Text& json) { return ReadRecord<UserInfo>(json); }

// The method has the same name as the struct, which is why the class declaration has to write
// SDK::ErrorInfo for the type.
std::optional<ErrorInfo> JsonMessage::ErrorInfo() const { return ValidOnly(error); }
MaybeUser JsonMessage::User() const { return ValidOnly(user); }
std::optional<JsonMessage> JsonMessage::FromJson(const Text& json) { return ReadRecord<JsonMessage>(json); }

std::optional<std::vector<LoginPlatform>> RevokeJsonMessage::FailedPlatforms() const {
  // A caller gets either nullopt or a list with at least one entry, never an empty list.
  if (!platforms || platforms->empty()) return std::nullopt;
  std::vector<LoginPlatform> out;
  // Order and duplicates are kept, and numbers without an enumerator pass through: [1, 9, 42]
  // becomes Facebook, Guest and the bare value 42. A switch over the result must allow for such
  // values.
  std::transform(platforms->begin(), platforms->end(), std::back_inserter(out),
                 [](int platform) { return static_cast<LoginPlatform>(platform); });
  return out;
}
std::optional<ErrorInfo> RevokeJsonMessage::ErrorInfo() const { return ValidOnly(error); }
MaybeUser RevokeJsonMessage::User() const { return ValidOnly(user); }
std::optional<RevokeJsonMessage> RevokeJsonMessage::FromJson(const Text& json) {
  return ReadRecord<RevokeJsonMessage>(json);
}

std::optional<ErrorInfo> ShareJsonMessage::ErrorInfo() const { return ValidOnly(error); }
std::optional<ShareJsonMessage> ShareJsonMessage::FromJson(const Text& json) {
  return ReadRecord<ShareJsonMessage>(json);
}

// The last three keys hold nested objects, read with the three member lists at the top.
constexpr auto JsonMembersOf(std::type_identity<LoginSetting>) {
  using S = LoginSetting;
  return JsonMembers(JsonField("appIdAndroid", &S::appIdAndroid), JsonField("appSecretAndroid", &S::appSecretAndroid),
                     JsonField("appIdIos", &S::appIdIos), JsonField("appSecretIos", &S::appSecretIos),
                     JsonField("appIdWebGL", &S::appIdWebGL), JsonField("appSecretWebGL", &S::appSecretWebGL),
                     JsonField("GoogleWebClientId", &S::GoogleWebClientId),
                     JsonField("GoogleGameServicesProjectId", &S::GoogleGameServicesProjectId),
                     JsonField("FacebookAppId", &S::FacebookAppId), JsonField("FacebookAppName", &S::FacebookAppName),
                     JsonField("FacebookClientToken", &S::FacebookClientToken),
                     JsonField("LineChannelId", &S::LineChannelId), JsonField("TwitterAppKey", &S::TwitterAppKey),
                     JsonField("TwitterAppSecret", &S::TwitterAppSecret), JsonField("android", &S::android),
                     JsonField("ios", &S::ios), JsonField("WebGL", &S::WebGL));
}

const fv::QNSDK::Plugin::TypeInfo& LoginSetting::StaticType() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The create function makes a blank setting; its fields are filled separately by
  // ReadFields.
  static const fv::QNSDK::Plugin::TypeInfo type(
      {.fullName = "VAZUzir.SDK.LoginSetting",
       .base = &fv::QNSDK::Plugin::CommSettings::BaseSetting::StaticType(),
       .create = [] { return std::unique_ptr<fv::QNSDK::Plugin::QNObject>(new LoginSetting()); }});
  return type;
}

// Reports problems through its result without logging them; Load turns them into a warning.
fv::platform::JsonReadResult LoginSetting::ReadFields(const nlohmann::json& fields) {
  return JsonObjectMapper::Read(fields, *this);
}

std::shared_ptr<LoginSetting> LoginSetting::Load() {
  fv::platform::Ref<fv::platform::SettingsAsset> asset = fv::platform::Resources::LoadSettings(AssetName);
  if (!asset) return nullptr;
  const std::string& className = asset->className();
  // An asset without a class name is accepted, as are the short and the full name. An asset of
  // another class is treated as missing, so its fields are not read into the wrong record.
  if (!className.empty() && className != "LoginSetting" && className != StaticType().FullName()) return nullptr;
  auto setting = std::make_shared<LoginSetting>();
  // The problems name members, never their values, so no secret reaches the line.
  const fv::platform::JsonReadResult result = setting->ReadFields(asset->fields());
  // Bad fields do not fail the load. If appIdAndroid or appSecretAndroid stays empty,
  // VAZUzirSDK::Init turns it down later with code 8001.
  if (!result.ok()) {
    fv::platform::Console::Warning("Settings \"" + std::string(AssetName) + "\": fields kept at their defaults: " +
                                   result.Summary());
  }
  // Moved last, because className is a reference obtained from the asset and the fields are read
  // from it above.
  setting->set_asset(std::move(asset));
  return setting;
}

fv::QNSDK::Plugin::SDKLog& LogUtil::Logger() {
  // The lookup by name runs once; later calls return the same logger.
  static fv::QNSDK::Plugin::SDKLog& logger =
      fv::QNSDK::Plugin::SDKLog::GetInstance("VAZUzir " + std::string(fv::platform::kEngineName), false);
  return logger;
}

}  // namespace VAZUzir::SDK
