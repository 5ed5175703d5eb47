#pragma once
// The static script facade `GameUtil`: cameras and coordinate spaces, tweens, scene objects,
// texts, skeletons, the input blocker and render textures.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/containers/script_containers.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/tween/tween.h"

namespace fv::platform {
class Camera;
class Canvas;
class CanvasGroup;
class Image;
class LuaEnv;
class Material;
class RectTransform;
class RenderTexture;
class SceneObject;
class Text;
class SkeletonAnimation;
class SkeletonComponent;
class SkeletonGraphic;
class Slider;
class SpriteRenderer;
class TrackEntry;
class Transform;
struct RaycastResult;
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

  // Cameras and coordinate spaces
  //
  // World points are scene units; screen points pixels from the bottom left with the depth in
  // front of the camera as z; rectangle-local points lie in an interface rectangle's plane,
  // origin at its pivot (what a child's anchored position takes). A destroyed camera or
  // object counts as missing. A world-camera conversion without any camera (none set, no
  // main camera) throws std::runtime_error naming the operation (a script error from Lua).

  // The cached interface camera; the world camera the scripts set.
  static platform::Ref<platform::Camera> _uiCamera;
  static platform::Ref<platform::Camera> _worldCamera;
  // The result list `CurrentRaycastObject` reuses; made on first use.
  static std::unique_ptr<std::vector<platform::RaycastResult>> m_RaycastLis;
  // Mixed into the seed of each scatter call, raised by one per call.
  static int m_SeedIndex;

  // `_uiCamera` while alive; otherwise the camera of the object tagged "UICamera" (none when
  // that object has no camera) or, without such an object, the current `WorldCamera`, stored
  // and returned. A fallback world camera stays until destroyed or overwritten.
  static platform::Camera* UICamera();
  static void set_UICamera(platform::Camera* camera);
  // `_worldCamera` while alive, else the scene's main camera read anew each time.
  static platform::Camera* WorldCamera();
  static void set_WorldCamera(platform::Camera* camera);

  static platform::Vector3 WorldToScreen(const platform::Vector3& worldPos);
  static platform::Vector3 WorldToScreenWithCamera(const platform::Vector3& worldPos, platform::Camera* worldCamera);
  // Unprojects at the depth `screenPos.z`.
  static platform::Vector3 ScreenToWorld(const platform::Vector3& screenPos);
  static platform::Vector3 ScreenToWorldWithCamera(const platform::Vector3& screenPos, platform::Camera* worldCamera);
  static platform::Vector3 ScreenToWorldPoint(float x, float y);
  static platform::Vector3 ScreenToViewportPoint(const platform::Vector3& screenPos);
  // The camera's ray through the screen point met with the rectangle's plane, in the
  // rectangle's local space; `inRectangle` says whether the ray met the plane at all (not
  // whether the point is inside), and the result is (0, 0) when it did not. A null camera
  // is an overlay canvas's: the point lies in the plane as it is. A null rectangle throws
  // std::invalid_argument (in every rectangle conversion).
  static platform::Vector2 ScreenToUISpaceInRectangle(platform::RectTransform* parentRT,
                                                      const platform::Vector2& screenPoint,
                                                      platform::Camera* uiCamera, bool& inRectangle);
  static platform::Vector2 ScreenToUISpaceWithCamera(platform::RectTransform* parentRT,
                                                     const platform::Vector2& screenPoint, platform::Camera* uiCamera);
  // Through `UICamera`; the 3D form ignores the point's z and answers z = 0.
  static platform::Vector2 ScreenToUISpace(platform::RectTransform* parentRt, const platform::Vector2& screenPoint);
  static platform::Vector3 ScreenToUISpace(platform::RectTransform* parentRt, const platform::Vector3& screenPoint);
  // An interface element's world position as a screen point (x, y, 0); a null camera takes
  // x and y as pixels.
  static platform::Vector3 UIToScreenWithCamera(const platform::Vector3& position, platform::Camera* uiCamera);
  static platform::Vector3 UIToScreen(const platform::Vector3& position);
  // A world point on a screen-space interface: world camera, then interface camera.
  static platform::Vector3 WorldToUISpace(platform::RectTransform* parentRt, const platform::Vector3& worldPos);
  // A world point on a rectangle of a world-space canvas drawn by `worldCamera`.
  static platform::Vector2 WorldToWorldUISpace(platform::RectTransform* parentRt, const platform::Vector3& worldPos,
                                               platform::Camera* worldCamera);
  // One interface element's position in another rectangle's local space.
  static platform::Vector3 UIToUIAnchoredPosition3D(platform::RectTransform* parentRt, const platform::Vector3& uiPos);
  static platform::Vector2 UIToUISpaceAnchoredPosition(platform::RectTransform* parentRt,
                                                       const platform::Vector3& uiPos);

