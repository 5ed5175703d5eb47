#pragma once
// A world for the camera effects: a runtime on the virtual clock, a 1080 × 1920 screen, the
// effect shaders registered, a main camera at (0, 0, -10) looking along +z, a fresh pool of
// temporaries and an empty draw log. The device flags and the running count start clean.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/hub/logic_context.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "presentation/effects/post_effects_base.h"

namespace fv::test {

inline const std::vector<std::string>& EffectShaderNames() {
  static const std::vector<std::string> names{
      "Hidden/CircleWipe",   "Hidden/CircleWipeCircle", "Hidden/DissolveWipe", "FernVale/Dream",
      "FernVale/GaussianBlur", "Hidden/ActorSpot",      "Hidden/ActorSpotColor", "FernVale/GrayEffect",
      "FernVale/Distort",    "FernVale/ScreenMask",     "Tintora/Color_Sepia", "Tintora/DreamColor",
      "FernVale/FbxTransparency", "FernVale/Mobile/Particles/AdditiveEx", "Mobile/Particles/Additive"};
  return names;
}

// The draw log's entries of the last frame.
inline std::vector<platform::DrawLogEntry> LastFrameDraws() {
  std::vector<platform::DrawLogEntry> out;
  for (const auto& e : platform::DrawLog::entries()) {
    if (e.frame == platform::Time::frameCount()) out.push_back(e);
  }
  return out;
}

// The last frame's draws through `material`.
inline std::vector<platform::DrawLogEntry> DrawsThrough(const std::shared_ptr<platform::Material>& material) {
  std::vector<platform::DrawLogEntry> out;
  for (const auto& e : LastFrameDraws()) {
    if (material && e.material == material) out.push_back(e);
  }
  return out;
}

class EffectsFixture : public ::testing::Test {
 protected:
  explicit EffectsFixture(double frameSeconds = 0.25) : m_Frame(frameSeconds) {}

  void SetUp() override {
    platform::Console::SetEcho(false);
    runtime = std::make_unique<platform::Runtime>(platform::RuntimeOptions{.frameSeconds = m_Frame});
    platform::Screen::SetResolution(1080, 1920);
    platform::RenderTexture::ResetPool();
    platform::DrawLog::Clear();
    platform::RegisterRenderComponentTypes();
    for (const std::string& name : EffectShaderNames()) platform::ShaderRegistry::Register(name);
    platform::Shader::Find("FernVale/Dream")->set_passCount(2);
    FeatureContext::supportsImageEffects = true;
    FeatureContext::LegacyDevice = false;
    RErived::tools::PostEffectsBase::s_RuningCounter = 0;
    cameraObject = platform::SceneObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    cameraObject->transform().set_position({0, 0, -10});
    camera = cameraObject->AddComponent<platform::Camera>();
  }

  void TearDown() override {
    runtime.reset();
    platform::RenderTexture::ResetPool();
    platform::DrawLog::Clear();
    platform::ShaderRegistry::Reset();
    platform::Screen::ResetToDefaults();
    FeatureContext::supportsImageEffects = true;
    FeatureContext::LegacyDevice = false;
    RErived::tools::PostEffectsBase::s_RuningCounter = 0;
  }

  // Steps frames, checking after each that every temporary went back (but `kept`, those an
  // effect holds across frames on purpose).
  void Step(int frames = 1, int kept = 0) {
    for (int i = 0; i < frames; ++i) {
      runtime->Step();
      ASSERT_EQ(platform::RenderTexture::temporaryCount(), kept) << "frame " << platform::Time::frameCount();
    }
  }

  static std::vector<platform::DrawLogEntry> LastFrame() { return LastFrameDraws(); }
  static std::vector<platform::DrawLogEntry> DrawsWith(const std::shared_ptr<platform::Material>& material) {
    return DrawsThrough(material);
  }

  platform::ConsoleCapture console;
  std::unique_ptr<platform::Runtime> runtime;
  platform::SceneObject* cameraObject = nullptr;
  platform::Camera* camera = nullptr;

 private:
  double m_Frame;
};

}  // namespace fv::test
