/*
 * Turns "bring this item under the marker" into a tween of the scroll view's normalised position.
 * `ApplyFields` only stores paths, and `Awake` resolves them into the references that `Seek` reads
 * later, so fields have to be applied before `Awake` to count. A seek measures both centres in one
 * common space, lets `Goal` work out each axis on its own, and hands the result to the tween. The
 * routine runs on another component, so it holds references and checks them again after its wait.
 */
#include "presentation/scroll/scroll_view_item_seeker.h"

#include <algorithm>

#include "app/logging/x_debug.h"
#include "engine/core/engine_system.h"
#include "platform/core/scene_object.h"
#include "platform/render/component_fields.h"
#include "platform/tween/tween.h"

namespace fv {

using platform::RectTransform;
using platform::Ref;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

namespace {
// Below `self` ("" itself), or from the top of its hierarchy with a leading "/".
SceneObject* Resolve(SceneObject& self, const std::string& path) {
  if (path.empty() || path == ".") return &self;
  // The slash is cut off before the lookup: "/A/B" asks the root for "A/B".
  if (path.front() == '/') return self.root()->FindChild(path.substr(1));
  return self.FindChild(path);
}

// `excess` is the distance the content can travel, which maps a shift in units to the 0..1 range.
// With content 1000, marker 200 and current 0.5, an item at 200 and a marker at 0 give 0.5 - (0 -
// 200) / 800 = 0.75. An item at -600 would give -0.25 and is clamped to 0, so items near the ends
// stop short of the marker.
float AxisGoal(float current, float marker, float item, float content, float markerSize) {
  const float excess = content - markerSize;
  // Content that fits the marker cannot move the item: the axis stays.
  if (!(excess > 0.0f)) return current;
  return std::clamp(current - (marker - item) / excess, 0.0f, 1.0f);
}
}  // namespace

void ScrollViewItemSeeker::Awake() {
  SceneObject& self = sceneObject();
  auto warn = [&](const char* field, const std::string& path) {
    XDebug::LogWarning(std::string("ScrollViewItemSeeker.") + field + ": nothing to refer to at \"" + path +
                       "\" below '" + self.name() + "'");
  };
  // A reference that is already set wins over its path. The flag tells an absent field, which
  // stays null without a warning, from "", which means this object.
  if (!scrollRect && m_HasScrollRectPath) {
    SceneObject* o = Resolve(self, m_ScrollRectPath);
    scrollRect = o ? o->GetComponent<platform::ScrollRect>() : nullptr;
    if (!scrollRect) warn("scrollRect", m_ScrollRectPath);
  }
  auto rectAt = [&](const char* field, const std::string& path) -> RectTransform* {
    SceneObject* o = Resolve(self, path);
    // The cast also yields null for an object whose transform is not a rectangle; that gets the
    // same warning as a path that leads nowhere.
    auto* rt = o ? dynamic_cast<RectTransform*>(&o->transform()) : nullptr;
    if (!rt) warn(field, path);
    return rt;
  };
  if (!viewPointTransform && m_HasViewPointPath) viewPointTransform = rectAt("viewPointTransform", m_ViewPointPath);
  if (!contentTransform && m_HasContentPath) contentTransform = rectAt("contentTransform", m_ContentPath);
}

// The local position is where the pivot sits, so the centre lies (0.5 - pivot) * size away from
// it. A 100 x 40 rectangle at (10, 20) with pivot (0, 1) has its centre at (60, 0) in the parent's
// space.
Vector3 ScrollViewItemSeeker::CentreInWorld(const RectTransform& rect) {
  const Vector3 local = rect.localPosition();
  const platform::Rect r = rect.rect();
  const Vector2 pivot = rect.pivot();
  const Vector3 point(local.x + (0.5f - pivot.x) * r.width, local.y + (0.5f - pivot.y) * r.height, local.z);
  const platform::Transform* parent = rect.parent();
  return parent ? parent->TransformPoint(point) : point;
}

Vector2 ScrollViewItemSeeker::Goal(const Vector2& item, const Vector2& marker, const Vector2& contentSize,
                                   const Vector2& markerSize, const Vector2& normalized) {
  return {AxisGoal(normalized.x, marker.x, item.x, contentSize.x, markerSize.x),
          AxisGoal(normalized.y, marker.y, item.y, contentSize.y, markerSize.y)};
}

void ScrollViewItemSeeker::TweenCenterOnItem(RectTransform* target) {
  const EngineSystem* engine = EngineSystem::Instance();
  platform::Component* host = engine ? engine->Delay() : nullptr;
  if (!host || !host->isActiveAndEnabled()) {
    XDebug::LogError("ScrollViewItemSeeker.TweenCenterOnItem: no engine host to run on");
    return;
  }
  host->StartCoroutine(Seek(Ref<ScrollViewItemSeeker>(this), Ref<RectTransform>(target)));
}

platform::Routine ScrollViewItemSeeker::Seek(Ref<ScrollViewItemSeeker> self, Ref<RectTransform> target) {
  // Positions are read only after this wait, so changes the caller makes later in the same frame
  // still count.
  co_await platform::WaitForEndOfFrame{};
  ScrollViewItemSeeker* seeker = self.Get();
  if (!seeker) co_return;
  platform::ScrollRect* scroll = seeker->scrollRect.Get();
  const RectTransform* marker = seeker->viewPointTransform.Get();
  const RectTransform* item = target.Get();
  if (!scroll || !marker || !item) co_return;
  const platform::Transform& space = scroll->transform();
  // Both points go through the same transform, so their difference is in the scroll view's units
  // whatever the parents of item and marker are.
  const Vector3 i = space.InverseTransformPoint(CentreInWorld(*item));
  const Vector3 v = space.InverseTransformPoint(CentreInWorld(*marker));
  XDebug::LogInfo("Item Anchor Pos In Scroll: " + i.ToString());
  XDebug::LogInfo("Target Anchor Pos In Scroll: " + v.ToString());
  const RectTransform* content = seeker->contentTransform.Get();
  // Without content the size is zero, no axis has room to move, and the goal equals the current
  // position.
  const Vector2 contentSize = content ? content->rect().size() : Vector2();
  const Vector2 goal = Goal({i.x, i.y}, {v.x, v.y}, contentSize, marker->rect().size(), scroll->normalizedPosition());
  // Both lambdas hold a raw pointer; binding the tween to `scroll` below is what keeps them from
  // being called after it is gone.
  platform::Tweens::To([scroll] { return scroll->normalizedPosition(); },
                       [scroll](Vector2 p) { scroll->set_normalizedPosition(p); }, goal, kSeekSeconds)
      .SetTarget(scroll);
}

void ScrollViewItemSeeker::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(scrollRect, viewPointTransform, contentTransform);
}

bool ScrollViewItemSeeker::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view kType = "ScrollViewItemSeeker";
  // A failed name check returns before any member changes. A failed read further down leaves the
  // flags, and the paths read before it, already set.
  if (!f::CheckNames(fields, {"scrollRect", "viewPointTransform", "contentTransform"}, kType, error)) return false;
  m_HasScrollRectPath = fields.contains("scrollRect");
  m_HasViewPointPath = fields.contains("viewPointTransform");
  m_HasContentPath = fields.contains("contentTransform");
  return f::Read(fields, kType, "scrollRect", m_ScrollRectPath, error) &&
         f::Read(fields, kType, "viewPointTransform", m_ViewPointPath, error) &&
         f::Read(fields, kType, "contentTransform", m_ContentPath, error);
}

}  // namespace fv
