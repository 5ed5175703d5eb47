#pragma once
// The merge game: a character steered by the on-screen joystick over a rectangular field on
// the ground (a rectangle's x is world x, its y world z); pieces report trigger contacts to
// the scripts when asked to, and the scripts decide what merges and when the game ends.
// Main thread.
//
// The player takes its joystick's direction and stop events through a lookup: by default
// those of a `VirtualJoystick`; `Player::SetJoystickLookup` installs another (tests use a
// stand-in). A joystick component that offers no events is ignored with a warning.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_2d.h"
#include "world/parkour/game_state.h"

namespace fv::platform {
class Animator;
class LuaEnv;
class Rigidbody2D;
class SceneObject;
class Transform;
}  // namespace fv::platform

namespace fv::MiniMerge {

enum class GameState : int { None = 0, Ready = 1, Playing = 2, Pause = 3, Resume = 4, GameFailed = 5, GameSuccess = 6 };

struct ConstDef {
  static constexpr float MOVESPEED = 7.0f;
  static constexpr float TOTAL_LENGTH = MOVESPEED * 50.0f;
};

class GameMgr : public platform::Component {
 public:
  static GameMgr* Instance() { return minigame::InstanceSlot<GameMgr>::Get(); }

  GameState State() const { return m_state; }
  void set_State(GameState s) { minigame::WriteState(m_state, s, true, gameStateChangedDelegate); }
  void ChangeGameState(GameState s) { set_State(s); }
  GameState GetGameState() const { return m_state; }
  // `step` never advances in this game, so this stays 0.
  float GetProgress() const { return step / ConstDef::TOTAL_LENGTH; }
  void RegisterGameStateChanged(platform::ACTION_INT l) { gameStateChangedDelegate = std::move(l); }
  void RegisterOnTriggerEnter2D(platform::ACTION_SCENEOBJECT2 l) { triggerObstacleDelegate = std::move(l); }
  void EmitOnTriggerEnter2D(platform::SceneObject* first, platform::SceneObject* second) {
    if (triggerObstacleDelegate) triggerObstacleDelegate(first, second);
  }
  // A uniform random direction of length 1.
  static platform::Vector2 RandomDir();

  void Update() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<GameMgr>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  platform::Ref<platform::Transform> minAnchorTrans;
  platform::Ref<platform::Transform> maxAnchorTrans;
  float step = 0.0f;
  GameState m_state = GameState::None;
  platform::ACTION_INT gameStateChangedDelegate;
  platform::ACTION_SCENEOBJECT2 triggerObstacleDelegate;
  platform::Rect area;

 protected:
  void Awake() override { minigame::InstanceSlot<GameMgr>::Claim(this); }
  void OnDestroy() override { minigame::InstanceSlot<GameMgr>::Release(this); }
};

// What a joystick offers the player.
struct JoystickEvents {
  platform::MulticastAction<platform::Vector2>* setDir = nullptr;
  platform::MulticastAction<>* stopSetDir = nullptr;
};
using JoystickLookup = JoystickEvents (*)(platform::Component* joystick);

class Player : public platform::Component,
               public platform::CollisionMessages,
               public platform::CollisionMessages2D {
 public:
  Player() = default;
  // A copy subscribes handlers of its own.
  Player(const Player& other);

  // Null restores the default (a `VirtualJoystick`'s events).
  static void SetJoystickLookup(JoystickLookup lookup);

  // Hides the previous model, replaces the player's colliders with copies of the model's
  // boxes and spheres (the model's own colliders are turned off) and shows the model under
  // the player at local zero.
  void SetPlayerObject(platform::SceneObject* model);
  // From the joystick: the heading on the ground plane.
  void SetDir(platform::Vector2 dir) { direction = platform::Vector3(dir.x, 0.0f, dir.y); }
  // The stick let go: the player keeps its heading.
  void StopSetDir() {}

  void Update() override;
  void OnCollisionEnter(const platform::Collision& collision) override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Player>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  platform::Ref<platform::Animator> m_ani;
  platform::Ref<platform::Rigidbody2D> m_rig;
  GameState curState = GameState::None;
  platform::Ref<platform::SceneObject> player;
  platform::Ref<platform::Component> joyStick;
  float moveSpeed = 2.0f;
  platform::Vector3 direction;
  platform::Rect area;

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void MakeHandlers();
  bool m_Started = false;
  platform::Ref<platform::Component> m_Subscribed;  // the joystick the handlers are on
  platform::Action<platform::Vector2> m_SetDirHandler;
  platform::Action<> m_StopHandler;
};

class MergeCollisionController : public platform::Component, public platform::CollisionMessages {
 public:
  void SetSendEvent(bool send) { sendEvent = send; }
  void OnTriggerEnter(platform::Collider& other) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<MergeCollisionController>(); }
  bool sendEvent = false;
};

class Moveable : public platform::Component {
 public:
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Moveable>(); }
  float moveSpeed = 0.0f;
  platform::Vector3 position;
  platform::Vector3 direction;

 protected:
  void OnEnable() override;

 private:
  bool m_Placed = false;
};

void RegisterMergeComponents();
void BindMerge(platform::LuaEnv& env);

}  // namespace fv::MiniMerge
