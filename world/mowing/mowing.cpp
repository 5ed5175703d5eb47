/*
 * Moves the flying player, reports its contacts, trails it with a camera and exposes the game to
 * Lua. The manager holds the state and the script callbacks; the player does not subscribe to it
 * but compares the state in each Update, so animation follows on the player's next update. Scripts
 * pick a direction, Update feeds it to the rigid body while the state is Playing, and a collision
 * clears it before the bump callback runs. Without a manager instance the player stands still and
 * contacts are dropped. SetPlayerObject looks up the animator that the state reactions use.
 */
#include "world/mowing/mowing.h"

#include <nlohmann/json.hpp>

#include "app/extensions/extensions.h"
#include "platform/animation/animator.h"
#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/parkour/game_state_lua.h"
#include "platform/math/quaternion.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/component_fields.h"

namespace fv::mowing {

using platform::SceneObject;
using platform::Vector3;
namespace fields = platform::fields;

// Passes on the Transform reference; the three script callbacks are not visited.
void MowGameMgr::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(player);
}

// ---- MowPlayer -------------------------------------------------------------------------------

void MowPlayer::ChangeMoveDir(int dir) {
  // Yaw and unit vector of a case must agree, so that the model faces the way it moves: Right is
  // yaw 90 with +x, Left is yaw 270 with -x. The vectors have length one, so speed alone sets the
  // pace.
  float yaw = 0.0f;
  Vector3 d;
  switch (static_cast<MowPlayerDir>(dir)) {
    case MowPlayerDir::Up: yaw = 0; d = {0, 0, 1}; break;
    case MowPlayerDir::Down: yaw = 180; d = {0, 0, -1}; break;
    case MowPlayerDir::Left: yaw = 270; d = {-1, 0, 0}; break;
    case MowPlayerDir::Right: yaw = 90; d = {1, 0, 0}; break;
    // None (0) lands here too, so it does not halt the player; the old direction and rotation
    // stay.
    default: return;
  }
  transform().set_eulerAngles({0, yaw, 0});
  moveDir = d;
}

// Called from Update when a new state is seen. GameSuccess matches no branch and leaves the
// animation alone; without an animator the collider object is not switched either.
void MowPlayer::React(GameState s) {
  platform::Animator* ani = m_ani.Get();
  if (!ani) return;
  SceneObject* box = boxCollider.Get() ? &boxCollider.Get()->sceneObject() : nullptr;
  if (s == GameState::Ready) {
    CorvinaGame::ObjectExtensions::SetActive(box, false);
    ani->SetTrigger("idle");
  } else if (s == GameState::Playing) {
    CorvinaGame::ObjectExtensions::SetActive(box, true);
    ani->SetTrigger("fly_1");
  } else if (s == GameState::GameFailed) {
    ani->SetTrigger("fly_tired");
  }
}

void MowPlayer::Update() {
  MowGameMgr* mgr = MowGameMgr::Instance();
  if (!mgr) return;
  const GameState s = mgr->State();
  if (s != curState) {
    // Stored before reacting, so a state is handled once however long it lasts. A state that comes
    // and goes between two updates is not noticed.
    curState = s;
    if (s == GameState::Playing || s == GameState::Pause) {
      if (platform::Animator* ani = m_ani.Get()) ani->SetFloat("base_speed", s == GameState::Playing ? 1.0f : 0.0f);
    }
    // Pause, Resume, Playing sends "fly_1" again at the end, because curState has left Playing by
    // then.
    if (s != GameState::Pause && s != GameState::None && s != GameState::Resume) React(s);
  }
  // moveDir is kept through a pause, so movement carries on the same way once the state is Playing
  // again.
  if (s != GameState::Playing) return;
  platform::Rigidbody* rb = _rigidbody.Get();
  if (!rb) {
    // The flag limits this to one line for a whole run of frames without a body; finding a body
    // rearms it below.
    if (!m_warnedNoBody) platform::Console::Warning("MowPlayer: no rigid body to move on " + sceneObject().name());
    m_warnedNoBody = true;
    return;
  }
  m_warnedNoBody = false;
  // Frame time makes speed a rate per second: at 1.2, a frame of 0.05 s moves the body 0.06 units.
  rb->MovePosition(rb->position() + moveDir * (speed * platform::Time::deltaTime()));
}

void MowPlayer::OnCollisionEnter(const platform::Collision& collision) {
  // Cleared before the callback, so a direction the script picks inside it is kept.
  moveDir = Vector3::zero();
  platform::Collider* other = collision.collider();
  if (MowGameMgr* mgr = MowGameMgr::Instance()) mgr->EmitOnCollision2D(other ? &other->sceneObject() : nullptr);
}

void MowPlayer::SetPlayerObject(SceneObject* model) {
  if (SceneObject* entrance = SceneObject::Find("mow/entrance")) {
    transform().SetPositionAndRotation(entrance->transform().position(), entrance->transform().rotation());
  } else {
    platform::Console::Error("MowPlayer.SetPlayerObject: the scene has no \"mow/entrance\"");
  }
  // The old model is only hidden, not destroyed or reparented. Passing the current model again
  // turns it off and back on.
  if (SceneObject* previous = player.Get()) previous->SetActive(false);
  player = model;
  if (!model) return;
  model->SetActive(true);
  model->transform().SetParent(&transform(), false);
  // SetParent with false keeps the model's local values, so they are reset here to line it up with
  // the player.
  model->transform().set_localPosition(Vector3::zero());
  model->transform().set_localRotation(platform::Quaternion::identity());
  model->transform().set_localScale(Vector3::one());
  m_ani = model->GetComponentInChildren<platform::Animator>();
}

