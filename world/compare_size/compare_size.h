#pragma once
// Creature size comparison: one finger drags the creature (an object tagged "Player" under
// the touch) over a grid; the drag reaches the scripts as start, move and end callbacks with
// world points at the creature's depth, and the grid check reports cells entered and left.
// The callbacks take several subscribers each (the same one twice runs twice). Script names
// are global. Main thread.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics.h"

namespace fv::platform {
class AudioClip;
class AudioSource;
class LuaEnv;
class SceneObject;
class Transform;
}  // namespace fv::platform

namespace fv::compare_size {

class GridCheck;

class VorlanCompareSizePlayer : public platform::Component {
 public:
  VorlanCompareSizePlayer() = default;
  VorlanCompareSizePlayer(const VorlanCompareSizePlayer& other) = default;
  // Clip `index` (1-based) on the sound player, stopping what plays; outside 1..n nothing.
  void PlaySound(int index);
  // The middle of the bottom screen edge at the creature's depth, raised by 0.5.
  platform::Vector3 GetStartPosition() const;
  void SetTriggerCallback(const platform::Action<bool, platform::SceneObject*>& callback);
  void RemoveTriggerCallback(const platform::Action<bool, platform::SceneObject*>& callback);

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<VorlanCompareSizePlayer>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  platform::Ref<GridCheck> m_Check;
  std::vector<platform::Ref<platform::AudioClip>> m_Clips;
  platform::Ref<platform::AudioSource> m_SoundPlayer;
  float m_ScreenZ = 0.0f;

 protected:
  void OnEnable() override;

 private:
  bool m_Measured = false;
};

class VorlanCompareSizeManager : public platform::Component {
 public:
  VorlanCompareSizeManager() = default;
  // The callbacks stay with the original.
  VorlanCompareSizeManager(const VorlanCompareSizeManager& other);

  void RegisterDragEvent(const platform::Action<platform::Vector3>& startDrag,
                         const platform::Action<platform::Vector3>& draging, const platform::Action<>& endDrag);
  void RemoveDragEvent();
  void SetDragValid(bool valid) { m_DragValid = valid; }
  void StopBgSound();
  platform::SceneObject* GetGridParent() const { return m_GridParent.Get(); }
  platform::SceneObject* GetGridItem() const { return m_GridItemModel.Get(); }
  VorlanCompareSizePlayer* GetPlayer() const { return m_Player.Get(); }
  platform::Transform* GetBgTrans() const { return m_BgTrans.Get(); }

  void Update() override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<VorlanCompareSizeManager>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  platform::Ref<platform::SceneObject> m_GridParent;
  platform::Ref<platform::SceneObject> m_GridItemModel;
  platform::Ref<VorlanCompareSizePlayer> m_Player;
  platform::Ref<platform::Transform> m_BgTrans;
  platform::Ref<platform::AudioSource> m_BgSource;
  bool m_Draging = false;
  bool m_DragValid = false;
  float m_PlayerPosZ = 0.0f;
  platform::Ref<platform::Transform> m_PlayerTrans;
  platform::MulticastAction<platform::Vector3> onStartDrag;
  platform::MulticastAction<platform::Vector3> onDraging;
  platform::MulticastAction<> onEndDrag;

 protected:
  void OnEnable() override;

 private:
  bool m_Measured = false;
};

class GridCheck : public platform::Component, public platform::CollisionMessages {
 public:
  GridCheck() = default;
  GridCheck(const GridCheck& other) : Component(other) {}

  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<GridCheck>(); }

  // true on enter, false on exit; with the other object.
  platform::MulticastAction<bool, platform::SceneObject*> onTrigger;
};

void RegisterCompareSizeComponents();
void BindCompareSize(platform::LuaEnv& env);

}  // namespace fv::compare_size
