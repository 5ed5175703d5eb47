/*
 * Turns each frame's touches into gesture callbacks through a state machine. Update resets the
 * shared record, ReadTouches fills in its flags and pointer, StepState runs the rule of the
 * current state, and pinch and shake are reported last. Movement is measured from orgScreenPos,
 * which is copied into the record and moved up to the pointer after each drag step, so that a drag
 * reports movement per frame. InterfaceTest sets isUIHandled, which keeps drag, long-press and
 * click listeners quiet while the interface owns the press.
 */
#include "world/input/input_manager.h"

#include <cmath>

#include "platform/assets/component_factory.h"
#include "platform/core/input.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"

namespace fv::CorvinaGame {

using platform::Input;
using platform::Screen;
using platform::TouchPhase;
using platform::Vector2;
using platform::Vector3;

namespace {
// Room for the interface hits under one pointer.
constexpr std::size_t kResultCapacity = 25;
}  // namespace

// The record exists from construction, so SetCamera, which dereferences it, works before Awake.
InputManager::InputManager() : input(std::make_shared<CustomInput>()) { results.reserve(kResultCapacity); }

// The margins are a tenth of the screen size at this call: 1920 by 1080 gives 192 and 108. The
// tolerance is in world units, because PressDownRule compares it with worldDelta.
void InputManager::Awake() {
  _tolerance = Vector2(0.5f, 0.5f);
  _screenMarginX = 0.1f * static_cast<float>(Screen::width());
  _screenMarginY = 0.1f * static_cast<float>(Screen::height());
}

// The base call releases the singleton, so it comes last and no member is used after it.
void InputManager::Destroy() {
  _dragBeginDelegate = nullptr;
  _dragingDeletate = nullptr;
  _dragEndDeletate = nullptr;
  _dragMarginDelegate = nullptr;
  _scaleDelegate = nullptr;
  _longPressDelegate = nullptr;
  _longPressCancelDelegate = nullptr;
  _clickDelegate = nullptr;
  _downDelegate = nullptr;
  _upDelegate = nullptr;
  SingletonNotMono<InputManager>::Destroy();
}

// The order is move, begin, end, not the order in which they run. All three slots are replaced
// together, so an empty argument clears its slot.
void InputManager::AddDragListener(ACTION_CUSTOMINPUT draging, ACTION_CUSTOMINPUT dragbegin,
                                   ACTION_CUSTOMINPUT dragend) {
  _dragingDeletate = std::move(draging);
  _dragBeginDelegate = std::move(dragbegin);
  _dragEndDeletate = std::move(dragend);
}

// pressCancel also runs when a second finger starts a drag and when a drag ends, so it must cope
// with a call that follows no progress report.
void InputManager::AddLongPressListener(ACTION_CUSTOMINPUT longpress, platform::ACTION pressCancel) {
  _longPressDelegate = std::move(longpress);
  _longPressCancelDelegate = std::move(pressCancel);
}

void InputManager::AddUpDownListener(ACTION_CUSTOMINPUT down, ACTION_CUSTOMINPUT up) {
  _downDelegate = std::move(down);
  _upDelegate = std::move(up);
}

// A single finger still held does not resume its gesture, since `none` waits for the down flag.
void InputManager::CancelInput() {
  state = InputState::none;
  input->Reset(orgScreenPos);
}

void InputManager::Click(CustomInput& record) { Run(_clickDelegate, record); }

// A listener may replace or drop its own slot (or Destroy the manager) while it runs: call a
// copy, which keeps the callable alive for the call.
void InputManager::Run(const ACTION_CUSTOMINPUT& slot) { Run(slot, *input); }
void InputManager::Run(const ACTION_CUSTOMINPUT& slot, CustomInput& record) {
  if (!slot) return;
  const ACTION_CUSTOMINPUT call = slot;
  call(&record);
}
void InputManager::Run(const platform::ACTION& slot) {
  if (!slot) return;
  const platform::ACTION call = slot;
  call();
}

void InputManager::Update() {
  // Keeps the record (and the manager) alive if a listener destroys the manager mid-frame.
  const std::shared_ptr<CustomInput> keep = input;
  CustomInput& r = *input;
  r.Reset(orgScreenPos);
  ReadTouches();
  // The manager's origin wins over anything a listener run inside ReadTouches wrote to the record.
  r.orgScreenPos = orgScreenPos;
  StepState();
  // The exact comparison works because Reset stores exactly 1 and only a measured pinch or a
  // listener changes it.
  if (r.scale != 1.0f && _scaleDelegate && !isUIHandled) Run(_scaleDelegate);
  ShakeTest();
}

void InputManager::ReadTouches() {
  CustomInput& r = *input;
  const std::vector<platform::Touch>& touches = Input::touches();
  if (touches.size() >= 2) {
    Vector2 sum;
    int count = 0;
    bool changed = false;
    for (const platform::Touch& t : touches) {
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        changed = true;
        continue;
      }
      sum += t.position;
      ++count;
      if (t.phase == TouchPhase::Began) changed = true;
    }
    const Vector2 centroid = count > 0 ? sum / static_cast<float>(count) : Vector2();
    // The centroid jumps when a finger joins or leaves, so the origin jumps with it. Fingers at x
    // 100 and 300 average 200; a third at 500 makes it 300, which would otherwise read as a
    // 100-pixel drag.
    if (changed) {
      orgScreenPos = centroid;
      r.orgScreenPos = centroid;
    }
    const platform::Touch& t0 = touches[0];
    const platform::Touch& t1 = touches[1];
    if (t0.phase == TouchPhase::Moved || t1.phase == TouchPhase::Moved) {
      // Subtracting each finger's delta gives last frame's spacing. Fingers now 300 apart that
      // were 250 apart give a scale of 1.2.
      const float previous = ((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition)).magnitude();
      // Fingers that came from one point give no factor: the frame is not a pinch.
      if (previous >= 1e-6f) r.scale = (t0.position - t1.position).magnitude() / previous;
    }
    r.mousePosition = centroid;
    r.press = true;
    // A second finger turns whatever was going on into a drag. StepState runs afterwards, so
    // DragRule already handles this frame.
    if (state != InputState::drag) {
      state = InputState::drag;
      Run(_longPressCancelDelegate);
      DragBegin();
    }
  } else if (touches.empty()) {
    // An empty touch list counts as a release, so a press or drag in progress ends even if its
    // Ended phase was never seen.
    r.up = true;
  } else {
    const platform::Touch& t = touches[0];
    switch (t.phase) {
      case TouchPhase::Ended:
      case TouchPhase::Canceled: r.up = true; break;
      case TouchPhase::Began: r.down = true; break;
      case TouchPhase::Stationary: r.press = true; break;
      case TouchPhase::Moved: break;
    }
    r.mousePosition = t.position;
  }
}

