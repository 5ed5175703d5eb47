#pragma once
// 3D physics as game code sees it: queries against the colliders of the loaded scenes (rays,
// box sweeps), bodies moved by the simulation, and the contact messages.
//
// The world is Bullet's (collision world with its dynamic AABB tree, rigid bodies); this
// layer keeps it in step with the scene: colliders and bodies follow their transforms
// (synced before every query and every fixed step, and only when some transform changed),
// the simulation runs once per fixed step (FramePhase::FixedStep, after FixedUpdate), and
// contacts become enter, stay and exit messages to the components of both objects.
//
// Query rules, the same for every query:
// - hits come nearest first; equal distances by the colliders' instance ids;
// - the default layer mask is every layer but 2 ("Ignore Raycast");
// - trigger colliders are hit unless the query says `QueryTriggerInteraction::Ignore`
//   (or `queriesHitTriggers` is off and it says `UseGlobal`);
// - a ray starting inside a collider does not hit that collider; a box cast reports the
//   colliders it overlaps at its start at distance 0 (point zero, normal against the sweep);
// - a negative or NaN distance, a zero or non-finite direction, a non-finite origin or a
//   missing result buffer give no hit (and no error: callers pass these in normal play).
// Main thread only.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/render/ray.h"

namespace fv::platform {

class Collider;
class Rigidbody;
class Transform;

// The engine's numbering.
enum class QueryTriggerInteraction : int { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Ref<Collider> colliderRef;

  // Null for an empty hit or a collider destroyed since.
  Collider* collider() const;
  Transform* transform() const;
  Rigidbody* rigidbody() const;
};

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // pointing from the other collider towards this one
  float separation = 0.0f;
};

// What an object's components hear about a contact with another collider.
struct Collision {
  Ref<Collider> colliderRef;  // the other collider
  Vector3 relativeVelocity;   // the other body's velocity less this one's
  std::vector<ContactPoint> contacts;

  Collider* collider() const;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

// Components that want contact messages implement this beside `Component`. Messages reach
// every such component on both objects, and on the body's object of a collider carried from
// above (enabled or not, as in the engine), after the fixed
// step that found the change. Enter when a pair starts touching, Stay each step it still
// touches, Exit the step it stops (or one of the two goes away or turns off). Collision
// messages need a non-kinematic body on one side; trigger messages (either collider a
// trigger) any body on either side.
class CollisionMessages {
 public:
  virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
  virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerStay(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }

 protected:
  ~CollisionMessages() = default;
};

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int AllLayers = ~0;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // (0, -9.81, 0) unless set; a non-finite value is refused with an error line.
  static Vector3 gravity();
  static void set_gravity(const Vector3& gravity);
  // Whether queries that say UseGlobal hit triggers (true unless set).
  static bool queriesHitTriggers();
  static void set_queriesHitTriggers(bool hit);

  // The mask holding one layer: 0 with an error line for a layer outside 0..31 (a missing
  // layer name gives -1, and a shift by it is undefined).
  static int LayerBit(int layer);
  // Contacts between colliders on these two layers are not computed (both 0..31; others
  // are refused with an error line).
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  // The nearest hit, if any.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The nearest hits that fit in `results` (in hit order); returns how many were written.
  // Allocates nothing once the world has served a query of that size.
  static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = Infinity,
                             int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider the box touches while swept from `center` along `direction` over
  // `maxDistance`. Half extents may be 0 on an axis (a flat plate); negative ones give none.
  static std::vector<RaycastHit> BoxCastAll(const Vector3& center, const Vector3& halfExtents,
                                            const Vector3& direction,
                                            const Quaternion& orientation = Quaternion::identity(),
                                            float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Brings every collider and body to its transform's current pose now (queries and fixed
  // steps do it themselves).
  static void SyncTransforms();
  // Runs one step of `seconds` now, with its messages (the runtime does it per fixed step).
  static void Simulate(float seconds);

  // For tests: the two colliders count as touching in the next step's contact pass (once),
  // whatever the simulation says; the message kinds follow the rules above.
  static void InjectContactForTest(Collider& a, Collider& b);
  // Gravity, the trigger switch and the layer matrix back to their defaults.
  static void ResetToDefaults();
};

// Registers "BoxCollider", "SphereCollider", "MeshCollider" and "Rigidbody" with the
// component factory.
void RegisterPhysicsComponentTypes();

}  // namespace fv::platform
