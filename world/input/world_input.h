#pragma once
// The town map's input and camera classes for scripts.

namespace fv::platform {
class LuaEnv;
}

namespace fv::CorvinaGame {

// Registers the script classes of world/input on one VM.
void BindWorldInput(platform::LuaEnv& env);
// Adds BindWorldInput to every VM made from now on (start-up, main thread).
void RegisterWorldInput();

}  // namespace fv::CorvinaGame
