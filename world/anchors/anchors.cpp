/*
 * Gives Lua scripts access to places and data stored in a scene. The two managers are reached
 * through a static `Instance`, which `Awake` points at the newest one, while the tag components
 * only hold values. Spot lookups share one bounds-checked helper, and the picker keeps the last
 * ray and hit in public fields that scripts can read after a call. `RegisterAnchorComponents`
 * names the types for the component factory, and `BindAnchors` exposes the same names to a Lua
 * environment.
 */
#include "world/anchors/anchors.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/component_fields.h"

namespace fv::anchors {

using platform::SceneObject;
using platform::Transform;
using platform::Vector3;
namespace fields = platform::fields;

// ---- FishingMgr ------------------------------------------------------------------------------

SceneObject* FishingMgr::SpotChild(int index, const char* name, const char* who) const {
  // Scripts count from 1, so with five spots index 3 reads element 2, while 0 and 6 throw. `who`
  // only names the calling method in the error text.
  const int count = static_cast<int>(m_fishPoints.size());
  if (index < 1 || index > count) {
    throw std::out_of_range(std::string("FishingMgr.") + who + ": spot " + std::to_string(index) + " outside 1.." +
                            std::to_string(count));
  }
  // A spot whose transform is gone yields null rather than an exception, so callers see it the
  // same way as a missing child.
  Transform* spot = m_fishPoints[static_cast<std::size_t>(index - 1)].Get();
  if (!spot) return nullptr;
  return spot->sceneObject().FindChild(name);
}

Vector3 FishingMgr::GetFishVorlanPoint(int index) const {
  SceneObject* point = SpotChild(index, "point", "GetFishVorlanPoint");
  // A position has no null form, so a missing spot or child must throw here. The bucket and pole
  // getters return the null itself and leave the check to the script.
  if (!point) throw std::invalid_argument("FishingMgr.GetFishVorlanPoint: spot " + std::to_string(index) + " has no \"point\"");
  return point->transform().position();
}

SceneObject* FishingMgr::GetFishBucket(int index) const { return SpotChild(index, "bucket", "GetFishBucket"); }

SceneObject* FishingMgr::GetFishPole(int index) const { return SpotChild(index, "yugan", "GetFishPole"); }

Vector3 FishingMgr::GetFlyOutPoint() const {
  Transform* origin = m_OriginPoint.Get();
  if (!origin) throw std::invalid_argument("FishingMgr.GetFlyOutPoint: no origin point");
  return origin->position();
}

void FishingMgr::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(m_OriginPoint, m_fishPoints);
}

// ---- LineMgr ---------------------------------------------------------------------------------

void LineMgr::OnEnable() {
  // The main camera is taken on the first enable only. A camera that a script assigns afterwards
  // therefore survives disabling and enabling again. The flag is set even if there was no main
  // camera at that time, so later enables do not look for one.
  if (m_CameraTaken) return;
  m_CameraTaken = true;
  rayCamera = platform::Camera::main();
}

Transform* LineMgr::GetRayCastTarget(const Vector3& screenPosition) {
  platform::Camera* cam = rayCamera.Get();
  if (!cam) {
    platform::Console::Warning("LineMgr.GetRayCastTarget: no camera to cast from");
    return nullptr;
  }
  // `ray` and `hit` are members because scripts read them after the call. Clearing `hit` before
  // the cast keeps a miss from showing the previous target. Without a camera the method returns
  // earlier, and both still hold the values of the last call.
  ray = cam->ScreenPointToRay(screenPosition);
  hit = platform::RaycastHit{};
  // `layerMask` is a layer number, not a bit mask: 8 becomes 1 << 8 = 256 below. The range check
  // must stay ahead of the shift, since shifting a 32-bit int by a negative count or by 32 and
  // more is undefined.
  if (layerMask < 0 || layerMask > 31) return nullptr;
  if (!platform::Physics::Raycast(ray, hit, platform::Physics::Infinity, 1 << layerMask)) return nullptr;
  return hit.transform();
}

