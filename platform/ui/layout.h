#pragma once
// Automatic layout: layout groups place their children, self-controllers size their own
// rectangle, layout elements report minimum, preferred and flexible sizes.
//
// The layout pass (`LayoutRebuilder::RebuildAll`, part of the canvas pass in
// PostLateUpdate) works axis by axis like the engine: sizes are gathered bottom-up (deepest
// controllers first), then set top-down; horizontal before vertical, so a text's height can
// follow the width it was given. `ForceRebuildLayoutImmediate` runs the same pass at once for
// one subtree. Groups place children with anchors at the top left; a child with a
// `LayoutElement` that ignores layout is left alone. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/vector2.h"
#include "platform/ui/font.h"

namespace fv::platform {

class RectTransform;

// Sizes a component reports to layout (-1: no opinion).
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  // Higher wins when two components of one object report.
  virtual int layoutPriority() const { return 0; }
};

// Something that sets rectangles in the layout pass.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

class LayoutUtility {
 public:
  // axis 0 width, 1 height. The largest opinion of the highest priority on the object (0
  // without one); preferred is at least min; flexible 0 without one.
  static float GetMinSize(const RectTransform& rect, int axis);
  static float GetPreferredSize(const RectTransform& rect, int axis);
  static float GetFlexibleSize(const RectTransform& rect, int axis);
};

// Explicit sizes for its object.
class LayoutElement : public Component, public ILayoutElement {
 public:
  bool ignoreLayout() const { return m_Ignore; }
  void set_ignoreLayout(bool v) { m_Ignore = v; }
  float minWidth() const override { return m_Min.x; }
  float minHeight() const override { return m_Min.y; }
  float preferredWidth() const override { return m_Preferred.x; }
  float preferredHeight() const override { return m_Preferred.y; }
  float flexibleWidth() const override { return m_Flexible.x; }
  float flexibleHeight() const override { return m_Flexible.y; }
  void set_minWidth(float v) { m_Min.x = v; }
  void set_minHeight(float v) { m_Min.y = v; }
  void set_preferredWidth(float v) { m_Preferred.x = v; }
  void set_preferredHeight(float v) { m_Preferred.y = v; }
  void set_flexibleWidth(float v) { m_Flexible.x = v; }
  void set_flexibleHeight(float v) { m_Flexible.y = v; }
  int layoutPriority() const override { return 1; }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<LayoutElement>(); }

 private:
  bool m_Ignore = false;
  Vector2 m_Min{-1, -1};
  Vector2 m_Preferred{-1, -1};
  Vector2 m_Flexible{-1, -1};
};

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
 public:
  RectOffset& padding() { return m_Padding; }
  const RectOffset& padding() const { return m_Padding; }
  void set_padding(const RectOffset& p) { m_Padding = p; }
  TextAnchor childAlignment() const { return m_ChildAlignment; }
  void set_childAlignment(TextAnchor a) { m_ChildAlignment = a; }

  float minWidth() const override { return m_TotalMin[0]; }
  float preferredWidth() const override { return m_TotalPreferred[0]; }
  float flexibleWidth() const override { return m_TotalFlexible[0]; }
  float minHeight() const override { return m_TotalMin[1]; }
  float preferredHeight() const override { return m_TotalPreferred[1]; }
  float flexibleHeight() const override { return m_TotalFlexible[1]; }

 protected:
  // Children taking part: active, with a RectTransform, not ignoring layout.
  std::vector<RectTransform*> Children() const;
  RectTransform* rect() const;
  // Places a child along one axis at `pos` (from the top/left inside this rectangle) with `size`.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
  float AlignmentOnAxis(int axis) const;
  float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
  bool ApplyGroupFields(const nlohmann::json& fields, std::string& error);

  RectOffset m_Padding;
  TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
  float m_TotalMin[2] = {0, 0};
  float m_TotalPreferred[2] = {0, 0};
  float m_TotalFlexible[2] = {0, 0};
};

