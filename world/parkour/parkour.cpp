/*
 * Runs the parkour game around one GameMgr, which holds the state and the distance covered.
 * Player, Stage and Moveable find it through its static instance and poll its state every frame,
 * so nothing moves before a script sets Playing. A jump click travels from the manager through the
 * EventDispatcher to Player::Jump, and contacts travel back from the player as a failed state or a
 * pickup callback. Scrolling objects keep an unshifted position apart from their random offset and
 * add the two only when writing the transform.
 */
#include "world/parkour/parkour.h"

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "app/extensions/extensions.h"
#include "platform/animation/animator.h"
#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/component_fields.h"

namespace fv::PorkourGame {

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
namespace fields = platform::fields;

namespace {
// ClickJump, Player::Awake and Player::OnDestroy must all use this same key, or clicks find no
// handler.
constexpr const char* kJumpEvent = "EVENT_JUMP";
// World height below which a finished player's body is put to sleep.
constexpr float kFallFloor = -200.0f;

// Replaces the first occurrence only and returns the text unchanged when the key is absent.
std::string Replace(std::string text, std::string_view key, std::string_view value) {
  const std::size_t at = text.find(key);
  if (at != std::string::npos) text.replace(at, key.size(), value);
  return text;
}
}  // namespace

// ---- GameMgr ---------------------------------------------------------------------------------

void GameMgr::EmitOnTriggerEnter2D(SceneObject* object) {
  if (triggerObstacleDelegate) triggerObstacleDelegate(object);
}

// Sent in any state; Player::Jump does the state check itself, so a click outside Playing has no
// effect.
void GameMgr::ClickJump() { EventDispatcher::instance().DispatchEvent(kJumpEvent, {}); }

void GameMgr::Update() {
  if (m_state == GameState::Playing) {
    // At 7 units a second, 25 s of play give 175 of 350, a progress of 0.5. Pause leaves step
    // alone, so the run continues from the same distance.
    step += platform::Time::deltaTime() * ConstDef::MOVESPEED;
    if (step > ConstDef::TOTAL_LENGTH) set_State(GameState::GameSuccess);
  } else if (m_state == GameState::Ready) {
    // Cleared on each frame spent in Ready, so the next run counts from zero.
    step = 0.0f;
  }
}

// ---- Player ----------------------------------------------------------------------------------

void Player::Awake() {
  // The lambda captures a raw this, so the registration must not outlive the player; OnDestroy
  // removes it with the same target and method name.
  EventDispatcher::instance().Regist(kJumpEvent, MyEventHandler{this, "Jump", [this](const std::vector<std::any>&) { Jump(); }});
  m_registered = true;
  m_ani = sceneObject().GetComponentInChildren<platform::Animator>();
}

void Player::OnEnable() {
  if (!m_rig.WasSet()) m_rig = GetComponent<platform::Rigidbody2D>();
}

void Player::OnDestroy() {
  // The callable can stay empty because UnRegist compares only target and method.
  if (m_registered) EventDispatcher::instance().UnRegist(kJumpEvent, MyEventHandler{this, "Jump", {}});
  m_registered = false;
}

void Player::SetAnimFloat(float value) {
  if (platform::Animator* a = m_ani.Get()) a->SetFloat("base_speed", value);
}

void Player::SetAnimTrigger(const std::string& name) {
  if (platform::Animator* a = m_ani.Get()) a->SetTrigger(name);
}

// Runs once for each change that Update notices, not for each write: a state set and replaced
// between two updates is never entered here.
void Player::Enter(GameState state) {
  platform::Rigidbody2D* rig = m_rig.Get();
  switch (state) {
    case GameState::Ready:
      SetAnimTrigger(runAnimName);
      break;
    case GameState::Playing:
      if (!rig) {
        platform::Console::Warning("PorkourGame.Player: no 2D rigid body; the run cannot start");
        break;
      }
      rig->WakeUp();
      // After a pause this is the velocity saved below, so a jump interrupted at 9 units a second
      // upwards goes on at 9.
      rig->set_velocity(m_velocity);
      break;
    case GameState::Pause:
      if (!rig) break;
      // Read before Sleep, so the saved value does not depend on what sleeping does to the body's
      // velocity.
      m_velocity = rig->velocity();
      rig->Sleep();
      SetAnimFloat(0.0f);
      break;
    case GameState::GameFailed:
      SetAnimTrigger(failedAnimName);
      break;
    default:
      break;
  }
}

void Player::Update() {
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr) return;
  const GameState state = mgr->State();
  if (state != curState) {
    // The manager's state is polled rather than subscribed to, which leaves its single state
    // callback free for the scripts.
    curState = state;
    Enter(state);
  }
  platform::Rigidbody2D* rig = m_rig.Get();
  if (!rig) return;
  if (state == GameState::Playing) {
    if (platform::Input::GetKeyDown(platform::KeyCode::Space)) Jump();
    // Vertical speed picks the animation speed. With SecondJumpSpeed at 12, rising at 6 gives 1 +
    // 4 x 0.5 = 3, and 12 or more gives the maximum of 5.
    const float v = rig->velocity().y;
    if (v > 0.1f) {
      SetAnimFloat(1.0f + 4.0f * std::clamp(v / SecondJumpSpeed, 0.0f, 1.0f));
      platform::Transform& t = transform();
      Vector3 p = t.position();
      // Closes a share of the gap to xHold, only while rising: with adsorpSpeed 1 and a 0.02 s
      // frame, 2% of the remaining distance.
      p.x += (xHold - p.x) * adsorpSpeed * platform::Time::deltaTime();
      t.set_position(p);
    } else if (v < -0.1f) {
      // Falling runs the other way: just under 2 at the start of the fall, 1.75 at -3, and 1 from
      // -12 downwards.
      SetAnimFloat(1.0f + (1.0f - std::clamp(-v / SecondJumpSpeed, 0.0f, 1.0f)));
    } else {
      SetAnimFloat(1.0f);
    }
  } else if (state == GameState::GameFailed || state == GameState::GameSuccess) {
    // The IsAwake test makes this happen once per fall instead of every frame while the body lies
    // asleep below the floor.
    if (transform().position().y < kFallFloor && rig->IsAwake()) {
      rig->Sleep();
      rig->set_velocity(Vector2::zero());
      m_velocity = Vector2::zero();
    }
  }
}

