/*
 * Turns script calls into components on a camera or a model, or into changes on materials. Camera
 * calls look their camera up afresh and keep no handle to what they add, so an ending call finds
 * its effect again by component type. Model calls gather the renderers under an object, then give
 * each a fade component or edit the materials. The labelled circle wipe finishes in a load
 * callback and therefore checks the camera twice. `Bind` publishes the script-facing calls.
 */
#include "presentation/effects/effect_extension.h"

#include <any>
#include <cmath>

#include "app/extensions/extensions.h"
#include "engine/bundles/asset_loader_util.h"
#include "platform/assets/scene_object_template.h"
#include "platform/core/console.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "presentation/effects/camera_effects.h"
#include "presentation/effects/html_color.h"
#include "presentation/effects/model_effects.h"
#include "presentation/effects/screen_filters.h"

namespace fv::ZOvarov {

using platform::Camera;
using platform::SceneObject;
using platform::Vector2;
using RErived::tools::ScreenFraction;
using SceneObjectExtension = CorvinaGame::SceneObjectExtension;
using Behaviours = CorvinaGame::MethodExtensionForBehaviourTransform;

// The order matters: `GetAllProperRenderers` runs one full pass per entry, so skinned renderers
// come before plain mesh renderers in its result.
const std::vector<std::type_index> EffectExtension::ProperRendererType{typeid(platform::SkinnedMeshRenderer),
                                                                       typeid(platform::MeshRenderer)};
EffectExtension::MaterialList EffectExtension::_matList;

namespace {
// A non-null pointer may still refer to a destroyed object, so both are tested, null first.
bool Alive(const SceneObject* go) { return go && !go->IsDestroyed(); }
}  // namespace

// Returns the first name match in the order of `allCameras`. The fallback can itself be null,
// which is why callers test the result before touching it.
Camera* EffectExtension::GetSceneCamera() {
  for (Camera* cam : Camera::allCameras()) {
    if (cam->sceneObject().name() == "SceneCamera") return cam;
  }
  return Camera::main();
}

// Works on the main camera, not the scene camera. Get-or-add means a repeated call reuses the
// effect already there.
void EffectExtension::AddGrayEffect() {
  if (Camera* cam = Camera::main()) Behaviours::GetOrAddComponent<RErived::tools::GrayEffect>(cam);
}

void EffectExtension::AddScreenTwistEffect() { (void)Camera::main(); }

void EffectExtension::AddDistortEffect() {
  if (Camera* cam = GetSceneCamera()) Behaviours::GetOrAddComponent<RErived::tools::DistortEffect>(cam);
}

void EffectExtension::AddBlurEffect() {
  if (Camera* cam = GetSceneCamera()) cam->sceneObject().AddComponent<RErived::tools::BlurEffect>();
}

void EffectExtension::BeginDreamEffect() {
  Camera* cam = GetSceneCamera();
  if (!cam) return;
  if (auto* dream = cam->GetComponent<RErived::tools::DreamEffect>()) {
    // A dream already on the camera goes back to twist strength 0 instead of gaining a second
    // component.
    dream->ResetTwist();
  } else {
    cam->sceneObject().AddComponent<RErived::tools::DreamEffect>();
  }
}

void EffectExtension::EndDreamEffect() {
  Camera* cam = GetSceneCamera();
  if (!cam) return;
  // Rewinding flips the sign of the time scale, so the default 0.35 becomes -0.35 and the effect
  // runs backwards. The component is not removed here, and a second call while it is still present
  // flips the sign back.
  if (auto* dream = cam->GetComponent<RErived::tools::DreamEffect>()) dream->Rewind();
}

// Both directions can be repeated: enabling adds a spot only when none is found, and disabling
// without one does nothing.
void EffectExtension::ActorSpotEffect(bool enable) {
  Camera* cam = GetSceneCamera();
  if (!cam) return;
  auto* spot = cam->GetComponent<RErived::tools::ActorSpotEffect>();
  if (enable) {
    if (!spot) cam->sceneObject().AddComponent<RErived::tools::ActorSpotEffect>();
  } else if (spot) {
    platform::Object::DestroyImmediate(spot);
  }
}

namespace {
// Null when there is no camera or no spot on it. The target calls below then drop their request;
// nothing is queued for a spot enabled later.
RErived::tools::ActorSpotEffect* SceneSpot() {
  Camera* cam = EffectExtension::GetSceneCamera();
  return cam ? cam->GetComponent<RErived::tools::ActorSpotEffect>() : nullptr;
}
}  // namespace

void EffectExtension::ActorSpotEffect_AddTarget(SceneObject* go) {
  if (auto* spot = SceneSpot()) spot->AddTarget(go);
}
void EffectExtension::ActorSpotEffect_RemoveTarget(SceneObject* go) {
  if (auto* spot = SceneSpot()) spot->RemoveTarget(go);
}
void EffectExtension::ActorSpotEffect_ResetTarget(SceneObject* go) {
  if (auto* spot = SceneSpot()) spot->ResetTarget(go);
}

void EffectExtension::BeginSepiaEffect() {
  Camera* cam = GetSceneCamera();
  if (!cam) return;
  // `Rewind` runs on a newly added component as well as on one found, so both cases start the same
  // way.
  if (auto* sepia = Behaviours::GetOrAddComponent<Tintora_Color_Sepia>(cam)) sepia->Rewind();
}

void EffectExtension::EndSepiaEffect() {
  Camera* cam = GetSceneCamera();
  if (!cam) return;
  // A plain lookup, so ending an effect that was never begun does not add one. How the component
  // goes away is left to its own `Remove`.
  if (auto* sepia = cam->GetComponent<Tintora_Color_Sepia>()) sepia->Remove();
}

void EffectExtension::AddRenderAfterPostEffect(SceneObject* go) {
  SceneObjectExtension::GetOrAddComponent<RenderAfterPostEffect>(go);
}

void EffectExtension::AddCircleWipe(float duration) {
  Camera* cam = Camera::main();
  if (!cam) return;
  auto* wipe = cam->sceneObject().AddComponent<RErived::tools::CircleWipe>();
  if (!wipe) return;
  // The scale is the inverse of the duration: 2 gives 0.5. A duration of 0 gives infinity, and -2
  // gives -0.5, which the setter stores as 1.
  wipe->set_TimeScale(1.0f / duration);
  wipe->SetFocus(Vector2(0.5f, 0.5f));
}

void EffectExtension::AddCircleWipeWithPosition(float duration, const platform::Vector3& position) {
  Camera* cam = Camera::main();
  if (!cam) return;
  auto* wipe = cam->sceneObject().AddComponent<RErived::tools::CircleWipe>();
  if (!wipe) return;
  wipe->set_TimeScale(1.0f / duration);
  // Seeded with the wipe's own focus, so `SetFocus` gets a defined value even if `ScreenFraction`
  // leaves the variable unwritten.
  Vector2 focus = wipe->m_focus;
  ScreenFraction(cam, position, focus);
  wipe->SetFocus(focus);
}

void EffectExtension::AddCircleWipeCircleWithPosition(const std::string& assetPath, float duration,
                                                      const platform::Vector3& posLhs,
                                                      const platform::Vector3& posRhs, const std::string& content,
                                                      const std::string& htmlStringRGBA) {
  // Without a camera no load is started. The callback tests again because it can run later.
  if (!Camera::main()) return;
  const std::vector<std::string> names{assetPath};
  // Everything is captured by value: the parameters are references, which could dangle by the time
  // the load completes.
  platform::ACTION_SYSOBJECT finished = [assetPath, duration, posLhs, posRhs, content,
                                         htmlStringRGBA](const std::any&) {
    // The callback's argument is ignored and the asset is fetched by path. If it is null, no wipe
    // is added at all.
    platform::Object* asset = AssetLoaderUtil::GetAsset(assetPath);
    if (!asset) return;
    SceneObject* label = nullptr;
    // The asset may be a template or a ready scene object; either way the wipe gets a fresh
    // instance. An asset of another type leaves `label` null, and the wipe still runs.
    if (auto* tmpl = dynamic_cast<platform::SceneObjectTemplate*>(asset)) {
      label = tmpl->Instantiate();
    } else if (auto* go = dynamic_cast<SceneObject*>(asset)) {
      label = SceneObject::Instantiate(*go);
    }
    // The camera may have gone while the template loaded.
    Camera* cam = Camera::main();
    // The label already exists at this point, so each early exit from here must destroy it or it
    // would stay in the scene without a wipe.
    if (!cam) {
      if (label) platform::Object::Destroy(label);
      return;
    }
    auto* wipe = cam->sceneObject().AddComponent<RErived::tools::CircleWipeCircle>();
    if (!wipe) {
      if (label) platform::Object::Destroy(label);
      return;
    }
    Vector2 beg = wipe->m_begFocus;
    Vector2 end = wipe->m_endFocus;
    ScreenFraction(cam, posLhs, beg);
    ScreenFraction(cam, posRhs, end);
    wipe->set_TimeScale(1.0f / duration);
    wipe->SetFocus(beg, end);
    platform::Color color = platform::Color::clear();
    // Cleared again on failure, because a failed parse may already have written part of the
    // colour.
    if (!HtmlColor::TryParse(htmlStringRGBA, color)) color = platform::Color::clear();
    wipe->SetColor(color);
    wipe->SetContent(label, content);
  };
  AssetLoaderUtil::LoadAssets(&names, std::move(finished), nullptr, nullptr);
}

RErived::tools::DissolveWipe* EffectExtension::AddDissolveWipe(platform::Texture* tex) {
  Camera* cam = Camera::main();
  // Tested before the component is added, so no wipe is created without a live texture to show.
  if (!cam || !tex || tex->IsDestroyed()) return nullptr;
  auto* wipe = cam->sceneObject().AddComponent<RErived::tools::DissolveWipe>();
  if (wipe) wipe->SetTarget(tex);
  return wipe;
}

void EffectExtension::RemoveDissolveWipe() {
  Camera* cam = Camera::main();
  if (!cam) return;
  if (auto* wipe = cam->GetComponent<RErived::tools::DissolveWipe>()) platform::Object::Destroy(wipe);
}

void EffectExtension::SetShaderParams(const MaterialList* mats, const std::string& paramName,
                                      const platform::Color& value) {
  if (!mats) return;
  for (const auto& m : *mats) {
    if (m) m->SetColor(paramName, value);
  }
}

void EffectExtension::SetShaderParams(platform::Material* mat, const std::string& paramName, float value) {
  if (mat) mat->SetFloat(paramName, value);
}

// Types are compared exactly, so a class derived from a listed kind does not match. With skinned
// S0 on the root and skinned S1 and mesh M1 on a child, the result is S0, S1, S0, M1.
std::vector<platform::Renderer*> EffectExtension::GetAllProperRenderers(SceneObject* go) {
  std::vector<platform::Renderer*> out;
  if (!Alive(go)) return out;
  for (const std::type_index& kind : ProperRendererType) {
    auto matches = [&kind](const platform::Component* c) { return std::type_index(typeid(*c)) == kind; };
    for (platform::Renderer* r : go->GetComponentsInChildren<platform::Renderer>()) {
      if (matches(r)) out.push_back(r);
    }
    for (platform::Renderer* r : go->GetComponents<platform::Renderer>()) {
      if (matches(r)) {
        out.push_back(r);
        // Stops at the first match, so the extra entry is at most one renderer per kind.
        break;
      }
    }
  }
  return out;
}

// Works per list entry, not per object: `finishCallback` is passed with every fade started, and
// the root's renderer, being listed twice, has its fade started twice on the same component.
void EffectExtension::Fade(SceneObject* go, float duration, platform::ACTION finishCallback, bool in) {
  if (!Alive(go)) return;
  const std::vector<platform::Renderer*> renderers = GetAllProperRenderers(go);
  if (renderers.empty()) {
    platform::Console::Error(std::string(kNoRendererError) + go->name());
    return;
  }
  // Held as refs and tested again just before use, since fade calls for earlier renderers run in
  // between.
  std::vector<platform::Ref<platform::Renderer>> alive(renderers.begin(), renderers.end());
  for (const auto& r : alive) {
    if (!r) continue;
    auto* fade = SceneObjectExtension::GetOrAddComponent<FbxTransparency>(&r->sceneObject());
    if (!fade) continue;
    if (in) {
      fade->FadeIn(duration, finishCallback);
    } else {
      fade->FadeOut(duration, finishCallback);
    }
  }
}

void EffectExtension::FbxFadeIn(SceneObject* go, float duration, platform::ACTION finishCallback) {
  Fade(go, duration, std::move(finishCallback), true);
}

void EffectExtension::FbxFadeOut(SceneObject* go, float duration, platform::ACTION finishCallback) {
  Fade(go, duration, std::move(finishCallback), false);
}

std::optional<std::vector<std::string>> EffectExtension::SetMaterialShaderForCharacter(
    SceneObject* go, const std::string& shaderName, int renderQueue, std::optional<MaterialList>& mat) {
  // The shader is looked up before any material is gathered, so an unknown name changes nothing.
  auto found = platform::Shader::Find(shaderName);
  if (found && Alive(go)) {
    for (platform::SkinnedMeshRenderer* r : go->GetComponentsInChildren<platform::SkinnedMeshRenderer>()) {
      for (const auto& m : r->materials()) _matList.push_back(m);
    }
  }
  if (found && !_matList.empty()) {
    std::vector<std::string> old(_matList.size());
    for (std::size_t i = 0; i < _matList.size(); ++i) {
      const auto& m = _matList[i];
      // A null material keeps its slot with an empty name, so the returned names and `mat` have
      // equal length and matching indices.
      if (!m) continue;
      old[i] = m->shader() ? m->shader()->name() : std::string();
      m->set_shader(found);
      m->set_renderQueue(renderQueue);
    }
    // The caller gets a list of its own: the scratch list is emptied right after.
    mat = _matList;
    _matList.clear();
    return old;
  }
  _matList.clear();
  platform::Console::Error("No shader " + shaderName + " or no material in SceneObject " +
                           (Alive(go) ? go->name() : std::string("null")));
  mat.reset();
  return std::nullopt;
}

// Names pair by index with the materials of the first skinned renderer found. The counts must
// match: three materials with two names change nothing.
void EffectExtension::SetMaterialShaderForCharacter(SceneObject* go, const std::vector<std::string>* shaderNames,
                                                    int renderQueue) {
  if (!Alive(go) || !shaderNames) return;
  auto* first = go->GetComponentInChildren<platform::SkinnedMeshRenderer>();
  if (!first) return;
  const MaterialList& own = first->materials();
  if (own.empty() || own.size() != shaderNames->size()) return;
  for (std::size_t i = 0; i < own.size(); ++i) {
    auto found = platform::Shader::Find((*shaderNames)[i]);
    // An unknown shader or null material skips only its own slot; the others still change.
    if (!found || !own[i]) continue;
    own[i]->set_shader(found);
    own[i]->set_renderQueue(renderQueue);
  }
  // A copy, because `own` may refer to the first renderer's list, which the loop below replaces.
  // Every skinned renderer then gets this same list, whatever it held before.
  const MaterialList shared = own;
  for (platform::SkinnedMeshRenderer* r : go->GetComponentsInChildren<platform::SkinnedMeshRenderer>()) {
    r->set_sharedMaterials(shared);
  }
}

void EffectExtension::SetMaterialKeyword(SceneObject* go, const std::string& keyworld, bool enable) {
  if (!Alive(go)) return;
  for (platform::SkinnedMeshRenderer* r : go->GetComponentsInChildren<platform::SkinnedMeshRenderer>()) {
    // Touches the one material that `material()` returns for each renderer, not its whole list.
    const std::shared_ptr<platform::Material> m = r->material();
    if (!m) continue;
    if (enable) {
      m->EnableKeyword(keyworld);
    } else {
      m->DisableKeyword(keyworld);
    }
  }
}

// Two names are registered twice, once per overload. Their lambdas select the overload and turn
// optional or shared arguments into the pointers the functions expect. `GetAllProperRenderers` is
// not registered, so scripts cannot call it through this class.
void EffectExtension::Bind(platform::LuaEnv& env) {
  using E = EffectExtension;
  platform::LuaClass<E>(env, "ZOvarov.EffectExtension")
      .Function("GetSceneCamera", &E::GetSceneCamera)
      .Function("AddGrayEffect", &E::AddGrayEffect)
      .Function("AddScreenTwistEffect", &E::AddScreenTwistEffect)
      .Function("AddDistortEffect", &E::AddDistortEffect)
      .Function("AddBlurEffect", &E::AddBlurEffect)
      .Function("BeginDreamEffect", &E::BeginDreamEffect)
      .Function("EndDreamEffect", &E::EndDreamEffect)
      .Function("ActorSpotEffect", &E::ActorSpotEffect)
      .Function("ActorSpotEffect_AddTarget", &E::ActorSpotEffect_AddTarget)
      .Function("ActorSpotEffect_RemoveTarget", &E::ActorSpotEffect_RemoveTarget)
      .Function("ActorSpotEffect_ResetTarget", &E::ActorSpotEffect_ResetTarget)
      .Function("BeginSepiaEffect", &E::BeginSepiaEffect)
      .Function("EndSepiaEffect", &E::EndSepiaEffect)
      .Function("AddRenderAfterPostEffect", &E::AddRenderAfterPostEffect)
      .Function("AddCircleWipe", &E::AddCircleWipe)
      .Function("AddCircleWipeWithPosition", &E::AddCircleWipeWithPosition)
      .Function("AddCircleWipeCircleWithPosition", &E::AddCircleWipeCircleWithPosition)
      .Function("AddDissolveWipe", &E::AddDissolveWipe)
      .Function("RemoveDissolveWipe", &E::RemoveDissolveWipe)
      .Function("SetShaderParams",
                [](const std::optional<MaterialList>& mats, const std::string& name, const platform::Color& value) {
                  // An absent list becomes a null pointer, which the callee ignores. The pointer
                  // is into the argument and is valid only during the call.
                  SetShaderParams(mats ? &*mats : nullptr, name, value);
                })
      .Function("SetShaderParams", [](const std::shared_ptr<platform::Material>& mat, const std::string& name,
                                      float value) { SetShaderParams(mat.get(), name, value); })
      .Function("FbxFadeIn", &E::FbxFadeIn)
      .Function("FbxFadeOut", &E::FbxFadeOut)
      .Function("SetMaterialShaderForCharacter",
                [](SceneObject* go, const std::string& shaderName, int renderQueue, std::optional<MaterialList>& mat) {
                  return SetMaterialShaderForCharacter(go, shaderName, renderQueue, mat);
                })
      .Function("SetMaterialShaderForCharacter",
                [](SceneObject* go, const std::optional<std::vector<std::string>>& names, int renderQueue) {
                  SetMaterialShaderForCharacter(go, names ? &*names : nullptr, renderQueue);
                })
      .Function("SetMaterialKeyword", &E::SetMaterialKeyword);
}

}  // namespace fv::ZOvarov
