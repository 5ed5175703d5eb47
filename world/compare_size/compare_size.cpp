/*
 * Measures the creature's screen depth once, then uses it to turn flat screen positions into world
 * points: the player for its start position, the manager for the points of a drag. The manager's
 * `Update` follows touch 0 through start, move and end and raises the matching callbacks, with
 * `m_Draging` carrying the state between frames. `GridCheck` works apart from the drag and
 * forwards trigger contacts to its subscribers, which the player can add or remove for the
 * scripts.
 */
#include "world/compare_size/compare_size.h"

#include <cmath>

#include "platform/assets/component_factory.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/event_system.h"

namespace fv::compare_size {

using platform::Camera;
using platform::SceneObject;
using platform::Vector3;

namespace {
// The screen depth of a world point through the main camera (0 with a warning without one).
float ScreenDepth(const Vector3& world, const char* who) {
  Camera* cam = Camera::main();
  if (!cam) {
    platform::Console::Warning(std::string(who) + ": no main camera to measure the creature's depth");
    return 0.0f;
  }
  // The z of a screen point is its distance from the camera; handed back to `ScreenToWorldPoint`,
  // it gives a point at the same depth.
  return cam->WorldToScreenPoint(world).z;
}
}  // namespace

// ---- VorlanCompareSizePlayer ----------------------------------------------------------------

void VorlanCompareSizePlayer::OnEnable() {
  // Only the first enable measures, so switching the object off and on after it has moved keeps
  // the first depth. A copy takes over flag and depth together.
  if (m_Measured) return;
  m_Measured = true;
  m_ScreenZ = ScreenDepth(transform().position(), "VorlanCompareSizePlayer");
}

void VorlanCompareSizePlayer::PlaySound(int index) {
  // With three clips, 1 to 3 pass and 3 plays `m_Clips[2]`; 0, 4 and negative values return before
  // the current sound is stopped.
  if (m_Clips.empty() || index <= 0 || index > static_cast<int>(m_Clips.size())) return;
  platform::AudioSource* source = m_SoundPlayer.Get();
  if (!source) return;
  if (source->isPlaying()) source->Stop();
  source->set_clip(m_Clips[static_cast<std::size_t>(index - 1)].Get());
  source->Play();
}

Vector3 VorlanCompareSizePlayer::GetStartPosition() const {
  Camera* cam = Camera::main();
  if (!cam) return Vector3::zero();
  // Rounded down to a whole pixel: a width of 1081 gives 540, not 540.5.
  const float x = std::floor(static_cast<float>(platform::Screen::width()) / 2.0f);
  Vector3 p = cam->ScreenToWorldPoint({x, 0.0f, m_ScreenZ});
  // The lift is in world units, added after the conversion, so its size in pixels depends on the
  // camera.
  p.y += 0.5f;
  return p;
}

void VorlanCompareSizePlayer::SetTriggerCallback(const platform::Action<bool, SceneObject*>& callback) {
  // An empty callback or a missing grid check is passed over silently, so scripts get no sign that
  // nothing was subscribed.
  if (GridCheck* check = m_Check.Get(); check && callback) check->onTrigger.Add(callback);
}

void VorlanCompareSizePlayer::RemoveTriggerCallback(const platform::Action<bool, SceneObject*>& callback) {
  if (GridCheck* check = m_Check.Get(); check && callback) check->onTrigger.Remove(callback);
}

void VorlanCompareSizePlayer::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(m_Check, m_SoundPlayer);
}

// ---- VorlanCompareSizeManager ---------------------------------------------------------------

VorlanCompareSizeManager::VorlanCompareSizeManager(const VorlanCompareSizeManager& o)
    : Component(o),
      m_GridParent(o.m_GridParent),
      m_GridItemModel(o.m_GridItemModel),
      m_Player(o.m_Player),
      m_BgTrans(o.m_BgTrans),
      m_BgSource(o.m_BgSource),
      m_DragValid(o.m_DragValid) {}

void VorlanCompareSizeManager::OnEnable() {
  // The copy constructor leaves out the measured flag, the depth and the player's transform, so a
  // clone measures for itself when it is first enabled.
  if (m_Measured) return;
  m_Measured = true;
  if (VorlanCompareSizePlayer* p = m_Player.Get()) {
    // Without a player the depth stays 0 and no later enable tries again, because the flag is
    // already set.
    m_PlayerTrans = &p->transform();
    m_PlayerPosZ = ScreenDepth(p->transform().position(), "VorlanCompareSizeManager");
  }
}

void VorlanCompareSizeManager::RegisterDragEvent(const platform::Action<Vector3>& startDrag,
                                                 const platform::Action<Vector3>& draging,
                                                 const platform::Action<>& endDrag) {
  onStartDrag.Add(startDrag);  // an empty one is left out
  onDraging.Add(draging);
  onEndDrag.Add(endDrag);
}

