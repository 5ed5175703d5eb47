#include "engine/core/utils.h"

#include "platform/assets/resources.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"

namespace fv {

void Utils::MemoryGC() { platform::Resources::UnloadUnusedAssets(); }

platform::Ref<platform::Asset> Utils::InstantiateFromResourcesPath(std::string_view path) {
  if (path.empty()) {
    platform::Console::Error("GameUtil.InstantiateFromResourcesPath: Null or empty resource file path!");
    return nullptr;
  }
  platform::Ref<platform::Asset> asset = platform::Resources::Load(path);
  if (!asset) {
    platform::Console::Error("GameUtil.InstantiateFromResourcesPath: Can not get resource from path: " +
                             std::string(path));
  }
  return asset;
}

std::string Utils::LoadStringFromResourcesPath(std::string_view path) {
  platform::Ref<platform::Asset> asset = InstantiateFromResourcesPath(path);
  const platform::TextAsset* text = asset ? asset->As<platform::TextAsset>() : nullptr;
  return text ? std::string(text->text()) : std::string();
}

}  // namespace fv
