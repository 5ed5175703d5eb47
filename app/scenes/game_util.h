#pragma once
// The static script facade of scene objects, texts, skeletons and render textures. So far it
// holds what the boot calls; the rest of the facade joins it here.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/containers/script_containers.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"

namespace fv::platform {
class Canvas;
class LuaEnv;
class Material;
class RenderTexture;
class SceneObject;
class Text;
class SkeletonAnimation;
class SkeletonComponent;
class SkeletonGraphic;
class TrackEntry;
}

namespace fv::CorvinaGame {

class GameUtil {
 public:
  // The first active object named `name` in `parent`'s hierarchy (`parent` itself first,
  // then its descendants depth first); when there is none, a new object of that name under
  // `parent` with local position zero, rotation identity, scale one and `parent`'s layer.
  // Null only when `parent` is null.
  static platform::SceneObject* FindorCreateGO(platform::SceneObject* parent, std::string_view name);

  // Plays `name` on the first skeleton component under `go` (with the "_zh" variant where
  // it applies) and calls `cb(true)` each time the animation completes; false when nothing
  // was started. Never lets a failure escape.
  static bool PlaySpineAnimation(platform::SceneObject* go, std::string_view name, bool loop,
                                 platform::ACTION_BOOL cb = {});

  // Sets `name` on track 0 (replacing what plays there) and returns the new entry; with the
  // player's language "zh", the animation `name` + "_zh" instead when the skeleton has one.
  // Throws when the component has no animation state or no animation of that name.
  static std::shared_ptr<platform::TrackEntry> PlaySpineAnimationWithZh(platform::SkeletonAnimation* spine,
                                                                        std::string_view name, bool loop);
  static std::shared_ptr<platform::TrackEntry> PlaySpineAnimationWithZh(platform::SkeletonGraphic* graphic,
                                                                        std::string_view name, bool loop);

  // Registers `CorvinaGame.GameUtil` with the scripts (with the skeleton classes it takes).
  static void Bind(platform::LuaEnv& env);

  // Objects, texts, input blocker and render textures -----------------------------------------
  //
  // Everything below takes null (a missing or destroyed object) as "nothing to do": setters
  // do nothing, getters give null or 0. Transform values that are NaN or infinite are refused
  // by the transform with its error line.

  // The input blocker's canvas: made by the first `BlockAll`, gone with its scene (the next
  // call makes another).
  static inline platform::Ref<platform::SceneObject> BLOCK_CANVAS;
  // The keys holding the blocker, each with its release timer's id, or -1 when held until
  // released. Outlives scene changes.
  static inline std::map<std::string, int, std::less<>> lockedKeys;
  // Free for the scripts; nothing native reads or changes it.
  static inline int RenderTextureCounter = 0;
  // Render textures lent by `CreateUIRenderTexture` and not yet returned. The same list
  // object is what scripts read (and may replace) as `GameUtil.RtxCacheList`.
  static inline std::shared_ptr<UObjectList> RtxCacheList = std::make_shared<UObjectList>();

  // The first active object tagged `tagName`; null with the error line
  // "GameUtil.FindGOByTag: Can not find sceneobject by tag: <tag>" when there is none.
  static platform::SceneObject* FindGOByTag(std::string_view tagName);
  // The canvas factory: an active object of that name anywhere is returned unchanged;
  // otherwise a new object with a canvas (camera mode, plane distance 1, the sorting layer),
  // a default scaler and a raycaster. `CreateCanvas` and `CreateWorldCanvas` (world mode,
  // local scale 0.01) use the world camera, `FindOrAddCanvas` the main camera, one more
  // texture-coordinate channel, optionally a 1280 × 720 expanding scaler, and the layer "UI"
  // on the whole hierarchy.
  static platform::SceneObject* CreateCanvas(std::string_view name, std::string_view sortingLayerName = "SCENE_BG");
  static platform::SceneObject* FindOrAddCanvas(std::string_view name = "Canvas",
                                                std::string_view sortingLayer = "SCENE_BG",
                                                bool setScaleWithScreen = false);
  static platform::SceneObject* CreateWorldCanvas(std::string_view name, std::string_view sortingLayerName = "Default");
  // Render mode (0 overlay, 1 camera, 2 world) and the main camera as the canvas's camera.
  static void SetCanvasRenderMode(platform::Canvas* canvas, int mode = 2);
  // The object itself only. An unknown layer name is an error line and no change.
  static void ModifySceneObjectLayer(platform::SceneObject* go, std::string_view layerName);
  // Every active sprite renderer in `root` and below: none 0, inside the mask 1, outside 2.
  static void SetAllChildrenSpriteMaskInteraction(platform::SceneObject* root, int value);
  // (De)activates the object of every particle system in `go` and below, inactive included.
  static void SetParticleSystemVisible(platform::SceneObject* go, bool visible);
  // An animator on the object itself culls transform updates while not visible.
  static void ResetCullMode(platform::SceneObject* go);

  // Sets the text rectangle's width to the one-line advance of its text (spaces measured as
  // no-break spaces), limited to the screen width − 20 with `clambInScreen`; returns it.
  static float FitTextContentSize(platform::Text* text, bool clambInScreen = false);
  // Shows `content` (spaces as no-break spaces), cut at a code point and ended with "..."
  // when wider than `width` (negative: the rectangle's width). The shown text never splits a
  // UTF-8 sequence and, once cut, is no wider than `width`; "..." alone when nothing fits.
  static void ShowLimitStringWithDots(platform::Text* text, std::string_view content, float width = -1.0f);
  // Text elements of `s`: a base character with its combining marks (Unicode categories Mn,
  // Mc, Me) is one, a code point above U+FFFF is one, an invalid UTF-8 byte is one.
  static int GetLocalizationCharCount(std::string_view s);