// Drops all subscribers of the three events, including those that were added directly through the
// events and not by `RegisterDragEvent`.
void VorlanCompareSizeManager::RemoveDragEvent() {
  onStartDrag.Clear();
  onDraging.Clear();
  onEndDrag.Clear();
}

void VorlanCompareSizeManager::StopBgSound() {
  if (platform::AudioSource* s = m_BgSource.Get()) s->Stop();
}

void VorlanCompareSizeManager::Update() {
  // Turning dragging off stops all handling here, the end callback included; `m_Draging` keeps its
  // value meanwhile.
  if (!m_DragValid || platform::Input::touchCount() == 0) return;
  const platform::Touch touch = platform::Input::GetTouch(0);
  Camera* cam = Camera::main();
  if (!cam) return;
  // The finger gives x and y, the measured depth gives z, so the dragged point stays at one
  // distance from the camera.
  const Vector3 screen(touch.position.x, touch.position.y, m_PlayerPosZ);
  if (touch.phase == platform::TouchPhase::Began) {
    platform::EventSystem* ui = platform::EventSystem::current();
    // A touch that begins on the UI must not grab the creature behind it.
    if (ui && ui->IsPointerOverSceneObject(touch.fingerId)) return;
    platform::RaycastHit hit;
    if (platform::Physics::Raycast(cam->ScreenPointToRay(screen), hit, platform::Physics::Infinity,
                                   platform::Physics::AllLayers)) {
      platform::Collider* c = hit.collider();
      // Only the collider reported by the ray is tested, so the drag does not start when that is
      // some other object.
      if (!c || !c->CompareTag("Player")) return;
      m_Draging = true;
      onStartDrag.Raise(cam->ScreenToWorldPoint(screen));
    }
  }
  // After a successful start the code runs on to the move callback, so the first frame raises
  // `onStartDrag` and then `onDraging` with the same point.
  if (!m_Draging) return;
  if (touch.phase == platform::TouchPhase::Ended || touch.phase == platform::TouchPhase::Canceled) {
    // Cleared before the callbacks run, so a subscriber that reads `m_Draging` already sees the
    // drag as over. A cancelled touch ends the drag just as a lifted finger does.
    m_Draging = false;
    onEndDrag.Raise();
    return;
  }
  onDraging.Raise(cam->ScreenToWorldPoint(screen));
}

void VorlanCompareSizeManager::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(m_GridParent, m_GridItemModel, m_Player, m_BgTrans, m_BgSource, m_PlayerTrans);
}

// ---- GridCheck ------------------------------------------------------------------------------

void GridCheck::OnTriggerEnter(platform::Collider& other) {
  platform::Console::Info("trigger enter:" + other.sceneObject().name());
  onTrigger.Raise(true, &other.sceneObject());
}

void GridCheck::OnTriggerExit(platform::Collider& other) {
  platform::Console::Info("trigger exit:" + other.sceneObject().name());
  // `false` marks the exit; one event serves both directions, so subscribers must test the flag.
  onTrigger.Raise(false, &other.sceneObject());
}

// ---- registration ---------------------------------------------------------------------------

void RegisterCompareSizeComponents() {
  using platform::ComponentFactory;
  ComponentFactory::Register<VorlanCompareSizeManager>("VorlanCompareSizeManager");
  ComponentFactory::Register<VorlanCompareSizePlayer>("VorlanCompareSizePlayer");
  ComponentFactory::Register<GridCheck>("GridCheck");
}

void BindCompareSize(platform::LuaEnv& env) {
  using platform::LuaClass;
  using M = VorlanCompareSizeManager;
  using P = VorlanCompareSizePlayer;
  LuaClass<GridCheck>(env, "GridCheck").Base<platform::Component>().Event("onTrigger", &GridCheck::onTrigger);
  // `m_Check` has a getter only: scripts can read the grid check but not replace it.
  LuaClass<P>(env, "VorlanCompareSizePlayer")
      .Base<platform::Component>()
      .Method("PlaySound", &P::PlaySound)
      .Method("GetStartPosition", &P::GetStartPosition)
      .Method("SetTriggerCallback", &P::SetTriggerCallback)
      .Method("RemoveTriggerCallback", &P::RemoveTriggerCallback)
      .Property("m_Check", [](const P& p) { return p.m_Check.Get(); });
  LuaClass<M>(env, "VorlanCompareSizeManager")
      .Base<platform::Component>()
      .Method("RegisterDragEvent", &M::RegisterDragEvent)
      .Method("RemoveDragEvent", &M::RemoveDragEvent)
      .Method("SetDragValid", &M::SetDragValid)
      .Method("StopBgSound", &M::StopBgSound)
      .Method("GetGridParent", &M::GetGridParent)
      .Method("GetGridItem", &M::GetGridItem)
      .Method("GetPlayer", &M::GetPlayer)
      .Method("GetBgTrans", &M::GetBgTrans)
      .Event("onStartDrag", &M::onStartDrag)
      .Event("onDraging", &M::onDraging)
      .Event("onEndDrag", &M::onEndDrag);
}

}  // namespace fv::compare_size
