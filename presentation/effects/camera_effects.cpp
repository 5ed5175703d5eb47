/*
 * Drives full-screen camera effects: each Update advances a time value and writes it to the
 * material, and OnRenderImage draws the source through that material into the destination. The
 * wipes and the timed blurs remove their own component when their run is over, while
 * BlurEffectCamera keeps going. The blurs share one separable blur helper that works on temporary
 * render textures, which its caller must give back. Setters write to the same material, so they
 * work together with the OnEnable steps that pick the shader and load textures.
 */
#include "presentation/effects/camera_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/extensions/extensions.h"
#include "platform/assets/resources.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/component_fields.h"
#include "platform/render/graphics.h"
#include "platform/render/render_texture.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/effects/model_effects.h"

namespace fv::RErived::tools {

using platform::Graphics;
using platform::Material;
using platform::RenderTexture;
using platform::Time;
using platform::Vector4;

// Gives a usable speed for any input: 0 and negatives, minus infinity included, become 1, while
// plus infinity and NaN become infinity, which the wipes treat as finishing at once. A value such
// as 0.5 passes unchanged.
float WipeTimeScale(float value) {
  if (value <= 0.0f) return 1.0f;
  if (!std::isfinite(value)) return std::numeric_limits<float>::infinity();
  return value;
}

namespace {
platform::Texture* BuiltInTexture(const char* path) {
  return platform::Resources::Load<platform::Texture2D>(path).Get();
}
}  // namespace

// ---- CircleWipe ----------------------------------------------------------------------------

void CircleWipe::OnEnable() { FindShader("Hidden/CircleWipe"); }

void CircleWipe::SetFocus(const platform::Vector2& focus) {
  m_focus = focus;
  material()->SetVector("_Spot", Vector4(focus.x, focus.y, 0.0f, 0.0f));
}

void CircleWipe::Update() {
  // Tested before anything is written, because the component is gone after DestroyImmediate and
  // must not be touched. With a scale of 0.5, going from 0 to 1 takes two seconds.
  if (m_TimeAcc > 1.0f) {
    platform::Object::DestroyImmediate(this);
    return;
  }
  material()->SetFloat("_Value", std::min(m_TimeAcc, 1.0f));
  // Handled apart because infinity times a zero delta time is NaN, which would fail the end test
  // above forever.
  if (std::isinf(m_timeScale)) {
    m_TimeAcc = 2.0f;  // past the end: removed at the next step
  } else {
    m_TimeAcc += Time::deltaTime() * m_timeScale;
  }
}

void CircleWipe::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Graphics::Blit(source, destination, material());
}

// ---- CircleWipeCircle ----------------------------------------------------------------------

CircleWipeCircle::CircleWipeCircle(const CircleWipeCircle& other)
    : PostEffectsBase(other),
      m_timeScale(other.m_timeScale),
      m_gapTime(other.m_gapTime),
      m_bDelayStart(other.m_bDelayStart),
      m_begFocus(other.m_begFocus),
      m_endFocus(other.m_endFocus),
      m_content(other.m_content) {}

void CircleWipeCircle::OnEnable() {
  FindShader("Hidden/CircleWipeCircle");
  // The closing half starts partway, so at a scale of 1 it lasts 0.68 seconds, while the opening
  // half runs the full way from 0 to 1.
  m_TimeAcc = 0.68f;
}

// The first focus is applied at once. The second is only stored, and Update switches to it when
// the closing half reaches 0.
void CircleWipeCircle::SetFocus(const platform::Vector2& begFocus, const platform::Vector2& endFocus) {
  m_begFocus = begFocus;
  m_endFocus = endFocus;
  material()->SetVector("_Spot", Vector4(begFocus.x, begFocus.y, 0.0f, 0.0f));
}

void CircleWipeCircle::SetColor(const platform::Color& color) { material()->SetColor("_Color", color); }

