#pragma once
// Cameras: the view a scene is seen through. Nothing is drawn; a camera is the state a
// renderer would use (projection, viewport, depth, culling mask) and the conversions between
// world, viewport and screen space that game code relies on.
//
// Spaces: screen points are pixels from the bottom-left corner of the screen (`Screen`),
// viewport points run 0..1 over the camera's `rect`; in both the third value is the depth in
// world units along the camera's forward. Camera space is the engine's: x right, y up, looking
// down -z (so `worldToCameraMatrix` flips z), clip z in [-1, 1]. The camera's scale is ignored.
//
// A non-finite value given to a setter is refused with an error line and the old value is
// kept, so one bad script value cannot turn every later conversion into NaN.
//
// Content names it "Camera" (`RegisterRenderComponentTypes`). Main thread only.

#include <array>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/rect.h"
#include "platform/math/vector3.h"
#include "platform/render/ray.h"

namespace fv::platform {

class Camera final : public Component {
 public:
  Camera();
  Camera(const Camera& other);
  ~Camera() override;

  // The first enabled camera on an active object tagged "MainCamera", in creation order;
  // null when there is none.
  static Camera* main();
  // Enabled cameras on active objects, in creation order.
  static std::vector<Camera*> allCameras();
  static int allCamerasCount();

  bool orthographic() const { return m_Orthographic; }
  void set_orthographic(bool orthographic) { m_Orthographic = orthographic; }
  // Half the view's height in world units (orthographic), 5 by default.
  float orthographicSize() const { return m_OrthographicSize; }
  void set_orthographicSize(float size);
  // The vertical field of view in degrees (perspective), 60 by default.
  float fieldOfView() const { return m_FieldOfView; }
  void set_fieldOfView(float degrees);
  // Width over height: the pixel rectangle's unless set; `ResetAspect` follows it again.
  float aspect() const;
  void set_aspect(float aspect);
  void ResetAspect() { m_AspectSet = false; }
  float nearClipPlane() const { return m_Near; }
  void set_nearClipPlane(float distance);
  float farClipPlane() const { return m_Far; }
  void set_farClipPlane(float distance);

  // The viewport on the screen, normalized (0..1 each way; a value outside is clamped when
  // read through `pixelRect`). The whole screen by default.
  const Rect& rect() const { return m_Rect; }
  void set_rect(const Rect& rect);
  // `rect` in pixels of the current screen.
  Rect pixelRect() const;
  void set_pixelRect(const Rect& pixels);
  int pixelWidth() const;
  int pixelHeight() const;

  // Draw order among cameras: lower first.
  float depth() const { return m_Depth; }
  void set_depth(float depth);
  // The layers it sees, as a bit mask (all by default).
  int cullingMask() const { return m_CullingMask; }
  void set_cullingMask(int mask) { m_CullingMask = mask; }

  // World to camera space (z flipped: the camera looks down -z) and back.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  // Camera space to clip space.
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // A ray from the near plane through the point (its z is ignored): from the camera's eye
  // for a perspective camera, along forward for an orthographic one.
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

  // Fields: "orthographic", "orthographicSize", "fieldOfView", "nearClipPlane",
  // "farClipPlane", "rect" ([x, y, w, h]), "depth", "cullingMask".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  std::unique_ptr<Component> Clone() const override { return CloneAs<Camera>(); }

 protected:
  void OnDestroy() override;

 private:
  bool Accept(const char* property, float value) const;
  // Camera-space half extents of the view at depth 1 (perspective) or anywhere (ortho).
  void HalfExtents(float& halfWidth, float& halfHeight) const;

  bool m_Orthographic = false;
  float m_OrthographicSize = 5.0f;
  float m_FieldOfView = 60.0f;
  float m_Aspect = 1.0f;
  bool m_AspectSet = false;
  float m_Near = 0.3f;
  float m_Far = 1000.0f;
  Rect m_Rect{0.0f, 0.0f, 1.0f, 1.0f};
  float m_Depth = 0.0f;
  int m_CullingMask = -1;
};

// Frustum tests.
class GeometryUtility {
 public:
  // The six planes of the camera's view (left, right, bottom, top, near, far), normals
  // pointing inside.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera);
  static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);
  // True when the box is inside or crosses every plane (may say true for a box just outside
  // a corner, as the engine's test does).
  static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

// Registers "Camera" with the component factory.
void RegisterRenderComponentTypes();

}  // namespace fv::platform