void Player::Jump() {
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr || mgr->State() != GameState::Playing) return;
  // Two jumps are allowed between ground contacts; at a count of 2 further requests are dropped
  // until "Ground" resets it.
  if (m_jumpCount != 0 && m_jumpCount != 1) return;
  SetAnimTrigger(jumpAnimName);
  // The velocity is replaced, not added to, so the second jump rises at 12 by default however fast
  // the player was falling.
  const float speed = m_jumpCount == 0 ? JumpSpeed : SecondJumpSpeed;
  m_velocity = Vector2(0.0f, speed);
  if (platform::Rigidbody2D* rig = m_rig.Get()) rig->set_velocity(m_velocity);
  ++m_jumpCount;
}

void Player::OnCollisionEnter2D(const platform::Collision2D& collision) {
  platform::Collider2D* other = collision.collider();
  if (!other) return;
  if (other->CompareTag("Ground")) {
    m_jumpCount = 0;
  } else if (other->CompareTag("Border")) {
    if (GameMgr* mgr = GameMgr::Instance()) mgr->set_State(GameState::GameFailed);
  }
}

void Player::OnTriggerEnter2D(platform::Collider2D& other) {
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr) return;
  // Everything not tagged "Border" goes to the scripts, which can tell pickups apart by the name
  // that Property gives them.
  if (other.CompareTag("Border")) {
    mgr->set_State(GameState::GameFailed);
  } else {
    mgr->EmitOnTriggerEnter2D(&other.sceneObject());
  }
}

