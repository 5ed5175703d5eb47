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
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/rect.h"
#include "platform/math/vector3.h"
#include "platform/render/ray.h"

namespace fv::platform {

class CommandBuffer;
class RenderTexture;
class Renderer;
enum class CameraEvent : int;

// What a camera clears before drawing (the renderer's numbering).
enum class CameraClearFlags : int { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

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
  // Every camera made and not yet destroyed, in creation order, enabled or not.
  static const std::vector<Camera*>& registry();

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

  // The render texture it draws into; null draws to the screen. With a target the pixel
  // rectangle is the target's, and the projection is adjusted for a texture target when the
  // pass hands it to the device (`GL::GetGPUProjectionMatrix`).
  RenderTexture* targetTexture() const;
  void set_targetTexture(RenderTexture* texture);
  CameraClearFlags clearFlags() const { return m_ClearFlags; }
  void set_clearFlags(CameraClearFlags flags) { m_ClearFlags = flags; }
  const Color& backgroundColor() const { return m_Background; }
  void set_backgroundColor(const Color& color) { m_Background = color; }

  // Command buffers run at `evt` of the pass, in the order they were added (the same buffer
  // added twice runs twice).
  void AddCommandBuffer(CameraEvent evt, std::shared_ptr<CommandBuffer> buffer);
  void RemoveCommandBuffer(CameraEvent evt, const std::shared_ptr<CommandBuffer>& buffer);
  void RemoveCommandBuffers(CameraEvent evt);
  void RemoveAllCommandBuffers() { m_Buffers.clear(); }
  std::vector<std::shared_ptr<CommandBuffer>> GetCommandBuffers(CameraEvent evt) const;
  int commandBufferCount() const { return static_cast<int>(m_Buffers.size()); }

  // Runs this camera's pass now (camera_pass.h), enabled or not.
  void Render();
  // What its last pass drew, opaque first (front to back) then transparent (back to front).
  const std::vector<Renderer*>& drawnRenderers() const { return m_Drawn; }
  int opaqueDrawnCount() const { return m_OpaqueDrawn; }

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
  // "farClipPlane", "rect" ([x, y, w, h]), "depth", "cullingMask", "clearFlags" (1..4),
  // "backgroundColor" ([r, g, b, a]).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  std::unique_ptr<Component> Clone() const override { return CloneAs<Camera>(); }

  // The order of creation (the pass's tie-break between equal depths).
  std::uint64_t creationIndex() const { return m_Creation; }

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
  Ref<RenderTexture> m_Target;
  CameraClearFlags m_ClearFlags = CameraClearFlags::Skybox;
  Color m_Background{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  std::vector<std::pair<CameraEvent, std::shared_ptr<CommandBuffer>>> m_Buffers;
  std::uint64_t m_Creation = 0;

  friend class CameraPass;
  friend class Renderer;
  std::vector<Renderer*> m_Drawn;
  int m_OpaqueDrawn = 0;
  // Last pass's cull order and the sorted order as positions in it (opaque, transparent).
  struct DrawOrder {
    std::vector<Renderer*> culled;
    std::vector<std::uint32_t> order;
  };
  DrawOrder m_Order[2];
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
  static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
    const Vector3 lo = bounds.min();
    const Vector3 hi = bounds.max();
    for (const Plane& p : planes) {
      // The corner farthest along the normal; when even it is outside, the box is.
      const Vector3 far{p.normal.x >= 0 ? hi.x : lo.x, p.normal.y >= 0 ? hi.y : lo.y, p.normal.z >= 0 ? hi.z : lo.z};
      if (p.GetDistanceToPoint(far) < 0.0f) return false;
    }
    return true;
  }
};

// Registers the render components ("Camera", "MeshFilter", "MeshRenderer",
// "SkinnedMeshRenderer", "SpriteRenderer", "TrailRenderer", "ParticleSystem") with the
// component factory, and the "shader" and "material" asset types (material_assets.h).
void RegisterRenderComponentTypes();

}  // namespace fv::platform
