/*
 * Dresses characters by binding the skinned meshes of separate part models to one shared skeleton.
 * Awake finds the skeleton and the built-in parts, and the first OnEnable rebinds those parts and
 * drops their own rigs. ChangePart hides the built-in part, stores the new one as a BodyPart and
 * then rebinds its meshes, which adds "@joins" bones to the skeleton and records them in that
 * BodyPart. BodyPart::Set later destroys those bones along with the part, so the entry must exist
 * before binding starts. The two controllers share the bone search and ancestor logic but differ
 * in how they place added bones.
 */
#include "world/outfit/outfit.h"

#include <exception>
#include <string>
#include <unordered_map>

#include "app/extensions/extensions.h"
#include "app/logging/x_debug.h"
#include "platform/core/scene_object.h"
#include "platform/math/quaternion.h"

namespace fv::CorvinaGame {

using platform::Ref;
using platform::SceneObject;
using platform::SkinnedMeshRenderer;
using platform::Transform;
using platform::Vector3;

namespace outfit_detail {

// A bone is native when neither it nor a parent has a name starting with "@joins". Part bones hung
// below an added bone therefore count as not native, although they now sit inside the skeleton.
bool IsNativeBone(const Transform* t) {
  for (const SceneObject* o = t ? &t->sceneObject() : nullptr; o; o = o->parent()) {
    if (o->name().starts_with("@joins")) return false;
  }
  return true;
}

// Depth first, and the first match wins, so duplicate names resolve to the earliest branch. The
// root itself is not compared.
Transform* ChildSearch(const Transform* root, std::string_view name) {
  if (!root) return nullptr;
  const SceneObject& o = root->sceneObject();
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    SceneObject* child = o.GetChild(i);
    if (child->name() == name) return &child->transform();
    if (Transform* found = ChildSearch(&child->transform(), name)) return found;
  }
  return nullptr;
}

bool AcceptPart(const platform::Component& controller, const SceneObject* part, const char* who) {
  if (!part || part->IsDestroyed()) {
    XDebug::LogError(std::string(who) + ".ChangePart: the part is nil");
    return false;
  }
  // The part is about to be put under the controller, so accepting the controller's own object or
  // a parent of it would make a loop in the hierarchy.
  for (const SceneObject* o = &controller.sceneObject(); o; o = o->parent()) {
    if (o == part) {
      XDebug::LogError(std::string(who) + ".ChangePart: " + part->name() +
                       " is the controller's object or one of its parents");
      return false;
    }
  }
  return true;
}

}  // namespace outfit_detail

using outfit_detail::ChildSearch;
using outfit_detail::IsNativeBone;

namespace {

Transform* DeepFind(SceneObject* o, std::string_view name) { return SceneObjectExtension::FindInDeep(o, name); }

// Keeps the local values of `child` under `parent`.
void PutUnder(Transform& child, Transform& parent) { child.SetParent(&parent, false); }

using AppendedBones = std::unordered_map<std::string, Transform*>;

// A part's bone the skeleton lacks hangs under the skeleton's counterpart of its nearest
// ancestor that has one (a worn part's native counterpart gets an appended bone first, made by
// `append(counterpart, ancestor)`); true when one was found.
template <class Append>
bool HangUnderAncestor(Transform* bone, const Transform* skeleton, bool worn, AppendedBones& appended, Append append) {
  // cur trails one step behind up, so the topmost unmatched bone is the one that moves and its
  // whole branch comes along. For a part chain Hand > Ring > Gem and a skeleton with only Hand,
  // starting at Gem puts Ring under the counterpart of Hand, with Gem still below Ring.
  Transform* cur = bone;
  for (Transform* up = bone->parent(); up; cur = up, up = up->parent()) {
    const std::string& upName = up->sceneObject().name();
    Transform* counterpart = nullptr;
    // Bones already added for this mesh are taken first, so one name gets one added bone however
    // many branches hang from it.
    if (auto it = appended.find(upName); it != appended.end()) {
      counterpart = it->second;
    } else {
      counterpart = ChildSearch(skeleton, upName);
      // A counterpart that is not native already lies below an added bone and is used as it is.
      if (worn && counterpart && IsNativeBone(counterpart)) {
        counterpart = append(*counterpart, up);
        appended[upName] = counterpart;
      }
    }
    if (counterpart) {
      PutUnder(*cur, *counterpart);
      return true;
    }
  }
  return false;
}

// Accepts null, so callers can pass a lookup result straight in.
void DestroyObject(SceneObject* o) {
  if (o) platform::Object::Destroy(o);
}

// Wants exactly three finite numbers: [0, 1.5, 0] passes, [0, 1] does not. out is written only
// after all three pass, so bad input leaves it unchanged.
bool ReadVector(const nlohmann::json& v, Vector3& out) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const auto& n : v) {
    if (!n.is_number() || !std::isfinite(n.get<double>())) return false;
  }
  out = Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  return true;
}

}  // namespace

