#pragma once
// The Bullet side of 3D physics, shared by the collider, body and query code. Not for use
// outside platform/physics.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/object.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics.h"

namespace fv::platform {
class Mesh;
class Collider;
class Rigidbody;
}  // namespace fv::platform

namespace fv::platform::detail {

// Broadphase groups: colliders on their own, colliders carried by a body (queries and the
// contact pass see them; bodies collide with the body itself), and bodies.
inline constexpr int kStaticGroup = 1;
inline constexpr int kFollowerGroup = 2;
inline constexpr int kBodyGroup = 4;
inline constexpr int kQueryGroup = 8;
// User index of a collision object: what its user pointer is.
inline constexpr int kColliderObject = 1;
inline constexpr int kBodyObject = 2;

struct ColliderNative {
  std::unique_ptr<btCollisionShape> shape;
  btCollisionObject object;
  // Triangle data of a mesh collider, kept alive for the shape (scale baked in).
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  bool listed = false;   // in the world's list (enabled on an active object)
  bool inWorld = false;  // in Bullet's world
  int group = 0;
  bool shapeDirty = true;
  bool hasPose = false;
  Matrix4x4 seenMatrix;  // the transform's world matrix at the last sync
  std::uint64_t seenStamp = 0;  // the transform's world stamp at the last sync
  Vector3 builtScale;
  std::uint64_t meshVersion = 0;
  const Mesh* builtMesh = nullptr;
  // The body that carried it at the last sync (compared only, never followed), and its pose
  // in that body's frame: a change of either rebuilds the body's shape.
  const void* carrier = nullptr;
  Vector3 carriedOffset;
  Quaternion carriedTurn = Quaternion::identity();
};

struct BodyNative {
  btCompoundShape compound{false};
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::vector<std::unique_ptr<ColliderNative>> childMeshes;  // triangle data of mesh children
  std::unique_ptr<btRigidBody> body;
  bool listed = false;
  bool inWorld = false;
  bool shapeDirty = true;
  bool hasWritten = false;
  Vector3 writtenPosition;
  Quaternion writtenRotation;
  bool hasMove = false;
  Vector3 movePosition;
  btVector3 pendingForce{0, 0, 0};
};

struct ContactPair {
  InstanceId a = 0;  // the smaller id
  InstanceId b = 0;
  Ref<Collider> ca;
  Ref<Collider> cb;
  bool trigger = false;
  std::vector<ContactPoint> contacts;  // as seen from a
};

struct QueryHit {
  float distance;
  Vector3 point;
  Vector3 normal;
  Collider* collider;
  InstanceId id;
};

class PhysicsWorld {
 public:
  static PhysicsWorld& Get();
  PhysicsWorld();
  ~PhysicsWorld();

  void List(Collider& c);
  void Unlist(Collider& c);
  void List(Rigidbody& b);
  void Unlist(Rigidbody& b);
  void MarkDirty() { m_Dirty = true; }

  // Mirrors what changed into Bullet. `bodiesMoved`: after a step, every body is synced
  // again even when no transform changed.
  void Sync(bool bodiesMoved = false);
  void Step(float seconds);

  // All hits of the ray (unsorted) into `out`; false when the input gives no query.
  bool CollectRay(const Vector3& origin, const Vector3& direction, float maxDistance, int mask,
                  QueryTriggerInteraction triggers, std::vector<QueryHit>& out);
  std::vector<QueryHit>& scratch() { return m_Scratch; }
  void CollectBox(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                  const Quaternion& orientation, float maxDistance, int mask, QueryTriggerInteraction triggers,
                  std::vector<QueryHit>& out);
  bool RayAgainst(const Collider& c, const Vector3& origin, const Vector3& direction, float maxDistance,
                  QueryHit& hit);

  bool HitsTrigger(QueryTriggerInteraction triggers) const {
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
  }
  bool LayersCollide(int a, int b) const { return ((ignore[a] >> b) & 1u) == 0; }

  Vector3 gravity{0.0f, -9.81f, 0.0f};
  bool queriesHitTriggers = true;
  std::uint32_t ignore[32] = {};
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> injected;

 private:
  void SyncCollider(Collider& c);
  // Marks the bodies whose shape a change of the collider's carrier or pose within it alters.
  void NoteCarrier(Collider& c, Rigidbody* body);
  void SyncBody(Rigidbody& b);
  void BuildShape(Collider& c, const Vector3& scale, ColliderNative& into);
  void ContactPass();

  btDefaultCollisionConfiguration m_Config;
  btCollisionDispatcher m_Dispatcher{&m_Config};
  btDbvtBroadphase m_Broadphase;
  btSequentialImpulseConstraintSolver m_Solver;
  btDiscreteDynamicsWorld m_World{&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Config};
  std::unique_ptr<btOverlapFilterCallback> m_Filter;

  std::vector<Collider*> m_Colliders;
  std::vector<Rigidbody*> m_Bodies;
  std::vector<ContactPair> m_Pairs;  // touching after the last step, sorted by (a, b)
  std::vector<QueryHit> m_Scratch;
  bool m_Dirty = true;
  std::uint64_t m_SeenChange = ~std::uint64_t{0};
  std::uint64_t m_SeenMeshChange = ~std::uint64_t{0};
  int m_Hook = 0;
};

}  // namespace fv::platform::detail