  // `target` turned `angle` degrees about `axis`; `v` turned by Euler angles (z, x, y order).
  static platform::Vector3 RotateVector(const platform::Vector3& target, const platform::Vector3& axis, float angle);
  static platform::Vector3 RotateVector3(const platform::Vector3& v, const platform::Vector3& eulerAngle);
  // The ground plane: (x, z) of a point, and back at height 0.
  static platform::Vector2 ToV2(const platform::Vector3& val) { return {val.x, val.z}; }
  static platform::Vector3 ToV3(const platform::Vector2& val) { return {val.x, 0.0f, val.y}; }

  // Points scattered around an origin, in `rect`'s local space through `UICamera`: one per
  // whole unit of `rotCount`, with `tPos` (the origin) and `end` (the destination) in the
  // same space. Each call reseeds the engine's `Random` with `m_SeedIndex` × whole seconds
  // of unscaled time (0 in the first second) and raises `m_SeedIndex`. Nothing for a
  // `rotCount` ≤ 0; nothing with an error line for one that is not finite or above 100,000
  // (and, for the average form, a `totalCnt` of 0 or not finite). `tPos` and `end` stay
  // (0, 0) whenever nothing is returned.
  static std::optional<std::vector<platform::Vector2>> RotateVectorWithRandomAngle(
      const platform::Vector3& fromScreenPos, const platform::Vector3& toScreenPos, float rotCount,
      platform::RectTransform* rect, const platform::Vector2& randomRadius, platform::Vector2& tPos,
      platform::Vector2& end);
  static std::optional<std::vector<platform::Vector2>> RotateVectorWithSelectedAngle(
      const platform::Vector3& fromUIPos, const platform::Vector3& toScreenPos, float rotCount,
      platform::RectTransform* rect, const platform::Vector2& randomRadius, const platform::Vector2& selAngle,
      platform::Vector2& tPos, platform::Vector2& end);
  // Needs the world camera; without one it returns nothing.
  static std::optional<std::vector<platform::Vector2>> RotateVectorWithAvgAngle(
      const platform::Vector3& fromWorldPos, const platform::Vector3& toScreenPos, float rotCount, int curItemIdx,
      const platform::Vector2& randomRadiu, float totalCnt, platform::RectTransform* rect, platform::Vector2& tPos,
      platform::Vector2& end);

  // Frames a sphere of radius `newSize` around `point`: distance, clip planes and the
  // orthographic size or vertical field of view for a portrait screen; the camera keeps its
  // rotation. The field of view is widened from the aspect-neutral value the framing started
  // from (kept per camera while the camera still shows what the last framing set), so calls
  // repeated on a portrait screen give one result. A `multiSize` ≤ 0 or not finite, a field
  // of view of 0 or a result that is not finite: an error line and the camera unchanged.
  static void LookAt(platform::Camera* camera, const platform::Vector3& point, float newSize, float multiSize = 1.0f);
  // The bounds' centre, and the length of their half-extents as the size.
  static void LookAt(platform::Camera* camera, const platform::Bounds& bounds, float multiSize = 1.0f);
  // The world bounds of the active renderers in the target's object (a component stands for
  // its object); a 0.01 box at its position without renderers. Other targets do nothing.
  static void LookAt(platform::Camera* camera, platform::Object* target, float multiSize = 1.0f);
  static float CalcCameraDist(platform::Camera* camera, float size);
  static float GetPerspectiveCameraDistance(float objectSize, float fov);
  static float GetOrthographicCameraDistance(float objectSize) { return objectSize * 2.0f; }
  static float GetVerticalOrthoSize(platform::Camera* camera, float size);
  static float GetVerticalFOV(platform::Camera* camera, float aspectNeutralFOV);

  static float GetScreenRadio();
  static float GetScreenWidth();
  // The full screen, or a band without 3.6 % on each side when wider than 1.78 : 1.
  static platform::Rect GetSafeArea();
  // Whether the box meets the camera's view frustum.
  static bool CheckInScreen(const platform::Bounds& bounds, platform::Camera* camera);
  // Through the scene's main camera (not `UICamera`); false for a null rectangle.
  static bool IsUIRectContainsScreenPoint(platform::RectTransform* rect, const platform::Vector2& screenPos);

