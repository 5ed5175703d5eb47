/*
 * Gathers six mini-games behind one start-up call: their components are registered at once, while
 * their script classes are bound later, for each VM.
 */
#include "world/parkour/mini_games.h"

#include "platform/lua/lua_env.h"
#include "world/anchors/anchors.h"
#include "world/compare_size/compare_size.h"
#include "world/cut_vegetables/cut_vegetables.h"
#include "world/merge/merge.h"
#include "world/mowing/mowing.h"
#include "world/parkour/parkour.h"

namespace fv::minigame {

void RegisterMiniGames() {
  PorkourGame::RegisterParkourComponents();
  mowing::RegisterMowingComponents();
  cutting::RegisterCuttingComponents();
  compare_size::RegisterCompareSizeComponents();
  anchors::RegisterAnchorComponents();
  MiniMerge::RegisterMergeComponents();
  // One entry binds all six games, so a new game needs its Bind call here as well as its Register
  // call above.
  platform::LuaBindings::Add("world_minigames", [](platform::LuaEnv& env) {
    PorkourGame::BindParkour(env);
    mowing::BindMowing(env);
    cutting::BindCutting(env);
    compare_size::BindCompareSize(env);
    anchors::BindAnchors(env);
    MiniMerge::BindMerge(env);
  });
}

}  // namespace fv::minigame
