#pragma once
// The SDK family's settings assets: `BaseSetting`, the base of every SDK settings asset, and
// `CommSetting`, the one asset all SDKs share ("QNSDKCommonSettings": app ids per platform,
// the SDK token, the server's public key). `CommonSetting` is the shipped concrete class.
//
// A settings object is read from a built-in settings asset (platform SettingsAsset): its
// "fields" object holds the serialized fields by their exact names, read with the JSON
// object mapper; absent fields keep their defaults. The object keeps a handle on its asset,
// so a cache can tell when the asset was destroyed.
//
// Main thread (assets are loaded there); a loaded object may be read from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/settings_asset.h"
#include "platform/core/application.h"
#include "platform/core/object.h"
#include "platform/serialization/json_object_mapper.h"
#include "sdk_core/types/type_util.h"

namespace fv::QNSDK::Plugin::CommSettings {

// The platforms an app id belongs to.
enum class AppPlatform : int { unknownPlatform = 0, Android = 1, iOS = 2, WebGL = 3, MacOSX = 4 };

// One row of `CommSetting::PlatformData`.
struct AppPlatformData {
  AppPlatform Platform = AppPlatform::unknownPlatform;
  std::string AppID;
  // Local date-time "yyyy-MM-ddTHH:mm:ss", written by the editor tool `SetUpdateTime`.
  std::string UpdateTime;

  // The engine platform of the row: Android, the iPhone player, the WebGL player or the
  // desktop Mac player; none for any other row, which so never matches one of them.
  std::optional<platform::RuntimePlatform> RuntimePlatform() const;
};

constexpr auto JsonMembersOf(std::type_identity<AppPlatformData>) {
  using platform::JsonField;
  return platform::JsonMembers(JsonField("Platform", &AppPlatformData::Platform),
                               JsonField("AppID", &AppPlatformData::AppID),
                               JsonField("UpdateTime", &AppPlatformData::UpdateTime));
}

class BaseSetting : public QNObject {
 public:
  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  // Fills the serialized fields from the asset's "fields"; returns what could not be read.
  virtual platform::JsonReadResult ReadFields(const nlohmann::json& fields) = 0;

  // The asset this object was read from (null once it is destroyed, or when made in code).
  const platform::Ref<platform::SettingsAsset>& asset() const { return m_Asset; }
  void set_asset(platform::Ref<platform::SettingsAsset> asset) { m_Asset = std::move(asset); }

 private:
  platform::Ref<platform::SettingsAsset> m_Asset;
};

class CommSetting : public BaseSetting {
 public:
  static constexpr std::string_view AssetName = "QNSDKCommonSettings";

  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }
  platform::JsonReadResult ReadFields(const nlohmann::json& fields) override;

  // Serialized fields, in declaration order (the asset's keys).
  std::string AppID_iOS;
  std::string AppID_android;
  std::vector<AppPlatformData> PlatformData;
  std::string UniSdkToken;
  std::string GameID;
  std::string GameIssuePlace;
  std::string HttpPrivateKey;
  // PEM text of the application server's RSA public key.
  std::string HttpPublicKey;
  std::string SensorsUrl;
  std::string SensorsUrlTest;
  std::string UpdateTime_Android;
  std::string UpdateTime_iOS;

  // The `AppID` of the first row of `platform`; null when there is none.
  std::optional<std::string> GetAppID(AppPlatform platform) const;
  // The platform the app runs on: in the editor what the runtime extension says (unknown
  // without one); on the Mac player MacOSX, the iPhone player iOS, Android Android, the
  // WebGL player WebGL; unknownPlatform elsewhere.
  AppPlatform CurAppPlatform() const;
  // `GetAppID(CurAppPlatform())`, or the empty text.
  std::string CurPlatformAppId() const;
  // The same as `CurPlatformAppId` (the name is kept as SDK callers spell it).
  std::string CurPlatfromAppID() const { return CurPlatformAppId(); }
  // Editor tool: the first row whose engine platform is `runtimePlatform` gets the current
  // local time; nothing when no row matches.
  void SetUpdateTime(platform::RuntimePlatform runtimePlatform);
  // The `UpdateTime` of the first row of `platform`, or null.
  std::optional<std::string> GetUpdateTime(AppPlatform platform) const;
};

constexpr auto JsonMembersOf(std::type_identity<CommSetting>) {
  using platform::JsonField;
  return platform::JsonMembers(
      JsonField("AppID_iOS", &CommSetting::AppID_iOS), JsonField("AppID_android", &CommSetting::AppID_android),
      JsonField("PlatformData", &CommSetting::PlatformData), JsonField("UniSdkToken", &CommSetting::UniSdkToken),
      JsonField("GameID", &CommSetting::GameID), JsonField("GameIssuePlace", &CommSetting::GameIssuePlace),
      JsonField("HttpPrivateKey", &CommSetting::HttpPrivateKey),
      JsonField("HttpPublicKey", &CommSetting::HttpPublicKey), JsonField("SensorsUrl", &CommSetting::SensorsUrl),
      JsonField("SensorsUrlTest", &CommSetting::SensorsUrlTest),
      JsonField("UpdateTime_Android", &CommSetting::UpdateTime_Android),
      JsonField("UpdateTime_iOS", &CommSetting::UpdateTime_iOS));
}

// The concrete class of the shipped common settings asset; no members of its own.
class CommonSetting : public CommSetting {
 public:
  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }
};

}  // namespace fv::QNSDK::Plugin::CommSettings
