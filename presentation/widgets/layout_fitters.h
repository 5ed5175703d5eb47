#pragma once
// Components that size or place panels:
// - `ContentSizeFitterCtrl` switches a text box between a centred single line and a
//   left-aligned wrapping block when the text of its child "Text" gets wider than
//   `m_nMaxWidth`, through the size fitter on its object;
// - `CustomContentSizeFitter` keeps its rectangle's width between a minimum and an
//   optional maximum (0: none) during layout;
// - `SetCanvasBounds` fits its panel's anchors to the safe area (`GameUtil::GetSafeArea`).
// Configured by content; scripts do not reach them. Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/ui/layout.h"

namespace fv::platform {
class RectTransform;
class Text;
}  // namespace fv::platform

namespace fv::CorvinaGame {

class ContentSizeFitterCtrl : public platform::Component {
 public:
  platform::Ref<platform::ContentSizeFitter> m_sizeFilter;
  platform::Ref<platform::Text> m_text;
  int m_nMaxWidth = 199;

  // Fields: "m_nMaxWidth".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ContentSizeFitterCtrl>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  // Without the child "Text" or the fitter: one warning, and the frames do nothing.
  void Start() override;
  void Update() override;
};

class CustomContentSizeFitter : public platform::Component, public platform::ILayoutController {
 public:
  platform::Ref<platform::RectTransform> m_rect;
  float m_nMinWidth = 199;
  float m_nMaxWidth = 0;

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override {}

  // Fields: "m_nMinWidth", "m_nMaxWidth".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<CustomContentSizeFitter>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void OnEnable() override;
};

class SetCanvasBounds : public platform::Component {
 public:
  platform::Ref<platform::RectTransform> panel;

  // Anchors from the safe area over the screen size; a screen of width or height 0 leaves
  // them as they are.
  void ApplySafeArea();

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<SetCanvasBounds>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Start() override;
};

}  // namespace fv::CorvinaGame
