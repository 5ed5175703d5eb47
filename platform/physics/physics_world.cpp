/*
 * Keeps a Bullet world in line with the components' transforms, runs the fixed step, sends contact
 * messages and answers ray and box queries. A collider has its own static collision object, which
 * queries and the contact pass use; a rigidbody has a separate compound of shape copies, which
 * does the actual colliding. Colliders are synced before bodies, because a compound is built from
 * the offsets noted during the collider pass. A step syncs, simulates, writes poses back to the
 * transforms, syncs again and then compares touching pairs with those of the previous step. Dirty
 * flags, change counters and stamps let unchanged objects be skipped.
 */
#include "platform/physics/physics_world_private.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh.h"

namespace fv::platform::detail {
namespace {

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 Fv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion Fv(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The user index tells what the user pointer refers to, so it is checked before the cast. Objects
// with another tag, such as the temporary probe in CollectBox, give null.
Collider* ColliderOf(const btCollisionObject* o) {
  return o && o->getUserIndex() == kColliderObject ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}
Rigidbody* BodyOf(const btCollisionObject* o) {
  return o && o->getUserIndex() == kBodyObject ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
}
// A body's compound answers with the layer of the body's own object, whatever layers its child
// colliders are on. ContactPass compares the layers of the single colliders instead.
int LayerOf(const btCollisionObject* o) {
  if (Collider* c = ColliderOf(o)) return c->sceneObject().layer();
  if (Rigidbody* b = BodyOf(o)) return b->sceneObject().layer();
  return 0;
}

// Broadphase groups first, then the layer collision matrix.
struct LayerFilter final : btOverlapFilterCallback {
  explicit LayerFilter(const PhysicsWorld& w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Both directions must agree: the first group has to be in the second mask and the second
    // group in the first mask. One refusal is enough to drop the pair before layers are looked at.
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
    if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return world.LayersCollide(LayerOf(a), LayerOf(b));
  }
  const PhysicsWorld& world;
};

// Which colliders a query may hit.
struct QueryFilter {
  int mask;
  bool triggers;
  bool Accepts(const btBroadphaseProxy* proxy) const {
    // Body compounds are in neither group, so a query meets a carried collider through its own
    // object and not a second time through its body.
    if ((proxy->m_collisionFilterGroup & (kStaticGroup | kFollowerGroup)) == 0) return false;
    const Collider* c = ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!c) return false;
    if (c->isTrigger() && !triggers) return false;
    // Moves the layer's bit down to bit 0. With mask 5 (binary 101), layers 0 and 2 pass and layer
    // 1 does not. The unsigned cast keeps the shift free of sign bits for masks such as ~0; the
    // layer must be below 32.
    return ((static_cast<unsigned>(mask) >> c->sceneObject().layer()) & 1u) != 0;
  }
};

// Every hit along the ray, into the caller's list.
struct AllRayHits final : btCollisionWorld::RayResultCallback {
  AllRayHits(QueryFilter f, const Vector3& o, const Vector3& d, float len, std::vector<QueryHit>& out)
      : filter(f), origin(o), direction(d), length(len), hits(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = ColliderOf(r.m_collisionObject);
    if (!c) return m_closestHitFraction;
    // Bullet reports some normals in the object's own frame; those are turned into world space by
    // the object's rotation.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The fraction runs from 0 to 1 along the ray: 0.25 on a ray of length 40 is a distance of 10.
    const float distance = r.m_hitFraction * length;
    hits.push_back({distance, origin + direction * distance, Fv(n.normalized()), c, c->GetInstanceID()});
    return m_closestHitFraction;  // keep looking: every hit is wanted
  }
  QueryFilter filter;
  Vector3 origin;
  Vector3 direction;
  float length;
  std::vector<QueryHit>& hits;
};

// The ray against one collision object: boxes and spheres exactly (Bullet's convex cast
// stops up to a few hundredths early on a slanted ray, which would also break ties between
// equal distances), meshes through Bullet. A ray starting inside a box or sphere does not
// hit it. Appends at most one hit per box or sphere.
void RayAgainstObject(const btCollisionObject& object, Collider& c, const Vector3& origin, const Vector3& dir,
                      float length, std::vector<QueryHit>& out) {
  const btCollisionShape* shape = object.getCollisionShape();
  const btTransform& pose = object.getWorldTransform();
  const btVector3 o = Bt(origin);
  const btVector3 d = Bt(dir);
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btMatrix3x3& basis = pose.getBasis();
    // Into the box's frame (the basis is a rotation: its transpose undoes it).
    const btVector3 lo = (o - pose.getOrigin()) * basis;
    // In this frame the box is axis-aligned around the origin, so the ray can be clipped against
    // one pair of faces per axis. `enter` ends up as the latest entry and `leave` as the earliest
    // exit.
    const btVector3 ld = d * basis;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int a = 0; a < 3; ++a) {
      // Parallel to this pair of faces: the ray is either outside them for its whole length, which
      // is a miss, or between them, which sets no bound. This also avoids dividing by almost zero.
      if (std::fabs(ld[a]) < 1e-12f) {
        if (lo[a] < -h[a] || lo[a] > h[a]) return;
        continue;
      }
      // Distances to the two faces. From -5 with direction 1 and half extent 1, t0 is 4 and t1 is
      // 6. A negative direction yields them the other way round, hence the swap.
      float t0 = (-h[a] - lo[a]) / ld[a];
      float t1 = (h[a] - lo[a]) / ld[a];
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) {
        enter = t0;
        // The axis entered last is the face that is really hit; its normal is built from this
        // below.
        axis = a;
      }
      leave = std::min(leave, t1);
    }
    // `enter > leave` means the ray left one pair of faces before it entered another, so it passes
    // beside the box. `enter <= 0` means it starts inside or on the box, or the box lies behind
    // it.
    if (axis < 0 || enter > leave || enter <= 0.0f || enter > length) return;
    btVector3 n(0, 0, 0);
    // The face normal points against the ray along the entry axis, then turns back into world
    // space with the basis.
    n[axis] = ld[axis] > 0 ? -1.0f : 1.0f;
    out.push_back({enter, origin + dir * enter, Fv(basis * n), &c, c.GetInstanceID()});
    return;
  }
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const float r = static_cast<const btSphereShape*>(shape)->getRadius();
    // Solves |m + t d| = r for the nearer t, which relies on `dir` having length 1. With the
    // centre 5 ahead and radius 1, b is -5, cc is 24 and disc is 1, so t is 5 - 1 = 4.
    const btVector3 m = o - pose.getOrigin();
    const float b = m.dot(d);
    const float cc = m.dot(m) - r * r;
    if (cc <= 0.0f) return;  // starts inside
    const float disc = b * b - cc;
    // From outside the sphere, a positive b means the ray heads away from the centre, and a
    // negative disc means its line passes by without touching.
    if (b > 0.0f || disc < 0.0f) return;
    const float t = -b - std::sqrt(disc);
    if (t <= 0.0f || t > length) return;
    const Vector3 point = origin + dir * t;
    out.push_back({t, point, (point - Fv(pose.getOrigin())).normalized(), &c, c.GetInstanceID()});
    return;
  }
  // Other shapes, convex hulls included, go to Bullet. The filter is wide open because the caller
  // has already chosen this object. A triangle mesh can add several hits, one per triangle
  // crossed, so callers that want the nearest must search for it.
  AllRayHits hits(QueryFilter{~0, true}, origin, dir, length, out);
  btTransform from;
  from.setIdentity();
  from.setOrigin(o);
  btTransform to;
  to.setIdentity();
  to.setOrigin(o + d * length);
  btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&object), shape, pose, hits);
}

