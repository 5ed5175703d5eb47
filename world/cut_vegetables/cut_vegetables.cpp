/*
 * Holds the input timing of the cutting game and the handling of the sliced vegetable. `GameMgr`
 * turns a short tap into one cut and a long press into repeated cuts; `Knife` can also ask it for
 * a cut by message. `Vegetable::GenData` must run first: it records the pieces, their widths and
 * their home poses, which `AddForce` then uses to break off a group and `ResetSlice` to put
 * everything back.
 */
#include "world/cut_vegetables/cut_vegetables.h"

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/parkour/game_state_lua.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/component_fields.h"

namespace fv::CutVegetables {

namespace {
// Counts from the level load, so times stored before a new load cannot be compared with later
// ones.
float Now() { return static_cast<float>(platform::Time::timeSinceLevelLoad()); }
}  // namespace

void GameMgr::OnDown() {
  isDwon = true;
  // Both stamps start together, so a held press makes its first cut one full interval after going
  // down.
  downTime = cutTime = Now();
}

void GameMgr::OnUp() {
  // Only a press shorter than the interval cuts on release; a longer one is served by `Update`.
  // With an interval of 0.2, a release after 0.1 gives one cut here, while holding for 0.5 gives
  // cuts at about 0.2 and 0.4 and none on release.
  if (isDwon && m_state == GameState::Playing && Now() - downTime < cutInterval) CallCut();
  isDwon = false;
}

// The flag is ignored: pausing and resuming both drop the press, so the finger has to go down
// again.
void GameMgr::OnApplicationPause(bool) { isDwon = false; }

void GameMgr::Update() {
  if (m_state == GameState::Pause) {
    // Forgetting the press here means that lifting the finger after the pause makes no cut.
    isDwon = false;
  } else if (m_state == GameState::Playing && isDwon) {
    const float now = Now();
    if (now - cutTime >= cutInterval) {
      // Restarts from the current time, not from the missed due time, so a slow frame of three
      // intervals yields one cut, not three.
      cutTime = now;
      CallCut();
    }
  }
}

bool GameMgr::ApplyFields(const nlohmann::json& f, std::string& error) {
  namespace fields = platform::fields;
  // The chain stops at the first step that fails, so `area` is not read when `cutInterval` is
  // refused.
  return fields::CheckNames(f, {"cutInterval", "area"}, "CutVegetables.GameMgr", error) &&
         fields::Read(f, "CutVegetables.GameMgr", "cutInterval", cutInterval, error) &&
         fields::Read(f, "CutVegetables.GameMgr", "area", area, error);
}

}  // namespace fv::CutVegetables

namespace fv::cutting {

using platform::BoxCollider;
using platform::MeshCollider;
using platform::Rigidbody;
using platform::SceneObject;
using platform::Vector3;

namespace {
template <class T>
T* Need(SceneObject& o) {
  T* c = o.GetComponent<T>();
  return c ? c : o.AddComponent<T>();
}
}  // namespace

// Rebuilds all piece data from the current children, in reverse: child 0 becomes the last slice.
// `leftWidth[k]` is the width from piece k through the last one. For children 1, 2 and 3 wide at
// scale 1, `sliceWidth` is {3, 2, 1}, `leftWidth` is {6, 3, 1} and `width` is 6. Run it while the
// pieces are in place, since their poses now become the ones `ResetSlice` restores.
void Vegetable::GenData() {
  SceneObject& root = sceneObject();
  const std::size_t n = root.childCount();
  slice.assign(n, {});
  leftWidth.assign(n, 0.0f);
  sliceWidth.assign(n, 0.0f);
  sliceCenter.assign(n, 0.0f);
  slicePos.assign(n, Vector3::zero());
  sliceRot.assign(n, platform::Quaternion::identity());
  width = 0.0f;
  const float scale = transform().localScale().x;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = n - 1 - i;
    SceneObject* child = root.GetChild(i);
    BoxCollider* box = Need<BoxCollider>(*child);
    MeshCollider* mesh = Need<MeshCollider>(*child);
    mesh->set_convex(true);
    // A resting piece collides through its box; the mesh collider waits until `AddForce` swaps the
    // two.
    mesh->set_enabled(false);
    width += box->size().x * scale;
    leftWidth[k] = width;
    sliceWidth[k] = box->size().x * scale;
    sliceCenter[k] = box->center().x * scale;
    slice[k] = child;
    slicePos[k] = child->transform().localPosition();
    sliceRot[k] = child->transform().localRotation();
  }
  if (n > 0) {
    const BoxCollider* first = root.GetChild(0)->GetComponent<BoxCollider>();
    // The outer edge of child 0, the last slice, along x: centre 2, size 1 and scale 2 give 4 + 1
    // = 5. The loop has made sure that the box exists.
    endPosition = first->center().x * scale + first->size().x * scale * 0.5f;
  }
}

