#pragma once
// The game's buttons: `ButtonComponent` (a toolkit button with a grey disabled look through
// its own "UI/Button" material and a press highlight) and `NonRectangularButtonImage` (an
// image whose touch area is the 2D polygon collider of its object). The highlight colour
// property is "_HighLight", for the test whether a material has it and for the tween alike.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/color.h"
#include "platform/render/material.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"

namespace fv::platform {
class Animator;
class PolygonCollider2D;
}  // namespace fv::platform

namespace fv {
namespace CorvinaGame {

class ButtonComponent : public platform::Button {
 public:
  static constexpr const char* kShaderName = "UI/Button";
  static constexpr const char* kControllerName = "Prefab/Buildin/Animator/Button.controller";
  static constexpr const char* kHighlightProperty = "_HighLight";
  static constexpr float kHighlightIn = 1.0f / 15.0f;
  static constexpr float kHighlightOut = 7.0f / 30.0f;

  ButtonComponent() = default;
  ButtonComponent(const ButtonComponent& other);

  // Grey ("_Gray" 1) when not interactable, plain (0) when interactable, on every gathered
  // graphic's material.
  void SetButtonGray(bool _interactable);
  bool Interactable() const { return interactable(); }
  void set_Interactable(bool value);
  void OnPointerDown(platform::PointerEventData& eventData) override;
  void OnPointerUp(platform::PointerEventData& eventData) override;

  platform::Color highLightColor{0.08f, 0.08f, 0.08f, 1};
  bool keepTransation = false;
  const std::shared_ptr<platform::Material>& buttonMaterial() const { return m_Material; }

  // Fields: the button's, "keepTransation".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ButtonComponent>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  void Init();
  void OnPressed();
  void OnNormal();
  void Highlight(const platform::Color& to, float duration);
  std::shared_ptr<platform::Material> m_Material;
  std::vector<platform::Ref<platform::Graphic>> m_Graphics;
  bool m_Gathered = false;
  platform::Ref<platform::Animator> m_Animator;
};

}  // namespace CorvinaGame

class NonRectangularButtonImage : public platform::Image {
 public:
  // The touch is taken when the polygon collider of the object contains the screen point
  // projected onto the image's plane. Without a collider the image's own rectangle decides
  // (one warning).
  bool IsRaycastLocationValid(const platform::Vector2& screenPoint, const platform::Camera* eventCamera) override;
  platform::PolygonCollider2D* Polygon();
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<NonRectangularButtonImage>(); }

 private:
  platform::Ref<platform::PolygonCollider2D> m_Area;
  bool m_Warned = false;
};

}  // namespace fv
