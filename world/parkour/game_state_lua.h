#pragma once
// Script names for the state machine every mini-game manager shares (game_state.h).

#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/parkour/game_state.h"

namespace fv::minigame {

// Binds a game's own `GameState` enumeration under `name`.
template <class S>
void BindGameState(platform::LuaEnv& env, const char* name) {
  platform::LuaEnum<S>(env, name)
      .Value("None", S::None)
      .Value("Ready", S::Ready)
      .Value("Playing", S::Playing)
      .Value("Pause", S::Pause)
      .Value("Resume", S::Resume)
      .Value("GameFailed", S::GameFailed)
      .Value("GameSuccess", S::GameSuccess);
}

// The manager's state as scripts read and write it: a number, checked on the way in.
template <class M, class S>
auto StateReader() {
  return [](const M& m) { return static_cast<int>(m.State()); };
}
template <class M, class S>
auto StateWriter(const char* who) {
  return [who](M& m, int s) { m.set_State(StateFromScript<S>(s, who)); };
}

}  // namespace fv::minigame
