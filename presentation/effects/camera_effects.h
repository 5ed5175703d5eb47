#pragma once
// Full-screen camera effects: the circle wipes, the dissolve wipe, the dream transition and
// the blurs. Each finds its shader when enabled, passes the start-up check of
// `PostEffectsBase` and draws in its camera's image hook; every temporary a hook takes goes
// back within the hook. Times are scaled frame time.
//
// Wipe time scales: a value of 0 or less stores 1; a non-finite one (1 / duration with a
// zero or NaN duration) stores +inf, and each timed half then ends at its next frame step
// (never NaN, even on a paused clock). Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/scene_object.h"
#include "platform/math/color.h"
#include "platform/math/vector2.h"
#include "platform/render/texture.h"
#include "presentation/effects/post_effects_base.h"

namespace fv::platform {
class RenderTexture;
}

namespace fv::RErived::tools {

// A wipe's time scale as stored: 0 or less is 1, non-finite is +inf.
float WipeTimeScale(float value);

class CircleWipe final : public PostEffectsBase {
 public:
  float m_timeScale = 1.0f;
  platform::Vector2 m_focus{0.5f, 0.5f};

  float TimeScale() const { return m_timeScale; }
  void set_TimeScale(float value) { m_timeScale = WipeTimeScale(value); }
  void SetFocus(const platform::Vector2& focus);

  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<CircleWipe>(); }

 protected:
  void OnEnable() override;
  void Update() override;
};

class CircleWipeCircle final : public PostEffectsBase {
 public:
  static constexpr int kLabelWidth = 620;
  static constexpr int kLabelHeight = 64;

  CircleWipeCircle() = default;
  CircleWipeCircle(const CircleWipeCircle& other);

  float m_timeScale = -1.0f;
  float m_gapTime = 2.0f;
  bool m_bDelayStart = false;
  platform::Vector2 m_begFocus{0.3f, 0.3f};
  platform::Vector2 m_endFocus{0.7f, 0.7f};
  platform::Ref<platform::RenderTexture> m_lbTex;
  std::string m_content;
  platform::Ref<platform::SceneObject> m_ContentGo;

  float TimeScale() const { return m_timeScale; }
  void set_TimeScale(float value) { m_timeScale = WipeTimeScale(value); }
  void SetFocus(const platform::Vector2& begFocus, const platform::Vector2& endFocus);
  void SetColor(const platform::Color& color);
  void SetContent(platform::SceneObject* templateGo, const std::string& conent);

  void OnPreRender() override;
  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  // A copy starts without the label (texture and template copy stay with the original).
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<CircleWipeCircle>(); }

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
};

class DissolveWipe final : public PostEffectsBase {
 public:
  platform::Ref<platform::Texture> MaskTex;
  platform::Ref<platform::Texture> TargetTex;
  int direction = 1;

  void SetTarget(platform::Texture* tex);
  void Revert();
  bool IsInAnimation() const { return m_TimeAcc > 0.0f && m_TimeAcc < 1.0f; }

  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<DissolveWipe>(); }

 protected:
  void OnEnable() override;
  void Update() override;
};

// The separable blur of the dream and the blur effects: `input` into two textures E and F
// down-sampled by `downSample` bits (the shift clamped to 0..31, each side at least 1 pixel),
// then `iteration` vertical and horizontal passes (none for 0 or less). The caller copies E
// out and returns both.
struct BlurTargets {
  platform::RenderTexture* e = nullptr;
  platform::RenderTexture* f = nullptr;
};
BlurTargets SeparableBlur(platform::RenderTexture* input, const std::shared_ptr<platform::Material>& material,
                          float blurRadius, int downSample, int iteration, int pass);

class DreamEffect final : public PostEffectsBase {
 public:
  float m_timeScale = 0.35f;
  platform::Ref<platform::Texture> MaskTex;
  platform::Ref<platform::Texture> DistortTex;
  float BlurRadius = 1.0f;
  int downSample = 1;
  int iteration = 2;
  float m_twistStrength = 0.0f;

  void ResetTwist() { m_twistStrength = 0.0f; }
  void Rewind() { m_timeScale = -m_timeScale; }

  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<DreamEffect>(); }

 protected:
  void OnEnable() override;
  void Update() override;
  // Removes the redraw components, then the base step (count back, material gone).
  void DisableStep() override;
};

class BlurEffect final : public PostEffectsBase {
 public:
  float BlurRadius = 1.0f;
  int downSample = 2;
  int iteration = 2;
  float m_timeScale = 0.3f;

  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<BlurEffect>(); }

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace fv::RErived::tools

namespace fv {

// A blur whose strength keeps rising; content places it, scripts tune three fields.
class BlurEffectCamera final : public RErived::tools::PostEffectsBase {
 public:
  float BlurRadius = 1.0f;
  int downSample = 2;
  int iteration = 2;
  float m_timeScale = 0.3f;

  void OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) override;
  // Fields: "BlurRadius", "downSample", "iteration".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<BlurEffectCamera>(); }

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace fv
