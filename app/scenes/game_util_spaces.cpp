// The camera and geometry half of GameUtil: which camera serves a conversion, the
// conversions between world, screen, viewport and rectangle spaces, framing, scattered
// points, screen metrics and picking.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/extensions/extensions.h"
#include "app/scenes/game_util.h"
#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/math/quaternion.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"

namespace fv::CorvinaGame {

using platform::Bounds;
using platform::Camera;
using platform::Object;
using platform::Quaternion;
using platform::Rect;
using platform::RectTransform;
using platform::RectTransformUtility;
using platform::SceneObject;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;

// Cached by UICamera() on its first successful lookup, or set through set_UICamera. While the
// reference yields a camera it wins over the tag search and the world camera.
platform::Ref<Camera> GameUtil::_uiCamera;
// Holds only an explicit override. WorldCamera() does not store its fallback here, so with no
// override each call asks Camera::main() again.
platform::Ref<Camera> GameUtil::_worldCamera;
// Created on the first CurrentRaycastObject call and then reused, so picking does not build a new
// list each time.
std::unique_ptr<std::vector<platform::RaycastResult>> GameUtil::m_RaycastLis;
// Multiplier for the scatter seed. It starts at 1 because a factor of 0 would give the same seed
// at every moment.
int GameUtil::m_SeedIndex = 1;

namespace {

constexpr float kDegToRad = 0.01745329f;
constexpr float kRadToDeg = 57.29578f;
// Upper limit for a scatter's count. It is tested before the float is cast, which keeps the cast
// within int range and bounds the size of the result vector.
constexpr float kMaxScatter = 100000.0f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Turns a null camera into an exception that names the calling operation, so a conversion never
// dereferences null. Framing and picking methods do not use it; most of them return quietly or
// give a fallback value instead.
Camera* RequireCamera(Camera* camera, const char* operation) {
  if (!camera) {
    throw std::runtime_error(std::string(operation) +
                             ": the camera is missing (no WorldCamera set and no main camera in the scene)");
  }
  return camera;
}

// Counterpart of RequireCamera for rectangles. It throws invalid_argument, because the rectangle
// always comes from the caller, while a missing camera can be a matter of scene state.
RectTransform& RequireRect(RectTransform* rect, const char* operation) {
  if (!rect) throw std::invalid_argument(std::string(operation) + ": the rectangle is missing");
  return *rect;
}

// Per camera, the aspect-neutral field of view a framing started from and the value it set;
// while the camera still shows that value the next framing starts from the neutral one, so
// that repeated framings on a portrait screen do not keep widening the view.
struct Framing {
  platform::Ref<Camera> camera;
  float neutralFov = 0.0f;
  float shownFov = 0.0f;
};
// The function-local static builds the list on first use, so it does not depend on the
// initialisation order of other globals.
std::vector<Framing>& Framings() {
  static std::vector<Framing> framings;
  return framings;
}
// Drops entries whose camera reference has gone empty before searching, which stops the list
// growing as cameras come and go. The returned pointer points into the vector, so it is good only
// until the next FramingOf or push_back.
Framing* FramingOf(Camera* camera) {
  auto& all = Framings();
  std::erase_if(all, [](const Framing& f) { return !f.camera; });
  for (Framing& f : all) {
    if (f.camera.Get() == camera) return &f;
  }
  return nullptr;
}
// If other code has changed the field of view since the last framing, the stored value no longer
// matches and the current one counts as neutral. Example at aspect 0.5: the first framing widens
// 60 to about 98.2, and the second starts from 60 again; starting from 98.2 would widen it to
// about 133.
float NeutralFov(Camera* camera) {
  const Framing* f = FramingOf(camera);
  return f && f->shownFov == camera->fieldOfView() ? f->neutralFov : camera->fieldOfView();
}
// Updates the camera's entry in place, so each camera has at most one. LookAt calls this with the
// value it has just set, which NeutralFov later compares exactly.
void RememberFraming(Camera* camera, float neutral, float shown) {
  if (Framing* f = FramingOf(camera)) {
    f->neutralFov = neutral;
    f->shownFov = shown;
    return;
  }
  Framings().push_back({platform::Ref<Camera>(camera), neutral, shown});
}

// A scatter's entry count: false (with an error line for a count no caller means) when the
// call returns nothing.
bool ScatterCount(float rotCount, const char* operation, int& count) {
  // NaN and the infinities must be caught here, since converting them to int is undefined. Zero
  // and negative counts are ordinary "nothing to do" cases and fail below without an error line.
  if (!std::isfinite(rotCount) || rotCount > kMaxScatter) {
    platform::Console::Error(std::string("GameUtil.") + operation + ": rotCount " + std::to_string(rotCount) +
                             " is not a usable count of points");
    return false;
  }
  if (rotCount <= 0.0f) return false;
  // The fraction is cut off: 3.9 gives 3 points, and 0.5 passes the test above but gives 0, so
  // callers must cope with an empty vector as well as with no result.
  count = static_cast<int>(rotCount);
  return true;
}

void SeedScatter() {
  // Wraps like the 32-bit product it stands for instead of overflowing.
  const auto seconds = static_cast<std::int64_t>(platform::Time::unscaledTime());
  const auto product = static_cast<std::uint32_t>(static_cast<std::int64_t>(GameUtil::m_SeedIndex) * seconds);
  platform::Random::InitState(static_cast<std::int32_t>(product));
  // The index stops at the largest int, because incrementing past it would be signed overflow.
  if (GameUtil::m_SeedIndex < std::numeric_limits<int>::max()) ++GameUtil::m_SeedIndex;
}

// Heading in degrees around the up axis, where 0 points along forward. Callers multiply the result
// by a radius to get an offset.
Vector3 Direction(float degrees) {
  return Quaternion::AngleAxis(degrees, Vector3::up()) * Vector3::forward();
}

// Last step of each scatter: drops the depth and maps the screen point into the rectangle through
// the UI camera. A point that cannot be mapped comes back as (0, 0).
Vector2 ToRect(RectTransform* rect, const Vector3& screen) {
  return GameUtil::ScreenToUISpaceWithCamera(rect, Vector2(screen.x, screen.y), GameUtil::UICamera());
}

// The engine's ray-box test: a hit in front of the origin, or the origin inside the box.
bool RayMeetsBox(const platform::Ray& ray, const Bounds& box) {
  const Vector3 lo = box.min(), hi = box.max();
  // Starting tMin at 0 rejects boxes wholly behind the origin, whose tMax is negative, while an
  // origin inside the box still passes.
  float tMin = 0.0f, tMax = std::numeric_limits<float>::infinity();
  const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const float l[3] = {lo.x, lo.y, lo.z};
  const float h[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them, so it only has to start between
    // them. Dividing by zero here could give NaN for an origin lying exactly on a face.
    if (d[i] == 0.0f) {
      if (o[i] < l[i] || o[i] > h[i]) return false;
      continue;
    }
    float t0 = (l[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
    // With a negative direction the ray reaches the high face first, so the two distances are put
    // in order before they narrow the range.
    if (t0 > t1) std::swap(t0, t1);
    tMin = std::max(tMin, t0);
    tMax = std::min(tMax, t1);
    if (tMin > tMax) return false;
  }
  return true;
}

}  // namespace

// ---- cameras ---------------------------------------------------------------------------------

Camera* GameUtil::UICamera() {
  if (Camera* c = _uiCamera.Get()) return c;
  if (SceneObject* tagged = SceneObject::FindWithTag("UICamera")) {
    _uiCamera = tagged->GetComponent<Camera>();
  } else {
    // The fallback is cached as well, so a later set_WorldCamera does not change the UI camera
    // while this one lives. Passing null to set_UICamera makes the next call search afresh.
    _uiCamera = WorldCamera();
  }
  return _uiCamera.Get();
}
void GameUtil::set_UICamera(Camera* camera) { _uiCamera = camera; }

Camera* GameUtil::WorldCamera() {
  if (Camera* c = _worldCamera.Get()) return c;
  return Camera::main();
}
// Passing null removes the override and brings back the main camera fallback.
void GameUtil::set_WorldCamera(Camera* camera) { _worldCamera = camera; }

// ---- conversions -----------------------------------------------------------------------------

Vector3 GameUtil::WorldToScreen(const Vector3& worldPos) {
  return RequireCamera(WorldCamera(), "WorldToScreen")->WorldToScreenPoint(worldPos);
}
Vector3 GameUtil::WorldToScreenWithCamera(const Vector3& worldPos, Camera* worldCamera) {
  return RequireCamera(worldCamera, "WorldToScreenWithCamera")->WorldToScreenPoint(worldPos);
}
Vector3 GameUtil::ScreenToWorld(const Vector3& screenPos) {
  return RequireCamera(WorldCamera(), "ScreenToWorld")->ScreenToWorldPoint(screenPos);
}
Vector3 GameUtil::ScreenToWorldWithCamera(const Vector3& screenPos, Camera* worldCamera) {
  return RequireCamera(worldCamera, "ScreenToWorldWithCamera")->ScreenToWorldPoint(screenPos);
}
// Fixes the depth at 0, whereas ScreenToWorld hands the caller's z to the camera.
Vector3 GameUtil::ScreenToWorldPoint(float x, float y) {
  return RequireCamera(WorldCamera(), "ScreenToWorldPoint")->ScreenToWorldPoint(Vector3(x, y, 0.0f));
}
Vector3 GameUtil::ScreenToViewportPoint(const Vector3& screenPos) {
  return RequireCamera(WorldCamera(), "ScreenToViewportPoint")->ScreenToViewportPoint(screenPos);
}

Vector2 GameUtil::ScreenToUISpaceInRectangle(RectTransform* parentRT, const Vector2& screenPoint, Camera* uiCamera,
                                             bool& inRectangle) {
  // On failure the result is forced to zero whatever the utility left in local. The inRectangle
  // flag is what tells such a miss from a real hit at (0, 0). The camera is passed on unchecked,
  // so null reaches the utility.
  Vector2 local;
  inRectangle = RectTransformUtility::ScreenPointToLocalPointInRectangle(
      RequireRect(parentRT, "ScreenToUISpaceInRectangle"), screenPoint, uiCamera, local);
  return inRectangle ? local : Vector2::zero();
}
// Discards the success flag, so a caller cannot tell a miss from the local origin. Use
// ScreenToUISpaceInRectangle where that matters.
Vector2 GameUtil::ScreenToUISpaceWithCamera(RectTransform* parentRT, const Vector2& screenPoint, Camera* uiCamera) {
  bool met = false;
  return ScreenToUISpaceInRectangle(parentRT, screenPoint, uiCamera, met);
}
Vector2 GameUtil::ScreenToUISpace(RectTransform* parentRt, const Vector2& screenPoint) {
  return ScreenToUISpaceWithCamera(parentRt, screenPoint, UICamera());
}
// Ignores the incoming z and returns z as 0, so the depth that WorldToScreenPoint leaves in a
// point does not leak into a UI position.
Vector3 GameUtil::ScreenToUISpace(RectTransform* parentRt, const Vector3& screenPoint) {
  const Vector2 p = ScreenToUISpaceWithCamera(parentRt, Vector2(screenPoint.x, screenPoint.y), UICamera());
  return {p.x, p.y, 0.0f};
}
Vector3 GameUtil::UIToScreenWithCamera(const Vector3& position, Camera* uiCamera) {
  const Vector2 s = RectTransformUtility::WorldToScreenPoint(uiCamera, position);
  return {s.x, s.y, 0.0f};
}
Vector3 GameUtil::UIToScreen(const Vector3& position) { return UIToScreenWithCamera(position, UICamera()); }
Vector3 GameUtil::WorldToUISpace(RectTransform* parentRt, const Vector3& worldPos) {
  // Checked before the camera is resolved, so a missing rectangle is reported under this method's
  // name and takes precedence over a missing camera.
  RequireRect(parentRt, "WorldToUISpace");
  // Two hops through two cameras: the world camera projects to the screen, then the UI camera maps
  // the screen point into the rectangle.
  return ScreenToUISpace(parentRt, RequireCamera(WorldCamera(), "WorldToUISpace")->WorldToScreenPoint(worldPos));
}
// Uses the same camera for both hops, for a rectangle that is viewed by the world camera instead
// of the UI camera.
Vector2 GameUtil::WorldToWorldUISpace(RectTransform* parentRt, const Vector3& worldPos, Camera* worldCamera) {
  RequireRect(parentRt, "WorldToWorldUISpace");
  const Vector3 s = RequireCamera(worldCamera, "WorldToWorldUISpace")->WorldToScreenPoint(worldPos);
  return ScreenToUISpaceWithCamera(parentRt, Vector2(s.x, s.y), worldCamera);
}
// Goes out to the screen and back through the UI camera, which re-expresses a UI position in the
// local space of another rectangle.
Vector3 GameUtil::UIToUIAnchoredPosition3D(RectTransform* parentRt, const Vector3& uiPos) {
  RequireRect(parentRt, "UIToUIAnchoredPosition3D");
  return ScreenToUISpace(parentRt, UIToScreen(uiPos));
}
Vector2 GameUtil::UIToUISpaceAnchoredPosition(RectTransform* parentRt, const Vector3& uiPos) {
  RequireRect(parentRt, "UIToUISpaceAnchoredPosition");
  const Vector3 s = UIToScreen(uiPos);
  return ScreenToUISpace(parentRt, Vector2(s.x, s.y));
}

Vector3 GameUtil::RotateVector(const Vector3& target, const Vector3& axis, float angle) {
  return Quaternion::AngleAxis(angle, axis) * target;
}
Vector3 GameUtil::RotateVector3(const Vector3& v, const Vector3& eulerAngle) { return Quaternion::Euler(eulerAngle) * v; }

// ---- scatter ---------------------------------------------------------------------------------

std::optional<std::vector<Vector2>> GameUtil::RotateVectorWithRandomAngle(const Vector3& fromScreenPos,
                                                                          const Vector3& toScreenPos, float rotCount,
                                                                          RectTransform* rect,
                                                                          const Vector2& randomRadius, Vector2& tPos,
                                                                          Vector2& end) {
  // The outputs are cleared before any early return, so a caller that gets no result still reads
  // defined values.
  tPos = end = Vector2::zero();
  int count = 0;
  // Comes before the rectangle check, so a count of zero returns nothing even when the rectangle
  // is null, instead of throwing.
  if (!ScatterCount(rotCount, "RotateVectorWithRandomAngle", count)) return std::nullopt;
  RequireRect(rect, "RotateVectorWithRandomAngle");
  std::vector<Vector2> points(static_cast<std::size_t>(count));
  SeedScatter();
  for (Vector2& p : points) {
    const Vector3 d = Direction(static_cast<float>(platform::Random::Range(0, 360)));
    const float r = platform::Random::Range(randomRadius.x, randomRadius.y);
    // The radius is multiplied by 100 in screen space, so a drawn radius of 1.5 stands for 150
    // screen units. The other two scatters apply their radius before projecting and have no such
    // factor.
    p = ToRect(rect, Vector3(fromScreenPos.x + d.x * r * 100.0f, fromScreenPos.y + d.y * r * 100.0f, 0.0f));
  }
  tPos = ToRect(rect, fromScreenPos);
  end = ToRect(rect, toScreenPos);
  return points;
}

std::optional<std::vector<Vector2>> GameUtil::RotateVectorWithSelectedAngle(
    const Vector3& fromUIPos, const Vector3& toScreenPos, float rotCount, RectTransform* rect,
    const Vector2& randomRadius, const Vector2& selAngle, Vector2& tPos, Vector2& end) {
  tPos = end = Vector2::zero();
  int count = 0;
  if (!ScatterCount(rotCount, "RotateVectorWithSelectedAngle", count)) return std::nullopt;
  RequireRect(rect, "RotateVectorWithSelectedAngle");
  std::vector<Vector2> points(static_cast<std::size_t>(count));
  SeedScatter();
  for (Vector2& p : points) {
    // The heading is drawn between selAngle.x and selAngle.y, in degrees, so the points stay
    // inside a chosen sector.
    const Vector3 d = Direction(platform::Random::Range(selAngle.x, selAngle.y));
    const float r = platform::Random::Range(randomRadius.x, randomRadius.y);
    // The offset is added in the space of fromUIPos and projected afterwards, so the radius is in
    // that space's units, not in pixels.
    p = ToRect(rect, UIToScreen(fromUIPos + d * r));
  }
  tPos = ToRect(rect, UIToScreen(fromUIPos));
  end = ToRect(rect, toScreenPos);
  return points;
}

std::optional<std::vector<Vector2>> GameUtil::RotateVectorWithAvgAngle(const Vector3& fromWorldPos,
                                                                       const Vector3& toScreenPos, float rotCount,
                                                                       int curItemIdx, const Vector2& randomRadiu,
                                                                       float totalCnt, RectTransform* rect,
                                                                       Vector2& tPos, Vector2& end) {
  tPos = end = Vector2::zero();
  int count = 0;
  if (!ScatterCount(rotCount, "RotateVectorWithAvgAngle", count)) return std::nullopt;
  // totalCnt is a divisor twice below, so zero or a non-finite value is refused before any point
  // is computed.
  if (!std::isfinite(totalCnt) || totalCnt == 0.0f) {
    platform::Console::Error("GameUtil.RotateVectorWithAvgAngle: totalCnt " + std::to_string(totalCnt) +
                             " cannot share the circle");
    return std::nullopt;
  }
  RequireRect(rect, "RotateVectorWithAvgAngle");
  Camera* world = WorldCamera();
  // A missing world camera gives no result here, unlike the conversion methods, which throw.
  if (!world) return std::nullopt;
  std::vector<Vector2> points(static_cast<std::size_t>(count));
  SeedScatter();
  tPos = ToRect(rect, world->WorldToScreenPoint(fromWorldPos));
  end = ToRect(rect, toScreenPos);
  // A single item has no circle to share, so its point sits exactly on the start position. The
  // empty check covers a rotCount such as 0.5, which yields no points.
  if (totalCnt == 1.0f) {
    if (!points.empty()) points[0] = tPos;
    return points;
  }
  // Angle between neighbouring points of one item. With totalCnt 4 the step is 90 degrees.
  const float step = 360.0f / totalCnt;
  // Ties the spread to the camera's orthographic size, so it grows with the view. At size 6 the
  // reach is 2, and a drawn radius of 1.5 moves the point 3 world units.
  const float reach = world->orthographicSize() / 3.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Each item is turned by its own fraction of a step, so the items' points interleave. With
    // totalCnt 4, item 0 starts at 0 degrees and item 1 at 22.5, then 112.5, 202.5 and so on.
    const Vector3 d = Direction(step * static_cast<float>(curItemIdx) / totalCnt + step * static_cast<float>(i));
    const float r = platform::Random::Range(0.1f, randomRadiu.x);
    points[i] = ToRect(rect, world->WorldToScreenPoint(fromWorldPos + d * (r * reach)));
  }
  return points;
}

// ---- framing ---------------------------------------------------------------------------------

float GameUtil::CalcCameraDist(Camera* camera, float size) {
  if (camera->orthographic()) return GetOrthographicCameraDistance(size);
  return GetPerspectiveCameraDistance(size, camera->fieldOfView());
}
// Distance at which a sphere of radius objectSize just touches the edges of the view cone: size 2
// at 60 degrees gives 2 / sin(30°) = 4. A field of view of 0 divides by zero, so LookAt rejects it
// first.
float GameUtil::GetPerspectiveCameraDistance(float objectSize, float fov) {
  return objectSize / std::sin(fov / 2.0f * kDegToRad);
}
// On a screen narrower than it is tall, the width is the tight side. Dividing by the aspect makes
// it fit: size 3 at aspect 0.5 becomes 6, whose half-width is again 3.
float GameUtil::GetVerticalOrthoSize(Camera* camera, float size) {
  const float aspect = camera->aspect();
  return aspect < 1.0f ? size / aspect : size;
}
// Does for perspective what GetVerticalOrthoSize does for orthographic views. The widening applies
// to the tangent of the half angle, not to the angle, so 60 degrees at aspect 0.5 becomes about
// 98.2, not 120.
float GameUtil::GetVerticalFOV(Camera* camera, float aspectNeutralFOV) {
  const float aspect = camera->aspect();
  const float a = aspect < 1.0f ? 1.0f / aspect : 1.0f;
  return 2.0f * std::atan(a * std::tan(aspectNeutralFOV / 2.0f * kDegToRad)) * kRadToDeg;
}

// Frames a sphere of radius newSize around the point, keeping the camera's rotation. Everything is
// computed and checked first and the camera is written only at the end, so a refused framing
// leaves it wholly unchanged. A null camera is ignored.
void GameUtil::LookAt(Camera* camera, const Vector3& point, float newSize, float multiSize) {
  if (!camera) return;
  if (!std::isfinite(multiSize) || multiSize <= 0.0f) {
    platform::Console::Error("GameUtil.LookAt: multiSize " + std::to_string(multiSize) +
                             " must be a positive number; the camera is left as it is");
    return;
  }
  // A multiSize above 1 shrinks the framed size and so brings the subject closer; 2 halves it.
  const float size = newSize / multiSize;
  float dist = 0.0f, view = 0.0f, neutral = 0.0f;
  if (camera->orthographic()) {
    dist = GetOrthographicCameraDistance(size);
    view = GetVerticalOrthoSize(camera, size);
  } else {
    neutral = NeutralFov(camera);
    if (neutral == 0.0f) {
      platform::Console::Error("GameUtil.LookAt: a field of view of 0 frames nothing; the camera is left as it is");
      return;
    }
    // The distance comes from the neutral angle and only the view is widened for portrait, so the
    // camera stands equally far away at every aspect.
    dist = GetPerspectiveCameraDistance(size, neutral);
    view = GetVerticalFOV(camera, neutral);
  }
  // The clip planes enclose the full newSize around the point, not the zoomed size. For newSize 2,
  // multiSize 1 and 60 degrees the distance is 4, far is 6 and near is 2. Near is held at 0 or
  // above.
  const float far = dist + newSize;
  const float near = std::max(dist - newSize, 0.0f);
  Transform& t = camera->transform();
  // Steps back from the point along the camera's own viewing axis, which puts the point in the
  // centre of the view.
  const Vector3 position = point + t.rotation() * Vector3(0.0f, 0.0f, -dist);
  // Catches a NaN or infinite newSize, point or aspect result, none of which was checked on the
  // way in.
  if (!std::isfinite(view) || !std::isfinite(far) || !std::isfinite(near) || !Finite(position)) {
    platform::Console::Error("GameUtil.LookAt: the framing of '" + camera->sceneObject().name() +
                             "' is not finite; the camera is left as it is");
    return;
  }
  if (camera->orthographic()) {
    camera->set_orthographicSize(view);
  } else {
    camera->set_fieldOfView(view);
    // Must follow every field of view set here; without it the next framing would take the widened
    // angle for the neutral one.
    RememberFraming(camera, neutral, view);
  }
  camera->set_farClipPlane(far);
  camera->set_nearClipPlane(near);
  t.set_position(position);
}

// The length of the extents is the distance from the centre to a corner, so the sphere holds the
// whole box from any viewing angle. Extents of (1, 2, 2) give a radius of 3.
void GameUtil::LookAt(Camera* camera, const Bounds& bounds, float multiSize) {
  LookAt(camera, bounds.center, bounds.extents.magnitude(), multiSize);
}

void GameUtil::LookAt(Camera* camera, Object* target, float multiSize) {
  SceneObject* go = ObjectExtensions::GetSceneObject(target);
  if (!camera || !go) return;
  Bounds bounds;
  bool any = false;
  for (platform::Renderer* r : go->GetComponentsInChildren<platform::Renderer>()) {
    // Disabled renderers draw nothing, so they must not enlarge the frame.
    if (!r->enabled()) continue;
    if (any) {
      bounds.Encapsulate(r->bounds());
    } else {
      // The first box is copied rather than merged, since merging into a default Bounds would drag
      // its initial contents into the result.
      bounds = r->bounds();
      any = true;
    }
  }
  // With no enabled renderer a tiny box at the object's position stands in. It is not zero-sized,
  // because a size of 0 would put the camera on the point itself.
  if (!any) bounds = Bounds(go->transform().position(), Vector3(0.01f, 0.01f, 0.01f));
  LookAt(camera, bounds, multiSize);
}

// ---- screen ----------------------------------------------------------------------------------

float GameUtil::GetScreenRadio() {
  // Both sides are cast before dividing, as integer division would turn 1920 / 1080 into 1.
  return static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
}
float GameUtil::GetScreenWidth() { return static_cast<float>(platform::Screen::width()); }

Rect GameUtil::GetSafeArea() {
  const auto w = static_cast<float>(platform::Screen::width());
  const auto h = static_cast<float>(platform::Screen::height());
  // Screens wider than about 16:9 lose 3.6% on each side: at 2400 x 1080 the area starts at 86.4
  // and is 2227.2 wide, leaving 86.4 on the right. 1920 x 1080 is about 1.778, just under the
  // limit, and keeps the full screen.
  if (w / h > 1.78f) return Rect(0.036f * w, 0.0f, 0.928f * w, h);
  return Rect(0.0f, 0.0f, w, h);
}

bool GameUtil::CheckInScreen(const Bounds& bounds, Camera* camera) {
  if (!camera) return false;
  return platform::GeometryUtility::TestPlanesAABB(platform::GeometryUtility::CalculateFrustumPlanes(*camera), bounds);
}

bool GameUtil::IsUIRectContainsScreenPoint(RectTransform* rect, const Vector2& screenPos) {
  if (!rect) return false;
  // Tests through Camera::main() directly, so neither set_UICamera nor set_WorldCamera affects the
  // answer.
  return RectTransformUtility::RectangleContainsScreenPoint(*rect, screenPos, Camera::main());
}

// ---- following and picking -------------------------------------------------------------------

void GameUtil::FollowMe(Transform* target, Transform* follower, float offsetX, float offsetY) {
  if (!target || !follower) return;
  follower->set_position(target->position() + Vector3(offsetX, offsetY, 0.0f));
}

void GameUtil::FollowMeOnUI(Transform* target, Transform* follower, float offsetX, float offsetY) {
  Camera* main = Camera::main();
  if (!target || !follower || !main) return;
  // The follower's position is set to screen coordinates, so it suits a follower whose positions
  // are measured in screen pixels, and the offsets are pixels too. The depth from the projection
  // stays in z.
  follower->set_position(main->WorldToScreenPoint(target->position()) + Vector3(offsetX, offsetY, 0.0f));
}

// Returns negative infinity in all three components when there is no main camera or the ray hits
// nothing. Callers must test for that before doing arithmetic with the result.
Vector3 GameUtil::GetHitPosOnGround(const Vector3& screen) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Camera* main = Camera::main();
  platform::RaycastHit hit;
  if (main && platform::Physics::Raycast(main->ScreenPointToRay(screen), hit, platform::Physics::Infinity,
                                         platform::Physics::DefaultRaycastLayers)) {
    return hit.point;
  }
  return {-inf, -inf, -inf};
}

Vector3 GameUtil::GetScreenCenterPositionW() {
  Camera* main = Camera::main();
  if (!main) return Vector3::zero();
  // The halves are integer divisions, so the ray starts at a whole pixel: a height of 1081 gives
  // 540.
  const Vector3 centre(static_cast<float>(platform::Screen::width() / 2),
                       static_cast<float>(platform::Screen::height() / 2), 0.0f);
  platform::RaycastHit hit;
  if (platform::Physics::Raycast(main->ScreenPointToRay(centre), hit, platform::Physics::Infinity,
                                 platform::Physics::DefaultRaycastLayers)) {
    return hit.point;
  }
  // A miss yields the origin here, not the infinities of GetHitPosOnGround, so it looks the same
  // as a hit at (0, 0, 0).
  return Vector3::zero();
}

SceneObject* GameUtil::CurrentRaycastObject() {
  if (!m_RaycastLis) m_RaycastLis = std::make_unique<std::vector<platform::RaycastResult>>();
  platform::EventSystem* system = platform::EventSystem::current();
  if (!system) return nullptr;
  platform::PointerEventData data(system);
  const Vector3 mouse = platform::Input::mousePosition();
  data.position = Vector2(mouse.x, mouse.y);
  system->RaycastAll(data, *m_RaycastLis);
  if (m_RaycastLis->empty()) return nullptr;
  // Only the first result is used, in whatever order RaycastAll delivers. The pointer must be
  // taken before the clear below, which destroys the entry it is read from.
  SceneObject* top = m_RaycastLis->front().sceneObject.Get();
  m_RaycastLis->clear();
  return top;
}

// Tells whether a ray from an origin derived from pos, passing through pos, meets the merged box
// of the object's own box colliders. Children are not searched, and an object without a box
// collider gives false.
bool GameUtil::CastBounds(SceneObject* go, const Vector3& pos, bool gizmos) {
  (void)gizmos;
  if (!go) return false;
  const Transform& t = go->transform();
  Bounds merged;
  bool any = false;
  for (platform::BoxCollider* box : go->GetComponents<platform::BoxCollider>()) {
    const Vector3 size = t.TransformVector(box->size());
    // A rotated or mirrored transform can make components of the size negative, for example a
    // scale of -1 turns 2 into -2. A box with negative size would have its minimum above its
    // maximum, which RayMeetsBox cannot handle.
    const Bounds b(t.TransformPoint(box->center()), Vector3(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)));
    if (any) {
      merged.Encapsulate(b);
    } else {
      merged = b;
      any = true;
    }
  }
  if (!any) return false;
  const Vector3 origin = Vector3Extensions::Flat(pos, 40.0f);
  // The direction runs from the origin towards pos, but the test has no end point, so a box beyond
  // pos counts as well.
  return RayMeetsBox(platform::Ray(origin, pos - origin), merged);
}