// Breaks off the pieces from `startIndex` to `endIndex` as one group: all but the last become
// children of the last, which alone gets the body and the push. For 0..2, pieces 0 and 1 hang
// under piece 2. Equal indices push a single piece.
void Vegetable::AddForce(int startIndex, int endIndex, const Vector3& force) {
  const int n = static_cast<int>(slice.size());
  auto inside = [n](int i) { return i >= 0 && i < n; };
  if (!inside(startIndex) || !inside(endIndex)) {
    platform::Console::Error("Vegetable.AddForce: pieces " + std::to_string(startIndex) + ".." +
                             std::to_string(endIndex) + " outside 0.." + std::to_string(n - 1) + " on " +
                             sceneObject().name());
    return;
  }
  SceneObject* last = slice[static_cast<std::size_t>(endIndex)].Get();
  if (!last) {
    platform::Console::Warning("Vegetable.AddForce: piece " + std::to_string(endIndex) + " is gone");
    return;
  }
  // The end piece is left out, since it cannot be its own parent; it keeps its box collider.
  for (int i = startIndex; i < endIndex; ++i) {
    SceneObject* piece = slice[static_cast<std::size_t>(i)].Get();
    if (!piece) continue;
    piece->transform().SetParent(&last->transform(), true);
    if (auto* box = piece->GetComponent<BoxCollider>()) box->set_enabled(false);
    if (auto* mesh = piece->GetComponent<MeshCollider>()) mesh->set_enabled(true);
  }
  // A piece that already has a body keeps it, so a repeated call adds another impulse to the same
  // body.
  Need<Rigidbody>(*last)->AddForce(force, platform::ForceMode::Impulse);
}

void Vegetable::ResetSlice() {
  for (std::size_t k = 0; k < slice.size(); ++k) {
    SceneObject* piece = slice[k].Get();
    if (!piece) continue;
    if (Rigidbody* body = piece->GetComponent<Rigidbody>()) {
      body->set_isKinematic(true);
      // Removed at once, so the poses set in the second loop go to pieces that no longer have a
      // body.
      platform::Object::DestroyImmediate(body);
    }
    if (auto* box = piece->GetComponent<BoxCollider>()) box->set_enabled(true);
    if (auto* mesh = piece->GetComponent<MeshCollider>()) mesh->set_enabled(false);
  }
  // Parents last: a piece still under another keeps its place in the hierarchy until now.
  for (std::size_t k = slice.size(); k-- > 0;) {
    SceneObject* piece = slice[k].Get();
    if (!piece) continue;
    piece->transform().SetParent(&transform(), true);
    // The stored pose is local to the vegetable, so the parent has to be restored first.
    piece->transform().SetLocalPositionAndRotation(slicePos[k], sliceRot[k]);
  }
}

void Vegetable::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(slice);
}

void Knife::CutEvent() {
  // Neither the game state nor the interval is checked here; without a manager nothing happens.
  if (CutVegetables::GameMgr* mgr = CutVegetables::GameMgr::Instance()) mgr->CallCut();
}

bool Knife::OnMessage(std::string_view method, std::string_view) {
  // Returning false tells the caller that the message was not handled here.
  if (method != "CutEvent") return false;
  CutEvent();
  return true;
}

void RegisterCuttingComponents() {
  using platform::ComponentFactory;
  ComponentFactory::Register<CutVegetables::GameMgr>("CutVegetables.GameMgr");
  ComponentFactory::Register<Vegetable>("Vegetable");
  ComponentFactory::Register<Knife>("Knife");
}

void BindCutting(platform::LuaEnv& env) {
  using platform::LuaClass;
  using M = CutVegetables::GameMgr;
  using S = CutVegetables::GameState;
  minigame::BindGameState<S>(env, "CutVegetables.GameState");
  const auto read = minigame::StateReader<M, S>();
  const auto write = minigame::StateWriter<M, S>("CutVegetables.GameMgr.State");
  // `State`, `m_state` and `ChangeGameState` share one writer, so a script that assigns `m_state`
  // takes the same path as one that calls the method.
  LuaClass<M>(env, "CutVegetables.GameMgr")
      .Base<platform::Component>()
      .StaticProperty("Instance", [] { return M::Instance(); })
      .Property("State", read, write)
      .Property("m_state", read, write)
      .Method("ChangeGameState", write)
      .Method("GetGameState", read)
      .Method("RegisterGameStateChanged", &M::RegisterGameStateChanged)
      .Method("RegisterOnTriggerEnter2D", &M::RegisterOnTriggerEnter2D)
      .Method("RegisterCut", &M::RegisterCut)
      .Method("CallCut", &M::CallCut)
      .Method("OnDown", &M::OnDown)
      .Method("OnUp", &M::OnUp)
      .Method("OnApplicationPause", [](M& m, bool paused) { m.OnApplicationPause(paused); })
      .Field("isDwon", &M::isDwon)
      .Field("downTime", &M::downTime)
      .Field("cutInterval", &M::cutInterval)
      .Field("cutTime", &M::cutTime)
      .Field("gameStateChangedDelegate", &M::gameStateChangedDelegate)
      .Field("cutDelegate", &M::cutDelegate)
      .Field("triggerObstacleDelegate", &M::triggerObstacleDelegate)
      .Field("area", &M::area);
  LuaClass<Vegetable>(env, "Vegetable")
      .Base<platform::Component>()
      .Method("GenData", &Vegetable::GenData)
      .Method("AddForce", &Vegetable::AddForce)
      .Method("ResetSlice", &Vegetable::ResetSlice)
      .Property("slice", [](const Vegetable& v) {
        // Builds a new list on every read, so changing it in a script leaves the vegetable alone.
        // A destroyed piece stays as a null entry, which keeps the indices in step with
        // `leftWidth` and the other arrays.
        std::vector<SceneObject*> out;
        for (const auto& r : v.slice) out.push_back(r.Get());
        return out;
      })
      .Field("width", &Vegetable::width)
      .Field("leftWidth", &Vegetable::leftWidth)
      .Field("sliceWidth", &Vegetable::sliceWidth)
      .Field("sliceCenter", &Vegetable::sliceCenter)
      .Field("slicePos", &Vegetable::slicePos)
      .Field("sliceRot", &Vegetable::sliceRot)
      .Field("endPosition", &Vegetable::endPosition);
  LuaClass<Knife>(env, "Knife").Base<platform::Component>().Function("CutEvent", &Knife::CutEvent);
}

}  // namespace fv::cutting
