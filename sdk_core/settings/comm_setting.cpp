/*
 * Implements the shared settings asset: type registration, reading its fields from JSON, and
 * lookups in the per-platform rows. The lookups scan PlatformData from the front, so with
 * duplicate rows the first one wins. The current platform comes from the runtime extension in the
 * editor and from the engine in a player.
 */
#include "sdk_core/settings/comm_setting.h"

#include "sdk_core/util/date_util.h"
#include "sdk_core/loom/plugin_runtime_ext.h"

namespace fv::QNSDK::Plugin::CommSettings {

using platform::RuntimePlatform;

std::optional<RuntimePlatform> AppPlatformData::RuntimePlatform() const {
  switch (Platform) {
    case AppPlatform::Android:
      return RuntimePlatform::Android;
    case AppPlatform::iOS:
      return RuntimePlatform::IPhonePlayer;
    case AppPlatform::WebGL:
      return RuntimePlatform::WebGLPlayer;
    case AppPlatform::MacOSX:
      return RuntimePlatform::OSXPlayer;
    default:
      return std::nullopt;
  }
}

// Abstract and without a `create` function, since ReadFields is pure virtual; it serves as the
// base entry for the settings types below.
const TypeInfo& BaseSetting::StaticType() {
  static const TypeInfo type({.fullName = "QNSDK.Plugin.CommSettings.BaseSetting", .isAbstract = true});
  return type;
}

const TypeInfo& CommSetting::StaticType() {
  static const TypeInfo type({.fullName = "QNSDK.Plugin.CommSettings.CommSetting",
                              .base = &BaseSetting::StaticType(),
                              .create = [] { return std::unique_ptr<QNObject>(new CommSetting()); }});
  return type;
}

const TypeInfo& CommonSetting::StaticType() {
  static const TypeInfo type({.fullName = "QNSDK.Plugin.CommSettings.CommonSetting",
                              .base = &CommSetting::StaticType(),
                              .create = [] { return std::unique_ptr<QNObject>(new CommonSetting()); }});
  return type;
}

platform::JsonReadResult CommSetting::ReadFields(const nlohmann::json& fields) {
  // The member list is the one declared for CommSetting, so a derived class that inherits this
  // method gets just these fields filled.
  return platform::JsonObjectMapper::Read(fields, static_cast<CommSetting&>(*this));
}

std::optional<std::string> CommSetting::GetAppID(AppPlatform platform) const {
  for (const AppPlatformData& row : PlatformData) {
    // An empty AppID is returned as it is; nullopt means that no row exists.
    if (row.Platform == platform) return row.AppID;
  }
  return std::nullopt;
}

AppPlatform CommSetting::CurAppPlatform() const {
  if (platform::Application::isEditor()) {
    const auto ext = PluginRuntimeExtMgr::RuntimeExt();
    return ext ? ext->GetCurPlatform() : AppPlatform::unknownPlatform;
  }
  // The reverse of AppPlatformData::RuntimePlatform(). A new platform has to be added to both
  // switches, or the two directions disagree.
  switch (platform::Application::platform()) {
    case RuntimePlatform::OSXPlayer:
      return AppPlatform::MacOSX;
    case RuntimePlatform::IPhonePlayer:
      return AppPlatform::iOS;
    case RuntimePlatform::Android:
      return AppPlatform::Android;
    case RuntimePlatform::WebGLPlayer:
      return AppPlatform::WebGL;
    default:
      return AppPlatform::unknownPlatform;
  }
}

// A missing row and a row with an empty id look the same to the caller.
std::string CommSetting::CurPlatformAppId() const { return GetAppID(CurAppPlatform()).value_or(std::string()); }

void CommSetting::SetUpdateTime(RuntimePlatform runtimePlatform) {
  for (AppPlatformData& row : PlatformData) {
    // A row without an engine platform yields nullopt, which never equals a value, so it is
    // skipped.
    if (row.RuntimePlatform() == runtimePlatform) {
      std::string text =
          DateUtil::DateToString(DateUtil::TimeStampToUTCDateTime(DateUtil::GetCurrentTimeStamp()).ToLocalTime());
      // The date fills indexes 0 to 9, so index 10 is the space: "2024-01-31 08:05:09" becomes
      // "2024-01-31T08:05:09".
      text[10] = 'T';  // "yyyy-MM-dd HH:mm:ss" to the sortable "yyyy-MM-ddTHH:mm:ss"
      row.UpdateTime = std::move(text);
      return;
    }
  }
}

std::optional<std::string> CommSetting::GetUpdateTime(AppPlatform platform) const {
  for (const AppPlatformData& row : PlatformData) {
    // A row that was never stamped gives an empty text, not nullopt.
    if (row.Platform == platform) return row.UpdateTime;
  }
  return std::nullopt;
}

}  // namespace fv::QNSDK::Plugin::CommSettings
