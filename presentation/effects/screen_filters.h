#pragma once
// Full-screen effects that tint or mask the camera image: the actor spotlights (up to 4, or
// 7 for the party twin), grey, noise distortion, the screen mask, sepia and the masked
// colour switch. All but `Tintora_Color_Sepia` are `PostEffectsBase` effects.
//
// Spotlights: each target keeps its own screen point; a fading-out spot's point is frozen in
// its target and copied into its slot every frame, so when an earlier target dies and the
// slots move up, each spot still shows its own actor's point. On a 0-size screen (or without
// a main camera) a point keeps its last value. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/scene_object.h"
#include "platform/math/color.h"
#include "platform/math/vector2.h"
#include "platform/math/vector4.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "presentation/effects/post_effects_base.h"

namespace fv::RErived::tools {

// The twins' shared working; `maxTargets` and the shader are the differences.
class SpotEffectBase : public PostEffectsBase {
 public:
  struct Target {
    platform::Ref<platform::SceneObject> go;
    float fadeVal = 0.0f;
    int factor = 1;
    // The last point shown (screen fractions); frozen while fading out.
    platform::Vector2 point;
    void VisitReferences(platform::ReferenceVisitor& fields) { fields(go); }
  };

  std::vector<Target> m_targets;
  std::vector<platform::Vector4> m_ScreenPts;
  int m_TargetsCountId = 0;
  int m_TargetsId = 0;

  void AddTarget(platform::SceneObject* go);
  void RemoveTarget(platform::SceneObject* go);
  void ResetTarget(platform::SceneObject* go);
  int maxTargets() const { return m_MaxTargets; }

  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  void VisitReferences(platform::ReferenceVisitor& fields) override {
    PostEffectsBase::VisitReferences(fields);
    fields(m_targets);
  }

 protected:
  SpotEffectBase(int maxTargets, const char* shaderName);
  void OnEnable() override;
  void Update() override;

 private:
  int m_MaxTargets;
  const char* m_ShaderName;
};

class ActorSpotEffect final : public SpotEffectBase {
 public:
  static constexpr int MaxTargets = 4;
  ActorSpotEffect() : SpotEffectBase(MaxTargets, "Hidden/ActorSpot") {}
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ActorSpotEffect>(); }
};

class ActorSpotEffectParty final : public SpotEffectBase {
 public:
  static constexpr int MaxTargets = 7;
  ActorSpotEffectParty() : SpotEffectBase(MaxTargets, "Hidden/ActorSpotColor") { m_targets.reserve(MaxTargets); }
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ActorSpotEffectParty>(); }
};

class GrayEffect final : public PostEffectsBase {
 public:
  float m_timeScale = 0.2f;
  platform::Ref<platform::RenderTexture> renderTexture;
  platform::Ref<platform::Camera> boardCamera;

  bool hasImageHook() const override { return false; }
  void OnPreRender() override;
  void OnPostRender() override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<GrayEffect>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override {
    PostEffectsBase::VisitReferences(fields);
    fields(boardCamera);
  }

 protected:
  void OnEnable() override;
  void Update() override;
};

// Swings between 0 and 1, 2 s each way. The first step turns away from 0 (a short dip
// below it); after that only a value below 0 turns it, so under a steady frame time it
// does not stay caught at exactly 0.
class DistortEffect final : public PostEffectsBase {
 public:
  platform::Ref<platform::Texture> noise;
  float m_timeScale = 0.5f;
  bool m_firstStep = true;

  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<DistortEffect>(); }

 protected:
  void OnEnable() override;
  void Update() override;
};

class ScreenMaskEffect final : public PostEffectsBase {
 public:
  float m_timeScale = 0.35f;
  platform::Ref<platform::Texture> MaskTex;

  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  // Fields: "m_timeScale".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ScreenMaskEffect>(); }

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace fv::RErived::tools

namespace fv {

// A sepia filter: fades in, and on `Remove` fades out and destroys itself. Every use of its
// material waits for its shader; without the shader the image is copied unchanged.
class Tintora_Color_Sepia final : public platform::Component, public platform::RenderEvents {
 public:
  Tintora_Color_Sepia() = default;
  Tintora_Color_Sepia(const Tintora_Color_Sepia& other);

  std::shared_ptr<platform::Shader> SCShader;
  float _Fade = 0.55f;
  float _Bright = 0.8f;
  float _Contrast = 1.2f;
  platform::Color _dotMaskColor{0.222f, 0.707f, 0.071f, 1.0f};
  platform::Color _addMaskColor{0.437f, 0.171f, 0.078f, 1.0f};
  std::shared_ptr<platform::Material> SCMaterial;
  float fade = 0.0f;
  float speed = 1.0f;

  // Null while there is no shader.
  const std::shared_ptr<platform::Material>& material();
  void Rewind() {
    fade = 0.0f;
    speed = 1.0f;
  }
  void Remove() { speed = -1.0f; }

  bool hasImageHook() const override { return true; }
  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Tintora_Color_Sepia>(); }

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override { SCMaterial.reset(); }
};

// A masked colour switch; its twist and fade variants follow `Strength`.
class Tintora_Color_Switching final : public RErived::tools::PostEffectsBase {
 public:
  float TimeX = 1.0f;
  platform::Ref<platform::Texture> MaskTex;
  float Strength = 1.0f;
  bool twist_on = false;
  bool fade_on = false;

  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  // Fields: "MaskTex" (texture resource path), "Strength", "TimeX".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Tintora_Color_Switching>(); }

 protected:
  void OnEnable() override;
};

}  // namespace fv
