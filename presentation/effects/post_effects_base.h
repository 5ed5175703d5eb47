#pragma once
// The base of the full-screen camera effects: the effect's shader, the material made from it
// on first use, a progress accumulator, and the start-up check that decides whether the
// effect may run at all (device support, shader support, and on legacy devices at most two
// effects at once).
//
// The running count is kept per effect by a "counted" mark: the start-up check adds one and
// sets the mark; the count goes back exactly once, when a counted effect's object is
// deactivated or the effect is destroyed. Switching an effect off by its own flag keeps its
// count (it still holds its place), but destroying it later gives that count back, so a
// switched-off effect never leaks a place. Main thread only.

#include <memory>

#include "platform/core/component.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace fv::platform {
class Camera;
}

namespace fv::RErived::tools {

class PostEffectsBase : public platform::Component, public platform::RenderEvents {
 public:
  // Effects counted as running; shared by every effect class.
  static int s_RuningCounter;

  std::shared_ptr<platform::Shader> shader;
  std::shared_ptr<platform::Material> m_Material;
  float m_TimeAcc = 0.0f;

  // Made from `shader` on first use; kept until the disable step.
  const std::shared_ptr<platform::Material>& material();
  // Whether the start-up check counted this effect and the count has not gone back.
  bool counted() const { return m_Counted; }

  bool hasImageHook() const override { return true; }

 protected:
  PostEffectsBase() = default;
  // A copy starts uncounted and without a material.
  PostEffectsBase(const PostEffectsBase& other)
      : Component(other), RenderEvents(), shader(other.shader), m_TimeAcc(other.m_TimeAcc) {}

  // The engine's first-enable hook runs the start-up check.
  void Start() override { CheckResources(); }
  void OnDisable() override { DisableStep(); }
  void OnDestroy() override;

  virtual void CheckResources();
  virtual void DisableStep();
  // Finds `shader` by name (subclasses call it when enabled).
  void FindShader(const char* name);
  // Gives the count back when this effect holds one.
  void GiveBackCount();

 private:
  bool m_Counted = false;
};

// `world` as the camera's screen point divided by the screen's width and height; false (and
// `out` untouched) without a camera or on a 0-size screen.
bool ScreenFraction(const platform::Camera* camera, const platform::Vector3& world, platform::Vector2& out);

// Copies `source` into `destination` unchanged.
void PlainCopy(platform::RenderTexture* source, platform::RenderTexture* destination);

}  // namespace fv::RErived::tools
