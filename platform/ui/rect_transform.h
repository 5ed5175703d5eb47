#pragma once
// RectTransform: the transform of interface objects, a rectangle placed against its
// parent's rectangle by anchors (fractions of the parent), a pivot (fraction of itself), an
// anchored position and a size delta:
//   size          = parent size × (anchorMax − anchorMin) + sizeDelta
//   rect          = (−pivot × size, size), in the object's own local space
//   localPosition = parent.rect.min + parent size × lerp(anchorMin, anchorMax, pivot) + anchoredPosition
// A parent that is not a RectTransform counts as a rectangle of size zero at its origin.
//
// `anchoredPosition` is read from the local position, so moving the transform moves it;
// changing a rectangle keeps the anchored position of every rectangle below it, as the
// engine does (children follow their anchors). Adding one to an object replaces its
// transform in place (`SceneObject::AddComponent`): pose and hierarchy are kept, handles to
// the old transform read as null.
//
// NaN or infinite values are refused with an error line and change nothing. Main thread only.

#include <array>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/transform.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {

class Camera;

class RectTransform : public Transform {
 public:
  RectTransform() = default;

  // The RectTransform of `object`, replacing its plain transform when it has one.
  static RectTransform& Of(SceneObject& object);

  const Vector2& anchorMin() const { return m_AnchorMin; }
  void set_anchorMin(const Vector2& value);
  const Vector2& anchorMax() const { return m_AnchorMax; }
  void set_anchorMax(const Vector2& value);
  const Vector2& pivot() const { return m_Pivot; }
  // Keeps the anchored position (the rectangle moves around the new pivot).
  void set_pivot(const Vector2& value);
  Vector2 anchoredPosition() const;
  void set_anchoredPosition(const Vector2& value);
  const Vector2& sizeDelta() const { return m_SizeDelta; }
  void set_sizeDelta(const Vector2& value);
  // offsetMin/offsetMax: the corners' distances from their anchors.
  Vector2 offsetMin() const;
  void set_offsetMin(const Vector2& value);
  Vector2 offsetMax() const;
  void set_offsetMax(const Vector2& value);

  // The rectangle in local space (see the formula above).
  Rect rect() const;
  // Sets the size along one axis (0 x, 1 y) so the rectangle has `size` whatever the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;

  // The parent's rectangle (zero when the parent is no RectTransform or there is none).
  Rect ParentRect() const;

  // Fields (content's "rect" block): "anchorMin", "anchorMax", "pivot", "anchoredPosition",
  // "sizeDelta" ([x, y] each).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  // Bumped on every change of a rectangle (this or an ancestor's); layout and graphics
  // compare it to see that they must rebuild.
  static unsigned long long rectChangeCount() { return s_RectChangeCount; }

 protected:
  std::unique_ptr<Transform> CloneTransform() const override;
  void OnBecameTransform() override;

 private:
  bool Check(const Vector2& value, const char* what) const;
  // Runs `change` keeping the anchored position of every RectTransform below this one.
  template <class F>
  void ChangeKeepingChildren(F change);
  Vector2 AnchorReference(const Rect& parentRect) const;

  Vector2 m_AnchorMin{0.5f, 0.5f};
  Vector2 m_AnchorMax{0.5f, 0.5f};
  Vector2 m_Pivot{0.5f, 0.5f};
  Vector2 m_SizeDelta{100.0f, 100.0f};
  Vector2 m_PendingAnchored;  // from content, applied once attached
  bool m_HasPendingAnchored = false;
  static inline unsigned long long s_RectChangeCount = 0;
};

// Screen points against rectangles. Screen pixels count from the bottom left. Without a
// camera (overlay canvases) interface world units are screen pixels: the screen point lies
// in the rectangle's plane. With one, the camera's ray through the point is met with the
// plane.
class RectTransformUtility {
 public:
  // The world point where the screen point meets the rectangle's plane; false only when the
  // ray runs parallel to the plane.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                 const Camera* camera, Vector3& worldPoint);
  // The same point in the rectangle's local space (x, y).
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                 const Camera* camera, Vector2& localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                           const Camera* camera = nullptr);
  // A world point as a screen point (camera null: x and y as they are).
  static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);
};

}  // namespace fv::platform