void InputManager::StepState() {
  CustomInput& r = *input;
  switch (state) {
    case InputState::none:
      // While idle the origin follows the pointer, so the next press starts with no movement.
      orgScreenPos = r.mousePosition;
      if (r.down) {
        StartPress();
      } else {
        isUIHandled = false;
      }
      return;
    // No rule here enters this state. A script can set it, and single-finger input then waits
    // until the state is changed again.
    case InputState::pressup: return;
    case InputState::pressdown: r.Check(); PressDownRule(); return;
    case InputState::drag: r.Check(); DragRule(); return;
    case InputState::longpress: r.Check(); LongPressRule(); return;
    case InputState::roam: r.Check(); RoamRule(); return;
  }
}

void InputManager::StartPress() {
  // Refused before anything changes: a press start needs the interface's event system.
  if (!platform::EventSystem::current()) {
    throw MissingObjectError("InputManager.Update: no interface event system for the press start");
  }
  CustomInput& r = *input;
  const Vector3 mouse = Input::mousePosition();
  r.Reset(Vector2(mouse.x, mouse.y));
  r.Check();
  InterfaceTest();
  // Runs even when the interface took the press; only the map's own press start depends on
  // isUIHandled.
  Run(_clickAnythingDelegate);
  if (!isUIHandled) {
    // The state is written before the listener runs, so a listener that calls CancelInput has the
    // last word.
    state = InputState::pressdown;
    holdtime = 0.0f;
    Run(_downDelegate);
  }
}

