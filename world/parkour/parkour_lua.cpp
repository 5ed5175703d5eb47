#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/parkour/parkour.h"

namespace fv::PorkourGame {

using platform::LuaClass;

void RegisterParkourComponents() {
  using platform::ComponentFactory;
  ComponentFactory::Register<GameMgr>("PorkourGame.GameMgr");
  ComponentFactory::Register<Player>("PorkourGame.Player");
  ComponentFactory::Register<Stage>("PorkourGame.Stage");
  ComponentFactory::Register<Moveable>("PorkourGame.Moveable");
  ComponentFactory::Register<Property>("PorkourGame.Property");
}

void BindParkour(platform::LuaEnv& env) {
  using S = GameState;
  platform::LuaEnum<S>(env, "PorkourGame.GameState")
      .Value("None", S::None)
      .Value("Ready", S::Ready)
      .Value("Playing", S::Playing)
      .Value("Pause", S::Pause)
      .Value("Resume", S::Resume)
      .Value("GameFailed", S::GameFailed)
      .Value("GameSuccess", S::GameSuccess);
  LuaClass<GameMgr>(env, "PorkourGame.GameMgr")
      .Base<platform::Component>()
      .StaticProperty("Instance", [] { return GameMgr::Instance(); })
      .Property("State", [](const GameMgr& m) { return static_cast<int>(m.State()); },
                [](GameMgr& m, int s) { m.set_State(minigame::StateFromScript<S>(s, "PorkourGame.GameMgr.State")); })
      .Method("ChangeGameState", [](GameMgr& m, int s) {
        m.ChangeGameState(minigame::StateFromScript<S>(s, "PorkourGame.GameMgr.ChangeGameState"));
      })
      .Method("GetProgress", &GameMgr::GetProgress)
      .Method("RegisterGameStateChanged", &GameMgr::RegisterGameStateChanged)
      .Method("RegisterOnTriggerEnter2D", &GameMgr::RegisterOnTriggerEnter2D)
      .Method("EmitOnTriggerEnter2D", &GameMgr::EmitOnTriggerEnter2D)
      .Method("ClickJump", &GameMgr::ClickJump);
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