// Walks Bullet's AABB tree along the ray, testing each collider whose box it crosses.
struct TreeRay final : btBroadphaseRayCallback {
  TreeRay(QueryFilter f, const Vector3& o, const Vector3& d, float len, std::vector<QueryHit>& out)
      : filter(f), origin(o), direction(d), length(len), hits(out) {
    for (int a = 0; a < 3; ++a) {
      // Bullet's tree walk reads the inverse direction, the signs and the length limit from this
      // object, so they must be filled in before rayTest. A zero component gets a huge inverse in
      // place of a division by zero.
      m_rayDirectionInverse[a] = d[a] == 0.0f ? BT_LARGE_FLOAT : 1.0f / d[a];
      m_signs[a] = m_rayDirectionInverse[a] < 0.0f;
    }
    m_lambda_max = len;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (!filter.Accepts(proxy)) return true;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (Collider* c = ColliderOf(object)) RayAgainstObject(*object, *c, origin, direction, length, hits);
    return true;
  }
  QueryFilter filter;
  Vector3 origin;
  Vector3 direction;
  float length;
  std::vector<QueryHit>& hits;
};

// Gathers the colliders met by a moving box, one hit per collider. `hits` may already hold the
// overlaps at the start, and those entries win over what the sweep finds.
struct SweepHits final : btCollisionWorld::ConvexResultCallback {
  SweepHits(QueryFilter f, float len, std::vector<QueryHit>& out) : filter(f), length(len), hits(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    Collider* c = ColliderOf(r.m_hitCollisionObject);
    if (!c) return m_closestHitFraction;
    for (const QueryHit& h : hits) {
      if (h.collider == c) return m_closestHitFraction;  // overlapping at the start: kept at 0
    }
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({r.m_hitFraction * length, Fv(r.m_hitPointLocal), Fv(n.normalized()), c, c->GetInstanceID()});
    return m_closestHitFraction;
  }
  QueryFilter filter;
  float length;
  std::vector<QueryHit>& hits;
};

