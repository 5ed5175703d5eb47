#pragma once
// The town's movers for scripts and content: path records, curves and the Bezier toolkit,
// the walkers and the bird.

namespace fv::platform {
class LuaEnv;
}

namespace fv::CorvinaGame {

void BindMovers(platform::LuaEnv& env);
// Registers the movers' content types and adds BindMovers to every VM (start-up).
void RegisterMovers();

}  // namespace fv::CorvinaGame
