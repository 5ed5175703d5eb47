/*
 * Computes sizes for UI objects from what their components ask for, and writes the results into
 * the RectTransforms of layout groups' children and of self-sizing objects. A rebuild collects the
 * active layout components under the root canvases or one rectangle, sorts them deepest first and
 * handles the horizontal axis completely before the vertical one. On each axis sizes are first
 * gathered from the leaves up, then rectangles are set from the top down, so a group can read its
 * children's wishes and then divide the space its own parent gave it. Groups keep their totals per
 * axis between these two phases, so the size phase must run before the set phase. The ApplyFields
 * methods load settings from JSON and return false, usually with a message, when a field is
 * unknown or invalid.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"

namespace fv::platform {

namespace {
// Finds the size the components on one object ask for. A higher layoutPriority replaces a lower
// one even when its value is smaller; at equal priority the larger value wins. With 100 at
// priority 0 and 40 at priority 1 the result is 40; with both at priority 0 it is 100. The result
// is -1 when no component has an opinion, which the LayoutUtility getters turn into 0.
float Opinion(const RectTransform& rect, int axis, int which) {
  // which: 0 min, 1 preferred, 2 flexible.
  float best = -1;
  int priority = -1000000;
  const SceneObject& o = rect.sceneObject();
  for (std::size_t i = 0; i < o.componentCount(); ++i) {
    Component* c = o.GetComponentAt(i);
    auto* e = dynamic_cast<ILayoutElement*>(c);
    if (!e || !c->isActiveAndEnabled()) continue;
    // An element that takes its object out of the layout gives no sizes either, while other
    // elements on the same object still count.
    if (auto* le = dynamic_cast<LayoutElement*>(c); le && le->ignoreLayout()) continue;
    const float v = which == 0 ? (axis == 0 ? e->minWidth() : e->minHeight())
                    : which == 1 ? (axis == 0 ? e->preferredWidth() : e->preferredHeight())
                                 : (axis == 0 ? e->flexibleWidth() : e->flexibleHeight());
    // A negative value means "no opinion". It is skipped before the priority is looked at, so a
    // high-priority element that leaves a size unset does not hide a lower one that sets it.
    if (v < 0) continue;
    if (e->layoutPriority() > priority) {
      priority = e->layoutPriority();
      best = v;
    } else if (e->layoutPriority() == priority && v > best) {
      best = v;
    }
  }
  return best;
}

// One active element with ignoreLayout is enough to take the object out of its parent's group; a
// disabled one has no effect.
bool IgnoresLayout(const SceneObject& o) {
  for (LayoutElement* le : o.GetComponents<LayoutElement>()) {
    if (le->isActiveAndEnabled() && le->ignoreLayout()) return true;
  }
  return false;
}

// Counts the ancestors: 0 for an object without a parent. RunPass sorts by this number.
int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

struct Controllers {
  std::vector<Component*> list;
};

// Appends the layout components of an object and its descendants, parents before children. An
// inactive object ends the walk there, so its whole subtree is left out.
void Collect(SceneObject& o, std::vector<Component*>& out) {
  if (!o.activeInHierarchy()) return;
  for (std::size_t i = 0; i < o.componentCount(); ++i) {
    Component* c = o.GetComponentAt(i);
    if ((dynamic_cast<ILayoutController*>(c) || dynamic_cast<ILayoutElement*>(c)) && c->isActiveAndEnabled()) {
      out.push_back(c);
    }
  }
  for (std::size_t i = 0; i < o.childCount(); ++i) Collect(*o.GetChild(i), out);
}

// Runs a complete layout over the collected components. Reorders the caller's list.
void RunPass(std::vector<Component*>& comps) {
  if (comps.empty()) return;
  // Deepest objects come first. The sort is stable, so components of equal depth keep the order in
  // which Collect found them, and the result does not vary between runs.
  std::stable_sort(comps.begin(), comps.end(),
                   [](Component* a, Component* b) { return Depth(a->sceneObject()) > Depth(b->sceneObject()); });
  // The horizontal axis is finished, rectangles included, before vertical sizes are asked for,
  // because a height can depend on the final width: a flexible grid derives its row count from its
  // width.
  for (int axis = 0; axis < 2; ++axis) {
    // Sizes bottom-up, then rectangles top-down.
    for (Component* c : comps) {
      if (auto* e = dynamic_cast<ILayoutElement*>(c)) {
        if (axis == 0) e->CalculateLayoutInputHorizontal();
        else e->CalculateLayoutInputVertical();
      }
    }
    // Walking the same list backwards puts parents before children, so a group's rectangle has its
    // new size before its children are placed in it. Components on one object are also visited in
    // reverse, so the one with the higher index is set first.
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
      if (auto* lc = dynamic_cast<ILayoutController*>(*it)) {
        if (axis == 0) lc->SetLayoutHorizontal();
        else lc->SetLayoutVertical();
      }
    }
  }
}

// One child's share of an axis. ChildSizes fills it so that preferred is never below min, which
// the interpolation in SetChildrenAlongAxis relies on.
struct AxisSizes {
  float min, preferred, flexible;
};

// A child's sizes along `axis` as its layout group counts them: its layout sizes when the group
// controls them, else its current size and no flexibility; a forced expansion makes it at least
// 1 flexible.
AxisSizes ChildSizes(const RectTransform& c, int axis, bool controlSize, bool forceExpand) {
  AxisSizes s{};
  if (controlSize) {
    s = {LayoutUtility::GetMinSize(c, axis), LayoutUtility::GetPreferredSize(c, axis),
         LayoutUtility::GetFlexibleSize(c, axis)};
  } else {
    s.min = s.preferred = axis == 0 ? c.rect().width : c.rect().height;
  }
  // Uses max rather than assignment, so a child that asks for more than 1 keeps its larger share.
  if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}
}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) { return std::max(0.0f, Opinion(rect, axis, 0)); }
// The minimum is included, so a preferred size is never smaller than the minimum: min 80 with
// preferred 50 gives 80. Without any opinion the result is 0.
float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  return std::max({0.0f, Opinion(rect, axis, 0), Opinion(rect, axis, 1)});
}
float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return std::max(0.0f, Opinion(rect, axis, 2));
}

// Starts only at root canvases, since Collect descends from them into nested ones; starting at a
// nested canvas too would list its components twice. All roots share one pass.
void LayoutRebuilder::RebuildAll() {
  std::vector<Component*> comps;
  for (Canvas* c : Canvas::all()) {
    if (c->isRootCanvas()) Collect(c->sceneObject(), comps);
  }
  RunPass(comps);
}

// Lays out this rectangle and its active descendants before returning. Ancestors are not
// collected, so a parent group does not react to a changed size here until a rebuild that includes
// it.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  std::vector<Component*> comps;
  Collect(rect.sceneObject(), comps);
  RunPass(comps);
}

// ---- LayoutElement -------------------------------------------------------------------------------

bool LayoutElement::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"ignoreLayout", "minWidth", "minHeight", "preferredWidth", "preferredHeight",
                                "flexibleWidth", "flexibleHeight"},
                       "LayoutElement", error)) {
    return false;
  }
  // The reads are chained with &&, so the first one that fails ends the loading and its result is
  // returned. Widths go to the x parts and heights to the y parts.
  return ReadOptional(fields, "ignoreLayout", "LayoutElement", m_Ignore, ReadBool, error) &&
         ReadOptional(fields, "minWidth", "LayoutElement", m_Min.x, ReadFloat, error) &&
         ReadOptional(fields, "minHeight", "LayoutElement", m_Min.y, ReadFloat, error) &&
         ReadOptional(fields, "preferredWidth", "LayoutElement", m_Preferred.x, ReadFloat, error) &&
         ReadOptional(fields, "preferredHeight", "LayoutElement", m_Preferred.y, ReadFloat, error) &&
         ReadOptional(fields, "flexibleWidth", "LayoutElement", m_Flexible.x, ReadFloat, error) &&
         ReadOptional(fields, "flexibleHeight", "LayoutElement", m_Flexible.y, ReadFloat, error);
}

// ---- LayoutGroup -------------------------------------------------------------------------------

RectTransform* LayoutGroup::rect() const { return dynamic_cast<RectTransform*>(&transform()); }

// The direct children this group arranges, in sibling order. Children that are inactive, have no
// RectTransform or ignore layout are left out, so they take up neither a slot nor spacing.
std::vector<RectTransform*> LayoutGroup::Children() const {
  std::vector<RectTransform*> out;
  const SceneObject& o = sceneObject();
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    SceneObject* c = o.GetChild(i);
    auto* rt = dynamic_cast<RectTransform*>(&c->transform());
    if (!rt || !c->activeInHierarchy() || IgnoresLayout(*c)) continue;
    out.push_back(rt);
  }
  return out;
}

// Places and sizes a child on one axis and leaves the other axis alone. `pos` is the distance from
// the parent's left edge, or from its top edge growing downwards.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  // Both anchors go to the same edge, left (0) or top (1), so that sizeDelta is the size itself
  // and not a difference from the parent. The anchors must be set before the size for this to
  // hold.
  Vector2 amin = child.anchorMin(), amax = child.anchorMax();
  (axis == 0 ? amin.x : amin.y) = axis == 0 ? 0.0f : 1.0f;
  (axis == 0 ? amax.x : amax.y) = axis == 0 ? 0.0f : 1.0f;
  child.set_anchorMin(amin);
  child.set_anchorMax(amax);
  Vector2 sd = child.sizeDelta();
  (axis == 0 ? sd.x : sd.y) = size;
  child.set_sizeDelta(sd);
  SetChildAlongAxis(child, axis, pos);
}

// Moves a child on one axis, keeping the size it has once its anchors meet at the left or top
// edge.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
  Vector2 amin = child.anchorMin(), amax = child.anchorMax();
  (axis == 0 ? amin.x : amin.y) = axis == 0 ? 0.0f : 1.0f;
  (axis == 0 ? amax.x : amax.y) = axis == 0 ? 0.0f : 1.0f;
  child.set_anchorMin(amin);
  child.set_anchorMax(amax);
  // Read after the anchors were changed, because a stretched child has a different size before
  // that.
  const float size = axis == 0 ? child.rect().width : child.rect().height;
  Vector2 ap = child.anchoredPosition();
  // anchoredPosition locates the pivot, not the edge, so the part of the child before the pivot is
  // added. With pos 10 and pivot 0.5, a width of 100 gives x = 60. Vertically y grows upwards
  // while pos grows downwards, so a height of 40 gives y = -10 - 20 = -30.
  if (axis == 0) {
    ap.x = pos + size * child.pivot().x;
  } else {
    ap.y = -pos - size * (1.0f - child.pivot().y);
  }
  child.set_anchoredPosition(ap);
}

// The nine alignments are numbered row by row, three to a row, so the remainder gives the column
// and the integer quotient the row. Each becomes 0, 0.5 or 1: value 5 gives 1 (right) horizontally
// and 0.5 (middle) vertically.
float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(m_ChildAlignment);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Where content of the given size starts, measured from the left or top edge with padding
// included. For a width of 200, padding 10 on both sides, content 100 and centre alignment, the
// surplus is 80 and the start 10 + 40 = 50. Content that does not fit makes the surplus negative:
// centred content of 240 starts at -20 and sticks out on both sides.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const RectTransform* rt = rect();
  const float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? m_Padding.horizontal()
                                                                                   : m_Padding.vertical());
  const float available = rt ? (axis == 0 ? rt->rect().width : rt->rect().height) : 0.0f;
  const float surplus = available - required;
  return static_cast<float>(axis == 0 ? m_Padding.left : m_Padding.top) + surplus * AlignmentOnAxis(axis);
}

bool LayoutGroup::ApplyGroupFields(const nlohmann::json& fields, std::string& error) {
  if (auto it = fields.find("padding"); it != fields.end()) {
    const auto& p = *it;
    if (!p.is_array() || p.size() != 4 || !std::all_of(p.begin(), p.end(), [](const auto& v) {
          return v.is_number_integer();
        })) {
      error = "padding must be [left, right, top, bottom] whole numbers";
      return false;
    }
    m_Padding = RectOffset{p[0].get<int>(), p[1].get<int>(), p[2].get<int>(), p[3].get<int>()};
  }
  // Read into a local int and cast only after the range check, so m_ChildAlignment keeps its old
  // value when the number is out of range. AlignmentOnAxis depends on 0..8.
  int a = static_cast<int>(m_ChildAlignment);
  if (!ReadOptional(fields, "childAlignment", "LayoutGroup", a, ReadInt, error)) return false;
  if (a < 0 || a > 8) {
    error = "childAlignment must be 0..8";
    return false;
  }
  m_ChildAlignment = static_cast<TextAnchor>(a);
  return true;
}

// ---- Horizontal / vertical --------------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
  const float padding = static_cast<float>(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
  const bool alongOther = (axis == 1) != m_Vertical;  // the axis the children are not stacked on
  float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
  const auto children = Children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    RectTransform& c = *children[i];
    const auto [min, preferred, flexible] = ChildSizes(c, axis, m_ControlSize[axis], m_ForceExpand[axis]);
    // Across the stacking direction the children lie side by side in the same space, so the
    // largest one decides. Along it sizes add up, with spacing only between children: heights 20
    // and 30, spacing 5 and a total padding of 10 give 65 in a vertical group.
    if (alongOther) {
      totalMin = std::max(min + padding, totalMin);
      totalPreferred = std::max(preferred + padding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + (i > 0 ? m_Spacing : 0);
      totalPreferred += preferred + (i > 0 ? m_Spacing : 0);
      totalFlexible += flexible;
    }
  }
  m_TotalMin[axis] = totalMin;
  m_TotalPreferred[axis] = std::max(totalMin, totalPreferred);
  m_TotalFlexible[axis] = totalFlexible;
}

// Divides the group's current size among its children. It uses the totals of CalcAlongAxis, which
// must have run for this axis with the same children.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  RectTransform* rt = rect();
  if (!rt) return;
  const float size = axis == 0 ? rt->rect().width : rt->rect().height;
  const bool alongOther = (axis == 1) != m_Vertical;
  const auto children = Children();
  const float padStart = static_cast<float>(axis == 0 ? m_Padding.left : m_Padding.top);
  const float padding = static_cast<float>(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
  // Across the stacking direction each child is placed on its own. With 180 inside the padding, an
  // inflexible child that prefers 100 gets 100, while a flexible one gets the full 180. A child
  // whose size is not controlled keeps its size and is only aligned.
  if (alongOther) {
    const float inner = size - padding;
    for (RectTransform* c : children) {
      const auto [min, preferred, flexible] = ChildSizes(*c, axis, m_ControlSize[axis], m_ForceExpand[axis]);
      float required = std::clamp(inner, min, flexible > 0 ? size : preferred);
      if (m_ControlSize[axis]) {
        const float start = StartOffset(axis, required);
        SetChildAlongAxis(*c, axis, start, required);
      } else {
        const float own = axis == 0 ? c->rect().width : c->rect().height;
        const float start = StartOffset(axis, own);
        SetChildAlongAxis(*c, axis, start);
      }
    }
    return;
  }
  float pos = padStart;
  float itemFlexibleMultiplier = 0;
  float minMaxLerp = 0;
  // Both numbers include padding. Space beyond the preferred total goes to flexible children in
  // proportion: size 300, preferred 200 and a flexible total of 2 give 50 per unit. If nothing is
  // flexible the block moves as a whole according to the alignment.
  const float surplus = size - m_TotalPreferred[axis];
  if (surplus > 0) {
    if (m_TotalFlexible[axis] == 0) {
      // The padding is subtracted because StartOffset adds it again.
      pos = StartOffset(axis, m_TotalPreferred[axis] - padding);
    } else {
      itemFlexibleMultiplier = surplus / m_TotalFlexible[axis];
    }
  }
  // Between the minimum and preferred totals all children grow by the same fraction: totals 100
  // and 200 in a size of 150 give 0.5, so each ends halfway between its own two sizes. Below the
  // minimum the fraction is 0 and the children overflow. The test avoids dividing by zero when the
  // totals are equal.
  if (m_TotalMin[axis] != m_TotalPreferred[axis]) {
    minMaxLerp = std::clamp((size - m_TotalMin[axis]) / (m_TotalPreferred[axis] - m_TotalMin[axis]), 0.0f, 1.0f);
  }
  for (RectTransform* c : children) {
    const auto [min, preferred, flexible] = ChildSizes(*c, axis, m_ControlSize[axis], m_ForceExpand[axis]);
    float childSize = min + (preferred - min) * minMaxLerp;
    childSize += flexible * itemFlexibleMultiplier;
    if (m_ControlSize[axis]) {
      SetChildAlongAxis(*c, axis, pos, childSize);
    } else {
      // An uncontrolled child keeps its size but still occupies a slot of childSize, which can be
      // wider through forced expansion. It is aligned within the slot: own size 40 in a slot of
      // 100 moves 30 when centred. The next child starts after the slot, not after the child.
      const float own = axis == 0 ? c->rect().width : c->rect().height;
      SetChildAlongAxis(*c, axis, pos + (childSize - own) * AlignmentOnAxis(axis));
    }
    pos += childSize + m_Spacing;
  }
}

bool HorizontalOrVerticalLayoutGroup::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"padding", "childAlignment", "spacing", "childControlWidth", "childControlHeight",
                                "childForceExpandWidth", "childForceExpandHeight"},
                       m_Vertical ? "VerticalLayoutGroup" : "HorizontalLayoutGroup", error)) {
    return false;
  }
  // In the per-axis arrays index 0 is width and index 1 is height, matching the axis numbers used
  // by the layout passes.
  return ApplyGroupFields(fields, error) && ReadOptional(fields, "spacing", "LayoutGroup", m_Spacing, ReadFloat, error) &&
         ReadOptional(fields, "childControlWidth", "LayoutGroup", m_ControlSize[0], ReadBool, error) &&
         ReadOptional(fields, "childControlHeight", "LayoutGroup", m_ControlSize[1], ReadBool, error) &&
         ReadOptional(fields, "childForceExpandWidth", "LayoutGroup", m_ForceExpand[0], ReadBool, error) &&
         ReadOptional(fields, "childForceExpandHeight", "LayoutGroup", m_ForceExpand[1], ReadBool, error);
}

// ---- Grid ----------------------------------------------------------------------------------------

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  const int n = static_cast<int>(Children().size());
  int minColumns, preferredColumns;
  if (m_Constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = m_ConstraintCount;
  } else if (m_Constraint == Constraint::FixedRowCount) {
    // Integer division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    minColumns = preferredColumns = (n + m_ConstraintCount - 1) / m_ConstraintCount;
  } else {
    // With no fixed count the grid can shrink to one column, and prefers a roughly square shape: 7
    // children give ceil(2.65) = 3 columns.
    minColumns = 1;
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  }
  // Each column is counted with a gap and the one after the last column is taken off again: 3
  // columns of 100 with spacing 10 make 320 plus padding.
  m_TotalMin[0] = static_cast<float>(m_Padding.horizontal()) + (m_CellSize.x + m_Spacing.x) * minColumns - m_Spacing.x;
  m_TotalPreferred[0] =
      static_cast<float>(m_Padding.horizontal()) + (m_CellSize.x + m_Spacing.x) * preferredColumns - m_Spacing.x;
  // A negative value is no opinion to the size lookup, so the grid itself does not ask for extra
  // space.
  m_TotalFlexible[0] = -1;
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int n = static_cast<int>(Children().size());
  int rows;
  if (m_Constraint == Constraint::FixedColumnCount) {
    rows = (n + m_ConstraintCount - 1) / m_ConstraintCount;
  } else if (m_Constraint == Constraint::FixedRowCount) {
    rows = m_ConstraintCount;
  } else {
    // Needs the grid's final width for this pass, which is there because RunPass completes the
    // horizontal axis first.
    const RectTransform* rt = rect();
    const float width = rt ? rt->rect().width : 0.0f;
    const int columns = std::max(1, static_cast<int>(std::floor((width - m_Padding.horizontal() + m_Spacing.x + 0.001f) /
                                                                (m_CellSize.x + m_Spacing.x))));
    rows = (n + columns - 1) / columns;
  }
  const float h = static_cast<float>(m_Padding.vertical()) + (m_CellSize.y + m_Spacing.y) * rows - m_Spacing.y;
  m_TotalMin[1] = m_TotalPreferred[1] = h;
  m_TotalFlexible[1] = -1;
}

// Works out the whole grid but writes only the given axis to the children, so it is needed once
// per axis.
void GridLayoutGroup::SetCells(int axis) {
  RectTransform* rt = rect();
  if (!rt) return;
  const auto children = Children();
  const int n = static_cast<int>(children.size());
  // Besides saving work, this keeps the clamps below valid, as their upper limits would fall under
  // 1 with no children.
  if (n == 0) return;
  const float width = rt->rect().width, height = rt->rect().height;
  int cellsX = 1, cellsY = 1;
  if (m_Constraint == Constraint::FixedColumnCount) {
    cellsX = m_ConstraintCount;
    cellsY = (n + cellsX - 1) / cellsX;
  } else if (m_Constraint == Constraint::FixedRowCount) {
    cellsY = m_ConstraintCount;
    cellsX = (n + cellsY - 1) / cellsY;
  } else {
    // One spacing is added to the width because n cells have only n - 1 gaps: width 320, cell 100
    // and spacing 10 give 330 / 110 = 3 columns. The 0.001 keeps a rounding error from losing a
    // column that just fits. A cell plus spacing of zero or less cannot be divided by, so all
    // children count as fitting.
    cellsX = m_CellSize.x + m_Spacing.x <= 0
                 ? n
                 : std::max(1, static_cast<int>(std::floor((width - m_Padding.horizontal() + m_Spacing.x + 0.001f) /
                                                           (m_CellSize.x + m_Spacing.x))));
    cellsY = m_CellSize.y + m_Spacing.y <= 0
                 ? n
                 : std::max(1, static_cast<int>(std::floor((height - m_Padding.vertical() + m_Spacing.y + 0.001f) /
                                                           (m_CellSize.y + m_Spacing.y))));
  }
  // The corner number holds two flags: an odd value starts at the right, and 2 or 3 start at the
  // bottom. Corner 1 is therefore upper right.
  const int cornerX = static_cast<int>(m_StartCorner) % 2;
  const int cornerY = static_cast<int>(m_StartCorner) / 2;
  int cellsPrimary, actualX, actualY;
  if (m_StartAxis == Axis::Horizontal) {
    cellsPrimary = cellsX;
    // Limits the grid to cells that are really filled, so alignment ignores empty ones: 2 children
    // with room for 5 columns are aligned as a block of 2 columns.
    actualX = std::clamp(cellsX, 1, n);
    actualY = std::clamp(cellsY, 1, (n + cellsPrimary - 1) / cellsPrimary);
  } else {
    cellsPrimary = cellsY;
    actualY = std::clamp(cellsY, 1, n);
    actualX = std::clamp(cellsX, 1, (n + cellsPrimary - 1) / cellsPrimary);
  }
  const Vector2 required(actualX * m_CellSize.x + (actualX - 1) * m_Spacing.x,
                         actualY * m_CellSize.y + (actualY - 1) * m_Spacing.y);
  const Vector2 start(StartOffset(0, required.x), StartOffset(1, required.y));
  for (int i = 0; i < n; ++i) {
    int px, py;
    if (m_StartAxis == Axis::Horizontal) {
      // Cells fill along the start axis first. With 3 cells per row, child 3 lands in column 0 of
      // row 1.
      px = i % cellsPrimary;
      py = i / cellsPrimary;
    } else {
      px = i / cellsPrimary;
      py = i % cellsPrimary;
    }
    // Mirrors within the used cells, not the available ones, so the block stays where StartOffset
    // put it: column 0 of 3 becomes column 2.
    if (cornerX == 1) px = actualX - 1 - px;
    if (cornerY == 1) py = actualY - 1 - py;
    if (axis == 0) {
      SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 0, start.x + (m_CellSize.x + m_Spacing.x) * px,
                        m_CellSize.x);
    } else {
      SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 1, start.y + (m_CellSize.y + m_Spacing.y) * py,
                        m_CellSize.y);
    }
  }
}

bool GridLayoutGroup::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"padding", "childAlignment", "cellSize", "spacing", "startCorner", "startAxis",
                                "constraint", "constraintCount"},
                       "GridLayoutGroup", error)) {
    return false;
  }
  int corner = static_cast<int>(m_StartCorner), axis = static_cast<int>(m_StartAxis),
      constraint = static_cast<int>(m_Constraint);
  if (!ApplyGroupFields(fields, error) ||
      !ReadOptional(fields, "cellSize", "GridLayoutGroup", m_CellSize, ReadVector2, error) ||
      !ReadOptional(fields, "spacing", "GridLayoutGroup", m_Spacing, ReadVector2, error) ||
      !ReadOptional(fields, "startCorner", "GridLayoutGroup", corner, ReadInt, error) ||
      !ReadOptional(fields, "startAxis", "GridLayoutGroup", axis, ReadInt, error) ||
      !ReadOptional(fields, "constraint", "GridLayoutGroup", constraint, ReadInt, error) ||
      !ReadOptional(fields, "constraintCount", "GridLayoutGroup", m_ConstraintCount, ReadInt, error)) {
    return false;
  }
  // constraintCount must be at least 1 because row and column counts are found by dividing by it.
  if (corner < 0 || corner > 3 || axis < 0 || axis > 1 || constraint < 0 || constraint > 2 || m_ConstraintCount < 1) {
    error = "GridLayoutGroup: a corner, axis or constraint is out of range";
    return false;
  }
  m_StartCorner = static_cast<Corner>(corner);
  m_StartAxis = static_cast<Axis>(axis);
  m_Constraint = static_cast<Constraint>(constraint);
  return true;
}

// ---- self-controllers ------------------------------------------------------------------------------

void ContentSizeFitter::Fit(int axis) {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt || m_Fit[axis] == FitMode::Unconstrained) return;
  const float size = m_Fit[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis)
                                                      : LayoutUtility::GetPreferredSize(*rt, axis);
  rt->SetSizeWithCurrentAnchors(axis, size);
}

bool ContentSizeFitter::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"horizontalFit", "verticalFit"}, "ContentSizeFitter", error)) return false;
  int h = static_cast<int>(m_Fit[0]), v = static_cast<int>(m_Fit[1]);
  if (!ReadOptional(fields, "horizontalFit", "ContentSizeFitter", h, ReadInt, error) ||
      !ReadOptional(fields, "verticalFit", "ContentSizeFitter", v, ReadInt, error)) {
    return false;
  }
  // The values are checked as ints before either is cast, so a bad one leaves both fit modes as
  // they were.
  if (h < 0 || h > 2 || v < 0 || v > 2) {
    error = "ContentSizeFitter: a fit must be 0, 1 or 2";
    return false;
  }
  m_Fit[0] = static_cast<FitMode>(h);
  m_Fit[1] = static_cast<FitMode>(v);
  return true;
}

// Refuses zero, negative, infinite and NaN values with an error and keeps the old ratio, since
// Apply divides by it.
void AspectRatioFitter::set_aspectRatio(float r) {
  if (!std::isfinite(r) || r <= 0.0f) {
    Console::Error("AspectRatioFitter.aspectRatio: the value must be positive and finite");
    return;
  }
  m_Ratio = r;
}

// Sizes the object so that width / height equals m_Ratio. The first two modes derive one side from
// the other: a width of 160 at ratio 1.6 gives a height of 100. The parent modes set both sides.
void AspectRatioFitter::Apply() {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return;
  const Rect r = rt->rect();
  switch (m_Mode) {
    case AspectMode::None:
      return;
    case AspectMode::WidthControlsHeight:
      rt->SetSizeWithCurrentAnchors(1, r.width / m_Ratio);
      return;
    case AspectMode::HeightControlsWidth:
      rt->SetSizeWithCurrentAnchors(0, r.height * m_Ratio);
      return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      const Rect p = rt->ParentRect();
      float w = p.width, h = p.height;
      // Tells whether the parent's height decides the size. In a parent of 200 x 100 with ratio 1,
      // fitting takes the height and gives 100 x 100, all inside; enveloping flips the choice,
      // takes the width and gives 200 x 200, covering the parent.
      const bool byHeight = (p.height * m_Ratio < p.width) == (m_Mode == AspectMode::FitInParent);
      if (byHeight) {
        w = h * m_Ratio;
      } else {
        h = w / m_Ratio;
      }
      rt->set_anchorMin({0, 0});
      rt->set_anchorMax({1, 1});
      rt->set_anchoredPosition({0, 0});
      // With the anchors on the parent's corners sizeDelta is the difference from the parent's
      // size, so 100 x 100 in 200 x 100 is written as (-100, 0).
      rt->set_sizeDelta({w - p.width, h - p.height});
      return;
    }
  }
}

bool AspectRatioFitter::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"aspectMode", "aspectRatio"}, "AspectRatioFitter", error)) return false;
  // The mode goes through a local int and is cast only after the range check, so m_Mode holds a
  // value the switch in Apply handles.
  int m = static_cast<int>(m_Mode);
  if (!ReadOptional(fields, "aspectMode", "AspectRatioFitter", m, ReadInt, error) ||
      !ReadOptional(fields, "aspectRatio", "AspectRatioFitter", m_Ratio, ReadFloat, error)) {
    return false;
  }
  if (m < 0 || m > 4 || m_Ratio <= 0) {
    error = "AspectRatioFitter: aspectMode must be 0..4 and aspectRatio positive";
    return false;
  }
  m_Mode = static_cast<AspectMode>(m);
  return true;
}

}  // namespace fv::platform
