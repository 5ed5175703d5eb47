/*
 * Samples the pointer and finds what lies under the position where the gesture began. Reset
 * records the origin and the button state, then Check casts rays through the camera, derives the
 * world position and delta on the plane y = 0, and picks one hit from a fixed buffer. IsHitGround
 * and GetHitInfo read what the last Check left behind.
 */
#include "world/input/custom_input.h"

#include <algorithm>
#include <string>

#include "platform/core/input.h"
#include "platform/core/layer_mask.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

namespace fv::CorvinaGame {

using platform::Camera;
using platform::RaycastHit;
using platform::Vector2;
using platform::Vector3;

namespace {
constexpr const char* kGroundLayerName = "ground";

// A hit whose collider is gone belongs to no layer.
bool OnLayer(const RaycastHit& h, int layer) {
  const platform::Collider* c = h.collider();
  return c && c->sceneObject().layer() == layer;
}
}  // namespace

RaycastHitSorter::RaycastHitSorter() : GROUND_LAYER(platform::LayerMask::NameToLayer(kGroundLayerName)) {}

// Puts ground hits before all others and orders by distance within each group. Equal hits return
// 0, which std::sort needs for a valid ordering.
int RaycastHitSorter::Compare(const RaycastHit& x, const RaycastHit& y) const {
  const bool xGround = OnLayer(x, GROUND_LAYER);
  const bool yGround = OnLayer(y, GROUND_LAYER);
  if (xGround && !yGround) return -1;
  if (!xGround && yGround) return 1;
  if (x.distance < y.distance) return -1;
  if (x.distance > y.distance) return 1;
  return 0;
}

CustomInput::CustomInput() : GROUND_LAYER(platform::LayerMask::NameToLayer(kGroundLayerName)) {}

Camera* CustomInput::camera() {
  if (Camera* stored = m_Camera.Get()) return stored;
  Camera* found = Camera::main();
  // The result is stored, so the search runs again only once the stored camera is gone.
  if (!found && Camera::allCamerasCount() > 0) found = Camera::allCameras().front();
  m_Camera = found;
  return found;
}

void CustomInput::set_camera(Camera* cam) { m_Camera = cam; }

void CustomInput::Reset(const Vector2& origin) {
  progress = 0.0f;
  press = false;
  drag = false;
  orgScreenPos = origin;
  down = platform::Input::GetMouseButtonDown(0);
  // True for as long as the button is not held, not just in the frame of its release.
  up = !platform::Input::GetMouseButton(0);
  const Vector3 mouse = platform::Input::mousePosition();
  mousePosition = Vector2(mouse.x, mouse.y);
  scale = 1.0f;
}

Vector3 CustomInput::GetRayCastPoint(const platform::Ray& r, float y) {
  if (r.direction.y == 0.0f) return Vector3(r.origin.x, y, r.origin.z);
  // Solves origin.y + t * direction.y = y. From (0, 40, 0) along (-1, -1, 1) to y = 0, t is 40 and
  // the point is (-40, 0, 40). A level ray has no solution and was handled above.
  const float t = (y - r.origin.y) / r.direction.y;
  return r.origin + r.direction * t;
}

void CustomInput::Check() {
  Camera* cam = camera();
  if (!cam) {
    throw MissingObjectError("CustomInput.Check: no camera to cast the pointer rays (none set, no main camera, "
                             "no enabled camera)");
  }
  const Vector2 d = mousePosition - orgScreenPos;
  const platform::Ray originRay = cam->ScreenPointToRay(Vector3(orgScreenPos.x, orgScreenPos.y, 0.0f));
  if (d.x * d.x + d.y * d.y < 1e-10f) {
    m_WorldDelta = Vector3::zero();
  } else {
    const platform::Ray pointerRay = cam->ScreenPointToRay(Vector3(mousePosition.x, mousePosition.y, 0.0f));
    m_WorldDelta = GetRayCastPoint(pointerRay, 0.0f) - GetRayCastPoint(originRay, 0.0f);
  }
  // The ray of the origin, not of the current pointer, feeds the world position and the hit;
  // CheckHit reads this member, so it must be set first.
  ray = originRay;
  m_WorldPosition = GetRayCastPoint(ray, 0.0f);
  hit = CheckHit();
}

RaycastHit CustomInput::CheckHit() {
  hitCount = platform::Physics::RaycastNonAlloc(ray, std::span<RaycastHit>(hits.data(), hits.size()), maxDistance);
  if (hitCount <= 0) return emptyHitInfo;
  const RaycastHitSorter& sorter = sortStratagy;
  std::sort(hits.begin(), hits.begin() + hitCount,
            [&sorter](const RaycastHit& a, const RaycastHit& b) { return sorter.Compare(a, b) < 0; });
  // Ground sorts first but yields to anything else hit. Ground at 50 with objects at 30 and 35
  // sorts as 50, 30, 35, and the object at 30 is returned.
  if (hitCount >= 2 && OnLayer(hits[0], GROUND_LAYER)) return hits[1];
  return hits[0];
}

bool CustomInput::IsHitGround() const { return OnLayer(hit, GROUND_LAYER); }

const RaycastHit& CustomInput::GetHitInfo(int index) const {
  // The check covers the buffer, not hitCount; entries from hitCount on do not belong to the
  // latest cast.
  if (index < 0 || index >= kHitCapacity) {
    throw std::out_of_range("CustomInput.GetHitInfo: index " + std::to_string(index) + " is outside 0..9");
  }
  return hits[static_cast<std::size_t>(index)];
}

}  // namespace fv::CorvinaGame
