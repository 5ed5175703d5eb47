#include "sdk_core/settings/setting_loader.h"

#include <typeinfo>

#include "platform/core/console.h"
#include "sdk_core/loom/plugin_runtime_ext.h"

namespace fv::QNSDK::Plugin {
namespace {

// Main thread only.
std::shared_ptr<CommSettings::CommSetting> s_CommSetting;

// An asset that names its class must name the reading class, one of its bases, or a
// registered class derived from it.
bool ClassFits(const std::string& className, const TypeInfo& type) {
  if (className.empty()) return true;
  for (const TypeInfo* t = &type; t != nullptr; t = t->BaseType()) {
    if (className == t->Name() || className == t->FullName()) return true;
  }
  for (const TypeInfo* t : TypeUtil::GetAllTypes()) {
    if ((className == t->Name() || className == t->FullName()) && type.IsAssignableFrom(*t)) return true;
  }
  return false;
}

}  // namespace

bool SettingLoader::LoadInto(const std::string& name, CommSettings::BaseSetting& setting) {
  platform::Ref<platform::SettingsAsset> asset = platform::Resources::LoadSettings(name);
  // A settings asset of an unrelated class is not the asset asked for, as a typed engine
  // load of the wrong type finds nothing.
  if (!asset || !ClassFits(asset->className(), setting.GetType())) return false;
  const platform::JsonReadResult result = setting.ReadFields(asset->fields());
  if (!result.ok()) {
    platform::Console::Warning("Settings \"" + name + "\": fields kept at their defaults: " + result.Summary());
  }
  setting.set_asset(std::move(asset));
  return true;
}

std::shared_ptr<CommSettings::CommSetting> SettingLoader::CommSetting() {
  if (s_CommSetting && s_CommSetting->asset()) return s_CommSetting;
  s_CommSetting.reset();
  const auto ext = PluginRuntimeExtMgr::RuntimeExt();
  const TypeInfo* type = ext ? ext->GetCommonSettingType() : nullptr;
  if (type == nullptr) return nullptr;
  if (!platform::Resources::LoadSettings(CommSettings::CommSetting::AssetName)) return nullptr;
  std::unique_ptr<QNObject> object = type->CreateInstance();
  auto* setting = dynamic_cast<CommSettings::CommSetting*>(object.get());
  if (setting == nullptr) throw std::bad_cast();
  object.release();
  std::shared_ptr<CommSettings::CommSetting> loaded(setting);
  if (!LoadInto(std::string(CommSettings::CommSetting::AssetName), *loaded)) return nullptr;
  s_CommSetting = std::move(loaded);
  return s_CommSetting;
}

void SettingLoader::ResetForTests() { s_CommSetting.reset(); }

}  // namespace fv::QNSDK::Plugin
