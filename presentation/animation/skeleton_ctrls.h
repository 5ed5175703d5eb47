#pragma once
// Controllers of the skeletal animation runtime for scripts:
// - `SkeletonAnimationCtrl` drives a world skeleton: frozen (time scale 0) until `Play`,
//   a one-shot finish callback (cleared before it runs), a still frame at a time
//   (`SetAnimation`), the float and colour properties of the renderer's own material
//   (a colour fade eases a tenth of the way per frame, `frameCount` frames, then lands
//   exactly; fades running together share the one frame counter), sorting layer and order.
// - `SkeletonGraphicCtrl` drives an interface skeleton; its finish callback stays set.
// - `CartoonCtrl` plays the intro cartoon "idle_1", "idle_1to2", "idle_2" on an interface
//   skeleton rendered off screen ("CameraRT", "CanvasRT", layer "RT") and shown through the
//   camera effects' dissolve wipe; the third play dissolves it away and a play once "idle_2"
//   has started does nothing. Destroying it tears the off-screen set and the wipe down.
// - `SpineRandomDelay` (content only) hides its skeleton for a random delay of scaled time
//   between `min` and `max` when first enabled, re-hiding it every frame meanwhile; without
//   skeleton data it stays hidden.
// A controller without its skeleton component on its object warns once when it wakes; its
// members then do nothing (`GetMaterialFloat` gives 0). Animation names the skeleton lacks
// are reported as error lines, never thrown to a script.
//
// Content: the four are "SkeletonAnimationCtrl", "SkeletonGraphicCtrl", "CartoonCtrl" (no
// fields) and "SpineRandomDelay" ("min", "max"). Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/assets/asset.h"
#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/skeleton.h"

namespace fv::platform {
class LuaEnv;
}  // namespace fv::platform

namespace fv::CorvinaGame {

class SkeletonAnimationCtrl : public platform::Component {
 public:
  SkeletonAnimationCtrl() = default;
  // A copy keeps the handles (pointed into the copy) and none of the playing state.
  SkeletonAnimationCtrl(const SkeletonAnimationCtrl& other);
  void Play(std::string_view animationName, bool loop, platform::ACTION finished);
  void SetAnimation(std::string_view animationName, float time, platform::ACTION finished);
  void SetTimeScale(float scale);
  void SetFinishCallback(platform::ACTION _finishCallback) { onFinished = std::move(_finishCallback); }
  void SetMaterialFloat(std::string_view filedName, float value);
  float GetMaterialFloat(std::string_view filedName);
  void SetMaterialColor(std::string_view filedName, const platform::Color& color, int frameCount);
  void SetSortingLayer(std::string_view sortingLayerName);
  void SetSortingOrder(int order);

  platform::SkeletonAnimation* animation() const { return _animation.Get(); }
  int colorFrame = 0;
  platform::ACTION onFinished;

  std::unique_ptr<platform::Component> Clone() const override;
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static platform::Routine ColorFade(SkeletonAnimationCtrl* self, std::string name, platform::Color target);
  platform::Renderer* Renderer();
  void Finished();

  platform::Ref<platform::SkeletonAnimation> _animation;
  platform::Ref<platform::Renderer> _renderer;
  std::shared_ptr<platform::AnimationState> m_Subscribed;
  int m_CompleteId = 0;
};

class SkeletonGraphicCtrl : public platform::Component {
 public:
  SkeletonGraphicCtrl() = default;
  SkeletonGraphicCtrl(const SkeletonGraphicCtrl& other);
  void SetAnimation(std::string_view animName, platform::ACTION finishedCallback);
  void SetTimeScale(float ts);

  platform::SkeletonGraphic* graphic() const { return skGraphic.Get(); }
  platform::ACTION onFinished;

  std::unique_ptr<platform::Component> Clone() const override;
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Ref<platform::SkeletonGraphic> skGraphic;
  std::shared_ptr<platform::AnimationState> m_Subscribed;
  int m_CompleteId = 0;
};

// How the cartoon reaches the camera effects' dissolve wipe: adding it over the main
// camera for a texture (null when it cannot), removing it, whether it is between its ends,
// and sending it back (it then removes itself). Set once at start-up.
struct CartoonWipeHooks {
  std::function<platform::Component*(platform::RenderTexture* texture)> add;
  std::function<void()> remove;
  std::function<bool(platform::Component& wipe)> isInAnimation;
  std::function<void(platform::Component& wipe)> revert;
};

class CartoonCtrl : public platform::Component {
 public:
  CartoonCtrl();
  CartoonCtrl(const CartoonCtrl& other);

  void Play(platform::ACTION finished);
  // The first or the last step was the one started last.
  bool IsLoop() const;

  static void SetWipeHooks(CartoonWipeHooks hooks);

  platform::ACTION onFinished;
  int _idx = 0;
  const std::vector<std::string> _anims{"idle_1", "idle_1to2", "idle_2"};
  platform::Rect _rc;

  platform::Camera* camera() const { return _camera.Get(); }
  platform::Canvas* canvas() const { return _canvas.Get(); }
  platform::RenderTexture* renderTexture() const { return _rt.Get(); }
  platform::Component* effect() const { return _effect.Get(); }

  std::unique_ptr<platform::Component> Clone() const override;
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildOffScreen();

  platform::Ref<platform::SkeletonGraphic> _graphic;
  std::shared_ptr<platform::AnimationState> _state;
  platform::Ref<platform::Camera> _camera;
  platform::Ref<platform::Canvas> _canvas;
  platform::StrongRef<platform::RenderTexture> _rt;
  platform::Ref<platform::Component> _effect;
  int m_CompleteId = 0;
};

void BindSkeletonControllers(platform::LuaEnv& env);

}  // namespace fv::CorvinaGame

namespace fv {

class SpineRandomDelay : public platform::Component {
 public:
  float min = 0.0f;
  float max = 2.0f;
  float delay = 0.0f;
  bool visible = true;

  platform::Component* mono() const { return m_Mono.Get(); }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<SpineRandomDelay>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  static platform::Routine Reveal(SpineRandomDelay* self);

  platform::Ref<platform::Component> m_Mono;
};

}  // namespace fv