// Only stores the values; OnPreRender draws them once, so changes after that don't show. OnDestroy
// destroys the object, so pass one that nothing else needs.
void CircleWipeCircle::SetContent(platform::SceneObject* templateGo, const std::string& conent) {
  m_ContentGo = templateGo;
  m_content = conent;
}

void CircleWipeCircle::Update() {
  // Reaching 1 ends the effect only once the gap has been used up. With scale 1, gap 0.5 and steps
  // of 0.25 the value runs 0.68, 0.43, 0.18, -0.07, waits at 0 for two steps, then rises by 0.25 a
  // step to 1 and the component is removed.
  if (m_TimeAcc >= 1.0f && m_gapTime <= 0.0f) {
    platform::Object::DestroyImmediate(this);
    return;
  }
  const float dt = Time::deltaTime();
  if (m_TimeAcc <= 0.0f) {
    // Done once: the overshoot, -0.07 in that example, is pulled back to exactly 0 so that the
    // opening half starts there.
    if (!m_bDelayStart) {
      m_bDelayStart = true;
      m_TimeAcc = 0.0f;
      material()->SetFloat("_TimeAcc", 0.0f);
    }
    material()->SetVector("_Spot", Vector4(m_endFocus.x, m_endFocus.y, std::max(m_gapTime, 0.0f), 0.0f));
    if (m_gapTime > 0.0f) {
      m_gapTime -= dt;
      // The step that uses up the gap reverses the sign, so the subtraction at the end of Update
      // makes the value rise from the next step on.
      if (m_gapTime <= 0.0f) m_timeScale = -m_timeScale;
      return;
    }
  }
  material()->SetFloat("_TimeAcc", std::min(m_TimeAcc, 1.0f));
  if (std::isinf(m_timeScale)) {
    // An endless scale ends the half it is in: falling to 0, or rising to 1.
    m_TimeAcc = m_timeScale > 0.0f ? 0.0f : 1.0f;
  } else {
    m_TimeAcc -= dt * m_timeScale;
  }
}

void CircleWipeCircle::OnPreRender() {
  // The label is drawn once, and m_lbTex marks it as done. The returns below leave it unset, so a
  // missing camera, text or texture is tried again before the next render.
  if (m_lbTex) return;
  platform::SceneObject* go = m_ContentGo.Get();
  if (!go) return;
  auto* labelCamera = go->GetComponent<platform::Camera>();
  auto* text = CorvinaGame::ObjectExtensions::FindComponentInChildren<platform::Text>(go, "Canvas/Text");
  if (!labelCamera || !text) return;
  RenderTexture* tex = RenderTexture::GetTemporary(kLabelWidth, kLabelHeight, 0);
  if (!tex) return;
  labelCamera->set_targetTexture(tex);
  text->set_text(m_content);
  // The target and the text must both be in place by now, since this call draws the picture that
  // _Label shows.
  labelCamera->Render();
  m_lbTex = tex;
  material()->SetTexture("_Label", tex);
}

void CircleWipeCircle::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Graphics::Blit(source, destination, material());
}

void CircleWipeCircle::OnDestroy() {
  if (platform::SceneObject* go = m_ContentGo.Get()) platform::Object::Destroy(go);
  m_ContentGo = nullptr;
  // The label texture was borrowed in OnPreRender and is given back here. Clearing both references
  // keeps a repeated call from releasing anything twice.
  if (RenderTexture* tex = m_lbTex.Get()) RenderTexture::ReleaseTemporary(tex);
  m_lbTex = nullptr;
  PostEffectsBase::OnDestroy();
}

// ---- DissolveWipe --------------------------------------------------------------------------

void DissolveWipe::OnEnable() {
  FindShader("Hidden/DissolveWipe");
  MaskTex = BuiltInTexture("Core/Effect/dissolve");
}

void DissolveWipe::SetTarget(platform::Texture* tex) {
  TargetTex = tex;
  // The mask loaded by OnEnable reaches the material here, so this call relies on OnEnable having
  // run.
  if (MaskTex) material()->SetTexture("_MaskTex", MaskTex.Get());
  material()->SetTexture("_TargetTex", tex);
}

