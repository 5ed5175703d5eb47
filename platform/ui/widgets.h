#pragma once
// Widgets: selectables (button, slider, scrollbar, input field) and the scroll view.
//
// A selectable tints (or swaps) its target graphic by state — normal, highlighted, pressed,
// selected, disabled — and selects itself on pointer-down when interactable (its own flag and
// every canvas group above) and its navigation is not None. Events are `EventList`s held by
// shared pointer, so scripts may add listeners or replace the event. Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/reference_fields.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/ui/event_list.h"
#include "platform/ui/event_system.h"

namespace fv::platform {

class Graphic;
class RectTransform;
class Text;

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
};

struct Navigation {
  enum class Mode : int { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
  Mode mode = Mode::Automatic;
};

class Selectable : public Component,
                   public IPointerDownHandler, public IPointerUpHandler, public IPointerEnterHandler,
                   public IPointerExitHandler, public ISelectHandler, public IDeselectHandler, public IMoveHandler {
 public:
  enum class Transition : int { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
  enum class SelectionState : int { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  Selectable() = default;
  Selectable(const Selectable& other);

  bool interactable() const { return m_Interactable; }
  void set_interactable(bool value);
  // Own flag and the canvas groups above.
  bool IsInteractable() const;
  Transition transition() const { return m_Transition; }
  void set_transition(Transition t);
  const ColorBlock& colors() const { return m_Colors; }
  void set_colors(const ColorBlock& c);
  const Navigation& navigation() const { return m_Navigation; }
  void set_navigation(const Navigation& n) { m_Navigation = n; }
  Graphic* targetGraphic() const;
  void set_targetGraphic(Graphic* g);
  // The sprite names swapped in by state (SpriteSwap).
  std::string highlightedSprite, pressedSprite, selectedSprite, disabledSprite;

  SelectionState currentSelectionState() const;
  bool IsPressed() const { return m_Pressed; }
  bool IsHighlighted() const { return m_Hovered; }
  // The tint the target graphic has now (no fades: the state's colour at once).
  Color currentTint() const;
  void Select();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnMove(AxisEventData& e) override;
  // targetGraphic.
  void VisitReferences(ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyState();
  bool ApplySelectableFields(const nlohmann::json& fields, std::string& error);
  static constexpr const char* kSelectableFields[] = {"interactable", "transition", "navigation", "colors",
                                                       "targetGraphic"};

 private:
  bool m_Interactable = true;
  Transition m_Transition = Transition::ColorTint;
  ColorBlock m_Colors;
  Navigation m_Navigation;
  Ref<Graphic> m_TargetGraphic;
  std::string m_TargetGraphicPath;  // from content, found below the object once awake
  bool m_Pressed = false;
  bool m_Hovered = false;
  bool m_Selected = false;
  std::string m_NormalSprite;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  using ButtonClickedEvent = EventList<>;
  Button() = default;
  Button(const Button& other);

  const std::shared_ptr<ButtonClickedEvent>& onClick() const { return m_OnClick; }
  // A null event is replaced by an empty one.
  void set_onClick(std::shared_ptr<ButtonClickedEvent> event);

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;

  // Fields: the selectable's, "onClick" (persistent calls).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<Button>(); }

 private:
  void Press();
  std::shared_ptr<ButtonClickedEvent> m_OnClick = std::make_shared<ButtonClickedEvent>();
};

// A value in [minValue, maxValue] shown by a fill and a handle; dragging the handle
// area sets it from the pointer.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  Slider() = default;
  Slider(const Slider& other);

  float value() const { return m_Value; }
  void set_value(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float minValue() const { return m_Min; }
  void set_minValue(float v);
  float maxValue() const { return m_Max; }
  void set_maxValue(float v);
  bool wholeNumbers() const { return m_WholeNumbers; }
  void set_wholeNumbers(bool v);
  float normalizedValue() const;
  void set_normalizedValue(float v);
  Direction direction() const { return m_Direction; }
  void set_direction(Direction d);
  RectTransform* fillRect() const;
  void set_fillRect(RectTransform* r);
  RectTransform* handleRect() const;
  void set_handleRect(RectTransform* r);
  const std::shared_ptr<EventList<float>>& onValueChanged() const { return m_OnValueChanged; }
  void set_onValueChanged(std::shared_ptr<EventList<float>> e);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  // targetGraphic, fillRect, handleRect.
  void VisitReferences(ReferenceVisitor& fields) override;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<Slider>(); }

 protected:
  void Awake() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void FromPointer(const PointerEventData& e);
  float m_Value = 0, m_Min = 0, m_Max = 1;
  bool m_WholeNumbers = false;
  Direction m_Direction = Direction::LeftToRight;
  Ref<Transform> m_FillRect, m_HandleRect;
  std::string m_FillPath, m_HandlePath;
  std::shared_ptr<EventList<float>> m_OnValueChanged = std::make_shared<EventList<float>>();
};

// A scroll position 0..1 with a handle of `size` (0..1) of the track.
class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler,
                  public IInitializePotentialDragHandler {
 public:
  enum class Direction : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  Scrollbar() = default;
  Scrollbar(const Scrollbar& other);

  float value() const { return m_Value; }
  void set_value(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return m_Size; }
  void set_size(float v);
  int numberOfSteps() const { return m_Steps; }
  void set_numberOfSteps(int n);
  Direction direction() const { return m_Direction; }
  void set_direction(Direction d) { m_Direction = d; }
  RectTransform* handleRect() const;
  void set_handleRect(RectTransform* r);
  const std::shared_ptr<EventList<float>>& onValueChanged() const { return m_OnValueChanged; }
  void set_onValueChanged(std::shared_ptr<EventList<float>> e);

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  // targetGraphic, handleRect.
  void VisitReferences(ReferenceVisitor& fields) override;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<Scrollbar>(); }

 protected:
  void Awake() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  float m_Value = 0, m_Size = 0.2f;
  int m_Steps = 0;
  Direction m_Direction = Direction::LeftToRight;
  Ref<Transform> m_HandleRect;
  std::string m_HandlePath;
  Vector2 m_Offset;
  std::shared_ptr<EventList<float>> m_OnValueChanged = std::make_shared<EventList<float>>();
};

// A content rectangle dragged inside a viewport.
//   normalizedPosition = (view.min − content.min) / (content size − view size)
// per axis (0 when the content is not larger). Inertia moves the content on after a drag
// with the release velocity, slowed by decelerationRate per second of unscaled time.
// Movement: Unrestricted 0, Elastic 1 (pulled back), Clamped 2.
class ScrollRect : public Component, public IInitializePotentialDragHandler, public IBeginDragHandler,
                   public IDragHandler, public IEndDragHandler, public IScrollHandler {
 public:
  enum class MovementType : int { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  ScrollRect() = default;
  ScrollRect(const ScrollRect& other);

  RectTransform* content() const;
  void set_content(RectTransform* r);
  // The viewport, or this object's rectangle when none is set.
  RectTransform* viewport() const;
  void set_viewport(RectTransform* r);
  bool horizontal() const { return m_Horizontal; }
  void set_horizontal(bool v) { m_Horizontal = v; }
  bool vertical() const { return m_Vertical; }
  void set_vertical(bool v) { m_Vertical = v; }
  MovementType movementType() const { return m_Movement; }
  void set_movementType(MovementType m) { m_Movement = m; }
  float elasticity() const { return m_Elasticity; }
  void set_elasticity(float v) { m_Elasticity = v; }
  bool inertia() const { return m_Inertia; }
  void set_inertia(bool v) { m_Inertia = v; }
  float decelerationRate() const { return m_Deceleration; }
  void set_decelerationRate(float v) { m_Deceleration = v; }
  float scrollSensitivity() const { return m_ScrollSensitivity; }
  void set_scrollSensitivity(float v) { m_ScrollSensitivity = v; }
  Scrollbar* horizontalScrollbar() const;
  void set_horizontalScrollbar(Scrollbar* s);
  Scrollbar* verticalScrollbar() const;
  void set_verticalScrollbar(Scrollbar* s);
  const Vector2& velocity() const { return m_Velocity; }
  void set_velocity(const Vector2& v) { m_Velocity = v; }
  bool dragging() const { return m_Dragging; }

  Vector2 normalizedPosition() const;
  void set_normalizedPosition(const Vector2& p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void set_horizontalNormalizedPosition(float v) { SetNormalized(0, v); }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void set_verticalNormalizedPosition(float v) { SetNormalized(1, v); }
  void StopMovement() { m_Velocity = Vector2::zero(); }
  const std::shared_ptr<EventList<Vector2>>& onValueChanged() const { return m_OnValueChanged; }
  void set_onValueChanged(std::shared_ptr<EventList<Vector2>> e);

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  // content, viewport, horizontalScrollbar, verticalScrollbar.
  void VisitReferences(ReferenceVisitor& fields) override;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<ScrollRect>(); }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  // Content and view bounds in the viewport's local space.
  void Bounds(Rect& view, Rect& content) const;
  Vector2 CalculateOffset(const Vector2& delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalized(int axis, float value);
  void UpdateScrollbars();
  bool LocalPoint(const PointerEventData& e, Vector2& out) const;

  Ref<Transform> m_Content, m_Viewport;
  Ref<Component> m_HorizontalBar, m_VerticalBar;
  std::string m_ContentPath, m_ViewportPath, m_HorizontalBarPath, m_VerticalBarPath;
  bool m_Horizontal = true, m_Vertical = true;
  MovementType m_Movement = MovementType::Elastic;
  float m_Elasticity = 0.1f;
  bool m_Inertia = true;
  float m_Deceleration = 0.135f;
  float m_ScrollSensitivity = 1.0f;
  Vector2 m_Velocity;
  bool m_Dragging = false;
  bool m_BarsHooked = false;  // this instance's listeners are on its bars
  Vector2 m_PointerStart, m_ContentStart, m_PrevPosition;
  std::shared_ptr<EventList<Vector2>> m_OnValueChanged = std::make_shared<EventList<Vector2>>();
};

// A one-line (or multi-line) text entry. Typing reaches the selected field through
// `ProcessText` (the event system's update-selected pass reads no keyboard text here: tests
// and the program hand it what was typed). The shown text goes to `textComponent`; the
// placeholder shows while the text is empty.
class InputField : public Selectable, public IUpdateSelectedHandler, public IPointerClickHandler,
                   public ISubmitHandler {
 public:
  enum class ContentType : int { Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3,
                                 Alphanumeric = 4, Name = 5, EmailAddress = 6, Password = 7, Pin = 8, Custom = 9 };
  enum class LineType : int { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
  InputField() = default;
  InputField(const InputField& other);

  const std::string& text() const { return m_Text; }
  // Cut to the character limit and filtered by the content type; raises value-changed when
  // it changes.
  void set_text(std::string text);
  void SetTextWithoutNotify(std::string text);
  int characterLimit() const { return m_CharacterLimit; }
  // 0: no limit. Counted in characters (code points).
  void set_characterLimit(int limit);
  ContentType contentType() const { return m_ContentType; }
  void set_contentType(ContentType t);
  LineType lineType() const { return m_LineType; }
  void set_lineType(LineType t) { m_LineType = t; }
  bool readOnly() const { return m_ReadOnly; }
  void set_readOnly(bool v) { m_ReadOnly = v; }
  Text* textComponent() const;
  void set_textComponent(Text* t);
  Graphic* placeholder() const;
  void set_placeholder(Graphic* g);
  bool isFocused() const { return m_Focused; }
  const std::shared_ptr<EventList<std::string>>& onValueChanged() const { return m_OnValueChanged; }
  void set_onValueChanged(std::shared_ptr<EventList<std::string>> e);
  const std::shared_ptr<EventList<std::string>>& onEndEdit() const { return m_OnEndEdit; }
  void set_onEndEdit(std::shared_ptr<EventList<std::string>> e);

  // Focus without a pointer; deactivation ends the edit (end-edit raised).
  void ActivateInputField();
  void DeactivateInputField();
  // Typed text while focused: characters the content type allows are appended up to the
  // limit; '\b' deletes the last character; '\n' ends a single-line edit.
  void ProcessText(std::string_view typed);

  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnUpdateSelected(BaseEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  // targetGraphic, textComponent, placeholder.
  void VisitReferences(ReferenceVisitor& fields) override;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<InputField>(); }

 protected:
  void Awake() override;

 private:
  bool Allowed(char32_t c, const std::u32string& current) const;
  std::string Filter(std::string_view text) const;
  void Show();
  std::string m_Text;
  int m_CharacterLimit = 0;
  ContentType m_ContentType = ContentType::Standard;
  LineType m_LineType = LineType::SingleLine;
  bool m_ReadOnly = false;
  bool m_Focused = false;
  Ref<Component> m_TextComponent, m_Placeholder;
  std::string m_TextPath, m_PlaceholderPath;
  std::shared_ptr<EventList<std::string>> m_OnValueChanged = std::make_shared<EventList<std::string>>();
  std::shared_ptr<EventList<std::string>> m_OnEndEdit = std::make_shared<EventList<std::string>>();
};

}  // namespace fv::platform
