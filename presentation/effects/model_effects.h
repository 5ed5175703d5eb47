#pragma once
// Components that change how models and particles are drawn: the redraw of skinned meshes
// after the camera's image effects, the additive particle shader swap, the texture scroll,
// and the model fade through a transparency shader. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector2.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"

namespace fv {

// Draws the skinned meshes of its object again after the image effects on opaque geometry.
// The buffers go to the main camera of the moment it is enabled and are taken from that same
// camera when it is disabled, even when the main camera changed in between. Without a main
// camera when enabled: a warning, and nothing is added.
class RenderAfterPostEffect final : public platform::Component {
 public:
  std::vector<std::shared_ptr<platform::CommandBuffer>> buffers;
  std::vector<platform::Ref<platform::Renderer>> renders;

  platform::Camera* camera() const { return m_Camera.Get(); }

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<RenderAfterPostEffect>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(renders);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  platform::Ref<platform::Camera> m_Camera;
};

// Swaps "Mobile/Particles/Additive" for the game's own variant on the particles below it.
class RTAdditiveShader final : public platform::Component {
 public:
  // The engine runs it once before the first frame; scripts may call it again.
  void Start() override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<RTAdditiveShader>(); }
};

// Scrolls the main texture of its materials vertically, each at its own speed, by game time
// since the start of the run. Materials beyond the configured speeds stay still (one
// warning); missing materials are skipped.
class UVScroll final : public platform::Component {
 public:
  std::vector<std::shared_ptr<platform::Material>> materials;
  std::vector<float> speedsY;
  std::vector<float> offsetsX;
  std::vector<platform::Vector2> offsets;

  // Fields: "materials" (material resource paths), "speedsY" (numbers).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<UVScroll>(); }

 protected:
  void Start() override;
  void Update() override;
};

// Fades the renderer of its object through "FernVale/FbxTransparency" ("_Alpha" 0..1). A
// fade-out ends with the object deactivated and every material back at full alpha. A fade
// whose duration is not a positive number ends at its next frame step.
class FbxTransparency final : public platform::Component {
 public:
  static constexpr const char* TransparencyShaderName = "FernVale/FbxTransparency";
  static int AlphaPropertyId;

  std::vector<std::shared_ptr<platform::Material>> mats;
  platform::Ref<platform::Renderer> meshRenderer;
  platform::ACTION callback;
  float startAlpha = 1.0f;
  float endAlpha = 0.0f;
  float timePassed = 0.0f;
  float totalDuration = 0.0f;
  bool started = false;

  void FadeIn(float duration, platform::ACTION finishCallback);
  void FadeOut(float duration, platform::ACTION finishCallback);
  void Reset();
  void SetTranspacencyShader();

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<FbxTransparency>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(meshRenderer);
  }

 protected:
  void Start() override;
  void Update() override;

 private:
  void Begin(float duration, platform::ACTION finishCallback, float from, float to);
};

}  // namespace fv
