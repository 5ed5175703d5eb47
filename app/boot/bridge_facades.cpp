/*
 * Creates and destroys scene objects, loads bundles, runs two kinds of movement and drives haptics
 * on behalf of scripts. InstantiateFromAssetName resolves a name and then takes the same road as
 * an asset passed in directly, through InstantiateFromAsset; in the same way LoadBundle goes
 * through LoadBundles. Nothing is stored here: results go back as pointers, tween handles or
 * callbacks. A failed instantiation gives an error line and a null result, which callers have to
 * check. BindFacades publishes the functions to Lua.
 */
#include "app/boot/bridge_facades.h"

#include <cmath>
#include <optional>

#include "app/extensions/extensions.h"
#include "app/logging/x_debug.h"
#include "engine/bundles/asset_loader_util.h"
#include "engine/lua/sys_object_lua.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_object_template.h"
#include "platform/core/haptics.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/tween/tween_shortcuts.h"

namespace fv::Bridge {

using platform::SceneObject;

namespace {

// Lets callers pass an engine object other than a scene object as the parent; a null result means
// the copy gets no parent.
SceneObject* ParentObject(platform::Object* parent) { return CorvinaGame::ObjectExtensions::GetSceneObject(parent); }

}  // namespace

SceneObject* Resource::InstantiateFromAssetName(const std::string& assetName, platform::Object* parent,
                                                bool instantiateInWorldSpace) {
  // Assets that AssetLoaderUtil can supply win over built-in resources of the same name.
  platform::Object* asset = AssetLoaderUtil::GetAsset(assetName);
  if (!asset) {
    // Logged before the built-in lookup, so this line once, followed by a valid object, means that
    // the fallback worked; twice means that both lookups failed.
    XDebug::LogError("Resource.InstantiateFromAssetName: Can not get asset: " + assetName);
    platform::Ref<platform::Asset> builtIn = platform::Resources::Load(assetName);
    asset = builtIn.Get();
    if (!asset) {
      XDebug::LogError("Resource.InstantiateFromAssetName: Can not get asset: " + assetName);
      return nullptr;
    }
  }
  return InstantiateFromAsset(asset, parent, instantiateInWorldSpace);
}

SceneObject* Resource::InstantiateFromAsset(platform::Object* asset, platform::Object* parent,
                                            bool instantiateInWorldSpace) {
  if (!asset || asset->IsDestroyed()) {
    XDebug::LogError("GameUtil.InstantiateFromAsset: Asset object is null !");
    return nullptr;
  }
  SceneObject* under = ParentObject(parent);
  SceneObject* copy = nullptr;
  // A template takes the parent itself. A plain scene object is copied without a parent and
  // attached afterwards, so instantiateInWorldSpace has no effect on it when there is no parent.
  // An asset of another type leaves copy null and ends in the error line below.
  if (auto* tmpl = dynamic_cast<platform::SceneObjectTemplate*>(asset)) {
    copy = tmpl->Instantiate(under, instantiateInWorldSpace);
  } else if (auto* go = dynamic_cast<SceneObject*>(asset)) {
    copy = SceneObject::Instantiate(*go);
    if (copy && under) copy->transform().SetParent(&under->transform(), instantiateInWorldSpace);
  }
  if (!copy) XDebug::LogError("GameUtil.Instantiate: Can not instantiate asset: " + asset->name());
  return copy;
}

// Copies without a parent; unlike InstantiateFromAsset it neither takes templates nor attaches the
// copy.
SceneObject* Resource::InstantiateFromGO(SceneObject* sceneObject) {
  if (!sceneObject || sceneObject->IsDestroyed()) {
    XDebug::LogError("GameUtil.InstantiateFromGO: Go is null !");
    return nullptr;
  }
  return SceneObject::Instantiate(*sceneObject);
}

// Takes effect within the call, unlike Core::Destroy, which uses the delayed form. Null and
// already destroyed objects are ignored without an error line.
void Resource::DestroySceneObject(SceneObject* sceneObject) {
  if (sceneObject && !sceneObject->IsDestroyed()) platform::Object::DestroyImmediate(sceneObject);
}

void Resource::ReleaseBundle(const std::string& name) { AssetLoaderUtil::ReleaseBundle(name); }

void Resource::LoadBundles(const std::vector<std::string>& names, ACTION_SYSOBJECT finishCallback,
                           ACTION_SYSOBJECT processCallback, bool includeDeps) {
  AssetLoaderUtil::LoadBundles(&names, std::move(finishCallback), std::move(processCallback), includeDeps);
}

void Resource::LoadBundle(const std::string& name, ACTION_SYSOBJECT finishCallback, ACTION_SYSOBJECT processCallback,
                          bool includeDeps) {
  // A list of one lets single and multiple loads share one path.
  const std::vector<std::string> names{name};
  LoadBundles(names, std::move(finishCallback), std::move(processCallback), includeDeps);
}

// The completion handler owns the callback by move, and none is set when the callback is empty.
// The handle is returned so that the caller can go on working with the tween.
platform::Tweener Tweening::DoMove(platform::Transform* transform, const platform::Vector3& end, float duration,
                                   platform::ACTION callback) {
  platform::Tweener tween = platform::TweenMove(transform, end, duration);
  if (callback) tween.OnComplete([callback = std::move(callback)] { callback(); });
  return tween;
}

void Tweening::DoSpellMove(platform::Transform* transform, const platform::Vector3& end, float duration,
                           platform::ACTION callback) {
  // The callback is not called on this exit: without a transform, nothing is reported as
  // completed.
  if (!transform || transform->IsDestroyed()) return;
  const platform::Vector3 p = transform->position();
  if (p == end) {
    // A path of one point has no length to run along: it is done.
    if (callback) callback();
    return;
  }
  // The middle is halfway, then raised by a fifth of the height difference. From y = 0 to y = 10
  // it lies at 5 + 2 = 7; from 10 down to 0 it is 7 again, since fabs keeps the lift upward. With
  // equal heights there is no lift and the three points lie on one line.
  platform::Vector3 middle = p + (end - p) * 0.5f;
  middle.y += 0.2f * std::fabs(end.y - p.y);
  platform::PathOptions options;
  options.type = platform::PathType::CatmullRom;
  options.resolution = 10;
  // The path lists two points because the tween starts from the current position.
  platform::Tweener tween = platform::TweenPath(transform, {middle, end}, duration, options);
  tween.SetEase(platform::Ease::OutQuart);
  if (callback) tween.OnComplete([callback = std::move(callback)] { callback(); });
}

void Vibration::SetEnable(bool on) { platform::Haptics::SetEnabled(on); }
void Vibration::SetOutputLevel(float level) { platform::Haptics::SetOutputLevel(level); }
void Vibration::SetFrequencyShift(float shift) { platform::Haptics::SetFrequencyShift(shift); }
void Vibration::PlayPreset(int type) { platform::Haptics::PlayPattern(type); }

// Defaults fill the last parameters: for LoadBundles the finish callback must be given, while the
// process callback and includeDeps may be left out and become empty and false.
void BindFacades(platform::LuaEnv& env) {
  using platform::LuaDefaults;
  using platform::Object;
  using S = const std::string&;
  platform::LuaClass<Resource>(env, "Bridge.Resource")
      .Function("InstantiateFromAssetName", &Resource::InstantiateFromAssetName,
                LuaDefaults(static_cast<Object*>(nullptr), false))
      .Function("InstantiateFromAsset", &Resource::InstantiateFromAsset, LuaDefaults(static_cast<Object*>(nullptr), false))
      .Function("InstantiateFromGO", &Resource::InstantiateFromGO)
      .Function("DestroySceneObject", &Resource::DestroySceneObject)
      .Function("ReleaseBundle", [](S name) { Resource::ReleaseBundle(name); })
      .Function("LoadBundles",
                [](const std::vector<std::string>& names, ACTION_SYSOBJECT finish, ACTION_SYSOBJECT process,
                   bool includeDeps) { Resource::LoadBundles(names, std::move(finish), std::move(process), includeDeps); },
                LuaDefaults(ACTION_SYSOBJECT(), false))
      .Function("LoadBundle",
                [](S name, ACTION_SYSOBJECT finish, ACTION_SYSOBJECT process, bool includeDeps) {
                  Resource::LoadBundle(name, std::move(finish), std::move(process), includeDeps);
                },
                LuaDefaults(ACTION_SYSOBJECT(), false));
  platform::LuaClass<Tweening>(env, "Bridge.Tweening")
      .Function("DoMove",
                [](platform::Transform* t, const platform::Vector3& end, float duration, platform::ACTION cb) {
                  return platform::Tween(Tweening::DoMove(t, end, duration, std::move(cb)));
                },
                LuaDefaults(platform::ACTION()))
      .Function("DoSpellMove", &Tweening::DoSpellMove, LuaDefaults(platform::ACTION()));
  platform::LuaClass<Vibration>(env, "Bridge.Vibration")
      .Function("SetEnable", &Vibration::SetEnable)
      .Function("SetOutputLevel", &Vibration::SetOutputLevel)
      .Function("SetFrequencyShift", &Vibration::SetFrequencyShift)
      .Function("PlayPreset", &Vibration::PlayPreset);
}

}  // namespace fv::Bridge
