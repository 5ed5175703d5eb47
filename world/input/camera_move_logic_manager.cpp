/*
 * Turns look points on the ground into camera positions at a fixed height and holds the camera
 * inside the map. Pans and jumps write the transform at once; glides and focus flights are tweens
 * whose steps go through the same clamping code. Moves need a bound camera, while size calls can
 * fall back on the world camera. A size change must be followed by GetClampData and then
 * ClampCameraPos, because the bounds depend on how much ground the view covers.
 */
#include "world/input/camera_move_logic_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/extensions/extensions.h"
#include "app/scenes/game_util.h"
#include "platform/core/console.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_shortcuts.h"
#include "world/input/custom_input.h"

namespace fv::CorvinaGame {

using platform::Camera;
using platform::Mathf;
using platform::Transform;
using platform::Tweens;
using platform::Vector3;

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The shortest text that reads back as the same float.
std::string FloatText(float v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

void Refuse(const char* operation, const std::string& what) {
  platform::Console::Error(std::string("CameraMoveLogicManager.") + operation + ": " + what +
                           " is not finite; the camera stays");
}
}  // namespace

CameraMoveLogicManager::~CameraMoveLogicManager() {
  // Their steps reach this object.
  tweenMove.Kill();
  tweenRoam.Kill();
}

Camera* CameraMoveLogicManager::camera() const {
  if (Camera* bound = _camera.Get()) return bound;
  return GameUtil::WorldCamera();
}

// Has no fallback, unlike camera(), so a move with nothing bound throws even if a world camera
// exists. Callers run it before KillAllTween, so a failed move leaves running tweens alone.
Transform& CameraMoveLogicManager::BoundTransform(const char* operation) const {
  Transform* t = _cameraTransform.Get();
  if (!t) {
    throw MissingObjectError(std::string("CameraMoveLogicManager.") + operation +
                             ": no camera bound (InitializeMoveCameraVariable first, or the camera is gone)");
  }
  return *t;
}

// With initHeight 40 the look point (10, 0, 10) gives (50, 40, -30): climbing 40 against the view
// direction adds 40 to x and takes 40 from z.
Vector3 CameraMoveLogicManager::CalcCameraPos(const Vector3& look) const {
  return Vector3Extensions::Flat(look, initHeight);
}

Vector3 CameraMoveLogicManager::GetRayCastPoint(const platform::Ray& ray) {
  return Vector3Extensions::Flat(ray.origin, 0.0f);
}

void CameraMoveLogicManager::GetClampData() {
  Camera* cam = camera();
  if (!cam) return;
  const platform::Rect px = cam->pixelRect();
  const float w = px.width;
  const float h = px.height;
  auto ground = [cam](float x, float y) {
    return Vector3Extensions::Flat(cam->ScreenPointToRay(Vector3(x, y, 0.0f)).origin, 0.0f);
  };
  const Vector3 g0 = ground(0, 0);
  const Vector3 g1 = ground(w, h);
  const Vector3 g2 = ground(0, h);
  // The view's ground rectangle is turned 45 degrees to the axes, so its half extent along x or z
  // is (a + b) / 2 * cos 45, the same as (a + b) * 0.25 * 1.4142. Edges of 8 and 12 give about
  // 7.07.
  const float c = (Vector3::Distance(g0, g2) + Vector3::Distance(g2, g1)) * 0.25f * 1.4142135f;
  clamp_offset = Vector3(c, 0.0f, c);
  const float y = cam->transform().position().y;
  // The map points lie on the ground but the limits apply to the camera, which at height y sits y
  // further along x and y back along z from its look point.
  height_offset = Vector3(y, height_offset.y, -y);
}

void CameraMoveLogicManager::ClampCameraPos() {
  Transform* t = _cameraTransform.Get();
  if (!t) return;
  Vector3 p = t->position();
  const Vector3 lo = Min();
  const Vector3 hi = Max();
  // When the view is wider than the map the limits cross, and std::clamp is undefined for a low
  // above its high. The middle is taken instead: 12 and 8 give 10.
  auto axis = [](float v, float l, float h) { return l >= h ? (l + h) / 2.0f : std::clamp(v, l, h); };
  p.x = axis(p.x, lo.x, hi.x);
  p.z = axis(p.z, lo.z, hi.z);
  t->set_position(p);
}

void CameraMoveLogicManager::InitializeMoveCameraVariable(Camera* cam, const Vector3& position,
                                                          const Vector3& minMapPoint, const Vector3& maxMapPoint) {
  if (!cam) throw std::invalid_argument("CameraMoveLogicManager.InitializeMoveCameraVariable: the camera is nil");
  if (!Finite(position)) return Refuse("InitializeMoveCameraVariable", "the look point " + position.ToString());
  // Stored before GetClampData, which measures whatever camera() returns and would otherwise use
  // the previous or the world camera.
  _camera = cam;
  _minMapPoint = minMapPoint;
  _maxMapPoint = maxMapPoint;
  GetClampData();
  _cameraTransform = &cam->transform();
  cam->transform().set_position(CalcCameraPos(position));
  // Keeps only the yaw, so edge scrolling in RoamCamera follows the view's heading and stays
  // level.
  _rotateQua = platform::Quaternion::Euler(0.0f, cam->transform().eulerAngles().y, 0.0f);
}

void CameraMoveLogicManager::SetCameraMinMaxSize(float min, float max) {
  minSize = min;
  maxSize = max;
  GetClampData();
}

void CameraMoveLogicManager::Notify(float size) const {
  if (!onCameraSizeChange) return;
  // The call goes through a copy, so a callback that registers a new one does not destroy the
  // function still running.
  const platform::ACTION_FLOAT call = onCameraSizeChange;
  call(size);
}

void CameraMoveLogicManager::SetCameraSize(float size, bool clamp) {
  if (!std::isfinite(size)) return Refuse("SetCameraSize", "the size " + FloatText(size));
  Camera* cam = camera();
  if (!cam) throw MissingObjectError("CameraMoveLogicManager.SetCameraSize: no camera");
  if (clamp) size = Mathf::Clamp(size, minSize, maxSize);
  const float old = cam->orthographicSize();
  // The size goes in before GetClampData, which measures the view through the camera's rays.
  // Notification needs a real change: with limits 2 to 6, a clamped 8 on a camera already at 6
  // notifies nobody.
  cam->set_orthographicSize(size);
  GetClampData();
  ClampCameraPos();
  if (old != size) Notify(cam->orthographicSize());
}

float CameraMoveLogicManager::GetCameraSize() {
  Camera* cam = camera();
  if (!cam) throw MissingObjectError("CameraMoveLogicManager.GetCameraSize: no camera");
  return cam->orthographicSize();
}

void CameraMoveLogicManager::ZoomCamera(float scale) {
  if (!(scale > 0.0f) || !std::isfinite(scale)) return;
  Camera* cam = camera();
  if (!cam) throw MissingObjectError("CameraMoveLogicManager.ZoomCamera: no camera");
  // Dividing makes a factor above 1 zoom in: size 4 with scale 2 becomes 2. The callback runs here
  // even if the limits leave the size as it was.
  const float size = Mathf::Clamp(cam->orthographicSize() / scale, minSize, maxSize);
  cam->set_orthographicSize(size);
  GetClampData();
  ClampCameraPos();
  Notify(cam->orthographicSize());
}

Vector3 CameraMoveLogicManager::ScreenToWorldDelta(const Vector3& deltaPos) {
  Camera* cam = camera();
  if (!cam) throw MissingObjectError("CameraMoveLogicManager.ScreenToWorldDelta: no camera");
  // The input is an offset in pixels; subtracting the ground point of the (0, 0) corner cancels
  // the camera's own position.
  const Vector3 at = Vector3Extensions::Flat(cam->ScreenPointToRay(Vector3(deltaPos.x, deltaPos.y, 0.0f)).origin, 0.0f);
  const Vector3 corner = Vector3Extensions::Flat(cam->ScreenPointToRay(Vector3::zero()).origin, 0.0f);
  return at - corner;
}

void CameraMoveLogicManager::MoveInWorldSpace(const Vector3& deltaPos) {
  Transform* t = _cameraTransform.Get();
  if (!t) return;
  t->set_position(Vector3Extensions::Flat(t->position() - deltaPos, initHeight));
  ClampCameraPos();
}

void CameraMoveLogicManager::KillAllTween() {
  // A completion callback that starts a move re-enters here; the sweep in progress completes
  // what it started.
  if (m_Sweeping) return;
  // Clears the flag on every way out, including an exception from a callback; left true, it would
  // turn later sweeps into no-ops.
  struct Sweep {
    bool& flag;
    ~Sweep() { flag = false; }
  } sweep{m_Sweeping = true};
  int completions = 0;
  for (;;) {
    Camera* cam = camera();
    Transform* t = _cameraTransform.Get();
    // At the limit tweens are stopped without completing, so no completion callback can start yet
    // another move.
    const bool last = completions >= kMaxCallbackChain;
    int ended = 0;
    platform::Tweener move = tweenMove;
    // Emptied before the kill, because a completion callback may store a new tween here and
    // clearing afterwards would lose it.
    tweenMove = {};
    if (move.IsActive()) {
      move.Kill(!last);
      ++ended;
    }
    platform::Tweener roam = tweenRoam;
    tweenRoam = {};
    if (roam.IsActive()) {
      roam.Kill(!last);
      ++ended;
    }
    // Killing by target also reaches tweens with no stored handle, such as the spline of
    // MoveCameraAlongPath.
    if (t) ended += Tweens::Kill(t, !last);
    if (cam) ended += Tweens::Kill(cam, !last);
    // Only an idle round ends the chain: if the callback of A starts B, round one ends A, round
    // two ends B and round three finds nothing.
    if (ended == 0) return;
    completions += ended;
    if (last) {
      platform::Console::Error("CameraMoveLogicManager: completion callbacks kept starting camera moves " +
                               std::to_string(kMaxCallbackChain) + " deep; the newest was stopped uncompleted");
      return;
    }
  }
}

void CameraMoveLogicManager::MoveCamera(const Vector3& deltaPos, bool damping) {
  if (!Finite(deltaPos)) return Refuse("MoveCamera", "the delta " + deltaPos.ToString());
  BoundTransform("MoveCamera");
  KillAllTween();
  if (!damping) {
    MoveInWorldSpace(deltaPos);
    return;
  }
  // A zero delta would give the glide a time scale of 0: it would never end.
  if (deltaPos == Vector3::zero()) return;
  // Units per second: 0.5 in a 0.02 s frame gives 25, while 5 gives 250 and is cut to the default
  // 150. The floor of 0.001 prevents a division by zero when no time has passed.
  Vector3 v0 = deltaPos / std::max(0.001f, platform::Time::deltaTime());
  if (v0.magnitude() > _maxDragAcc) v0 = v0.normalized() * _maxDragAcc;
  const float d = deltaPos.magnitude() * 0.3f;
  m_RoamValue = v0;
  tweenRoam = Tweens::To([this] { return m_RoamValue; },
                         [this](Vector3 v) {
                           m_RoamValue = v;
                           // A destroyed camera ends the glide.
                           if (!_cameraTransform.Get()) return tweenRoam.Kill();
                           MoveInWorldSpace(v * platform::Time::deltaTime());
                         },
                         Vector3::zero(), d);
  // A duration of d played at speed d lasts one second whatever the drag length: a delta of 2
  // gives 0.6 s at speed 0.6.
  tweenRoam.set_timeScale(d);
}

void CameraMoveLogicManager::RoamCamera(const Vector3& input_position) {
  if (!Finite(input_position)) return Refuse("RoamCamera", "the point " + input_position.ToString());
  BoundTransform("RoamCamera");
  const Vector3 s = GameUtil::WorldToScreen(input_position);
  const float dt = platform::Time::deltaTime();
  const float w = static_cast<float>(platform::Screen::width());
  const float h = static_cast<float>(platform::Screen::height());
  float x = 0.0f;
  float z = 0.0f;
  // MoveInWorldSpace subtracts the delta, so a positive x near the left edge moves the camera
  // towards that edge. At 10 units a second, a 0.02 s frame moves it 0.2.
  if (s.x < _screenOffset) x = _moveBoundarySpeed * dt;
  else if (s.x > w - _screenOffset) x = -_moveBoundarySpeed * dt;
  if (s.y < _screenOffset) z = _moveBoundarySpeed * dt;
  else if (s.y > h - _screenOffset) z = -_moveBoundarySpeed * dt;
  // Also runs with a zero delta when the point is away from the edges, which still ends running
  // tweens.
  MoveCamera(_rotateQua * Vector3(x, 0.0f, z), false);
}

void CameraMoveLogicManager::StartFocusTween(float duration, float size, bool linear, platform::ACTION callback) {
  Transform& t = BoundTransform("MoveCameraToLook");
  Camera* cam = camera();
  const Vector3 from = t.position();
  const float fromSize = cam ? cam->orthographicSize() : size;
  const Vector3 target = _targetPoint;
  m_MoveValue = 0.0f;
  tweenMove = Tweens::To([this] { return m_MoveValue; },
                         [this, from, fromSize, size, target](float v) {
                           m_MoveValue = v;
                           Transform* tr = _cameraTransform.Get();
                           if (!tr) return tweenMove.Kill();
                           tr->set_position(from + (target - from) * Mathf::Clamp01(v));
                           // Must follow the position write, since it also clamps the camera to
                           // the bounds for the new size; a target outside them ends at the
                           // border.
                           SetCameraSize(Mathf::Lerp(fromSize, size, v), false);
                         },
                         1.0f, duration)
                  .SetEase(linear ? platform::Ease::Linear : platform::Ease::InOutCubic)
                  .OnComplete([callback] {
                    if (callback) callback();
                  });
}

void CameraMoveLogicManager::MoveCameraToLook(const Vector3& targetPoint, bool isUpdate, float duration,
                                              float cameraSize, platform::ACTION callback) {
  (void)duration;  // the duration follows from the distance and the size change
  if (!Finite(targetPoint)) return Refuse("MoveCameraToLook", "the look point " + targetPoint.ToString());
  if (!std::isfinite(cameraSize)) return Refuse("MoveCameraToLook", "the size " + FloatText(cameraSize));
  Transform& t = BoundTransform("MoveCameraToLook");
  KillAllTween();
  // Computed after KillAllTween, where a completion callback may start a move of its own and
  // overwrite _targetPoint.
  _targetPoint = CalcCameraPos(targetPoint);
  const float size = Mathf::Clamp(cameraSize, minSize, maxSize);
  if (!isUpdate) {
    t.set_position(_targetPoint);
    SetCameraSize(size, false);
    if (callback) callback();
    return;
  }
  const float dist = Vector3::Distance(_targetPoint, t.position());
  const float range = maxSize - minSize;
  // An empty size range has no size term beyond its base.
  const float sizeTerm = range == 0.0f ? 0.7f : std::fabs(size - GetCameraSize()) / range * 1.8f + 0.7f;
  // The longer time wins. A distance of 5 gives 0.18 * 5 + 0.7 = 1.6 s; a zoom from 3 to 6 within
  // limits 2 to 6 gives 3 / 4 * 1.8 + 0.7 = 2.05 s, so the flight takes 2.05 s. The distance term
  // stops growing at 10 units.
  const float d = std::max(std::min(2.5f, 0.18f * dist + 0.7f), sizeTerm);
  platform::Console::Info("#### newDuration is " + FloatText(d) + ", distance " + FloatText(dist) + ", position " +
                          targetPoint.ToString());
  StartFocusTween(d, size, false, std::move(callback));
}

void CameraMoveLogicManager::MoveCameraToLook2(const Vector3& targetPoint, float duration, float cameraSize,
                                               platform::ACTION callback, bool liner) {
  if (!Finite(targetPoint)) return Refuse("MoveCameraToLook2", "the look point " + targetPoint.ToString());
  if (!std::isfinite(cameraSize)) return Refuse("MoveCameraToLook2", "the size " + FloatText(cameraSize));
  Transform& t = BoundTransform("MoveCameraToLook2");
  KillAllTween();
  _targetPoint = CalcCameraPos(targetPoint);
  // A size of 0 keeps the present size, without applying the limits to it.
  const float size = cameraSize != 0.0f ? Mathf::Clamp(cameraSize, minSize, maxSize) : GetCameraSize();
  if (duration == 0.0f) {
    t.set_position(_targetPoint);
    SetCameraSize(size, false);
    if (callback) callback();
    return;
  }
  StartFocusTween(duration, size, liner, std::move(callback));
}

void CameraMoveLogicManager::MoveCameraAlongPath(Vector3List& wayPoints, float duration, platform::ACTION callback) {
  Transform& t = BoundTransform("MoveCameraAlongPath");
  KillAllTween();
  // Rewrites the caller's list in place: afterwards it holds camera positions, not look points.
  for (Vector3& p : wayPoints) p = CalcCameraPos(p);
  platform::PathOptions options;
  options.type = platform::PathType::CatmullRom;
  options.resolution = 10;
  // The tween gets its own copy of the points and moves the transform directly, so the map bounds
  // are not applied along the path.
  platform::TweenPath(&t, std::vector<Vector3>(wayPoints.begin(), wayPoints.end()), duration, options)
      .SetEase(platform::Ease::Linear)
      .OnComplete([callback] {
        if (callback) callback();
      });
}

}  // namespace fv::CorvinaGame
