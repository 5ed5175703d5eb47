#pragma once
// Static extension functions over the scene graph, shared by native components and (through
// the binding) the scripts. What they settle is which object they resolve and what they give
// back when something is missing: a function whose input does not resolve does nothing and
// returns null (or the neutral value it names).
//
// Main thread only.

#include <string_view>

#include "platform/math/vector3.h"

namespace fv::platform {
class Object;
class SceneObject;
class Transform;
}  // namespace fv::platform

namespace fv::CorvinaGame {

class ObjectExtensions {
 public:
  // The object itself when it is a transform; a scene object's transform; a component's
  // transform; otherwise null.
  static platform::Transform* GetTransform(platform::Object* object);
  // The object itself when it is a scene object; a component's scene object; otherwise null.
  static platform::SceneObject* GetSceneObject(platform::Object* object);
  // Re-parents the resolved transform under `parent`'s resolved transform (null: the scene
  // root) when that differs from the current parent.
  static void SetParent(platform::Object* object, platform::Object* parent, bool worldPositionStays);
};

class SceneObjectExtensions {
 public:
  // The first object of the hierarchy whose name equals `name`: the object itself first, then
  // its descendants depth first. Without `includeInactive` an inactive object hides its subtree.
  static platform::SceneObject* FindDeep(platform::SceneObject* sceneObject, std::string_view name,
                                         bool includeInactive = false);
  // Re-parents, then local position zero, rotation identity, scale one; the object (not its
  // children) takes the parent's layer.
  static void AttachToParent(platform::SceneObject* sceneObject, platform::SceneObject* parent);
};

class Vector3Extensions {
 public:
  // Slides the point along the map's fixed view diagonal to height `y`.
  static platform::Vector3 Flat(const platform::Vector3& p, float y) {
    const float d = y - p.y;
    return {p.x + d, y, p.z - d};
  }
};

}  // namespace fv::CorvinaGame