void Player::SetPlayerObject(SceneObject* object) {
  // The old model is hidden, not destroyed. Hiding comes first, so passing the current model again
  // still leaves it active.
  if (SceneObject* previous = player.Get()) previous->SetActive(false);
  player = object;
  if (!object) return;
  object->SetActive(true);
  CorvinaGame::SceneObjectAnimatorExtension::PlayAnim(object, "Parkour_posture", 0.2f, false);
  platform::Transform* holder = CorvinaGame::TransformExtension::FindInDeep(&transform(), "guadian");
  if (holder) {
    object->transform().SetParent(holder, false);
  } else {
    platform::Console::Error("PorkourGame.Player.SetPlayerObject: no descendant \"guadian\" on " + sceneObject().name());
  }
  // Clears the model's own local placement, so under "guadian" it takes exactly the holder's
  // position, rotation and scale.
  object->transform().set_localPosition(Vector3::zero());
  object->transform().set_localRotation(platform::Quaternion::identity());
  object->transform().set_localScale(Vector3::one());
}

bool Player::ApplyFields(const nlohmann::json& f, std::string& error) {
  constexpr const char* T = "PorkourGame.Player";
  // The chain stops at the first failure, and the name check runs before any value is read. A new
  // field needs an entry in this list and its own Read.
  return fields::CheckNames(f, {"xHold", "adsorpSpeed", "jumpAnimName", "runAnimName", "failedAnimName", "JumpSpeed",
                                "SecondJumpSpeed"}, T, error) &&
         fields::Read(f, T, "xHold", xHold, error) && fields::Read(f, T, "adsorpSpeed", adsorpSpeed, error) &&
         fields::Read(f, T, "jumpAnimName", jumpAnimName, error) &&
         fields::Read(f, T, "runAnimName", runAnimName, error) &&
         fields::Read(f, T, "failedAnimName", failedAnimName, error) &&
         fields::Read(f, T, "JumpSpeed", JumpSpeed, error) &&
         fields::Read(f, T, "SecondJumpSpeed", SecondJumpSpeed, error);
}

void Player::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(player, m_ani, m_rig);
}

// ---- Stage and Moveable ----------------------------------------------------------------------

namespace {
bool ReadScroll(const nlohmann::json& f, const char* type, float& xMin, float& xStep, float& xSpeed,
                std::string& error) {
  return fields::Read(f, type, "xMin", xMin, error) && fields::Read(f, type, "xStep", xStep, error) &&
         fields::Read(f, type, "xSpeed", xSpeed, error);
}
// Also false when no manager exists, so scenery stands still without one.
bool Playing() {
  GameMgr* mgr = GameMgr::Instance();
  return mgr && mgr->State() == GameState::Playing;
}
}  // namespace

void Stage::OnEnable() {
  // The start position is taken once only. Reading the transform again on a later enable would
  // fold the current offset into position and apply it twice.
  if (m_placed) return;
  m_placed = true;
  position = transform().position();
  if (!currentStage.Get()) RandomStage();
}

void Stage::RandomStage() {
  if (SceneObject* shown = currentStage.Get()) platform::Object::Destroy(shown);
  currentStage = nullptr;
  if (templates.empty()) return;
  const int index = platform::Random::Range(0, static_cast<int>(templates.size()));
  SceneObject* source = templates[static_cast<std::size_t>(index)].Get();
  // An empty template slot leaves the stage without a chunk until the next wrap picks again.
  if (!source) return;
  // The copy becomes a child of this object, so it scrolls along with it.
  currentStage = SceneObject::Instantiate(*source, &sceneObject());
}

void Stage::Update() {
  if (!Playing()) return;
  if (position.x > xMin) {
    position.x -= xSpeed * platform::Time::deltaTime();
    transform().set_position(position + offset);
  } else {
    const float x = platform::Random::Range(xMinRange, xMaxRange);  // x before y, whatever the compiler
    offset = Vector3(x, platform::Random::Range(yMinRange, yMaxRange), offset.z);
    // Adding the step keeps any overshoot, and with it the spacing between slots: with xMin -20
    // and xStep 60, a slot at -20.3 returns to 39.7, not 40.
    position.x += xStep;
    transform().set_position(position + offset);
    RandomStage();
  }
}

bool Stage::ApplyFields(const nlohmann::json& f, std::string& error) {
  constexpr const char* T = "PorkourGame.Stage";
  return fields::CheckNames(f, {"xMin", "xStep", "xSpeed", "xMinRange", "xMaxRange", "yMinRange", "yMaxRange"}, T,
                            error) &&
         ReadScroll(f, T, xMin, xStep, xSpeed, error) && fields::Read(f, T, "xMinRange", xMinRange, error) &&
         fields::Read(f, T, "xMaxRange", xMaxRange, error) && fields::Read(f, T, "yMinRange", yMinRange, error) &&
         fields::Read(f, T, "yMaxRange", yMaxRange, error);
}

