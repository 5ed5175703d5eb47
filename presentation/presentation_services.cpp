/*
 * Connects the presentation classes to the rest of the program at start-up. Two factories go to
 * MainApplication, script-binding functions are added to LuaBindings under their group names, and
 * component types are registered with their own modules. The loader and the audio manager are
 * obtained only when their factory is called, not during registration. The cartoon controller
 * receives the dissolve wipe as a set of hooks that pass it around as a plain platform::Component.
 */
#include "presentation/presentation_services.h"

#include "app/boot/logos_controller.h"
#include "app/hub/main_application.h"
#include "app/boot/unload_splash.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/skeleton.h"
#include "presentation/animation/animation_registration.h"
#include "presentation/animation/skeleton_ctrls.h"
#include "presentation/audio_manager.h"
#include "presentation/effects/camera_effects.h"
#include "presentation/effects/effect_extension.h"
#include "presentation/effects/effects_register.h"
#include "presentation/scroll/scroll_components.h"
#include "presentation/scene_util/screen_components.h"
#include "presentation/sprite_atlas_loader.h"
#include "presentation/video/media_presentation.h"
#include "presentation/widgets/widget_components.h"

namespace fv {

namespace {
void BindPresentation(platform::LuaEnv& env) { CorvinaGame::AudioManager::Bind(env); }

// The intro cartoon turns its pages through the camera effects' dissolve wipe.
CorvinaGame::CartoonWipeHooks DissolveWipeHooks() {
  using RErived::tools::DissolveWipe;
  // The hooks share one component: add hands out the wipe as its base type, and the last two get
  // it back and cast it down. A component of another type counts as not animating, and revert
  // leaves it alone.
  return {
      .add = [](platform::RenderTexture* texture) -> platform::Component* {
        return ZOvarov::EffectExtension::AddDissolveWipe(texture);
      },
      .remove = [] { ZOvarov::EffectExtension::RemoveDissolveWipe(); },
      .isInAnimation = [](platform::Component& wipe) {
        auto* dissolve = dynamic_cast<DissolveWipe*>(&wipe);
        return dissolve && dissolve->IsInAnimation();
      },
      .revert = [](platform::Component& wipe) {
        if (auto* dissolve = dynamic_cast<DissolveWipe*>(&wipe)) dissolve->Revert();
      },
  };
}
}  // namespace

void RegisterPresentationServices() {
  HubServiceFactories factories;
  // Reuses a loader already on the root, so a second call does not add a second one.
  factories.spriteAtlasLoader = [](platform::SceneObject& root) {
    SpriteAtlasLoader* loader = root.GetComponent<SpriteAtlasLoader>();
    if (!loader) loader = root.AddComponent<SpriteAtlasLoader>();
    return DelegateHandle<ISpriteAtlasLoader>(loader, loader);
  };
  // Finds or adds in the same way, so repeated calls on one root give the same manager.
  factories.audioManager = [](platform::SceneObject& audioRoot) -> platform::Component* {
    if (auto* existing = audioRoot.GetComponent<CorvinaGame::AudioManager>()) return existing;
    return audioRoot.AddComponent<CorvinaGame::AudioManager>();
  };
  MainApplication::RegisterServiceFactories(std::move(factories));

  platform::LuaBindings::Add("presentation", &BindPresentation);
  platform::LuaBindings::Add("presentation.effects", &BindEffects);
  RegisterAnimationComponents();
  CorvinaGame::CartoonCtrl::SetWipeHooks(DissolveWipeHooks());
  platform::LuaBindings::Add("animation", &BindAnimationComponents);
  platform::LuaBindings::Add("presentation.scroll", &BindScrollComponents);
  RegisterScrollComponents();
  RegisterScreenComponents();
  platform::LuaBindings::Add("screen_components", &BindScreenComponents);
  platform::RegisterSkeletonComponentTypes();
  LogosContorller::RegisterComponentType();
  UnloadSplash::RegisterComponentType();
  RegisterEffectComponents();
  RegisterWidgetComponents();
  platform::LuaBindings::Add("widgets", &BindWidgets);
  RegisterVideoAndSpriteComponents();
}

}  // namespace fv
