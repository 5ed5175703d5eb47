/*
 * Makes the map's input classes usable from Lua and hooks that into start-up. RegisterWorldInput
 * queues BindWorldInput for later VMs and registers component types; BindWorldInput then runs each
 * class's Bind on the VM it is given. Where a member's signature suits scripts it is bound
 * directly. A lambda stands in where an argument needs a check first, and it throws
 * std::invalid_argument naming the call before the C++ object is touched.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "world/input/camera_follow.h"
#include "world/input/camera_move_logic_manager.h"
#include "world/input/custom_input.h"
#include "world/input/input_manager.h"
#include "world/input/world_input.h"

namespace fv::CorvinaGame {

using platform::Camera;
using platform::LuaClass;
using platform::Vector2;

void CustomInput::Bind(platform::LuaEnv& env) {
  // Scripts own a new record through a shared_ptr, which the class needs because it derives from
  // enable_shared_from_this. The bound fields are writable, so a listener that changes the
  // manager's record changes what later listeners of the same frame see. The raw hit buffer is
  // reachable only through GetHitCount and GetHitInfo.
  LuaClass<CustomInput>(env, "CorvinaGame.CustomInput")
      .Constructor([] { return std::make_shared<CustomInput>(); })
      .Constant("maxDistance", maxDistance)
      .ReadOnlyField("GROUND_LAYER", &CustomInput::GROUND_LAYER)
      .Field("up", &CustomInput::up)
      .Field("down", &CustomInput::down)
      .Field("press", &CustomInput::press)
      .Field("drag", &CustomInput::drag)
      .Field("progress", &CustomInput::progress)
      .Field("scale", &CustomInput::scale)
      .Field("ray", &CustomInput::ray)
      .Field("hit", &CustomInput::hit)
      .Field("orgScreenPos", &CustomInput::orgScreenPos)
      .Field("mousePosition", &CustomInput::mousePosition)
      .Property("worldDelta", [](const CustomInput& in) { return in.worldDelta(); })
      .Property("worldPosition", [](const CustomInput& in) { return in.worldPosition(); })
      .Property("screenDelta", [](const CustomInput& in) { return in.screenDelta(); })
      .Property("camera", [](CustomInput& in) { return in.camera(); },
                [](CustomInput& in, Camera* cam) {
                  // Reading this property can give nil when no camera is found, but writing nil is
                  // refused. A script that saves and restores the camera must therefore test the
                  // saved value first.
                  if (!cam) throw std::invalid_argument("CustomInput.camera: the camera is nil");
                  in.set_camera(cam);
                })
      .Method("Reset", &CustomInput::Reset)
      .Method("Check", &CustomInput::Check)
      .Method("IsHitGround", &CustomInput::IsHitGround)
      .Method("GetHitCount", &CustomInput::GetHitCount)
      .Method("GetHitInfo", [](const CustomInput& in, int index) { return in.GetHitInfo(index); })
      .Method("GetRayCastPoint", [](const CustomInput&, const platform::Ray& r, float y) {
        // The C++ function is static, but scripts call it as a method on a record, which is
        // ignored. Leaving out y means the ground plane at height 0.
        return GetRayCastPoint(r, y);
      }, platform::LuaDefaults(0.0f));
}

void InputManager::Bind(platform::LuaEnv& env) {
  using M = InputManager;
  using S = InputState;
  // There is no constructor here: the C++ one is private, and scripts reach the manager through
  // Instance.
  LuaClass<M>(env, "CorvinaGame.InputManager")
      .StaticProperty("Instance", [] { return M::Instance(); })
      .Method("Awake", &M::Awake)
      .Method("Update", &M::Update)
      .Method("Destroy", [](M& m) { m.Destroy(); })
      .Method("SetCamera", [](M& m, Camera* cam) {
        if (!cam) throw std::invalid_argument("InputManager.SetCamera: the camera is nil");
        m.SetCamera(cam);
      })
      .Method("AddDragListener", &M::AddDragListener)
      .Method("AddClickListener", &M::AddClickListener)
      .Method("AddClickAnythingListener", &M::AddClickAnythingListener)
      .Method("AddClickUpAnythingListener", &M::AddClickUpAnythingListener)
      .Method("AddRoamListener", &M::AddRoamListener)
      .Method("AddLongPressListener", &M::AddLongPressListener)
      .Method("AddScaleListener", &M::AddScaleListener)
      .Method("AddUpDownListener", &M::AddUpDownListener)
      .Method("AddShakeListener", &M::AddShakeListener)
      .Method("AddNoEventListener", &M::AddNoEventListener)
      .Method("SetShakeThreshold", &M::SetShakeThreshold)
      .Method("CancelInput", &M::CancelInput)
      .Method("IsUIHandled", &M::IsUIHandled)
      .Method("Click", [](M& m, CustomInput* record) {
        // Click takes a reference, so nil has to stop here. The click listener receives the record
        // passed in, not the manager's own.
        if (!record) throw std::invalid_argument("InputManager.Click: the record is nil");
        m.Click(*record);
      })
      .Property("state", [](const M& m) { return static_cast<int>(m.state); },
                [](M& m, int v) {
                  // `none` is 5, the highest state, so 0 to 5 pass. A value such as 6 would match
                  // no case in StepState, and single-finger input would stop advancing.
                  if (v < 0 || v > static_cast<int>(S::none)) {
                    throw std::invalid_argument("InputManager.state: " + std::to_string(v) + " is not a state (0..5)");
                  }
                  m.state = static_cast<S>(v);
                })
      .Property("acc", [](const M& m) { return m.acc; }, [](M& m, const platform::Vector3& v) { m.acc = v; })
      .Property("input", [](const M& m) { return m.input; });
  // These names carry the same numbers that the state property above reads and writes as plain
  // ints.
  platform::LuaEnum<S>(env, "CorvinaGame.InputManager.InputState")
      .Value("pressdown", S::pressdown)
      .Value("pressup", S::pressup)
      .Value("drag", S::drag)
      .Value("longpress", S::longpress)
      .Value("roam", S::roam)
      .Value("none", S::none);
}

void EventTriggerPassThrough::Bind(platform::LuaEnv& env) {
  using E = EventTriggerPassThrough;
  LuaClass<E>(env, "CorvinaGame.EventTriggerPassThrough")
      .Base<platform::Component>()
      .Field("onPointerClick", &E::onPointerClick)
      .Method("OnPointerClick", [](E& t, platform::PointerEventData* e) {
        // The handler takes the event by reference and copies it for the callback, so nil must be
        // refused before the call.
        if (!e) throw std::invalid_argument("EventTriggerPassThrough.OnPointerClick: the event is nil");
        t.OnPointerClick(*e);
      });
}

void CameraMoveLogicManager::Bind(platform::LuaEnv& env) {
  using M = CameraMoveLogicManager;
  using platform::ACTION;
  using platform::LuaDefaults;
  using platform::Vector3;
  // A member pointer carries no C++ default arguments, so LuaDefaults states the trailing values
  // that scripts may leave out; a default changed in the class alone would not reach them. Writes
  // to _targetPoint, minSize and maxSize go straight to the fields, without passing through
  // SetCameraMinMaxSize.
  LuaClass<M>(env, "CorvinaGame.CameraMoveLogicManager")
      .StaticProperty("Instance", [] { return M::Instance(); })
      .Method("InitializeMoveCameraVariable", &M::InitializeMoveCameraVariable)
      .Method("SetCameraMinMaxSize", &M::SetCameraMinMaxSize)
      .Method("SetCameraSizeChangeCallback", &M::SetCameraSizeChangeCallback)
      .Method("MoveCamera", &M::MoveCamera, LuaDefaults(false))
      .Method("StopMoveCamera", &M::StopMoveCamera)
      .Method("RoamCamera", &M::RoamCamera)
      .Method("MoveCameraToLook", &M::MoveCameraToLook, LuaDefaults(false, 0.65f, 5.0f, ACTION()))
      .Method("MoveCameraToLook2", &M::MoveCameraToLook2, LuaDefaults(0.0f, 0.0f, ACTION(), false))
      .Method("MoveCameraAlongPath", [](M& m, Vector3List* wayPoints, float duration, ACTION callback) {
        // The list is dereferenced on the next line, so nil is refused first. The callback arrives
        // by value and is moved on.
        if (!wayPoints) throw std::invalid_argument("CameraMoveLogicManager.MoveCameraAlongPath: the list is nil");
        m.MoveCameraAlongPath(*wayPoints, duration, std::move(callback));
      })
      .Method("SetCameraSize", &M::SetCameraSize)
      .Method("GetCameraSize", &M::GetCameraSize)
      .Method("ZoomCamera", &M::ZoomCamera)
      .Method("ScreenToWorldDelta", &M::ScreenToWorldDelta)
      .Method("GetRayCastPoint", [](const M&, const platform::Ray& ray) { return GetRayCastPoint(ray); })
      .Property("Min", &M::Min)
      .Property("Max", &M::Max)
      .Property("_targetPoint", [](const M& m) { return m._targetPoint; }, [](M& m, const Vector3& v) { m._targetPoint = v; })
      .Property("minSize", [](const M& m) { return m.minSize; }, [](M& m, float v) { m.minSize = v; })
      .Property("maxSize", [](const M& m) { return m.maxSize; }, [](M& m, float v) { m.maxSize = v; });
}

void BindWorldInput(platform::LuaEnv& env) {
  CustomInput::Bind(env);
  CameraMoveLogicManager::Bind(env);
  BindCameraComponents(env);
  InputManager::Bind(env);
  EventTriggerPassThrough::Bind(env);
}

// Two separate registrations: the script binding, and the component types that the factory can
// create by name. InputManager needs only the first, since it is a plain singleton and not a
// component.
void RegisterWorldInput() {
  platform::LuaBindings::Add("world.input", &BindWorldInput);
  EventTriggerPassThrough::RegisterComponentType();
  RegisterCameraComponents();
}

}  // namespace fv::CorvinaGame
