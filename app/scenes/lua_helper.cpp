/*
 * Carries out small engine tasks for the Lua scripts as static functions, and Bind puts them into
 * one script namespace. Two things are kept between calls: the template copies in LoadAnimator and
 * the fonts in LoadFont, each in a function-local map keyed by path and filled on first use. The
 * maps have no lock, so they rely on calls coming from one thread. LoadAnimator gets its template
 * through LoadSceneObj, and the two root object lookups differ only in the test they hand to
 * FirstRoot. Scripts can reach the functions once Bind has run.
 */
#include "app/scenes/lua_helper.h"

#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>

#include "app/logging/x_debug.h"
#include "app/scenes/facade_binding_private.h"
#include "engine/files/file_util.h"
#include "platform/animation/animator.h"
#include "platform/assets/asset_path.h"
#include "platform/assets/asset_types.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_object_template.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider_2d.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"

namespace fv::CorvinaGame {

using platform::SceneObject;

platform::Sprite* LuaHelper::LoadSprite(std::string_view spriteName) {
  return platform::Resources::Load<platform::Sprite>(spriteName).Get();
}

platform::SceneObjectTemplate* LuaHelper::LoadSceneObj(std::string_view path) {
  return platform::Resources::Load<platform::SceneObjectTemplate>(path).Get();
}

// Reads the animator from a live copy, because the template itself is not a scene object with
// components to ask for. The copy is built on the first call for a path and reused after that, so
// repeated calls give the same animator.
platform::Animator* LuaHelper::LoadAnimator(std::string_view path) {
  platform::SceneObjectTemplate* tmpl = LoadSceneObj(path);
  // Leaving before the map is touched means a path without a template adds no entry, and a later
  // call looks for the template again.
  if (!tmpl) return nullptr;
  // Under an inactive holder nothing of the copy wakes, runs or draws.
  static std::map<std::string, platform::Ref<SceneObject>, std::less<>> copies;
  // The index operator inserts an empty reference for a new path. The variable is a reference into
  // the map, so assigning to it below is what fills the cache.
  platform::Ref<SceneObject>& copy = copies[std::string(path)];
  if (!copy) {
    SceneObject* holder = SceneObject::Create("LuaHelper.LoadAnimator");
    // The holder has to be inactive before the template is instantiated under it; switched off
    // afterwards, the copy would already have come up under an active parent.
    holder->SetActive(false);
    holder->set_hideFlags(platform::HideFlags::HideAndDontSave);
    // The map outlives scene changes, so the holder must too; otherwise a scene load would destroy
    // the cached copy along with it.
    SceneObject::DontDestroyOnLoad(holder);
    copy = tmpl->Instantiate(holder);
  }
  // GetComponent looks at the root of the copy, so a template with its animator on a child gives
  // null here.
  return copy ? copy->GetComponent<platform::Animator>() : nullptr;
}

// Tries the three extensions in the order written and takes the first file that exists, so a
// ".ttf" wins over an ".otf" of the same name. Only successful loads enter the map; after a null
// result the next call goes to the disk again.
std::shared_ptr<platform::Font> LuaHelper::LoadFont(std::string_view path) {
  if (!platform::IsSafeAssetPath(path)) return nullptr;
  static std::map<std::string, std::shared_ptr<platform::Font>, std::less<>> fonts;
  // The map's transparent comparison lets this lookup use the string view directly, without
  // building a string for each call.
  if (auto it = fonts.find(path); it != fonts.end()) return it->second;
  for (const char* ext : {".ttf", ".otf", ".ttc"}) {
    // The extension is appended to the text, not swapped in, so a dot in the name survives:
    // "fonts/a.b" is looked up as "fonts/a.b.ttf".
    const std::filesystem::path file = platform::Resources::Root() / (std::string(path) + ext);
    std::error_code ec;
    // With the error code overload a missing or unreadable entry counts as no file and the loop
    // goes on, where the other overload could throw.
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    std::shared_ptr<platform::Font> font = platform::Font::CreateFromFile(file.string(), platform::AssetNameForPath(path));
    // An existing file that cannot be turned into a font ends the search; the remaining extensions
    // are not tried.
    if (!font) return nullptr;
    // The fallback is set before the font is stored, so each caller gets it with the default font
    // already behind it.
    font->set_fallback(platform::Font::Default());
    fonts.emplace(std::string(path), font);
    return font;
  }
  return nullptr;
}

SceneObject* LuaHelper::InstantiateSceneObj(SceneObject* obj) {
  if (!obj) return nullptr;
  SceneObject* clone = SceneObject::Instantiate(*obj, nullptr);
  // The clone has no parent, so it needs the world pose. Under an unrotated, unscaled parent at
  // (5, 0, 0), an object with local position (1, 0, 0) stands at (6, 0, 0), and that is where the
  // clone goes.
  clone->transform().SetPositionAndRotation(obj->transform().position(), obj->transform().rotation());
  return clone;
}

SceneObject* LuaHelper::InstantiateSceneObj(platform::SceneObjectTemplate* obj) {
  return obj ? obj->Instantiate(nullptr) : nullptr;
}

platform::SpriteRenderer* LuaHelper::AddSpriteRenderer(SceneObject* obj) {
  return obj ? obj->AddComponent<platform::SpriteRenderer>() : nullptr;
}
platform::SpriteRenderer* LuaHelper::GetSpriteRenderer(SceneObject* obj) {
  return obj ? obj->GetComponent<platform::SpriteRenderer>() : nullptr;
}
platform::BoxCollider2D* LuaHelper::AddBoxCollider2D(SceneObject* obj) {
  return obj ? obj->AddComponent<platform::BoxCollider2D>() : nullptr;
}
platform::RectTransform* LuaHelper::GetRectTransform(SceneObject* obj) {
  // The pointer form of dynamic_cast gives null for an object whose transform is a plain one; the
  // reference form would throw instead.
  return obj ? dynamic_cast<platform::RectTransform*>(&obj->transform()) : nullptr;
}
platform::Canvas* LuaHelper::GetCanvas(SceneObject* obj) {
  return obj ? obj->GetComponent<platform::Canvas>() : nullptr;
}

// Builds a signed angle from two parts: Angle gives the size without a direction, and the z of the
// cross product tells which way to turn. With up (0, 1, 0) and a target one unit to the right, d
// is (1, 0, 0), the angle is 90 and the cross product's z is -1, so the turn is -90, clockwise.
void LuaHelper::LookAt2D(platform::Transform* mTransform, const platform::Vector3& targetPos) {
  if (!mTransform) return;
  const platform::Vector3 d = targetPos - mTransform->position();
  const platform::Vector3 u = mTransform->up();
  const float angle = platform::Vector3::Angle(u, d);
  // A z of exactly zero counts as positive, so a target straight behind gives a turn of +180 and a
  // target straight ahead a turn of 0.
  const float sign = platform::Vector3::Cross(u, d).z < 0.0f ? -1.0f : 1.0f;
  mTransform->Rotate(0.0f, 0.0f, angle * sign, platform::Space::Self);
}

void LuaHelper::SetParticleStartColor(platform::ParticleSystem* p, const platform::Color& c) {
  if (p) p->set_startColor(c);
}

void LuaHelper::ModifyParticleRate(SceneObject* particleObj, float newRate) {
  if (!particleObj) return;
  for (auto* p : particleObj->GetComponentsInChildren<platform::ParticleSystem>()) p->set_rateOverTime(newRate);
}

void LuaHelper::PlayParitcleInChildren(SceneObject* go) {
  if (!go) return;
  for (auto* p : go->GetComponentsInChildren<platform::ParticleSystem>()) p->Play();
}

void LuaHelper::SetMaterialFloat(const std::shared_ptr<platform::Material>& mat, std::string_view filedName, float value) {
  if (mat) mat->SetFloat(filedName, value);
}

void LuaHelper::SetMaterialColor(const std::shared_ptr<platform::Material>& mat, std::string_view filedName,
                                 const platform::Color& color) {
  if (mat) mat->SetColor(filedName, color);
}

// A missing text and an empty one differ: the first gives an empty result, the second is still
// hashed and gives a digest.
std::string LuaHelper::MD5(const std::optional<std::string>& str) {
  return str ? FileUtil::StringMD5(std::string_view(*str)) : std::string();
}

void LuaHelper::ClearTrailRenderer(SceneObject* obj) {
  if (!obj) return;
  if (auto* trail = obj->GetComponent<platform::TrailRenderer>()) {
    trail->Clear();
    return;
  }
  XDebug::LogError("The obj does not have TrailRenderer component:" + obj->name());
}

void LuaHelper::CopyFolder(std::string_view from, std::string_view to, bool isCut) {
  namespace fs = std::filesystem;
  const fs::path base = platform::Application::persistentDataPath();
  // Joining with an absolute path replaces the base, which is how an absolute argument comes to
  // stand for itself.
  const fs::path source = base / fs::path(from);
  const fs::path target = base / fs::path(to);
  platform::Console::Info(source.string());
  platform::Console::Info(target.string());
  fs::create_directories(target);
  if (!fs::is_directory(source)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
    // Subfolders are passed over, with their contents, and with isCut they stay in the source.
    if (!entry.is_regular_file()) continue;
    // The copy comes before the removal, so when it throws, the source file is still there. Files
    // handled earlier in the loop stay copied, or moved, since nothing is rolled back.
    fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing);
    if (isCut) fs::remove(entry.path());
  }
}

