/*
 * Moves a character over a rectangular field, swaps its model, and passes piece contacts and game
 * state to Lua. A joystick event sets the player's direction, and the per-frame update turns it
 * into movement while the current GameMgr says Playing. Pieces do not call scripts themselves:
 * they go through the same GameMgr instance, which holds the delegates the scripts registered. The
 * joystick lookup is one setting shared by all players, so a replacement has to be installed
 * before a player is first enabled.
 */
#include "world/merge/merge.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/animator.h"
#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/parkour/game_state_lua.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/component_fields.h"
#include "world/joystick/virtual_joystick.h"

namespace fv::MiniMerge {

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
namespace fields = platform::fields;

namespace {
// A component of another type yields two null event pointers, which Player::OnEnable answers with
// its warning.
JoystickEvents FromVirtualJoystick(platform::Component* c) {
  auto* j = dynamic_cast<VirtualJoystick::VirtualJoystick*>(c);
  return j ? JoystickEvents{&j->SetDirEvent, &j->StopSetDirEvent} : JoystickEvents{};
}
JoystickLookup g_lookup = &FromVirtualJoystick;

bool ReadArea(const nlohmann::json& f, const char* type, platform::Rect& area, std::string& error) {
  return fields::Read(f, type, "area", area, error);
}
}  // namespace

// ---- GameMgr ---------------------------------------------------------------------------------

Vector2 GameMgr::RandomDir() {
  // The threshold applies to the squared length, so only points within about 0.000001 of the
  // centre are redrawn. Rejection depends on length alone and therefore favours no direction.
  for (;;) {
    const Vector2 p = platform::Random::insideUnitCircle();
    if (p.sqrMagnitude() > 1e-12f) return p.normalized();  // the centre has no direction: draw again
  }
}

void GameMgr::Update() {
  if (m_state == GameState::Ready) step = 0.0f;
}

// The checks run left to right and stop at the first failure, so area stays untouched when the
// name check fails.
bool GameMgr::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"area"}, "MiniMerge.GameMgr", error) && ReadArea(f, "MiniMerge.GameMgr", area, error);
}

void GameMgr::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(minAnchorTrans, maxAnchorTrans);
}

// ---- Player ----------------------------------------------------------------------------------

Player::Player(const Player& o)
    : Component(o),
      m_ani(o.m_ani),
      m_rig(o.m_rig),
      curState(o.curState),
      player(o.player),
      joyStick(o.joyStick),
      moveSpeed(o.moveSpeed),
      direction(o.direction),
      area(o.area) {}

// The fallback keeps g_lookup from becoming null. Handlers already added are not moved: a player
// asks the lookup when it subscribes and again when it is destroyed.
void Player::SetJoystickLookup(JoystickLookup lookup) { g_lookup = lookup ? lookup : &FromVirtualJoystick; }

// Both lambdas capture this player, which is why the copy constructor leaves the handlers out: a
// copied one would steer the original.
void Player::MakeHandlers() {
  // Native delegates made once: removing them later goes by their identity.
  if (!m_SetDirHandler) m_SetDirHandler = platform::Action<Vector2>([this](Vector2 d) { SetDir(d); });
  if (!m_StopHandler) m_StopHandler = platform::Action<>([this] { StopSetDir(); });
}

void Player::OnEnable() {
  // Runs once per instance, so disabling and enabling the player again does not subscribe it
  // twice.
  if (m_Started) return;
  m_Started = true;
  m_rig = GetComponent<platform::Rigidbody2D>();
  // The reference is cleared first because SetPlayerObject switches off whatever model it still
  // names, which here would be the very one being applied.
  if (SceneObject* model = player.Get()) {
    player = nullptr;  // applied as a new model
    SetPlayerObject(model);
  }
  platform::Component* stick = joyStick.Get();
  if (!stick) return;
  const JoystickEvents events = g_lookup ? g_lookup(stick) : JoystickEvents{};
  // Half a pair counts as none, so a set m_Subscribed means that both handlers were added.
  if (!events.setDir || !events.stopSetDir) {
    platform::Console::Warning("MiniMerge.Player: " + stick->sceneObject().name() + " offers no joystick events");
    return;
  }
  MakeHandlers();
  events.setDir->Add(m_SetDirHandler);
  events.stopSetDir->Add(m_StopHandler);
  m_Subscribed = stick;
}

