/*
 * Ties splash pictures to the lifetime of a component: `ApplyFields` loads the listed sprites and
 * keeps references to them, and `OnDestroy` unloads them with their textures.
 */
#include "app/boot/unload_splash.h"

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/assets/resources.h"

namespace fv {

bool UnloadSplash::ApplyFields(const nlohmann::json& fields, std::string& error) {
  auto it = fields.find("splashs");
  // A missing field is no error and leaves `splashs` as it was.
  if (it == fields.end()) return true;
  if (!it->is_array()) {
    error = "UnloadSplash.splashs must be a list of resource paths";
    return false;
  }
  // Collected apart and moved into `splashs` after the last path has loaded, so a bad path leaves
  // the old list whole.
  std::vector<platform::Ref<platform::Sprite>> sprites;
  for (const auto& path : *it) {
    if (!path.is_string()) {
      error = "UnloadSplash.splashs must be a list of resource paths";
      return false;
    }
    platform::Ref<platform::Sprite> sprite = platform::Resources::Load<platform::Sprite>(path.get<std::string>());
    if (!sprite) {
      error = "UnloadSplash.splashs: no sprite at " + path.get<std::string>();
      return false;
    }
    sprites.push_back(sprite);
  }
  splashs = std::move(sprites);
  return true;
}

void UnloadSplash::RegisterComponentType() { platform::ComponentFactory::Register<UnloadSplash>("UnloadSplash"); }

void UnloadSplash::OnDestroy() {
  for (const platform::Ref<platform::Sprite>& ref : splashs) {
    // One that is already gone has nothing left to free; the rest still are.
    platform::Sprite* sprite = ref.Get();
    if (!sprite) continue;
    // The texture goes first because it is reached through the sprite.
    if (platform::Texture2D* texture = sprite->texture()) platform::Resources::UnloadAsset(texture);
    platform::Resources::UnloadAsset(sprite);
  }
}

}  // namespace fv