namespace {
// Walks the scene's root objects in index order and stops at the first one that passes the test,
// so among duplicates the lowest index wins. Children are not searched.
template <class Match>
SceneObject* FirstRoot(std::string_view sceneName, Match match) {
  platform::Scene* scene = platform::SceneManager::GetSceneByName(sceneName);
  if (!scene || !scene->isLoaded()) return nullptr;
  for (std::size_t i = 0; i < scene->rootCount(); ++i) {
    SceneObject* root = scene->GetRootAt(i);
    if (root && match(*root)) return root;
  }
  return nullptr;
}
}  // namespace

SceneObject* LuaHelper::GetSceneRootObjectByName(std::string_view sceneName, std::string_view objectName) {
  return FirstRoot(sceneName, [&](const SceneObject& o) { return o.name() == objectName; });
}

SceneObject* LuaHelper::GetSceneRootObjectByTag(std::string_view sceneName, std::string_view objectTag) {
  return FirstRoot(sceneName, [&](const SceneObject& o) { return o.CompareTag(objectTag); });
}

platform::Tween LuaHelper::FloatSmooth(float value, float endValue, float duration, platform::ACTION_FLOAT updateCallback,
                                       platform::ACTION finishCallback) {
  // The tween runs on after this function has returned, so the number lives in a shared cell that
  // the getter, the setter and the update callback all hold. A local variable would be gone by the
  // first step.
  auto current = std::make_shared<float>(value);
  platform::Tweener tween = platform::Tweens::To([current] { return *current; }, [current](float v) { *current = v; },
                                                 endValue, duration);
  // The callback reads the cell the setter writes, so it gets the tween's current number without
  // asking the tween.
  if (updateCallback) tween.OnUpdate([current, updateCallback] { updateCallback(*current); });
  if (finishCallback) tween.OnComplete([finishCallback] { finishCallback(); });
  return platform::Tween(tween);
}