void Player::OnDestroy() {
  // Uses m_Subscribed instead of joyStick, because scripts can assign another joyStick after the
  // handlers were added to the first one.
  platform::Component* stick = m_Subscribed.Get();
  if (!stick || !g_lookup) return;
  const JoystickEvents events = g_lookup(stick);
  if (events.setDir) events.setDir->Remove(m_SetDirHandler);
  if (events.stopSetDir) events.stopSetDir->Remove(m_StopHandler);
  m_Subscribed = nullptr;
}

void Player::Update() {
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr) return;
  curState = mgr->State();
  // curState is refreshed in every state, but only Playing moves the player; Resume does not.
  if (curState != GameState::Playing) return;
  platform::Transform& t = transform();
  // The heading is taken in the player's own axes, so its rotation turns the movement too. At
  // moveSpeed 2 and a frame of 0.02 s, a heading of length 1 moves it 0.04 units.
  t.Translate(direction * (moveSpeed * platform::Time::deltaTime()), platform::Space::Self);
  Vector3 p = t.position();
  // std::clamp needs its low bound not above its high one, so the edges are sorted first in case
  // the rectangle has a negative size. With edges 4 and -4, an x of 5 becomes 4. Height is left
  // alone.
  p.x = std::clamp(p.x, std::min(area.xMin(), area.xMax()), std::max(area.xMin(), area.xMax()));
  p.z = std::clamp(p.z, std::min(area.yMin(), area.yMax()), std::max(area.yMin(), area.yMax()));
  t.set_position(p);
}

void Player::SetPlayerObject(SceneObject* model) {
  if (SceneObject* previous = player.Get()) previous->SetActive(false);
  SceneObject& self = sceneObject();
  // Removed immediately, so that the old shapes do not exist beside the copies added below.
  for (platform::Collider* c : self.GetComponents<platform::Collider>()) platform::Object::DestroyImmediate(c);
  player = model;
  if (!model) return;
  model->SetActive(true);
  model->transform().SetParent(&transform(), false);
  // With the model at local zero, unrotated and at scale one, its root shares the player's local
  // space, so the centre and size of a collider on the root can be copied without conversion.
  model->transform().set_localPosition(Vector3::zero());
  model->transform().set_localRotation(platform::Quaternion::identity());
  model->transform().set_localScale(Vector3::one());
  m_ani = model->GetComponentInChildren<platform::Animator>();
  for (platform::Collider* c : model->GetComponentsInChildren<platform::Collider>(false)) {
    // A collider that is already off is not copied, so a shape disabled in the model stays without
    // effect on the player.
    if (!c->enabled()) continue;
    if (auto* box = dynamic_cast<platform::BoxCollider*>(c)) {
      auto* copy = self.AddComponent<platform::BoxCollider>();
      copy->set_center(box->center());
      copy->set_size(box->size());
    } else if (auto* sphere = dynamic_cast<platform::SphereCollider*>(c)) {
      auto* copy = self.AddComponent<platform::SphereCollider>();
      copy->set_center(sphere->center());
      copy->set_radius(sphere->radius());
    }
    // Reached for other shapes as well: an enabled collider that is neither box nor sphere is
    // turned off without a copy.
    c->set_enabled(false);
  }
}

void Player::OnCollisionEnter(const platform::Collision& collision) {
  if (platform::Collider* other = collision.collider()) platform::Console::Info(other->sceneObject().name());
}

void Player::OnTriggerEnter2D(platform::Collider2D& other) {
  // A "Border" means nothing in this game yet: only the name is written.
  platform::Console::Info(other.sceneObject().name());
}

// The fields are read in order, so a failure in area leaves a moveSpeed read before it in place.
bool Player::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"moveSpeed", "area"}, "MiniMerge.Player", error) &&
         fields::Read(f, "MiniMerge.Player", "moveSpeed", moveSpeed, error) &&
         ReadArea(f, "MiniMerge.Player", area, error);
}

void Player::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(m_ani, m_rig, player, joyStick);
}