// Replaces the part and destroys the bones added for the old one. It must run before the new part
// is bound, since binding fills the same AppendBones list. A null go just clears the entry.
void BodyPart::Set(SceneObject* go) {
  for (const Ref<Transform>& bone : AppendBones) {
    if (Transform* t = bone.Get()) {
      // Detached first, so that name searches from the skeleton no longer reach this bone or the
      // part bones hung below it.
      t->SetParent(nullptr, true);
      DestroyObject(&t->sceneObject());
    }
  }
  AppendBones.clear();
  // Setting the object already held must not destroy it.
  if (SceneObject* old = Go.Get(); old && old != go) DestroyObject(old);
  Go = go;
}

// ---- MarkupController ------------------------------------------------------------------------

MarkupController::MarkupController()
    : bodyPartName{{E_BODY_PART::HEAD, "head"},         {E_BODY_PART::TROUSERS, "trousers"},
                   {E_BODY_PART::shirt, "shirt"},       {E_BODY_PART::wings, "wings"},
                   {E_BODY_PART::shoulders, "shoulders"}, {E_BODY_PART::arms, "arms"},
                   {E_BODY_PART::coat, "coat"}} {}

// Copies settings only. Skeleton, part maps, effects and m_SetUp are left at their defaults, so a
// copy finds its own objects in Awake and binds them in OnEnable instead of sharing those of the
// source.
MarkupController::MarkupController(const MarkupController& other)
    : Component(other),
      _boneScaleTimes(other._boneScaleTimes),
      _boneLocalPositionOffset(other._boneLocalPositionOffset),
      _boneRotateOffset(other._boneRotateOffset),
      bodyPartName(other.bodyPartName),
      RootBoneName(other.RootBoneName),
      EffectName(other.EffectName) {}

void MarkupController::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(Skeleton, HeadEffectList);
  for (auto& [kind, part] : originBodyPart) fields(part);
  for (auto& [kind, part] : changedBodyPart) fields(part);
}

// Type and range are checked before each assignment, but there is no rollback: fields read before
// a bad one stay applied.
bool MarkupController::ApplyFields(const nlohmann::json& fields, std::string& error) {
  for (const auto& [key, v] : fields.items()) {
    bool ok = true;
    if (key == "_boneScaleTimes") {
      ok = v.is_number() && std::isfinite(v.get<double>());
      if (ok) _boneScaleTimes = v.get<float>();
    } else if (key == "_boneLocalPositionOffset") {
      ok = ReadVector(v, _boneLocalPositionOffset);
    } else if (key == "_boneRotateOffset") {
      ok = ReadVector(v, _boneRotateOffset);
    } else if (key == "RootBoneName" || key == "EffectName") {
      ok = v.is_string();
      if (ok) (key == "RootBoneName" ? RootBoneName : EffectName) = v.get<std::string>();
    } else {
      error = "MarkupController: unknown field \"" + key + "\"";
      return false;
    }
    if (!ok) {
      error = "MarkupController: bad value of \"" + key + "\"";
      return false;
    }
  }
  return true;
}