// Children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return m_Spacing; }
  void set_spacing(float v) { m_Spacing = v; }
  bool childControlWidth() const { return m_ControlSize[0]; }
  void set_childControlWidth(bool v) { m_ControlSize[0] = v; }
  bool childControlHeight() const { return m_ControlSize[1]; }
  void set_childControlHeight(bool v) { m_ControlSize[1] = v; }
  bool childForceExpandWidth() const { return m_ForceExpand[0]; }
  void set_childForceExpandWidth(bool v) { m_ForceExpand[0] = v; }
  bool childForceExpandHeight() const { return m_ForceExpand[1]; }
  void set_childForceExpandHeight(bool v) { m_ForceExpand[1] = v; }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_Vertical(vertical) {}
  void CalcAlongAxis(int axis);
  void SetChildrenAlongAxis(int axis);
  void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0); }
  void CalculateLayoutInputVertical() override { CalcAlongAxis(1); }
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

  bool m_Vertical;
  float m_Spacing = 0;
  bool m_ControlSize[2] = {true, true};
  bool m_ForceExpand[2] = {true, true};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs<HorizontalLayoutGroup>(); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs<VerticalLayoutGroup>(); }
};

// Cells of one size in rows (start axis horizontal) or columns.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner : int { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis : int { Horizontal = 0, Vertical = 1 };
  enum class Constraint : int { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  const Vector2& cellSize() const { return m_CellSize; }
  void set_cellSize(const Vector2& v) { m_CellSize = v; }
  const Vector2& spacing() const { return m_Spacing; }
  void set_spacing(const Vector2& v) { m_Spacing = v; }
  Corner startCorner() const { return m_StartCorner; }
  void set_startCorner(Corner c) { m_StartCorner = c; }
  Axis startAxis() const { return m_StartAxis; }
  void set_startAxis(Axis a) { m_StartAxis = a; }
  Constraint constraint() const { return m_Constraint; }
  void set_constraint(Constraint c) { m_Constraint = c; }
  int constraintCount() const { return m_ConstraintCount; }
  // At least 1.
  void set_constraintCount(int n) { m_ConstraintCount = n < 1 ? 1 : n; }

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetCells(0); }
  void SetLayoutVertical() override { SetCells(1); }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<GridLayoutGroup>(); }

 private:
  void SetCells(int axis);
  Vector2 m_CellSize{100, 100};
  Vector2 m_Spacing{0, 0};
  Corner m_StartCorner = Corner::UpperLeft;
  Axis m_StartAxis = Axis::Horizontal;
  Constraint m_Constraint = Constraint::Flexible;
  int m_ConstraintCount = 2;
};

// Sizes its own rectangle to the minimum or preferred size of its content.
class ContentSizeFitter : public Component, public ILayoutController {
 public:
  enum class FitMode : int { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit() const { return m_Fit[0]; }
  void set_horizontalFit(FitMode m) { m_Fit[0] = m; }
  FitMode verticalFit() const { return m_Fit[1]; }
  void set_verticalFit(FitMode m) { m_Fit[1] = m; }
  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<ContentSizeFitter>(); }

 private:
  void Fit(int axis);
  FitMode m_Fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

// Keeps its rectangle at an aspect ratio (width / height).
class AspectRatioFitter : public Component, public ILayoutController {
 public:
  enum class AspectMode : int { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3,
                                EnvelopeParent = 4 };
  AspectMode aspectMode() const { return m_Mode; }
  void set_aspectMode(AspectMode m) { m_Mode = m; }
  float aspectRatio() const { return m_Ratio; }
  // Positive and finite.
  void set_aspectRatio(float r);
  void SetLayoutHorizontal() override { Apply(); }
  void SetLayoutVertical() override { Apply(); }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<AspectRatioFitter>(); }

 private:
  void Apply();
  AspectMode m_Mode = AspectMode::None;
  float m_Ratio = 1.0f;
};

class LayoutRebuilder {
 public:
  // The layout pass over every live controller.
  static void RebuildAll();
  // The pass for the controllers in `rect`'s subtree, now.
  static void ForceRebuildLayoutImmediate(RectTransform& rect);
  // Layout runs every canvas pass; kept for scripts that ask for it.
  static void MarkLayoutForRebuild(RectTransform& rect) { (void)rect; }
};

}  // namespace fv::platform
