#include "world/parkour/mini_games.h"

#include "platform/lua/lua_env.h"
#include "world/parkour/parkour.h"

namespace fv::minigame {

void RegisterMiniGames() {
  PorkourGame::RegisterParkourComponents();
  platform::LuaBindings::Add("world_minigames", [](platform::LuaEnv& env) {
    PorkourGame::BindParkour(env);
  });
}

}  // namespace fv::minigame