void MarkupController::Awake() {
  SceneObject& self = sceneObject();
  SceneObject* render = self.FindChild("render");
  // Without a "render" child the controller's own object serves as the skeleton to search.
  Skeleton = render ? render : &self;
  HeadEffectList.clear();
  HeadEffectList.reserve(5);
  originBodyPart.clear();
  changedBodyPart.clear();
  for (const auto& [kind, name] : bodyPartName) {
    // A built-in part that is not found gets no entry, which is why later code uses find on this
    // map.
    if (SceneObject* part = self.FindChild(name)) originBodyPart[kind] = BodyPart(part);
  }
}

void MarkupController::OnEnable() {
  if (m_SetUp) return;
  // Set before the work starts, so a failure below is logged but not retried on the next enable.
  m_SetUp = true;
  SceneObject& self = sceneObject();
  try {
    std::vector<SceneObject*> children;
    // The children are copied out first, because binding moves and destroys objects while the loop
    // runs.
    for (std::size_t i = 0; i < self.childCount(); ++i) children.push_back(self.GetChild(i));
    for (SceneObject* child : children) {
      if (child == Skeleton.Get()) continue;
      SceneObject* rig = child->FindChild(RootBoneName);
      if (!rig) continue;
      if (auto* render = child->GetComponentInChildren<SkinnedMeshRenderer>(false)) {
        if (Transform* root = render->rootBone()) render->set_rootBone(DeepFind(Skeleton.Get(), root->sceneObject().name()));
        ShareSkeletonInstanceWithSkinMeshRender(render, Skeleton.Get(), E_BODY_PART::INSTRINSIC);
      }
      // Only after binding: by now the mesh points at the shared skeleton, and rig bones missing
      // from it have been moved over with their branches.
      DestroyObject(rig);
    }
  } catch (const std::exception& e) {
    XDebug::LogException(self.name() + " " + e.what());
  }
}

// Creates a bone under a skeleton bone and records it for the part. With object "Hero" and bone
// "Bip001 Head" the name is "@joins2_Hero_Bip001 Head"; the prefix is what IsNativeBone
// recognises, so it must keep starting with "@joins".
Transform* MarkupController::MakeAppendedBone(const char* prefix, Transform& under, E_BODY_PART eType,
                                              Transform* effectOwner) {
  SceneObject* bone = SceneObject::Create(std::string(prefix) + sceneObject().name() + "_" + under.sceneObject().name());
  Transform& t = bone->transform();
  t.set_localPosition(_boneLocalPositionOffset);
  t.set_localScale(Vector3(_boneScaleTimes, _boneScaleTimes, _boneScaleTimes));
  t.set_localRotation(platform::Quaternion::Euler(_boneRotateOffset));
  if (effectOwner) {
    // The effect moves to the added bone and so leaves the part's own rig; HeadEffectList
    // remembers it for the next ChangePart to destroy.
    if (SceneObject* effect = effectOwner->sceneObject().FindChild(EffectName)) {
      HeadEffectList.emplace_back(effect);
      PutUnder(effect->transform(), t);
    }
  }
  // Keeps local values, so the offset, scale and rotation set above apply relative to the skeleton
  // bone.
  PutUnder(t, under);
  changedBodyPart[eType].AppendBones.emplace_back(&t);
  return &t;
}

