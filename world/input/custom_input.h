#pragma once
// The town map's pointer record: the frame's button flags, the measurement origin and the
// pointer, the movement between them on the ground plane (height 0), the camera ray and
// ground point under the origin, and the chosen hit under it with the ten raw hits sorted
// ground first, then nearer first.
//
// One record is refilled every frame by the input manager and lent to every pointer
// listener; it is live, so a listener that needs a value later copies it. Scripts also read
// and write it through the binding. The hit buffer, the sorter and the record are made once:
// a frame's Check allocates nothing. Main thread only.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics.h"
#include "platform/render/ray.h"

namespace fv::platform {
class Camera;
class LuaEnv;
}  // namespace fv::platform

namespace fv::CorvinaGame {

// What a call needed and did not find (a camera, an event system). Scripts see it as the
// binding's error naming the missing object.
class MissingObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Hits on the layer named "ground" first, then by distance along the ray.
class RaycastHitSorter {
 public:
  RaycastHitSorter();
  int Compare(const platform::RaycastHit& x, const platform::RaycastHit& y) const;

  int GROUND_LAYER;
};

class CustomInput : public std::enable_shared_from_this<CustomInput> {
 public:
  static constexpr float maxDistance = 200.0f;
  static constexpr int kHitCapacity = 10;

  CustomInput();

  // Starts a frame at a screen origin: flags from the primary button, the pointer from the
  // mouse, progress 0, scale 1. The world data and hits stay as they were.
  void Reset(const platform::Vector2& orgScreenPos);
  // The world data and the chosen hit for the current origin and pointer. Throws
  // MissingObjectError (leaving the record as it was) when there is no camera.
  void Check();
  bool IsHitGround() const;
  int GetHitCount() const { return hitCount; }
  // Throws std::out_of_range outside 0..9 (the index is not tested against hitCount).
  const platform::RaycastHit& GetHitInfo(int index) const;
  // Where the ray meets the horizontal plane at height y; a ray parallel to it gives its
  // origin at that height. A point behind the origin is not refused.
  static platform::Vector3 GetRayCastPoint(const platform::Ray& ray, float y = 0.0f);

  // The stored camera when it is alive, else the main camera, else the first enabled one;
  // the result is stored (it may be null).
  platform::Camera* camera();
  void set_camera(platform::Camera* camera);

  platform::Vector2 screenDelta() const { return mousePosition - orgScreenPos; }
  const platform::Vector3& worldDelta() const { return m_WorldDelta; }
  const platform::Vector3& worldPosition() const { return m_WorldPosition; }

  static void Bind(platform::LuaEnv& env);

  int GROUND_LAYER;
  bool up = false;
  bool down = false;
  bool press = false;
  bool drag = false;
  float progress = 0.0f;
  float scale = 1.0f;
  platform::Ray ray;
  std::array<platform::RaycastHit, kHitCapacity> hits{};
  int hitCount = 0;
  platform::RaycastHit hit;
  platform::Vector2 orgScreenPos;
  platform::Vector2 mousePosition;
  platform::RaycastHit emptyHitInfo;
  RaycastHitSorter sortStratagy;

 private:
  platform::RaycastHit CheckHit();

  platform::Vector3 m_WorldDelta;
  platform::Vector3 m_WorldPosition;
  platform::Ref<platform::Camera> m_Camera;
};

// Every pointer listener: the manager's one record.
using ACTION_CUSTOMINPUT = platform::Action<CustomInput*>;

}  // namespace fv::CorvinaGame
