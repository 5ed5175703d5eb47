/*
 * Once per frame the live event system turns touch, mouse and key input into handler calls on
 * scene objects. For a pointer, `ProcessPointer` raycasts first, then runs press and release,
 * hover, drag and scroll against the front-most hit. The state that links one frame to the next
 * (press target, drag target, hovered chain, click count) lives in a record per pointer id, while
 * the selection belongs to the system and is also the target for key events. Raycasters and event
 * systems enter and leave shared live lists as they are enabled and disabled. The rest reads and
 * sends persistent calls, copies event records for script callbacks, and implements the trigger
 * component that forwards events to configured lists.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_camera.h"
#include "platform/ui/ui_fields.h"

namespace fv::platform {

namespace {
// Made on first use and never freed, so the list is usable during static initialisation and still
// there for components disabled while the program exits.
std::vector<BaseRaycaster*>& Raycasters() {
  static auto* r = new std::vector<BaseRaycaster*>;
  return *r;
}
std::vector<EventSystem*>& Systems() {
  static auto* s = new std::vector<EventSystem*>;
  return *s;
}

// Registered during static initialisation. Only the front system of the live list is processed, so
// further enabled systems stay idle until it goes away.
const int g_ProcessHook = FrameHooks::Add(FramePhase::EarlyUpdate, [] {
  if (EventSystem* es = EventSystem::current()) es->Process();
});

// Nearest object that is `a` or above it and also `b` or above it. For Canvas/Panel/Ok and
// Canvas/Panel/Cancel it is Panel; for Panel and its own child Ok it is Panel too. Null when
// either argument is null or the two share no ancestor.
SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b) {
  for (SceneObject* x = a; x; x = x->parent()) {
    for (SceneObject* y = b; y; y = y->parent()) {
      if (x == y) return x;
    }
  }
  return nullptr;
}
}  // namespace

// ---- persistent calls ---------------------------------------------------------------------------

bool ReadPersistentCalls(const nlohmann::json& value, std::string_view what, std::vector<PersistentCall>& out,
                         std::string& error) {
  // Calls are appended to what `out` already holds, one at a time. When the third item is bad, the
  // first two are already in `out` as the function returns false.
  if (!value.is_array()) {
    error = std::string(what) + " must be a list of calls";
    return false;
  }
  for (const auto& item : value) {
    PersistentCall call;
    if (!CheckFieldNames(item, {"target", "method", "argument"}, what, error) ||
        !ReadOptional(item, "target", what, call.target, ReadString, error) ||
        !ReadOptional(item, "method", what, call.method, ReadString, error)) {
      return false;
    }
    if (call.target.empty() || call.method.empty()) {
      error = std::string(what) + ": a call needs a \"target\" path and a \"method\"";
      return false;
    }
    // The presence of the key decides, not its content: `"argument": ""` sends an empty text,
    // while leaving the key out sends the event's own text.
    if (item.contains("argument")) {
      if (!ReadString(item["argument"], std::string(what) + ".argument", call.argument, error)) return false;
    } else {
      call.useEventText = true;
    }
    out.push_back(std::move(call));
  }
  return true;
}

void SendPersistentCall(const PersistentCall& call, std::string_view eventText) {
  SceneObject* target = SceneObject::Find(call.target);
  if (!target) {
    Console::Warning("Interface event: no object \"" + call.target + "\" for \"" + call.method + "\"");
    return;
  }
  // For an event without a text argument `Invoke` passes an empty `eventText`, so a call with no
  // fixed argument then sends an empty text.
  target->SendMessage(call.method, call.useEventText ? eventText : std::string_view(call.argument));
}

// ---- data ---------------------------------------------------------------------------------------

SceneObject* BaseEventData::selectedObject() const {
  // Read from the system at the time of asking, not stored in the record: inside OnDeselect it is
  // still the old object, inside OnSelect already the new one.
  return m_EventSystem ? m_EventSystem->currentSelectedGameObject() : nullptr;
}

Camera* PointerEventData::enterEventCamera() const {
  return pointerCurrentRaycast.module ? pointerCurrentRaycast.module->eventCamera() : nullptr;
}
Camera* PointerEventData::pressEventCamera() const {
  return pointerPressRaycast.module ? pointerPressRaycast.module->eventCamera() : nullptr;
}

// ---- raycasters ---------------------------------------------------------------------------------

const std::vector<BaseRaycaster*>& BaseRaycaster::all() { return Raycasters(); }
// Appending keeps the list in enabling order, which `RaycastAll` follows and which therefore
// settles ties between hits that are otherwise equal.
void BaseRaycaster::OnEnable() { Raycasters().push_back(this); }
void BaseRaycaster::OnDisable() {
  auto& r = Raycasters();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Camera* GraphicRaycaster::eventCamera() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas ? canvas->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
  const Canvas* c = GetComponent<Canvas>();
  return c ? c->effectiveSortingOrder() : 0;
}
int GraphicRaycaster::renderOrderPriority() const { return 0; }

// Fills two parallel vectors: index i in `m_Screens` belongs to index i in `m_Entries`, so they
// must always be filled together. Target flag and depth are not stored, because a change in them
// is not covered by the key; `Raycast` reads them live.
void GraphicRaycaster::RebuildEntries(Canvas& canvas, const Camera* camera) {
  m_Entries.clear();
  m_Screens.clear();
  const std::vector<Graphic*>& graphics = canvas.graphicsInOrder();
  m_Entries.reserve(graphics.size());
  m_Screens.reserve(graphics.size());
  for (Graphic* g : graphics) {
    Entry e{g, false};
    // Non-flat entries pass the screen test and take the full test.
    Rect screen(-1e30f, -1e30f, 3e30f, 3e30f);
    // Only without a camera do world x, y equal screen pixels. With one, the rectangle would need
    // projecting, so such graphics stay non-flat.
    if (const RectTransform* rt = g->rectTransform(); rt && !camera) {
      const Quaternion q = rt->rotation();
      // Unturned (the identity within float error): local x, y map straight to screen x, y.
      if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f && std::fabs(q.z) < 1e-6f) {
        const auto c = rt->GetWorldCorners();
        // A negative scale swaps the corners (c[2].x below c[0].x for a horizontal mirror). Such a
        // rectangle would be inverted, so the graphic keeps the full test.
        if (c[2].x >= c[0].x && c[2].y >= c[0].y) {
          screen = Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
          e.flat = true;
        }
      }
    }
    m_Entries.push_back(e);
    m_Screens.push_back(screen);
  }
  // The state the cache was built from. `Raycast` compares the same five values and rebuilds when
  // one differs; anything new that the entries depend on has to join this key.
  m_Key[0] = Canvas::orderVersion();
  m_Key[1] = Transform::changeCount();
  m_Key[2] = RectTransform::rectChangeCount();
  m_KeyCamera = camera;
  m_KeyCanvas = &canvas;
}

// Appends this canvas's hits to `results` and sorts only its own part, from `first` on, so hits of
// other raycasters keep their places.
void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isActiveAndEnabled()) return;
  Camera* camera = canvas->eventCamera();
  // Must come before the key check, so that the order version compared is that of the current
  // drawing order.
  Canvas::EnsureOrder();
  if (m_KeyCanvas != canvas || m_KeyCamera != camera || m_Key[0] != Canvas::orderVersion() ||
      m_Key[1] != Transform::changeCount() || m_Key[2] != RectTransform::rectChangeCount()) {
    RebuildEntries(*canvas, camera);
  }
  const Vector2 sp = data.position;
  const int layer = canvas->effectiveSortingLayer();
  const int order = canvas->effectiveSortingOrder();
  Vector3 origin;
  Vector3 direction;
  UiScreenRay(camera, sp, origin, direction);
  const std::size_t first = results.size();
  for (std::size_t i = 0, n = m_Entries.size(); i < n; ++i) {
    if (!m_Screens[i].Contains(sp)) continue;
    const Entry& e = m_Entries[i];
    Graphic* g = e.graphic;
    if (!g->raycastTarget() || g->depth() < 0) continue;
    const RectTransform* rt = g->rectTransform();
    if (!rt) continue;
    Vector3 world(sp.x, sp.y, 0.0f);
    float distance = 0.0f;
    // Full test: cut the pointer ray with the graphic's plane, bring the point into local space,
    // where the rectangle is axis-aligned whatever the rotation, and test it there.
    if (!e.flat) {
      if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(*rt, sp, camera, world)) continue;
      const Vector3 local = rt->InverseTransformPoint(world);
      if (!rt->rect().Contains(Vector2(local.x, local.y))) continue;
      const Vector3 forward = rt->rotation() * Vector3::forward();
      // A negative dot product means the graphic's forward axis points against the ray, so its
      // back is seen. With the ray along (0,0,1), an unturned graphic gives 1 and stays; turned
      // 180 degrees about y it gives -1 and is dropped.
      if (m_IgnoreReversed && Vector3::Dot(direction, forward) < 0.0f) continue;
      // Distance along the ray to the plane. With the origin at z = -10, the plane at z = 5 and
      // both axes along +z it is 15 / 1 = 15. A negative result lies behind the origin and is
      // dropped when there is a camera.
      distance = Vector3::Dot(forward, rt->position() - origin) / Vector3::Dot(forward, direction);
      if (camera && distance < 0.0f) continue;
    } else {
      // Flat entries exist only without a camera, so the screen point already is the world x, y
      // and just the depth coordinate is missing.
      world.z = rt->position().z;
    }
    // The graphic's own say comes last, after the cheaper rectangle tests have ruled out most
    // candidates.
    if (!g->Raycast(sp, camera)) continue;
    RaycastResult r;
    r.sceneObject = &g->sceneObject();
    r.module = this;
    // Hits without a camera all report 0, so distance never decides between them.
    r.distance = camera ? distance : 0.0f;
    r.depth = g->depth();
    r.sortingLayer = layer;
    r.sortingOrder = order;
    r.worldPosition = world;
    r.screenPosition = sp;
    r.index = static_cast<int>(results.size() - first);  // hit order, the tie-break below
    results.push_back(std::move(r));
  }
  // Front-most first within the canvas, hits of equal depth in hit order. An in-place sort
  // with that tie-break rather than a stable sort, whose buffer would be a heap allocation
  // on every ray.
  std::sort(results.begin() + static_cast<std::ptrdiff_t>(first), results.end(),
            [](const RaycastResult& a, const RaycastResult& b) {
              return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
            });
}

// The checks stop at the first failure, so an unknown field name is reported before the setting is
// touched.
bool GraphicRaycaster::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return CheckFieldNames(fields, {"ignoreReversedGraphics"}, "GraphicRaycaster", error) &&
         ReadOptional(fields, "ignoreReversedGraphics", "GraphicRaycaster", m_IgnoreReversed, ReadBool, error);
}

// ---- EventSystem --------------------------------------------------------------------------------

EventSystem* EventSystem::current() {
  // The system enabled first wins; when it is disabled, the next one in enabling order takes over.
  auto& s = Systems();
  return s.empty() ? nullptr : s.front();
}

void EventSystem::OnEnable() { Systems().push_back(this); }
void EventSystem::OnDisable() {
  auto& s = Systems();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Pointers in flight end without their events, as when the system goes away.
  m_Pointers.clear();
}

// Only settings are carried over. Selection and pointer records start empty, since the records
// hold a pointer to the system that made them.
std::unique_ptr<Component> EventSystem::Clone() const {
  auto copy = std::make_unique<EventSystem>();
  copy->m_DragThreshold = m_DragThreshold;
  copy->m_SendNavigation = m_SendNavigation;
  copy->set_enabled(enabled());
  return copy;
}

bool EventSystem::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return CheckFieldNames(fields, {"pixelDragThreshold", "sendNavigationEvents"}, "EventSystem", error) &&
         ReadOptional(fields, "pixelDragThreshold", "EventSystem", m_DragThreshold, ReadInt, error) &&
         ReadOptional(fields, "sendNavigationEvents", "EventSystem", m_SendNavigation, ReadBool, error);
}

void EventSystem::SetSelectedGameObject(SceneObject* selected) {
  BaseEventData data(this);
  SetSelectedGameObject(selected, data);
}

// Selecting the object that is already selected sends nothing, and null just deselects.
// `m_Selected` changes between the two calls, so each handler sees the matching selection. The
// flag rejects nested calls from those handlers; it is sure to be cleared again because `Execute`
// catches what a handler throws.
void EventSystem::SetSelectedGameObject(SceneObject* selected, BaseEventData& data) {
  if (m_Selecting) {
    Console::Error("Attempting to select " + (selected ? selected->name() : std::string("null")) +
                   " while already selecting an object.");
    return;
  }
  if (selected == m_Selected.Get()) return;
  m_Selecting = true;
  ExecuteEvents::Execute<IDeselectHandler>(m_Selected.Get(), [&](IDeselectHandler& h) { h.OnDeselect(data); });
  m_Selected = selected;
  ExecuteEvents::Execute<ISelectHandler>(selected, [&](ISelectHandler& h) { h.OnSelect(data); });
  m_Selecting = false;
}

// Criteria run from strongest to weakest, and the first difference decides. Camera depth counts
// only when both hits come from different raycasters that each have a camera. Distance comes late:
// a hit with sorting order 5 at distance 100 is in front of one with order 0 at distance 1 in the
// same layer.
bool EventSystem::InFront(const RaycastResult& a, const RaycastResult& b) {
  if (a.module != b.module && a.module && b.module) {
    const float ca = UiCameraDepth(a.module->eventCamera());
    const float cb = UiCameraDepth(b.module->eventCamera());
    if (a.module->eventCamera() && b.module->eventCamera() && ca != cb) return ca > cb;
  }
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  if (a.module == b.module && a.depth != b.depth) return a.depth > b.depth;
  if (a.module != b.module) {
    // Different canvases at the same sorting: the one drawn later (higher depth in the
    // shared root order) is on top.
    if (a.depth != b.depth) return a.depth > b.depth;
  }
  if (a.distance != b.distance) return a.distance < b.distance;
  // Last tie-break, needed because `std::sort` does not keep the order of equal elements; without
  // it the front object could change between frames.
  return a.index < b.index;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
  results.clear();
  Canvas::EnsureOrder();
  // The live list itself is walked, so a raycaster must not be enabled or disabled from within
  // `Raycast`.
  for (BaseRaycaster* r : Raycasters()) {
    if (r->isActiveAndEnabled()) r->Raycast(data, results);
  }
  // Each canvas numbers its hits from 0, so two canvases with two hits each would give 0, 1, 0, 1.
  // Renumbering to 0, 1, 2, 3 makes the tie-break unique across the merged list.
  for (std::size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
  std::sort(results.begin(), results.end(), &InFront);
}

// Answers from the hover state left by the last processing, without a new raycast. A finger's
// record is erased on release, so asking for that id afterwards gives false.
bool EventSystem::IsPointerOverSceneObject(int pointerId) const {
  auto over = [](const PointerEventData& d) { return d.pointerEnter.Get() != nullptr; };
  if (pointerId == -1) {
    for (const auto& [id, d] : m_Pointers) {
      if (over(*d)) return true;
    }
    return false;
  }
  auto it = m_Pointers.find(pointerId);
  return it != m_Pointers.end() && over(*it->second);
}

// The record stays owned by the system: a finger's ends with its release, and all of them end in
// `OnDisable`, so callers should not keep the pointer.
PointerEventData* EventSystem::GetPointerData(int pointerId) {
  auto it = m_Pointers.find(pointerId);
  return it == m_Pointers.end() ? nullptr : it->second.get();
}

// Finds or makes the record. `created` tells the caller that there is no earlier position to
// measure a delta from.
PointerEventData& EventSystem::PointerData(int id, bool& created) {
  auto& slot = m_Pointers[id];
  created = !slot;
  if (!slot) {
    slot = std::make_unique<PointerEventData>(this);
    slot->pointerId = id;
  }
  return *slot;
}

void EventSystem::Process() {
  // Keys go first, so they reach the object selected before this frame's press can change the
  // selection.
  SendUpdateAndKeys();
  if (Input::touchCount() > 0) {
    for (const Touch& t : Input::touches()) {
      const bool pressed = t.phase == TouchPhase::Began;
      const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      bool created = false;
      PointerEventData& data = PointerData(t.fingerId, created);
      // Clears only the used mark; press, drag and hover state must survive from frame to frame.
      data.Reset();
      // `data.position` still holds the previous frame's point here, as `ProcessPointer`
      // overwrites it later. From (100,50) to (104,53) the delta is (4,3).
      data.delta = (pressed || created) ? Vector2::zero() : t.position - data.position;
      ProcessPointer(data, pressed, released, t.position);
      if (released) {
        // The exit events need the record, so they go out before it is erased. A later touch with
        // the same id starts with a fresh one.
        HandlePointerExitAndEnter(data, nullptr);
        m_Pointers.erase(t.fingerId);
      }
    }
    // Forgets the mouse point, so the first mouse frame after touching has a zero delta instead of
    // a jump.
    m_HasLastMouse = false;
    return;
  }
  // No touches: the mouse's primary button.
  const Vector3 m = Input::mousePosition();
  const Vector2 pos(m.x, m.y);
  bool created = false;
  PointerEventData& data = PointerData(-1, created);
  data.Reset();
  data.delta = m_HasLastMouse ? pos - m_LastMouse : Vector2::zero();
  m_LastMouse = pos;
  m_HasLastMouse = true;
  data.scrollDelta = Input::mouseScrollDelta();
  ProcessPointer(data, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), pos);
}

void EventSystem::ProcessPointer(PointerEventData& data, bool pressed, bool released, const Vector2& position) {
  data.position = position;
  data.button = PointerEventData::InputButton::Left;
  RaycastAll(data, data.raycasts);
  data.pointerCurrentRaycast = data.raycasts.empty() ? RaycastResult{} : data.raycasts.front();
  const bool isMouse = data.pointerId == -1;
  ProcessPress(data, pressed, released);
  // A lifted finger skips hover and drag because `Process` sends its exits next; the mouse still
  // hovers after its button goes up.
  if (!released || isMouse) {
    ProcessMove(data);
    ProcessDrag(data);
  }
  if (data.IsScrolling()) {
    SceneObject* handler = ExecuteEvents::GetEventHandler<IScrollHandler>(data.pointerCurrentRaycast.sceneObject.Get());
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(handler, [&](IScrollHandler& h) { h.OnScroll(data); });
  }
}

// Compares the select handler found upward from the pressed object, so pressing a label inside the
// selected button keeps the selection. Pressing empty space finds null and clears it.
void EventSystem::DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& data) {
  SceneObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
  if (selectHandler != m_Selected.Get()) SetSelectedGameObject(nullptr, data);
}

void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released) {
  SceneObject* currentOverGo = data.pointerCurrentRaycast.sceneObject.Get();
  if (pressed) {
    data.eligibleForClick = true;
    data.delta = Vector2::zero();
    data.dragging = false;
    // Restored on each press, before the potential-drag call below, in which a handler may switch
    // it off to make its drag start at the first movement.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // Must precede pointer-down: an object that selects itself in that handler would otherwise
    // lose the selection at once.
    DeselectIfSelectionChanged(currentOverGo, data);
    // A new touch has had no hover yet, so enter is sent here to come before pointer-down.
    if (data.pointerEnter.Get() != currentOverGo) HandlePointerExitAndEnter(data, currentOverGo);
    SceneObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        currentOverGo, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    const float now = static_cast<float>(Time::unscaledTime());
    // Counts quick presses on one object, each measured from the press before. Presses at 10.0,
    // 10.2 and 10.6 s give 1, 2, 1, since the last gap is 0.4 s. Unscaled time keeps this
    // independent of the time scale.
    if (newPressed && newPressed == data.lastPress.Get() && now - data.clickTime < 0.3f) {
      ++data.clickCount;
    } else {
      data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = newPressed;
    data.rawPointerPress = currentOverGo;
    // Fixed at press time, so the same object gets the whole drag even after the pointer has left
    // it.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
    if (SceneObject* drag = data.pointerDrag.Get()) {
      ExecuteEvents::Execute<IInitializePotentialDragHandler>(
          drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }
  }
  // Not an else: a press and a release in the same frame run both blocks, giving a complete click.
  if (released) {
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(),
                                              [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    SceneObject* upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    // The press target must itself be the click handler. If a child took pointer-down and only its
    // parent handles clicks, the two objects differ and no click is sent. An object that is both
    // press and drag target stays eligible, so releasing over it gives a click and no drop, even
    // after dragging.
    if (data.pointerPress.Get() && data.pointerPress.Get() == upHandler && data.eligibleForClick) {
      ExecuteEvents::Execute<IPointerClickHandler>(data.pointerPress.Get(),
                                                   [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    } else if (data.pointerDrag.Get() && data.dragging) {
      // Comes before end-drag and before `pointerDrag` is cleared, so the drop handler can still
      // see what was dragged.
      ExecuteEvents::ExecuteHierarchy<IDropHandler>(currentOverGo, [&](IDropHandler& h) { h.OnDrop(data); });
    }
    data.eligibleForClick = false;
    // Saved before the press target is cleared, for the click count of the next press. A drag that
    // cancelled the press leaves null here, so counting restarts at 1.
    data.lastPress = data.pointerPress;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    if (data.pointerDrag.Get() && data.dragging) {
      ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    data.dragging = false;
    data.pointerDrag = nullptr;
    if (data.pointerId == -1 && currentOverGo != data.pointerEnter.Get()) {
      // Going through null first empties the hovered chain, so the object now under the mouse and
      // all its parents get a fresh enter.
      HandlePointerExitAndEnter(data, nullptr);
      HandlePointerExitAndEnter(data, currentOverGo);
    }
  }
}

void EventSystem::ProcessMove(PointerEventData& data) {
  HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.sceneObject.Get());
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  // The press frame has its delta set to zero, and a release clears `pointerDrag` beforehand, so
  // neither frame sends a drag.
  if (!data.IsPointerMoving() || !data.pointerDrag.Get()) return;
  if (!data.dragging) {
    const float t = static_cast<float>(m_DragThreshold);
    // Squared lengths avoid a root. With a threshold of 10, a move of (6,8) gives 36 + 64 = 100
    // and starts the drag; (6,7) gives 85 and does not.
    const bool start = !data.useDragThreshold || (data.pressPosition - data.position).sqrMagnitude() >= t * t;
    if (start) {
      ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag.Get(),
                                                [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  // Runs on each later move too, but the press target is null by then and `Execute` ignores null,
  // so pointer-up is sent once.
  if (data.pointerPress.Get() != data.pointerDrag.Get()) {
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(),
                                              [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

// Moves the hover from the old object to `newEnter`, null meaning off everything. From Panel/Ok to
// Panel/Cancel only Ok gets exit and only Cancel gets enter, as the common parent Panel stays
// hovered. From Ok to Panel itself, Ok gets exit and nothing gets enter.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter) {
  if (!newEnter || !data.pointerEnter.Get()) {
    // Iterates over a copy, so a handler that changes the hover state does not disturb the loop.
    // This also covers an entered object that is gone: what remains of its chain gets exit here.
    for (const Ref<SceneObject>& h : std::vector<Ref<SceneObject>>(data.hovered)) {
      ExecuteEvents::Execute<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    }
    data.hovered.clear();
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter.Get() == newEnter && newEnter) return;
  SceneObject* common = FindCommonRoot(data.pointerEnter.Get(), newEnter);
  if (SceneObject* old = data.pointerEnter.Get()) {
    for (SceneObject* t = old; t && t != common; t = t->parent()) {
      ExecuteEvents::Execute<IPointerExitHandler>(t, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
      auto& hv = data.hovered;
      hv.erase(std::remove_if(hv.begin(), hv.end(), [t](const Ref<SceneObject>& r) { return r.Get() == t; }),
               hv.end());
    }
  }
  data.pointerEnter = newEnter;
  for (SceneObject* t = newEnter; t && t != common; t = t->parent()) {
    ExecuteEvents::Execute<IPointerEnterHandler>(t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    // `hovered` has to list what received enter, since the path through null sends its exits from
    // this list alone.
    data.hovered.emplace_back(t);
  }
}

void EventSystem::SendUpdateAndKeys() {
  BaseEventData data(this);
  if (SceneObject* selected = m_Selected.Get()) {
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected,
                                                   [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(data); });
  }
  // The selection is read again here and for each key below, because the handler just called may
  // have changed or cleared it.
  if (!m_SendNavigation || !m_Selected.Get()) return;
  if (Input::GetKeyDown(KeyCode::Return)) {
    ExecuteEvents::Execute<ISubmitHandler>(m_Selected.Get(), [&](ISubmitHandler& h) { h.OnSubmit(data); });
  }
  if (Input::GetKeyDown(KeyCode::Escape)) {
    ExecuteEvents::Execute<ICancelHandler>(m_Selected.Get(), [&](ICancelHandler& h) { h.OnCancel(data); });
  }
  AxisEventData axis(this);
  // One direction per frame; with several arrows pressed at once the first in this chain wins, so
  // Left beats Right, Up and Down.
  if (Input::GetKeyDown(KeyCode::LeftArrow)) axis.moveDir = MoveDirection::Left;
  else if (Input::GetKeyDown(KeyCode::RightArrow)) axis.moveDir = MoveDirection::Right;
  else if (Input::GetKeyDown(KeyCode::UpArrow)) axis.moveDir = MoveDirection::Up;
  else if (Input::GetKeyDown(KeyCode::DownArrow)) axis.moveDir = MoveDirection::Down;
  if (axis.moveDir != MoveDirection::None) {
    ExecuteEvents::Execute<IMoveHandler>(m_Selected.Get(), [&](IMoveHandler& h) { h.OnMove(axis); });
  }
}

// ---- event records lent to scripts ------------------------------------------------------------

namespace event_lend {
// The derived kinds are tried first, because copying through the base type would cut off their
// fields.
std::shared_ptr<BaseEventData> Copy(const BaseEventData* e) {
  if (!e) return nullptr;
  if (const auto* p = dynamic_cast<const PointerEventData*>(e)) return std::make_shared<PointerEventData>(*p);
  if (const auto* a = dynamic_cast<const AxisEventData*>(e)) return std::make_shared<AxisEventData>(*a);
  return std::make_shared<BaseEventData>(*e);
}

// Replaces the whole record, not just changed fields. When `e` is a pointer or axis record and the
// copy is of another kind, `e` is left as it was.
void WriteBack(BaseEventData& e, const BaseEventData& copy) {
  if (auto* p = dynamic_cast<PointerEventData*>(&e)) {
    if (const auto* c = dynamic_cast<const PointerEventData*>(&copy)) *p = *c;
  } else if (auto* a = dynamic_cast<AxisEventData*>(&e)) {
    if (const auto* c = dynamic_cast<const AxisEventData*>(&copy)) *a = *c;
  } else {
    e = copy;
  }
}
}  // namespace event_lend

// ---- EventTrigger -------------------------------------------------------------------------------

EventTrigger::EventTrigger(const EventTrigger& other) : Component(other) {
  // Each entry gets its own new list holding just the persistent calls. Copying the entry as a
  // whole would share the list, so a listener added to the clone would also fire on the original.
  for (const Entry& e : other.m_Entries) {
    Entry copy;
    copy.eventID = e.eventID;
    copy.callback->persistentCalls() = e.callback->persistentCalls();
    m_Entries.push_back(std::move(copy));
  }
}

// Returns the first entry of that kind. The list sits on the heap, so the reference stays valid
// when `m_Entries` grows later.
EventList<BaseEventData*>& EventTrigger::Get(EventTriggerType type) {
  for (Entry& e : m_Entries) {
    if (e.eventID == type) return *e.callback;
  }
  m_Entries.push_back(Entry{type});
  return *m_Entries.back().callback;
}

void EventTrigger::Run(EventTriggerType type, BaseEventData& e) {
  // The copy lets a callback add or remove entries during the loop, and its shared pointers keep a
  // removed entry's list alive until the call ends. Several entries of one kind all run, in order.
  const std::vector<Entry> entries = m_Entries;
  for (const Entry& entry : entries) {
    if (entry.eventID == type && entry.callback) entry.callback->Invoke(&e);
  }
}

bool EventTrigger::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"triggers"}, "EventTrigger", error)) return false;
  auto it = fields.find("triggers");
  if (it == fields.end()) return true;
  if (!it->is_array()) {
    error = "EventTrigger.triggers must be a list";
    return false;
  }
  for (const auto& item : *it) {
    int id = 0;
    // A missing `eventID` sets no message of its own, so the fallback text below covers that case
    // alone; the other failures keep theirs.
    if (!CheckFieldNames(item, {"eventID", "callback"}, "EventTrigger.triggers", error) || !item.contains("eventID") ||
        !ReadInt(item["eventID"], "EventTrigger.eventID", id, error)) {
      if (error.empty()) error = "EventTrigger: an entry needs an \"eventID\"";
      return false;
    }
    // The bounds are the first and last values of `EventTriggerType`, PointerEnter and Cancel,
    // which makes the cast below yield a named kind. They have to grow with the enum.
    if (id < 0 || id > 16) {
      error = "EventTrigger.eventID must be 0..16";
      return false;
    }
    Entry e;
    e.eventID = static_cast<EventTriggerType>(id);
    if (item.contains("callback") &&
        !ReadPersistentCalls(item["callback"], "EventTrigger.callback", e.callback->persistentCalls(), error)) {
      return false;
    }
    // Entries are added to those already present, and the ones before a bad item remain when the
    // function fails. Without a `callback` the entry has an empty list, ready for run-time
    // listeners.
    m_Entries.push_back(std::move(e));
  }
  return true;
}

}  // namespace fv::platform