// Replaces each bone of the mesh by the skeleton's bone of the same name. Worn parts get an added
// bone below the native one instead, while INSTRINSIC parts use the native bone directly. Bones
// the skeleton lacks are hung under their nearest known ancestor.
void MarkupController::ShareSkeletonInstanceWithSkinMeshRender(SkinnedMeshRenderer* render, SceneObject* skeleton,
                                                               E_BODY_PART eType) {
  if (!render || !skeleton) return;
  if (Transform* root = render->rootBone()) render->set_rootBone(DeepFind(Skeleton.Get(), root->sceneObject().name()));
  const bool worn = eType != E_BODY_PART::INSTRINSIC;
  Transform* skeletonRoot = &skeleton->transform();
  AppendedBones appended;
  const std::vector<Ref<Transform>>& old = render->bones();
  // Same size and order as the old list, because skin weights refer to bones by index.
  std::vector<Ref<Transform>> bones(old.size());
  for (std::size_t i = 0; i < old.size(); ++i) {
    Transform* b = old[i].Get();
    if (!b) continue;  // a destroyed bone leaves its slot empty
    const std::string& name = b->sceneObject().name();
    Transform* slot = nullptr;
    if (auto it = appended.find(name); it != appended.end()) {
      bones[i] = it->second;
      continue;
    }
    slot = ChildSearch(skeletonRoot, name);
    if (worn && slot && IsNativeBone(slot)) {
      // The head alone keeps the configured offset, scale and rotation; other added bones are
      // reset to sit exactly on their skeleton bone.
      const bool head = slot->sceneObject().name() == "Bip001 Head";
      Transform* a = MakeAppendedBone("@joins1_", *slot, eType, nullptr);
      if (!head) {
        a->set_localPosition(Vector3());
        a->set_localScale(Vector3::one());
        a->set_localRotation(platform::Quaternion::identity());
      } else if (SceneObject* effect = b->sceneObject().FindChild(EffectName)) {
        HeadEffectList.emplace_back(effect);
        PutUnder(effect->transform(), *a);
      }
      appended[slot->sceneObject().name()] = a;
      slot = a;
    }
    if (!slot && HangUnderAncestor(b, skeletonRoot, worn, appended, [&](Transform& counterpart, Transform* up) {
          return MakeAppendedBone("@joins2_", counterpart, eType, up);
        })) {
      // The part's own bone stays in use, now moving with the skeleton.
      slot = b;
    }
    // Null when neither the bone nor an ancestor has a counterpart.
    bones[i] = slot;
  }
  render->set_bones(std::move(bones));
}

void MarkupController::ChangePart(E_BODY_PART nType, SceneObject* goPart) {
  if (!outfit_detail::AcceptPart(*this, goPart, "MarkupController")) return;
  if (auto it = originBodyPart.find(nType); it != originBodyPart.end()) {
    if (SceneObject* builtIn = it->second.Go.Get()) builtIn->SetActive(false);
  }
  if (auto it = changedBodyPart.find(nType); it != changedBodyPart.end()) {
    // Wearing the same part again stops here, before its effects are destroyed or its meshes are
    // bound twice.
    if (it->second.Go.Get() == goPart) return;
    SceneObjectExtensions::ResetLocal(goPart, &sceneObject());
    // Clears the old part and its added bones before the binding below adds new ones to this
    // entry.
    it->second.Set(goPart);
  } else {
    changedBodyPart[nType] = BodyPart(goPart);
    PutUnder(goPart->transform(), transform());
  }
  // Effects collected by earlier changes go first, since binding refills the list.
  for (const Ref<SceneObject>& effect : HeadEffectList) DestroyObject(effect.Get());
  HeadEffectList.clear();
  for (SkinnedMeshRenderer* r : goPart->GetComponentsInChildren<SkinnedMeshRenderer>(false)) {
    ShareSkeletonInstanceWithSkinMeshRender(r, Skeleton.Get(), nType);
  }
}

// Shows the built-in part again even if nothing was worn, then destroys the worn part with its
// added bones.
void MarkupController::RemovePart(E_BODY_PART nType) {
  if (auto it = originBodyPart.find(nType); it != originBodyPart.end()) {
    if (SceneObject* builtIn = it->second.Go.Get()) builtIn->SetActive(true);
  }
  if (auto it = changedBodyPart.find(nType); it != changedBodyPart.end()) {
    it->second.Set(nullptr);
    changedBodyPart.erase(it);
  }
}

// ---- MarkupRoleController --------------------------------------------------------------------

MarkupRoleController::MarkupRoleController(const MarkupRoleController& other)
    : Component(other), BoneKeyNameList(other.BoneKeyNameList), RootBoneName(other.RootBoneName) {}

void MarkupRoleController::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(RoleAnimator, Skeleton);
  for (auto& [kind, part] : DefaultPartMap) fields(part);
  for (auto& [kind, part] : BodyParts) fields(part);
}

// RootBoneName is the only field taken, and Awake uses it to find the skeleton, so it has to be
// applied before then.
bool MarkupRoleController::ApplyFields(const nlohmann::json& fields, std::string& error) {
  for (const auto& [key, v] : fields.items()) {
    if (key != "RootBoneName") {
      error = "MarkupRoleController: unknown field \"" + key + "\"";
      return false;
    }
    if (!v.is_string()) {
      error = "MarkupRoleController: RootBoneName must be text";
      return false;
    }
    RootBoneName = v.get<std::string>();
  }
  return true;
}

