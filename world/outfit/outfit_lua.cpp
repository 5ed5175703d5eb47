/*
 * Exposes the two outfit controllers and the bone follower to Lua, and registers the three as
 * content types under the same names. RegisterOutfits runs once at start-up and hands BindOutfits
 * to the VM bindings, which call it for each environment. Scripts pass body parts as plain
 * integers; the lambdas turn them into the controller's own enumeration through CharacterKind or
 * RoleKind first, so a number outside it throws before the controller is called. The code here
 * keeps no state of its own.
 */
#include <stdexcept>
#include <string>

#include "platform/assets/component_factory.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/outfit/outfit.h"

namespace fv::CorvinaGame {

using platform::LuaClass;
using platform::SceneObject;

namespace {

// A static_cast from int would accept numbers that name no part, so the range is tested first. 7
// passes as wings, while 3 falls in the gap between INSTRINSIC and HEAD and throws. A new
// enumerator must widen both the test and the error text.
MarkupController::E_BODY_PART CharacterKind(int v) {
  using K = MarkupController::E_BODY_PART;
  if (v == 0 || (v >= 4 && v <= 10)) return static_cast<K>(v);
  throw std::invalid_argument("MarkupController: " + std::to_string(v) + " is not a body part (0, 4..10)");
}

// Numbers are not interchangeable with CharacterKind: 10 is HEAD here but coat there, and 4 to 9
// are refused.
MarkupRoleController::E_BODY_PART RoleKind(int v) {
  using K = MarkupRoleController::E_BODY_PART;
  if (v == 0 || (v >= 10 && v <= 13)) return static_cast<K>(v);
  throw std::invalid_argument("MarkupRoleController: " + std::to_string(v) + " is not a body part (0, 10..13)");
}

}  // namespace

void BindOutfits(platform::LuaEnv& env) {
  using M = MarkupController;
  // Skeleton has a getter only, so scripts cannot swap the rig through it while parts are bound to
  // its bones.
  LuaClass<M>(env, "MarkupController")
      .Base<platform::Component>()
      .Method("ChangePart", [](M& m, int kind, SceneObject* part) { m.ChangePart(CharacterKind(kind), part); })
      .Method("RemovePart", [](M& m, int kind) { m.RemovePart(CharacterKind(kind)); })
      .Method("ShareSkeletonInstanceWithSkinMeshRender",
              [](M& m, platform::SkinnedMeshRenderer* r, SceneObject* skeleton, int kind) {
                m.ShareSkeletonInstanceWithSkinMeshRender(r, skeleton, CharacterKind(kind));
              })
      .Property("Skeleton", [](const M& m) { return m.Skeleton.Get(); })
      .Field("RootBoneName", &M::RootBoneName)
      .Field("EffectName", &M::EffectName)
      .Field("_boneScaleTimes", &M::_boneScaleTimes)
      .Field("_boneLocalPositionOffset", &M::_boneLocalPositionOffset)
      .Field("_boneRotateOffset", &M::_boneRotateOffset);
  platform::LuaEnum<M::E_BODY_PART>(env, "MarkupController.E_BODY_PART")
      .Value("INSTRINSIC", M::E_BODY_PART::INSTRINSIC)
      .Value("HEAD", M::E_BODY_PART::HEAD)
      .Value("TROUSERS", M::E_BODY_PART::TROUSERS)
      .Value("shirt", M::E_BODY_PART::shirt)
      .Value("wings", M::E_BODY_PART::wings)
      .Value("shoulders", M::E_BODY_PART::shoulders)
      .Value("arms", M::E_BODY_PART::arms)
      .Value("coat", M::E_BODY_PART::coat);

  using R = MarkupRoleController;
  LuaClass<R>(env, "MarkupRoleController")
      .Base<platform::Component>()
      .Method("ChangePart", [](R& m, int kind, SceneObject* part) { m.ChangePart(RoleKind(kind), part); })
      .Method("RemovePart", [](R& m, int kind) { m.RemovePart(RoleKind(kind)); })
      .Method("ResetAllPart", &R::ResetAllPart)
      .Method("AddBoneNameKey", &R::AddBoneNameKey)
      .Method("ShareSkeletonInstanceWithSkinMeshRender", [](R& m, platform::SkinnedMeshRenderer* r, int kind) {
        m.ShareSkeletonInstanceWithSkinMeshRender(r, RoleKind(kind));
      })
      .Property("Skeleton", [](const R& m) { return m.Skeleton.Get(); })
      .Field("RootBoneName", &R::RootBoneName);
  platform::LuaEnum<R::E_BODY_PART>(env, "MarkupRoleController.E_BODY_PART")
      .Value("INSTRINSIC", R::E_BODY_PART::INSTRINSIC)
      .Value("HEAD", R::E_BODY_PART::HEAD)
      .Value("UPPERBODY", R::E_BODY_PART::UPPERBODY)
      .Value("LOWERBODY", R::E_BODY_PART::LOWERBODY)
      .Value("SHOE", R::E_BODY_PART::SHOE);

  using F = BoneFollower;
  // Scripts may write target but only read offset: it is derived from the distance and the height
  // offset, so they change it through SetDistance or SetHeightOffset.
  LuaClass<F>(env, "BoneFollower")
      .Base<platform::Component>()
      .Method("SetBone", &F::SetBone)
      .Method("SetHeightOffset", &F::SetHeightOffset)
      .Method("SetDistance", &F::SetDistance)
      .Property("target", [](const F& f) { return f.target.Get(); }, [](F& f, SceneObject* o) { f.target = o; })
      .Field("bone", &F::bone)
      .Property("offset", [](const F& f) { return f.offset; });
}

void RegisterOutfits() {
  platform::ComponentFactory::Register<MarkupController>("MarkupController");
  platform::ComponentFactory::Register<MarkupRoleController>("MarkupRoleController");
  platform::ComponentFactory::Register<BoneFollower>("BoneFollower");
  platform::LuaBindings::Add("world.outfit", &BindOutfits);
}

}  // namespace fv::CorvinaGame