bool MowPlayer::ApplyFields(const nlohmann::json& f, std::string& error) {
  // Names are checked first, so an unknown field fails before speed is read.
  return fields::CheckNames(f, {"speed"}, "MowPlayer", error) && fields::Read(f, "MowPlayer", "speed", speed, error);
}

void MowPlayer::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(_rigidbody, boxCollider, player, m_ani);
}

// The coin is neither hidden nor destroyed here; that is left to the callback.
void MowPlayerCollector::OnTriggerEnter(platform::Collider& other) {
  if (!other.CompareTag("Coin")) return;
  if (MowGameMgr* mgr = MowGameMgr::Instance()) mgr->EmitOnTriggerEnter2D(&other.sceneObject());
}

// ---- MowCamera -------------------------------------------------------------------------------

void MowCamera::LateUpdate() {
  const platform::Quaternion pitch = platform::Quaternion::Euler(angleX, 0, 0);
  // With distance 10, angleX 0 gives (0, 0, -10) and angleX 30 about (0, 5, -8.66): behind and
  // above, looking down at the player.
  offset = pitch * Vector3(0, 0, -distance);
  transform().set_rotation(pitch);
  // Without a player the camera still turns but keeps its position.
  if (platform::Transform* p = player.Get()) transform().set_position(p->position() + offset);
}

bool MowCamera::ApplyFields(const nlohmann::json& f, std::string& error) {
  // The reads run in order and stop at the first failure, so distance has already been read when
  // angleX fails.
  return fields::CheckNames(f, {"distance", "angleX"}, "MowCamera", error) &&
         fields::Read(f, "MowCamera", "distance", distance, error) &&
         fields::Read(f, "MowCamera", "angleX", angleX, error);
}

void MowCamera::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(player);
}

bool MowHideInRun::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"color", "showDir"}, "MowHideInRun", error) &&
         fields::Read(f, "MowHideInRun", "color", color, error) &&
         fields::Read(f, "MowHideInRun", "showDir", showDir, error);
}

// ---- registration ----------------------------------------------------------------------------

void RegisterMowingComponents() {
  using platform::ComponentFactory;
  ComponentFactory::Register<MowGameMgr>("MowGameMgr");
  ComponentFactory::Register<MowPlayer>("MowPlayer");
  ComponentFactory::Register<MowPlayerCollector>("MowPlayerCollector");
  ComponentFactory::Register<MowCamera>("MowCamera");
  ComponentFactory::Register<MowHideInRun>("MowHideInRun");
}

void BindMowing(platform::LuaEnv& env) {
  using platform::LuaClass;
  using S = GameState;
  minigame::BindGameState<S>(env, "GameState");
  // One reader and one writer serve State, m_state and ChangeGameState, so the three script names
  // behave alike.
  const auto read = minigame::StateReader<MowGameMgr, S>();
  const auto write = minigame::StateWriter<MowGameMgr, S>("MowGameMgr.State");
  LuaClass<MowGameMgr>(env, "MowGameMgr")
      .Base<platform::Component>()
      .StaticProperty("Instance", [] { return MowGameMgr::Instance(); })
      .Property("State", read, write)
      .Property("m_state", read, write)
      .Method("ChangeGameState", write)
      .Method("IsGameState", [](const MowGameMgr& m, int s) { return static_cast<int>(m.State()) == s; })
      .Method("RegisterGameStateChanged", &MowGameMgr::RegisterGameStateChanged)
      .Method("RegisterOnTriggerEnter2D", &MowGameMgr::RegisterOnTriggerEnter2D)
      .Method("EmitOnTriggerEnter2D", &MowGameMgr::EmitOnTriggerEnter2D)
      .Method("RegisterOnCollision2D", &MowGameMgr::RegisterOnCollision2D)
      .Method("EmitOnCollision2D", &MowGameMgr::EmitOnCollision2D)
      .Property("player", [](const MowGameMgr& m) { return m.player.Get(); },
                [](MowGameMgr& m, platform::Transform* t) { m.player = t; });
  // moveDir is not bound; scripts set it through ChangeMoveDir, which keeps it in step with the
  // yaw.
  LuaClass<MowPlayer>(env, "MowPlayer")
      .Base<platform::Component>()
      .Method("SetPlayerObject", &MowPlayer::SetPlayerObject)
      .Method("ChangeMoveDir", &MowPlayer::ChangeMoveDir)
      .Field("speed", &MowPlayer::speed)
      .Property("_rigidbody", [](const MowPlayer& p) { return p._rigidbody.Get(); },
                [](MowPlayer& p, platform::Rigidbody* r) { p._rigidbody = r; })
      .Property("boxCollider", [](const MowPlayer& p) { return p.boxCollider.Get(); },
                [](MowPlayer& p, platform::BoxCollider* c) { p.boxCollider = c; })
      .Property("player", [](const MowPlayer& p) { return p.player.Get(); },
                [](MowPlayer& p, SceneObject* o) { p.player = o; });
  using D = MowPlayer::MowPlayerDir;
  platform::LuaEnum<D>(env, "MowPlayer.MowPlayerDir")
      .Value("None", D::None)
      .Value("Up", D::Up)
      .Value("Down", D::Down)
      .Value("Left", D::Left)
      .Value("Right", D::Right);
}

}  // namespace fv::mowing
