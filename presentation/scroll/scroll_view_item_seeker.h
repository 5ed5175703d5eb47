#pragma once
// `ScrollViewItemSeeker` scrolls an ordinary scroll view so that a given item comes to rest
// under a marker point of the view. `TweenCenterOnItem` starts a routine on the engine
// context's host component: at the end of the frame it reads the item's and the marker's
// centres in the scroll view's own space, writes them as info lines ("Item Anchor Pos In
// Scroll: ", "Target Anchor Pos In Scroll: "), and tweens the scroll view's normalised
// position to
//   goal = clamp01(n − (V − I) / (content size − marker size))   per axis
// over 0.75 s (the default easing). An axis whose content is not larger than the marker
// keeps its position. The tween is bound to the scroll view, so it ends with it; a target,
// marker or view gone by the end of the frame ends the routine without a word.
// Main thread only.

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/math/vector2.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace fv {

class ScrollViewItemSeeker : public platform::Component {
 public:
  static constexpr float kSeekSeconds = 0.75f;

  platform::Ref<platform::ScrollRect> scrollRect;
  platform::Ref<platform::RectTransform> viewPointTransform;  // the marker (centre and size)
  platform::Ref<platform::RectTransform> contentTransform;    // the scroll view's content

  ScrollViewItemSeeker() = default;

  void TweenCenterOnItem(platform::RectTransform* target);

  // The goal of the seek for an item centre `item` and marker centre `marker` (both in the
  // scroll view's space), the content and marker sizes and the current position.
  static platform::Vector2 Goal(const platform::Vector2& item, const platform::Vector2& marker,
                                const platform::Vector2& contentSize, const platform::Vector2& markerSize,
                                const platform::Vector2& normalized);
  // The centre of a rectangle in world space.
  static platform::Vector3 CentreInWorld(const platform::RectTransform& rect);

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ScrollViewItemSeeker>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  // Fields: "scrollRect", "viewPointTransform", "contentTransform": paths below the object
  // ("" the object itself), or from the top of its hierarchy with a leading "/".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 protected:
  void Awake() override;

 private:
  static platform::Routine Seek(platform::Ref<ScrollViewItemSeeker> self, platform::Ref<platform::RectTransform> target);

  std::string m_ScrollRectPath, m_ViewPointPath, m_ContentPath;
  bool m_HasScrollRectPath = false, m_HasViewPointPath = false, m_HasContentPath = false;
};

}  // namespace fv
