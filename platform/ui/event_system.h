#pragma once
// Interface events: the event system, raycasters, pointer event data, the handler kinds and
// the event trigger.
//
// Pointer processing runs once per frame in EarlyUpdate for the current event system:
// touches when there are any, else the mouse (primary button). For each pointer:
// - press: pointer-down goes to the first handler up the hierarchy from the object under
//   the pointer; when none takes it, the click handler up the hierarchy becomes the press
//   target. The drag handler up the hierarchy gets initialize-potential-drag. The selection
//   is cleared unless the press lands on the selected object (selectables select themselves
//   in their pointer-down when interactable and navigable).
// - move: exit and enter along the hierarchy; once the pointer is `pixelDragThreshold` (10)
//   pixels from the press, begin-drag, then drag each move; a drag target other than the
//   press target sends the press target pointer-up and cancels its click.
// - release: pointer-up to the press target; click when the click handler under the pointer
//   is still the press target and the click was not cancelled; otherwise drop (while
//   dragging); end-drag.
// Raycasts from every live raycaster are merged front-most first: sorting layer, sorting
// order, then depth (later sibling and child on top), then distance. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/exception_log.h"
#include "platform/core/object.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/ui/event_list.h"

namespace fv::platform {

class BaseRaycaster;
class Camera;
class EventSystem;
class Canvas;
class Graphic;

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* eventSystem = nullptr) : m_EventSystem(eventSystem) {}
  virtual ~BaseEventData() = default;
  EventSystem* eventSystem() const { return m_EventSystem; }
  bool used() const { return m_Used; }
  void Use() { m_Used = true; }
  void Reset() { m_Used = false; }
  SceneObject* selectedObject() const;

 private:
  EventSystem* m_EventSystem;
  bool m_Used = false;
};

enum class MoveDirection : int { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

struct RaycastResult {
  Ref<SceneObject> sceneObject;
  BaseRaycaster* module = nullptr;
  float distance = 0.0f;
  int index = 0;
  int depth = 0;
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector3 worldPosition;
  Vector2 screenPosition;
  bool isValid() const { return sceneObject.Get() != nullptr && module != nullptr; }
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton : int { Left = 0, Right = 1, Middle = 2 };
  using BaseEventData::BaseEventData;

  int pointerId = -1;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Vector2 scrollDelta;
  InputButton button = InputButton::Left;
  Ref<SceneObject> pointerEnter;
  Ref<SceneObject> pointerPress;
  Ref<SceneObject> lastPress;
  Ref<SceneObject> rawPointerPress;
  Ref<SceneObject> pointerDrag;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::vector<Ref<SceneObject>> hovered;
  std::vector<RaycastResult> raycasts;  // this frame's hits, front-most first
  bool eligibleForClick = false;
  int clickCount = 0;
  float clickTime = 0.0f;
  bool useDragThreshold = true;
  bool dragging = false;

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
  bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0.0f; }
  Camera* enterEventCamera() const;
  Camera* pressEventCamera() const;
};

// Event records live on the dispatcher's stack for one dispatch, so a script callback gets a
// copy of the record's own kind (one it may keep); what the script changes (`Use`, fields) is
// written back when the callback returns.
namespace event_lend {
std::shared_ptr<BaseEventData> Copy(const BaseEventData* e);
void Push(lua_State* L, const std::shared_ptr<BaseEventData>& e);
void WriteBack(BaseEventData& e, const BaseEventData& copy);
}  // namespace event_lend
template <class T>
  requires std::is_base_of_v<BaseEventData, T>
struct LuaLend<T*> {
  static constexpr bool kCopies = true;
  using Held = std::shared_ptr<BaseEventData>;
  static Held Hold(T* e) { return event_lend::Copy(e); }
  static void Push(lua_State* L, const Held& held) { event_lend::Push(L, held); }
  static void Return(T* e, const Held& held) {
    if (e && held) event_lend::WriteBack(*e, *held);
  }
};