// ---- pieces ----------------------------------------------------------------------------------

void MergeCollisionController::OnTriggerEnter(platform::Collider& other) {
  GameMgr* mgr = GameMgr::Instance();
  // Each piece reports for itself, with its own object first. If two touching pieces both have
  // sendEvent on, the scripts get the pair twice, once in each order.
  if (mgr && sendEvent) mgr->EmitOnTriggerEnter2D(&sceneObject(), &other.sceneObject());
}

void Moveable::OnEnable() {
  // Only the first enabling records the world position; later ones keep the stored value.
  if (m_Placed) return;
  m_Placed = true;
  position = transform().position();
}

bool Moveable::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"moveSpeed", "direction"}, "MiniMerge.Moveable", error) &&
         fields::Read(f, "MiniMerge.Moveable", "moveSpeed", moveSpeed, error) &&
         fields::Read(f, "MiniMerge.Moveable", "direction", direction, error);
}

// ---- registration ----------------------------------------------------------------------------

void RegisterMergeComponents() {
  using platform::ComponentFactory;
  // These names are repeated in the ApplyFields functions and, for the types scripts use, in
  // BindMerge, so a rename must cover all of them.
  ComponentFactory::Register<GameMgr>("MiniMerge.GameMgr");
  ComponentFactory::Register<Player>("MiniMerge.Player");
  ComponentFactory::Register<MergeCollisionController>("MiniMerge.MergeCollisionController");
  ComponentFactory::Register<Moveable>("MiniMerge.Moveable");
}

void BindMerge(platform::LuaEnv& env) {
  using platform::LuaClass;
  using S = GameState;
  minigame::BindGameState<S>(env, "MiniMerge.GameState");
  // One reader and one writer serve both the State property and the two state methods, so either
  // spelling behaves the same in Lua.
  const auto read = minigame::StateReader<GameMgr, S>();
  const auto write = minigame::StateWriter<GameMgr, S>("MiniMerge.GameMgr.State");
  LuaClass<GameMgr>(env, "MiniMerge.GameMgr")
      .Base<platform::Component>()
      .StaticProperty("Instance", [] { return GameMgr::Instance(); })
      .Function("RandomDir", &GameMgr::RandomDir)
      .Property("State", read, write)
      .Method("ChangeGameState", write)
      .Method("GetGameState", read)
      .Method("GetProgress", &GameMgr::GetProgress)
      .Method("RegisterGameStateChanged", &GameMgr::RegisterGameStateChanged)
      .Method("RegisterOnTriggerEnter2D", &GameMgr::RegisterOnTriggerEnter2D)
      .Method("EmitOnTriggerEnter2D", &GameMgr::EmitOnTriggerEnter2D)
      .Field("area", &GameMgr::area)
      .Property("minAnchorTrans", [](const GameMgr& m) { return m.minAnchorTrans.Get(); },
                [](GameMgr& m, platform::Transform* t) { m.minAnchorTrans = t; })
      .Property("maxAnchorTrans", [](const GameMgr& m) { return m.maxAnchorTrans.Get(); },
                [](GameMgr& m, platform::Transform* t) { m.maxAnchorTrans = t; });
  // Assigning player from Lua only stores the reference; SetPlayerObject is what swaps model and
  // colliders. A value assigned before the first enabling is still applied by OnEnable. Likewise,
  // joyStick is read for subscribing only then.
  LuaClass<Player>(env, "MiniMerge.Player")
      .Base<platform::Component>()
      .Method("SetPlayerObject", &Player::SetPlayerObject)
      .Field("moveSpeed", &Player::moveSpeed)
      .Field("direction", &Player::direction)
      .Field("area", &Player::area)
      .Property("player", [](const Player& p) { return p.player.Get(); },
                [](Player& p, SceneObject* o) { p.player = o; })
      .Property("joyStick", [](const Player& p) { return p.joyStick.Get(); },
                [](Player& p, platform::Component* c) { p.joyStick = c; });
  LuaClass<MergeCollisionController>(env, "MiniMerge.MergeCollisionController")
      .Base<platform::Component>()
      .Method("SetSendEvent", &MergeCollisionController::SetSendEvent);
}

}  // namespace fv::MiniMerge