bool LineMgr::ApplyFields(const nlohmann::json& f, std::string& error) {
  // The `&&` chain stops at the first failure, so no field is read once the name check has failed.
  return fields::CheckNames(f, {"layerMask"}, "LineMgr", error) &&
         fields::Read(f, "LineMgr", "layerMask", layerMask, error);
}

void LineMgr::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(rayCamera);
}

// ---- the data tags ---------------------------------------------------------------------------

void PartnerPos::VisitReferences(platform::ReferenceVisitor& f) {
  Component::VisitReferences(f);
  f(bornPosList);
}

bool BindingObject::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"id"}, "BindingObject", error) && fields::Read(f, "BindingObject", "id", id, error);
}

bool PickObject::ApplyFields(const nlohmann::json& f, std::string& error) {
  // Fields are read in this order up to the first failure; those read before it keep their new
  // values.
  return fields::CheckNames(f, {"intData", "strData", "strData2"}, "PickObject", error) &&
         fields::Read(f, "PickObject", "intData", intData, error) &&
         fields::Read(f, "PickObject", "strData", strData, error) &&
         fields::Read(f, "PickObject", "strData2", strData2, error);
}

// ---- registration ----------------------------------------------------------------------------

void RegisterAnchorComponents() {
  using platform::ComponentFactory;
  ComponentFactory::Register<FishingMgr>("FishingMgr");
  ComponentFactory::Register<LineMgr>("LineMgr");
  ComponentFactory::Register<PartnerPos>("PartnerPos");
  ComponentFactory::Register<BindingObject>("BindingObject");
  ComponentFactory::Register<PickObject>("PickObject");
}

void BindAnchors(platform::LuaEnv& env) {
  using platform::LuaClass;
  LuaClass<FishingMgr>(env, "FishingMgr")
      .Base<platform::Component>()
      .StaticProperty("Instance", [] { return FishingMgr::Instance(); })
      .Method("GetFishVorlanPoint", &FishingMgr::GetFishVorlanPoint)
      .Method("GetFishBucket", &FishingMgr::GetFishBucket)
      .Method("GetFishPole", &FishingMgr::GetFishPole)
      .Method("GetFlyOutPoint", &FishingMgr::GetFlyOutPoint)
      .Method("GetVorlanEnergySprite", &FishingMgr::GetVorlanEnergySprite);
  // `rayCamera` goes through a getter and setter because the member is a `Ref`, while scripts deal
  // in plain camera pointers.
  LuaClass<LineMgr>(env, "LineMgr")
      .Base<platform::Component>()
      .StaticProperty("Instance", [] { return LineMgr::Instance(); })
      .Method("GetRayCastTarget", &LineMgr::GetRayCastTarget)
      .Field("layerMask", &LineMgr::layerMask)
      .Field("ray", &LineMgr::ray)
      .Field("hit", &LineMgr::hit)
      .Property("rayCamera", [](const LineMgr& m) { return m.rayCamera.Get(); },
                [](LineMgr& m, platform::Camera* c) { m.rayCamera = c; });
  LuaClass<PartnerPos>(env, "PartnerPos").Base<platform::Component>().Property("bornPosList", [](const PartnerPos& p) {
    // Builds a new list of plain pointers on each read. A transform that is gone stays in it as
    // null, so the remaining positions keep their indexes, and changing the result does not alter
    // `bornPosList`.
    std::vector<Transform*> out;
    for (const auto& t : p.bornPosList) out.push_back(t.Get());
    return out;
  });
  LuaClass<BindingObject>(env, "BindingObject").Base<platform::Component>().Field("id", &BindingObject::id);
  LuaClass<PickObject>(env, "PickObject")
      .Base<platform::Component>()
      .Field("intData", &PickObject::intData)
      .Field("strData", &PickObject::strData)
      .Field("strData2", &PickObject::strData2);
}

}  // namespace fv::anchors
