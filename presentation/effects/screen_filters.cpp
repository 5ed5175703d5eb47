/*
 * Implements spotlights, grey-out, distortion, a screen mask and two colour filters as full-screen
 * passes. The shared pattern is to find a shader, let a per-frame step move a progress value into
 * the material, and then blit the camera image through that material. Effects built on
 * PostEffectsBase must have their shader before material() is first called, because the material
 * is made from it. GrayEffect differs in drawing the camera into a temporary texture, taken before
 * rendering and released after it. The sepia filter manages its own material and removes itself
 * once faded out.
 */
#include "presentation/effects/screen_filters.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/assets/resources.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/render/component_fields.h"
#include "platform/render/graphics.h"
#include "platform/render/render_texture.h"

namespace fv::RErived::tools {

using platform::Graphics;
using platform::RenderTexture;
using platform::Time;
using platform::Vector4;

namespace {
platform::Texture* BuiltIn(const char* path) { return platform::Resources::Load<platform::Texture2D>(path).Get(); }
}  // namespace

// ---- spotlights ----------------------------------------------------------------------------

SpotEffectBase::SpotEffectBase(int maxTargets, const char* shaderName)
    : m_ScreenPts(static_cast<std::size_t>(maxTargets)), m_MaxTargets(maxTargets), m_ShaderName(shaderName) {}

// The shader has to be in place before the check in Start, which switches off an effect that has
// none.
void SpotEffectBase::OnEnable() {
  FindShader(m_ShaderName);
  m_TargetsCountId = platform::Shader::PropertyToID("_TargetsCount");
  m_TargetsId = platform::Shader::PropertyToID("_Targets");
}

// Null, destroyed and duplicate objects are ignored, and so is anything beyond m_MaxTargets. A
// target destroyed since it was added still takes up a place until Update removes it.
void SpotEffectBase::AddTarget(platform::SceneObject* go) {
  if (!go || go->IsDestroyed()) return;
  if (static_cast<int>(m_targets.size()) >= m_MaxTargets) return;
  for (const Target& t : m_targets) {
    if (t.go.Get() == go) return;
  }
  Target t;
  t.go = go;
  m_targets.push_back(t);
}

void SpotEffectBase::RemoveTarget(platform::SceneObject* go) {
  if (!go) return;
  auto it = std::find_if(m_targets.begin(), m_targets.end(), [go](const Target& t) { return t.go.Get() == go; });
  if (it != m_targets.end()) m_targets.erase(it);
}

// Does not move the spot at once: it starts a fade-out, and Update turns the fade round when the
// spot has vanished.
void SpotEffectBase::ResetTarget(platform::SceneObject* go) {
  if (!go) return;
  for (Target& t : m_targets) {
    if (t.go.Get() == go) {
      t.factor = -1;
      return;
    }
  }
}

void SpotEffectBase::Update() {
  const float dt = Time::deltaTime();
  const platform::Camera* cam = platform::Camera::main();
  std::size_t slot = 0;
  bool dead = false;
  for (Target& t : m_targets) {
    platform::SceneObject* go = t.go.Get();
    if (!go) {
      dead = true;
      continue;
    }
    // The factor 2 makes a full fade last half a second. With a dt of 0.1, a factor of 1 takes 0.3
    // to 0.5 and a factor of -1 takes it to 0.1.
    t.fadeVal = std::clamp(t.fadeVal + dt * static_cast<float>(t.factor) * 2.0f, 0.0f, 1.0f);
    // The position is followed only while fading in. During a fade-out the spot stays where it
    // was, so it does not jump to the new place while still visible. Without a camera the last
    // point is kept.
    if (t.factor > 0) {
      ScreenFraction(cam, go->transform().position(), t.point);
    } else if (t.fadeVal <= 0.001f) {
      t.factor = 1;  // shown again from the next frame, at the actor's place
    }
    // Destroyed targets use up no slot, so the live ones fill the array from 0 without gaps.
    // Entries past the count keep old values, which is why the count is sent along with the array.
    if (slot < m_ScreenPts.size()) m_ScreenPts[slot] = Vector4(t.point.x, t.point.y, t.fadeVal, 0.0f);
    ++slot;
  }
  material()->SetInt(m_TargetsCountId, static_cast<int>(slot));
  material()->SetVectorArray(platform::Shader::PropertyName(m_TargetsId), m_ScreenPts);
  if (dead) {
    // Removal waits until the loop over m_targets has ended, and runs backwards so that an erase
    // does not shift entries still to be looked at.
    for (std::size_t i = m_targets.size(); i-- > 0;) {
      if (!m_targets[i].go) m_targets.erase(m_targets.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void SpotEffectBase::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Graphics::Blit(source, destination, material());
}

// ---- GrayEffect ----------------------------------------------------------------------------

void GrayEffect::OnEnable() {
  FindShader("FernVale/GrayEffect");
  boardCamera = GetComponent<platform::Camera>();
}

// Writes the value before adding time, so the first step shows the starting progress. Once the
// accumulator is past 1 the material is left alone.
void GrayEffect::Update() {
  if (!boardCamera || m_TimeAcc > 1.0f) return;
  material()->SetFloat("_Value", std::min(m_TimeAcc, 1.0f));
  m_TimeAcc += Time::deltaTime() * m_timeScale;
}

// First half of a pair with OnPostRender: the camera is pointed at a temporary texture for this
// render. A texture still held from an unfinished pair blocks a second one from being taken.
void GrayEffect::OnPreRender() {
  platform::Camera* cam = boardCamera.Get();
  if (!cam || renderTexture) return;
  RenderTexture* tex = RenderTexture::GetTemporary(platform::Screen::width(), platform::Screen::height(), 8);
  if (!tex) return;
  tex->DiscardContents();
  renderTexture = tex;
  cam->set_targetTexture(tex);
}

// Takes the texture off the camera before drawing it out and releasing it, so the camera is not
// left pointing at a texture that has gone back to the pool. Clearing renderTexture lets the next
// OnPreRender take a new one.
void GrayEffect::OnPostRender() {
  platform::Camera* cam = boardCamera.Get();
  RenderTexture* tex = renderTexture.Get();
  if (!cam || !tex) return;
  cam->set_targetTexture(nullptr);
  Graphics::Blit(tex, nullptr, material(), 0);
  RenderTexture::ReleaseTemporary(tex);
  renderTexture = nullptr;
}

// ---- DistortEffect -------------------------------------------------------------------------

void DistortEffect::OnEnable() {
  FindShader("FernVale/Distort");
  noise = BuiltIn("Core/Effect/Distort");
}

void DistortEffect::Update() {
  // Progress swings back and forth because the time scale changes sign at either end: at 1.02 a
  // scale of 1 becomes -1, and a dt of 0.05 then gives 0.97. On the first step exactly 0 counts as
  // the bottom too, so an effect starting there has its scale flipped before first use.
  const bool atBottom = m_firstStep ? m_TimeAcc <= 0.0f : m_TimeAcc < 0.0f;
  m_firstStep = false;
  if (m_TimeAcc >= 1.0f || atBottom) m_timeScale = -m_timeScale;
  material()->SetFloat("_Value", std::min(m_TimeAcc, 1.0f));
  m_TimeAcc += Time::deltaTime() * m_timeScale;
}

void DistortEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  // At exactly 0 there is no distortion to show, so the image is passed on without the material.
  if (!shader || m_TimeAcc == 0.0f) {
    PlainCopy(source, destination);
    return;
  }
  material()->SetTexture("_NoiseTex", noise.Get());
  material()->SetFloat("_Progress", m_TimeAcc);
  Graphics::Blit(source, destination, material());
}

// ---- ScreenMaskEffect ----------------------------------------------------------------------

void ScreenMaskEffect::OnEnable() {
  FindShader("FernVale/ScreenMask");
  MaskTex = BuiltIn("Core/Effect/screen_mask");
  // The base's disable step drops the material, so the mask has to be set again on each enable,
  // after the shader is found.
  if (MaskTex) material()->SetTexture("_MaskTex", MaskTex.Get());
}

void ScreenMaskEffect::Update() {
  // Stops only when running forwards. With a negative scale a finished mask goes on and plays back
  // from where it ended.
  if (m_TimeAcc > 1.0f && m_timeScale > 0.0f) return;
  m_TimeAcc += Time::deltaTime() * m_timeScale;
  material()->SetFloat("_Progress", m_TimeAcc);
}

void ScreenMaskEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Graphics::Blit(source, destination, material());
}

bool ScreenMaskEffect::ApplyFields(const nlohmann::json& fields, std::string& error) {
  constexpr std::string_view T = "ScreenMaskEffect";
  // The names are checked first, so an unknown field is reported before m_timeScale is read.
  return platform::fields::CheckNames(fields, {"m_timeScale"}, T, error) &&
         platform::fields::Read(fields, T, "m_timeScale", m_timeScale, error);
}

}  // namespace fv::RErived::tools

namespace fv {

using platform::Graphics;
using platform::RenderTexture;
using platform::Vector4;

// ---- Tintora_Color_Sepia -------------------------------------------------------------------

Tintora_Color_Sepia::Tintora_Color_Sepia(const Tintora_Color_Sepia& other)
    : Component(other),
      RenderEvents(),
      SCShader(other.SCShader),
      _Fade(other._Fade),
      _Bright(other._Bright),
      _Contrast(other._Contrast),
      _dotMaskColor(other._dotMaskColor),
      _addMaskColor(other._addMaskColor),
      fade(other.fade),
      speed(other.speed) {}

// Stays null until Start has found the shader, so callers test the result before using it.
const std::shared_ptr<platform::Material>& Tintora_Color_Sepia::material() {
  if (!SCMaterial && SCShader) {
    SCMaterial = std::make_shared<platform::Material>(SCShader);
    SCMaterial->set_name("Sepia");
  }
  return SCMaterial;
}

void Tintora_Color_Sepia::Start() {
  SCShader = platform::Shader::Find("Tintora/Color_Sepia");
  if (const auto& m = material()) {
    m->SetFloat("_Fade", fade * _Fade);
    m->SetColor("_DotMaskColor", _dotMaskColor);
    m->SetColor("_AddMaskColor", _addMaskColor);
  }
}

// fade moves by speed per second and scales _Fade: from 0.5, a speed of 2 and a dt of 0.1 give
// 0.7, which with a _Fade of 0.5 is sent as 0.35.
void Tintora_Color_Sepia::Update() {
  fade = std::clamp(fade + platform::Time::deltaTime() * speed, 0.0f, 1.0f);
  // The test on speed keeps an effect alive that is at 0 because it has only begun to fade in.
  if (fade <= 0.0f && speed < 0.0f) {
    platform::Object::Destroy(this);
    return;
  }
  if (const auto& m = material()) {
    m->SetFloat("_Fade", fade * _Fade);
    m->SetFloat("_Bright", _Bright);
    m->SetFloat("_Contrast", _Contrast);
  }
}

void Tintora_Color_Sepia::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  const auto& m = material();
  // The resolution is read from source, so without one, or without a material, a plain blit is
  // done instead.
  if (!m || !source) {
    Graphics::Blit(source, destination);
    return;
  }
  m->SetVector("_ScreenResolution",
               Vector4(static_cast<float>(source->width()), static_cast<float>(source->height()), 0.0f, 0.0f));
  Graphics::Blit(source, destination, m);
}

// ---- Tintora_Color_Switching ---------------------------------------------------------------

void Tintora_Color_Switching::OnEnable() { FindShader("Tintora/DreamColor"); }

void Tintora_Color_Switching::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!shader || !shader->isSupported() || !source) {
    Graphics::Blit(source, destination);
    return;
  }
  const auto& m = material();
  // The two flags select shader variants. A Strength of 0 turns both off, 0.5 turns both on, and 1
  // leaves only the fade.
  twist_on = Strength != 0.0f && Strength != 1.0f;
  if (twist_on) {
    m->EnableKeyword("TWIST_ON");
  } else {
    m->DisableKeyword("TWIST_ON");
  }
  fade_on = Strength != 0.0f;
  if (fade_on) {
    m->EnableKeyword("FADE_ON");
  } else {
    m->DisableKeyword("FADE_ON");
  }
  TimeX += platform::Time::deltaTime();
  // Wrapping keeps the shader's clock small: 100.02 goes on as 0.02.
  if (TimeX > 100.0f) TimeX -= 100.0f;
  m->SetFloat("_TimeX", TimeX);
  m->SetTexture("_MaskTex", MaskTex.Get());
  m->SetFloat("_Strength", Strength);
  m->SetVector("_ScreenResolution",
               Vector4(static_cast<float>(source->width()), static_cast<float>(source->height()), 0.0f, 0.0f));
  Graphics::Blit(source, destination, m);
}

// Values are applied as they are read, so a failure on MaskTex leaves the new Strength and TimeX
// in place. An empty path keeps the current texture, while a path that does not load is an error.
bool Tintora_Color_Switching::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view T = "Tintora_Color_Switching";
  if (!f::CheckNames(fields, {"MaskTex", "Strength", "TimeX"}, T, error) ||
      !f::Read(fields, T, "Strength", Strength, error) || !f::Read(fields, T, "TimeX", TimeX, error)) {
    return false;
  }
  std::string path;
  if (!f::Read(fields, T, "MaskTex", path, error)) return false;
  if (!path.empty()) {
    MaskTex = platform::Resources::Load<platform::Texture2D>(path).Get();
    if (!MaskTex) {
      error = "Tintora_Color_Switching.MaskTex: no texture \"" + path + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace fv
