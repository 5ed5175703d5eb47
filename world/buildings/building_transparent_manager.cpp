/*
 * Works on two id-keyed sets: the hits gathered since the last late step and the buildings now
 * faded. `ApplyFrame` fades hits not yet in the faded set, restores faded ones that were not hit
 * again, then empties the hit set, so a building must be reported again before every late step to
 * stay see-through.
 */
#include "world/buildings/building_transparent_manager.h"

#include "app/scenes/game_util.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/math/color.h"

namespace fv::CorvinaGame {

void BuildingTransparentManager::Awake() {
  // The hook captures a weak reference, not `this`, so a call after destruction finds null and
  // does nothing.
  platform::Ref<BuildingTransparentManager> self(this);
  m_Hook = platform::FrameHooks::Add(platform::FramePhase::PostLateUpdate, [self] {
    if (BuildingTransparentManager* m = self.Get()) m->ApplyFrame();
  });
}

void BuildingTransparentManager::OnDestroy() {
  if (m_Hook != 0) platform::FrameHooks::Remove(m_Hook);
  m_Hook = 0;
}

void BuildingTransparentManager::SetHitCollider(platform::Collider* c) {
  if (!m_DetectEnabled || !c) return;
  // A second report of the same collider before the late step changes nothing.
  hitThisFrame.try_emplace(c->GetInstanceID(), c);
}

void BuildingTransparentManager::SetDetectEnabled(bool enable) {
  m_DetectEnabled = enable;
  changed.clear();
  hitThisFrame.clear();
}

void BuildingTransparentManager::ApplyFrame() {
  if (!m_DetectEnabled) return;
  for (auto& [id, hit] : hitThisFrame) {
    platform::Collider* c = hit.Get();
    // Skipping ids already faded keeps the fade from restarting while a building stays reported.
    if (!c || changed.contains(id)) continue;
    SetColliderTransparent(c);
    changed.emplace(id, hit);
  }
  for (auto it = changed.begin(); it != changed.end();) {
    if (hitThisFrame.contains(it->first)) {
      ++it;
      continue;
    }
    // A destroyed building just leaves the set.
    if (platform::Collider* c = it->second.Get()) SetColliderSolid(c);
    it = changed.erase(it);
  }
  hitThisFrame.clear();
}

void BuildingTransparentManager::SetColliderTransparent(platform::Collider* c) {
  GameUtil::DoColor(&c->sceneObject(), platform::Color(1, 1, 1, kSeeThroughAlpha), kFadeSeconds);
}

void BuildingTransparentManager::SetColliderSolid(platform::Collider* c) {
  GameUtil::DoColor(&c->sceneObject(), platform::Color(1, 1, 1, 1), kFadeSeconds);
}

}  // namespace fv::CorvinaGame