void DissolveWipe::Revert() {
  // While direction is positive the time keeps growing beyond 1, although _Value is clamped. Five
  // seconds in it could be 5, and without this reset four seconds would pass before the picture
  // began to change.
  m_TimeAcc = 1.0f;
  direction = -1;
}

void DissolveWipe::Update() {
  material()->SetFloat("_Value", std::clamp(m_TimeAcc, 0.0f, 1.0f));
  m_TimeAcc += Time::deltaTime() * static_cast<float>(direction);
  if (direction < 0 && m_TimeAcc < 0.0f) platform::Object::DestroyImmediate(this);
}

void DissolveWipe::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Graphics::Blit(source, destination, material());
}

// ---- Blur ----------------------------------------------------------------------------------

BlurTargets SeparableBlur(RenderTexture* input, const std::shared_ptr<Material>& material, float blurRadius,
                          int downSample, int iteration, int pass) {
  // Shifting an int by a negative count or by 32 and more is undefined, hence the clamp. A 1280 by
  // 720 input with downSample 2 gives 320 by 180, and a side that would shift to 0 is kept at 1.
  const int shift = std::clamp(downSample, 0, 31);
  const int w = std::max(1, input->width() >> shift);
  const int h = std::max(1, input->height() >> shift);
  BlurTargets t;
  t.e = RenderTexture::GetTemporary(w, h, 0, input->format());
  t.f = RenderTexture::GetTemporary(w, h, 0, input->format());
  if (!t.e || !t.f) return t;
  Graphics::Blit(input, t.e);
  // Each round blurs vertically from e into f and then horizontally back, so the result is always
  // in e. With an iteration count of 0 or less, e is just the scaled-down copy.
  for (int i = 0; i < iteration; ++i) {
    material->SetVector("_offsets", Vector4(0.0f, blurRadius, 0.0f, 0.0f));
    Graphics::Blit(t.e, t.f, material, pass);
    material->SetVector("_offsets", Vector4(blurRadius, 0.0f, 0.0f, 0.0f));
    Graphics::Blit(t.f, t.e, material, pass);
  }
  return t;
}

namespace {
// Blur effects: blur the source, copy E out, give both back.
void BlurInto(RenderTexture* source, RenderTexture* destination, const std::shared_ptr<Material>& material,
              float radius, int downSample, int iteration) {
  // SeparableBlur reads the size of its input, so a null source has to be passed on before that.
  if (!source) {
    Graphics::Blit(source, destination);
    return;
  }
  BlurTargets t = SeparableBlur(source, material, radius, downSample, iteration, -1);
  // Falls back to the unblurred source when there is no e to show.
  Graphics::Blit(t.e ? t.e : source, destination);
  RenderTexture::ReleaseTemporary(t.e);
  RenderTexture::ReleaseTemporary(t.f);
}
}  // namespace

// ---- DreamEffect ---------------------------------------------------------------------------

void DreamEffect::OnEnable() {
  FindShader("FernVale/Dream");
  MaskTex = BuiltInTexture("Core/Effect/dream_mask");
  if (MaskTex) material()->SetTexture("_MaskTex", MaskTex.Get());
  DistortTex = BuiltInTexture("Core/Effect/Distort");
  if (DistortTex) material()->SetTexture("_DistortTex", DistortTex.Get());
  // Players are looked up only at this moment, so one tagged later gets no RenderAfterPostEffect
  // until the effect is enabled again. DisableStep removes them.
  for (platform::SceneObject* player : platform::SceneObject::FindObjectsWithTag("Player")) {
    CorvinaGame::SceneObjectExtension::GetOrAddComponent<RenderAfterPostEffect>(player);
  }
}

void DreamEffect::DisableStep() {
  for (platform::SceneObject* player : platform::SceneObject::FindObjectsWithTag("Player")) {
    if (auto* redraw = player->GetComponent<RenderAfterPostEffect>()) platform::Object::Destroy(redraw);
  }
  PostEffectsBase::DisableStep();
}

