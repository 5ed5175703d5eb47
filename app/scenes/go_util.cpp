/*
 * Moves, turns, clears and relabels scene objects on behalf of scripts, keeping no state of its
 * own. The functions first turn the object into its transform or test it for null; a missing
 * object makes a change do nothing and a point conversion return its input. BeforeRecyle builds on
 * two of the others to prepare an object for reuse. Bind publishes the functions to Lua and wraps
 * all but the two conversions in a check of the first argument.
 */
#include "app/scenes/go_util.h"

#include <vector>

#include "app/extensions/extensions.h"
#include "app/logging/x_debug.h"
#include "app/scenes/facade_binding_private.h"
#include "platform/core/layer_mask.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/math/quaternion.h"

namespace fv::CorvinaGame {

using platform::Quaternion;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

namespace {
Transform* TransformOf(SceneObject* go) { return go ? &go->transform() : nullptr; }
}  // namespace

void GOUtil::SetPos(SceneObject* go, float x, float y) {
  // The world z is read back and kept, so a 2D move does not change the object's depth.
  if (Transform* t = TransformOf(go)) t->set_position({x, y, t->position().z});
}

void GOUtil::SetLocalPostion(SceneObject* go, float x, float y, float z) {
  if (Transform* t = TransformOf(go)) t->set_localPosition({x, y, z});
}

void GOUtil::SetPosWithTarget(SceneObject* go, SceneObject* target) {
  Transform* t = TransformOf(go);
  // World positions are copied, so the two objects may have different parents. If either is
  // missing, nothing moves.
  if (t && target) t->set_position(target->transform().position());
}

void GOUtil::SetRotationWithTarget(SceneObject* go, SceneObject* target) {
  Transform* t = TransformOf(go);
  if (t && target) t->set_rotation(target->transform().rotation());
}

void GOUtil::SetRotate(SceneObject* go, float zAngle) {
  // The 90 degrees make zAngle the direction of the object's up axis, counted from the world's x
  // axis: 90 leaves the object upright, and 0 turns it by -90 so that up points along x. The whole
  // world rotation is replaced.
  if (Transform* t = TransformOf(go)) t->set_rotation(Quaternion::Euler(0.0f, 0.0f, zAngle - 90.0f));
}

void GOUtil::SetLocalRotation2D(SceneObject* go, float zAngle) {
  // Relative to the parent and without the 90-degree shift of SetRotate, so the same angle gives a
  // different pose in the two functions.
  if (Transform* t = TransformOf(go)) t->set_localRotation(Quaternion::Euler(0.0f, 0.0f, zAngle));
}

void GOUtil::RotateAngle(SceneObject* go, float zAngle) {
  // Adds to the present rotation, so repeated calls accumulate, unlike the two setters above.
  if (Transform* t = TransformOf(go)) t->Rotate(0.0f, 0.0f, zAngle, platform::Space::Self);
}

void GOUtil::RotateToDirection(SceneObject* go, float x, float y) {
  Transform* t = TransformOf(go);
  if (!t) return;
  // The turn is worked out between world directions and then applied in the object's own
  // frame, as the scripts rely on.
  t->set_rotation(t->rotation() * Quaternion::FromToRotation(t->up(), Vector3(x, y, 0.0f)));
}

void GOUtil::Translate(SceneObject* go, float x, float y, float speed) {
  // The offset follows the object's own axes, so a turned object moves in its turned direction. No
  // frame time enters here; speed is the distance factor for one call.
  if (Transform* t = TransformOf(go)) t->Translate(x * speed, y * speed, 0.0f, platform::Space::Self);
}

void GOUtil::TranslateTo(SceneObject* go, float x, float y, float speed) {
  Transform* t = TransformOf(go);
  if (!t) return;
  const Vector3 p = t->position();
  // Only the direction in x and y is kept, so each call makes a step of length `speed` however
  // near the point is. The step is not shortened on arrival; the caller decides when to stop.
  const Vector3 d = Vector3(x - p.x, y - p.y, 0.0f).normalized();
  t->Translate(d * speed, platform::Space::Self);
}

void GOUtil::ResetLocalTransform(SceneObject* go) {
  Transform* t = TransformOf(go);
  if (!t) return;
  t->set_localPosition(Vector3::zero());
  t->set_localScale(Vector3::one());
  t->set_localRotation(Quaternion::identity());
}

Vector3 GOUtil::WorldPositionToLocal(SceneObject* go, const Vector3& worldPos) {
  Transform* t = TransformOf(go);
  if (!t) return worldPos;
  // InverseTransformPoint divides by the object's scale, and this multiplies its own local scale
  // back in. For an unturned object at the origin with scale 2 and no parent, world x = 6 becomes
  // 3 and then 6 again. LocalPositionToWorld has no such step, so the two undo each other only at
  // local scale one.
  return Vector3::Scale(t->InverseTransformPoint(worldPos), t->localScale());
}

Vector3 GOUtil::LocalPositionToWorld(SceneObject* go, const Vector3& localPos) {
  Transform* t = TransformOf(go);
  return t ? t->TransformPoint(localPos) : localPos;
}

void GOUtil::ClearChildren(SceneObject* go, const std::optional<std::string>& skipPrefixName) {
  if (!go) return;
  // Destruction waits for the end of the frame, so indices stay put during the walk.
  const std::size_t count = go->childCount();
  for (std::size_t i = 0; i < count; ++i) {
    SceneObject* child = go->GetChild(i);
    if (!child) continue;
    // Without a prefix every child goes. With one, only the names of direct children are compared,
    // case included, and a child that is kept keeps everything below it.
    if (skipPrefixName && child->name().starts_with(*skipPrefixName)) continue;
    platform::Object::Destroy(child);
  }
}

void GOUtil::SetLayer(SceneObject* go, std::string_view layerName) {
  if (!go) return;
  const int layer = platform::LayerMask::NameToLayer(layerName);
  // An unknown layer name gives a negative number. It is logged and the object keeps its layers,
  // as a negative index must not be passed down the hierarchy.
  if (layer < 0) {
    XDebug::LogError("GOUtil.SetLayer: no layer named '" + std::string(layerName) + "'");
    return;
  }
  SceneObjectExtensions::SetLayerRecursively(go, layer);
}

// The children are only marked for destruction here, so code that reuses the object within the
// same frame still finds them attached.
void GOUtil::BeforeRecyle(SceneObject* go, std::string_view name, const std::optional<std::string>& skipPrefixName) {
  if (!go) return;
  ResetLocalTransform(go);
  ClearChildren(go, skipPrefixName);
  go->set_name(std::string(name));
}

void GOUtil::Bind(platform::LuaEnv& env) {
  using facade_binding::RequireFirst;
  using S = std::string;
  // Put in front of each function name, so the argument check gets the full script name.
  const S ns = "CorvinaGame.GOUtil.";
  platform::LuaNamespace(env, "CorvinaGame.GOUtil")
      .Function("SetPos", RequireFirst(ns + "SetPos", &SetPos))
      .Function("SetLocalPostion", RequireFirst(ns + "SetLocalPostion", &SetLocalPostion))
      .Function("SetPosWithTarget", RequireFirst(ns + "SetPosWithTarget", &SetPosWithTarget))
      .Function("SetRotationWithTarget", RequireFirst(ns + "SetRotationWithTarget", &SetRotationWithTarget))
      .Function("SetRotate", RequireFirst(ns + "SetRotate", &SetRotate))
      .Function("SetLocalRotation2D", RequireFirst(ns + "SetLocalRotation2D", &SetLocalRotation2D))
      .Function("RotateAngle", RequireFirst(ns + "RotateAngle", &RotateAngle))
      .Function("RotateToDirection", RequireFirst(ns + "RotateToDirection", &RotateToDirection))
      .Function("Translate", RequireFirst(ns + "Translate", &Translate))
      .Function("TranslateTo", RequireFirst(ns + "TranslateTo", &TranslateTo))
      .Function("ResetLocalTransform", RequireFirst(ns + "ResetLocalTransform", &ResetLocalTransform))
      // An empty object gives the point back: nil is allowed here.
      .Function("WorldPositionToLocal", [](SceneObject* go, const Vector3& p) { return WorldPositionToLocal(go, p); })
      .Function("LocalPositionToWorld", [](SceneObject* go, const Vector3& p) { return LocalPositionToWorld(go, p); })
      .Function("ClearChildren", RequireFirst(ns + "ClearChildren", &ClearChildren),
                platform::LuaDefaults(std::optional<std::string>()))
      .Function("SetLayer", RequireFirst(ns + "SetLayer", &SetLayer))
      .Function("BeforeRecyle", RequireFirst(ns + "BeforeRecyle", &BeforeRecyle),
                platform::LuaDefaults(std::optional<std::string>()));
}

}  // namespace fv::CorvinaGame
