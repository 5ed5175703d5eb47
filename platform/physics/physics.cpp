/*
 * Implements the 3D physics calls, the colliders and the rigid bodies on top of one shared
 * PhysicsWorld, which holds the Bullet side. Queries collect raw hits from the world, order them
 * by distance and turn them into RaycastHit values. Components enter the world's lists in OnEnable
 * and leave them in OnDisable, OnDestroy or the destructor. Setters mostly store the new value and
 * mark the shape or the world dirty; the native objects catch up at the next Sync, which some
 * reads and body calls run first.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world_private.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/component_fields.h"
#include "platform/render/mesh.h"

namespace fv::platform {

using detail::PhysicsWorld;
using detail::QueryHit;

namespace {

// Equal distances are decided by id, so the order of touching surfaces does not depend on the
// order in which the world reported them.
bool HitBefore(const QueryHit& a, const QueryHit& b) {
  return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
}

RaycastHit ToHit(const QueryHit& h) {
  RaycastHit hit;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  hit.colliderRef = h.collider;
  return hit;
}

// Sorts the caller's vector in place, nearest first, before converting it.
std::vector<RaycastHit> ToHits(std::vector<QueryHit>& hits) {
  std::sort(hits.begin(), hits.end(), HitBefore);
  std::vector<RaycastHit> out;
  out.reserve(hits.size());
  for (const QueryHit& h : hits) out.push_back(ToHit(h));
  return out;
}

// Callers shift by the layer and index the ignore table with it, so a number outside 0 to 31 must
// be stopped here: shifting a 32-bit value by 32 or more is undefined.
bool ValidLayer(int layer, const char* what) {
  if (layer >= 0 && layer < 32) return true;
  Console::Error(std::string(what) + ": layer numbers must be between 0 and 31; got " + std::to_string(layer) + ".");
  return false;
}

}  // namespace

Collider* RaycastHit::collider() const { return colliderRef.Get(); }
Collider* Collision::collider() const { return colliderRef.Get(); }

Transform* RaycastHit::transform() const {
  Collider* c = collider();
  return c ? &c->transform() : nullptr;
}

// The body is looked up when asked for, not when the ray hit. If it has been switched off since,
// the result is null even though the collider is still there.
Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider();
  return c ? c->attachedRigidbody() : nullptr;
}

Rigidbody* Collision::rigidbody() const {
  Collider* c = collider();
  return c ? c->attachedRigidbody() : nullptr;
}

Transform* Collision::transform() const {
  Collider* c = collider();
  return c ? &c->transform() : nullptr;
}

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity; }

void Physics::set_gravity(const Vector3& gravity) {
  // A single NaN or infinite component refuses the whole vector and leaves the old gravity in
  // force.
  if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
    Console::Error("Physics.gravity assign attempt is not valid. Input gravity is " + gravity.ToString() + ".");
    return;
  }
  PhysicsWorld::Get().gravity = gravity;
  PhysicsWorld::Get().MarkDirty();
}

bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
void Physics::set_queriesHitTriggers(bool hit) { PhysicsWorld::Get().queriesHitTriggers = hit; }

// Layer 8 gives 256. The shift is done unsigned because layer 31 lands on the sign bit. A bad
// layer gives 0, a mask with no layer in it.
int Physics::LayerBit(int layer) {
  if (!ValidLayer(layer, "Physics.LayerBit")) return 0;
  return static_cast<int>(1u << static_cast<unsigned>(layer));
}

// Keeps the table symmetric, so a pair can be looked up from either side. Ignoring layers 3 and 5
// sets bit 5 (32) in row 3 and bit 3 (8) in row 5. Both layers are checked before either row is
// written, and with the same layer twice the two writes do the same thing.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!ValidLayer(layer1, "Physics.IgnoreLayerCollision") || !ValidLayer(layer2, "Physics.IgnoreLayerCollision")) {
    return;
  }
  PhysicsWorld& w = PhysicsWorld::Get();
  const std::uint32_t bit1 = 1u << static_cast<unsigned>(layer1);
  const std::uint32_t bit2 = 1u << static_cast<unsigned>(layer2);
  w.ignore[layer1] = ignore ? (w.ignore[layer1] | bit2) : (w.ignore[layer1] & ~bit2);
  w.ignore[layer2] = ignore ? (w.ignore[layer2] | bit1) : (w.ignore[layer2] & ~bit1);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  if (!ValidLayer(layer1, "Physics.GetIgnoreLayerCollision") ||
      !ValidLayer(layer2, "Physics.GetIgnoreLayerCollision")) {
    // A bad layer is logged and reported as not ignored.
    return false;
  }
  return !PhysicsWorld::Get().LayersCollide(layer1, layer2);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld& w = PhysicsWorld::Get();
  // A buffer owned by the world and reused between queries, which saves an allocation per ray. Its
  // contents must be converted before the next query that uses it, so the hit is copied out before
  // the clear.
  std::vector<QueryHit>& hits = w.scratch();
  // On a miss the caller's hit is left as it was.
  if (!w.CollectRay(origin, direction, maxDistance, layerMask, triggers, hits) || hits.empty()) return false;
  // Only the nearest hit is wanted, so one linear pass replaces a sort.
  hit = ToHit(*std::min_element(hits.begin(), hits.end(), HitBefore));
  hits.clear();
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers) {
  if (results.empty()) return 0;
  PhysicsWorld& w = PhysicsWorld::Get();
  std::vector<QueryHit>& hits = w.scratch();
  if (!w.CollectRay(ray.origin, ray.direction, maxDistance, layerMask, triggers, hits)) return 0;
  const std::size_t n = std::min(hits.size(), results.size());
  // Orders only as many hits as fit. With 10 hits and 4 slots, the 4 nearest are written nearest
  // first and 4 is returned; slots past the returned count are not touched.
  std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(n), hits.end(), HitBefore);
  for (std::size_t i = 0; i < n; ++i) results[i] = ToHit(hits[i]);
  hits.clear();
  return static_cast<int>(n);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  // Uses its own vector instead of the shared scratch buffer, as the result is a list of unknown
  // length built for the caller anyway.
  std::vector<QueryHit> hits;
  PhysicsWorld::Get().CollectRay(ray.origin, ray.direction, maxDistance, layerMask, triggers, hits);
  return ToHits(hits);
}

std::vector<RaycastHit> Physics::BoxCastAll(const Vector3& center, const Vector3& halfExtents,
                                            const Vector3& direction, const Quaternion& orientation,
                                            float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  std::vector<QueryHit> hits;
  PhysicsWorld::Get().CollectBox(center, halfExtents, direction, orientation, maxDistance, layerMask, triggers, hits);
  return ToHits(hits);
}

// Marks the world dirty first, so the sync that follows does its work even if no setter here has
// flagged a change.
void Physics::SyncTransforms() {
  PhysicsWorld::Get().MarkDirty();
  PhysicsWorld::Get().Sync();
}

// Zero, negative, NaN and infinite times are ignored without a message. The rest goes to the world
// as one call, not cut into smaller steps here.
void Physics::Simulate(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) return;
  PhysicsWorld::Get().Step(seconds);
}

// Only queues the pair; nothing is reported during this call. ResetToDefaults drops pairs still
// queued.
void Physics::InjectContactForTest(Collider& a, Collider& b) { PhysicsWorld::Get().injected.emplace_back(&a, &b); }

// Restores settings only: listed colliders and bodies stay. A zeroed ignore table means no layer
// pair is ignored.
void Physics::ResetToDefaults() {
  PhysicsWorld& w = PhysicsWorld::Get();
  w.gravity = {0.0f, -9.81f, 0.0f};
  w.queriesHitTriggers = true;
  std::fill(std::begin(w.ignore), std::end(w.ignore), 0u);
  w.injected.clear();
  w.MarkDirty();
}

// ---- colliders ----

Collider::Collider() : m_Native(std::make_unique<detail::ColliderNative>()) {
  // Bullet hands back an untyped user pointer, so the index tells what it points to. The pointer
  // is stored as a Collider*, and must be cast back to exactly that type, not to a derived one.
  m_Native->object.setUserIndex(detail::kColliderObject);
  m_Native->object.setUserPointer(this);
}

// The copy gets a native object of its own that points back to the copy; sharing one would make
// hits on the copy name the original. Whether the original was listed is not carried over: the
// copy enters the world through its own OnEnable.
Collider::Collider(const Collider& other)
    : Component(other), m_IsTrigger(other.m_IsTrigger), m_Native(std::make_unique<detail::ColliderNative>()) {
  m_Native->object.setUserIndex(detail::kColliderObject);
  m_Native->object.setUserPointer(this);
}

// Covers a collider destroyed while still listed. It must leave the world here, before m_Native is
// freed, or the world would keep a dangling entry.
Collider::~Collider() {
  if (m_Native && m_Native->listed) PhysicsWorld::Get().Unlist(*this);
}

void Collider::Awake() {}
void Collider::OnEnable() { PhysicsWorld::Get().List(*this); }
void Collider::OnDisable() { PhysicsWorld::Get().Unlist(*this); }
void Collider::OnDestroy() { PhysicsWorld::Get().Unlist(*this); }

void Collider::set_isTrigger(bool trigger) {
  // Setting the same value again costs no rebuild.
  if (trigger == m_IsTrigger) return;
  m_IsTrigger = trigger;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  m_Native->shapeDirty = true;
  PhysicsWorld::Get().MarkDirty();
  // A body carries its colliders as part of its own shape, so it needs rebuilding too. Without an
  // active body, only the collider is flagged.
  if (Rigidbody* b = attachedRigidbody(); b && b->m_Native) b->m_Native->shapeDirty = true;
}

Bounds Collider::bounds() const {
  // Pending changes are applied first, so bounds read right after a setter already show the new
  // shape.
  PhysicsWorld::Get().Sync();
  if (!m_Native->inWorld) return Bounds();
  btVector3 lo;
  btVector3 hi;
  m_Native->object.getCollisionShape()->getAabb(m_Native->object.getWorldTransform(), lo, hi);
  const Vector3 a{lo.x(), lo.y(), lo.z()};
  const Vector3 b{hi.x(), hi.y(), hi.z()};
  // Bullet gives corners, Bounds takes center and size: corners (-1, 0, 0) and (1, 2, 4) become
  // center (0, 1, 2) and size (2, 2, 4).
  return Bounds((a + b) * 0.5f, b - a);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The nearest body on this object or above it carries the collider.
  for (const SceneObject* o = &sceneObject(); o; o = o->parent()) {
    // The search ends at the first body found, even when it is off. With a disabled body on the
    // parent and an enabled one on the grandparent, the result is null, not the grandparent's
    // body.
    if (Rigidbody* b = o->GetComponent<Rigidbody>()) return b->isActiveAndEnabled() ? b : nullptr;
  }
  return nullptr;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // Filled locally, so the caller's hit changes only when the ray strikes.
  QueryHit h{};
  if (!PhysicsWorld::Get().RayAgainst(*this, ray.origin, ray.direction, maxDistance, h)) return false;
  hit = ToHit(h);
  return true;
}

// Finds the concrete type only to name it in error text. The three classes are final and unrelated
// to each other, so at most one cast succeeds.
bool Collider::ReadColliderFields(const nlohmann::json& f, std::string& error) {
  std::string type = "Collider";
  if (dynamic_cast<BoxCollider*>(this)) type = "BoxCollider";
  if (dynamic_cast<SphereCollider*>(this)) type = "SphereCollider";
  if (dynamic_cast<MeshCollider*>(this)) type = "MeshCollider";
  return fields::Read(f, type, "isTrigger", m_IsTrigger, error);
}

namespace {
bool FiniteVector(const Vector3& v, const char* what, const SceneObject* owner) {
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
  Console::Error(std::string(what) + " assign attempt for '" + (owner ? owner->name() : std::string()) +
                 "' is not valid. Input is " + v.ToString() + ".");
  return false;
}
}  // namespace

void BoxCollider::set_center(const Vector3& center) {
  // A refused value keeps the old one and causes no rebuild.
  if (!FiniteVector(center, "BoxCollider.center", &sceneObject())) return;
  m_Center = center;
  ShapeChanged();
}

void BoxCollider::set_size(const Vector3& size) {
  if (!FiniteVector(size, "BoxCollider.size", &sceneObject())) return;
  m_Size = size;
  ShapeChanged();
}

// The names are checked before anything is read, so an unknown field changes nothing. After that
// the fields are written one by one: with a good center and a bad size, the call returns false but
// the new center stays.
bool BoxCollider::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"center", "size", "isTrigger"}, "BoxCollider", error) &&
         fields::Read(f, "BoxCollider", "center", m_Center, error) &&
         fields::Read(f, "BoxCollider", "size", m_Size, error) && ReadColliderFields(f, error);
}

void SphereCollider::set_center(const Vector3& center) {
  if (!FiniteVector(center, "SphereCollider.center", &sceneObject())) return;
  m_Center = center;
  ShapeChanged();
}

void SphereCollider::set_radius(float radius) {
  if (!std::isfinite(radius)) {
    Console::Error("SphereCollider.radius assign attempt for '" + sceneObject().name() + "' is not valid.");
    return;
  }
  m_Radius = radius;
  ShapeChanged();
}

bool SphereCollider::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"center", "radius", "isTrigger"}, "SphereCollider", error) &&
         fields::Read(f, "SphereCollider", "center", m_Center, error) &&
         fields::Read(f, "SphereCollider", "radius", m_Radius, error) && ReadColliderFields(f, error);
}

Mesh* MeshCollider::sharedMesh() const { return m_Mesh.Get(); }

// Has no check for an equal value, so assigning the same mesh again still asks for a rebuild.
void MeshCollider::set_sharedMesh(Mesh* mesh) {
  m_Mesh = mesh;
  ShapeChanged();
}

void MeshCollider::set_convex(bool convex) {
  m_Convex = convex;
  ShapeChanged();
}

bool MeshCollider::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"convex", "isTrigger"}, "MeshCollider", error) &&
         fields::Read(f, "MeshCollider", "convex", m_Convex, error) && ReadColliderFields(f, error);
}

// ---- bodies ----

Rigidbody::Rigidbody() : m_Native(std::make_unique<detail::BodyNative>()) {}
// Copies the settings, not the motion: velocity, queued moves and forces start fresh, and the
// native body is not shared.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      m_Kinematic(other.m_Kinematic),
      m_UseGravity(other.m_UseGravity),
      m_Mass(other.m_Mass),
      m_Native(std::make_unique<detail::BodyNative>()) {}

Rigidbody::~Rigidbody() {
  if (m_Native && m_Native->listed) PhysicsWorld::Get().Unlist(*this);
}

void Rigidbody::Awake() {}

void Rigidbody::OnEnable() {
  PhysicsWorld::Get().List(*this);
  // The colliders here now ride on the body.
  PhysicsWorld::Get().MarkDirty();
}

void Rigidbody::OnDisable() {
  // Saved while the body still exists; once it is gone, velocity() answers from this value. The
  // body is then unlisted before it is freed, so the world never holds a deleted one.
  if (m_Native->body) m_PendingVelocity = velocity();
  PhysicsWorld::Get().Unlist(*this);
  m_Native->body.reset();
}

void Rigidbody::OnDestroy() { PhysicsWorld::Get().Unlist(*this); }

void Rigidbody::set_isKinematic(bool kinematic) {
  if (kinematic == m_Kinematic) return;
  // Must come before shapeDirty is set, because from then on velocity() returns the pending value
  // instead of reading the body.
  if (m_Native->body) m_PendingVelocity = velocity();
  m_Kinematic = kinematic;
  m_Native->shapeDirty = true;
  PhysicsWorld::Get().MarkDirty();
}

// Leaves shapeDirty alone, so velocity() goes on reading the live body.
void Rigidbody::set_useGravity(bool use) {
  m_UseGravity = use;
  PhysicsWorld::Get().MarkDirty();
}

void Rigidbody::set_mass(float mass) {
  // The finite check is needed beside the comparison: NaN <= 0 is false, so NaN would otherwise
  // get through.
  if (!std::isfinite(mass) || mass <= 0.0f) {
    Console::Error("Rigidbody.mass must be positive and finite; got " + std::to_string(mass) + ".");
    return;
  }
  m_Mass = mass;
  m_Native->shapeDirty = true;
  PhysicsWorld::Get().MarkDirty();
}

Vector3 Rigidbody::velocity() const {
  // Without a body, or with one due for a rebuild, the pending value stands in for the native one.
  if (!m_Native->body || m_Native->shapeDirty) return m_PendingVelocity;
  const btVector3& v = m_Native->body->getLinearVelocity();
  return {v.x(), v.y(), v.z()};
}

void Rigidbody::set_velocity(const Vector3& velocity) {
  if (!FiniteVector(velocity, "Rigidbody.velocity", &sceneObject())) return;
  // Stored in each accepted case, so a velocity set before the body exists is not lost.
  m_PendingVelocity = velocity;
  if (m_Native->body && !m_Native->shapeDirty && !m_Kinematic) {
    m_Native->body->setLinearVelocity({velocity.x, velocity.y, velocity.z});
    // Bullet does not move a sleeping body, so the new velocity would have no effect without
    // waking it.
    m_Native->body->activate(true);
  }
}

Vector3 Rigidbody::position() const { return transform().position(); }

// Records a target instead of moving the object at once. A second call before the target is used
// replaces the first.
void Rigidbody::MovePosition(const Vector3& position) {
  if (!FiniteVector(position, "Rigidbody.MovePosition", &sceneObject())) return;
  PhysicsWorld::Get().Sync();
  m_Native->hasMove = true;
  m_Native->movePosition = position;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (!FiniteVector(force, "Rigidbody.AddForce", &sceneObject()) || m_Kinematic) return;
  // Builds a pending body first, so a force added right after a setter reaches the new one. The
  // body can still be null afterwards, and then the force is dropped.
  PhysicsWorld::Get().Sync();
  btRigidBody* body = m_Native->body.get();
  if (!body) return;
  const btVector3 f{force.x, force.y, force.z};
  // Force and Acceleration add up in pendingForce, while Impulse and VelocityChange alter the
  // velocity at once. With mass 2 and input (0, 10, 0), they add 10 or 20 to the pending force,
  // and 5 or 10 to the upward velocity. Multiplying by the mass makes Acceleration independent of
  // it.
  switch (mode) {
    case ForceMode::Force: m_Native->pendingForce += f; break;
    case ForceMode::Acceleration: m_Native->pendingForce += f * m_Mass; break;
    case ForceMode::Impulse: body->setLinearVelocity(body->getLinearVelocity() + f / m_Mass); break;
    case ForceMode::VelocityChange: body->setLinearVelocity(body->getLinearVelocity() + f); break;
  }
  // Keeps the pending value in step with the body, so an impulse is not lost if the body is
  // rebuilt before the next read.
  m_PendingVelocity = velocity();
  body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  // Without a native body the answer is false.
  return m_Native->body && m_Native->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (m_Native->body) m_Native->body->activate(true);
}

void Rigidbody::Sleep() {
  if (m_Native->body && !m_Kinematic) {
    // Both velocities are cleared first, so a body woken later does not carry on with its old
    // motion.
    m_Native->body->setLinearVelocity({0, 0, 0});
    m_Native->body->setAngularVelocity({0, 0, 0});
    m_Native->body->setActivationState(ISLAND_SLEEPING);
  }
}

bool Rigidbody::ApplyFields(const nlohmann::json& f, std::string& error) {
  // Read into a local that starts from the current mass, so a refused value never reaches m_Mass.
  // The two flags are written directly and keep their new values even when the mass is refused.
  float mass = m_Mass;
  if (!fields::CheckNames(f, {"isKinematic", "useGravity", "mass"}, "Rigidbody", error) ||
      !fields::Read(f, "Rigidbody", "isKinematic", m_Kinematic, error) ||
      !fields::Read(f, "Rigidbody", "useGravity", m_UseGravity, error) ||
      !fields::Read(f, "Rigidbody", "mass", mass, error)) {
    return false;
  }
  if (mass <= 0.0f) {
    error = "Rigidbody.mass must be above 0";
    return false;
  }
  m_Mass = mass;
  return true;
}

// Has to run before components are created by these names.
void RegisterPhysicsComponentTypes() {
  ComponentFactory::Register<BoxCollider>("BoxCollider");
  ComponentFactory::Register<SphereCollider>("SphereCollider");
  ComponentFactory::Register<MeshCollider>("MeshCollider");
  ComponentFactory::Register<Rigidbody>("Rigidbody");
}

}  // namespace fv::platform
