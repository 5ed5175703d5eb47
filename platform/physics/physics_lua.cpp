/*
 * Exposes the 3D and 2D physics types to Lua, mostly by pointing a script name straight at a C++
 * member. Lambdas step in where a signature has to be adapted: integer enum arguments are cast,
 * and a trailing `RaycastHit&` goes back to the script as a second result. Optional trailing
 * arguments take their values from `LuaDefaults`, listed in parameter order. The enum tables at
 * the end of the two binders supply the integers those casts expect, so their numbers and the C++
 * enumerators have to agree.
 */
#include "platform/physics/physics_lua.h"

#include <optional>
#include <span>
#include <vector>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_engine_services.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/mesh.h"

namespace fv::platform {
namespace {

using QTI = QueryTriggerInteraction;

// Fills the script's table in place, entries 1..n, up to its current length.
int RaycastIntoTable(lua_State* L, const Ray& ray, const std::optional<LuaTable>& results, float maxDistance,
                     int mask, QTI triggers) {
  // A missing table, an empty reference or one that cannot be pushed gives 0 hits and skips the
  // cast. On success the table stays on top of the Lua stack until the pop at the end.
  if (!results || !*results || !results->Ref().Push(L)) return 0;
  // Raw length, so a `__len` metamethod has no say. The script sizes the table beforehand: one
  // filled with 8 placeholder entries takes up to 8 hits, while an empty one has no room for a
  // hit.
  const auto capacity = static_cast<std::size_t>(lua_rawlen(L, -1));
  // Kept between calls and grown when a bigger table arrives, so repeated casts reuse the storage.
  // It holds one call's hits until the next call, which is why they are copied into the table
  // below.
  static std::vector<RaycastHit> buffer;
  if (buffer.size() < capacity) buffer.resize(capacity);
  // The span is cut to this table's capacity, not to the buffer's size. After a call with 32
  // entries, a table of 4 still gets at most 4 hits.
  const int n = Physics::RaycastNonAlloc(ray, std::span<RaycastHit>(buffer.data(), capacity), maxDistance, mask,
                                         triggers);
  for (int i = 0; i < n; ++i) {
    // Pushing the hit moves the table from -1 to -2, and lua_rawseti pops the hit again, so the
    // stack is level after each turn. Hit 0 lands in entry 1. Entries past n keep what they held,
    // so a script has to go by the returned count.
    LuaStack<RaycastHit>::Push(L, buffer[static_cast<std::size_t>(i)]);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pop(L, 1);
  return n;
}

void Bind3D(LuaEnv& env) {
  LuaClass<RaycastHit>(env, "RaycastHit", LuaKind::Value)
      .Constructor<>()
      .Field("point", &RaycastHit::point)
      .Field("normal", &RaycastHit::normal)
      .Field("distance", &RaycastHit::distance)
      .Property("collider", &RaycastHit::collider)
      .Property("transform", &RaycastHit::transform)
      .Property("rigidbody", &RaycastHit::rigidbody);

  LuaClass<Collider>(env, "Collider")
      .Base<Component>()
      .Property("isTrigger", &Collider::isTrigger, &Collider::set_isTrigger)
      .Property("bounds", &Collider::bounds)
      .Property("attachedRigidbody", &Collider::attachedRigidbody)
      // hit, info = collider:Raycast(ray, maxDistance)
      .Method("Raycast", [](const Collider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
        // The hit is the lambda's last parameter so that the binding can return it after the
        // boolean; the C++ method takes it second.
        return c.Raycast(ray, hit, maxDistance);
      });
  LuaClass<BoxCollider>(env, "BoxCollider")
      .Base<Collider>()
      .Property("center", [](const BoxCollider& b) { return b.center(); },
                [](BoxCollider& b, const Vector3& v) { b.set_center(v); })
      .Property("size", [](const BoxCollider& b) { return b.size(); },
                [](BoxCollider& b, const Vector3& v) { b.set_size(v); });
  LuaClass<SphereCollider>(env, "SphereCollider")
      .Base<Collider>()
      .Property("center", [](const SphereCollider& s) { return s.center(); },
                [](SphereCollider& s, const Vector3& v) { s.set_center(v); })
      .Property("radius", &SphereCollider::radius, &SphereCollider::set_radius);
  LuaClass<MeshCollider>(env, "MeshCollider")
      .Base<Collider>()
      .Property("sharedMesh", &MeshCollider::sharedMesh, &MeshCollider::set_sharedMesh)
      .Property("convex", &MeshCollider::convex, &MeshCollider::set_convex);

  // `AddForce` takes its mode as a plain integer that is cast to `ForceMode`. Left out, it is 0,
  // which is `Force` in the enum table below.
  LuaClass<Rigidbody>(env, "Rigidbody")
      .Base<Component>()
      .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::set_isKinematic)
      .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::set_useGravity)
      .Property("mass", &Rigidbody::mass, &Rigidbody::set_mass)
      .Property("velocity", &Rigidbody::velocity, [](Rigidbody& b, const Vector3& v) { b.set_velocity(v); })
      .Property("position", &Rigidbody::position)
      .Method("MovePosition", &Rigidbody::MovePosition)
      .Method("AddForce", [](Rigidbody& b, const Vector3& f, int mode) { b.AddForce(f, static_cast<ForceMode>(mode)); },
              LuaDefaults(0))
      .Method("IsSleeping", &Rigidbody::IsSleeping)
      .Method("WakeUp", &Rigidbody::WakeUp)
      .Method("Sleep", &Rigidbody::Sleep);

