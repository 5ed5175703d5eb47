/*
 * Adjusts panels at three different moments. The text box controller checks its text in each
 * update and switches alignment and fit modes, leaving the resizing to the size fitter. The width
 * clamp acts when the layout system calls it, on the rectangle fetched at enabling. The safe-area
 * component sets its anchors once at start, and again only when ApplySafeArea is called.
 */
#include "presentation/widgets/layout_fitters.h"

#include <nlohmann/json.hpp>

#include "app/extensions/extensions.h"
#include "app/scenes/game_util.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/ui_graphics.h"

namespace fv::CorvinaGame {

using platform::RectTransform;

namespace {
// Null when the object has a plain transform instead of a rectangle; the code that uses the result
// checks for that.
RectTransform* OwnRect(platform::Component& c) { return dynamic_cast<RectTransform*>(&c.transform()); }
}  // namespace

// ---- ContentSizeFitterCtrl -------------------------------------------------------------------

bool ContentSizeFitterCtrl::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"m_nMaxWidth"}, "ContentSizeFitterCtrl", error) &&
         platform::ReadOptional(fields, "m_nMaxWidth", "ContentSizeFitterCtrl", m_nMaxWidth, platform::ReadInt, error);
}

void ContentSizeFitterCtrl::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_sizeFilter, m_text);
}

void ContentSizeFitterCtrl::Start() {
  // Looked up only once, so a "Text" child added after the start is not picked up.
  platform::SceneObject* child = SceneObjectExtensions::GetChild(&sceneObject(), "Text");
  m_text = platform::Ref<platform::Text>(child ? child->GetComponent<platform::Text>() : nullptr);
  m_sizeFilter = platform::Ref<platform::ContentSizeFitter>(GetComponent<platform::ContentSizeFitter>());
  if (!m_text || !m_sizeFilter) {
    platform::Console::Warning("ContentSizeFitterCtrl on '" + sceneObject().GetPath() +
                               "': needs a child \"Text\" with a text and a content size fitter");
  }
}

void ContentSizeFitterCtrl::Update() {
  platform::Text* text = m_text.Get();
  platform::ContentSizeFitter* fitter = m_sizeFilter.Get();
  if (!text || !fitter) return;
  using Fit = platform::ContentSizeFitter::FitMode;
  // The comparison is strict: with a limit of 199, a text 199 wide stays centred and one 200 wide
  // wraps. Both axes are set in both branches, so no fit mode is left over from the other state.
  // When wrapping, the width stays as the rectangle has it and the height follows the text.
  if (text->preferredWidth() > static_cast<float>(m_nMaxWidth)) {
    text->set_alignment(platform::TextAnchor::MiddleLeft);
    fitter->set_verticalFit(Fit::PreferredSize);
    fitter->set_horizontalFit(Fit::Unconstrained);
  } else {
    text->set_alignment(platform::TextAnchor::MiddleCenter);
    fitter->set_horizontalFit(Fit::PreferredSize);
    fitter->set_verticalFit(Fit::Unconstrained);
  }
}

// ---- CustomContentSizeFitter -----------------------------------------------------------------

bool CustomContentSizeFitter::ApplyFields(const nlohmann::json& fields, std::string& error) {
  constexpr const char* kType = "CustomContentSizeFitter";
  return platform::CheckFieldNames(fields, {"m_nMinWidth", "m_nMaxWidth"}, kType, error) &&
         platform::ReadOptional(fields, "m_nMinWidth", kType, m_nMinWidth, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "m_nMaxWidth", kType, m_nMaxWidth, platform::ReadFloat, error);
}

void CustomContentSizeFitter::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_rect);
}

void CustomContentSizeFitter::OnEnable() { m_rect = platform::Ref<RectTransform>(OwnRect(*this)); }

void CustomContentSizeFitter::SetLayoutHorizontal() {
  RectTransform* rect = m_rect.Get();
  if (!rect) return;
  const platform::Vector2 size = rect->sizeDelta();
  float w = size.x;
  // The minimum is applied first, so a smaller maximum wins: with minimum 199 and maximum 150, a
  // width of 100 becomes 199 and then 150.
  if (w < m_nMinWidth) w = m_nMinWidth;
  if (m_nMaxWidth != 0 && w > m_nMaxWidth) w = m_nMaxWidth;
  // Written only on a real change, so a width already in range does not touch the rectangle during
  // layout.
  if (w != size.x) rect->set_sizeDelta({w, size.y});
}

// ---- SetCanvasBounds -------------------------------------------------------------------------

void SetCanvasBounds::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(panel);
}

void SetCanvasBounds::Start() {
  panel = platform::Ref<RectTransform>(OwnRect(*this));
  ApplySafeArea();
}

void SetCanvasBounds::ApplySafeArea() {
  RectTransform* rect = panel.Get();
  const float width = static_cast<float>(platform::Screen::width());
  const float height = static_cast<float>(platform::Screen::height());
  if (!rect || width <= 0 || height <= 0) return;
  const platform::Rect area = GameUtil::GetSafeArea();
  // Anchors are fractions of the parent, hence the division by the screen size: on a 2000 × 1000
  // screen, a safe area at x 100, y 0, sized 1800 × 1000, gives anchors (0.05, 0) and (0.95, 1).
  rect->set_anchorMin({area.x / width, area.y / height});
  rect->set_anchorMax({(area.x + area.width) / width, (area.y + area.height) / height});
}

}  // namespace fv::CorvinaGame
