/*
 * Drives two cameras from per-frame updates and registers both components with the factory and
 * Lua. The follower stores only a focus and a size and hands the focus position to
 * CameraMoveLogicManager, which does the placing and throws if no camera was bound to it first.
 * The free camera writes its own transform and never reaches the manager.
 */
#include "world/input/camera_follow.h"

#include "platform/assets/component_factory.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/input/camera_move_logic_manager.h"

namespace fv::CorvinaGame {

using platform::Input;
using platform::KeyCode;
using platform::Transform;
using platform::Vector3;

void CameraFollow::SetFocusOnSceneObject(platform::SceneObject* o, float cameraSize) {
  focus = o ? &o->transform() : nullptr;
  camSize = cameraSize;
}

void CameraFollow::SetFocusOnTransform(Transform* t, float cameraSize) {
  focus = t;
  camSize = cameraSize;
}

void CameraFollow::Update() {
  Transform* f = focus.Get();
  if (!f) return;
  // Passing false makes the manager jump at once, so 0.65 has no effect. The size is limited
  // there: with the default limits of 2 to 6, a camSize of 0 becomes 2.
  CameraMoveLogicManager::Instance()->MoveCameraToLook(f->position(), false, 0.65f, camSize, nullptr);
}

void CameraMove::OnEnable() {
  // Only the first enable sets the height; enabling again later keeps the place reached since.
  if (m_Placed) return;
  m_Placed = true;
  Transform& t = transform();
  Vector3 p = t.position();
  p.y = 1.0f;
  t.set_position(p);
}

void CameraMove::Update() {
  Transform& t = transform();
  Vector3 m = t.right() * Input::GetAxis("Horizontal") + t.forward() * Input::GetAxis("Vertical");
  // Both axes at 1 give a length of about 1.41, cut to 1 here; shorter input keeps its lower
  // speed.
  if (m.magnitude() > 1.0f) m = m.normalized();
  const float dt = platform::Time::deltaTime();
  t.set_position(t.position() + m * dt);
  // Each flag stays set from key down to key up. Scripts can set it as well, and the turn then
  // lasts until it is cleared.
  if (Input::GetKeyDown(KeyCode::Q)) rotLeft = true;
  if (Input::GetKeyUp(KeyCode::Q)) rotLeft = false;
  if (Input::GetKeyDown(KeyCode::E)) rotRight = true;
  if (Input::GetKeyUp(KeyCode::E)) rotRight = false;
  if (rotLeft) t.Rotate(Vector3::up(), -kTurnDegreesPerSecond * dt);
  if (rotRight) t.Rotate(Vector3::up(), kTurnDegreesPerSecond * dt);
}

void RegisterCameraComponents() {
  platform::ComponentFactory::Register<CameraFollow>("CameraFollow");
  platform::ComponentFactory::Register<CameraMove>("CameraMove");
}

void BindCameraComponents(platform::LuaEnv& env) {
  using platform::LuaClass;
  LuaClass<CameraFollow>(env, "CorvinaGame.CameraFollow")
      .Base<platform::Component>()
      .Method("SetFocusOnSceneObject", &CameraFollow::SetFocusOnSceneObject)
      .Method("SetFocusOnTransform", &CameraFollow::SetFocusOnTransform)
      .Method("StopFocus", &CameraFollow::StopFocus)
      .Property("focus", [](const CameraFollow& c) { return c.focus.Get(); },
                [](CameraFollow& c, Transform* t) { c.focus = t; })
      .Field("camSize", &CameraFollow::camSize);
  LuaClass<CameraMove>(env, "CorvinaGame.CameraMove")
      .Base<platform::Component>()
      .Field("rotLeft", &CameraMove::rotLeft)
      .Field("rotRight", &CameraMove::rotRight);
}

}  // namespace fv::CorvinaGame
