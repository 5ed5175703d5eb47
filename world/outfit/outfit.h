#pragma once
// Outfits on a shared skeleton. Every part (head, shirt, wings, ...) is a skinned mesh with
// its own copy of the rig below "Bip001"; the controllers rebind each part's bones to the
// one skeleton of the character, by name. A worn part is bound through appended bones
// ("@joins1_..." under the skeleton bone of the same name, "@joins2_..." under the nearest
// skeleton ancestor of a bone the skeleton lacks), so removing it removes everything it
// added. `MarkupController` serves characters in general, `MarkupRoleController` the
// player's role model. Main thread only.
//
// A nil part, or one that is the controller's own object or one of its ancestors, is refused
// with an error line. Bone slots are weak handles: a renderer whose bone was destroyed keeps
// working with the others.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/vector3.h"
#include "platform/render/renderer.h"

namespace fv::platform {
class LuaEnv;
}

namespace fv::CorvinaGame {

// A worn (or built-in) part and the appended bones made for it.
struct BodyPart {
  BodyPart() = default;
  explicit BodyPart(platform::SceneObject* go) : Go(go) {}
  // Detaches and destroys every appended bone, destroys the current part object and keeps
  // `go` (null: just drops the part).
  void Set(platform::SceneObject* go);
  void VisitReferences(platform::ReferenceVisitor& fields) { fields(Go, AppendBones); }

  platform::Ref<platform::SceneObject> Go;
  std::vector<platform::Ref<platform::Transform>> AppendBones;
};

// What both controllers share: refusing bad parts and the searches of the rig.
namespace outfit_detail {
// No ancestor of `t`, itself included, is named "@joins...".
bool IsNativeBone(const platform::Transform* t);
// Descendants only, parents before children, children in order.
platform::Transform* ChildSearch(const platform::Transform* root, std::string_view name);
// False, with an error line, for a part the controller must not take.
bool AcceptPart(const platform::Component& controller, const platform::SceneObject* part, const char* who);
}  // namespace outfit_detail

class MarkupController : public platform::Component {
 public:
  enum class E_BODY_PART : int { INSTRINSIC = 0, HEAD = 4, TROUSERS = 5, shirt = 6, wings = 7, shoulders = 8, arms = 9, coat = 10 };

  MarkupController();
  MarkupController(const MarkupController& other);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<MarkupController>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  // "_boneScaleTimes", "_boneLocalPositionOffset", "_boneRotateOffset" ([x, y, z]),
  // "RootBoneName", "EffectName".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  void ChangePart(E_BODY_PART nType, platform::SceneObject* goPart);
  void RemovePart(E_BODY_PART nType);
  virtual void ShareSkeletonInstanceWithSkinMeshRender(platform::SkinnedMeshRenderer* render,
                                                       platform::SceneObject* skeleton, E_BODY_PART eType);

  float _boneScaleTimes = 1.0f;
  platform::Vector3 _boneLocalPositionOffset;
  platform::Vector3 _boneRotateOffset;
  std::vector<std::pair<E_BODY_PART, std::string>> bodyPartName;
  platform::Ref<platform::SceneObject> Skeleton;
  std::vector<platform::Ref<platform::SceneObject>> HeadEffectList;
  std::string RootBoneName = "Bip001";
  std::string EffectName = "effect";
  std::map<E_BODY_PART, BodyPart> originBodyPart;
  std::map<E_BODY_PART, BodyPart> changedBodyPart;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  platform::Transform* MakeAppendedBone(const char* prefix, platform::Transform& under, E_BODY_PART eType,
                                        platform::Transform* effectOwner);
  bool m_SetUp = false;
};

class MarkupRoleController : public platform::Component {
 public:
  enum class E_BODY_PART : int { INSTRINSIC = 0, HEAD = 10, UPPERBODY = 11, LOWERBODY = 12, SHOE = 13 };

  MarkupRoleController() = default;
  MarkupRoleController(const MarkupRoleController& other);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<MarkupRoleController>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  // "RootBoneName".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  void ChangePart(E_BODY_PART nType, platform::SceneObject* goPart);
  void RemovePart(E_BODY_PART nType);
  void ResetAllPart();
  void AddBoneNameKey(const std::string& boneKey);
  virtual void ShareSkeletonInstanceWithSkinMeshRender(platform::SkinnedMeshRenderer* partRender, E_BODY_PART eType);

  platform::Ref<platform::Animator> RoleAnimator;
  platform::AnimatorCullingMode DefaultMode = platform::AnimatorCullingMode::AlwaysAnimate;
  std::vector<std::string> BoneKeyNameList;
  std::vector<std::pair<E_BODY_PART, platform::Ref<platform::SceneObject>>> DefaultPartMap;
  std::map<E_BODY_PART, BodyPart> BodyParts;
  platform::Ref<platform::Transform> Skeleton;
  std::string RootBoneName = "Bip001";

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  platform::SceneObject* DefaultPart(E_BODY_PART kind) const;
  platform::Transform* MakeAppendedBone(const char* prefix, platform::Transform& under, E_BODY_PART eType);
  bool m_SetUp = false;
};

// Keeps its object at a bone of a character model every frame, shifted by
// `offset` = `_offset` + `_distance` x (1, 1, -1) (recomputed by the two setters only).
class BoneFollower : public platform::Component {
 public:
  static constexpr const char* kDefaultBone = "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1";

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<BoneFollower>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(target, trans_bone);
  }
  // "bone" (text), "distance" (number).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  void SetBone(const std::string& boneName);
  void SetHeightOffset(float height, float y);
  void SetDistance(float distance);
  // The development tool's snap (path lookup only): the follower moves onto its bone and
  // its child "onClick" is moved back by the same shift, with local z 0.
  void SnapInEditor();

  void Update() override;

  platform::Ref<platform::SceneObject> target;
  std::string bone = kDefaultBone;
  platform::Ref<platform::Transform> trans_bone;
  float _distance = 1.0f;
  platform::Vector3 _offset;
  platform::Vector3 offset;

 protected:
  void OnEnable() override;

 private:
  void LookUpBone(bool pathOnly);
  bool m_LookedUp = false;
};

void BindOutfits(platform::LuaEnv& env);
// Registers the content types and adds BindOutfits to every VM (start-up).
void RegisterOutfits();

}  // namespace fv::CorvinaGame
