#pragma once
// The town map's gestures from raw touches (or the mouse): press, click, long press with
// progress, drag with a smoothed inertia vector, edge roaming, two-finger pinch and shake.
// A process-wide plain object; scripts take `Instance`, call `Awake` once, `Update` from
// their frame function, register listeners and call `Destroy` when the map closes. Every
// pointer listener gets the manager's one record (`input`).
//
// Listeners are script callbacks: one that fails is written to the console with its
// traceback and the step goes on with the next. A press start with no interface event
// system, and a Check with no camera, throw MissingObjectError to the calling script.
//
// `EventTriggerPassThrough` is the interface component of buttons over the map: its click
// runs its own callback, then the map's click listener with a record of its own.
//
// Main thread only; a frame allocates nothing of its own (the record, the interface result
// list and the pointer-event record are made once).

#include <memory>
#include <vector>

#include "app/ui/event_trigger_for_lua.h"
#include "engine/core/singleton_not_mono.h"
#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/ui/event_system.h"
#include "world/input/custom_input.h"

namespace fv::platform {
class LuaEnv;
}

namespace fv::CorvinaGame {

class InputManager : public SingletonNotMono<InputManager> {
 public:
  enum class InputState : int { pressdown = 0, pressup = 1, drag = 2, longpress = 3, roam = 4, none = 5 };

  static constexpr float _prelongPressedTime = 0.3f;
  static constexpr float _longPressedTimeThreshold = 0.7f;

  void Awake();
  void Update();
  // Drops every listener but press-start, release and shake, then releases the singleton.
  void Destroy() override;
  void SetCamera(platform::Camera* camera) { input->set_camera(camera); }

  void AddDragListener(ACTION_CUSTOMINPUT draging, ACTION_CUSTOMINPUT dragbegin, ACTION_CUSTOMINPUT dragend);
  void AddClickListener(ACTION_CUSTOMINPUT click) { _clickDelegate = std::move(click); }
  void AddClickAnythingListener(ACTION_CUSTOMINPUT cb) { _clickAnythingDelegate = std::move(cb); }
  void AddClickUpAnythingListener(ACTION_CUSTOMINPUT cb) { _clickUpAnythingDelegate = std::move(cb); }
  void AddRoamListener(ACTION_CUSTOMINPUT roaming) { _dragMarginDelegate = std::move(roaming); }
  void AddLongPressListener(ACTION_CUSTOMINPUT longpress, platform::ACTION pressCancel);
  void AddScaleListener(ACTION_CUSTOMINPUT cb) { _scaleDelegate = std::move(cb); }
  void AddUpDownListener(ACTION_CUSTOMINPUT down, ACTION_CUSTOMINPUT up);
  void AddShakeListener(platform::ACTION cb) { _shakeDelegate = std::move(cb); }
  void AddNoEventListener() {}
  void SetShakeThreshold(float value) { threshold_acc = value; }
  // Back to `none` with the record Reset at the manager's origin; no listener runs.
  void CancelInput();
  bool IsUIHandled() const { return isUIHandled; }
  // Runs the click listener with `record` now (no interface test, no state change).
  void Click(CustomInput& record);

  InputState state = InputState::none;
  platform::Vector3 acc;
  platform::Vector2 orgScreenPos;
  float holdtime = 0.0f;
  platform::Vector3 pre_acc;
  float threshold_acc = 2.5f;
  // Shared by every manager: zero until the first Awake.
  static inline platform::Vector2 _tolerance;
  float _screenMarginX = 0.0f;
  float _screenMarginY = 0.0f;
  std::shared_ptr<CustomInput> input;
  bool isUIHandled = false;

  static void Bind(platform::LuaEnv& env);

 private:
  friend class SingletonNotMono<InputManager>;
  InputManager();

  void ReadTouches();
  void StepState();
  void StartPress();
  void PressDownRule();
  void LongPressRule();
  void DragRule();
  void RoamRule();
  void DragBegin();
  void Dragging();
  void DragEnd();
  void Release();
  void CancelAndDrag();
  void LongPressNotify(float progress);
  void InterfaceTest();
  bool InEdgeBand(const platform::Vector2& p) const;
  void ShakeTest();

  void Run(const ACTION_CUSTOMINPUT& slot);
  static void Run(const ACTION_CUSTOMINPUT& slot, CustomInput& record);
  static void Run(const platform::ACTION& slot);

  ACTION_CUSTOMINPUT _dragBeginDelegate, _dragingDeletate, _dragEndDeletate;
  ACTION_CUSTOMINPUT _dragMarginDelegate;
  ACTION_CUSTOMINPUT _scaleDelegate;
  ACTION_CUSTOMINPUT _longPressDelegate;
  platform::ACTION _longPressCancelDelegate;
  ACTION_CUSTOMINPUT _clickDelegate;
  ACTION_CUSTOMINPUT _clickAnythingDelegate;
  ACTION_CUSTOMINPUT _clickUpAnythingDelegate;
  ACTION_CUSTOMINPUT _downDelegate, _upDelegate;
  platform::ACTION _shakeDelegate;

  std::unique_ptr<platform::PointerEventData> data;
  std::vector<platform::RaycastResult> results;
};

class EventTriggerPassThrough : public platform::Component, public platform::IPointerClickHandler {
 public:
  EventTriggerForLua::PointerEventDelegate onPointerClick;
  std::shared_ptr<CustomInput> input;

  void OnPointerClick(platform::PointerEventData& eventData) override;

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<EventTriggerPassThrough>(); }
  static void RegisterComponentType();
  static void Bind(platform::LuaEnv& env);
};

}  // namespace fv::CorvinaGame
