#pragma once
// The town map's camera: placed over a look point at a fixed height, panned by world deltas
// (with an optional one-second glide), scrolled at the screen edges, flown to a point with a
// zoom or along a spline of look points, zoomed by pinch factors, and kept inside the map's
// bounds. The camera looks down the fixed direction (-1, -1, 1); every height change slides
// a point along it (`Vector3Extensions.Flat`).
//
// Every move first ends the running camera tweens by completing them (their callbacks run),
// so an interrupted focus move lands on its target before the new one starts. A callback
// that starts another move is followed (that move is completed too), at most 32 deep.
// Operations that need the bound camera throw MissingObjectError before doing anything;
// non-finite input is refused with one error line. Main thread only.

#include <memory>

#include "engine/containers/script_containers.h"
#include "engine/core/singleton_not_mono.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/render/ray.h"
#include "platform/tween/tween.h"

namespace fv::platform {
class Camera;
class LuaEnv;
class Transform;
}  // namespace fv::platform

namespace fv::CorvinaGame {

class CameraMoveLogicManager : public SingletonNotMono<CameraMoveLogicManager> {
 public:
  static constexpr int kMaxCallbackChain = 32;

  void InitializeMoveCameraVariable(platform::Camera* camera, const platform::Vector3& position,
                                    const platform::Vector3& minMapPoint, const platform::Vector3& maxMapPoint);
  void SetCameraMinMaxSize(float min, float max);
  void SetCameraSizeChangeCallback(platform::ACTION_FLOAT cbk) { onCameraSizeChange = std::move(cbk); }
  void MoveCamera(const platform::Vector3& deltaPos, bool damping = false);
  void StopMoveCamera() { KillAllTween(); }
  void RoamCamera(const platform::Vector3& input_position);
  void MoveCameraToLook(const platform::Vector3& targetPoint, bool isUpdate = false, float duration = 0.65f,
                        float cameraSize = 5.0f, platform::ACTION callback = nullptr);
  void MoveCameraToLook2(const platform::Vector3& targetPoint, float duration = 0.0f, float cameraSize = 0.0f,
                         platform::ACTION callback = nullptr, bool liner = false);
  void MoveCameraAlongPath(Vector3List& wayPoints, float duration, platform::ACTION callback);
  void SetCameraSize(float size, bool clamp);
  float GetCameraSize();
  void ZoomCamera(float scale);
  platform::Vector3 ScreenToWorldDelta(const platform::Vector3& deltaPos);
  static platform::Vector3 GetRayCastPoint(const platform::Ray& ray);

  platform::Vector3 Min() const { return _minMapPoint + clamp_offset + height_offset; }
  platform::Vector3 Max() const { return _maxMapPoint - clamp_offset + height_offset; }
  // The bound camera while it lives, else the facade's world camera.
  platform::Camera* camera() const;

  float initHeight = 40.0f;
  platform::Vector3 _minMapPoint, _maxMapPoint;
  platform::Vector3 clamp_offset, height_offset;
  platform::Quaternion _rotateQua = platform::Quaternion::identity();
  float _moveBoundarySpeed = 10.0f;
  float _screenOffset = 150.0f;
  float _maxDragAcc = 150.0f;
  platform::Vector3 _targetPoint;
  float minSize = 2.0f;
  float maxSize = 6.0f;
  platform::Tweener tweenRoam;
  platform::Tweener tweenMove;
  platform::ACTION_FLOAT onCameraSizeChange;

  static void Bind(platform::LuaEnv& env);

 private:
  friend class SingletonNotMono<CameraMoveLogicManager>;
  CameraMoveLogicManager() = default;

 public:
  ~CameraMoveLogicManager() override;

 private:

  platform::Vector3 CalcCameraPos(const platform::Vector3& look) const;
  void GetClampData();
  void ClampCameraPos();
  void MoveInWorldSpace(const platform::Vector3& deltaPos);
  void KillAllTween();
  platform::Transform& BoundTransform(const char* operation) const;
  void StartFocusTween(float duration, float size, bool linear, platform::ACTION callback);
  void Notify(float size) const;

  platform::Ref<platform::Camera> _camera;
  platform::Ref<platform::Transform> _cameraTransform;
  platform::Vector3 m_RoamValue;
  float m_MoveValue = 0.0f;
  bool m_Sweeping = false;
};

}  // namespace fv::CorvinaGame
