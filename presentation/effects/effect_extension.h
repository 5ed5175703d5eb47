#pragma once
// The scripts' static facade for camera effects, wipes, spotlights, model fades and shader
// swaps. The scene camera is the first enabled camera on an object named "SceneCamera",
// else the main camera. A missing camera, component, target, texture, list or name makes a
// member do nothing (or return null), never throw. Main thread only.

#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/color.h"
#include "platform/math/vector3.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace fv::platform {
class LuaEnv;
}
namespace fv::RErived::tools {
class DissolveWipe;
}

namespace fv::ZOvarov {

class EffectExtension {
 public:
  using MaterialList = std::vector<std::shared_ptr<platform::Material>>;

  // The renderer kinds model fades act on: skinned mesh renderer, then mesh renderer.
  static const std::vector<std::type_index> ProperRendererType;
  // Written before the fixed no-renderer error line's object name.
  static constexpr const char* kNoRendererError = "没有找到SkinnedMeshRenderer:  ";

  static platform::Camera* GetSceneCamera();
  static void AddGrayEffect();
  static void AddScreenTwistEffect();
  static void AddDistortEffect();
  static void AddBlurEffect();
  static void BeginDreamEffect();
  static void EndDreamEffect();
  static void ActorSpotEffect(bool enable);
  static void ActorSpotEffect_AddTarget(platform::SceneObject* go);
  static void ActorSpotEffect_RemoveTarget(platform::SceneObject* go);
  static void ActorSpotEffect_ResetTarget(platform::SceneObject* go);
  static void BeginSepiaEffect();
  static void EndSepiaEffect();
  static void AddRenderAfterPostEffect(platform::SceneObject* go);
  static void AddCircleWipe(float duration);
  static void AddCircleWipeWithPosition(float duration, const platform::Vector3& position);
  // Loads the label template `assetPath`, then adds a `CircleWipeCircle` closing on `posLhs`
  // and opening on `posRhs` with the label `content`, tinted `htmlStringRGBA` ((0, 0, 0, 0)
  // when it does not parse).
  static void AddCircleWipeCircleWithPosition(const std::string& assetPath, float duration,
                                              const platform::Vector3& posLhs, const platform::Vector3& posRhs,
                                              const std::string& content, const std::string& htmlStringRGBA);
  static RErived::tools::DissolveWipe* AddDissolveWipe(platform::Texture* tex);
  static void RemoveDissolveWipe();
  static void SetShaderParams(const MaterialList* mats, const std::string& paramName, const platform::Color& value);
  static void SetShaderParams(platform::Material* mat, const std::string& paramName, float value);
  // Per kind in `ProperRendererType`: every renderer of that kind on `go` and below, then the
  // one on `go` itself (so the root's renderer is listed twice).
  static std::vector<platform::Renderer*> GetAllProperRenderers(platform::SceneObject* go);
  static void FbxFadeIn(platform::SceneObject* go, float duration, platform::ACTION finishCallback);
  static void FbxFadeOut(platform::SceneObject* go, float duration, platform::ACTION finishCallback);
  // The old shader names, with `mat` the changed materials (a list of the caller's own);
  // null and `mat` null when the shader or the materials are missing.
  static std::optional<std::vector<std::string>> SetMaterialShaderForCharacter(
      platform::SceneObject* go, const std::string& shaderName, int renderQueue, std::optional<MaterialList>& mat);
  static void SetMaterialShaderForCharacter(platform::SceneObject* go, const std::vector<std::string>* shaderNames,
                                            int renderQueue);
  static void SetMaterialKeyword(platform::SceneObject* go, const std::string& keyworld, bool enable);

  static void Bind(platform::LuaEnv& env);

 private:
  static void Fade(platform::SceneObject* go, float duration, platform::ACTION finishCallback, bool in);
  // Scratch of `SetMaterialShaderForCharacter`; empty between calls.
  static MaterialList _matList;
};

}  // namespace fv::ZOvarov
