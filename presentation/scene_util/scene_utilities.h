#pragma once
// Small components that content places on scene and interface objects: particles that wrap
// around a viewport rectangle (`ParticleMove`), colliders that follow visibility
// (`ColliderSetter`), constant rotation (`RotationController`), camera-facing objects
// (`Billboard`), sprites shown at a fixed pixel size (`SpriteRendererAutoSize`), the canvas
// scaler set for the 1280 × 720 design (`CanvasAutoScale`), an invisible touch catcher
// (`EmptyImage`), the reward row (`RewardContainer`), and the curve asset (`CurveAsset`).
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/assets/settings_asset.h"
#include "platform/core/component.h"
#include "platform/math/hermite_curve.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"

namespace fv::platform {
class Camera;
class CanvasScaler;
class Collider;
class LuaEnv;
class Sprite;
}  // namespace fv::platform

namespace fv {

class ParticleMove : public platform::Component {
 public:
  // Moves the live particles that left `viewRect` (by more than 0.01) to the other side.
  void Wrap();

  platform::Vector2 boarder;  // kept for content and scripts; nothing reads it
  platform::Ref<platform::Camera> cam;
  platform::Rect viewRect{0, 0, 1, 1};
  int maxParCount() const { return static_cast<int>(m_Particles.size()); }

  // Fields: "viewRect" ([x, y, w, h]), "cam" (path of the camera's object).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Start() override;
  void Update() override { Wrap(); }

 private:
  platform::Ref<platform::ParticleSystem> m_System;
  std::vector<platform::Particle> m_Particles;
  std::string m_CamPath;
};

class ColliderSetter : public platform::Component, public platform::RenderEvents {
 public:
  void SetColliderEnable(bool enable);
  void SetName(const std::string& name);
  platform::Vector3 GetBoundsTop();
  platform::Vector3 GetCenter();
  platform::Vector3 GetExtents();

  void OnBecameVisible() override;
  void OnBecameInvisible() override;

  bool m_ColliderEnable = true;
  bool m_Visible = true;
  bool m_Render = true;
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  void Apply();
  // The first collider's world bounds, measured while it is enabled.
  bool Measure(platform::Bounds& bounds);
  std::vector<platform::Ref<platform::Collider>> m_Colliders;
};

class RotationController : public platform::Component {
 public:
  float speedX = 20, speedY = 30, speedZ = 40;  // degrees per second
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 protected:
  void Update() override;
};

class Billboard : public platform::Component {
 public:
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  platform::Ref<platform::Transform> m_Cam;
};

namespace CorvinaGame {

class SpriteRendererAutoSize : public platform::Component {
 public:
  // Sets the sprite and scales the object so the sprite covers `ExpectSize` pixels at 100
  // pixels per unit. A sprite without size keeps scale 1.
  void SetSprite(platform::Sprite* sp);
  platform::Vector2 ExpectSize{75, 75};
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 private:
  platform::Ref<platform::SpriteRenderer> m_Sr;
};

class RewardContainer : public platform::Component {
 public:
  void AddItem(platform::SceneObject* item);
  void SetSpacing(float value);
  // Disables every content size fitter and layout group under the target (a scene object or
  // a component's), inactive ones included; anything else does nothing.
  static void DisableLayout(platform::Object* target);
};

}  // namespace CorvinaGame

class CanvasAutoScale : public platform::Component {
 public:
  static constexpr float DesignWidth = 1280;
  static constexpr float DesignHeight = 720;
  // 1 (match height) when the screen is narrower than 16:9, else 0; a screen without width
  // matches width.
  static float MatchFor(int width, int height);

 protected:
  void Awake() override;
};

class EmptyImage : public platform::MaskableGraphic {
 public:
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<EmptyImage>(); }
  bool ApplyFields(const nlohmann::json& fields, std::string& error) { return ApplyGraphicFields(fields, error); }

 protected:
  void OnPopulateMesh(platform::VertexHelper& vh) override { vh.Clear(); }
};

// A settings asset holding one curve: {"class": "CurveAsset", "fields": {"curve": {...}}}.
class CurveAsset : public platform::SettingsAsset {
 public:
  CurveAsset(const platform::SettingsAsset& source, platform::HermiteCurve curve);
  // The curve asset of a loaded settings asset; null with `error` for another class or a bad
  // curve.
  static std::unique_ptr<CurveAsset> FromSettings(const platform::SettingsAsset& asset, std::string& error);

  platform::HermiteCurve curve;
};

void RegisterSceneUtilityComponents();
void BindSceneUtilities(platform::LuaEnv& env);

}  // namespace fv