// Colliders touching one object (within `slop`), with their closest points.
struct Touching final : btCollisionWorld::ContactResultCallback {
  // `slop` is the gap in world units that still counts as touching. It also becomes Bullet's own
  // threshold, so near misses are reported at all; at 0 the shapes must meet or overlap.
  Touching(const btCollisionObject* self, QueryFilter f, float slop) : me(self), filter(f) {
    m_closestDistanceThreshold = slop;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != me && filter.Accepts(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet may hand over the two objects in either order, so the point and normal are chosen to
    // be seen from `me`: the point lies on `me` and the normal points towards it.
    const bool meFirst = w0->getCollisionObject() == me;
    Collider* other = ColliderOf(meFirst ? w1->getCollisionObject() : w0->getCollisionObject());
    if (!other) return 0;
    if (cp.getDistance() > m_closestDistanceThreshold) return 0;
    // Bullet's normal points from the second object to the first.
    const btVector3 normal = meFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    const btVector3 point = meFirst ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB();
    // Points are grouped by collider, since Bullet reports them one at a time and a pair can have
    // several.
    for (auto& f : found) {
      if (f.first == other) {
        f.second.push_back({Fv(point), Fv(normal), cp.getDistance()});
        return 0;
      }
    }
    found.push_back({other, {{Fv(point), Fv(normal), cp.getDistance()}}});
    return 0;
  }
  const btCollisionObject* me;
  QueryFilter filter;
  std::vector<std::pair<Collider*, std::vector<ContactPoint>>> found;
};

// Compares bytes, so 0 and -0 count as different; the price of that is one extra sync.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(&a, &b, sizeof(Matrix4x4)) == 0; }

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The collider's centre offset in the object's space, scaled.
Vector3 CenterOf(const Collider& c) {
  // The centre comes back as stored, in local units. Callers take it to world space with
  // TransformPoint. A mesh collider has no centre of its own and yields zero.
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) return box->center();
  if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) return sphere->center();
  return Vector3::zero();
}

void Deliver(SceneObject* object, const std::function<void(CollisionMessages&)>& call) {
  if (!object || object->IsDestroyed()) return;
  // Listeners are gathered before the first call, because a handler may add, remove or destroy
  // components and so upset an index loop over the object.
  std::vector<Ref<Component>> targets;
  for (std::size_t i = 0; i < object->componentCount(); ++i) {
    if (dynamic_cast<CollisionMessages*>(object->GetComponentAt(i))) targets.emplace_back(object->GetComponentAt(i));
  }
  for (const Ref<Component>& t : targets) {
    Component* c = t.Get();
    // A handler called earlier in this loop may have destroyed this one. Exceptions are caught per
    // listener, so one that throws does not keep the message from the rest.
    if (!c) continue;
    try {
      call(*dynamic_cast<CollisionMessages*>(c));
    } catch (const std::exception& e) {
      Console::Exception(std::string("Exception: ") + e.what());
    } catch (...) {
      Console::Exception("Exception: unknown");
    }
  }
}

// To the collider's object, and to its body's object when that is another (a child collider
// of a body is heard where the body is, too).
void DeliverFor(Collider& self, const std::function<void(CollisionMessages&)>& call) {
  Deliver(&self.sceneObject(), call);
  Rigidbody* body = self.attachedRigidbody();
  if (body && &body->sceneObject() != &self.sceneObject()) Deliver(&body->sceneObject(), call);
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
  static PhysicsWorld world;
  return world;
}

PhysicsWorld::PhysicsWorld() {
  // The pair cache is given a plain pointer, so the world keeps ownership of the filter in
  // `m_Filter`.
  m_Filter = std::make_unique<LayerFilter>(*this);
  m_World.getPairCache()->setOverlapFilterCallback(m_Filter.get());
  m_World.setGravity(btVector3(0, 0, 0));  // each body gets its own (useGravity)
  // A step refreshes the bounds of moving bodies only; colliders refresh their own when
  // their pose changes (SyncCollider), so a still town costs nothing per step.
  m_World.setForceUpdateAllAabbs(false);
  m_Scratch.reserve(64);
  m_Hook = FrameHooks::Add(FramePhase::FixedStep, [this] { Step(Time::fixedDeltaTime()); });
}

// The hook captured `this`, so it must go before the world does, or the next fixed step would call
// into a destroyed object.
PhysicsWorld::~PhysicsWorld() { FrameHooks::Remove(m_Hook); }

void PhysicsWorld::List(Collider& c) {
  ColliderNative& n = *c.m_Native;
  // Listing twice does nothing. The collision object is not made part of the Bullet world here;
  // that waits for the next sync, which `m_Dirty` makes certain to run.
  if (n.listed) return;
  n.listed = true;
  m_Colliders.push_back(&c);
  if (Rigidbody* b = c.attachedRigidbody(); b && b->m_Native) b->m_Native->shapeDirty = true;
  m_Dirty = true;
}

void PhysicsWorld::Unlist(Collider& c) {
  ColliderNative& n = *c.m_Native;
  if (!n.listed) return;
  n.listed = false;
  // The collision object lives in the collider's native part, so Bullet has to let go of it before
  // the owner can be destroyed.
  if (n.inWorld) m_World.removeCollisionObject(&n.object);
  n.inWorld = false;
  m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), &c), m_Colliders.end());
  // Its body (if any) may hold its shape. The owner is not asked which body that is: this
  // also runs from the destructor, when the owner may be half gone.
  for (Rigidbody* b : m_Bodies) b->m_Native->shapeDirty = true;
  m_Dirty = true;
}

void PhysicsWorld::List(Rigidbody& b) {
  BodyNative& n = *b.m_Native;
  if (n.listed) return;
  n.listed = true;
  // Forces the next SyncBody to build the compound and the Bullet body.
  n.shapeDirty = true;
  m_Bodies.push_back(&b);
  m_Dirty = true;
}

void PhysicsWorld::Unlist(Rigidbody& b) {
  BodyNative& n = *b.m_Native;
  if (!n.listed) return;
  n.listed = false;
  if (n.inWorld) m_World.removeRigidBody(n.body.get());
  n.inWorld = false;
  m_Bodies.erase(std::remove(m_Bodies.begin(), m_Bodies.end(), &b), m_Bodies.end());
  m_Dirty = true;
}

