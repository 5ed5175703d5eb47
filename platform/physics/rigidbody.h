#pragma once
// Rigid bodies: an object with a `Rigidbody` is moved by the simulation (unless kinematic),
// carrying the colliders on that object. Its transform is written after every fixed step;
// setting the transform moves the body there (a teleport). Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/vector3.h"

namespace fv::platform {

namespace detail {
struct BodyNative;
class PhysicsWorld;
}  // namespace detail

// The engine's numbering.
enum class ForceMode : int { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

class Rigidbody final : public Component {
 public:
  Rigidbody();
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  // Moved only by code (MovePosition, the transform); pushes dynamic bodies, is not pushed.
  bool isKinematic() const { return m_Kinematic; }
  void set_isKinematic(bool kinematic);
  bool useGravity() const { return m_UseGravity; }
  void set_useGravity(bool use);
  // 1 by default; values not above 0 or not finite are refused with an error line.
  float mass() const { return m_Mass; }
  void set_mass(float mass);

  Vector3 velocity() const;
  void set_velocity(const Vector3& velocity);
  Vector3 position() const;

  // Moves the body to `position` in the next fixed step: a kinematic body moves there with
  // the velocity that takes it there in one step (pushing dynamic bodies in the way, with
  // no sweep for what it passes over); a dynamic one is placed there.
  void MovePosition(const Vector3& position);
  // Force and Acceleration act over the next step; Impulse and VelocityChange change the
  // velocity at once. Nothing happens to a kinematic body.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  // Fields: "isKinematic", "useGravity", "mass".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<Rigidbody>(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class detail::PhysicsWorld;
  friend class Collider;

  bool m_Kinematic = false;
  bool m_UseGravity = true;
  float m_Mass = 1.0f;
  Vector3 m_PendingVelocity;  // before the body exists
  std::unique_ptr<detail::BodyNative> m_Native;
};

}  // namespace fv::platform
