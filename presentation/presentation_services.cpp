#include "presentation/presentation_services.h"

#include "app/boot/logos_controller.h"
#include "app/hub/main_application.h"
#include "app/boot/unload_splash.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/skeleton.h"
#include "presentation/audio_manager.h"
#include "presentation/scene_util/screen_components.h"
#include "presentation/sprite_atlas_loader.h"

namespace fv {

namespace {
void BindPresentation(platform::LuaEnv& env) { CorvinaGame::AudioManager::Bind(env); }
}  // namespace

void RegisterPresentationServices() {
  HubServiceFactories factories;
  factories.spriteAtlasLoader = [](platform::SceneObject& root) {
    SpriteAtlasLoader* loader = root.GetComponent<SpriteAtlasLoader>();
    if (!loader) loader = root.AddComponent<SpriteAtlasLoader>();
    return DelegateHandle<ISpriteAtlasLoader>(loader, loader);
  };
  factories.audioManager = [](platform::SceneObject& audioRoot) -> platform::Component* {
    if (auto* existing = audioRoot.GetComponent<CorvinaGame::AudioManager>()) return existing;
    return audioRoot.AddComponent<CorvinaGame::AudioManager>();
  };
  MainApplication::RegisterServiceFactories(std::move(factories));

  platform::LuaBindings::Add("presentation", &BindPresentation);
  RegisterScreenComponents();
  platform::LuaBindings::Add("screen_components", &BindScreenComponents);
  platform::RegisterSkeletonComponentTypes();
  LogosContorller::RegisterComponentType();
  UnloadSplash::RegisterComponentType();
}

}  // namespace fv