  // Defaults shared by the queries below: no distance limit, the default layer mask, and 0 for the
  // trigger mode, which is `UseGlobal`.
  const float inf = Physics::Infinity;
  const int def = Physics::DefaultRaycastLayers;
  LuaClass<Physics>(env, "Physics")
      .Constant("DefaultRaycastLayers", Physics::DefaultRaycastLayers)
      .Constant("IgnoreRaycastLayer", Physics::IgnoreRaycastLayer)
      .Constant("AllLayers", Physics::AllLayers)
      .StaticProperty("gravity", &Physics::gravity, &Physics::set_gravity)
      .StaticProperty("queriesHitTriggers", &Physics::queriesHitTriggers, &Physics::set_queriesHitTriggers)
      // hit, info = Physics.Raycast(ray [, maxDistance, layerMask, triggers])
      .Function("Raycast",
                [](const Ray& ray, float maxDistance, int mask, int triggers, RaycastHit& hit) {
                  // Two overloads share the name `Raycast`, told apart by a ray or two vectors in
                  // front. `Physics.Raycast(ray, 10)` runs with the default mask and `UseGlobal`.
                  return Physics::Raycast(ray, hit, maxDistance, mask, static_cast<QTI>(triggers));
                },
                LuaDefaults(inf, def, 0))
      // hit, info = Physics.Raycast(origin, direction [, maxDistance, layerMask, triggers])
      .Function("Raycast",
                [](const Vector3& origin, const Vector3& direction, float maxDistance, int mask, int triggers,
                   RaycastHit& hit) {
                  return Physics::Raycast(origin, direction, hit, maxDistance, mask, static_cast<QTI>(triggers));
                },
                LuaDefaults(inf, def, 0))
      .Function("RaycastAll",
                [](const Ray& ray, float maxDistance, int mask, int triggers) {
                  return Physics::RaycastAll(ray, maxDistance, mask, static_cast<QTI>(triggers));
                },
                LuaDefaults(inf, def, 0))
      // n = Physics.RaycastNonAlloc(ray, results [, ...]): results is a table whose length is
      // the capacity; entries 1..n are replaced by the hits.
      .Function("RaycastNonAlloc",
                [](lua_State* L, const Ray& ray, std::optional<LuaTable> results, float maxDistance, int mask,
                   int triggers) {
                  return RaycastIntoTable(L, ray, results, maxDistance, mask, static_cast<QTI>(triggers));
                },
                LuaDefaults(inf, def, 0))
      .Function("BoxCastAll",
                [](const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                   const Quaternion& orientation, float maxDistance, int mask, int triggers) {
                  // Four defaults match the four trailing parameters, so a script may stop after
                  // the direction and get an unturned box swept without a distance limit.
                  return Physics::BoxCastAll(center, halfExtents, direction, orientation, maxDistance, mask,
                                             static_cast<QTI>(triggers));
                },
                LuaDefaults(Quaternion::identity(), inf, def, 0))
      .Function("LayerBit", &Physics::LayerBit)
      .Function("IgnoreLayerCollision", &Physics::IgnoreLayerCollision, LuaDefaults(true))
      .Function("GetIgnoreLayerCollision", &Physics::GetIgnoreLayerCollision)
      .Function("SyncTransforms", &Physics::SyncTransforms);
  // These integers reach C++ through `static_cast<QTI>`, so each must equal the enumerator of the
  // same name.
  BindEnumTable(env, "QueryTriggerInteraction", {{"UseGlobal", 0}, {"Ignore", 1}, {"Collide", 2}});
  // The values are not consecutive: `Acceleration` is 5, and nothing is listed for 3 or 4.
  BindEnumTable(env, "ForceMode", {{"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 5}});
}

void Bind2D(LuaEnv& env) {
  LuaClass<Collider2D>(env, "Collider2D")
      .Base<Component>()
      .Property("isTrigger", &Collider2D::isTrigger, &Collider2D::set_isTrigger)
      .Property("offset", [](const Collider2D& c) { return c.offset(); },
                [](Collider2D& c, const Vector2& v) { c.set_offset(v); })
      .Property("attachedRigidbody", &Collider2D::attachedRigidbody)
      .Method("OverlapPoint", &Collider2D::OverlapPoint);
  LuaClass<BoxCollider2D>(env, "BoxCollider2D")
      .Base<Collider2D>()
      .Property("size", [](const BoxCollider2D& b) { return b.size(); },
                [](BoxCollider2D& b, const Vector2& v) { b.set_size(v); });
  LuaClass<CircleCollider2D>(env, "CircleCollider2D")
      .Base<Collider2D>()
      .Property("radius", &CircleCollider2D::radius, &CircleCollider2D::set_radius);
  // The getter lambda returns the points by value, so a script works on a copy; a changed outline
  // takes effect when the whole list is assigned back.
  LuaClass<PolygonCollider2D>(env, "PolygonCollider2D")
      .Base<Collider2D>()
      .Property("points", [](const PolygonCollider2D& p) { return p.points(); },
                [](PolygonCollider2D& p, std::vector<Vector2> pts) { p.set_points(std::move(pts)); });
  LuaClass<Rigidbody2D>(env, "Rigidbody2D")
      .Base<Component>()
      .Property("bodyType", &Rigidbody2D::bodyType, &Rigidbody2D::set_bodyType)
      .Property("isKinematic", &Rigidbody2D::isKinematic, &Rigidbody2D::set_isKinematic)
      .Property("gravityScale", &Rigidbody2D::gravityScale, &Rigidbody2D::set_gravityScale)
      .Property("mass", &Rigidbody2D::mass, &Rigidbody2D::set_mass)
      .Property("velocity", &Rigidbody2D::velocity, [](Rigidbody2D& b, const Vector2& v) { b.set_velocity(v); })
      .Property("angularVelocity", &Rigidbody2D::angularVelocity)
      .Property("position", &Rigidbody2D::position)
      .Method("MovePosition", &Rigidbody2D::MovePosition)
      .Method("AddForce",
              [](Rigidbody2D& b, const Vector2& f, int mode) { b.AddForce(f, static_cast<ForceMode2D>(mode)); },
              LuaDefaults(0))
      .Method("IsSleeping", &Rigidbody2D::IsSleeping)
      .Method("IsAwake", &Rigidbody2D::IsAwake)
      .Method("Sleep", &Rigidbody2D::Sleep)
      .Method("WakeUp", &Rigidbody2D::WakeUp);
  // `Simulate` and `ResetToDefaults` are not bound, so a script can sync transforms through this
  // table but cannot run a 2D step with it.
  LuaClass<Physics2D>(env, "Physics2D")
      .Constant("DefaultRaycastLayers", Physics2D::DefaultRaycastLayers)
      .Constant("AllLayers", Physics2D::AllLayers)
      .StaticProperty("gravity", &Physics2D::gravity, &Physics2D::set_gravity)
      .Function("OverlapPoint", &Physics2D::OverlapPoint, LuaDefaults(Physics2D::DefaultRaycastLayers))
      .Function("OverlapPointAll", &Physics2D::OverlapPointAll, LuaDefaults(Physics2D::DefaultRaycastLayers))
      .Function("SyncTransforms", &Physics2D::SyncTransforms);
  BindEnumTable(env, "RigidbodyType2D", {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
  BindEnumTable(env, "ForceMode2D", {{"Force", 0}, {"Impulse", 1}});
}

}  // namespace

void BindPhysics(LuaEnv& env) {
  Bind3D(env);
  Bind2D(env);
}

}  // namespace fv::platform
