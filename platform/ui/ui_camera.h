#pragma once
// What the interface needs of a camera, in one place: the ray through a screen point, a
// world point on the screen, and the view a camera-mode canvas fills. A null camera is the
// overlay's: screen pixels are world units, the ray runs along +z through (x, y, 0).

#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {

class Camera;
class Object;

void UiScreenRay(const Camera* camera, const Vector2& screenPoint, Vector3& origin, Vector3& direction);
Vector2 UiWorldToScreen(const Camera* camera, const Vector3& world);
// The camera's pose, the size of its view (world units) at `distance` along forward and its
// viewport in pixels; false without a camera.
bool UiCameraView(const Camera* camera, float distance, Vector3& position, Quaternion& rotation, Vector2& size,
                  Vector2& pixels);
// Whether the camera is usable (exists, not destroyed, enabled).
bool UiCameraLive(const Camera* camera);
float UiCameraDepth(const Camera* camera);
// A camera as an engine object and back (handles to cameras are kept as Ref<Object>).
Object* UiCameraObject(Camera* camera);
Camera* UiCameraOf(Object* object);

}  // namespace fv::platform