  // Transform setters: positions, rotations (quaternions handed over unchanged), Euler
  // angles and scales, local or world; one component set or added, the others read at the
  // moment of the call.
  static void SetLocalPosition(platform::SceneObject* go, float x, float y, float z);
  static void SetPosition(platform::SceneObject* go, float x, float y, float z);
  static void SetLocalPositionZero(platform::SceneObject* go);
  static void SetPositionZero(platform::SceneObject* go);
  static void SetLocalPositionX(platform::SceneObject* go, float x);
  static void SetLocalPositionY(platform::SceneObject* go, float y);
  static void SetLocalPositionZ(platform::SceneObject* go, float z);
  static void SetPositionX(platform::SceneObject* go, float x);
  static void SetPositionY(platform::SceneObject* go, float y);
  static void SetPositionZ(platform::SceneObject* go, float z);
  static void MoveLocalPositionX(platform::SceneObject* go, float delta);
  static void SetLocalRotation(platform::SceneObject* go, float x, float y, float z, float w);
  static void SetRotation(platform::SceneObject* go, float x, float y, float z, float w);
  static void SetEulerAngles(platform::SceneObject* go, float x, float y, float z);
  static void SetLocalEulerAnglesZero(platform::SceneObject* go);
  static void SetLocalEulerAnglesX(platform::SceneObject* go, float x);
  static void SetLocalEulerAnglesY(platform::SceneObject* go, float y);
  static void SetLocalEulerAnglesZ(platform::SceneObject* go, float z);
  static void SetLocalEulerAnglesX_Add(platform::SceneObject* go, float xAdd);
  static void SetLocalEulerAnglesY_Add(platform::SceneObject* go, float yAdd);
  // `obj` may be a scene object or a component (its object); anything else does nothing.
  static void SetLocalEulerAnglesZ_Add(platform::Object* obj, float zAdd);
  static void SetEulerAnglesX(platform::SceneObject* go, float x);
  static void SetEulerAnglesY(platform::SceneObject* go, float y);
  static void SetEulerAnglesZ(platform::SceneObject* go, float z);
  static void SetEulerAnglesX_Add(platform::SceneObject* go, float xAdd);
  static void SetEulerAnglesY_Add(platform::SceneObject* go, float yAdd);
  static void SetEulerAnglesZ_Add(platform::SceneObject* go, float zAdd);
  static void SetLocalScale(platform::SceneObject* go, float x, float y, float z);
  static void SetLocalScaleOne(platform::SceneObject* go);
  static void SetLocalScaleX(platform::SceneObject* go, float x);
  static void SetLocalScaleY(platform::SceneObject* go, float y);
  static void SetLocalScaleZ(platform::SceneObject* go, float z);

  // Plays the clip named `clip` on the first active legacy animation in `go` and below.
  static void PlayEngineAnimation(platform::SceneObject* go, std::string_view clip);

  // Holds (duration > 0, or a fraction below 0: released by a one-shot scaled timer; <= -1:
  // until released) or releases (0) the full-screen blocker under `key` (empty when
  // missing). The blocker shows while any key holds it; a key's new timed hold replaces its
  // pending release. A NaN duration is refused with an error line. `traceBack` is unused.
  static void BlockAll(float duration, std::string_view key = "", std::string_view traceBack = "");
  static bool IsBlockAllActive();

  // A pooled render texture of width × height (24-bit depth, default format, 4 samples, no
  // mipmaps) appended to `RtxCacheList`; null with an error line for a side outside
  // 1..16384.
  static platform::RenderTexture* CreateUIRenderTexture(int width, int height);
  // A render texture leaves `RtxCacheList` and goes back to the pool (also one that was not
  // in the list); anything else does nothing.
  static void RecycleUIRenderTexture(platform::Object* obj);
  // Returns every listed texture to the pool in list order, then empties the list.
  static void RecycleAllRenderTexture();

  // A copy of the current material of the first interface skeleton in `go` and its active
  // children, with the shader `shaderName`. An unknown shader is an error line, no change.
  static void UpdateMaterialShader(platform::SceneObject* go, std::string_view shaderName);
  // Sets the shader when `mat` exists and the material's own name differs from
  // `shaderName`; failures (an unknown shader) are the error line "<shader>:<reason>".
  static void SetShader(const std::shared_ptr<platform::Material>& mat, std::string_view shaderName);
  // A new material of that shader; on failure the same line as `SetShader` and `mat` itself.
  static std::shared_ptr<platform::Material> CreateMaterial(const std::shared_ptr<platform::Material>& mat,
                                                            std::string_view shaderName);

  // The device's default vibration (recorded by `Application::Vibrate`).
  static void Vibrate();
  // Opens an http or https address through `Application::OpenURL`, after the info line
  // "try to open url = " with the address shown without its query and fragment; any other
  // address is an error line and is not opened.
  static void OpenUrl(std::string_view url);
  static bool GetMultiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);

  // Registers the members above with the scripts (called by `Bind`).
  static void BindObjects(platform::LuaEnv& env);
};

// The skeleton component `GameUtil::PlaySpineAnimation(go, ...)` plays on: the first
// `SkeletonAnimation` under `go` (itself first), else the first `SkeletonGraphic`; null for
// none. Native callers that must check the animation they are about to play look here.
platform::SkeletonComponent* SpineComponentPlayedOn(platform::SceneObject* go);

}  // namespace fv::CorvinaGame