  // The follower at the target's world position plus (offsetX, offsetY, 0).
  static void FollowMe(platform::Transform* target, platform::Transform* follower, float offsetX, float offsetY);
  // The follower at the target's screen point (main camera) plus the offset: over the target
  // on an overlay canvas. Does nothing without a main camera.
  static void FollowMeOnUI(platform::Transform* target, platform::Transform* follower, float offsetX, float offsetY);

  // The first physics hit of the main camera's ray through the screen point (every layer but
  // ignore-raycast); (-inf, -inf, -inf) for none or without a main camera.
  static platform::Vector3 GetHitPosOnGround(const platform::Vector3& screen);
  // The hit under the screen's centre (whole pixels); zero for none or without a main camera.
  static platform::Vector3 GetScreenCenterPositionW();
  // The topmost interface object under the mouse; null without an event system or a hit.
  static platform::SceneObject* CurrentRaycastObject();
  // Whether the fixed slanted ray through `pos` meets the merged box colliders of `go`
  // itself (not its children). `gizmos` has no effect.
  static bool CastBounds(platform::SceneObject* go, const platform::Vector3& pos, bool gizmos = false);

  // Registers the members above with the scripts, with `ToV2` on Vector3, `ToV3` on
  // Vector2 and `LookAt` on Camera.
  static void BindSpaces(platform::LuaEnv& env);

  // Tweens
  //
  // Each builds one tween of the tweening library and returns it. Where the object to animate
  // is missing the result is the do-nothing tween (0 to 1 over `duration`, values dropped,
  // bound to nothing), so a caller that waits still gets its completion. Completion callbacks
  // are attached only when given and never run when the tween is killed. "Bound to X": the
  // tween's target (or id) is X and `KillTween(X)` stops it. Materials are shared values, not
  // engine objects: their tweens are bound to the material's address (`Tweens::Kill(material)`).