void PhysicsWorld::BuildShape(Collider& c, const Vector3& scale, ColliderNative& into) {
  // The shape goes before the array, because a triangle mesh shape refers to the array it was
  // built on.
  into.shape.reset();
  into.meshArray.reset();
  const Vector3 s = Abs(scale);
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    // Bullet takes half extents: size (2, 4, 6) at scale (1, -1, 0.5) becomes (1, 2, 1.5). Taking
    // absolute values keeps a mirrored box from getting negative extents.
    auto shape = std::make_unique<btBoxShape>(Bt(Vector3::Scale(Abs(box->size()), s) * 0.5f));
    shape->setMargin(0);  // exact faces; a zero-thickness box stays a plate
    into.shape = std::move(shape);
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    // A sphere stays round under uneven scale by using the largest axis: radius 0.5 at scale (1,
    // 3, 2) gives 1.5.
    into.shape = std::make_unique<btSphereShape>(std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z}));
  } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(&c)) {
    const Mesh* mesh = meshCollider->sharedMesh();
    // Noted even when the mesh turns out to be missing or empty, so that SyncCollider can tell
    // when it is replaced or edited later.
    into.builtMesh = mesh;
    into.meshVersion = mesh ? mesh->version() : 0;
    if (!mesh || mesh->vertexCount() == 0) return;
    if (meshCollider->convex()) {
      auto hull = std::make_unique<btConvexHullShape>();
      // The signed scale is used here, so mirrored meshes stay mirrored. `false` puts off the
      // bounds update, which is done once after the last point.
      for (const Vector3& v : mesh->vertices()) hull->addPoint(Bt(Vector3::Scale(v, scale)), false);
      hull->recalcLocalAabb();
      hull->setMargin(0);
      into.shape = std::move(hull);
    } else {
      if (mesh->triangles().empty()) return;
      into.meshVertices.clear();
      for (const Vector3& v : mesh->vertices()) {
        const Vector3 p = Vector3::Scale(v, scale);
        into.meshVertices.insert(into.meshVertices.end(), {p.x, p.y, p.z});
      }
      // The index array stores pointers into `meshIndices` and `meshVertices` and copies nothing.
      // Both vectors must stay unchanged for as long as the shape lives. Twelve indices make four
      // triangles, with a stride of three ints.
      into.meshIndices = mesh->triangles();
      into.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(into.meshIndices.size() / 3), into.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
          mesh->vertexCount(), into.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
      into.shape = std::make_unique<btBvhTriangleMeshShape>(into.meshArray.get(), true);
    }
  }
}

