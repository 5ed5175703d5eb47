/*
 * Keeps a registry of enabled canvases and, in the canvas pass, turns it into placed rectangles
 * and a drawing depth for live graphics. ForceUpdateCanvases takes the roots from the registry,
 * places them (an enabled scaler sets the factor first), lets layout run, then has CanvasWalk
 * number the graphics, fill the canvases' lists and collect the dirty ones to rebuild. Between
 * passes, a shared version counter tells EnsureOrder whether those lists need another walk.
 * CanvasGroup stands apart: its answers are worked out on demand by climbing the parents.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_camera.h"
#include "platform/ui/ui_fields.h"

namespace fv::platform {

namespace {
// Allocated once on first use and never freed, so the list exists whichever static initialiser
// asks first and outlives canvases that unregister during shutdown.
std::vector<Canvas*>& Canvases() {
  static auto* c = new std::vector<Canvas*>;
  return *c;
}

// The canvas pass after LateUpdate: placement, scalers, layout, dirty graphics.
const int g_CanvasHook = FrameHooks::Add(FramePhase::PostLateUpdate, [] { Canvas::ForceUpdateCanvases(); });
}  // namespace

// ---- Canvas -----------------------------------------------------------------------------------

const std::vector<Canvas*>& Canvas::all() { return Canvases(); }

void Canvas::Awake() { RectTransform::Of(sceneObject()); }

// The canvas joins the registry in enabling order, which is also the order in which roots are
// later placed and walked. A root is placed at once, so its rectangle fits the screen before the
// next pass.
void Canvas::OnEnable() {
  Canvases().push_back(this);
  MarkOrderDirty();
  if (isRootCanvas()) UpdatePlacement();
}

void Canvas::OnDisable() {
  auto& c = Canvases();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
  // The list holds raw pointers that no walk refreshes while the canvas is disabled, so it is
  // emptied here.
  m_Graphics.clear();
  MarkOrderDirty();
}

// An enum can hold any int through a cast, hence the range check; a bad value keeps the old mode.
// The transform follows at the next UpdatePlacement.
void Canvas::set_renderMode(RenderMode mode) {
  const int m = static_cast<int>(mode);
  if (m < 0 || m > 2) {
    Console::Error("Canvas.renderMode: " + std::to_string(m) + " is not a render mode (0, 1 or 2)");
    return;
  }
  m_RenderMode = mode;
}

Camera* Canvas::worldCamera() const { return UiCameraOf(m_WorldCamera.Get()); }
void Canvas::set_worldCamera(Camera* camera) { m_WorldCamera = Ref<Object>(UiCameraObject(camera)); }

void Canvas::set_planeDistance(float distance) {
  // The distance feeds straight into the canvas position in camera mode, so a NaN here would
  // spread into the transform.
  if (!std::isfinite(distance)) {
    Console::Error("Canvas.planeDistance: the value is not finite");
    return;
  }
  m_PlaneDistance = distance;
}

// UpdatePlacement divides by this factor, so zero must never get in. While an enabled scaler
// drives the canvas, the next placement overwrites a value set by hand.
void Canvas::set_scaleFactor(float value) {
  if (!std::isfinite(value) || value <= 0.0f) {
    Console::Error("Canvas.scaleFactor: " + std::to_string(value) + " is not a positive finite number");
    return;
  }
  m_ScaleFactor = value;
}

bool Canvas::isRootCanvas() const {
  for (const SceneObject* o = sceneObject().parent(); o; o = o->parent()) {
    for (Canvas* c : o->GetComponents<Canvas>()) {
      if (c->enabled()) return false;
    }
  }
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (const SceneObject* o = sceneObject().parent(); o; o = o->parent()) {
    // The climb does not stop at the first match: each enabled canvas further up replaces the
    // last, so the outermost one wins.
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->enabled()) root = c;
  }
  return root;
}

const Canvas& Canvas::sortingCanvas() const {
  if (m_OverrideSorting) return *this;
  for (const SceneObject* o = sceneObject().parent(); o; o = o->parent()) {
    // Recursion lets an overriding canvas halfway up end the search. With C below B below A and
    // only B overriding, C asks B and gets B, not A.
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->enabled()) return c->sortingCanvas();
  }
  return *this;
}

Camera* Canvas::eventCamera() const {
  // The root's mode and camera decide, so those set on a nested canvas have no effect here. The
  // cast is needed only because rootCanvas is not const; nothing is modified.
  const Canvas* top = const_cast<Canvas*>(this)->rootCanvas();
  if (top->m_RenderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  Camera* cam = top->worldCamera();
  return UiCameraLive(cam) ? cam : nullptr;
}

void Canvas::UpdatePlacement() {
  if (!isRootCanvas()) return;
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return;
  // Must run before the sizes below are worked out, since it may change m_ScaleFactor, which they
  // divide by.
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) scaler->Handle();
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  if (m_RenderMode == RenderMode::ScreenSpaceCamera) {
    Vector3 pos;
    Quaternion rot;
    Vector2 view;
    Vector2 pixels;
    if (UiCameraView(worldCamera(), m_PlaneDistance, pos, rot, view, pixels)) {
      // The rectangle keeps the viewport's pixel size (over the factor), scaled to fill the view.
      const Vector2 size(pixels.x / m_ScaleFactor, pixels.y / m_ScaleFactor);
      // One uniform scale, taken from the height, maps canvas units to world units. For a 1920 x
      // 1080 viewport, factor 2 and a view 10.8 high, the size is 960 x 540 and s = 10.8 / 540 =
      // 0.02.
      const float s = view.y / size.y;
      // With both anchors on the same point, sizeDelta is the size itself and the parent's size
      // does not stretch it.
      rt->set_anchorMin({0, 0});
      rt->set_anchorMax({0, 0});
      rt->set_pivot({0.5f, 0.5f});
      rt->set_sizeDelta(size);
      rt->set_localScale(Vector3(s, s, s));
      rt->set_rotation(rot);
      rt->set_position(pos + rot * Vector3::forward() * m_PlaneDistance);
      return;
    }
    // Camera mode without a camera draws like an overlay.
  }
  // The owner's transform stays untouched in world mode. Camera mode with no usable view passes
  // this test and takes the overlay placement below.
  if (m_RenderMode == RenderMode::WorldSpace) return;
  rt->set_anchorMin({0, 0});
  rt->set_anchorMax({0, 0});
  rt->set_pivot({0.5f, 0.5f});
  // Size times scale gives the screen again: 1920 x 1080 at factor 1.5 becomes 1280 x 720 units
  // scaled by 1.5, centred at (960, 540).
  rt->set_sizeDelta(Vector2(w / m_ScaleFactor, h / m_ScaleFactor));
  rt->set_localScale(Vector3(m_ScaleFactor, m_ScaleFactor, m_ScaleFactor));
  rt->set_rotation(Quaternion::identity());
  rt->set_position(Vector3(w * 0.5f, h * 0.5f, 0.0f));
}

// A friend of Canvas, so that the walk can fill m_Graphics and update the order counters directly.
struct CanvasWalk {
  // Drawing order: pre-order over active objects; each live graphic gets the next depth and
  // the canvas it belongs to.
  static void Walk(SceneObject& o, Canvas* canvas, int& depth, std::vector<Graphic*>* dirty) {
    // An inactive object ends the walk for its whole subtree, so nothing below it takes a depth.
    if (!o.activeInHierarchy()) return;
    // A nested canvas takes over for this object and its descendants. `canvas` is passed by value,
    // so siblings return to the outer one, while `depth` is a reference and runs on through nested
    // canvases. The list is cleared before it is refilled; the starting root is skipped because
    // Order has cleared its list already.
    if (Canvas* c = o.GetComponent<Canvas>(); c && c->enabled() && c != canvas) {
      canvas = c;
      c->m_Graphics.clear();
    }
    // Graphics on the object itself come before those of its children, so children are later in
    // the drawing order.
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
      auto* g = dynamic_cast<Graphic*>(o.GetComponentAt(i));
      if (!g || !g->isActiveAndEnabled()) continue;
      g->SetCanvasOrder(canvas, depth++, 0);
      canvas->m_Graphics.push_back(g);
      if (dirty && g->dirty()) dirty->push_back(g);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) Walk(*o.GetChild(i), canvas, depth, dirty);
  }
  // Nested canvases are left out because Walk reaches them from their root; listing them too would
  // number their graphics twice.
  static std::vector<Canvas*> Roots() {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvases()) {
      if (c->isRootCanvas()) roots.push_back(c);
    }
    return roots;
  }
  static void Order(const std::vector<Canvas*>& roots, std::vector<Graphic*>* dirty) {
    for (Canvas* c : roots) {
      // Depths restart at 0 for each root, so they compare only between graphics under the same
      // root.
      int depth = 0;
      c->m_Graphics.clear();
      Walk(c->sceneObject(), c, depth, dirty);
    }
    // Copied after the walk, so order marks made while walking count as already handled.
    Canvas::s_OrderBuilt = Canvas::s_OrderVersion;
    ++Canvas::s_OrderWalks;
  }
};

// The reference is to the member list itself, which a later walk clears and refills; callers
// should not hold it across passes.
const std::vector<Graphic*>& Canvas::graphicsInOrder() {
  EnsureOrder();
  return m_Graphics;
}

void Canvas::EnsureOrder() {
  // The counters start at 1 and 0, so the first call always walks. Passing no dirty list leaves
  // dirty graphics for the next canvas pass to rebuild.
  if (s_OrderBuilt == s_OrderVersion) return;
  CanvasWalk::Order(CanvasWalk::Roots(), nullptr);
}

// The order matters: layout needs the roots' final sizes, and dirty graphics are gathered only
// after layout, so those it dirtied are rebuilt in the same pass. This walk is unconditional, even
// when the order is current.
void Canvas::ForceUpdateCanvases() {
  const std::vector<Canvas*> roots = CanvasWalk::Roots();
  for (Canvas* c : roots) c->UpdatePlacement();
  LayoutRebuilder::RebuildAll();
  std::vector<Graphic*> dirty;
  CanvasWalk::Order(roots, &dirty);
  for (Graphic* g : dirty) {
    // A graphic may have been destroyed since it was collected, for instance during an earlier
    // Rebuild.
    if (!g->IsDestroyed()) g->Rebuild();
  }
}

// Values go into the members as they are read, so a false return can leave earlier fields applied.
bool Canvas::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields,
                       {"renderMode", "planeDistance", "sortingLayerName", "sortingOrder", "overrideSorting",
                        "scaleFactor", "referencePixelsPerUnit"},
                       "Canvas", error)) {
    return false;
  }
  // Read into a plain int, so the range is checked before the cast to the enum.
  int mode = static_cast<int>(m_RenderMode);
  if (!ReadOptional(fields, "renderMode", "Canvas", mode, ReadInt, error)) return false;
  if (mode < 0 || mode > 2) {
    error = "Canvas.renderMode must be 0, 1 or 2";
    return false;
  }
  m_RenderMode = static_cast<RenderMode>(mode);
  if (!ReadOptional(fields, "planeDistance", "Canvas", m_PlaneDistance, ReadFloat, error)) return false;
  if (!ReadOptional(fields, "sortingLayerName", "Canvas", m_SortingLayerName, ReadString, error)) return false;
  if (!ReadOptional(fields, "sortingOrder", "Canvas", m_SortingOrder, ReadInt, error)) return false;
  if (!ReadOptional(fields, "overrideSorting", "Canvas", m_OverrideSorting, ReadBool, error)) return false;
  if (!ReadOptional(fields, "scaleFactor", "Canvas", m_ScaleFactor, ReadFloat, error)) return false;
  if (m_ScaleFactor <= 0.0f) {
    error = "Canvas.scaleFactor must be positive";
    return false;
  }
  return ReadOptional(fields, "referencePixelsPerUnit", "Canvas", m_ReferencePixelsPerUnit, ReadFloat, error);
}

std::unique_ptr<Component> Canvas::Clone() const { return CloneAs<Canvas>(); }

// ---- CanvasScaler -------------------------------------------------------------------------------

void CanvasScaler::set_scaleFactor(float value) {
  if (!std::isfinite(value) || value <= 0.0f) {
    Console::Error("CanvasScaler.scaleFactor: " + std::to_string(value) + " is not a positive finite number");
    return;
  }
  m_ScaleFactor = value;
}

// Both sides are divisors in ComputeScaleFactor, so a bad pair is refused whole and the old one
// stays.
void CanvasScaler::set_referenceResolution(const Vector2& value) {
  if (!std::isfinite(value.x) || !std::isfinite(value.y) || value.x <= 0.0f || value.y <= 0.0f) {
    Console::Error("CanvasScaler.referenceResolution: both sides must be positive finite numbers");
    return;
  }
  m_ReferenceResolution = value;
}

void CanvasScaler::set_matchWidthOrHeight(float value) {
  // std::clamp lets NaN through, so non-finite input is caught first and becomes 0, which matches
  // the width alone.
  m_Match = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

float CanvasScaler::ComputeScaleFactor(float width, float height, float dpi) const {
  switch (m_Mode) {
    case ScaleMode::ConstantPixelSize:
      return m_ScaleFactor;
    case ScaleMode::ScaleWithScreenSize: {
      const float rw = width / m_ReferenceResolution.x;
      const float rh = height / m_ReferenceResolution.y;
      switch (m_MatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
          // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at match
          // 0.5 give 2^0 = 1, where a plain average would give 1.25.
          const float lw = std::log2(rw);
          const float lh = std::log2(rh);
          return std::exp2(lw + (lh - lw) * m_Match);
        }
        case ScreenMatchMode::Expand:
          // The smaller ratio keeps the whole reference area visible. On 1600 x 600 with reference
          // 800 x 600 the ratios are 2 and 1: expand gives 1 and a 1600 x 600 canvas, shrink gives
          // 2 and an 800 x 300 one.
          return std::min(rw, rh);
        case ScreenMatchMode::Shrink:
          return std::max(rw, rh);
      }
      return 1.0f;
    }
    case ScaleMode::ConstantPhysicalSize: {
      const float screenDpi = dpi > 0.0f ? dpi : m_FallbackDpi;
      // Units per inch, so the division below gives pixels per unit: 144 dpi in points is 144 / 72
      // = 2.
      float target = 72.0f;
      switch (m_Unit) {
        case Unit::Centimeters: target = 2.54f; break;
        case Unit::Millimeters: target = 25.4f; break;
        case Unit::Inches: target = 1.0f; break;
        case Unit::Points: target = 72.0f; break;
        case Unit::Picas: target = 6.0f; break;
      }
      return screenDpi / target;
    }
  }
  return 1.0f;
}

void CanvasScaler::Handle() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas() || canvas->renderMode() == RenderMode::WorldSpace) return;
  const float f = ComputeScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()),
                                     Screen::dpi());
  // A zero-sized screen can make the logarithms infinite and the result NaN; the canvas then keeps
  // its last factor.
  if (std::isfinite(f) && f > 0.0f) canvas->set_scaleFactor(f);
  canvas->set_referencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

bool CanvasScaler::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields,
                       {"uiScaleMode", "scaleFactor", "referenceResolution", "screenMatchMode", "matchWidthOrHeight",
                        "physicalUnit", "fallbackScreenDPI", "referencePixelsPerUnit"},
                       "CanvasScaler", error)) {
    return false;
  }
  // The three enums wait in local ints until the checks pass, while the other fields are read
  // straight into the members.
  int mode = static_cast<int>(m_Mode), match = static_cast<int>(m_MatchMode), unit = static_cast<int>(m_Unit);
  if (!ReadOptional(fields, "uiScaleMode", "CanvasScaler", mode, ReadInt, error) ||
      !ReadOptional(fields, "screenMatchMode", "CanvasScaler", match, ReadInt, error) ||
      !ReadOptional(fields, "physicalUnit", "CanvasScaler", unit, ReadInt, error) ||
      !ReadOptional(fields, "scaleFactor", "CanvasScaler", m_ScaleFactor, ReadFloat, error) ||
      !ReadOptional(fields, "referenceResolution", "CanvasScaler", m_ReferenceResolution, ReadVector2, error) ||
      !ReadOptional(fields, "matchWidthOrHeight", "CanvasScaler", m_Match, ReadFloat, error) ||
      !ReadOptional(fields, "fallbackScreenDPI", "CanvasScaler", m_FallbackDpi, ReadFloat, error) ||
      !ReadOptional(fields, "referencePixelsPerUnit", "CanvasScaler", m_ReferencePixelsPerUnit, ReadFloat, error)) {
    return false;
  }
  if (mode < 0 || mode > 2 || match < 0 || match > 2 || unit < 0 || unit > 4) {
    error = "CanvasScaler: a mode or unit is out of range";
    return false;
  }
  if (m_ReferenceResolution.x <= 0 || m_ReferenceResolution.y <= 0 || m_ScaleFactor <= 0) {
    error = "CanvasScaler: sizes and factors must be positive";
    return false;
  }
  m_Mode = static_cast<ScaleMode>(mode);
  m_MatchMode = static_cast<ScreenMatchMode>(match);
  m_Unit = static_cast<Unit>(unit);
  // The field was read past the setter, so its 0..1 limit is applied here.
  m_Match = std::clamp(m_Match, 0.0f, 1.0f);
  return true;
}

// ---- CanvasGroup --------------------------------------------------------------------------------

void CanvasGroup::set_alpha(float value) { m_Alpha = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

float CanvasGroup::AlphaAt(const SceneObject& object) {
  float alpha = 1.0f;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      alpha *= g->m_Alpha;
      // Its own alpha is already multiplied in; only groups after it are skipped. A group of 0.5
      // under one of 0.8 gives 0.4, or 0.5 if the lower one ignores its parents.
      if (g->m_IgnoreParentGroups) return alpha;
    }
  }
  return alpha;
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent()) {
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      // Tested before the ignore flag, so a group that refuses interaction still does so when it
      // ignores its parents.
      if (!g->m_Interactable) return false;
      if (g->m_IgnoreParentGroups) return true;
    }
  }
  return true;
}

bool CanvasGroup::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"}, "CanvasGroup",
                       error)) {
    return false;
  }
  if (!ReadOptional(fields, "alpha", "CanvasGroup", m_Alpha, ReadFloat, error) ||
      !ReadOptional(fields, "interactable", "CanvasGroup", m_Interactable, ReadBool, error) ||
      !ReadOptional(fields, "blocksRaycasts", "CanvasGroup", m_BlocksRaycasts, ReadBool, error) ||
      !ReadOptional(fields, "ignoreParentGroups", "CanvasGroup", m_IgnoreParentGroups, ReadBool, error)) {
    return false;
  }
  // Restores the range set_alpha keeps, which AlphaAt relies on for a product within 0..1.
  m_Alpha = std::clamp(m_Alpha, 0.0f, 1.0f);
  return true;
}

}  // namespace fv::platform