// Finds how far the time lies past the last midnight in UTC+8 and subtracts that. For 0, since is
// (0 - 57600) % 86400 = -57600, raised to 28800, and the result is -28800. For 60000, since is
// 2400 and the result is 57600.
std::int64_t LuaHelper::GetBeijingDayStartTsFromUnixTimeSeconds(std::int64_t unixTs) {
  constexpr std::int64_t kDay = 86400;
  constexpr std::int64_t kMidnight = kDay - 8 * 3600;  // UTC time of day of Beijing's midnight
  // Seconds since the last Beijing midnight, in [0, kDay), without forming unixTs + offset.
  std::int64_t since = (unixTs % kDay - kMidnight) % kDay;
  // The C++ remainder takes the sign of the dividend, so times before 57600 in the UTC day, and
  // negative times, come out below zero and need one day added.
  if (since < 0) since += kDay;
  // Checked before the subtraction because signed overflow is undefined. The sum on the right
  // cannot overflow, as since is never negative.
  if (unixTs < std::numeric_limits<std::int64_t>::min() + since) {
    throw std::out_of_range("GetBeijingDayStartTsFromUnixTimeSeconds: the day of " + std::to_string(unixTs) +
                            " starts below the 64-bit range");
  }
  return unixTs - since;
}

bool LuaHelper::IsNull(const platform::Object* o) { return o == nullptr || o->IsDestroyed(); }

