/*
 * Gives the camera effects a lazily built material and a start-up check tied to one shared running
 * count. A subclass finds its shader when enabled, the check then either counts the effect or
 * switches it off, and the disable and destroy hooks return the count.
 */
#include "presentation/effects/post_effects_base.h"

#include <algorithm>

#include "app/hub/logic_context.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"

namespace fv::RErived::tools {

int PostEffectsBase::s_RuningCounter = 0;

const std::shared_ptr<platform::Material>& PostEffectsBase::material() {
  if (!m_Material) {
    m_Material = std::make_shared<platform::Material>(shader);
    m_Material->set_name("PostEffect " + (shader ? shader->name() : std::string()));
  }
  return m_Material;
}

void PostEffectsBase::FindShader(const char* name) { shader = platform::Shader::Find(name); }

// An effect that fails here is switched off uncounted. On a legacy device counts of 0 and 1 still
// admit an effect, so the third is refused.
void PostEffectsBase::CheckResources() {
  if (!FeatureContext::supportsImageEffects || !shader || !shader->isSupported()) {
    set_enabled(false);
    return;
  }
  if (!FeatureContext::LegacyDevice || s_RuningCounter < 2) {
    ++s_RuningCounter;
    m_Counted = true;
    return;
  }
  set_enabled(false);
}

void PostEffectsBase::GiveBackCount() {
  if (!m_Counted) return;
  // Clearing the mark first makes a second call do nothing, as when OnDestroy follows OnDisable.
  m_Counted = false;
  s_RuningCounter = std::max(0, s_RuningCounter - 1);
}

void PostEffectsBase::DisableStep() {
  // Still enabled here means the object went inactive or the effect is being destroyed.
  if (enabled()) GiveBackCount();
  m_Material.reset();
}

void PostEffectsBase::OnDestroy() { GiveBackCount(); }

bool ScreenFraction(const platform::Camera* camera, const platform::Vector3& world, platform::Vector2& out) {
  const int w = platform::Screen::width();
  const int h = platform::Screen::height();
  if (!camera || w <= 0 || h <= 0) return false;
  const platform::Vector3 p = camera->WorldToScreenPoint(world);
  // On a 1920 x 1080 screen the point (960, 270) becomes (0.5, 0.25).
  out = platform::Vector2(p.x / static_cast<float>(w), p.y / static_cast<float>(h));
  return true;
}

void PlainCopy(platform::RenderTexture* source, platform::RenderTexture* destination) {
  platform::Graphics::Blit(source, destination);
}

}  // namespace fv::RErived::tools
