/*
 * Buttons keep their look through materials: Init runs from Awake, or from the first SetButtonGray
 * if that comes earlier, and collects the child graphics and the animator. Grey state and press
 * highlight then go through that one list, the first as a material value written at once, the
 * second as a colour tween. The image class is independent of this and decides by a polygon
 * whether a touch counts.
 */
#include "presentation/controls/buttons.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "app/logging/x_debug.h"
#include "engine/bundles/asset_loader_util.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_shortcuts.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"

namespace fv {
namespace CorvinaGame {

using platform::Color;
using platform::Graphic;

// Copies just the base button and the two settings. Material, graphics and the gathered flag start
// empty, so a clone's Init collects its own children instead of pointing at those of the source.
ButtonComponent::ButtonComponent(const ButtonComponent& other)
    : Button(other), highLightColor(other.highLightColor), keepTransation(other.keepTransation) {}

void ButtonComponent::Awake() {
  Button::Awake();
  Init();
  platform::Navigation navigation = this->navigation();
  navigation.mode = platform::Navigation::Mode::None;
  set_navigation(navigation);
}

void ButtonComponent::Init() {
  // Both a missing shader and a failed construction end in the log with m_Material null; the rest
  // of Init still runs and the graphics keep the materials they have.
  if (!m_Material) {
    std::shared_ptr<platform::Shader> shader = platform::Shader::Find(kShaderName);
    if (!shader) XDebug::LogError("Shader:" + sceneObject().name());
    try {
      if (!shader) throw std::runtime_error(std::string("shader '") + kShaderName + "' not found");
      m_Material = std::make_shared<platform::Material>(std::move(shader));
    } catch (const std::exception& e) {
      XDebug::LogException("ButtonComponent:" + std::string(e.what()));
    }
  }
  if (!m_Gathered) {
    // Must be set before the SetButtonGray call at the end: that method calls Init while the flag
    // is false, and the two would recurse without end.
    m_Gathered = true;
    for (Graphic* g : sceneObject().GetComponentsInChildren<Graphic>(true)) {
      m_Graphics.emplace_back(g);
      // Replaces just the default interface material, so a graphic with a material of its own
      // keeps it.
      if (m_Material && g->material() == platform::Material::defaultInterfaceMaterial()) g->set_material(m_Material);
    }
    m_Animator = GetComponent<platform::Animator>();
    // keepTransation stops the button from adding an animator, but one already on the object is
    // still used below.
    if (!m_Animator && !keepTransation) {
      auto* animator = sceneObject().AddComponent<platform::Animator>();
      m_Animator = animator;
      // The cast gives null for an absent asset as well as for one of another type; the new
      // animator then stays without a controller.
      auto* controller = dynamic_cast<platform::RuntimeAnimatorController*>(AssetLoaderUtil::GetAsset(kControllerName));
      if (!controller) {
        platform::Console::Info("Button animator controller not loaded!");
      } else {
        animator->set_runtimeAnimatorController(controller);
      }
    }
    if (platform::Animator* animator = m_Animator.Get()) {
      platform::RuntimeAnimatorController* controller = animator->runtimeAnimatorController();
      // Matches by controller name, so an animator that was already there with another controller
      // leaves the transition mode unchanged.
      if (controller && controller->name() == "Button") set_transition(Transition::Animation);
    }
  }
  SetButtonGray(interactable());
}

void ButtonComponent::SetButtonGray(bool _interactable) {
  if (!m_Gathered) Init();
  for (const auto& ref : m_Graphics) {
    Graphic* g = ref.Get();
    if (!g) continue;
    std::shared_ptr<platform::Material> m = g->material();
    if (m) m->SetFloat("_Gray", _interactable ? 0.0f : 1.0f);
  }
}

// Changes state and grey look together; set_interactable alone does not call SetButtonGray here.
void ButtonComponent::set_Interactable(bool value) {
  set_interactable(value);
  SetButtonGray(value);
}

void ButtonComponent::Highlight(const Color& to, float duration) {
  for (const auto& ref : m_Graphics) {
    Graphic* g = ref.Get();
    if (!g) continue;
    std::shared_ptr<platform::Material> m = g->materialForRendering();
    // Graphics whose material lacks the property are passed over, so children with custom shaders
    // show no highlight.
    if (!m || !m->HasProperty(kHighlightProperty)) continue;
    platform::TweenColor(m, to, kHighlightProperty, duration);
  }
}

// Pressing takes 1/15 s (about 0.07 s) and releasing 7/30 s (about 0.23 s), back to black with
// alpha 1.
void ButtonComponent::OnPressed() { Highlight(highLightColor, kHighlightIn); }
void ButtonComponent::OnNormal() { Highlight(Color(0, 0, 0, 1), kHighlightOut); }

void ButtonComponent::OnPointerDown(platform::PointerEventData& eventData) {
  Button::OnPointerDown(eventData);
  if (interactable()) OnPressed();
}

void ButtonComponent::OnPointerUp(platform::PointerEventData& eventData) {
  Button::OnPointerUp(eventData);
  if (interactable()) OnNormal();
}

bool ButtonComponent::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // Works on a copy so that the button's own key can be removed before the base class reads the
  // rest; the caller's object is unchanged.
  nlohmann::json rest = fields;
  if (auto it = rest.find("keepTransation"); it != rest.end()) {
    if (!platform::ReadBool(*it, "ButtonComponent.keepTransation", keepTransation, error)) return false;
    rest.erase("keepTransation");
  }
  return Button::ApplyFields(rest, error);
}

void ButtonComponent::VisitReferences(platform::ReferenceVisitor& fields) {
  Button::VisitReferences(fields);
  fields(m_Graphics, m_Animator);
}

}  // namespace CorvinaGame

// Looks the collider up again while none is held, so one added later is found on the next touch.
platform::PolygonCollider2D* NonRectangularButtonImage::Polygon() {
  if (!m_Area) m_Area = GetComponent<platform::PolygonCollider2D>();
  return m_Area.Get();
}

bool NonRectangularButtonImage::IsRaycastLocationValid(const platform::Vector2& screenPoint,
                                                       const platform::Camera* eventCamera) {
  platform::PolygonCollider2D* polygon = Polygon();
  if (!polygon) {
    if (!m_Warned) {
      platform::Console::Warning("NonRectangularButtonImage '" + sceneObject().name() +
                                 "' has no polygon collider; its rectangle takes the touches");
      m_Warned = true;
    }
    return Image::IsRaycastLocationValid(screenPoint, eventCamera);
  }
  platform::Vector3 world;
  if (!platform::RectTransformUtility::ScreenPointToWorldPointInRectangle(*rectTransform(), screenPoint, eventCamera,
                                                                         world)) {
    // No point on the image's plane means no touch.
    return false;
  }
  return polygon->OverlapPoint(platform::Vector2(world.x, world.y));
}

}  // namespace fv
