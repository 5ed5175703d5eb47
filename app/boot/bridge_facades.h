#pragma once
// `Bridge.Resource` (instantiation and bundles), `Bridge.Tweening` (two ready-made moves) and
// `Bridge.Vibration` (haptics, over platform::Haptics). Error lines go through XDebug.
// Main thread only.

#include <string>
#include <vector>

#include "engine/tasks/action_sysobject.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector3.h"
#include "platform/tween/tween.h"

namespace fv {

namespace platform {
class LuaEnv;
class Object;
class SceneObject;
class Transform;
}  // namespace platform

namespace Bridge {

struct Resource {
  // The loaded asset of that name, else the built-in resource, copied under `parent` (a scene
  // object or transform; null: no parent). Unknown to both: the error line twice and null.
  static platform::SceneObject* InstantiateFromAssetName(const std::string& assetName, platform::Object* parent,
                                                         bool instantiateInWorldSpace);
  // A copy of a scene object or scene-object template; null with an error line when the
  // asset is missing or cannot be copied.
  static platform::SceneObject* InstantiateFromAsset(platform::Object* asset, platform::Object* parent,
                                                     bool instantiateInWorldSpace);
  static platform::SceneObject* InstantiateFromGO(platform::SceneObject* sceneObject);
  static void DestroySceneObject(platform::SceneObject* sceneObject);
  static void ReleaseBundle(const std::string& name);
  static void LoadBundles(const std::vector<std::string>& names, ACTION_SYSOBJECT finishCallback,
                          ACTION_SYSOBJECT processCallback, bool includeDeps);
  static void LoadBundle(const std::string& name, ACTION_SYSOBJECT finishCallback, ACTION_SYSOBJECT processCallback,
                         bool includeDeps);
};

struct Tweening {
  // The world position to `end` over `duration` seconds; `callback` on completion.
  static platform::Tweener DoMove(platform::Transform* transform, const platform::Vector3& end, float duration,
                                  platform::ACTION callback);
  // A Catmull-Rom curve (resolution 10, out-quart) through the current position P, the middle
  // point raised by 0.2 × |end.y − P.y|, and `end`. From a point to itself it completes at once.
  static void DoSpellMove(platform::Transform* transform, const platform::Vector3& end, float duration,
                          platform::ACTION callback);
};

struct Vibration {
  static void SetEnable(bool on);
  static void SetOutputLevel(float level);
  static void SetFrequencyShift(float shift);
  // 0 selection … 9 none (platform::HapticPattern); another number is a warning.
  static void PlayPreset(int type);
};

// Registers `Bridge.Resource`, `Bridge.Tweening` and `Bridge.Vibration`.
void BindFacades(platform::LuaEnv& env);

}  // namespace Bridge
}  // namespace fv
