/*
 * Implements the interactive widgets: Selectable and the button, slider, scrollbar and input field
 * built on it, plus the scroll view. ApplyFields reads a widget's settings from JSON and stores
 * references to other objects as paths; Awake later turns those paths into live references, once
 * the hierarchy can be searched. Pointer, selection and submit events then change the state, and
 * the widget updates its graphics or anchors before it tells its listeners. Selectable derives its
 * look from a few flags through ApplyState, which runs after each change to them. ScrollRect and
 * its scrollbars drive each other, and silent setters keep that from looping.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/ui_graphics.h"

namespace fv::platform {

namespace {
// A path below `self` ("" or "." for `self`) as content names references.
SceneObject* Below(const SceneObject& self, const std::string& path) {
  // The const_cast is needed because lookups take `self` as const while the references found are
  // used to change the object.
  if (path.empty() || path == ".") return const_cast<SceneObject*>(&self);
  return self.FindChild(path);
}

// Resolves a path from content to a component of type T. `what` names the field in the warning, so
// a mistyped path can be traced to its widget.
template <class T>
T* FindBelow(const SceneObject& self, const std::string& path, const char* what) {
  // An empty path means the field was not given, which is no mistake, so there is no warning. To
  // refer to the widget's own object, content has to write ".".
  if (path.empty()) return nullptr;
  SceneObject* o = Below(self, path);
  // A missing object and an object without the component both end as null and share the warning
  // below.
  T* t = o ? o->GetComponent<T>() : nullptr;
  if (!t) Console::Warning(std::string(what) + ": no such component at \"" + path + "\" below '" + self.name() + "'");
  return t;
}

// Like FindBelow, but for rectangles. These are the object's transform itself, so the lookup casts
// transform() and does not search the components.
RectTransform* RectBelow(const SceneObject& self, const std::string& path, const char* what) {
  if (path.empty()) return nullptr;
  SceneObject* o = Below(self, path);
  auto* rt = o ? dynamic_cast<RectTransform*>(&o->transform()) : nullptr;
  if (!rt) Console::Warning(std::string(what) + ": no rectangle at \"" + path + "\" below '" + self.name() + "'");
  return rt;
}

Color Mul(const Color& c, float m) { return Color(c.r * m, c.g * m, c.b * m, c.a * m); }

// Decodes to one element per code point, so the input field can count, filter and delete whole
// characters and not single bytes. It goes through UTF-16 and joins surrogate pairs itself.
std::u32string ToUtf32(std::string_view s) {
  std::u32string out;
  const std::u16string u = ToUtf16(s);
  for (std::size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size()) {
      // Each half of a pair carries ten bits. For 0xD83D 0xDE00 that is 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      // Steps over the second half, which would otherwise be added again as a character of its
      // own.
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

// The reverse of ToUtf32. The size of the code point decides the number of bytes, from one to
// four; each following byte carries six bits under the marker 0x80.
std::string ToUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two bytes hold 11 bits. U+00E9 becomes 0xC0 | 3 = 0xC3, followed by 0x80 | 0x29 = 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
      // Three bytes hold 16 bits: U+20AC is written as E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
      // Four bytes for code points beyond 16 bits: U+1F600 is written as F0 9F 98 80.
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
  }
  return out;
}

// Fills `out` from a JSON colour block. The names are checked before a value is read, so a failed
// check leaves `out` as it was.
bool ReadColorBlock(const nlohmann::json& v, std::string_view what, ColorBlock& out, std::string& error) {
  if (!CheckFieldNames(v, {"normalColor", "highlightedColor", "pressedColor", "selectedColor", "disabledColor",
                           "colorMultiplier", "fadeDuration"},
                       what, error)) {
    return false;
  }
  // The chain stops at the first field that fails, with `error` set by its reader. Fields read
  // before that one have already been stored in `out`, so a caller must treat false as a failed
  // load.
  return ReadOptional(v, "normalColor", what, out.normalColor, ReadColor, error) &&
         ReadOptional(v, "highlightedColor", what, out.highlightedColor, ReadColor, error) &&
         ReadOptional(v, "pressedColor", what, out.pressedColor, ReadColor, error) &&
         ReadOptional(v, "selectedColor", what, out.selectedColor, ReadColor, error) &&
         ReadOptional(v, "disabledColor", what, out.disabledColor, ReadColor, error) &&
         ReadOptional(v, "colorMultiplier", what, out.colorMultiplier, ReadFloat, error) &&
         ReadOptional(v, "fadeDuration", what, out.fadeDuration, ReadFloat, error);
}

}  // namespace

// ---- Selectable ---------------------------------------------------------------------------------

Selectable::Selectable(const Selectable& other)
    : Component(other),
      highlightedSprite(other.highlightedSprite),
      pressedSprite(other.pressedSprite),
      selectedSprite(other.selectedSprite),
      disabledSprite(other.disabledSprite),
      m_Interactable(other.m_Interactable),
      m_Transition(other.m_Transition),
      m_Colors(other.m_Colors),
      m_Navigation(other.m_Navigation),
      m_TargetGraphic(other.m_TargetGraphic),
      m_TargetGraphicPath(other.m_TargetGraphicPath) {}

// Finds the graphic that shows the state. An existing reference wins over the path from content,
// and the path wins over the fallback below.
void Selectable::Awake() {
  if (!m_TargetGraphic && !m_TargetGraphicPath.empty()) {
    m_TargetGraphic = FindBelow<Graphic>(sceneObject(), m_TargetGraphicPath, "Selectable.targetGraphic");
  }
  // With no target ever set, the widget uses a Graphic on its own object. WasSet is asked instead
  // of testing for null, because a reference that was set may also read as null.
  if (!m_TargetGraphic.WasSet()) m_TargetGraphic = GetComponent<Graphic>();
}

// Shows the proper look from the start. A copied widget takes over the settings but not the
// pressed, hovered or selected flags, so its look has to be worked out anew.
void Selectable::OnEnable() { ApplyState(); }

// Drops the pointer flags, so a widget disabled in the middle of a press does not come back
// looking pressed. The selected flag is left to OnDeselect.
void Selectable::OnDisable() {
  m_Pressed = false;
  m_Hovered = false;
  ApplyState();
}

void Selectable::set_interactable(bool value) {
  if (m_Interactable == value) return;
  m_Interactable = value;
  if (!value) {
    EventSystem* es = EventSystem::current();
    // A widget that can no longer be used gives up the selection, but only if it holds it; another
    // object's selection is not touched.
    if (es && es->currentSelectedGameObject() == &sceneObject()) es->SetSelectedGameObject(nullptr);
  }
  ApplyState();
}

// The widget's own flag and the canvas groups that apply to its object must both allow
// interaction. The result can thus change without a call to set_interactable.
bool Selectable::IsInteractable() const { return m_Interactable && CanvasGroup::InteractableAt(sceneObject()); }

void Selectable::set_transition(Transition t) {
  m_Transition = t;
  ApplyState();
}
void Selectable::set_colors(const ColorBlock& c) {
  m_Colors = c;
  ApplyState();
}

// Null if no graphic was set or the reference no longer resolves; ApplyState accepts that.
Graphic* Selectable::targetGraphic() const { return m_TargetGraphic.Get(); }
void Selectable::set_targetGraphic(Graphic* g) {
  m_TargetGraphic = g;
  ApplyState();
}

// Several flags can be set at once, so the order of the tests is the priority. A widget that is
// both hovered and selected reports Selected, and one that is not interactable reports Disabled
// even while pressed.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (m_Pressed) return SelectionState::Pressed;
  if (m_Selected) return SelectionState::Selected;
  if (m_Hovered) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

// Takes the colour for the current state and multiplies it by the block's multiplier, alpha
// included.
Color Selectable::currentTint() const {
  switch (currentSelectionState()) {
    case SelectionState::Normal: return Mul(m_Colors.normalColor, m_Colors.colorMultiplier);
    case SelectionState::Highlighted: return Mul(m_Colors.highlightedColor, m_Colors.colorMultiplier);
    case SelectionState::Pressed: return Mul(m_Colors.pressedColor, m_Colors.colorMultiplier);
    case SelectionState::Selected: return Mul(m_Colors.selectedColor, m_Colors.colorMultiplier);
    case SelectionState::Disabled: return Mul(m_Colors.disabledColor, m_Colors.colorMultiplier);
  }
  return m_Colors.normalColor;
}

// Redraws the widget from its present state and is called after each change that may affect it. It
// works everything out again from the flags, so calling it once too often does no harm.
void Selectable::ApplyState() {
  Graphic* g = m_TargetGraphic.Get();
  if (!g) return;
  if (m_Transition == Transition::ColorTint) {
    // The tint multiplies the graphic's own colour in a renderer; here it is recorded as the
    // graphic's colour, which is what a script reading it would see after a fade.
    g->set_color(currentTint());
  } else if (m_Transition == Transition::SpriteSwap) {
    // Only an Image has a sprite to swap; a target of another kind is left alone.
    auto* image = dynamic_cast<Image*>(g);
    if (!image) return;
    // The image's own sprite is remembered the first time the widget is seen in the Normal state,
    // before another state replaces it. Without that there would be nothing to go back to.
    if (m_NormalSprite.empty() && currentSelectionState() == SelectionState::Normal) m_NormalSprite = image->sprite();
    const std::string* sprite = &m_NormalSprite;
    switch (currentSelectionState()) {
      case SelectionState::Highlighted: sprite = &highlightedSprite; break;
      case SelectionState::Pressed: sprite = &pressedSprite; break;
      case SelectionState::Selected: sprite = &selectedSprite; break;
      case SelectionState::Disabled: sprite = &disabledSprite; break;
      case SelectionState::Normal: break;
    }
    // A state whose sprite name is empty leaves the image as it is. The comparison of addresses
    // tells the normal case apart from a state that has no sprite.
    if (!sprite->empty() || sprite == &m_NormalSprite) image->set_sprite(sprite->empty() ? m_NormalSprite : *sprite);
  }
}

void Selectable::Select() {
  EventSystem* es = EventSystem::current();
  // While the event system is already changing the selection, for instance inside an OnSelect
  // handler, a further request is dropped so that the changes do not nest.
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(&sceneObject());
}

// Only the left button counts as a press. The selection moves before the pressed flag is set, so
// the final ApplyState sees both and shows Pressed.
void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  // With navigation mode None the widget can be pressed but does not take the selection.
  if (IsInteractable() && m_Navigation.mode != Navigation::Mode::None && e.eventSystem()) {
    e.eventSystem()->SetSelectedGameObject(&sceneObject(), e);
  }
  // Set even when the widget is not interactable. That does not show, because
  // currentSelectionState tests for Disabled first.
  m_Pressed = true;
  ApplyState();
}

// Clears the press for the same button that set it, so releasing another button does not end a
// left press.
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  m_Pressed = false;
  ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  m_Hovered = true;
  ApplyState();
}
void Selectable::OnPointerExit(PointerEventData&) {
  m_Hovered = false;
  ApplyState();
}
void Selectable::OnSelect(BaseEventData&) {
  m_Selected = true;
  ApplyState();
}
void Selectable::OnDeselect(BaseEventData&) {
  m_Selected = false;
  ApplyState();
}
// Does nothing by default; derived widgets may override it.
void Selectable::OnMove(AxisEventData&) {}

// Reads the fields common to all selectables. The derived widgets call it from their own
// ApplyFields after checking the field names, since only they know the full list of allowed names.
bool Selectable::ApplySelectableFields(const nlohmann::json& fields, std::string& error) {
  // Enums are read into integers so they can be checked for range before the cast. Starting from
  // the present values means a field left out changes nothing.
  int transition = static_cast<int>(m_Transition), nav = static_cast<int>(m_Navigation.mode);
  if (!ReadOptional(fields, "interactable", "Selectable", m_Interactable, ReadBool, error) ||
      !ReadOptional(fields, "transition", "Selectable", transition, ReadInt, error) ||
      !ReadOptional(fields, "navigation", "Selectable", nav, ReadInt, error) ||
      !ReadOptional(fields, "targetGraphic", "Selectable", m_TargetGraphicPath, ReadString, error)) {
    return false;
  }
  if (auto it = fields.find("colors"); it != fields.end()) {
    if (!ReadColorBlock(*it, "Selectable.colors", m_Colors, error)) return false;
  }
  // Checked before the casts below, so neither enum member is ever given an out-of-range value
  // from content.
  if (transition < 0 || transition > 3 || nav < 0 || nav > 4) {
    error = "Selectable: transition must be 0..3 and navigation 0..4";
    return false;
  }
  m_Transition = static_cast<Transition>(transition);
  m_Navigation.mode = static_cast<Navigation::Mode>(nav);
  return true;
}

// Hands the object references to the visitor, the base class's first. A reference member added to
// this class has to be passed here as well.
void Selectable::VisitReferences(ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_TargetGraphic);
}

// ---- Button -------------------------------------------------------------------------------------

Button::Button(const Button& other) : Selectable(other) {
  // The copy keeps its own event object and takes over only the persistent calls. Listeners added
  // at run time to the original do not fire for the copy.
  m_OnClick->persistentCalls() = other.m_OnClick->persistentCalls();
}

// Null is replaced by a new empty event, so m_OnClick is never null and Press can use it without a
// test.
void Button::set_onClick(std::shared_ptr<ButtonClickedEvent> event) {
  m_OnClick = event ? std::move(event) : std::make_shared<ButtonClickedEvent>();
}

// The one route to the click event, shared by pointer clicks and submit, so both respect the
// enabled and interactable state.
void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  const std::shared_ptr<ButtonClickedEvent> event = m_OnClick;  // a listener may replace it
  event->Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

// The names are checked first, then the shared fields are read, then the button's own. The first
// failure stops the load with `error` filled in.
bool Button::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"interactable", "transition", "navigation", "colors", "targetGraphic", "onClick"},
                       "Button", error) ||
      !ApplySelectableFields(fields, error)) {
    return false;
  }
  if (auto it = fields.find("onClick"); it != fields.end()) {
    if (!ReadPersistentCalls(*it, "Button.onClick", m_OnClick->persistentCalls(), error)) return false;
  }
  return true;
}

// ---- Slider -------------------------------------------------------------------------------------

Slider::Slider(const Slider& other)
    : Selectable(other),
      m_Value(other.m_Value),
      m_Min(other.m_Min),
      m_Max(other.m_Max),
      m_WholeNumbers(other.m_WholeNumbers),
      m_Direction(other.m_Direction),
      m_FillRect(other.m_FillRect),
      m_HandleRect(other.m_HandleRect),
      m_FillPath(other.m_FillPath),
      m_HandlePath(other.m_HandlePath) {
  // As with Button, only persistent calls are copied. The rectangles are copied as references and
  // as paths, so Awake can still resolve a path if the reference is empty.
  m_OnValueChanged->persistentCalls() = other.m_OnValueChanged->persistentCalls();
}

// Selectable::Awake runs first to find the graphic. The visuals come last, because they need the
// fill and handle rectangles found here.
void Slider::Awake() {
  Selectable::Awake();
  if (!m_FillRect && !m_FillPath.empty()) m_FillRect = RectBelow(sceneObject(), m_FillPath, "Slider.fillRect");
  if (!m_HandleRect && !m_HandlePath.empty()) m_HandleRect = RectBelow(sceneObject(), m_HandlePath, "Slider.handleRect");
  UpdateVisuals();
}

// The member is a general component reference, so the cast gives null when it is unset, no longer
// resolves or is not a rectangle. Callers test for that.
RectTransform* Slider::fillRect() const { return dynamic_cast<RectTransform*>(m_FillRect.Get()); }
void Slider::set_fillRect(RectTransform* r) {
  m_FillRect = r;
  UpdateVisuals();
}
RectTransform* Slider::handleRect() const { return dynamic_cast<RectTransform*>(m_HandleRect.Get()); }
void Slider::set_handleRect(RectTransform* r) {
  m_HandleRect = r;
  UpdateVisuals();
}
void Slider::set_onValueChanged(std::shared_ptr<EventList<float>> e) {
  m_OnValueChanged = e ? std::move(e) : std::make_shared<EventList<float>>();
}

// Moving a limit can push the value out of range, so it goes through Set again. With value 5 and
// maximum 10, raising the minimum to 7 moves the value to 7 and notifies listeners.
void Slider::set_minValue(float v) {
  if (!std::isfinite(v)) return;
  m_Min = v;
  Set(m_Value, true);
}
void Slider::set_maxValue(float v) {
  if (!std::isfinite(v)) return;
  m_Max = v;
  Set(m_Value, true);
}
// Turning this on rounds the present value at once, so 3.6 becomes 4 and listeners are told.
// Turning it off does not bring the fraction back.
void Slider::set_wholeNumbers(bool v) {
  m_WholeNumbers = v;
  Set(m_Value, true);
}
void Slider::set_direction(Direction d) {
  m_Direction = d;
  UpdateVisuals();
}

// The position of the value between the limits. Equal limits would divide by zero, so they give 0.
// Limits in reverse order work too: from 20 to 10, the value 15 gives -5 / -10 = 0.5.
float Slider::normalizedValue() const {
  if (m_Max == m_Min) return 0.0f;
  return std::clamp((m_Value - m_Min) / (m_Max - m_Min), 0.0f, 1.0f);
}
// The inverse mapping: 0.25 on a range of 10..20 gives 12.5, which Set then clamps and, if asked
// for, rounds.
void Slider::set_normalizedValue(float v) { Set(m_Min + (m_Max - m_Min) * v, true); }

// The common path for value changes at run time: clamp, round, store, redraw, notify. A value that
// is not finite is reported and leaves the slider unchanged.
void Slider::Set(float v, bool notify) {
  if (!std::isfinite(v)) {
    Console::Error("Slider.value: the value is not finite");
    return;
  }
  // std::clamp requires its lower bound not to exceed the upper one, so the limits are sorted
  // first; minimum and maximum may be set in either order.
  float clamped = std::clamp(v, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
  if (m_WholeNumbers) clamped = std::round(clamped);
  // No change means no event, but the visuals are still updated, since a setter may have moved a
  // limit and with it the normalized position.
  if (clamped == m_Value) {
    UpdateVisuals();
    return;
  }
  // Stored and drawn before the event, so a listener that reads the slider sees the new value.
  m_Value = clamped;
  UpdateVisuals();
  if (notify) m_OnValueChanged->Invoke(m_Value);
}

// Shows the value by moving the anchors of the fill and handle inside their parents, so the result
// follows the parent's size without a new calculation.
void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool reverse = m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
  const int axis = m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? 0 : 1;
  // The fill spans from its starting edge to the value. At 0.25 it covers 0 to 0.25 of the axis,
  // or 0.75 to 1 when reversed. The other axis stays fully stretched.
  if (RectTransform* fill = fillRect()) {
    Vector2 amin(0, 0), amax(1, 1);
    if (reverse) {
      (axis == 0 ? amin.x : amin.y) = 1 - n;
    } else {
      (axis == 0 ? amax.x : amax.y) = n;
    }
    fill->set_anchorMin(amin);
    fill->set_anchorMax(amax);
  }
  if (RectTransform* handle = handleRect()) {
    Vector2 amin(0, 0), amax(1, 1);
    // Both handle anchors get the same position on the slider's axis, so the handle sits at one
    // point there and is not stretched.
    const float at = reverse ? 1 - n : n;
    (axis == 0 ? amin.x : amin.y) = at;
    (axis == 0 ? amax.x : amax.y) = at;
    handle->set_anchorMin(amin);
    handle->set_anchorMax(amax);
  }
}

// Turns a pointer position into a value. The area measured is the parent of the handle, or else of
// the fill, or else the slider's own rectangle; it must be the one the anchors refer to for the
// handle to land under the pointer.
void Slider::FromPointer(const PointerEventData& e) {
  RectTransform* area = handleRect() ? dynamic_cast<RectTransform*>(handleRect()->parent())
                        : fillRect()  ? dynamic_cast<RectTransform*>(fillRect()->parent())
                                      : dynamic_cast<RectTransform*>(&transform());
  if (!area) return;
  Vector2 local;
  // Returns without a change if the pointer cannot be projected onto the area's plane.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera(), local)) {
    return;
  }
  const Rect r = area->rect();
  const int axis = m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? 0 : 1;
  const float size = axis == 0 ? r.width : r.height;
  // An area without extent has no positions to choose from and would divide by zero.
  if (size <= 0) return;
  // Measured from the rectangle's lower corner, which depends on the pivot. With r.x = -100, a
  // width of 200 and local.x = 50 the result is 150 / 200 = 0.75; a reversed slider then turns it
  // into 0.25.
  float t = axis == 0 ? (local.x - r.x) / size : (local.y - r.y) / size;
  t = std::clamp(t, 0.0f, 1.0f);
  if (m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom) t = 1 - t;
  set_normalizedValue(t);
}

// Selectable's handling of the press comes first, then the value jumps to the pointer, so a click
// on the track works without a drag.
void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) FromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable() && e.button == PointerEventData::InputButton::Left) FromPointer(e);
}

bool Slider::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"interactable", "transition", "navigation", "colors", "targetGraphic", "value",
                                "minValue", "maxValue", "wholeNumbers", "direction", "fillRect", "handleRect",
                                "onValueChanged"},
                       "Slider", error) ||
      !ApplySelectableFields(fields, error)) {
    return false;
  }
  // Held as an integer until its range is checked; its starting value keeps the present direction
  // if content gives none.
  int dir = static_cast<int>(m_Direction);
  if (!ReadOptional(fields, "value", "Slider", m_Value, ReadFloat, error) ||
      !ReadOptional(fields, "minValue", "Slider", m_Min, ReadFloat, error) ||
      !ReadOptional(fields, "maxValue", "Slider", m_Max, ReadFloat, error) ||
      !ReadOptional(fields, "wholeNumbers", "Slider", m_WholeNumbers, ReadBool, error) ||
      !ReadOptional(fields, "direction", "Slider", dir, ReadInt, error) ||
      !ReadOptional(fields, "fillRect", "Slider", m_FillPath, ReadString, error) ||
      !ReadOptional(fields, "handleRect", "Slider", m_HandlePath, ReadString, error)) {
    return false;
  }
  if (dir < 0 || dir > 3) {
    error = "Slider.direction must be 0..3";
    return false;
  }
  m_Direction = static_cast<Direction>(dir);
  // Done only after the value and both limits have been read, so the order of the fields in
  // content does not matter. The value is assigned directly, so loading fires no event.
  m_Value = std::clamp(m_Value, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
  if (auto it = fields.find("onValueChanged"); it != fields.end()) {
    // Last step, so its result decides whether the load succeeded.
    return ReadPersistentCalls(*it, "Slider.onValueChanged", m_OnValueChanged->persistentCalls(), error);
  }
  return true;
}

void Slider::VisitReferences(ReferenceVisitor& fields) {
  Selectable::VisitReferences(fields);
  fields(m_FillRect, m_HandleRect);
}

// ---- Scrollbar -------------------------------------------------------------------------------------

Scrollbar::Scrollbar(const Scrollbar& other)
    : Selectable(other),
      m_Value(other.m_Value),
      m_Size(other.m_Size),
      m_Steps(other.m_Steps),
      m_Direction(other.m_Direction),
      m_HandleRect(other.m_HandleRect),
      m_HandlePath(other.m_HandlePath) {
  m_OnValueChanged->persistentCalls() = other.m_OnValueChanged->persistentCalls();
}

// Resolves the handle after the graphic, then places it, since the first layout of the handle
// depends on the value and size from content.
void Scrollbar::Awake() {
  Selectable::Awake();
  if (!m_HandleRect && !m_HandlePath.empty()) {
    m_HandleRect = RectBelow(sceneObject(), m_HandlePath, "Scrollbar.handleRect");
  }
  UpdateVisuals();
}

RectTransform* Scrollbar::handleRect() const { return dynamic_cast<RectTransform*>(m_HandleRect.Get()); }
void Scrollbar::set_handleRect(RectTransform* r) {
  m_HandleRect = r;
  UpdateVisuals();
}
void Scrollbar::set_onValueChanged(std::shared_ptr<EventList<float>> e) {
  m_OnValueChanged = e ? std::move(e) : std::make_shared<EventList<float>>();
}
// The size is the handle's share of the track, 0..1. A value that is not finite counts as 0. No
// event is raised, because the scroll value itself stays as it was.
void Scrollbar::set_size(float v) {
  m_Size = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  UpdateVisuals();
}
void Scrollbar::set_numberOfSteps(int n) {
  // Limits the steps to 0..11. With 0 or 1 the bar moves freely, as Set snaps only from two steps
  // upward. The next line snaps the present value to the new steps and may notify.
  m_Steps = std::clamp(n, 0, 11);
  Set(m_Value, true);
}

void Scrollbar::Set(float v, bool notify) {
  if (!std::isfinite(v)) {
    Console::Error("Scrollbar.value: the value is not finite");
    return;
  }
  float c = std::clamp(v, 0.0f, 1.0f);
  // N steps give N - 1 equal intervals that include both ends. With 5 steps, 0.6 becomes
  // round(2.4) / 4 = 0.5.
  if (m_Steps > 1) c = std::round(c * (m_Steps - 1)) / static_cast<float>(m_Steps - 1);
  // The comparison uses the snapped value, so small movements within one step raise no event.
  if (c == m_Value) {
    UpdateVisuals();
    return;
  }
  m_Value = c;
  UpdateVisuals();
  if (notify) m_OnValueChanged->Invoke(m_Value);
}

// Places the handle by its anchors, with the size as its extent along the axis.
void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect();
  if (!handle) return;
  const int axis = m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? 0 : 1;
  const bool reverse = m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
  float v = reverse ? 1 - m_Value : m_Value;
  // The handle can travel only over what its own size leaves free. With size 0.2, value 0.5 covers
  // 0.4 to 0.6 and value 1 covers 0.8 to 1, so it never passes the end of the track.
  const float start = v * (1 - m_Size);
  Vector2 amin(0, 0), amax(1, 1);
  (axis == 0 ? amin.x : amin.y) = start;
  (axis == 0 ? amax.x : amax.y) = start + m_Size;
  handle->set_anchorMin(amin);
  handle->set_anchorMax(amax);
}

void Scrollbar::OnBeginDrag(PointerEventData& e) { m_Offset = e.position; }

// Moves the value so that the handle's middle follows the pointer. The handle's parent is the
// track; without a handle there is nothing to measure and the drag is ignored.
void Scrollbar::OnDrag(PointerEventData& e) {
  if (!IsInteractable()) return;
  RectTransform* track = handleRect() ? dynamic_cast<RectTransform*>(handleRect()->parent()) : nullptr;
  if (!track) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, e.position, e.pressEventCamera(), local)) {
    return;
  }
  const Rect r = track->rect();
  const int axis = m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? 0 : 1;
  // The distance the handle can travel, which is the track length without the handle. A handle as
  // long as the track gives 0 and the drag ends at the next line.
  const float length = (axis == 0 ? r.width : r.height) * (1 - m_Size);
  if (length <= 0) return;
  // Half the handle's length is taken off so that its middle, not its edge, lies under the
  // pointer. On a track of 200 with size 0.2, a pointer at 120 gives 120 - 20 = 100, and 100 / 160
  // = 0.625.
  const float handleCorner = (axis == 0 ? local.x - r.x : local.y - r.y) - (axis == 0 ? r.width : r.height) * m_Size * 0.5f;
  float t = std::clamp(handleCorner / length, 0.0f, 1.0f);
  if (m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom) t = 1 - t;
  set_value(t);
}

bool Scrollbar::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"interactable", "transition", "navigation", "colors", "targetGraphic", "value", "size",
                                "numberOfSteps", "direction", "handleRect", "onValueChanged"},
                       "Scrollbar", error) ||
      !ApplySelectableFields(fields, error)) {
    return false;
  }
  int dir = static_cast<int>(m_Direction);
  if (!ReadOptional(fields, "value", "Scrollbar", m_Value, ReadFloat, error) ||
      !ReadOptional(fields, "size", "Scrollbar", m_Size, ReadFloat, error) ||
      !ReadOptional(fields, "numberOfSteps", "Scrollbar", m_Steps, ReadInt, error) ||
      !ReadOptional(fields, "direction", "Scrollbar", dir, ReadInt, error) ||
      !ReadOptional(fields, "handleRect", "Scrollbar", m_HandlePath, ReadString, error)) {
    return false;
  }
  if (dir < 0 || dir > 3) {
    error = "Scrollbar.direction must be 0..3";
    return false;
  }
  m_Direction = static_cast<Direction>(dir);
  // Value and size are brought into 0..1 directly and not through the setters, so loading neither
  // notifies nor redraws; Awake places the handle.
  m_Value = std::clamp(m_Value, 0.0f, 1.0f);
  m_Size = std::clamp(m_Size, 0.0f, 1.0f);
  if (auto it = fields.find("onValueChanged"); it != fields.end()) {
    return ReadPersistentCalls(*it, "Scrollbar.onValueChanged", m_OnValueChanged->persistentCalls(), error);
  }
  return true;
}

void Scrollbar::VisitReferences(ReferenceVisitor& fields) {
  Selectable::VisitReferences(fields);
  fields(m_HandleRect);
}

// ---- ScrollRect -------------------------------------------------------------------------------------

ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(other),
      m_Content(other.m_Content),
      m_Viewport(other.m_Viewport),
      m_HorizontalBar(other.m_HorizontalBar),
      m_VerticalBar(other.m_VerticalBar),
      m_ContentPath(other.m_ContentPath),
      m_ViewportPath(other.m_ViewportPath),
      m_HorizontalBarPath(other.m_HorizontalBarPath),
      m_VerticalBarPath(other.m_VerticalBarPath),
      m_Horizontal(other.m_Horizontal),
      m_Vertical(other.m_Vertical),
      m_Movement(other.m_Movement),
      m_Elasticity(other.m_Elasticity),
      m_Inertia(other.m_Inertia),
      m_Deceleration(other.m_Deceleration),
      m_ScrollSensitivity(other.m_ScrollSensitivity) {
  // Only the persistent calls carry over. The drag state and velocity are not copied either, so a
  // copy starts at rest.
  m_OnValueChanged->persistentCalls() = other.m_OnValueChanged->persistentCalls();
}

// Turns the four paths into references; one that is already set is kept. The scrollbars are
// connected last, when both have been looked up.
void ScrollRect::Awake() {
  if (!m_Content && !m_ContentPath.empty()) m_Content = RectBelow(sceneObject(), m_ContentPath, "ScrollRect.content");
  if (!m_Viewport && !m_ViewportPath.empty()) {
    m_Viewport = RectBelow(sceneObject(), m_ViewportPath, "ScrollRect.viewport");
  }
  if (!m_HorizontalBar && !m_HorizontalBarPath.empty()) {
    m_HorizontalBar = FindBelow<Scrollbar>(sceneObject(), m_HorizontalBarPath, "ScrollRect.horizontalScrollbar");
  }
  if (!m_VerticalBar && !m_VerticalBarPath.empty()) {
    m_VerticalBar = FindBelow<Scrollbar>(sceneObject(), m_VerticalBarPath, "ScrollRect.verticalScrollbar");
  }
  // The bars' listeners belong to this instance (a copy's bars come without them).
  if (!m_BarsHooked) {
    // Passing the bars back through their setters looks redundant, but the setters are what add
    // the listeners. m_BarsHooked keeps this from being done again here.
    set_horizontalScrollbar(horizontalScrollbar());
    set_verticalScrollbar(verticalScrollbar());
  }
}

RectTransform* ScrollRect::content() const { return dynamic_cast<RectTransform*>(m_Content.Get()); }
void ScrollRect::set_content(RectTransform* r) { m_Content = r; }
// Without a viewport of its own the view is the scroll rect's own rectangle, so the content can be
// a direct child.
RectTransform* ScrollRect::viewport() const {
  if (auto* v = dynamic_cast<RectTransform*>(m_Viewport.Get())) return v;
  return dynamic_cast<RectTransform*>(&transform());
}
void ScrollRect::set_viewport(RectTransform* r) { m_Viewport = r; }
Scrollbar* ScrollRect::horizontalScrollbar() const { return dynamic_cast<Scrollbar*>(m_HorizontalBar.Get()); }
Scrollbar* ScrollRect::verticalScrollbar() const { return dynamic_cast<Scrollbar*>(m_VerticalBar.Get()); }

void ScrollRect::set_horizontalScrollbar(Scrollbar* s) {
  m_HorizontalBar = s;
  // Records that the connection was made, but only once this component is attached to an object.
  m_BarsHooked = m_BarsHooked || attached();
  if (s) {
    // The listener keeps a Ref and not `this`, because the bar may outlive the scroll view; the
    // cast then gives null and the call does nothing.
    Ref<Component> self(this);
    s->onValueChanged()->AddListener([self](float v) {
      // While the user drags the content, the drag decides the position and changes from the bar
      // are ignored. The 0 stands for the horizontal axis.
      if (auto* sr = dynamic_cast<ScrollRect*>(self.Get()); sr && !sr->m_Dragging) sr->SetNormalized(0, v);
    });
  }
}
void ScrollRect::set_verticalScrollbar(Scrollbar* s) {
  m_VerticalBar = s;
  m_BarsHooked = m_BarsHooked || attached();
  if (s) {
    Ref<Component> self(this);
    s->onValueChanged()->AddListener([self](float v) {
      // The vertical counterpart, with axis 1.
      if (auto* sr = dynamic_cast<ScrollRect*>(self.Get()); sr && !sr->m_Dragging) sr->SetNormalized(1, v);
    });
  }
}
void ScrollRect::set_onValueChanged(std::shared_ptr<EventList<Vector2>> e) {
  m_OnValueChanged = e ? std::move(e) : std::make_shared<EventList<Vector2>>();
}

// Gives the view and the content in one space, the viewport's, so they can be compared directly
// even if the content is scaled or sits under another parent.
void ScrollRect::Bounds(Rect& view, Rect& contentBounds) const {
  const RectTransform* vp = viewport();
  const RectTransform* c = content();
  view = vp ? vp->rect() : Rect();
  contentBounds = Rect();
  // Without a view or content the content bounds stay at their default, and callers calculate with
  // that.
  if (!vp || !c) return;
  // Start values beyond any expected coordinate, so the first corner replaces all four.
  float xmin = 1e30f, ymin = 1e30f, xmax = -1e30f, ymax = -1e30f;
  for (const Vector3& corner : c->GetWorldCorners()) {
    // All four corners are needed: if the content is rotated against the view, two opposite ones
    // would not give its full extent.
    const Vector3 l = vp->InverseTransformPoint(corner);
    xmin = std::min(xmin, l.x);
    ymin = std::min(ymin, l.y);
    xmax = std::max(xmax, l.x);
    ymax = std::max(ymax, l.y);
  }
  contentBounds = Rect::MinMaxRect(xmin, ymin, xmax, ymax);
}

// The part of the hidden content that lies before the view, per axis. With a view from 0 to 100
// and content from -50 to 250, the excess is 200 and x is 50 / 200 = 0.25.
Vector2 ScrollRect::normalizedPosition() const {
  Rect view, c;
  Bounds(view, c);
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    const float viewMin = axis == 0 ? view.x : view.y;
    const float contentMin = axis == 0 ? c.x : c.y;
    const float excess = (axis == 0 ? c.width - view.width : c.height - view.height);
    float v = 0.0f;
    if (excess > 0.0f) {
      v = (viewMin - contentMin) / excess;
    } else {
      // Content no larger than the view has no scroll range, so dividing by the excess is avoided
      // and the result is one of the two ends.
      v = viewMin > contentMin ? 1.0f : 0.0f;
    }
    (axis == 0 ? out.x : out.y) = v;
  }
  return out;
}

// The inverse of normalizedPosition for one axis: works out where the content's lower edge has to
// be and moves it there. It is also the target of the scrollbar listeners.
void ScrollRect::SetNormalized(int axis, float value) {
  RectTransform* c = content();
  const RectTransform* vp = viewport();
  if (!c || !vp || !std::isfinite(value)) return;
  Rect view, b;
  Bounds(view, b);
  const float excess = axis == 0 ? b.width - view.width : b.height - view.height;
  // With the view starting at 0, an excess of 200 and value 0.25, the content has to start at -50.
  // The value is not clamped, so anything outside 0..1 moves the content past its edge.
  const float contentMin = (axis == 0 ? view.x : view.y) - value * excess;
  const float current = axis == 0 ? b.x : b.y;
  const float move = contentMin - current;
  // The move is in the viewport's space; content's anchored position is in its parent's.
  Vector3 worldMove = vp->TransformVector(axis == 0 ? Vector3(move, 0, 0) : Vector3(0, move, 0));
  // Without a parent, world space and the content's own space are the same, so no conversion is
  // needed.
  const Transform* parent = c->parent();
  const Vector3 localMove = parent ? parent->InverseTransformVector(worldMove) : worldMove;
  Vector2 ap = c->anchoredPosition();
  if (axis == 0) ap.x += localMove.x;
  else ap.y += localMove.y;
  // Tiny differences from rounding count as no movement. They raise no event and do not stop
  // content that is still gliding.
  if (std::fabs(move) > 0.0001f) {
    c->set_anchoredPosition(ap);
    // An explicit position ends any glide, which would otherwise carry the content away from it on
    // the next frame.
    m_Velocity = Vector2::zero();
    UpdateScrollbars();
    m_OnValueChanged->Invoke(normalizedPosition());
  }
}

void ScrollRect::set_normalizedPosition(const Vector2& p) {
  SetNormalized(0, p.x);
  SetNormalized(1, p.y);
}

// Answers how far content would have to be corrected after moving by `delta`. Zero means the place
// is allowed. It changes nothing itself, so it serves both planned moves and, with a zero delta,
// the present position.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
  Vector2 offset;
  if (m_Movement == MovementType::Unrestricted) return offset;
  Rect view, c;
  Bounds(view, c);
  float cmin[2] = {c.x + delta.x, c.y + delta.y};
  float cmax[2] = {c.x + c.width + delta.x, c.y + c.height + delta.y};
  const float vmin[2] = {view.x, view.y};
  const float vmax[2] = {view.x + view.width, view.y + view.height};
  for (int axis = 0; axis < 2; ++axis) {
    // An axis that does not scroll gets no correction and its offset stays zero.
    if ((axis == 0 && !m_Horizontal) || (axis == 1 && !m_Vertical)) continue;
    float o = 0;
    const float csize = cmax[axis] - cmin[axis];
    const float vsize = vmax[axis] - vmin[axis];
    if (csize < vsize) {
      // A small content keeps to the top (y) or left (x) of the view.
      if (axis == 1) o = vmax[axis] - cmax[axis];
      else o = vmin[axis] - cmin[axis];
    } else if (cmin[axis] > vmin[axis]) {
      // The lower edge has come inside the view. Content starting at 10 in a view starting at 0
      // gives -10, which closes the gap.
      o = vmin[axis] - cmin[axis];
    } else if (cmax[axis] < vmax[axis]) {
      // The same at the upper edge: content ending at 80 in a view ending at 100 gives +20.
      o = vmax[axis] - cmax[axis];
    }
    (axis == 0 ? offset.x : offset.y) = o;
  }
  return offset;
}

// The place where dragging, the wheel and gliding move the content. It holds locked axes still,
// updates the bars and notifies.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content();
  if (!c) return;
  const Vector2 current = c->anchoredPosition();
  if (!m_Horizontal) position.x = current.x;
  if (!m_Vertical) position.y = current.y;
  // Leaving early when nothing moved keeps LateUpdate from raising an event in frames without
  // movement.
  if (position.x == current.x && position.y == current.y) return;
  c->set_anchoredPosition(position);
  // The bars are brought up to date before listeners run, so a listener sees content and bars
  // agree.
  UpdateScrollbars();
  m_OnValueChanged->Invoke(normalizedPosition());
}

// Passes the scroll state on to the bars. SetValueWithoutNotify matters here: a normal set would
// call the listeners added above, which would move the content again.
void ScrollRect::UpdateScrollbars() {
  Rect view, c;
  Bounds(view, c);
  const Vector2 n = normalizedPosition();
  if (Scrollbar* h = horizontalScrollbar()) {
    // The handle shows the visible share: a view of 100 on content of 400 gives 0.25. Content
    // without width gives a full-length handle, which also avoids the division.
    h->set_size(c.width > 0 ? std::clamp(view.width / c.width, 0.0f, 1.0f) : 1.0f);
    h->SetValueWithoutNotify(n.x);
  }
  if (Scrollbar* v = verticalScrollbar()) {
    v->set_size(c.height > 0 ? std::clamp(view.height / c.height, 0.0f, 1.0f) : 1.0f);
    v->SetValueWithoutNotify(n.y);
  }
}

// Pointer position in the viewport's space. The viewport is used and not the content, since the
// content moves during the drag and would shift the measurement.
bool ScrollRect::LocalPoint(const PointerEventData& e, Vector2& out) const {
  const RectTransform* vp = viewport();
  return vp && RectTransformUtility::ScreenPointToLocalPointInRectangle(*vp, e.position, e.pressEventCamera(), out);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  // Pressing down stops content that is still gliding, even if no drag follows.
  m_Velocity = Vector2::zero();
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content()) return;
  Vector2 local;
  if (!LocalPoint(e, local)) return;
  // Both starting points are kept, so OnDrag can work out the position from the whole distance and
  // not add up single steps, which would collect errors.
  m_PointerStart = local;
  m_ContentStart = content()->anchoredPosition();
  // Sets the velocity reference to the starting place, so the first frame of the drag does not
  // measure a jump from an older position.
  m_PrevPosition = m_ContentStart;
  m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!m_Dragging || e.button != PointerEventData::InputButton::Left || !content()) return;
  Vector2 local;
  if (!LocalPoint(e, local)) return;
  Vector2 position = m_ContentStart + (local - m_PointerStart);
  // The delta runs from where the content is now to where the pointer would put it, because
  // CalculateOffset starts from the present bounds.
  const Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
  // At this point the position is held at the edge, which is the final result for Clamped;
  // Unrestricted always has a zero offset.
  position = position + offset;
  if (m_Movement == MovementType::Elastic) {
    // Past the edge the content follows with rubber-band resistance.
    Rect view, c;
    Bounds(view, c);
    // Weakens the overshoot more the further it goes, and the result stays below the view's size.
    // Pulling 100 past the edge of a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
    auto rubber = [](float over, float viewSize) {
      if (viewSize <= 0) return 0.0f;
      return (1 - 1 / ((std::fabs(over) * 0.55f / viewSize) + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
    };
    // The offset points back into the view, so subtracting lets the content go outward again by
    // the weakened amount. With an offset of -100 and a view of 200 it ends about 43 past the
    // edge.
    if (offset.x != 0) position.x -= rubber(offset.x, view.width);
    if (offset.y != 0) position.y -= rubber(offset.y, view.height);
  }
  SetContentAnchoredPosition(position);
}

// Only ends the drag. The velocity measured so far stays, and LateUpdate uses it from the next
// frame to glide or spring back.
void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  m_Dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content()) return;
  Vector2 delta = e.scrollDelta;
  // The vertical wheel delta is turned round before it is added to the content's position.
  delta.y *= -1;
  if (m_Vertical && !m_Horizontal) {
    // With a single scrolling axis, the larger of the two deltas drives it, so a sideways wheel
    // movement still scrolls a vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (m_Horizontal && !m_Vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content()->anchoredPosition() + delta * m_ScrollSensitivity;
  // Only Clamped is corrected at once. With Elastic the wheel may go past the edge and LateUpdate
  // brings the content back.
  if (m_Movement == MovementType::Clamped) position = position + CalculateOffset(position - content()->anchoredPosition());
  SetContentAnchoredPosition(position);
}

// Runs the movement without a pointer: spring-back, glide and the velocity measurement during a
// drag. It works in LateUpdate and uses unscaled time, so the view keeps moving when game time is
// slowed or paused.
void ScrollRect::LateUpdate() {
  RectTransform* c = content();
  if (!c) return;
  const float dt = Time::unscaledDeltaTime();
  // A frame without elapsed time has no movement, and the velocity below divides by dt.
  if (dt <= 0) return;
  const Vector2 offset = CalculateOffset(Vector2::zero());
  // Skipped while dragging, when the pointer decides, and when the content rests within its edges.
  if (!m_Dragging && (offset.x != 0 || offset.y != 0 || m_Velocity.x != 0 || m_Velocity.y != 0)) {
    Vector2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      // References to the matching components, so one loop body updates velocity and position for
      // both axes.
      float& v = axis == 0 ? m_Velocity.x : m_Velocity.y;
      float& p = axis == 0 ? position.x : position.y;
      const float o = axis == 0 ? offset.x : offset.y;
      if (m_Movement == MovementType::Elastic && o != 0) {
        // Springs back over `elasticity` seconds.
        const float target = p + o;
        // The share of the remaining distance covered in this frame: with dt 0.02 and elasticity
        // 0.1 it is a fifth. The lower limit avoids dividing by zero, and the upper one keeps the
        // content from overshooting its target.
        const float k = std::min(1.0f, dt / std::max(0.0001f, m_Elasticity));
        p = p + (target - p) * k;
        v = 0;
      } else if (m_Inertia) {
        // The deceleration is the fraction of speed left after one second, so raising it to dt
        // makes the glide independent of the frame rate. At 0.25, half the speed is left after 0.5
        // seconds.
        v *= std::pow(m_Deceleration, dt);
        // The decay alone would never reach zero, so slow movement is cut off and the view comes
        // to rest.
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (m_Movement == MovementType::Clamped) {
      // A glide can carry clamped content past its edge within one frame, so the new position is
      // corrected before it is applied.
      const Vector2 o = CalculateOffset(position - c->anchoredPosition());
      position = position + o;
    }
    SetContentAnchoredPosition(position);
  }
  if (m_Dragging && m_Inertia) {
    const Vector2 now = c->anchoredPosition();
    // The distance moved since the last frame as units per second, which is what the glide uses
    // after release.
    const Vector2 newVelocity = (now - m_PrevPosition) * (1.0f / dt);
    // Blends the new measurement in gradually, so one uneven frame does not decide the speed on
    // release. With dt 0.02 it counts for a fifth.
    m_Velocity = Vector2::Lerp(m_Velocity, newVelocity, std::min(1.0f, dt * 10));
  }
  // Comes last so that it holds this frame's final position for the next measurement.
  m_PrevPosition = c->anchoredPosition();
}

// Only stores settings and paths. The objects named by the paths are looked up in Awake.
bool ScrollRect::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"content", "viewport", "horizontal", "vertical", "movementType", "elasticity",
                                "inertia", "decelerationRate", "scrollSensitivity", "horizontalScrollbar",
                                "verticalScrollbar", "onValueChanged"},
                       "ScrollRect", error)) {
    return false;
  }
  int movement = static_cast<int>(m_Movement);
  if (!ReadOptional(fields, "content", "ScrollRect", m_ContentPath, ReadString, error) ||
      !ReadOptional(fields, "viewport", "ScrollRect", m_ViewportPath, ReadString, error) ||
      !ReadOptional(fields, "horizontal", "ScrollRect", m_Horizontal, ReadBool, error) ||
      !ReadOptional(fields, "vertical", "ScrollRect", m_Vertical, ReadBool, error) ||
      !ReadOptional(fields, "movementType", "ScrollRect", movement, ReadInt, error) ||
      !ReadOptional(fields, "elasticity", "ScrollRect", m_Elasticity, ReadFloat, error) ||
      !ReadOptional(fields, "inertia", "ScrollRect", m_Inertia, ReadBool, error) ||
      !ReadOptional(fields, "decelerationRate", "ScrollRect", m_Deceleration, ReadFloat, error) ||
      !ReadOptional(fields, "scrollSensitivity", "ScrollRect", m_ScrollSensitivity, ReadFloat, error) ||
      !ReadOptional(fields, "horizontalScrollbar", "ScrollRect", m_HorizontalBarPath, ReadString, error) ||
      !ReadOptional(fields, "verticalScrollbar", "ScrollRect", m_VerticalBarPath, ReadString, error)) {
    return false;
  }
  // Checked as a number before the cast, so m_Movement only receives one of the three modes from
  // content.
  if (movement < 0 || movement > 2) {
    error = "ScrollRect.movementType must be 0..2";
    return false;
  }
  m_Movement = static_cast<MovementType>(movement);
  if (auto it = fields.find("onValueChanged"); it != fields.end()) {
    return ReadPersistentCalls(*it, "ScrollRect.onValueChanged", m_OnValueChanged->persistentCalls(), error);
  }
  return true;
}

void ScrollRect::VisitReferences(ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Content, m_Viewport, m_HorizontalBar, m_VerticalBar);
}

// ---- InputField --------------------------------------------------------------------------------

InputField::InputField(const InputField& other)
    : Selectable(other),
      m_Text(other.m_Text),
      m_CharacterLimit(other.m_CharacterLimit),
      m_ContentType(other.m_ContentType),
      m_LineType(other.m_LineType),
      m_ReadOnly(other.m_ReadOnly),
      m_TextComponent(other.m_TextComponent),
      m_Placeholder(other.m_Placeholder),
      m_TextPath(other.m_TextPath),
      m_PlaceholderPath(other.m_PlaceholderPath) {
  // Both events keep their own objects and take over the persistent calls only. The text and
  // settings are copied, but the focus is not.
  m_OnValueChanged->persistentCalls() = other.m_OnValueChanged->persistentCalls();
  m_OnEndEdit->persistentCalls() = other.m_OnEndEdit->persistentCalls();
}

void InputField::Awake() {
  Selectable::Awake();
  if (!m_TextComponent && !m_TextPath.empty()) m_TextComponent = FindBelow<Text>(sceneObject(), m_TextPath, "InputField.textComponent");
  if (!m_Placeholder && !m_PlaceholderPath.empty()) {
    m_Placeholder = FindBelow<Graphic>(sceneObject(), m_PlaceholderPath, "InputField.placeholder");
  }
  // Needs the text and placeholder found above, so that text from content is visible from the
  // start.
  Show();
}

Text* InputField::textComponent() const { return dynamic_cast<Text*>(m_TextComponent.Get()); }
void InputField::set_textComponent(Text* t) {
  m_TextComponent = t;
  Show();
}
Graphic* InputField::placeholder() const { return dynamic_cast<Graphic*>(m_Placeholder.Get()); }
void InputField::set_placeholder(Graphic* g) {
  m_Placeholder = g;
  Show();
}
void InputField::set_onValueChanged(std::shared_ptr<EventList<std::string>> e) {
  m_OnValueChanged = e ? std::move(e) : std::make_shared<EventList<std::string>>();
}
void InputField::set_onEndEdit(std::shared_ptr<EventList<std::string>> e) {
  m_OnEndEdit = e ? std::move(e) : std::make_shared<EventList<std::string>>();
}

// Decides on one character in view of the text before it. It does not judge the finished text, so
// an incomplete entry such as a single minus sign is accepted while typing.
bool InputField::Allowed(char32_t c, const std::u32string& current) const {
  switch (m_ContentType) {
    case ContentType::IntegerNumber:
      return (c >= U'0' && c <= U'9') || (c == U'-' && current.empty());
    case ContentType::DecimalNumber:
      // One decimal point is allowed, anywhere. In "1.2.3" the second point is dropped and "1.23"
      // remains.
      return (c >= U'0' && c <= U'9') || (c == U'-' && current.empty()) ||
             (c == U'.' && current.find(U'.') == std::u32string::npos);
    case ContentType::Pin:
      return c >= U'0' && c <= U'9';
    case ContentType::Alphanumeric:
      return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    case ContentType::EmailAddress:
      // Accepts visible ASCII without spaces, and a single @. It does not test whether the result
      // is a complete address.
      return c > U' ' && c < 0x7f && (c != U'@' || current.find(U'@') == std::u32string::npos);
    default:
      // The remaining types take any character but a newline, which needs the line type
      // MultiLineNewline.
      return c != U'\n' || m_LineType == LineType::MultiLineNewline;
  }
}

// Builds the accepted text character by character, so each rule sees what has been kept so far.
// For integers with a limit of 3, "12a45" gives "124": the letter is dropped without using up the
// limit.
std::string InputField::Filter(std::string_view text) const {
  std::u32string out;
  for (char32_t c : ToUtf32(text)) {
    if (m_CharacterLimit > 0 && static_cast<int>(out.size()) >= m_CharacterLimit) break;
    if (Allowed(c, out)) out.push_back(c);
  }
  return ToUtf8(out);
}

void InputField::Show() {
  const bool empty = m_Text.empty();
  if (Text* t = textComponent()) {
    if (m_ContentType == ContentType::Password || m_ContentType == ContentType::Pin) {
      // Shows one asterisk for each character, not for each byte, while m_Text keeps the real
      // text.
      t->set_text(std::string(ToUtf32(m_Text).size(), '*'));
    } else {
      t->set_text(m_Text);
    }
  }
  // The placeholder is shown only while the field has no text.
  if (Graphic* p = placeholder()) p->set_enabled(empty);
}

void InputField::SetTextWithoutNotify(std::string text) {
  m_Text = Filter(text);
  Show();
}

void InputField::set_text(std::string text) {
  std::string filtered = Filter(text);
  // Compares after filtering, so assigning text that differs only in rejected characters raises no
  // event.
  if (filtered == m_Text) return;
  m_Text = std::move(filtered);
  Show();
  m_OnValueChanged->Invoke(m_Text);
}

void InputField::set_characterLimit(int limit) {
  // Negative limits become 0, which means no limit. The text is then filtered again on the next
  // line, so a smaller limit shortens it and notifies.
  m_CharacterLimit = std::max(0, limit);
  set_text(m_Text);
}

void InputField::set_contentType(ContentType t) {
  m_ContentType = t;
  // These types are single-line by nature, so the line type is changed with them. It has to happen
  // before the text is filtered again, because the newline rule depends on it.
  if (t == ContentType::IntegerNumber || t == ContentType::DecimalNumber || t == ContentType::Pin ||
      t == ContentType::Alphanumeric || t == ContentType::Name || t == ContentType::EmailAddress) {
    m_LineType = LineType::SingleLine;
  }
  set_text(m_Text);
}

// Gives the field focus, which ProcessText requires. Calling it on a focused field changes
// nothing.
void InputField::ActivateInputField() {
  if (m_ReadOnly || !IsInteractable() || !isActiveAndEnabled()) return;
  m_Focused = true;
}

void InputField::DeactivateInputField() {
  if (!m_Focused) return;
  // Cleared before the event, so a listener that deactivates the field again returns early and
  // onEndEdit fires once for each edit.
  m_Focused = false;
  m_OnEndEdit->Invoke(m_Text);
}

// Applies typed characters in order to a decoded copy of the text and raises at most one
// onValueChanged for the whole input, not one per key.
void InputField::ProcessText(std::string_view typed) {
  if (!m_Focused || m_ReadOnly) return;
  std::u32string current = ToUtf32(m_Text);
  bool changed = false;
  for (char32_t c : ToUtf32(typed)) {
    // A backspace removes one whole character, even if it takes several bytes in UTF-8. On empty
    // text it does nothing.
    if (c == U'\b') {
      if (!current.empty()) {
        current.pop_back();
        changed = true;
      }
      continue;
    }
    // Enter finishes the edit unless the field accepts newlines. Anything typed after it in the
    // same input is dropped: "ab\ncd" adds "ab" and ends.
    if (c == U'\n' && m_LineType != LineType::MultiLineNewline) {
      if (changed) {
        // The pending text is stored and reported before the edit ends, so onValueChanged comes
        // before onEndEdit and both carry the same text.
        m_Text = ToUtf8(current);
        Show();
        m_OnValueChanged->Invoke(m_Text);
        changed = false;
      }
      DeactivateInputField();
      return;
    }
    // Skips the character and does not leave the loop, because a later backspace or Enter in the
    // same input must still work when the field is full.
    if (m_CharacterLimit > 0 && static_cast<int>(current.size()) >= m_CharacterLimit) continue;
    if (!Allowed(c, current)) continue;
    current.push_back(c);
    changed = true;
  }
  if (changed) {
    m_Text = ToUtf8(current);
    Show();
    m_OnValueChanged->Invoke(m_Text);
  }
}

// Being selected also starts editing, so keyboard navigation onto a field is enough to type in it.
void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
  // The edit ends first, so onEndEdit listeners run before the field changes to its unselected
  // look.
  DeactivateInputField();
  Selectable::OnDeselect(e);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button == PointerEventData::InputButton::Left) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData&) {}

// Works as a switch: submit ends a running edit and otherwise begins one.
void InputField::OnSubmit(BaseEventData&) {
  if (m_Focused) {
    DeactivateInputField();
  } else {
    ActivateInputField();
  }
}

bool InputField::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"interactable", "transition", "navigation", "colors", "targetGraphic", "text",
                                "characterLimit", "contentType", "lineType", "readOnly", "textComponent",
                                "placeholder", "onValueChanged", "onEndEdit"},
                       "InputField", error) ||
      !ApplySelectableFields(fields, error)) {
    return false;
  }
  int type = static_cast<int>(m_ContentType), line = static_cast<int>(m_LineType);
  // Read into a copy, since the text can be filtered only when the content type and the limit are
  // known, whatever the order in content.
  std::string text = m_Text;
  if (!ReadOptional(fields, "text", "InputField", text, ReadString, error) ||
      !ReadOptional(fields, "characterLimit", "InputField", m_CharacterLimit, ReadInt, error) ||
      !ReadOptional(fields, "contentType", "InputField", type, ReadInt, error) ||
      !ReadOptional(fields, "lineType", "InputField", line, ReadInt, error) ||
      !ReadOptional(fields, "readOnly", "InputField", m_ReadOnly, ReadBool, error) ||
      !ReadOptional(fields, "textComponent", "InputField", m_TextPath, ReadString, error) ||
      !ReadOptional(fields, "placeholder", "InputField", m_PlaceholderPath, ReadString, error)) {
    return false;
  }
  // A negative limit is rejected here as a mistake in content, while set_characterLimit turns it
  // into 0.
  if (type < 0 || type > 9 || line < 0 || line > 2 || m_CharacterLimit < 0) {
    error = "InputField: contentType must be 0..9, lineType 0..2, characterLimit not negative";
    return false;
  }
  m_ContentType = static_cast<ContentType>(type);
  m_LineType = static_cast<LineType>(line);
  // Assigned directly and not through set_text, so loading raises no event; Awake displays it.
  m_Text = Filter(text);
  if (auto it = fields.find("onValueChanged"); it != fields.end()) {
    if (!ReadPersistentCalls(*it, "InputField.onValueChanged", m_OnValueChanged->persistentCalls(), error)) return false;
  }
  if (auto it = fields.find("onEndEdit"); it != fields.end()) {
    if (!ReadPersistentCalls(*it, "InputField.onEndEdit", m_OnEndEdit->persistentCalls(), error)) return false;
  }
  return true;
}

}  // namespace fv::platform

namespace fv::platform {
// Adds the text and placeholder references to the target graphic that Selectable reports.
void InputField::VisitReferences(ReferenceVisitor& fields) {
  Selectable::VisitReferences(fields);
  fields(m_TextComponent, m_Placeholder);
}
}  // namespace fv::platform
