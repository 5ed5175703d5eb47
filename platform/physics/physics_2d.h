#pragma once
// 2D physics on Box2D: bodies in the x-y plane (the object's z turn is the body's angle),
// colliders following their transforms, one simulation step per fixed step after
// FixedUpdate, and contact messages with the 2D names. A collider without a `Rigidbody2D`
// on its object is static; with one, it rides on that body. Box2D only makes contacts where
// a dynamic body takes part. Main thread only.

#include <vector>

#include "platform/core/object.h"
#include "platform/math/vector2.h"

namespace fv::platform {

class Collider2D;
class Rigidbody2D;

struct ContactPoint2D {
  Vector2 point;
  Vector2 normal;  // from the other collider towards this one
};

struct Collision2D {
  Ref<Collider2D> colliderRef;       // the other collider
  Ref<Collider2D> otherColliderRef;  // this object's collider
  Vector2 relativeVelocity;
  std::vector<ContactPoint2D> contacts;

  Collider2D* collider() const;
  Collider2D* otherCollider() const;
  Rigidbody2D* rigidbody() const;
};

// Components that want 2D contact messages implement this beside `Component`; they reach
// every such component on both objects, after the step that found the change.
class CollisionMessages2D {
 public:
  virtual void OnCollisionEnter2D(const Collision2D& collision) { (void)collision; }
  virtual void OnCollisionStay2D(const Collision2D& collision) { (void)collision; }
  virtual void OnCollisionExit2D(const Collision2D& collision) { (void)collision; }
  virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }
  virtual void OnTriggerStay2D(Collider2D& other) { (void)other; }
  virtual void OnTriggerExit2D(Collider2D& other) { (void)other; }

 protected:
  ~CollisionMessages2D() = default;
};

class Physics2D {
 public:
  static constexpr int DefaultRaycastLayers = ~(1 << 2);
  static constexpr int AllLayers = ~0;

  // (0, -9.81) unless set; a non-finite value is refused with an error line.
  static Vector2 gravity();
  static void set_gravity(const Vector2& gravity);
  // The first collider (in instance-id order) containing the point; null when none.
  static Collider2D* OverlapPoint(const Vector2& point, int layerMask = DefaultRaycastLayers);
  static std::vector<Collider2D*> OverlapPointAll(const Vector2& point, int layerMask = DefaultRaycastLayers);
  // Bodies and colliders to their transforms now (queries and steps do it themselves).
  static void SyncTransforms();
  // For tests: one step of `seconds` now, with its messages.
  static void Simulate(float seconds);
  static void ResetToDefaults();
};

// Registers "Rigidbody2D", "BoxCollider2D", "CircleCollider2D" and "PolygonCollider2D".
void RegisterPhysics2DComponentTypes();

}  // namespace fv::platform