// The handler kinds. A component implements the ones it answers.
struct IEventSystemHandler {
  virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler { virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler : virtual IEventSystemHandler { virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IPointerDownHandler : virtual IEventSystemHandler { virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler : virtual IEventSystemHandler { virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler : virtual IEventSystemHandler { virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler { virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler : virtual IEventSystemHandler { virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler : virtual IEventSystemHandler { virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IDropHandler : virtual IEventSystemHandler { virtual void OnDrop(PointerEventData& e) = 0; };
struct IScrollHandler : virtual IEventSystemHandler { virtual void OnScroll(PointerEventData& e) = 0; };
struct IUpdateSelectedHandler : virtual IEventSystemHandler { virtual void OnUpdateSelected(BaseEventData& e) = 0; };
struct ISelectHandler : virtual IEventSystemHandler { virtual void OnSelect(BaseEventData& e) = 0; };
struct IDeselectHandler : virtual IEventSystemHandler { virtual void OnDeselect(BaseEventData& e) = 0; };
struct IMoveHandler : virtual IEventSystemHandler { virtual void OnMove(AxisEventData& e) = 0; };
struct ISubmitHandler : virtual IEventSystemHandler { virtual void OnSubmit(BaseEventData& e) = 0; };
struct ICancelHandler : virtual IEventSystemHandler { virtual void OnCancel(BaseEventData& e) = 0; };

// Sending an event to the handlers on an object.
class ExecuteEvents {
 public:
  // Calls `call` on every live component of `target` that implements H; true when one did.
  template <class H, class F>
  static bool Execute(SceneObject* target, F&& call);
  // The first object from `root` upward with a live H handler (null: none).
  template <class H>
  static SceneObject* GetEventHandler(SceneObject* root);
  // Executes on the first object from `root` upward that has a handler; returns it.
  template <class H, class F>
  static SceneObject* ExecuteHierarchy(SceneObject* root, F&& call) {
    SceneObject* target = GetEventHandler<H>(root);
    if (target) Execute<H>(target, std::forward<F>(call));
    return target;
  }
};

// Finds the objects under a pointer.
class BaseRaycaster : public Component {
 public:
  virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) = 0;
  virtual Camera* eventCamera() const { return nullptr; }
  virtual int sortOrderPriority() const { return 0; }
  virtual int renderOrderPriority() const { return 0; }
  // Live raycasters, in the order they went live.
  static const std::vector<BaseRaycaster*>& all();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Raycasts the graphics of the canvas on its object.
class GraphicRaycaster : public BaseRaycaster {
 public:
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
  Camera* eventCamera() const override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;
  bool ignoreReversedGraphics() const { return m_IgnoreReversed; }
  void set_ignoreReversedGraphics(bool value) { m_IgnoreReversed = value; }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<GraphicRaycaster>(); }

 private:
  // Per graphic, in drawing order: for an overlay graphic turned only about z by 0 (the
  // common case) its screen rectangle, so the hot loop is a plain rectangle test; the rest
  // take the full plane test. Rebuilt when drawing order, any pose, any rectangle or the
  // event camera changed.
  struct Entry {
    Graphic* graphic;
    bool flat;
  };
  void RebuildEntries(Canvas& canvas, const Camera* camera);
  bool m_IgnoreReversed = true;
  std::vector<Entry> m_Entries;
  std::vector<Rect> m_Screens;  // beside the entries: the hot loop reads only these
  unsigned long long m_Key[3] = {0, 0, 0};
  const Camera* m_KeyCamera = nullptr;
  const Canvas* m_KeyCanvas = nullptr;
};

class EventSystem : public Component {
 public:
  // The first live event system.
  static EventSystem* current();

  SceneObject* currentSelectedGameObject() const { return m_Selected.Get(); }
  SceneObject* firstSelectedGameObject() const { return m_FirstSelected.Get(); }
  void set_firstSelectedGameObject(SceneObject* o) { m_FirstSelected = o; }
  // Deselect to the old object, select to the new one; ignored while a selection change runs.
  void SetSelectedGameObject(SceneObject* selected);
  void SetSelectedGameObject(SceneObject* selected, BaseEventData& data);
  bool alreadySelecting() const { return m_Selecting; }

  int pixelDragThreshold() const { return m_DragThreshold; }
  void set_pixelDragThreshold(int pixels) { m_DragThreshold = pixels < 0 ? 0 : pixels; }
  bool sendNavigationEvents() const { return m_SendNavigation; }
  void set_sendNavigationEvents(bool value) { m_SendNavigation = value; }

  // Every live raycaster's hits, front-most first.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);
  // Whether the pointer (-1 the mouse, else a finger id) is over an interface object; with
  // -1 also any finger.
  bool IsPointerOverSceneObject(int pointerId = -1) const;

  // One frame of pointer and key processing (the EarlyUpdate hook calls it on `current`).
  void Process();
  // The data kept for a pointer (null when it is not known).
  PointerEventData* GetPointerData(int pointerId);
  // The ordering used by `RaycastAll` (true when `a` is in front of `b`).
  static bool InFront(const RaycastResult& a, const RaycastResult& b);

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  PointerEventData& PointerData(int id, bool& created);
  void ProcessPointer(PointerEventData& data, bool pressed, bool released, const Vector2& position);
  void ProcessPress(PointerEventData& data, bool pressed, bool released);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter);
  void DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& data);
  void SendUpdateAndKeys();

  Ref<SceneObject> m_Selected;
  Ref<SceneObject> m_FirstSelected;
  bool m_Selecting = false;
  int m_DragThreshold = 10;
  bool m_SendNavigation = true;
  std::map<int, std::unique_ptr<PointerEventData>> m_Pointers;
  Vector2 m_LastMouse;
  bool m_HasLastMouse = false;
  std::vector<RaycastResult> m_Scratch;
};

// Entries of an event trigger: callbacks by event kind.
enum class EventTriggerType : int {
  PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6,
  Scroll = 7, UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12,
  BeginDrag = 13, EndDrag = 14, Submit = 15, Cancel = 16
};

// Answers every handler kind and calls the entries configured for it.
class EventTrigger : public Component,
                     public IPointerEnterHandler, public IPointerExitHandler, public IPointerDownHandler,
                     public IPointerUpHandler, public IPointerClickHandler, public IInitializePotentialDragHandler,
                     public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IDropHandler,
                     public IScrollHandler, public IUpdateSelectedHandler, public ISelectHandler,
                     public IDeselectHandler, public IMoveHandler, public ISubmitHandler, public ICancelHandler {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    std::shared_ptr<EventList<BaseEventData*>> callback = std::make_shared<EventList<BaseEventData*>>();
  };
  EventTrigger() = default;
  EventTrigger(const EventTrigger& other);

  std::vector<Entry>& triggers() { return m_Entries; }
  // The entry's list for `type`, made when missing.
  EventList<BaseEventData*>& Get(EventTriggerType type);

  void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
  void OnInitializePotentialDrag(PointerEventData& e) override { Run(EventTriggerType::InitializePotentialDrag, e); }
  void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }
  void OnDrop(PointerEventData& e) override { Run(EventTriggerType::Drop, e); }
  void OnScroll(PointerEventData& e) override { Run(EventTriggerType::Scroll, e); }
  void OnUpdateSelected(BaseEventData& e) override { Run(EventTriggerType::UpdateSelected, e); }
  void OnSelect(BaseEventData& e) override { Run(EventTriggerType::Select, e); }
  void OnDeselect(BaseEventData& e) override { Run(EventTriggerType::Deselect, e); }
  void OnMove(AxisEventData& e) override { Run(EventTriggerType::Move, e); }
  void OnSubmit(BaseEventData& e) override { Run(EventTriggerType::Submit, e); }
  void OnCancel(BaseEventData& e) override { Run(EventTriggerType::Cancel, e); }

  // Fields: "triggers": [{"eventID": 4, "callback": [persistent calls]}].
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<EventTrigger>(); }

 private:
  void Run(EventTriggerType type, BaseEventData& e);
  std::vector<Entry> m_Entries;
};

// ---- ExecuteEvents templates ------------------------------------------------------------------

template <class H, class F>
bool ExecuteEvents::Execute(SceneObject* target, F&& call) {
  if (!target || target->IsDestroyed()) return false;
  std::vector<Ref<Component>> handlers;
  for (std::size_t i = 0; i < target->componentCount(); ++i) {
    Component* c = target->GetComponentAt(i);
    if (dynamic_cast<H*>(c) && c->isActiveAndEnabled()) handlers.emplace_back(c);
  }
  for (const Ref<Component>& ref : handlers) {
    Component* c = ref.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      call(*dynamic_cast<H*>(c));
    } catch (...) {
      detail::LogCurrentException("interface event");
    }
  }
  return !handlers.empty();
}

template <class H>
SceneObject* ExecuteEvents::GetEventHandler(SceneObject* root) {
  for (SceneObject* o = root; o; o = o->parent()) {
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
      Component* c = o->GetComponentAt(i);
      if (dynamic_cast<H*>(c) && c->isActiveAndEnabled()) return o;
    }
  }
  return nullptr;
}

}  // namespace fv::platform
