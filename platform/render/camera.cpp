/*
 * Keeps a process-wide list of cameras and does the view mathematics for each one. Constructors
 * add a camera to the list, and both destruction paths take it out, so the static lookups only
 * have to filter by state. Field of view or orthographic size, aspect and pixel rectangle feed the
 * projection matrix and the half extents, and the conversions between world, viewport and screen
 * space are built on those. Viewport and screen points carry depth along the view direction in z.
 * Frustum planes are read back out of the combined projection and view matrix.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/math/mathf.h"
#include "platform/render/camera_pass.h"
#include "platform/render/component_fields.h"
#include "platform/render/graphics.h"
#include "platform/render/render_texture.h"

namespace fv::platform {

// The plane holds the points p where Dot(normal, p) + distance is 0. With normal (0,1,0), distance
// -2 and a ray from y = 5 straight down, along is -1 and toPlane is -3, so enter is 3. A plane
// behind the origin gives false with a negative enter; a ray nearly parallel to it gives false
// with enter 0.
bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float along = Vector3::Dot(ray.direction, normal);
  const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
  if (std::fabs(along) < 1e-6f) {
    enter = 0.0f;
    return false;
  }
  enter = toPlane / along;
  return enter > 0.0f;
}

namespace {

// Every camera made and not yet gone, in creation order. A handful at most, so a vector.
std::vector<Camera*>& Registry() {
  // Built on first use, so a camera constructed during static initialisation still finds a ready
  // list.
  static std::vector<Camera*> cameras;
  return cameras;
}

// Does nothing for a camera that is no longer listed, which lets OnDestroy and the destructor both
// call it.
void Forget(Camera* camera) {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), camera), all.end());
}

std::uint64_t g_Created = 0;

bool Live(const Camera* c) { return !c->IsDestroyed() && c->isActiveAndEnabled(); }

// Spells out NaN and the infinities itself because printf's text for them differs between C
// libraries.
std::string FloatText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

}  // namespace

Camera::Camera() : m_Creation(++g_Created) { Registry().push_back(this); }

// The copy takes its own creation number and its own place at the end of the list. Command buffers
// attached to the source are not carried over.
Camera::Camera(const Camera& other) : Component(other) {
  m_Orthographic = other.m_Orthographic;
  m_OrthographicSize = other.m_OrthographicSize;
  m_FieldOfView = other.m_FieldOfView;
  m_Aspect = other.m_Aspect;
  m_AspectSet = other.m_AspectSet;
  m_Near = other.m_Near;
  m_Far = other.m_Far;
  m_Rect = other.m_Rect;
  m_Depth = other.m_Depth;
  m_CullingMask = other.m_CullingMask;
  m_Target = other.m_Target;
  m_ClearFlags = other.m_ClearFlags;
  m_Background = other.m_Background;
  m_Creation = ++g_Created;
  Registry().push_back(this);
}

Camera::~Camera() { Forget(this); }

void Camera::OnDestroy() { Forget(this); }

// Includes disabled cameras. The reference is to the list itself, so creating or destroying a
// camera while iterating over it invalidates the iterators.
const std::vector<Camera*>& Camera::registry() { return Registry(); }

RenderTexture* Camera::targetTexture() const { return m_Target.Get(); }
void Camera::set_targetTexture(RenderTexture* texture) { m_Target = texture; }

// A null buffer is ignored. The same buffer may be added twice for one event and is then listed
// twice, in order of adding.
void Camera::AddCommandBuffer(CameraEvent evt, std::shared_ptr<CommandBuffer> buffer) {
  if (buffer) m_Buffers.emplace_back(evt, std::move(buffer));
}

// Removes every entry with this event and buffer, so a buffer added twice goes in one call; its
// entries under other events stay.
void Camera::RemoveCommandBuffer(CameraEvent evt, const std::shared_ptr<CommandBuffer>& buffer) {
  m_Buffers.erase(std::remove_if(m_Buffers.begin(), m_Buffers.end(),
                                 [&](const auto& e) { return e.first == evt && e.second == buffer; }),
                  m_Buffers.end());
}

void Camera::RemoveCommandBuffers(CameraEvent evt) {
  m_Buffers.erase(
      std::remove_if(m_Buffers.begin(), m_Buffers.end(), [&](const auto& e) { return e.first == evt; }),
      m_Buffers.end());
}

std::vector<std::shared_ptr<CommandBuffer>> Camera::GetCommandBuffers(CameraEvent evt) const {
  std::vector<std::shared_ptr<CommandBuffer>> out;
  for (const auto& [at, buffer] : m_Buffers) {
    if (at == evt) out.push_back(buffer);
  }
  return out;
}

void Camera::Render() { CameraPass::Render(*this); }

// With several tagged cameras the earliest created live one wins; null when there is none.
Camera* Camera::main() {
  for (Camera* c : Registry()) {
    if (Live(c) && c->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry()) {
    if (Live(c)) out.push_back(c);
  }
  return out;
}

int Camera::allCamerasCount() {
  int n = 0;
  for (Camera* c : Registry()) n += Live(c) ? 1 : 0;
  return n;
}

// Refuses only NaN and infinities, with an error line; zero and negative values pass. Setters
// store nothing on false, so the old value stays.
bool Camera::Accept(const char* property, float value) const {
  if (std::isfinite(value)) return true;
  Console::Error("camera." + std::string(property) + " assign attempt for '" + sceneObject().name() +
                 "' is not valid. Input " + property + " is " + FloatText(value) + ".");
  return false;
}

void Camera::set_orthographicSize(float size) {
  if (Accept("orthographicSize", size)) m_OrthographicSize = size;
}

void Camera::set_fieldOfView(float degrees) {
  if (Accept("fieldOfView", degrees)) m_FieldOfView = degrees;
}

// Until an aspect is set, it follows the pixel rectangle: 1920 by 1080 gives about 1.78. An empty
// rectangle gives 1 rather than a division by zero.
float Camera::aspect() const {
  if (m_AspectSet) return m_Aspect;
  const Rect px = pixelRect();
  return px.height > 0.0f ? px.width / px.height : 1.0f;
}

void Camera::set_aspect(float aspect) {
  if (!Accept("aspect", aspect)) return;
  m_Aspect = aspect;
  m_AspectSet = true;
}

void Camera::set_nearClipPlane(float distance) {
  if (Accept("nearClipPlane", distance)) m_Near = distance;
}

void Camera::set_farClipPlane(float distance) {
  if (Accept("farClipPlane", distance)) m_Far = distance;
}

void Camera::set_rect(const Rect& rect) {
  // All four parts must pass before any is stored, and the first bad one ends the check, so a call
  // logs at most one error.
  if (Accept("rect", rect.x) && Accept("rect", rect.y) && Accept("rect", rect.width) &&
      Accept("rect", rect.height)) {
    m_Rect = rect;
  }
}

Rect Camera::pixelRect() const {
  // Clamped to the screen, as the engine draws it.
  const float xMin = std::clamp(m_Rect.xMin(), 0.0f, 1.0f);
  const float yMin = std::clamp(m_Rect.yMin(), 0.0f, 1.0f);
  const float xMax = std::clamp(m_Rect.xMax(), 0.0f, 1.0f);
  const float yMax = std::clamp(m_Rect.yMax(), 0.0f, 1.0f);
  // A target texture replaces the screen as the size that the normalised rectangle is scaled by.
  const RenderTexture* target = m_Target.Get();
  const auto w = static_cast<float>(target ? target->width() : Screen::width());
  const auto h = static_cast<float>(target ? target->height() : Screen::height());
  // The edges were clamped, not the width: x 0.75 with width 0.5 on an 800 pixel wide target
  // covers 600 to 800. Taking the larger edge turns a negative width or height into an empty
  // rectangle.
  return Rect::MinMaxRect(xMin * w, yMin * h, std::max(xMin, xMax) * w, std::max(yMin, yMax) * h);
}

void Camera::set_pixelRect(const Rect& pixels) {
  const auto w = static_cast<float>(Screen::width());
  const auto h = static_cast<float>(Screen::height());
  set_rect(Rect(pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h));
}

// Rounds because the float product can land just under a whole number, which a plain cast would
// cut to one pixel less.
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

void Camera::set_depth(float depth) {
  if (Accept("depth", depth)) m_Depth = depth;
}

// Camera space looks down negative z, hence the flip. The unit scale keeps the object's own scale
// out of the view.
Matrix4x4 Camera::cameraToWorldMatrix() const {
  const Transform& t = transform();
  return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()) * Matrix4x4::Scale({1.0f, 1.0f, -1.0f});
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The exact inverse of a rigid pose: rotate back, then flip z.
  const Quaternion back = Quaternion::Inverse(t.rotation());
  // Applied right to left: move the eye to the origin, undo the rotation, flip z. A point 5 units
  // ahead ends at z = -5.
  return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * Matrix4x4::Rotate(back) * Matrix4x4::Translate(-t.position());
}

Matrix4x4 Camera::projectionMatrix() const {
  if (m_Orthographic) {
    const float hw = m_OrthographicSize * aspect();
    return Matrix4x4::Ortho(-hw, hw, -m_OrthographicSize, m_OrthographicSize, m_Near, m_Far);
  }
  return Matrix4x4::Perspective(m_FieldOfView, aspect(), m_Near, m_Far);
}

// For perspective these are the half sizes at depth 1, to be multiplied by the depth: a vertical
// field of view of 90 degrees gives a half height of 1. Orthographic half sizes hold at every
// depth.
void Camera::HalfExtents(float& halfWidth, float& halfHeight) const {
  halfHeight = m_Orthographic ? m_OrthographicSize : std::tan(m_FieldOfView * Mathf::Deg2Rad * 0.5f);
  halfWidth = halfHeight * aspect();
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  // Camera space with forward as +z (no flip), so depth reads directly.
  const Transform& t = transform();
  const Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
  float hw = 0.0f;
  float hh = 0.0f;
  HalfExtents(hw, hh);
  // Perspective extents grow with depth. With half extents of 1, local (2, 0, 4) gives x = (2 / 4
  // + 1) / 2 = 0.75 and y = 0.5. A negative z in the result marks a point behind the camera, whose
  // x and y come out mirrored.
  const float scale = m_Orthographic ? 1.0f : local.z;
  return {(local.x / (scale * hw) + 1.0f) * 0.5f, (local.y / (scale * hh) + 1.0f) * 0.5f, local.z};
}

// Inverse of WorldToViewportPoint, with viewport.z as the distance ahead: (0.75, 0.5, 4) with half
// extents of 1 returns to local (2, 0, 4). In perspective, depth 0 gives the camera position
// whatever x and y are.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  float hw = 0.0f;
  float hh = 0.0f;
  HalfExtents(hw, hh);
  const float scale = m_Orthographic ? 1.0f : viewport.z;
  const Vector3 local{(viewport.x * 2.0f - 1.0f) * hw * scale, (viewport.y * 2.0f - 1.0f) * hh * scale, viewport.z};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

// An empty pixel rectangle gives 0 instead of dividing by zero; depth passes through unchanged.
Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  const Rect px = pixelRect();
  return {px.width > 0 ? (screen.x - px.x) / px.width : 0.0f, px.height > 0 ? (screen.y - px.y) / px.height : 0.0f,
          screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  const Rect px = pixelRect();
  return {px.x + viewport.x * px.width, px.y + viewport.y * px.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  // The ray starts on the near plane, not at the eye.
  const Vector3 start = ViewportToWorldPoint({viewport.x, viewport.y, m_Near});
  if (m_Orthographic) return Ray(start, transform().forward());
  // Through the eye: the point at depth 1 lies on the same line.
  const Vector3 further = ViewportToWorldPoint({viewport.x, viewport.y, m_Near + 1.0f});
  // Two depths one unit apart give the direction even when the near distance is 0 and start is the
  // eye itself.
  return Ray(start, further - start);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

bool Camera::ApplyFields(const nlohmann::json& f, std::string& error) {
  constexpr std::string_view T = "Camera";
  if (!fields::CheckNames(f,
                          {"orthographic", "orthographicSize", "fieldOfView", "nearClipPlane", "farClipPlane", "rect",
                           "depth", "cullingMask", "clearFlags", "backgroundColor"},
                          T, error)) {
    return false;
  }
  // Read into an int seeded with the current flags, so the range is checked before the cast to the
  // enum.
  int clear = static_cast<int>(m_ClearFlags);
  if (!fields::Read(f, T, "clearFlags", clear, error) || !fields::Read(f, T, "backgroundColor", m_Background, error)) {
    return false;
  }
  if (clear < 1 || clear > 4) {
    error = "Camera.clearFlags must be 1 (skybox), 2 (solid colour), 3 (depth) or 4 (nothing)";
    return false;
  }
  m_ClearFlags = static_cast<CameraClearFlags>(clear);
  // Stops at the first field that fails; fields read before it keep their new values.
  return fields::Read(f, T, "orthographic", m_Orthographic, error) &&
         fields::Read(f, T, "orthographicSize", m_OrthographicSize, error) &&
         fields::Read(f, T, "fieldOfView", m_FieldOfView, error) &&
         fields::Read(f, T, "nearClipPlane", m_Near, error) && fields::Read(f, T, "farClipPlane", m_Far, error) &&
         fields::Read(f, T, "rect", m_Rect, error) && fields::Read(f, T, "depth", m_Depth, error) &&
         fields::Read(f, T, "cullingMask", m_CullingMask, error);
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera& camera) {
  // Projection times view maps world points to clip space, so the planes come out in world space.
  return CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
  // Each plane is the last row plus or minus another, scaled to a unit normal.
  const Vector4 r0 = m.GetRow(0);
  const Vector4 r1 = m.GetRow(1);
  const Vector4 r2 = m.GetRow(2);
  const Vector4 r3 = m.GetRow(3);
  // A point is inside when -w <= x <= w, and likewise for y and z, so r3 + r0 and r3 - r0 bound x
  // from either side. The order is left, right, bottom, top, near, far, with normals pointing
  // inwards. For r0 = (0.1, 0, 0, 0) and r3 = (0, 0, 0, 1) the first plane becomes normal (1, 0,
  // 0) with distance 10, which is x >= -10.
  const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> planes;
  for (int i = 0; i < 6; ++i) {
    const Vector3 n{rows[i].x, rows[i].y, rows[i].z};
    const float len = n.magnitude();
    planes[i].normal = len > 0.0f ? n / len : Vector3::zero();
    // Divided by the same length as the normal, so it stays a true distance; a degenerate row
    // yields a zero plane instead of NaN.
    planes[i].distance = len > 0.0f ? rows[i].w / len : 0.0f;
  }
  return planes;
}




}  // namespace fv::platform
