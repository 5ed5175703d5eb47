/*
 * Keeps an object at a fixed offset from a named bone of a sibling "render" model. The setters
 * only change the bone or the offset, LookUpBone resolves the bone and snaps to it, and Update
 * follows it each frame, retrying the lookup while there is no bone.
 */
#include <cmath>
#include <string>

#include "app/extensions/extensions.h"
#include "engine/files/file_util.h"
#include "platform/core/scene_object.h"
#include "world/outfit/outfit.h"

namespace fv::CorvinaGame {

using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

namespace {
const Vector3 kViewDiagonal(1.0f, 1.0f, -1.0f);
}

// Fields are applied one by one, so those read before a bad one stay changed.
bool BoneFollower::ApplyFields(const nlohmann::json& fields, std::string& error) {
  for (const auto& [key, v] : fields.items()) {
    if (key == "bone" && v.is_string()) {
      bone = v.get<std::string>();
    } else if (key == "distance" && v.is_number() && std::isfinite(v.get<double>())) {
      SetDistance(v.get<float>());
    } else {
      error = "BoneFollower: unknown or bad field \"" + key + "\"";
      return false;
    }
  }
  return true;
}

void BoneFollower::SetBone(const std::string& boneName) {
  bone = boneName;
  LookUpBone(false);
}

void BoneFollower::SetHeightOffset(float height, float y) {
  // The same sum as in SetDistance: distance 2, height 0.5 and y 1 give (2.5, 3, -2.5).
  _offset = Vector3(height, y, -height);
  offset = Vector3(_distance + height, _distance + y, -height - _distance);
}

void BoneFollower::SetDistance(float distance) {
  _distance = distance;
  offset = _offset + kViewDiagonal * distance;
}

void BoneFollower::LookUpBone(bool pathOnly) {
  if (!target) {
    if (SceneObject* parent = sceneObject().parent()) target = parent->FindChild("render");
  }
  SceneObject* model = target.Get();
  if (!model) return;
  if (bone.empty()) {
    trans_bone = &model->transform();
  } else {
    SceneObject* found = model->FindChild(bone);
    trans_bone = found ? &found->transform() : nullptr;
  }
  if (!trans_bone && !pathOnly) {
    // Falls back to the last path segment at any depth: "a/b/hand" searches for "hand".
    const std::vector<std::string> parts =
        StringExtensions::Split(bone, "/", StringExtensions::SplitOptions::RemoveEmptyEntries);
    if (!parts.empty()) trans_bone = SceneObjectExtension::FindInDeep(model, parts.back());
  }
  if (Transform* b = trans_bone.Get()) transform().set_position(b->position() + offset);
}

void BoneFollower::OnEnable() {
  if (m_LookedUp) return;
  m_LookedUp = true;
  LookUpBone(false);
}

void BoneFollower::Update() {
  Transform* b = trans_bone.Get();
  if (!b) {
    // Also reached when a found bone is destroyed later; the lookup moves the object itself.
    LookUpBone(false);
    return;
  }
  transform().set_position(b->position() + offset);
}

void BoneFollower::SnapInEditor() {
  const Vector3 before = transform().position();
  LookUpBone(true);
  const Vector3 shift = transform().position() - before;
  SceneObject* click = sceneObject().FindChild("onClick");
  if (!click) return;
  if (std::abs(shift.x) >= 0.001f || std::abs(shift.y) >= 0.001f || std::abs(shift.z) >= 0.001f) {
    Transform& t = click->transform();
    // Undoes the shift the child inherited from its parent, so it stays put in the world before
    // its local z is flattened.
    t.set_position(t.position() - shift);
    Vector3 local = t.localPosition();
    local.z = 0.0f;
    t.set_localPosition(local);
  }
}

}  // namespace fv::CorvinaGame
