#pragma once
// The town's draw order and see-through buildings for scripts and content, and the one
// registration of everything in world/outfit, world/movers and world/buildings.

namespace fv::platform {
class LuaEnv;
}

namespace fv::CorvinaGame {

void BindBuildings(platform::LuaEnv& env);
// Outfits, the bone follower, movers and buildings: content types and script bindings
// (start-up, main thread).
void RegisterCharactersAndBuildings();

}  // namespace fv::CorvinaGame
