#pragma once
// See-through buildings: the scripts report, frame by frame, the colliders of buildings that
// stand in the way; once a frame, after every late step (a PostLateUpdate hook), newly
// reported buildings fade to half transparency and those no longer reported fade back.
// Both sets hold instance ids (never reused). Switching detection either way forgets both
// sets without fading anything back. Main thread only.

#include <unordered_map>

#include "engine/core/singleton.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"

namespace fv::CorvinaGame {

class BuildingTransparentManager : public Singleton<BuildingTransparentManager> {
 public:
  static constexpr float kFadeSeconds = 0.1f;
  static constexpr float kSeeThroughAlpha = 0.5f;

  // Ignored while detection is off, and for nil.
  void SetHitCollider(platform::Collider* c);
  void SetDetectEnabled(bool enable);
  bool detectEnabled() const { return m_DetectEnabled; }
  void Clear() { hitThisFrame.clear(); }
  // The late step (the frame hook calls it).
  void ApplyFrame();

  std::unordered_map<platform::InstanceId, platform::Ref<platform::Collider>> changed;
  std::unordered_map<platform::InstanceId, platform::Ref<platform::Collider>> hitThisFrame;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void SetColliderTransparent(platform::Collider* c);
  static void SetColliderSolid(platform::Collider* c);

  bool m_DetectEnabled = true;
  int m_Hook = 0;
};

}  // namespace fv::CorvinaGame