// Decides what a press becomes. Released before 0.3 s it is a click, and later it is a cancelled
// long press. While held off the ground it reports progress from 0.3 s and becomes a long press
// after 0.7 s, unless movement turns it into a drag.
void InputManager::PressDownRule() {
  CustomInput& r = *input;
  holdtime += platform::Time::deltaTime();
  if (r.up) {
    state = InputState::none;
    if (holdtime < _prelongPressedTime) {
      // Tested again at release, because an interface element may have come under the pointer
      // since the press began.
      InterfaceTest();
      if (!isUIHandled) Run(_clickDelegate);
    } else {
      Run(_longPressCancelDelegate);
    }
    holdtime = 0.0f;
    Release();
    return;
  }
  // Over bare ground the hold time is not consulted, so no long press starts there and practically
  // any screen movement begins a drag.
  if (r.IsHitGround()) {
    if (r.screenDelta().sqrMagnitude() >= 1e-10f) CancelAndDrag();
    return;
  }
  const Vector3 d = r.worldDelta();
  // The movement lies on the ground plane, so the tolerance's y is the limit for z.
  const bool moved = std::fabs(d.x) > _tolerance.x || std::fabs(d.z) > _tolerance.y;
  if (holdtime > _longPressedTimeThreshold) {
    state = InputState::longpress;
    LongPressNotify(1.0f);
  } else if (holdtime <= _prelongPressedTime) {
    // No progress has been reported this early, so the cancel listener is not run.
    if (moved) {
      state = InputState::drag;
      holdtime = 0.0f;
      DragBegin();
    }
  } else if (moved) {
    CancelAndDrag();
  } else {
    // Maps the hold time to 0..1: at 0.5 s it is (0.5 - 0.3) / (0.7 - 0.3) = 0.5.
    LongPressNotify((holdtime - _prelongPressedTime) / (_longPressedTimeThreshold - _prelongPressedTime));
  }
}

void InputManager::CancelAndDrag() {
  state = InputState::drag;
  holdtime = 0.0f;
  Run(_longPressCancelDelegate);
  DragBegin();
}

void InputManager::LongPressRule() {
  CustomInput& r = *input;
  if (r.up) {
    state = InputState::none;
    Run(_longPressCancelDelegate);
    Release();
    return;
  }
  const Vector2 sd = r.screenDelta();
  // Any movement at all ends the long press. The cancel listener is not run here but in DragEnd.
  if (sd.x != 0.0f || sd.y != 0.0f) {
    state = InputState::drag;
    DragBegin();
  }
}

void InputManager::DragRule() {
  CustomInput& r = *input;
  if (r.up) {
    state = InputState::none;
    DragEnd();
    Release();
    return;
  }
  // The edge listener may switch the state to roam, yet the drag step below still runs this frame.
  if (InEdgeBand(r.mousePosition)) Run(_dragMarginDelegate);
  Dragging();
  orgScreenPos = r.mousePosition;
}

void InputManager::RoamRule() {
  CustomInput& r = *input;
  if (r.up) {
    state = InputState::none;
    DragEnd();
  } else if (InEdgeBand(r.mousePosition)) {
    Run(_dragMarginDelegate);
  } else {
    state = InputState::drag;
  }
  // Keeping the origin on the pointer means the drag that follows roaming starts without a jump.
  orgScreenPos = r.mousePosition;
}

