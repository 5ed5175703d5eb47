#pragma once
// The parkour runner: a character running in place while stage chunks and decorations
// scroll past; taps jump (twice before touching "Ground"), a "Border" fails the run, and
// 50 s of play at the default speed win it. The scripts drive every other state change
// and hear about state changes and pickups through the manager's callbacks. Main thread.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics_2d.h"
#include "world/parkour/game_state.h"

namespace fv::platform {
class Animator;
class LuaEnv;
class Rigidbody2D;
class SceneObject;
}  // namespace fv::platform

namespace fv::PorkourGame {

enum class GameState : int { None = 0, Ready = 1, Playing = 2, Pause = 3, Resume = 4, GameFailed = 5, GameSuccess = 6 };

struct ConstDef {
  static constexpr float MOVESPEED = 7.0f;
  static constexpr float TOTAL_LENGTH = MOVESPEED * 50.0f;
};

class GameMgr : public platform::Component {
 public:
  static GameMgr* Instance() { return minigame::InstanceSlot<GameMgr>::Get(); }

  GameState State() const { return m_state; }
  void set_State(GameState state) { minigame::WriteState(m_state, state, true, gameStateChangedDelegate); }
  void ChangeGameState(GameState state) { set_State(state); }
  float GetProgress() const { return step / ConstDef::TOTAL_LENGTH; }
  // A null callback switches the registration off.
  void RegisterGameStateChanged(platform::ACTION_INT listener) { gameStateChangedDelegate = std::move(listener); }
  void RegisterOnTriggerEnter2D(platform::ACTION_SCENEOBJECT listener) { triggerObstacleDelegate = std::move(listener); }
  void EmitOnTriggerEnter2D(platform::SceneObject* object);
  void ClickJump();

  void Update() override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<GameMgr>(); }

  float step = 0.0f;
  platform::ACTION_INT gameStateChangedDelegate;
  platform::ACTION_SCENEOBJECT triggerObstacleDelegate;

 protected:
  void Awake() override { minigame::InstanceSlot<GameMgr>::Claim(this); }
  void OnDestroy() override { minigame::InstanceSlot<GameMgr>::Release(this); }

 private:
  GameState m_state = GameState::None;
};

class Player : public platform::Component, public platform::CollisionMessages2D {
 public:
  bool IsJump() const { return m_jumpCount > 0; }
  // Hides the previous model, shows `object` under the descendant "guadian" and plays its
  // "Parkour_posture" state. Without "guadian" one error line; the rest still happens.
  void SetPlayerObject(platform::SceneObject* object);

  void Update() override;
  void OnCollisionEnter2D(const platform::Collision2D& collision) override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Player>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  int jumpCount() const { return m_jumpCount; }
  platform::Vector2 savedVelocity() const { return m_velocity; }

  float xHold = -4.56f;
  float adsorpSpeed = 1.0f;
  std::string jumpAnimName = "jump";
  std::string runAnimName = "run";
  std::string failedAnimName = "run";
  float JumpSpeed = 18.0f;
  float SecondJumpSpeed = 12.0f;
  platform::Ref<platform::SceneObject> player;
  GameState curState = GameState::None;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Jump();
  void Enter(GameState state);
  void SetAnimFloat(float value);
  void SetAnimTrigger(const std::string& name);

  int m_jumpCount = 0;
  platform::Ref<platform::Animator> m_ani;
  platform::Ref<platform::Rigidbody2D> m_rig;
  platform::Vector2 m_velocity;
  bool m_registered = false;
};

// The random offset and chunk of a stage slot wrap together.
class Stage : public platform::Component {
 public:
  void Update() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Stage>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  // Replaces the shown chunk with a copy of a random template (none without templates).
  void RandomStage();

  float xMin = 0, xStep = 0, xSpeed = 0;
  float xMinRange = 0, xMaxRange = 0, yMinRange = 0, yMaxRange = 0;
  platform::Vector3 position;
  platform::Vector3 offset;
  std::vector<platform::Ref<platform::SceneObject>> templates;
  platform::Ref<platform::SceneObject> currentStage;

 protected:
  void OnEnable() override;

 private:
  bool m_placed = false;
};

class Moveable : public platform::Component {
 public:
  void Update() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Moveable>(); }

  float xMin = 0, xStep = 0, xSpeed = 0;
  platform::Vector2 xRange;
  platform::Vector2 yRange;
  platform::Vector3 position;
  platform::Vector3 offset;

 protected:
  void OnEnable() override;

 private:
  bool m_placed = false;
};

// A pickup: named "{itemId}_{count}" when it first wakes, so the contact callback tells
// the scripts what was touched.
class Property : public platform::Component {
 public:
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Property>(); }

  std::string itemId;
  int count = 1;

 protected:
  void OnEnable() override;

 private:
  bool m_named = false;
};

// A handler of the dispatcher: known by its identity (the object and method it came from),
// so registering the same one again replaces it and removing it needs only the same pair.
struct MyEventHandler {
  const void* target = nullptr;
  std::string method;
  std::function<void(const std::vector<std::any>& args)> call;
  explicit operator bool() const { return static_cast<bool>(call); }
};

class EventDispatcher {
 public:
  static constexpr std::string_view szErrorMessage = "DispatchEvent Error, Event:{0}, Error:{1}, {2}";
  static EventDispatcher& instance();

  void Regist(const std::string& eventName, MyEventHandler handler);
  void UnRegist(const std::string& eventName, const MyEventHandler& handler);
  // Each handler registered when the dispatch began runs in registration order; one that
  // throws is logged and the rest still run.
  void DispatchEvent(const std::string& eventName, const std::vector<std::any>& args);
  std::size_t HandlerCount(const std::string& eventName) const;

 private:
  std::map<std::string, std::vector<MyEventHandler>> listeners;
};

void RegisterParkourComponents();
void BindParkour(platform::LuaEnv& env);

}  // namespace fv::PorkourGame