void Stage::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(templates, currentStage);
}

void Moveable::OnEnable() {
  if (m_placed) return;
  m_placed = true;
  position = transform().position();
}

void Moveable::Update() {
  if (!Playing()) return;
  // Wraps as Stage does, but has no chunk to replace. The new offset is drawn only on a wrap, so
  // it stays constant during a pass.
  if (position.x > xMin) {
    position.x -= xSpeed * platform::Time::deltaTime();
  } else {
    const float x = platform::Random::Range(xRange.x, xRange.y);
    offset = Vector3(x, platform::Random::Range(yRange.x, yRange.y), offset.z);
    position.x += xStep;
  }
  transform().set_position(position + offset);
}

bool Moveable::ApplyFields(const nlohmann::json& f, std::string& error) {
  constexpr const char* T = "PorkourGame.Moveable";
  return fields::CheckNames(f, {"xMin", "xStep", "xSpeed", "xRange", "yRange"}, T, error) &&
         ReadScroll(f, T, xMin, xStep, xSpeed, error) && fields::Read(f, T, "xRange", xRange, error) &&
         fields::Read(f, T, "yRange", yRange, error);
}

// ---- Property --------------------------------------------------------------------------------

void Property::OnEnable() {
  // Named once, so a name given later survives disabling and enabling. An itemId "coin" with count
  // 3 becomes "coin_3"; an empty id or a count below 1 keeps the existing name.
  if (m_named) return;
  m_named = true;
  if (!itemId.empty() && count > 0) sceneObject().set_name(itemId + "_" + std::to_string(count));
}

bool Property::ApplyFields(const nlohmann::json& f, std::string& error) {
  constexpr const char* T = "PorkourGame.Property";
  return fields::CheckNames(f, {"itemId", "count"}, T, error) && fields::Read(f, T, "itemId", itemId, error) &&
         fields::Read(f, T, "count", count, error);
}

// ---- EventDispatcher -------------------------------------------------------------------------

EventDispatcher& EventDispatcher::instance() {
  static EventDispatcher dispatcher;
  return dispatcher;
}

void EventDispatcher::Regist(const std::string& eventName, MyEventHandler handler) {
  if (!handler) return;
  std::vector<MyEventHandler>& list = listeners[eventName];
  for (MyEventHandler& h : list) {
    if (h.target == handler.target && h.method == handler.method) {
      // Replaced in place, so a handler registered again keeps its turn in the calling order.
      h = std::move(handler);
      return;
    }
  }
  list.push_back(std::move(handler));
}

void EventDispatcher::UnRegist(const std::string& eventName, const MyEventHandler& handler) {
  auto it = listeners.find(eventName);
  if (it == listeners.end()) return;
  std::erase_if(it->second, [&](const MyEventHandler& h) { return h.target == handler.target && h.method == handler.method; });
  // Dropping the empty list means an event without handlers has no map entry.
  if (it->second.empty()) listeners.erase(it);
}

void EventDispatcher::DispatchEvent(const std::string& eventName, const std::vector<std::any>& args) {
  auto it = listeners.find(eventName);
  if (it == listeners.end()) return;
  const std::vector<MyEventHandler> handlers = it->second;  // handlers may register or leave
  for (const MyEventHandler& h : handlers) {
    try {
      h.call(args);
    } catch (const std::exception& e) {
      // Filled in order, a failing jump handler logs "DispatchEvent Error, Event:EVENT_JUMP,
      // Error:" followed by the exception text and "Jump".
      std::string line = Replace(std::string(szErrorMessage), "{0}", eventName);
      line = Replace(line, "{1}", e.what());
      platform::Console::Error(Replace(line, "{2}", h.method));
    }
  }
}

std::size_t EventDispatcher::HandlerCount(const std::string& eventName) const {
  auto it = listeners.find(eventName);
  return it == listeners.end() ? 0 : it->second.size();
}

}  // namespace fv::PorkourGame
