/*
 * Changes how models and particles are drawn, through four independent components. The redraw
 * component pairs enable with disable, so that what it adds to a camera is taken from that same
 * camera. The shader swap is a single pass over the particles, while the texture scroll prepares
 * its offsets in Start and then writes them from the game clock. The fade is a small state
 * machine: a fade call stores the range and prepares the materials, Update moves the alpha, and
 * the end step resets the state before calling back.
 */
#include "presentation/effects/model_effects.h"

#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "app/logging/x_debug.h"
#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/render/material_assets.h"
#include "platform/render/particle_system.h"

namespace fv {

using platform::Material;
using platform::Renderer;

// ---- RenderAfterPostEffect -----------------------------------------------------------------

void RenderAfterPostEffect::OnEnable() {
  // A copy arrives with the original's lists; it builds its own.
  renders.clear();
  // Only the pointers are dropped. In a copy they are shared with the original, so calling Clear
  // on the buffers themselves would empty what the original still draws.
  buffers.clear();
  m_Camera = nullptr;
  for (platform::SkinnedMeshRenderer* r : sceneObject().GetComponentsInChildren<platform::SkinnedMeshRenderer>()) {
    renders.emplace_back(r);
  }
  if (renders.empty()) return;
  platform::Camera* cam = platform::Camera::main();
  // Without a camera, buffers stays empty and m_Camera null, so the later OnDisable has nothing to
  // undo.
  if (!cam) {
    platform::Console::Warning("RenderAfterPostEffect: no main camera, " + sceneObject().name() +
                               " is not drawn after the image effects");
    return;
  }
  // Remembered because the main camera may be a different one by the time OnDisable runs.
  m_Camera = cam;
  for (const auto& r : renders) {
    auto buffer = std::make_shared<platform::CommandBuffer>();
    buffer->set_name("RenderAfterPostEffect " + r->sceneObject().name());
    buffer->ClearRenderTarget(true, false, platform::Color::black());
    buffer->DrawRenderer(r.Get(), r->material());
    cam->AddCommandBuffer(platform::CameraEvent::AfterImageEffectsOpaque, buffer);
    buffers.push_back(std::move(buffer));
  }
}

// The buffers are emptied and dropped even when the camera is already gone. The renders list stays
// filled until the next OnEnable rebuilds it.
void RenderAfterPostEffect::OnDisable() {
  platform::Camera* cam = m_Camera.Get();
  for (const auto& buffer : buffers) {
    if (cam) cam->RemoveCommandBuffer(platform::CameraEvent::AfterImageEffectsOpaque, buffer);
    buffer->Clear();
  }
  buffers.clear();
  m_Camera = nullptr;
}

// ---- RTAdditiveShader ----------------------------------------------------------------------

void RTAdditiveShader::Start() {
  auto swap = platform::Shader::Find("FernVale/Mobile/Particles/AdditiveEx");
  if (!swap) return;
  for (platform::ParticleSystem* ps : sceneObject().GetComponentsInChildren<platform::ParticleSystem>()) {
    // With nested particle systems the same renderer can come up more than once. The name test
    // below lets a repeat visit pass without effect once the shader has been replaced by one of
    // another name.
    for (Renderer* r : ps->sceneObject().GetComponentsInChildren<Renderer>()) {
      // Caught per renderer, so that one failing material is logged and the rest are still
      // swapped.
      try {
        const std::shared_ptr<Material> m = r->material();
        if (m && m->shader() && m->shader()->name() == "Mobile/Particles/Additive") m->set_shader(swap);
      } catch (const std::exception& e) {
        XDebug::LogException(e);
      }
    }
  }
}

// ---- UVScroll ------------------------------------------------------------------------------

void UVScroll::Start() {
  offsetsX.assign(materials.size(), 0.0f);
  offsets.assign(materials.size(), platform::Vector2(0.0f, 0.0f));
  for (std::size_t i = 0; i < materials.size(); ++i) {
    // Keeps the horizontal offset the material came with; Update changes only y, and a missing
    // material keeps 0.
    if (materials[i]) offsets[i].x = materials[i]->mainTextureOffset().x;
  }
  if (speedsY.size() < materials.size()) {
    platform::Console::Warning("UVScroll on " + sceneObject().name() + ": " + std::to_string(materials.size()) +
                               " materials but " + std::to_string(speedsY.size()) + " speeds; the rest stay still");
  }
}

void UVScroll::Update() {
  // The offset is computed from total time instead of being added up, so it does not depend on the
  // frame rate: at 10 seconds a speed of 0.5 gives 5.0.
  const auto t = static_cast<float>(platform::Time::time());
  // The shortest list sets the limit. offsets gets its size in Start, so materials appended later
  // are not scrolled until Start runs again.
  const std::size_t n = std::min({materials.size(), speedsY.size(), offsets.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (!materials[i]) continue;
    offsets[i].y = t * speedsY[i];
    materials[i]->set_mainTextureOffset(offsets[i]);
  }
}

// Field names are checked before anything is changed. After that nothing is rolled back: an error
// part way through a list leaves the entries read before it. A field that is absent leaves its
// list as it was.
bool UVScroll::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!fields.is_object()) {
    error = "UVScroll fields must be an object";
    return false;
  }
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (it.key() != "materials" && it.key() != "speedsY") {
      error = "UVScroll has no field \"" + it.key() + "\"";
      return false;
    }
  }
  if (auto it = fields.find("materials"); it != fields.end()) {
    if (!it->is_array()) {
      error = "UVScroll.materials must be a list of material resource paths";
      return false;
    }
    materials.clear();
    for (const auto& path : *it) {
      if (!path.is_string()) {
        error = "UVScroll.materials must be a list of material resource paths";
        return false;
      }
      platform::Ref<platform::MaterialAsset> asset = platform::Resources::Load<platform::MaterialAsset>(path.get<std::string>());
      if (!asset) {
        error = "UVScroll.materials: no material \"" + path.get<std::string>() + "\"";
        return false;
      }
      materials.push_back(asset->material());
    }
  }
  if (auto it = fields.find("speedsY"); it != fields.end()) {
    if (!it->is_array()) {
      error = "UVScroll.speedsY must be a list of numbers";
      return false;
    }
    speedsY.clear();
    for (const auto& v : *it) {
      if (!v.is_number() || !std::isfinite(v.get<double>())) {
        error = "UVScroll.speedsY must be a list of numbers";
        return false;
      }
      speedsY.push_back(v.get<float>());
    }
  }
  return true;
}

