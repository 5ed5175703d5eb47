#pragma once
// Two small camera components. `CameraFollow` keeps the map camera over a moving object by
// asking the map camera manager for a focus jump every frame (which also cuts short any
// camera tween); a destroyed focus stops the following but stays referenced until
// `StopFocus` or a new focus. `CameraMove` is a development free camera: the movement axes
// move it (at most one unit a second diagonally), Q and E turn it about its own up axis at
// 30 degrees a second. Main thread only.

#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace fv::platform {
class LuaEnv;
class SceneObject;
}  // namespace fv::platform

namespace fv::CorvinaGame {

class CameraFollow : public platform::Component {
 public:
  void SetFocusOnSceneObject(platform::SceneObject* o, float cameraSize);
  void SetFocusOnTransform(platform::Transform* t, float cameraSize);
  void StopFocus() { focus = nullptr; }

  void Update() override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<CameraFollow>(); }

  platform::Ref<platform::Transform> focus;
  float camSize = 0.0f;
};

class CameraMove : public platform::Component {
 public:
  static constexpr float kTurnDegreesPerSecond = 30.0f;

  void OnEnable() override;
  void Update() override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<CameraMove>(); }

  bool rotLeft = false;
  bool rotRight = false;

 private:
  bool m_Placed = false;
};

void RegisterCameraComponents();
void BindCameraComponents(platform::LuaEnv& env);

}  // namespace fv::CorvinaGame