void DreamEffect::Update() {
  const float dt = Time::deltaTime();
  // Blur, then twist: the same rules on their own values.
  auto step = [&](float& value, const char* property) {
    // Rising stops after the first value above 1, for example 1.15, which then stays in the
    // material. Falling below 0 in either value ends the effect.
    if (value > 1.0f && m_timeScale > 0.0f) return;
    // Destroy and not DestroyImmediate, because the rest of this step and the one after it still
    // use the component.
    if (value < 0.0f && m_timeScale < 0.0f) platform::Object::Destroy(this);
    value += dt * m_timeScale;
    material()->SetFloat(property, value);
  };
  step(m_TimeAcc, "_Progress");
  step(m_twistStrength, "_TwistProgress");
}

void DreamEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!source) {
    Graphics::Blit(source, destination);
    return;
  }
  RenderTexture* a = RenderTexture::GetTemporary(source->width(), source->height(), 0, source->format());
  RenderTexture* b = RenderTexture::GetTemporary(source->width(), source->height(), 0, source->format());
  if (!a || !b) {
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
    Graphics::Blit(source, destination);
    return;
  }
  a->set_filterMode(platform::FilterMode::Bilinear);
  Graphics::Blit(source, a, material(), 0);
  Graphics::Blit(a, b, material(), 1);
  // Given back as soon as b holds the result, so the blur's own temporaries don't add to it.
  RenderTexture::ReleaseTemporary(a);
  BlurTargets t = SeparableBlur(b, material(), BlurRadius, downSample, iteration, 0);
  RenderTexture::ReleaseTemporary(b);
  Graphics::Blit(t.e, destination);
  RenderTexture::ReleaseTemporary(t.e);
  RenderTexture::ReleaseTemporary(t.f);
}

// ---- BlurEffect ----------------------------------------------------------------------------

void BlurEffect::OnEnable() { FindShader("FernVale/GaussianBlur"); }

void BlurEffect::Update() {
  // The test for a positive scale allows a single reversal; otherwise a value still above 0.5 in
  // the next step would flip it back. At scale 1 with steps of 0.2 the value goes 0, 0.2, 0.4,
  // 0.6, then down again until it is below 0.
  if (m_TimeAcc > 0.5f && m_timeScale > 0.0f) m_timeScale = -m_timeScale;
  if (m_TimeAcc < 0.0f) {
    platform::Object::DestroyImmediate(this);
    return;
  }
  m_TimeAcc += Time::deltaTime() * m_timeScale;
  material()->SetFloat("_percent", m_TimeAcc);
}

void BlurEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  BlurInto(source, destination, material(), BlurRadius, downSample, iteration);
}

}  // namespace fv::RErived::tools

namespace fv {

void BlurEffectCamera::OnEnable() { FindShader("FernVale/GaussianBlur"); }

void BlurEffectCamera::Update() {
  // Unlike BlurEffect, this has no turning point and no end, so _percent goes on changing for as
  // long as the component is updated.
  m_TimeAcc += platform::Time::deltaTime() * m_timeScale;
  material()->SetFloat("_percent", m_TimeAcc);
}

void BlurEffectCamera::OnRenderImage(platform::RenderTexture* source, platform::RenderTexture* destination) {
  RErived::tools::BlurInto(source, destination, material(), BlurRadius, downSample, iteration);
}

bool BlurEffectCamera::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view T = "BlurEffectCamera";
  // Reading stops at the first failure, so earlier fields may already be stored. No ranges are
  // checked here; SeparableBlur copes with any downSample and with an iteration of 0 or less.
  return f::CheckNames(fields, {"BlurRadius", "downSample", "iteration"}, T, error) &&
         f::Read(fields, T, "BlurRadius", BlurRadius, error) && f::Read(fields, T, "downSample", downSample, error) &&
         f::Read(fields, T, "iteration", iteration, error);
}

}  // namespace fv
