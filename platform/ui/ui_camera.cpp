/*
 * Answers the interface's questions about a camera: screen point to ray, world point to screen,
 * view pose and size, depth. UiCameraLive is the gate for these answers, so a null, destroyed or
 * disabled camera gets the overlay result instead of being read. The second half defines the same
 * functions without a camera type, so callers compile and link in either build.
 */
#include "platform/ui/ui_camera.h"

#if __has_include("platform/render/camera.h")
#include "platform/render/camera.h"
// Set only when the camera header is found; it picks which of the two sets of definitions below is
// compiled.
#define FV_UI_HAS_CAMERA 1
#endif

#include <cmath>

#include "platform/core/screen.h"
#include "platform/math/mathf.h"

namespace fv::platform {

#ifdef FV_UI_HAS_CAMERA
void UiScreenRay(const Camera* camera, const Vector2& sp, Vector3& origin, Vector3& direction) {
  // Both outputs are written on this path too, so a caller can use the ray without checking the
  // camera first.
  if (!UiCameraLive(camera)) {
    origin = Vector3(sp.x, sp.y, 0.0f);
    direction = Vector3::forward();
    return;
  }
  const Ray ray = camera->ScreenPointToRay(Vector3(sp.x, sp.y, 0.0f));
  origin = ray.origin;
  direction = ray.direction;
}

Vector2 UiWorldToScreen(const Camera* camera, const Vector3& world) {
  if (!UiCameraLive(camera)) return Vector2(world.x, world.y);
  const Vector3 s = camera->WorldToScreenPoint(world);
  // Depth is dropped: the result alone can't tell whether the point lies in front of the camera or
  // behind it.
  return Vector2(s.x, s.y);
}

bool UiCameraView(const Camera* camera, float distance, Vector3& position, Quaternion& rotation, Vector2& size,
                  Vector2& pixels) {
  // The four outputs stay untouched on false, so the result must be checked before they are used.
  if (!UiCameraLive(camera)) return false;
  const Transform& t = camera->transform();
  position = t.position();
  rotation = t.rotation();
  const Rect px = camera->pixelRect();
  pixels = Vector2(px.width, px.height);
  const float aspect = camera->aspect();
  float h;
  if (camera->orthographic()) {
    // orthographicSize is half the view's height, and distance plays no part here.
    h = camera->orthographicSize() * 2.0f;
  } else {
    // The field of view is the full vertical angle, so half of it spans half the height: 60
    // degrees at distance 10 gives 2 * 10 * tan(30°), about 11.55 units.
    h = 2.0f * distance * std::tan(camera->fieldOfView() * 0.5f * Mathf::Deg2Rad);
  }
  size = Vector2(h * aspect, h);
  return true;
}

// The null test must come first, since the other two read through the pointer.
bool UiCameraLive(const Camera* camera) { return camera && !camera->IsDestroyed() && camera->isActiveAndEnabled(); }
float UiCameraDepth(const Camera* camera) { return UiCameraLive(camera) ? camera->depth() : 0.0f; }
Object* UiCameraObject(Camera* camera) { return camera; }
// Gives null for a null object and for one that isn't a camera.
Camera* UiCameraOf(Object* object) { return dynamic_cast<Camera*>(object); }
#else
// Before cameras exist in this build every canvas behaves as an overlay.
void UiScreenRay(const Camera*, const Vector2& sp, Vector3& origin, Vector3& direction) {
  origin = Vector3(sp.x, sp.y, 0.0f);
  direction = Vector3::forward();
}
Vector2 UiWorldToScreen(const Camera*, const Vector3& world) { return Vector2(world.x, world.y); }
// Returning false leaves the outputs unset, as the other build does for a camera that isn't live.
bool UiCameraView(const Camera*, float, Vector3&, Quaternion&, Vector2&, Vector2&) { return false; }
bool UiCameraLive(const Camera*) { return false; }
float UiCameraDepth(const Camera*) { return 0.0f; }
Object* UiCameraObject(Camera*) { return nullptr; }
Camera* UiCameraOf(Object*) { return nullptr; }
#endif

}  // namespace fv::platform