// ---- binding ---------------------------------------------------------------------------------

void GameUtil::BindSpaces(platform::LuaEnv& env) {
  using platform::Camera;
  using platform::LuaDefaults;
  // Methods whose C++ form takes a pointer to a required object are mostly wrapped in lambdas that
  // take a reference instead. The two ScreenToUISpace entries share one name and differ only in
  // the type of the point, so both must stay registered.
  platform::LuaClass<GameUtil>(env, "CorvinaGame.GameUtil")
      .StaticProperty("UICamera", &GameUtil::UICamera, &GameUtil::set_UICamera)
      .StaticProperty("WorldCamera", &GameUtil::WorldCamera, &GameUtil::set_WorldCamera)
      .Function("WorldToScreen", &GameUtil::WorldToScreen)
      .Function("WorldToScreenWithCamera", &GameUtil::WorldToScreenWithCamera)
      .Function("ScreenToWorld", &GameUtil::ScreenToWorld)
      .Function("ScreenToWorldWithCamera", &GameUtil::ScreenToWorldWithCamera)
      .Function("ScreenToWorldPoint", &GameUtil::ScreenToWorldPoint)
      .Function("ScreenToViewportPoint", &GameUtil::ScreenToViewportPoint)
      .Function("ScreenToUISpaceInRectangle",
                [](RectTransform& rt, const Vector2& p, Camera* cam, bool& in) {
                  // The camera defaults to null in Lua and is passed on as it is; it does not fall
                  // back to UICamera().
                  return ScreenToUISpaceInRectangle(&rt, p, cam, in);
                },
                LuaDefaults(static_cast<Camera*>(nullptr)))
      .Function("ScreenToUISpaceWithCamera",
                [](RectTransform& rt, const Vector2& p, Camera* cam) { return ScreenToUISpaceWithCamera(&rt, p, cam); },
                LuaDefaults(static_cast<Camera*>(nullptr)))
      .Function("ScreenToUISpace", [](RectTransform& rt, const Vector2& p) { return ScreenToUISpace(&rt, p); })
      .Function("ScreenToUISpace", [](RectTransform& rt, const Vector3& p) { return ScreenToUISpace(&rt, p); })
      .Function("UIToScreenWithCamera", &GameUtil::UIToScreenWithCamera, LuaDefaults(static_cast<Camera*>(nullptr)))
      .Function("UIToScreen", &GameUtil::UIToScreen)
      .Function("WorldToUISpace", [](RectTransform& rt, const Vector3& p) { return WorldToUISpace(&rt, p); })
      .Function("WorldToWorldUISpace",
                [](RectTransform& rt, const Vector3& p, Camera* cam) { return WorldToWorldUISpace(&rt, p, cam); })
      .Function("UIToUIAnchoredPosition3D",
                [](RectTransform& rt, const Vector3& p) { return UIToUIAnchoredPosition3D(&rt, p); })
      .Function("UIToUISpaceAnchoredPosition",
                [](RectTransform& rt, const Vector3& p) { return UIToUISpaceAnchoredPosition(&rt, p); })
      .Function("RotateVector", &GameUtil::RotateVector)
      .Function("RotateVector3", &GameUtil::RotateVector3)
      .Function("ToV2", &GameUtil::ToV2)
      .Function("ToV3", &GameUtil::ToV3)
      .Function("RotateVectorWithRandomAngle",
                [](const Vector3& from, const Vector3& to, float count, RectTransform& rect, const Vector2& radius,
                   Vector2& tPos, Vector2& end) {
                  return RotateVectorWithRandomAngle(from, to, count, &rect, radius, tPos, end);
                })
      .Function("RotateVectorWithSelectedAngle",
                [](const Vector3& from, const Vector3& to, float count, RectTransform& rect, const Vector2& radius,
                   const Vector2& angle, Vector2& tPos, Vector2& end) {
                  return RotateVectorWithSelectedAngle(from, to, count, &rect, radius, angle, tPos, end);
                })
      .Function("RotateVectorWithAvgAngle",
                [](const Vector3& from, const Vector3& to, float count, int index, const Vector2& radius, float total,
                   RectTransform& rect, Vector2& tPos, Vector2& end) {
                  return RotateVectorWithAvgAngle(from, to, count, index, radius, total, &rect, tPos, end);
                })
      .Function("GetScreenRadio", &GameUtil::GetScreenRadio)
      .Function("GetScreenWidth", &GameUtil::GetScreenWidth)
      .Function("GetSafeArea", &GameUtil::GetSafeArea)
      .Function("CheckInScreen", [](const Bounds& b, Camera& cam) { return CheckInScreen(b, &cam); })
      .Function("IsUIRectContainsScreenPoint", &GameUtil::IsUIRectContainsScreenPoint)
      .Function("FollowMe", [](Transform& target, Transform& follower, float x, float y) {
        FollowMe(&target, &follower, x, y);
      })
      .Function("FollowMeOnUI", [](Transform& target, Transform& follower, float x, float y) {
        FollowMeOnUI(&target, &follower, x, y);
      })
      .Function("GetHitPosOnGround", &GameUtil::GetHitPosOnGround)
      .Function("GetScreenCenterPositionW", &GameUtil::GetScreenCenterPositionW)
      .Function("CurrentRaycastObject", &GameUtil::CurrentRaycastObject)
      .Function("CastBounds", &GameUtil::CastBounds, LuaDefaults(false));

  // Adds the conversions as methods on the vector values too, alongside the ToV2 and ToV3
  // functions registered above.
  platform::LuaClass<Vector3>(env, "Vector3", platform::LuaKind::Value).Method("ToV2", [](const Vector3& v) {
    return ToV2(v);
  });
  platform::LuaClass<Vector2>(env, "Vector2", platform::LuaKind::Value).Method("ToV3", [](const Vector2& v) {
    return ToV3(v);
  });
  // The three LookAt overloads are told apart by their second argument: point, bounds or object.
  // The zoom defaults to 1, which frames the size as given. The camera stays a pointer here, so a
  // null one reaches LookAt's own quiet return.
  platform::LuaClass<Camera>(env, "Camera")
      .Method("LookAt", [](Camera* c, const Vector3& point, float size, float multi) { LookAt(c, point, size, multi); },
              LuaDefaults(1.0f))
      .Method("LookAt", [](Camera* c, const Bounds& bounds, float multi) { LookAt(c, bounds, multi); },
              LuaDefaults(1.0f))
      .Method("LookAt", [](Camera* c, Object* target, float multi) { LookAt(c, target, multi); }, LuaDefaults(1.0f));
}

}  // namespace fv::CorvinaGame