  // Sprite colour with ease and loops; kills the renderer's tweens first and plays at once.
  // Nothing for a null renderer.
  static void DoColor(platform::SpriteRenderer* sp, const platform::Color& end, float duration, platform::Ease ease,
                      int loop, platform::LoopType looptype);
  // Local y, and world x (not local: kept as the scripts expect it), with ease and loops;
  // each kills the transform's tweens first and plays at once.
  static void DoMoveLocalY(platform::Transform* trans, float end, float duration, platform::Ease ease, int loop,
                           platform::LoopType looptype);
  static void DoMoveLocalX(platform::Transform* trans, float end, float duration, platform::Ease ease, int loop,
                           platform::LoopType looptype);
  static platform::Tween DoLocalMoveY(platform::Transform* trans, float end, float duration,
                                      platform::ACTION cb = {});
  static platform::Tween DoLocalMoveX(platform::Transform* trans, float end, float duration,
                                      platform::ACTION cb = {});
  // With `setSpeedBase` the duration is a speed in units per second.
  static platform::Tween DoLocalMove(platform::Transform* trans, const platform::Vector3& endValue, float duration,
                                     platform::ACTION cb = {}, platform::Ease ease = platform::Ease::Linear,
                                     bool setSpeedBase = false);
  static platform::Tween DoAnchorPosX(platform::RectTransform* tf, float end, float duration, platform::ACTION cb = {},
                                      platform::Ease ease = platform::Ease::Linear);
  static platform::Tween DoAnchorPosY(platform::RectTransform* tf, float end, float duration, platform::ACTION cb = {},
                                      platform::Ease ease = platform::Ease::Linear);
  static platform::Tween DoAnchorPos(platform::RectTransform* tf, const platform::Vector2& end, float duration,
                                     platform::ACTION cb = {}, platform::Ease ease = platform::Ease::Linear);
  static platform::Tween DoSizeDelta(platform::RectTransform* rtf, const platform::Vector2& to, float duration,
                                     platform::Ease ease = platform::Ease::Linear, platform::ACTION callback = {});
  // World position in `times` jumps of height `power`; recyclable, so a handle kept past the
  // end reads inactive and never drives the tween the library reuses.
  static platform::Tween DoJump(platform::Transform* trans, const platform::Vector3& end, float power, int times,
                                float duration);
  static platform::Tween DoJumpAnchoredPos(platform::RectTransform* rtf, const platform::Vector2& end, float power,
                                           int times, float duration);
  // The local scale of the transform of a scene object or component, after `delay` seconds.
  static platform::Tween DoScale(platform::Object* obj, const platform::Vector3& endValue, float duration,
                                 platform::ACTION cb = {}, float delay = 0.0f);
  // Kills the image's tweens first and plays at once.
  static platform::Tween ImageDoFade(platform::Image* img, float end, float duration);
  // Kills the renderer's tweens first.
  static platform::Tween DoSpriteFade(platform::SpriteRenderer* sprite, float end, float duration);
  static platform::Tween DoSpriteRendererFade(platform::SpriteRenderer* renderer, float end, float duaration,
                                              platform::ACTION finishCallback = {});
  static platform::Tween DoCanvasGroupFade(platform::CanvasGroup* cg, float end, float duration);
  // The canvas group on `go` itself; the do-nothing tween (and `cb` never runs) without one.
  static platform::Tween DoFadeCanvasGroup(platform::SceneObject* go, float endValue, float duration,
                                           platform::ACTION cb = {});
  // Alpha, and colour, of the material's "_Color".
  static platform::Tween DoMaterialFade(const std::shared_ptr<platform::Material>& mat, float endVlaue,
                                        float duaration, platform::ACTION finishCallback = {});
  static platform::Tween DoColor(const std::shared_ptr<platform::Material>& mat, const platform::Color& endValue,
                                 float duration, platform::ACTION cb = {});
  // The float `property` of the own material of the first active renderer in `go` and its
  // children; the do-nothing tween without a renderer.
  static platform::Tween DoFloat(platform::SceneObject* go, std::string_view property, float end, float duration);
  // `onUpdate` after every step.
  static platform::Tween DoFill(platform::Image* image, float to, float duration, platform::ACTION onUpdate,
                                platform::ACTION onComplete);
  // Native only: without a slider `onComplete` runs at once and the do-nothing tween returns.
  static platform::Tween DOValue(platform::Slider* slider, float endValue, float duration,
                                 platform::ACTION onComplete);
  static platform::Tween DoLookAt(platform::Transform* trans, const platform::Vector3& position, float duration,
                                  platform::ACTION cb = {});
  // Turns level (X constrained) towards the main camera's offset from the object, at the
  // fixed height 1.6.
  static platform::Tween DoLookAtCamera(platform::Transform* trans, float duration, platform::ACTION cb = {});
  // The local z angle from its current value (0..360) to `to` through the plain numbers
  // between; bound to nothing.
  static platform::Tween DoLocalRotateZ(platform::Object* go, float to, float duration);
  // A skeleton's colour when the object holds an initialised skeleton animation (bound to
  // nothing), else every active renderer's own material colour (id `target`).
  static platform::Tween DoColor(platform::SceneObject* target, const platform::Color& endValue, float duration);
  // The alpha of whatever `obj` offers: graphic, sprite renderer, canvas group, skeleton,
  // a canvas group added to a bare interface rectangle, or a material's "_Color",
  // "_TintColor" or "_Alpha". Anything else: the do-nothing tween and the error line
  // "Graphic or Renderer or Material is required!!! " with the object's name (its type name
  // when it is neither a scene object nor a component).
  static platform::Tween DoFade(platform::Object* obj, float end, float duration,
                                std::optional<float> startValue = std::nullopt);
  static platform::Tween DoFade(const std::shared_ptr<platform::Material>& mat, float end, float duration,
                                std::optional<float> startValue = std::nullopt);
  // The world position along a parabola from `from` lifted to height 5 to `end` at height 0
  // (along the map's view diagonal); linear, recyclable. `cb` gets the velocity at the end in
  // world units per second. Nothing (and `cb` with zero) when `obj` is neither a scene object
  // nor a component.
  static std::optional<platform::Tween> DoParabolaMove(platform::Object* obj, const platform::Vector3& from,
                                                       const platform::Vector3& end,
                                                       platform::ACTION_VECTOR3 cb = {});
  // Stops every tween bound to the object (target or id) without completing it.
  static void KillTween(platform::Object* obj);
  static void KillTween(const std::shared_ptr<platform::Material>& mat);

  // Registers the members above with the scripts (`DOValue` stays native).
  static void BindTweens(platform::LuaEnv& env);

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
