#pragma once
// Small scene components that let scripts find places and data in a scene: the fishing
// spots, a ray-cast picker on one layer, spawn points and data tags. Their values come from
// the scene; scripts read them. Script names are global. Main thread.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/assets/sprite_assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics.h"
#include "platform/render/ray.h"

namespace fv::platform {
class Camera;
class LuaEnv;
class SceneObject;
class Transform;
}  // namespace fv::platform

namespace fv::anchors {

// Spots are 1-based; an index outside 1..count throws std::out_of_range (a script error).
// Each spot has the direct children "point", "bucket" and "yugan".
class FishingMgr : public platform::Component {
 public:
  // The manager made last; reads null once that one is gone (it is never cleared otherwise).
  static FishingMgr* Instance() { return s_Instance.Get(); }

  platform::Vector3 GetFishVorlanPoint(int index) const;
  platform::SceneObject* GetFishBucket(int index) const;
  platform::SceneObject* GetFishPole(int index) const;
  platform::Vector3 GetFlyOutPoint() const;
  platform::Sprite* GetVorlanEnergySprite() const { return m_VorlanEnergy.Get(); }

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<FishingMgr>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  platform::Ref<platform::Transform> m_OriginPoint;
  std::vector<platform::Ref<platform::Transform>> m_fishPoints;
  platform::Ref<platform::Sprite> m_VorlanEnergy;

 protected:
  void Awake() override { s_Instance = this; }

 private:
  platform::SceneObject* SpotChild(int index, const char* name, const char* who) const;
  static inline platform::Ref<FishingMgr> s_Instance;
};

class LineMgr : public platform::Component {
 public:
  static LineMgr* Instance() { return s_Instance.Get(); }

  // The transform hit by the ray from `rayCamera` through the screen point on the single
  // layer numbered `layerMask` (unlimited length), or null: nothing hit, a layer outside
  // 0..31, or no camera (with a warning).
  platform::Transform* GetRayCastTarget(const platform::Vector3& screenPosition);

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<LineMgr>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  int layerMask = 0;
  platform::Ref<platform::Camera> rayCamera;
  platform::Ray ray;
  platform::RaycastHit hit;

 protected:
  void Awake() override { s_Instance = this; }
  void OnEnable() override;

 private:
  bool m_CameraTaken = false;
  static inline platform::Ref<LineMgr> s_Instance;
};

class PartnerPos : public platform::Component {
 public:
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<PartnerPos>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  std::vector<platform::Ref<platform::Transform>> bornPosList;
};

class BindingObject : public platform::Component {
 public:
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<BindingObject>(); }
  std::string id;
};

class PickObject : public platform::Component {
 public:
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<PickObject>(); }
  int intData = 0;
  std::string strData;
  std::string strData2;
};

void RegisterAnchorComponents();
void BindAnchors(platform::LuaEnv& env);

}  // namespace fv::anchors
