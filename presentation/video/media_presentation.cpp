/*
 * Starts up both component groups: registration runs at once, while the Lua binders are handed
 * over as named functions that still need an environment.
 */
#include "presentation/video/media_presentation.h"

#include "platform/lua/lua_env.h"
#include "presentation/sprites/sprite_components.h"
#include "presentation/video/video_controller.h"

namespace fv {

void RegisterVideoAndSpriteComponents() {
  RegisterVideoComponents();
  CorvinaGame::RegisterSpriteComponents();
  platform::LuaBindings::Add("presentation.video", &BindVideoComponents);
  platform::LuaBindings::Add("presentation.sprites", &CorvinaGame::BindSpriteComponents);
}

}  // namespace fv
