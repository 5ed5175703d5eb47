#pragma once
// Loading the SDK settings assets from the built-in resources.
//
// Main thread (built-in resources are loaded there).

#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/resources.h"
#include "sdk_core/settings/comm_setting.h"
#include "sdk_core/util/sdk_log.h"

namespace fv::QNSDK::Plugin {

class SettingLoader {
 public:
  // The common settings, cached. When the cache is empty or its asset was destroyed, loads
  // the resource "QNSDKCommonSettings" as the class the runtime extension names and reads
  // it; nothing is cached and nothing logged when the asset is missing (null; tried again
  // at the next use). Throws std::bad_cast when the named class is no CommSetting.
  static std::shared_ptr<CommSettings::CommSetting> CommSetting();

  // The settings asset of class T (T's `AssetName` when it declares one, else its plain
  // type name), read afresh on every call; null and an error line through
  // `QNPluginComm::Log()` when it is missing.
  template <class T>
  static std::shared_ptr<T> Load() {
    std::string name;
    if constexpr (requires { std::string_view(T::AssetName); }) {
      name = std::string(std::string_view(T::AssetName));
    } else {
      name = std::string(TypeOf<T>().Name());
    }
    auto setting = std::make_shared<T>();
    if (!LoadInto(name, *setting)) {
      QNPluginComm::Log().E({"Resources.Load失败，找不到", name});
      return nullptr;
    }
    return setting;
  }

  // Forgets the cached common settings (tests).
  static void ResetForTests();

 private:
  // Reads the resource `name` into `setting`; false when there is no such settings asset.
  static bool LoadInto(const std::string& name, CommSettings::BaseSetting& setting);
};

}  // namespace fv::QNSDK::Plugin