void InputManager::DragBegin() {
  if (isUIHandled) return;
  CustomInput& r = *input;
  if (_dragBeginDelegate) {
    // With a begin listener, the distance spent on recognising the drag is dropped and acc starts
    // from no movement. Without one, acc starts from the movement so far.
    orgScreenPos = r.mousePosition;
    r.orgScreenPos = r.mousePosition;
    r.Check();
    Run(_dragBeginDelegate);
  }
  acc = r.worldDelta();
}

void InputManager::Dragging() {
  if (isUIHandled) return;
  const Vector3 d = input->worldDelta();
  // Moves 30% of the way to the new delta each step: from 0 with a steady 10 it goes 3, then 5.1.
  acc = acc + (d - acc) * 0.3f;
  Run(_dragingDeletate);
}

void InputManager::DragEnd() {
  if (isUIHandled) return;
  Run(_dragEndDeletate);
  Run(_longPressCancelDelegate);
}

void InputManager::Release() {
  Run(_clickUpAnythingDelegate);
  Run(_upDelegate);
}

void InputManager::LongPressNotify(float progress) {
  if (isUIHandled) return;
  input->progress = progress;
  Run(_longPressDelegate);
}

void InputManager::InterfaceTest() {
  platform::EventSystem* system = platform::EventSystem::current();
  if (!system) throw MissingObjectError("InputManager.Update: no interface event system for the interface test");
  // Presumes the interface has the pointer, so the early return below leaves the flag set. Only an
  // empty raycast clears it.
  isUIHandled = true;
  if (system->IsPointerOverSceneObject() || system->currentSelectedGameObject()) return;
  CustomInput& r = *input;
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  r.mousePosition = Vector2(platform::Mathf::Clamp(r.mousePosition.x, 0.0f, w),
                            platform::Mathf::Clamp(r.mousePosition.y, 0.0f, h));
  if (!data) data = std::make_unique<platform::PointerEventData>(system);
  const Vector3 mouse = Input::mousePosition();
  data->position = Vector2(mouse.x, mouse.y);
  results.clear();
  system->RaycastAll(*data, results);
  if (results.empty()) isUIHandled = false;
}

// The comparisons are strict: with a width of 1920 and a margin of 192, x = 191 is in the band and
// 192 is not.
bool InputManager::InEdgeBand(const Vector2& p) const {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  return p.x < _screenMarginX || p.y < _screenMarginY || p.x > w - _screenMarginX || p.y > h - _screenMarginY;
}

void InputManager::ShakeTest() {
  const Vector3 a = Input::acceleration();
  const Vector3 change = a - pre_acc;
  pre_acc = a;
  // Each axis is tested by itself against the change since the last frame, so a steady
  // acceleration never fires.
  if (std::fabs(change.x) > threshold_acc || std::fabs(change.y) > threshold_acc || std::fabs(change.z) > threshold_acc) {
    Run(_shakeDelegate);
  }
}

void EventTriggerPassThrough::OnPointerClick(platform::PointerEventData& eventData) {
  if (onPointerClick) {
    // The script gets a copy; what it changes goes back to the live event afterwards.
    auto record = std::make_shared<platform::PointerEventData>(eventData);
    onPointerClick(record);
    eventData = *record;
  }
  if (!input) input = std::make_shared<CustomInput>();
  const Vector3 mouse = Input::mousePosition();
  // The record is Reset but not Checked, so a click listener that needs the hit or world position
  // must call Check on it first.
  input->Reset(Vector2(mouse.x, mouse.y));
  InputManager::Instance()->Click(*input);
}

void EventTriggerPassThrough::RegisterComponentType() {
  platform::ComponentFactory::Register<EventTriggerPassThrough>("EventTriggerPassThrough");
}

}  // namespace fv::CorvinaGame