// ---- FbxTransparency -----------------------------------------------------------------------

int FbxTransparency::AlphaPropertyId = 0;

void FbxTransparency::Start() { AlphaPropertyId = platform::Shader::PropertyToID("_Alpha"); }

// Fetches the renderer's materials anew for each fade and puts them at startAlpha, which Begin
// must therefore have set first. Without a renderer it returns and leaves mats as it was.
void FbxTransparency::SetTranspacencyShader() {
  // A fade can begin before Start has run; 0 stands for an id not looked up yet.
  if (!AlphaPropertyId) AlphaPropertyId = platform::Shader::PropertyToID("_Alpha");
  if (!meshRenderer) meshRenderer = GetComponent<Renderer>();
  Renderer* r = meshRenderer.Get();
  if (!r) return;
  mats = r->materials();
  auto transparency = platform::Shader::Find(TransparencyShaderName);
  for (const auto& m : mats) {
    if (!m) continue;
    // A material that already has the alpha property keeps its own shader; the others are switched
    // if the transparency shader was found.
    if (!m->HasProperty(AlphaPropertyId) && transparency &&
        (!m->shader() || m->shader()->name() != TransparencyShaderName)) {
      m->set_shader(transparency);
    }
    m->SetFloat(AlphaPropertyId, startAlpha);
  }
}

// Starting a fade while another is running replaces it, and the earlier callback is dropped
// without being called.
void FbxTransparency::Begin(float duration, platform::ACTION finishCallback, float from, float to) {
  callback = std::move(finishCallback);
  timePassed = 0.0f;
  totalDuration = duration;
  startAlpha = from;
  endAlpha = to;
  started = true;
  SetTranspacencyShader();
}

void FbxTransparency::FadeIn(float duration, platform::ACTION finishCallback) {
  Begin(duration, std::move(finishCallback), 0.0f, 1.0f);
  // Must follow Begin, which is what fills meshRenderer. The renderer stays hidden until a fade
  // step in Update switches it on again.
  if (Renderer* r = meshRenderer.Get()) r->set_enabled(false);
}

void FbxTransparency::FadeOut(float duration, platform::ACTION finishCallback) {
  Begin(duration, std::move(finishCallback), 1.0f, 0.0f);
}

void FbxTransparency::Reset() {
  callback = nullptr;
  startAlpha = 0.0f;
  endAlpha = 0.0f;
  timePassed = 0.0f;
  totalDuration = 0.0f;
  started = false;
}

void FbxTransparency::Update() {
  if (!started) return;
  // Written as "not before the end" so a NaN duration ends at once instead of never.
  if (!(timePassed < totalDuration)) {
    for (const auto& m : mats) {
      if (m) m->SetFloat(AlphaPropertyId, 1.0f);
    }
    // Copied first because Reset clears the member. Reset in turn comes before the call, so a fade
    // started inside the callback is not wiped.
    platform::ACTION cb = callback;
    // Read before Reset, which sets endAlpha to 0; read afterwards, a finished fade-in would also
    // deactivate the object.
    const bool hide = endAlpha == 0.0f;
    Reset();
    if (cb) cb();
    // The callback may have destroyed or detached this component, so both are checked before the
    // scene object is touched.
    if (hide && !IsDestroyed() && attached()) sceneObject().SetActive(false);
    return;
  }
  Renderer* r = meshRenderer.Get();
  if (r && !r->enabled()) r->set_enabled(true);
  // Linear blend: a fade-out of 2 seconds at 0.5 seconds gives 1 + 0.25 * (0 - 1) = 0.75.
  const float alpha = startAlpha + (timePassed / totalDuration) * (endAlpha - startAlpha);
  for (const auto& m : mats) {
    if (m) m->SetFloat(AlphaPropertyId, alpha);
  }
  // Added after the alpha is written, so the first step shows exactly startAlpha.
  timePassed += platform::Time::deltaTime();
}

}  // namespace fv
