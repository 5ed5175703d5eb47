/*
 * Turns the SDK's records into JSON and back through the object mapper. Each `JsonMembersOf`
 * overload pairs JSON keys with member pointers for one type, and the mapper works from that
 * table, so a key's spelling is part of the data format. The settings' tables are defined here,
 * next to `ReadFields`, which needs them; the error's table is in the header.
 */
#include "platform_services/vodevadiru/vodevadiru_records.h"

#include <nlohmann/json.hpp>

namespace VODevadiruSDK {

using fv::platform::JsonField;
using fv::platform::JsonMembers;

constexpr auto JsonMembersOf(std::type_identity<VODevadiruAndroidSetting>) {
  using A = VODevadiruAndroidSetting;
  return JsonMembers(JsonField("AppID", &A::AppID), JsonField("AppSecret", &A::AppSecret), JsonField("GameID", &A::GameID));
}
constexpr auto JsonMembersOf(std::type_identity<VODevadiruIOSSetting>) {
  using I = VODevadiruIOSSetting;
  return JsonMembers(JsonField("AppID", &I::AppID), JsonField("AppSecret", &I::AppSecret), JsonField("GameID", &I::GameID),
                     JsonField("desNSPhotoLibrary", &I::desNSPhotoLibrary), JsonField("desNSCamera", &I::desNSCamera),
                     JsonField("desNSPhotoLibraryAdd", &I::desNSPhotoLibraryAdd),
                     JsonField("desNSMicrophone", &I::desNSMicrophone));
}
constexpr auto JsonMembersOf(std::type_identity<VODevadiruSetting>) {
  using S = VODevadiruSetting;
  return JsonMembers(JsonField("android", &S::android), JsonField("ios", &S::ios));
}

std::string VODevadiruError::ToString() const { return fv::platform::JsonObjectMapper::WriteText(*this); }

// Parsing comes first, since `json` is meaningful only once it succeeds. The text `[5]` parses but
// is no object, so it gives null just as broken text does.
std::shared_ptr<VODevadiruError> ReadError(std::string_view text) {
  nlohmann::json json;
  std::string error;
  if (!fv::platform::JsonObjectMapper::ParseText(text, json, error) || !json.is_object()) return nullptr;
  auto record = std::make_shared<VODevadiruError>();
  // Values of the wrong kind keep the defaults: the mapper's problems are no error here.
  (void)fv::platform::JsonObjectMapper::Read(json, *record);
  return record;
}

const fv::QNSDK::Plugin::TypeInfo& VODevadiruSetting::StaticType() {
  // Built once, on the first call; later calls return the same object, so its address stays the
  // same.
  static const fv::QNSDK::Plugin::TypeInfo type(
      {.fullName = "VODevadiruSDK.VODevadiruSetting",
       .base = &fv::QNSDK::Plugin::CommSettings::BaseSetting::StaticType(),
       .create = [] { return std::unique_ptr<fv::QNSDK::Plugin::QNObject>(new VODevadiruSetting()); }});
  return type;
}

fv::platform::JsonReadResult VODevadiruSetting::ReadFields(const nlohmann::json& fields) {
  return fv::platform::JsonObjectMapper::Read(fields, *this);
}

}  // namespace VODevadiruSDK
