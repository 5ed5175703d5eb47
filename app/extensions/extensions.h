#pragma once
// Static extension functions over the scene graph, shared by native components and (through
// the binding, extensions_lua.h) the scripts. What they settle is which object they resolve,
// which children they visit and what they give back when something is missing: a function
// whose input does not resolve does nothing and returns null (or the neutral value it names).
// Implemented in extensions.cpp (objects, vectors), scene_object_extensions.cpp and
// transform_extensions.cpp.
//
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mono_singleton.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/tween/tween.h"

namespace fv::platform {
class Object;
class RectTransform;
class Transform;
}  // namespace fv::platform

namespace fv::CorvinaGame {

// The failures scripts see as errors.
inline constexpr std::string_view kNotSceneObjectOrComponent = "Can't Convert param To SceneObject Or Component!!";
inline constexpr std::string_view kNotAChildOfParent = "It's Not A Child Of The Parent You Pass In!!!";

class ObjectExtensions {
 public:
  // The object itself when it is a transform; a scene object's transform; a component's
  // transform; otherwise null.
  static platform::Transform* GetTransform(platform::Object* object);
  // The object itself when it is a scene object; a component's scene object; otherwise null.
  static platform::SceneObject* GetSceneObject(platform::Object* object);
  static void SetActive(platform::Object* object, bool active);
  // Names from the root down, joined by "/". Throws std::invalid_argument
  // (kNotSceneObjectOrComponent) when the object resolves to no transform.
  static std::string GetHierachyPath(platform::Object* object);
  // Re-parents the resolved transform under `parent`'s resolved transform (null: the scene
  // root) when that differs from the current parent.
  static void SetParent(platform::Object* object, platform::Object* parent, bool worldPositionStays);
  static platform::SceneObject* FindSceneObject(platform::Object* object, std::string_view path);
  // The component of T on the descendant at the relative path.
  template <class T>
  static T* FindComponentInChildren(platform::Object* object, std::string_view path) {
    platform::SceneObject* go = FindSceneObject(object, path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // On the rect transform of the resolved scene object.
  static void SetAnchoredPosition(platform::Object* object, const platform::Vector2& position);
  // When the resolved transform is a rect transform.
  static void SetAnchoredPosition(platform::Object* object, float x, float y);
  static void SetLocalEulerAngle(platform::Object* object, float x, float y, float z);
  static void SetEulerAngle(platform::Object* object, float x, float y, float z);
  static void SetLocalEulerAngleZ(platform::Object* object, float angle);
  // Local x and y; z unchanged.
  static void SetLocalPosition(platform::Object* object, const platform::Vector2& position);
  static void SetLocalPosition(platform::Object* object, float x, float y);
  static void SetLocalPosition(platform::Object* object, const platform::Vector3& position);
  static void SetLocalPosition(platform::Object* object, float x, float y, float z);
  static platform::Vector3 GetLocalPosition(platform::Object* object);  // zero when unresolved
  static void SetPosition(platform::Object* object, const platform::Vector3& position);
  static void SetPosition(platform::Object* object, float x, float y, float z);
  static platform::Vector3 GetPosition(platform::Object* object);  // zero when unresolved
  static void SetLocalScale(platform::Object* object, const platform::Vector3& scale);
  static void SetLocalScale(platform::Object* object, float x, float y, float z);
  // Local x and y scale; z unchanged.
  static void SetLocalScale(platform::Object* object, float x, float y);
  static platform::Vector3 GetLocalScale(platform::Object* object);  // one when unresolved
  // True when a renderer on the resolved scene object or its active descendants is visible.
  static bool GetVisible(platform::Object* object);
  // A float tween writing "_Alpha" (or the alpha of "_Color") of the renderers' own
  // materials; with nothing resolved, a tween of a free value from 1 that changes nothing.
  static platform::Tweener DoFade(platform::Object* object, float to, float duration);
};

// The animation player a scene object may carry besides its animator (the dynamic animator
// of the presentation implements it). `PlayAnim` hands the state to it when present.
class IDynamicAnimationPlayer {
 public:
  virtual ~IDynamicAnimationPlayer() = default;
  virtual void Play(std::string_view name, float crossFadeInTime, int layer) = 0;
};

class SceneObjectExtension {
 public:
  // Adds a click listener to the object's button that calls `callback(sceneObject)`;
  // nothing without a button.
  static void OnButtonClick(platform::SceneObject* sceneObject, platform::ACTION_SCENEOBJECT callback);
  static platform::Transform* FindInDeep(platform::SceneObject* sceneObject, std::string_view name);
  template <class T>
  static T* GetOrAddComponent(platform::SceneObject* sceneObject) {
    if (!sceneObject || sceneObject->IsDestroyed()) return nullptr;
    if (T* found = sceneObject->GetComponent<T>()) return found;
    return sceneObject->AddComponent<T>();
  }
  // Re-parents, then local Euler angles zero, position zero, scale one; the transform.
  static platform::Transform* SetParentAlign(platform::SceneObject* sceneObject, platform::Object* parent,
                                             bool worldPositionStays);
  // Re-parents without keeping the world position; the rect transform (null when it is none).
  static platform::RectTransform* SetParentRect(platform::SceneObject* sceneObject, platform::Object* parent);
  // Timers through the object's LuaMono (added when missing); 0 when nothing started.
  static int SetTimeOut(platform::SceneObject* sceneObject, platform::ACTION_SCENEOBJECT callback, float delay);
  static int InvokeRepeating(platform::SceneObject* sceneObject, platform::ACTION_SCENEOBJECT callback, float delay,
                             float interval);
  static void CancelRepeating(platform::SceneObject* sceneObject, int id);
  static void LuaStopAllCoroutines(platform::SceneObject* sceneObject);
};

class SceneObjectExtensions {
 public:
  // The scene object at the relative path below the object, or null (no log line).
  static platform::SceneObject* GetChild(platform::SceneObject* sceneObject, std::string_view path);
  static platform::SceneObject* FindSceneObjectWithLog(platform::SceneObject* sceneObject, std::string_view path) {
    return GetChild(sceneObject, path);
  }
  // The first object of the hierarchy whose name equals `name`: the object itself first, then
  // its descendants depth first. Without `includeInactive` an inactive object hides its subtree.
  static platform::SceneObject* FindDeep(platform::SceneObject* sceneObject, std::string_view name,
                                         bool includeInactive = false);
  // The same comparing names lower-cased (ASCII letters only).
  static platform::SceneObject* FindDeepNoCase(platform::SceneObject* sceneObject, std::string_view name,
                                               bool includeInactive = false);
  // The same, true when the lower-cased name contains the lower-cased text.
  static platform::SceneObject* FindDeepNoCaseContain(platform::SceneObject* sceneObject, std::string_view text,
                                                      bool includeInactive = false);
  static platform::SceneObject* FindDeepWithLog(platform::SceneObject* sceneObject, std::string_view name,
                                                bool includeInactive = false) {
    return FindDeep(sceneObject, name, includeInactive);
  }
  // Among the roots of the loaded scene of that name, the first named `name` (active ones
  // only unless `includeInactive`); null when the scene is not loaded.
  static platform::SceneObject* FindInScene(std::string_view sceneName, std::string_view name,
                                            bool includeInactive = false);
  // The parent transform of a scene object or component; null for other objects.
  static platform::Transform* GetParent(platform::Object* object);
  // Re-parents, then local position zero, rotation identity, scale one; the object (not its
  // children) takes the parent's layer.
  static void AttachToParent(platform::SceneObject* sceneObject, platform::SceneObject* parent);
  static void AttachToParentAt(platform::SceneObject* sceneObject, platform::SceneObject* parent, int index);
  static void LookAt(platform::SceneObject* sceneObject, const platform::Vector3& worldPosition,
                     const platform::Vector3& worldUp = platform::Vector3::up());
  static void SetEulerAngleX(platform::SceneObject* sceneObject, float value);
  static void SetEulerAngleY(platform::SceneObject* sceneObject, float value);
  static void SetEulerAngleZ(platform::SceneObject* sceneObject, float value);
  static void SetRotation(platform::SceneObject* sceneObject, const platform::Quaternion& rotation);
  static bool HasChild(platform::SceneObject* sceneObject);
  // `FindDeep` (active only), or with no object the global find by name; else a new object
  // of that name under the object (or at the root) with an identity local placement.
  static platform::SceneObject* GetOrCreateChild(platform::SceneObject* sceneObject, std::string_view name);
  // With a parent: re-parents keeping the world position; then an identity local placement.
  static void ResetLocal(platform::SceneObject* sceneObject, platform::SceneObject* parent);
  static bool IsIdentity(platform::SceneObject* sceneObject);
  static bool IsChildNameUnique(platform::SceneObject* sceneObject);
  // Detaches every direct child and destroys it.
  static void RemoveAllChildren(platform::SceneObject* sceneObject);
  // The object and every descendant, inactive ones included.
  static void SetLayerRecursively(platform::SceneObject* sceneObject, int layer);
  static void SetLayerRecursively(platform::SceneObject* sceneObject, std::string_view layerName);
  // Every object of the hierarchy that carries a renderer, inactive ones included.
  static void SetRenderLayer(platform::SceneObject* sceneObject, std::string_view layerName);
  // The text of the text component on the direct child "Text", when both exist.
  static void SetCaption(platform::SceneObject* sceneObject, std::string_view text);
};

class SceneObjectAnimatorExtension {
 public:
  // Plays an animator state unless it already plays between 5% and 95% (`force` plays it
  // anyway); the object's dynamic player plays it when there is one.
  static void PlayAnim(platform::SceneObject* sceneObject, std::string_view name, float crossFadeInTime = 0.0f,
                       bool force = false);
  // Seconds of the current state on layer 0; 0 without an animator or controller.
  static float GetCurAnimLength(platform::SceneObject* sceneObject);
  static void SetTrigger(platform::SceneObject* sceneObject, std::string_view name);
  static void SetInt(platform::SceneObject* sceneObject, std::string_view name, int value);
  static void SetFloat(platform::SceneObject* sceneObject, std::string_view name, float value);
  static void SetBool(platform::SceneObject* sceneObject, std::string_view name, bool value);
};

class TransformExtension {
 public:
  static platform::SceneObject* FindSceneObject(platform::Transform* transform, std::string_view path);
  // The first transform of the hierarchy (itself first, inactive ones included) whose object
  // is named `name`.
  static platform::Transform* FindInDeep(platform::Transform* transform, std::string_view name);
  // Destroys the first such object.
  static void ClearInDeep(platform::Transform* transform, std::string_view name);
  template <class T>
  static T* FindComponentInChildren(platform::Transform* transform, std::string_view childName) {
    platform::SceneObject* go = FindSceneObject(transform, childName);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // The ancestor `findTimes` levels up (at least one); null when the hierarchy ends first.
  static platform::Transform* FindComponentInParentRecursion(platform::Transform* transform, int findTimes);
  template <class T>
  static T* FindComponentInParentChild(platform::Transform* transform, std::string_view childName, int findTimes) {
    return FindComponentInChildren<T>(FindComponentInParentRecursion(transform, findTimes), childName);
  }
  static void SetSizeDelta(platform::Transform* transform, float width, float height);
  static void SetSizeDeltaWith(platform::Transform* transform, float width);
  static void SetSizeDeltaHeight(platform::Transform* transform, float height);
  // Destroys every direct child, last child first.
  static void ClearAllChildren(platform::Transform* transform);
};

class TransformExtensions {
 public:
  static std::vector<platform::Transform*> GetAllChild(platform::Transform* transform, bool includeInactive = true);
  static std::string GetFullPath(platform::Transform* transform);
  // The names from below `parent` down to the transform; "" for `parent` itself. Throws
  // std::invalid_argument (kNotAChildOfParent) outside `parent`'s hierarchy.
  static std::string GetHierachyPathIn(platform::Transform* transform, platform::Transform* parent);
  // Deactivates every direct child while collecting them, then destroys them all.
  static void RemoveAllChildren(platform::Transform* transform);
};

class ComponentExtensions {
 public:
  static platform::SceneObject* FindSceneObject(platform::Component* component, std::string_view path);
};

class MethodExtensionForBehaviourTransform {
 public:
  template <class T>
  static T* GetOrAddComponent(platform::Component* component) {
    if (!component || component->IsDestroyed() || !component->attached()) return nullptr;
    return SceneObjectExtension::GetOrAddComponent<T>(&component->sceneObject());
  }
};

class Vector3Extensions {
 public:
  static platform::Vector2 XZ(const platform::Vector3& v) { return {v.x, v.z}; }
  // Slides the point along the map's fixed view diagonal to height `y`.
  static platform::Vector3 Flat(const platform::Vector3& p, float y) {
    const float d = y - p.y;
    return {p.x + d, y, p.z - d};
  }
  static float FlatDistance(const platform::Vector3& p, const platform::Vector3& v) {
    return platform::Vector3::Distance(Flat(p, 0), Flat(v, 0));
  }
  static platform::Vector3 AppendAdd(const platform::Vector3& p, const platform::Vector3& v) {
    return {p.x + v.x, p.y + v.y, p.z + v.z};
  }
  static platform::Vector3 AppendAdd(const platform::Vector3& p, float x, float y, float z) {
    return {p.x + x, p.y + y, p.z + z};
  }
  static platform::Vector3 AppendScale(const platform::Vector3& p, float x, float y, float z) {
    return {p.x * x, p.y * y, p.z * z};
  }
};

class MathUtil {
 public:
  // Both bounds included, in either order.
  static bool InRange(float from, float to, float value) {
    return from <= to ? (value >= from && value <= to) : (value >= to && value <= from);
  }
};

// An empty scene singleton: a named anchor content and scripts may look up.
class ObjectManager : public MonoSingleton<ObjectManager> {
 public:
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ObjectManager>(); }
};

}  // namespace fv::CorvinaGame
