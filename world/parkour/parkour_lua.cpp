/*
 * Makes five native component types creatable by name and exposes two of them, GameMgr and Player,
 * to Lua together with the game state. States that scripts hand in pass through the minigame
 * helpers, whether assigned as a property or given as a method argument, and each helper receives
 * the name of the script entry it serves. Stage, Moveable and Property are registered as
 * components but get no Lua class here.
 */
#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/parkour/game_state_lua.h"
#include "world/parkour/parkour.h"

namespace fv::PorkourGame {

using platform::LuaClass;

void RegisterParkourComponents() {
  using platform::ComponentFactory;
  // For GameMgr and Player the same string names the Lua class in BindParkour, so a rename has to
  // be made in both functions.
  ComponentFactory::Register<GameMgr>("PorkourGame.GameMgr");
  ComponentFactory::Register<Player>("PorkourGame.Player");
  ComponentFactory::Register<Stage>("PorkourGame.Stage");
  ComponentFactory::Register<Moveable>("PorkourGame.Moveable");
  ComponentFactory::Register<Property>("PorkourGame.Property");
}

void BindParkour(platform::LuaEnv& env) {
  using S = GameState;
  minigame::BindGameState<S>(env, "PorkourGame.GameState");
  // Instance is bound as a function rather than as a value, so nothing is captured while binding.
  LuaClass<GameMgr>(env, "PorkourGame.GameMgr")
      .Base<platform::Component>()
      .StaticProperty("Instance", [] { return GameMgr::Instance(); })
      .Property("State", minigame::StateReader<GameMgr, S>(),
                minigame::StateWriter<GameMgr, S>("PorkourGame.GameMgr.State"))
      .Method("ChangeGameState", [](GameMgr& m, int s) {
        // The script supplies a plain int; StateFromScript turns it into the state before the
        // manager sees it.
        m.ChangeGameState(minigame::StateFromScript<S>(s, "PorkourGame.GameMgr.ChangeGameState"));
      })
      .Method("GetProgress", &GameMgr::GetProgress)
      .Method("RegisterGameStateChanged", &GameMgr::RegisterGameStateChanged)
      .Method("RegisterOnTriggerEnter2D", &GameMgr::RegisterOnTriggerEnter2D)
      .Method("EmitOnTriggerEnter2D", &GameMgr::EmitOnTriggerEnter2D)
      .Method("ClickJump", &GameMgr::ClickJump);
  // The player object sits behind a handle, so it is bound as a property whose getter unwraps it,
  // not as a field.
  LuaClass<Player>(env, "PorkourGame.Player")
      .Base<platform::Component>()
      .Method("IsJump", &Player::IsJump)
      .Method("SetPlayerObject", &Player::SetPlayerObject)
      .Field("xHold", &Player::xHold)
      .Field("jumpAnimName", &Player::jumpAnimName)
      .Field("runAnimName", &Player::runAnimName)
      .Field("failedAnimName", &Player::failedAnimName)
      .Field("JumpSpeed", &Player::JumpSpeed)
      .Field("SecondJumpSpeed", &Player::SecondJumpSpeed)
      .Property("player", [](const Player& p) { return p.player.Get(); },
                [](Player& p, platform::SceneObject* o) { p.player = o; });
}

}  // namespace fv::PorkourGame
