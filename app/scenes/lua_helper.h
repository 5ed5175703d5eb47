#pragma once
// Small operations the scripts reach through the binding: built-in resources, adding and
// fetching components, a 2D turn towards a point, particle and material settings, an MD5 of
// a text, copying a folder of the persistent data, root objects of a loaded scene, a
// smoothly changing number, and the start of the calendar day in UTC+8.
//
// Component and resource operations give null where there is nothing, without a log line;
// null objects in (missing or destroyed) do nothing. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/lua/lua_delegate.h"
#include "platform/math/color.h"
#include "platform/math/vector3.h"
#include "platform/tween/tween.h"

namespace fv::platform {
class Animator;
class BoxCollider2D;
class Canvas;
class Font;
class LuaEnv;
class Material;
class Object;
class ParticleSystem;
class RectTransform;
class SceneObject;
class SceneObjectTemplate;
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace fv::platform

namespace fv::CorvinaGame {

// A time zone of fixed offset, no daylight saving time.
struct FixedTimeZone {
  std::string id;
  int baseUtcOffsetSeconds = 0;
  std::string displayName;
  std::string standardName;
};

class LuaHelper {
 public:
  static inline const FixedTimeZone BeijingTimeZone{"tarnwick_beijing_timezone", 8 * 3600, "(GMT+08:00)Asia/Beijing",
                                                    "Beijing"};

  // Built-in resources (the application's own, loaded synchronously by path).
  static platform::Sprite* LoadSprite(std::string_view spriteName);
  static platform::SceneObjectTemplate* LoadSceneObj(std::string_view path);
  // The animator of the built-in template at `path`, as the template carries it: one
  // inactive, hidden copy of the template per path is kept for the run to hold it (nothing of
  // it wakes or shows).
  static platform::Animator* LoadAnimator(std::string_view path);
  // A font file (".ttf", ".otf" or ".ttc" after the path) under the resources root; the same
  // font for the same path.
  static std::shared_ptr<platform::Font> LoadFont(std::string_view path);

  // A clone at the scene root with `obj`'s world position and rotation; a template builds
  // with its own pose.
  static platform::SceneObject* InstantiateSceneObj(platform::SceneObject* obj);
  static platform::SceneObject* InstantiateSceneObj(platform::SceneObjectTemplate* obj);

  static platform::SpriteRenderer* AddSpriteRenderer(platform::SceneObject* obj);
  // Components of the object itself only.
  static platform::SpriteRenderer* GetSpriteRenderer(platform::SceneObject* obj);
  static platform::BoxCollider2D* AddBoxCollider2D(platform::SceneObject* obj);
  static platform::RectTransform* GetRectTransform(platform::SceneObject* obj);
  static platform::Canvas* GetCanvas(platform::SceneObject* obj);

  // Turns about the transform's own z axis until its up direction points at the world point.
  static void LookAt2D(platform::Transform* mTransform, const platform::Vector3& targetPos);

  static void SetParticleStartColor(platform::ParticleSystem* p, const platform::Color& c);
  // Every active particle system in the object and below.
  static void ModifyParticleRate(platform::SceneObject* particleObj, float newRate);
  static void PlayParitcleInChildren(platform::SceneObject* go);
  static void SetMaterialFloat(const std::shared_ptr<platform::Material>& mat, std::string_view filedName, float value);
  static void SetMaterialColor(const std::shared_ptr<platform::Material>& mat, std::string_view filedName,
                               const platform::Color& color);

  // 32 upper-case hex digits of the MD5 of the text's UTF-8 bytes; "" for no text.
  static std::string MD5(const std::optional<std::string>& str);
  // Without a trail renderer: the error line "The obj does not have TrailRenderer component:<name>".
  static void ClearTrailRenderer(platform::SceneObject* obj);

  // Copies the files directly in `from` to `to` (both relative to the persistent data
  // folder; an absolute path stands for itself), overwriting, and with `isCut` deletes each
  // source file after its copy. The destination is created even when the source is missing.
  // Both full paths are info lines. File-system failures throw std::filesystem_error (a
  // script error with the system's text).
  static void CopyFolder(std::string_view from, std::string_view to, bool isCut = false);

  // The first root object of the loaded scene with that exact name (or tag); null when the
  // scene is not loaded or nothing matches.
  static platform::SceneObject* GetSceneRootObjectByName(std::string_view sceneName, std::string_view objectName);
  static platform::SceneObject* GetSceneRootObjectByTag(std::string_view sceneName, std::string_view objectTag);

  // A number tween from `value` to `endValue` (the library's default easing), bound to
  // nothing; `updateCallback(current)` after every update, `finishCallback` on completion.
  static platform::Tween FloatSmooth(float value, float endValue, float duration, platform::ACTION_FLOAT updateCallback,
                                     platform::ACTION finishCallback = {});

  // The Unix time of the midnight that starts `unixTs`'s calendar day in UTC+8: the largest
  // t <= unixTs with t + 28800 divisible by 86400. Throws std::out_of_range where that falls
  // below the 64-bit range.
  static std::int64_t GetBeijingDayStartTsFromUnixTimeSeconds(std::int64_t unixTs);

  // True for a missing or destroyed engine object.
  static bool IsNull(const platform::Object* o);

  // Registers `CorvinaGame.LuaHelper` with the scripts.
  static void Bind(platform::LuaEnv& env);
};

}  // namespace fv::CorvinaGame