void MarkupRoleController::Awake() {
  SceneObject& self = sceneObject();
  // All four kinds get an entry, with a null reference where the child is missing; users of the
  // map test for that.
  DefaultPartMap = {{E_BODY_PART::HEAD, self.FindChild("Head")},
                    {E_BODY_PART::SHOE, self.FindChild("Shoe")},
                    {E_BODY_PART::UPPERBODY, self.FindChild("UpperBody")},
                    {E_BODY_PART::LOWERBODY, self.FindChild("LowerBody")}};
  // Replaces the whole list, so keys added through AddBoneNameKey have to come after Awake.
  BoneKeyNameList = {"Bip001 Head", "Bip001 Pelvis"};
  Skeleton = DeepFind(&self, RootBoneName);
  RoleAnimator = self.GetComponent<platform::Animator>();
  // Kept so that ChangePart can restore the mode after flipping it.
  if (platform::Animator* a = RoleAnimator.Get()) DefaultMode = a->cullingMode();
}

void MarkupRoleController::OnEnable() {
  if (m_SetUp) return;
  m_SetUp = true;
  SceneObject& self = sceneObject();
  try {
    for (auto& [kind, ref] : DefaultPartMap) {
      SceneObject* part = ref.Get();
      if (!part) continue;
      Transform& t = part->transform();
      t.set_localPosition(Vector3());
      t.set_localRotation(platform::Quaternion::identity());
      t.set_localScale(Vector3::one());
      if (auto* render = part->GetComponentInChildren<SkinnedMeshRenderer>(false)) {
        ShareSkeletonInstanceWithSkinMeshRender(render, E_BODY_PART::INSTRINSIC);
      }
      // The part's own rig goes only after its mesh has been bound to the shared skeleton.
      if (Transform* rig = DeepFind(part, RootBoneName)) DestroyObject(&rig->sceneObject());
    }
    DestroyObject(self.FindChild("Femaleplayer"));
  } catch (const std::exception& e) {
    XDebug::LogException(self.name() + " " + e.what());
  }
}

// Null means either an unknown kind or a default part that was not found.
SceneObject* MarkupRoleController::DefaultPart(E_BODY_PART kind) const {
  for (const auto& [k, ref] : DefaultPartMap) {
    if (k == kind) return ref.Get();
  }
  return nullptr;
}

Transform* MarkupRoleController::MakeAppendedBone(const char* prefix, Transform& under, E_BODY_PART eType) {
  // Made at the world origin and put under the bone keeping that world placement; key bones
  // and every branch bone then sit exactly on their bone.
  SceneObject* bone = SceneObject::Create(std::string(prefix) + sceneObject().name() + "_" + under.sceneObject().name());
  Transform& t = bone->transform();
  t.SetParent(&under, true);
  // Compared as a string_view, since comparing two char pointers would test addresses, not text.
  // "@joins1_" on "Bip001 Head" is reset because the bone is a key; on a bone outside the list it
  // keeps its placement at the world origin.
  bool identity = std::string_view(prefix) == "@joins2_";
  for (const std::string& key : BoneKeyNameList) identity = identity || key == under.sceneObject().name();
  if (identity) {
    t.set_localPosition(Vector3());
    t.set_localRotation(platform::Quaternion::identity());
    t.set_localScale(Vector3::one());
  }
  BodyParts[eType].AppendBones.emplace_back(&t);
  return &t;
}

