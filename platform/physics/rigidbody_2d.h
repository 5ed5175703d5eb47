#pragma once
// 2D rigid bodies (Box2D bodies): the object's x, y and z turn follow the body after each
// fixed step; setting the transform moves the body there. Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/vector2.h"

namespace fv::platform {

namespace detail {
struct Body2DNative;
class PhysicsWorld2D;
}  // namespace detail

// The engine's numbering.
enum class RigidbodyType2D : int { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D : int { Force = 0, Impulse = 1 };

class Rigidbody2D final : public Component {
 public:
  Rigidbody2D();
  Rigidbody2D(const Rigidbody2D& other);
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return m_Type; }
  void set_bodyType(RigidbodyType2D type);
  bool isKinematic() const { return m_Type == RigidbodyType2D::Kinematic; }
  void set_isKinematic(bool kinematic) {
    set_bodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
  }
  // 1 unless set; a non-finite value is refused with an error line.
  float gravityScale() const { return m_GravityScale; }
  void set_gravityScale(float scale);
  // 1 unless set; not above 0 or not finite: refused with an error line.
  float mass() const { return m_Mass; }
  void set_mass(float mass);
  Vector2 velocity() const;
  void set_velocity(const Vector2& velocity);
  float angularVelocity() const;  // degrees per second
  Vector2 position() const;
  void MovePosition(const Vector2& position);
  void AddForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);

  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }
  void Sleep();
  void WakeUp();

  // Fields: "bodyType" (0, 1, 2), "gravityScale", "mass".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<Rigidbody2D>(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class detail::PhysicsWorld2D;
  RigidbodyType2D m_Type = RigidbodyType2D::Dynamic;
  float m_GravityScale = 1.0f;
  float m_Mass = 1.0f;
  Vector2 m_PendingVelocity;
  std::unique_ptr<detail::Body2DNative> m_Native;
};

}  // namespace fv::platform