void PhysicsWorld::SyncCollider(Collider& c) {
  ColliderNative& n = *c.m_Native;
  const Transform& t = c.transform();
  const Matrix4x4& m = t.localToWorldMatrix();
  // Sync compares this stamp later to skip colliders whose world pose has not changed.
  n.seenStamp = t.worldStamp();
  auto* meshCollider = dynamic_cast<MeshCollider*>(&c);
  const bool meshChanged = meshCollider && (meshCollider->sharedMesh() != n.builtMesh ||
                                            (n.builtMesh && n.builtMesh->version() != n.meshVersion));
  Rigidbody* body = c.attachedRigidbody();
  const bool carried = body && body->isActiveAndEnabled();
  const int group = carried ? kFollowerGroup : kStaticGroup;
  // Comes before the early return, so a new carrier or a shift relative to the body is noted even
  // if the collider's own world matrix is the same.
  NoteCarrier(c, carried ? body : nullptr);
  // Nothing to do if pose, shape, mesh and group are as last seen. The last test also covers a
  // collider without a shape, which is up to date when it is out of the world.
  if (n.hasPose && SameMatrix(m, n.seenMatrix) && !n.shapeDirty && !meshChanged && n.group == group &&
      n.inWorld == (n.shape != nullptr)) {
    return;
  }
  n.seenMatrix = m;
  n.hasPose = true;
  const Vector3 scale = t.lossyScale();
  if (n.shapeDirty || meshChanged || !(scale == n.builtScale) || !n.shape) {
    // Bullet holds data tied to the old shape while the object is in the world, so it is taken out
    // before the shape is destroyed.
    if (n.inWorld) m_World.removeCollisionObject(&n.object);
    n.inWorld = false;
    BuildShape(c, scale, n);
    n.builtScale = scale;
    n.shapeDirty = false;
    n.object.setCollisionShape(n.shape.get());
    // The body's compound holds its own copies of the shapes, so it must be rebuilt too.
    if (body && body->m_Native) body->m_Native->shapeDirty = true;
  }
  if (!n.shape) return;
  btTransform pose;
  // The pose carries no scale, since BuildShape has already put it into the shape. The origin is
  // the collider's centre, not the object's position.
  pose.setOrigin(Bt(t.TransformPoint(CenterOf(c))));
  pose.setRotation(Bt(t.rotation()));
  n.object.setWorldTransform(pose);
  n.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (c.isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  // Groups are fixed when an object is added, so gaining or losing a carrier means removing it and
  // adding it again.
  if (n.inWorld && n.group != group) {
    m_World.removeCollisionObject(&n.object);
    n.inWorld = false;
  }
  if (!n.inWorld) {
    // Never simulated, so never active: the step leaves its bounds alone.
    n.object.setActivationState(ISLAND_SLEEPING);
    // Carried colliders are seen by queries only; the body collides for them.
    m_World.addCollisionObject(&n.object, group, group == kStaticGroup ? (kBodyGroup | kQueryGroup) : kQueryGroup);
    n.inWorld = true;
    n.group = group;
  } else {
    m_World.updateSingleAabb(&n.object);
  }
}

void PhysicsWorld::NoteCarrier(Collider& c, Rigidbody* body) {
  ColliderNative& n = *c.m_Native;
  // `which` is compared by address and not followed, so a carrier that has since been unlisted or
  // destroyed simply matches nothing, as does null.
  auto dirty = [this](const void* which) {
    for (Rigidbody* b : m_Bodies) {
      if (b == which && b->m_Native) b->m_Native->shapeDirty = true;
    }
  };
  Vector3 offset;
  Quaternion turn = Quaternion::identity();
  if (body) {
    const Transform& bt = body->transform();
    const Quaternion inverse = Quaternion::Inverse(bt.rotation());
    // Undoes the body's pose. With an unturned body at (10, 0, 0) and the centre at (12, 1, 0),
    // the offset is (2, 1, 0).
    offset = inverse * (c.transform().TransformPoint(CenterOf(c)) - bt.position());
    turn = inverse * c.transform().rotation();
  }
  if (n.carrier != body) {
    // The old body has to drop this shape and the new one has to take it up.
    dirty(n.carrier);
    dirty(body);
    n.carrier = body;
  } else if (body && !((offset - n.carriedOffset).sqrMagnitude() < 1e-6f &&
                       std::fabs(Quaternion::Dot(turn, n.carriedTurn)) > 1.0f - 1e-5f)) {
    // The tolerance is a thousandth of a unit and a tiny turn, which keeps rounding from
    // rebuilding the compound after ordinary motion. The absolute dot product treats q and -q as
    // the same rotation.
    dirty(body);  // moved within the body
  }
  n.carriedOffset = offset;
  n.carriedTurn = turn;
}

void PhysicsWorld::SyncBody(Rigidbody& b) {
  BodyNative& n = *b.m_Native;
  const Transform& t = b.transform();
  const Vector3 position = t.position();
  const Quaternion rotation = t.rotation();
  if (n.shapeDirty || !n.body) {
    // The body leaves the world before its compound is emptied, so Bullet does not see it change
    // underneath.
    if (n.inWorld) m_World.removeRigidBody(n.body.get());
    n.inWorld = false;
    while (n.compound.getNumChildShapes() > 0) n.compound.removeChildShapeByIndex(n.compound.getNumChildShapes() - 1);
    // The compound stores plain pointers to its children, which is why it is emptied first and
    // their owners are released here.
    n.childShapes.clear();
    n.childMeshes.clear();
    for (Collider* c : b.sceneObject().GetComponentsInChildren<Collider>()) {
      // Skips triggers, which must not push anything, and colliders that belong to another body
      // further down the hierarchy.
      if (!c->m_Native || !c->m_Native->listed || c->isTrigger() || c->attachedRigidbody() != &b) continue;
      auto* meshCollider = dynamic_cast<MeshCollider*>(c);
      // A moving body cannot be a bag of triangles: only convex meshes go into a dynamic body.
      if (meshCollider && !meshCollider->convex() && !b.isKinematic()) continue;
      auto shape = std::make_unique<ColliderNative>();
      BuildShape(*c, c->transform().lossyScale(), *shape);
      if (!shape->shape) continue;
      btTransform local;
      local.setIdentity();
      // Written by NoteCarrier during the collider pass, so that pass must have run before this
      // point.
      local.setOrigin(Bt(c->m_Native->carriedOffset));
      local.setRotation(Bt(c->m_Native->carriedTurn));
      n.compound.addChildShape(local, shape->shape.get());
      n.childMeshes.push_back(std::move(shape));
    }
    n.compound.recalculateLocalAabb();
    btVector3 inertia(0, 0, 0);
    // A kinematic body or one without shapes keeps zero inertia, which Bullet takes as no response
    // to torque.
    if (!b.isKinematic() && n.compound.getNumChildShapes() > 0) n.compound.calculateLocalInertia(b.mass(), inertia);
    const float mass = b.isKinematic() ? 0.0f : b.mass();
    // A rebuild replaces the Bullet body, so the linear velocity is carried over; the first build
    // starts from the velocity set beforehand.
    btVector3 velocity = n.body ? n.body->getLinearVelocity() : Bt(b.m_PendingVelocity);
    n.body = std::make_unique<btRigidBody>(mass, nullptr, &n.compound, inertia);
    n.body->setUserIndex(kBodyObject);
    n.body->setUserPointer(&b);
    // Stops Bullet from giving the body the world's gravity when it is added.
    n.body->setFlags(BT_DISABLE_WORLD_GRAVITY);
    if (b.isKinematic()) {
      n.body->setCollisionFlags(n.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      n.body->setActivationState(DISABLE_DEACTIVATION);
    } else {
      n.body->setLinearVelocity(velocity);
    }
    // A new Bullet body starts at the identity pose, so this makes the block below place it.
    n.hasWritten = false;
    n.shapeDirty = false;
  }
  // A transform set by code teleports the body.
  if (!n.hasWritten || !(position == n.writtenPosition) || !(rotation == n.writtenRotation)) {
    btTransform pose;
    pose.setOrigin(Bt(position));
    pose.setRotation(Bt(rotation));
    n.body->setWorldTransform(pose);
    // Moving both poses together keeps Bullet from reading the jump of a kinematic body as
    // velocity.
    n.body->setInterpolationWorldTransform(pose);
    n.writtenPosition = position;
    n.writtenRotation = rotation;
    n.hasWritten = true;
    if (n.inWorld) m_World.updateSingleAabb(n.body.get());
  }
  n.body->setGravity(b.useGravity() && !b.isKinematic() ? Bt(gravity) : btVector3(0, 0, 0));
  if (!n.inWorld) {
    // The follower group is left out of the mask, so a body does not collide with the query
    // objects of its own or other bodies' colliders.
    m_World.addRigidBody(n.body.get(), kBodyGroup, kStaticGroup | kBodyGroup);
    n.body->setGravity(b.useGravity() && !b.isKinematic() ? Bt(gravity) : btVector3(0, 0, 0));
    n.inWorld = true;
  }
}

void PhysicsWorld::Sync(bool bodiesMoved) {
  // Cheap way out for repeated queries. The counters are global, so a change to some unrelated
  // transform gets past this test and is sorted out by the stamps below.
  if (!bodiesMoved && !m_Dirty && Transform::changeCount() == m_SeenChange &&
      Mesh::changeCount() == m_SeenMeshChange) {
    return;
  }
  // Colliders first: a body is built from its colliders' state. When only poses changed
  // (any other change marks the world dirty), a collider whose world pose kept its stamp
  // is as it was: a moving camera does not resync a still town.
  const bool onlyPoses = !m_Dirty && Mesh::changeCount() == m_SeenMeshChange;
  for (Collider* c : m_Colliders) {
    const ColliderNative& n = *c->m_Native;
    if (onlyPoses && n.hasPose && !n.shapeDirty && n.seenStamp == c->transform().worldStamp()) continue;
    SyncCollider(*c);
  }
  // Picks up the `shapeDirty` flags that the collider pass has just raised.
  for (Rigidbody* b : m_Bodies) SyncBody(*b);
  m_Dirty = false;
  m_SeenChange = Transform::changeCount();
  m_SeenMeshChange = Mesh::changeCount();
}

void PhysicsWorld::Step(float seconds) {
  // Remembered pairs keep the step going even with nothing listed, so their exit messages still go
  // out.
  if (m_Colliders.empty() && m_Bodies.empty() && m_Pairs.empty() && injected.empty()) return;
  Sync();
  for (Rigidbody* b : m_Bodies) {
    BodyNative& n = *b->m_Native;
    if (n.hasMove) {
      btTransform pose = n.body->getWorldTransform();
      pose.setOrigin(Bt(n.movePosition));
      // Moves the origin and keeps the rotation. The interpolation pose stays behind, so for a
      // kinematic body Bullet works out a velocity from the move and can push what is in the way.
      n.body->setWorldTransform(pose);
      n.body->activate(true);
      n.hasMove = false;
    }
    if (!b->isKinematic() && !n.pendingForce.isZero()) {
      n.body->applyCentralForce(n.pendingForce);
      n.body->activate(true);
      n.pendingForce.setZero();
    }
  }
  // With zero substeps Bullet advances by exactly `seconds` in one go and does not split the time
  // into its own fixed steps.
  m_World.stepSimulation(seconds, 0);
  // Bodies write their transforms; the colliders they carry follow.
  for (Rigidbody* b : m_Bodies) {
    BodyNative& n = *b->m_Native;
    const btTransform& pose = n.body->getWorldTransform();
    const Vector3 position = Fv(pose.getOrigin());
    const Quaternion rotation = Fv(pose.getRotation());
    Transform& t = b->transform();
    // Written on a real difference, so bodies at rest do not mark their transforms as changed.
    if (!(position == t.position())) t.set_position(position);
    if (!(rotation == t.rotation())) t.set_rotation(rotation);
    // Read back from the transform, as a value passed through a parent can return slightly
    // rounded. SyncBody compares exactly and would otherwise take the rounding for a teleport.
    n.writtenPosition = t.position();
    n.writtenRotation = t.rotation();
  }
  // Brings the colliders' own objects to the new poses, which ContactPass tests next.
  Sync(/*bodiesMoved=*/true);
  ContactPass();
}

void PhysicsWorld::ContactPass() {
  std::vector<ContactPair> now;
  auto add = [&](Collider* a, Collider* b, std::vector<ContactPoint> contactsFromA) {
    // The lower id goes first, so a pair found from either side is stored alike: 7 touching 3
    // becomes (3, 7). Normals point towards `a`, so they flip with the swap.
    if (a->GetInstanceID() > b->GetInstanceID()) {
      std::swap(a, b);
      for (ContactPoint& p : contactsFromA) p.normal = -p.normal;
    }
    // Two touching bodies find each other in turn; the first report is kept.
    for (const ContactPair& p : now) {
      if (p.a == a->GetInstanceID() && p.b == b->GetInstanceID()) return;
    }
    ContactPair pair;
    pair.a = a->GetInstanceID();
    pair.b = b->GetInstanceID();
    pair.ca = a;
    pair.cb = b;
    pair.trigger = a->isTrigger() || b->isTrigger();
    pair.contacts = std::move(contactsFromA);
    now.push_back(std::move(pair));
  };
  const QueryFilter everything{~0, true};
  for (Rigidbody* b : m_Bodies) {
    if (!b->isActiveAndEnabled()) continue;
    for (Collider* c : b->sceneObject().GetComponentsInChildren<Collider>()) {
      if (!c->m_Native || !c->m_Native->inWorld || c->attachedRigidbody() != b) continue;
      // The small gap counts resting bodies as touching even when the solver leaves them slightly
      // apart.
      Touching touching(&c->m_Native->object, everything, 0.01f);
      m_World.contactTest(&c->m_Native->object, touching);
      for (auto& [other, points] : touching.found) {
        if (other->attachedRigidbody() == b) continue;
        // `Touching` filters with an open mask and does not consult the layer matrix, so it is
        // applied here.
        if (!LayersCollide(c->sceneObject().layer(), other->sceneObject().layer())) continue;
        add(c, other, std::move(points));
      }
    }
  }
  for (auto& [a, b] : injected) {
    if (a && b && a.Get() != b.Get()) add(a.Get(), b.Get(), {});
  }
  injected.clear();
  // Which pairs speak: collisions need a moving body, triggers any body.
  auto speaks = [](const ContactPair& p) {
    const Rigidbody* ra = p.ca ? p.ca->attachedRigidbody() : nullptr;
    const Rigidbody* rb = p.cb ? p.cb->attachedRigidbody() : nullptr;
    if (p.trigger) return ra || rb;
    return (ra && !ra->isKinematic()) || (rb && !rb->isKinematic());
  };
  now.erase(std::remove_if(now.begin(), now.end(), [&](const ContactPair& p) { return !speaks(p); }), now.end());
  // The merge below needs both lists in (a, b) order; `m_Pairs` was sorted here in the previous
  // step.
  std::sort(now.begin(), now.end(), [](const ContactPair& x, const ContactPair& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });

  enum Kind { Enter, Stay, Exit };
  struct Event {
    Kind kind;
    ContactPair pair;
  };
  std::vector<Event> events;
  std::size_t i = 0;
  std::size_t j = 0;
  // Walks both sorted lists together. Old (1,2), (3,4) against new (1,2), (3,5) gives Stay for
  // (1,2), Exit for (3,4) and Enter for (3,5). An exit carries the contacts of the last step in
  // which the pair touched.
  while (i < m_Pairs.size() || j < now.size()) {
    if (j == now.size() || (i < m_Pairs.size() && (m_Pairs[i].a < now[j].a ||
                                                  (m_Pairs[i].a == now[j].a && m_Pairs[i].b < now[j].b)))) {
      events.push_back({Exit, m_Pairs[i++]});
    } else if (i == m_Pairs.size() || now[j].a < m_Pairs[i].a ||
               (now[j].a == m_Pairs[i].a && now[j].b < m_Pairs[i].b)) {
      events.push_back({Enter, now[j++]});
    } else {
      // A pair that changed kind (a trigger switched) ends as the old kind and starts anew.
      if (m_Pairs[i].trigger != now[j].trigger) {
        events.push_back({Exit, m_Pairs[i]});
        events.push_back({Enter, now[j]});
      } else {
        events.push_back({Stay, now[j]});
      }
      ++i;
      ++j;
    }
  }
  // Stored before messages go out; the loop below works on its own event list, so handlers cannot
  // disturb it.
  m_Pairs = std::move(now);

  for (const Event& e : events) {
    // Resolved per event, since an earlier handler may have destroyed either collider.
    Collider* a = e.pair.ca.Get();
    Collider* b = e.pair.cb.Get();
    if (e.pair.trigger) {
      auto toward = [&](Collider* self, Collider* other) {
        // Trigger messages pass the other collider by reference, so nothing is sent once one side
        // is gone. Collision messages can still go out with an empty other collider.
        if (!self || !other) return;
        DeliverFor(*self, [&](CollisionMessages& m) {
          if (e.kind == Enter) m.OnTriggerEnter(*other);
          if (e.kind == Stay) m.OnTriggerStay(*other);
          if (e.kind == Exit) m.OnTriggerExit(*other);
        });
      };
      toward(a, b);
      toward(b, a);
      continue;
    }
    auto velocityOf = [](Collider* c) {
      Rigidbody* r = c ? c->attachedRigidbody() : nullptr;
      return r ? r->velocity() : Vector3::zero();
    };
    auto toward = [&](Collider* self, Collider* other, bool flip) {
      if (!self) return;
      Collision collision;
      collision.colliderRef = other;
      // Velocity of the other as seen from `self`, after the step: self at 3 and other at 1 along
      // x gives -2. A side without a body counts as still.
      collision.relativeVelocity = velocityOf(other) - velocityOf(self);
      collision.contacts = e.pair.contacts;
      if (flip) {
        for (ContactPoint& p : collision.contacts) p.normal = -p.normal;
      }
      DeliverFor(*self, [&](CollisionMessages& m) {
        if (e.kind == Enter) m.OnCollisionEnter(collision);
        if (e.kind == Stay) m.OnCollisionStay(collision);
        if (e.kind == Exit) m.OnCollisionExit(collision);
      });
    };
    toward(a, b, false);
    // Stored normals point towards `a`, so b receives them reversed.
    toward(b, a, true);
  }
}

bool PhysicsWorld::CollectRay(const Vector3& origin, const Vector3& direction, float maxDistance, int mask,
                              QueryTriggerInteraction triggers, std::vector<QueryHit>& out) {
  out.clear();
  // Infinity is allowed as the maximum distance, while NaN and negative values are refused.
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance < 0.0f) return false;
  const Vector3 dir = direction.normalized();
  if (dir == Vector3::zero()) return false;
  Sync();
  if (m_Colliders.empty()) return false;
  // An endless ray stops just past the farthest corner of everything in the world.
  btVector3 lo;
  btVector3 hi;
  m_Broadphase.getBroadphaseAabb(lo, hi);
  float reach = 0.0f;
  for (int k = 0; k < 8; ++k) {
    const Vector3 corner{(k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(), (k & 4) ? hi.z() : lo.z()};
    reach = std::max(reach, (corner - origin).magnitude());
  }
  // Bullet needs a finite end point: with the farthest corner 80 away, an infinite ray becomes 81
  // long.
  const float length = std::min(maxDistance, reach + 1.0f);
  if (length <= 0.0f) return false;
  TreeRay walk(QueryFilter{mask, HitsTrigger(triggers)}, origin, dir, length, out);
  m_Broadphase.rayTest(Bt(origin), Bt(origin + dir * length), walk);
  // A ray that starts inside a collider does not hit it.
  out.erase(std::remove_if(out.begin(), out.end(), [](const QueryHit& h) { return h.distance <= 0.0f; }), out.end());
  // True means the query ran; `out` may still be empty and is not sorted by distance.
  return true;
}

bool PhysicsWorld::RayAgainst(const Collider& c, const Vector3& origin, const Vector3& direction, float maxDistance,
                              QueryHit& hit) {
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance < 0.0f) return false;
  const Vector3 dir = direction.normalized();
  if (dir == Vector3::zero()) return false;
  Sync();
  const ColliderNative& n = *c.m_Native;
  // True for a collider that is unlisted or has no shape, such as a mesh collider without a mesh.
  // No layer or trigger filter applies to this query.
  if (!n.inWorld) return false;
  btVector3 lo;
  btVector3 hi;
  n.object.getCollisionShape()->getAabb(n.object.getWorldTransform(), lo, hi);
  // Distance to one corner plus the box diagonal reaches past every point of the bounds, so the
  // ray can be shortened to it.
  const float reach = (Fv(lo) - origin).magnitude() + (Fv(hi) - Fv(lo)).magnitude() + 1.0f;
  const float length = std::min(maxDistance, reach);
  std::vector<QueryHit> hits;
  RayAgainstObject(n.object, const_cast<Collider&>(c), origin, dir, length, hits);
  const QueryHit* best = nullptr;
  for (const QueryHit& h : hits) {
    if (h.distance > 0.0f && (!best || h.distance < best->distance)) best = &h;
  }
  if (!best) return false;
  hit = *best;
  return true;
}

void PhysicsWorld::CollectBox(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                              const Quaternion& orientation, float maxDistance, int mask,
                              QueryTriggerInteraction triggers, std::vector<QueryHit>& out) {
  out.clear();
  if (!Finite(center) || !Finite(halfExtents) || !Finite(direction) || std::isnan(maxDistance) ||
      maxDistance < 0.0f || halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0) {
    return;
  }
  const Vector3 dir = direction.normalized();
  if (dir == Vector3::zero()) return;
  Sync();
  if (m_Colliders.empty()) return;
  btVector3 lo;
  btVector3 hi;
  m_Broadphase.getBroadphaseAabb(lo, hi);
  // Covers the world's bounds from wherever the box starts, with its own half extents added, so an
  // endless sweep gets a finite length.
  const float reach = (Fv(hi) - Fv(lo)).magnitude() + (Fv(lo) - center).magnitude() + halfExtents.magnitude() + 1.0f;
  const float length = std::min(maxDistance, reach);
  const QueryFilter filter{mask, HitsTrigger(triggers)};

  btBoxShape box(Bt(halfExtents));
  box.setMargin(0);
  btTransform start;
  start.setOrigin(Bt(center));
  start.setRotation(Bt(orientation));
  // Overlaps at the start first: they are hits at distance 0.
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(start);
  Touching touching(&probe, filter, 0.0f);
  m_World.contactTest(&probe, touching);
  for (const auto& [c, points] : touching.found) {
    // An initial overlap has no single point of impact, so it reports a zero point and a normal
    // facing against the sweep.
    out.push_back({0.0f, Vector3::zero(), -dir, c, c->GetInstanceID()});
  }
  // A distance of 0 still reports the overlaps found above.
  if (length <= 0.0f) return;
  btTransform end = start;
  end.setOrigin(Bt(center + dir * length));
  // Shares `out` with the overlaps, so the sweep passes over colliders already listed.
  SweepHits sweep(filter, length, out);
  m_World.convexSweepTest(&box, start, end, sweep);
}

}  // namespace fv::platform::detail