// String parameters arrive as std::string and are passed on as views, valid for the length of the
// call. InstantiateSceneObj is registered twice under one name, once for each argument type.
void LuaHelper::Bind(platform::LuaEnv& env) {
  using platform::SceneObject;
  using S = std::string;
  // Templates cross to the scripts as engine objects (LoadSceneObj hands one out).
  platform::LuaClass<platform::SceneObjectTemplate>(env, "SceneObjectTemplate");
  platform::LuaNamespace(env, "CorvinaGame.LuaHelper")
      .Function("LoadSprite", [](const S& p) { return LoadSprite(p); })
      .Function("LoadSceneObj", [](const S& p) { return LoadSceneObj(p); })
      .Function("LoadAnimator", [](const S& p) { return LoadAnimator(p); })
      .Function("LoadFont", [](const S& p) { return LoadFont(p); })
      .Function("InstantiateSceneObj", [](SceneObject* o) { return InstantiateSceneObj(o); })
      .Function("InstantiateSceneObj", [](platform::SceneObjectTemplate* o) { return InstantiateSceneObj(o); })
      .Function("AddSpriteRenderer", [](SceneObject* o) { return AddSpriteRenderer(o); })
      .Function("GetSpriteRenderer", [](SceneObject* o) { return GetSpriteRenderer(o); })
      .Function("AddBoxCollider2D", [](SceneObject* o) { return AddBoxCollider2D(o); })
      .Function("GetRectTransform", [](SceneObject* o) { return GetRectTransform(o); })
      .Function("GetCanvas", [](SceneObject* o) { return GetCanvas(o); })
      .Function("LookAt2D", facade_binding::RequireFirst("CorvinaGame.LuaHelper.LookAt2D", &LookAt2D))
      .Function("SetParticleStartColor",
                facade_binding::RequireFirst("CorvinaGame.LuaHelper.SetParticleStartColor", &SetParticleStartColor))
      .Function("ModifyParticleRate", facade_binding::RequireFirst("CorvinaGame.LuaHelper.ModifyParticleRate", &ModifyParticleRate))
      .Function("PlayParitcleInChildren",
                facade_binding::RequireFirst("CorvinaGame.LuaHelper.PlayParitcleInChildren", &PlayParitcleInChildren))
      .Function("SetMaterialFloat", [](const std::shared_ptr<platform::Material>& m, const S& n, float v) {
        SetMaterialFloat(m, n, v);
      })
      .Function("SetMaterialColor", [](const std::shared_ptr<platform::Material>& m, const S& n, const platform::Color& c) {
        SetMaterialColor(m, n, c);
      })
      .Function("MD5", [](const std::optional<S>& s) { return MD5(s); })
      .Function("ClearTrailRenderer", facade_binding::RequireFirst("CorvinaGame.LuaHelper.ClearTrailRenderer", &ClearTrailRenderer))
      .Function("CopyFolder", [](const S& from, const S& to, bool isCut) { CopyFolder(from, to, isCut); },
                platform::LuaDefaults(false))
      .Function("GetSceneRootObjectByName", [](const S& s, const S& n) { return GetSceneRootObjectByName(s, n); })
      .Function("GetSceneRootObjectByTag", [](const S& s, const S& t) { return GetSceneRootObjectByTag(s, t); })
      .Function("FloatSmooth",
                [](float value, float endValue, float duration, platform::ACTION_FLOAT update, platform::ACTION finish) {
                  return FloatSmooth(value, endValue, duration, std::move(update), std::move(finish));
                },
                platform::LuaDefaults(platform::ACTION()))
      .Function("GetBeijingDayStartTsFromUnixTimeSeconds",
                [](std::int64_t ts) { return GetBeijingDayStartTsFromUnixTimeSeconds(ts); })
      // Any value: nil and destroyed engine objects are null, everything else is not.
      .Function("IsNull", [](lua_State* L) {
        // Works on the raw Lua stack since the argument may be of any type; a call without an
        // argument also counts as null.
        if (lua_isnoneornil(L, 1)) return true;
        const platform::LuaBox* box = platform::LuaToBox(L, 1);
        return box != nullptr && platform::LuaBoxIsDestroyed(box);
      });
}

}  // namespace fv::CorvinaGame
