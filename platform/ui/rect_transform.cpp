/*
 * Keeps a rectangle's placement derived rather than cached: sizes are recomputed from the parent
 * chain on each query, and the anchored position is read back as local position minus an anchor
 * reference point. Because of that, any edit to anchors, pivot or size would shift what the
 * rectangles below report, so the setters go through one helper that records those positions first
 * and restores them afterwards. Content fields take a separate path, with plain stores first and
 * the anchored position applied on attachment. The utility functions at the end build on each
 * other, from screen ray to plane hit to local point to containment test.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_camera.h"
#include "platform/ui/ui_fields.h"

namespace fv::platform {

// An object that already has a RectTransform gets it back untouched, so repeated calls keep its
// values.
RectTransform& RectTransform::Of(SceneObject& object) {
  if (auto* rt = dynamic_cast<RectTransform*>(&object.transform())) return *rt;
  return *static_cast<RectTransform*>(object.AddComponent(std::make_unique<RectTransform>()));
}

bool RectTransform::Check(const Vector2& value, const char* what) const {
  if (std::isfinite(value.x) && std::isfinite(value.y)) return true;
  Console::Error(std::string("RectTransform.") + what + " assign attempt for '" + sceneObject().name() +
                 "' is not valid. Input is { " + std::to_string(value.x) + ", " + std::to_string(value.y) + " }.");
  return false;
}

// The positions must be collected before `change` runs, since afterwards the same local positions
// would read as different anchored ones. The walk covers the whole depth because a stretched child
// changes size with this rectangle and so moves the reference of its own children too.
template <class F>
void RectTransform::ChangeKeepingChildren(F change) {
  struct Kept {
    RectTransform* rt;
    Vector2 anchored;
  };
  std::vector<Kept> kept;
  struct Walk {
    static void Into(const SceneObject& o, std::vector<Kept>& out) {
      for (std::size_t i = 0; i < o.childCount(); ++i) {
        SceneObject* c = o.GetChild(i);
        auto* rt = dynamic_cast<RectTransform*>(&c->transform());
        if (!rt) continue;  // a plain transform does not follow a rectangle, nor does what is below it
        out.push_back({rt, rt->anchoredPosition()});
        Into(*c, out);
      }
    }
  };
  Walk::Into(sceneObject(), kept);
  change();
  // Counted once per change, however many descendants are restored; set_anchoredPosition itself
  // does not raise it.
  ++s_RectChangeCount;
  for (const Kept& k : kept) k.rt->set_anchoredPosition(k.anchored);
}

// The cast yields null both for a plain parent and for no parent, so both end in the default Rect.
Rect RectTransform::ParentRect() const {
  const Transform* p = parent();
  const auto* prt = dynamic_cast<const RectTransform*>(p);
  return prt ? prt->rect() : Rect();
}

// The point in the parent's space from which the anchored position is measured. With a parent at x
// -100 and 200 wide, anchors 0 to 1 and pivot 0.25, it lies at -100 + 200 × 0.25 = -50.
Vector2 RectTransform::AnchorReference(const Rect& parentRect) const {
  const Vector2 size(parentRect.width, parentRect.height);
  const Vector2 at(m_AnchorMin.x + (m_AnchorMax.x - m_AnchorMin.x) * m_Pivot.x,
                   m_AnchorMin.y + (m_AnchorMax.y - m_AnchorMin.y) * m_Pivot.y);
  return Vector2(parentRect.x + size.x * at.x, parentRect.y + size.y * at.y);
}

// Recurses upwards through ParentRect until a parent is no RectTransform. In a parent 200 wide,
// anchors 0 to 1 with a size delta of -20 give a width of 180, and pivot 0.5 puts x at -90.
Rect RectTransform::rect() const {
  const Rect p = ParentRect();
  const Vector2 size(p.width * (m_AnchorMax.x - m_AnchorMin.x) + m_SizeDelta.x,
                     p.height * (m_AnchorMax.y - m_AnchorMin.y) + m_SizeDelta.y);
  return Rect(-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y);
}

Vector2 RectTransform::anchoredPosition() const {
  const Vector3& lp = localPosition();
  const Vector2 ref = AnchorReference(ParentRect());
  return Vector2(lp.x - ref.x, lp.y - ref.y);
}

void RectTransform::set_anchoredPosition(const Vector2& value) {
  if (!Check(value, "anchoredPosition")) return;
  const Vector2 ref = AnchorReference(ParentRect());
  const Vector3& lp = localPosition();
  // Restoring a child whose reference did not move ends here, without touching the transform.
  if (lp.x == ref.x + value.x && lp.y == ref.y + value.y) return;
  set_localPosition(Vector3(ref.x + value.x, ref.y + value.y, lp.z));
}

void RectTransform::set_anchorMin(const Vector2& value) {
  if (!Check(value, "anchorMin")) return;
  if (value.x == m_AnchorMin.x && value.y == m_AnchorMin.y) return;
  // Read before the anchors change, because the reference moves with them. With a parent 200 wide
  // around 0, pivot 0.5 and both anchors at 0.5, moving anchorMin.x to 0 shifts the reference from
  // 0 to -50, so an anchored x of 10 becomes a local x of -40.
  const Vector2 kept = anchoredPosition();
  ChangeKeepingChildren([&] { m_AnchorMin = value; });
  set_anchoredPosition(kept);
}

void RectTransform::set_anchorMax(const Vector2& value) {
  if (!Check(value, "anchorMax")) return;
  if (value.x == m_AnchorMax.x && value.y == m_AnchorMax.y) return;
  const Vector2 kept = anchoredPosition();
  ChangeKeepingChildren([&] { m_AnchorMax = value; });
  set_anchoredPosition(kept);
}

void RectTransform::set_pivot(const Vector2& value) {
  if (!Check(value, "pivot")) return;
  if (value.x == m_Pivot.x && value.y == m_Pivot.y) return;
  const Vector2 kept = anchoredPosition();
  ChangeKeepingChildren([&] { m_Pivot = value; });
  set_anchoredPosition(kept);
}

// Its own anchored position needs no restoring: the reference depends on the parent, the anchors
// and the pivot, not on this size.
void RectTransform::set_sizeDelta(const Vector2& value) {
  if (!Check(value, "sizeDelta")) return;
  if (value.x == m_SizeDelta.x && value.y == m_SizeDelta.y) return;
  ChangeKeepingChildren([&] { m_SizeDelta = value; });
}

Vector2 RectTransform::offsetMin() const {
  const Vector2 a = anchoredPosition();
  return Vector2(a.x - m_SizeDelta.x * m_Pivot.x, a.y - m_SizeDelta.y * m_Pivot.y);
}

Vector2 RectTransform::offsetMax() const {
  const Vector2 a = anchoredPosition();
  return Vector2(a.x + m_SizeDelta.x * (1.0f - m_Pivot.x), a.y + m_SizeDelta.y * (1.0f - m_Pivot.y));
}

void RectTransform::set_offsetMin(const Vector2& value) {
  if (!Check(value, "offsetMin")) return;
  const Vector2 d = value - offsetMin();
  set_sizeDelta(m_SizeDelta - d);
  set_anchoredPosition(anchoredPosition() + Vector2(d.x * (1.0f - m_Pivot.x), d.y * (1.0f - m_Pivot.y)));
}

// The mirror case: the size grows by the difference, and the position moves by the pivot's share
// of it so that offsetMin stays put.
void RectTransform::set_offsetMax(const Vector2& value) {
  if (!Check(value, "offsetMax")) return;
  const Vector2 d = value - offsetMax();
  set_sizeDelta(m_SizeDelta + d);
  set_anchoredPosition(anchoredPosition() + Vector2(d.x * m_Pivot.x, d.y * m_Pivot.y));
}

// Solves the size formula for the size delta: a size of 150 in a parent 200 wide with anchors 0 to
// 1 stores -50. The other axis is kept, any other axis number is ignored, and a non-finite size is
// refused by set_sizeDelta.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis != 0 && axis != 1) return;
  const Rect p = ParentRect();
  Vector2 sd = m_SizeDelta;
  if (axis == 0) {
    sd.x = size - p.width * (m_AnchorMax.x - m_AnchorMin.x);
  } else {
    sd.y = size - p.height * (m_AnchorMax.y - m_AnchorMin.y);
  }
  set_sizeDelta(sd);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  const Rect r = rect();
  return {Vector3(r.x, r.y, 0), Vector3(r.x, r.y + r.height, 0), Vector3(r.x + r.width, r.y + r.height, 0),
          Vector3(r.x + r.width, r.y, 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> c = GetLocalCorners();
  for (Vector3& v : c) v = TransformPoint(v);
  return c;
}

std::unique_ptr<Transform> RectTransform::CloneTransform() const {
  auto copy = std::make_unique<RectTransform>();
  copy->m_AnchorMin = m_AnchorMin;
  copy->m_AnchorMax = m_AnchorMax;
  copy->m_Pivot = m_Pivot;
  copy->m_SizeDelta = m_SizeDelta;
  return copy;
}

void RectTransform::OnBecameTransform() {
  if (!m_HasPendingAnchored) return;
  // Cleared so that a later call cannot overwrite a position set since.
  m_HasPendingAnchored = false;
  set_anchoredPosition(m_PendingAnchored);
}

// The stores bypass the setters, so nothing below is repositioned and the change count stays as it
// is. When a field fails to read, those handled before it remain stored.
bool RectTransform::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}, "rect",
                       error)) {
    return false;
  }
  Vector2 v;
  // Unattached: plain stores (no children to keep yet); the anchored position is applied
  // when the rectangle is attached, so it is kept as the local position against a zero parent.
  if (fields.contains("anchorMin")) {
    if (!ReadVector2(fields["anchorMin"], "rect.anchorMin", v, error)) return false;
    m_AnchorMin = v;
  }
  if (fields.contains("anchorMax")) {
    if (!ReadVector2(fields["anchorMax"], "rect.anchorMax", v, error)) return false;
    m_AnchorMax = v;
  }
  if (fields.contains("pivot")) {
    if (!ReadVector2(fields["pivot"], "rect.pivot", v, error)) return false;
    m_Pivot = v;
  }
  if (fields.contains("sizeDelta")) {
    if (!ReadVector2(fields["sizeDelta"], "rect.sizeDelta", v, error)) return false;
    m_SizeDelta = v;
  }
  if (fields.contains("anchoredPosition")) {
    if (!ReadVector2(fields["anchoredPosition"], "rect.anchoredPosition", v, error)) return false;
    // Held back because turning it into a local position needs the parent's rectangle.
    m_PendingAnchored = v;
    m_HasPendingAnchored = true;
  }
  return true;
}

// ---- RectTransformUtility -----------------------------------------------------------------

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                             const Camera* camera, Vector3& worldPoint) {
  Vector3 origin;
  Vector3 direction;
  UiScreenRay(camera, screenPoint, origin, direction);
  const Vector3 normal = rect.rotation() * Vector3::back();
  const float denom = Vector3::Dot(direction, normal);
  if (std::fabs(denom) < 1e-6f) {  // unit vectors: edge-on within float error
    worldPoint = Vector3::zero();
    return false;
  }
  // The normal's sign cancels out, so either face gives the same hit: from z -10 looking along +z
  // at a rectangle at z 5, t is 15. A negative t is accepted too, giving a point behind the ray's
  // origin.
  const float t = Vector3::Dot(rect.position() - origin, normal) / denom;
  worldPoint = origin + direction * t;
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                             const Camera* camera, Vector2& localPoint) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) {
    localPoint = Vector2::zero();
    return false;
  }
  const Vector3 local = rect.InverseTransformPoint(world);
  localPoint = Vector2(local.x, local.y);
  return true;
}

// Testing in local space accounts for the rectangle's rotation and scale; an edge-on rectangle
// contains no point.
bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                                       const Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  return rect.rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint) {
  return UiWorldToScreen(camera, worldPoint);
}

}  // namespace fv::platform