// Works like the MarkupController version, but without head effects or configured offsets:
// MakeAppendedBone alone decides the placement.
void MarkupRoleController::ShareSkeletonInstanceWithSkinMeshRender(SkinnedMeshRenderer* partRender,
                                                                   E_BODY_PART eType) {
  Transform* skeleton = Skeleton.Get();
  if (!partRender || !skeleton) return;
  SceneObject* skeletonObject = &skeleton->sceneObject();
  // A mesh without a root bone gets the skeleton's root.
  partRender->set_rootBone(partRender->rootBone() ? DeepFind(skeletonObject, partRender->rootBone()->sceneObject().name())
                                                  : skeleton);
  const bool worn = eType != E_BODY_PART::INSTRINSIC;
  AppendedBones appended;
  const std::vector<Ref<Transform>>& old = partRender->bones();
  std::vector<Ref<Transform>> bones(old.size());
  for (std::size_t i = 0; i < old.size(); ++i) {
    Transform* b = old[i].Get();
    if (!b) continue;
    const std::string& name = b->sceneObject().name();
    if (auto it = appended.find(name); it != appended.end()) {
      bones[i] = it->second;
      continue;
    }
    Transform* slot = DeepFind(skeletonObject, name);
    if (worn && slot && IsNativeBone(slot)) {
      Transform* a = MakeAppendedBone("@joins1_", *slot, eType);
      appended[slot->sceneObject().name()] = a;
      slot = a;
    }
    if (!slot && HangUnderAncestor(b, skeleton, worn, appended, [&](Transform& counterpart, Transform*) {
          return MakeAppendedBone("@joins2_", counterpart, eType);
        })) {
      slot = b;
    }
    bones[i] = slot;
  }
  partRender->set_bones(std::move(bones));
}

void MarkupRoleController::ChangePart(E_BODY_PART nType, SceneObject* goPart) {
  if (!outfit_detail::AcceptPart(*this, goPart, "MarkupRoleController")) return;
  if (SceneObject* def = DefaultPart(nType); def && def->activeSelf()) def->SetActive(false);
  if (auto it = BodyParts.find(nType); it != BodyParts.end()) {
    // The part is already worn and bound, so binding it again would only add a second set of
    // bones.
    if (it->second.Go.Get() == goPart) return;
    SceneObjectExtensions::ResetLocal(goPart, &sceneObject());
    it->second.Set(goPart);
  } else {
    BodyParts[nType] = BodyPart(goPart);
    PutUnder(goPart->transform(), transform());
  }
  for (SkinnedMeshRenderer* r : goPart->GetComponentsInChildren<SkinnedMeshRenderer>(false)) {
    ShareSkeletonInstanceWithSkinMeshRender(r, nType);
  }
  // Follows the binding loop, which still reads the names and parents of these rig bones.
  DestroyObject(goPart->FindChild(RootBoneName));
  // The rebind waits until no default part is visible. With Head, Shoe and UpperBody replaced, an
  // active LowerBody still holds it back; replacing that one too triggers it.
  bool anyDefaultShown = false;
  for (const auto& [kind, ref] : DefaultPartMap) {
    if (SceneObject* def = ref.Get(); def && def->activeSelf()) anyDefaultShown = true;
  }
  // Flipping the culling mode makes the animator rebind to the new bones at once.
  if (platform::Animator* a = RoleAnimator.Get(); a && !anyDefaultShown) {
    a->set_cullingMode(platform::AnimatorCullingMode::AlwaysAnimate);
    a->set_cullingMode(DefaultMode);
  }
}

void MarkupRoleController::RemovePart(E_BODY_PART nType) {
  if (SceneObject* def = DefaultPart(nType); def && !def->activeSelf()) def->SetActive(true);
  if (auto it = BodyParts.find(nType); it != BodyParts.end()) {
    it->second.Set(nullptr);
    BodyParts.erase(it);
  }
}

// Walks DefaultPartMap, so it resets HEAD, SHOE, UPPERBODY and LOWERBODY. Erasing inside the loop
// is fine because the entries leave BodyParts, not the map being walked.
void MarkupRoleController::ResetAllPart() {
  for (const auto& [kind, ref] : DefaultPartMap) {
    if (SceneObject* def = ref.Get(); def && !def->activeSelf()) def->SetActive(true);
    if (auto it = BodyParts.find(kind); it != BodyParts.end()) {
      it->second.Set(nullptr);
      BodyParts.erase(it);
    }
  }
}

// Affects only bones added afterwards. A duplicate key changes nothing, as one match is enough.
void MarkupRoleController::AddBoneNameKey(const std::string& boneKey) {
  if (!boneKey.empty()) BoneKeyNameList.push_back(boneKey);
}

}  // namespace fv::CorvinaGame
