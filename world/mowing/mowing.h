#pragma once
// The mowing game: a flying creature crosses the field in one of four directions the scripts
// choose, collects coins ("Coin" trigger contacts go to the coin callback) and stops when it
// bumps into something (the bump callback); a camera trails it at a fixed distance and
// pitch. Script names are global (`MowGameMgr`, `MowPlayer`, `GameState`). Main thread.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/color.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics.h"
#include "world/parkour/game_state.h"

namespace fv::platform {
class Animator;
class BoxCollider;
class LuaEnv;
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace fv::platform

namespace fv::mowing {

enum class GameState : int { None = 0, Ready = 1, Playing = 2, Pause = 3, Resume = 4, GameFailed = 5, GameSuccess = 6 };

class MowGameMgr : public platform::Component {
 public:
  static MowGameMgr* Instance() { return minigame::InstanceSlot<MowGameMgr>::Get(); }

  GameState State() const { return m_state; }
  void set_State(GameState s) { minigame::WriteState(m_state, s, true, gameStateChangedDelegate); }
  void ChangeGameState(GameState s) { set_State(s); }
  bool IsGameState(GameState s) const { return m_state == s; }
  void RegisterGameStateChanged(platform::ACTION_INT l) { gameStateChangedDelegate = std::move(l); }
  // The coin callback.
  void RegisterOnTriggerEnter2D(platform::ACTION_SCENEOBJECT l) { triggerObstacleDelegate = std::move(l); }
  void EmitOnTriggerEnter2D(platform::SceneObject* o) {
    if (triggerObstacleDelegate) triggerObstacleDelegate(o);
  }
  // The bump callback.
  void RegisterOnCollision2D(platform::ACTION_SCENEOBJECT l) { triggerBorderDelegate = std::move(l); }
  void EmitOnCollision2D(platform::SceneObject* o) {
    if (triggerBorderDelegate) triggerBorderDelegate(o);
  }

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<MowGameMgr>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  GameState m_state = GameState::None;
  platform::Ref<platform::Transform> player;
  platform::ACTION_SCENEOBJECT triggerObstacleDelegate;
  platform::ACTION_INT gameStateChangedDelegate;
  platform::ACTION_SCENEOBJECT triggerBorderDelegate;

 protected:
  void Awake() override { minigame::InstanceSlot<MowGameMgr>::Claim(this); }
  void OnDestroy() override { minigame::InstanceSlot<MowGameMgr>::Release(this); }
};

class MowPlayer : public platform::Component, public platform::CollisionMessages {
 public:
  enum class MowPlayerDir : int { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

  // Places the mover at "mow/entrance" (an error line without it; the model still changes)
  // and shows `model` under it at local zero.
  void SetPlayerObject(platform::SceneObject* model);
  // Up, Down, Left, Right turn the mover and set its direction; anything else changes nothing.
  void ChangeMoveDir(int dir);

  void Update() override;
  void OnCollisionEnter(const platform::Collision& collision) override;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<MowPlayer>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  platform::Ref<platform::Rigidbody> _rigidbody;
  platform::Ref<platform::BoxCollider> boxCollider;
  float speed = 1.2f;
  platform::Vector3 moveDir;
  GameState curState = GameState::None;
  platform::Ref<platform::SceneObject> player;
  platform::Ref<platform::Animator> m_ani;

 private:
  void React(GameState s);
  bool m_warnedNoBody = false;
};

class MowPlayerCollector : public platform::Component, public platform::CollisionMessages {
 public:
  void OnTriggerEnter(platform::Collider& other) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<MowPlayerCollector>(); }
};

class MowCamera : public platform::Component {
 public:
  // After the movers have moved this frame.
  void LateUpdate() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<MowCamera>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  platform::Ref<platform::Transform> player;
  float distance = 0.0f;
  float angleX = 0.0f;
  platform::Vector3 offset;
};

// An editor marker only.
class MowHideInRun : public platform::Component {
 public:
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<MowHideInRun>(); }
  platform::Color color = platform::Color::white();
  bool showDir = false;
};

void RegisterMowingComponents();
void BindMowing(platform::LuaEnv& env);

}  // namespace fv::mowing
