// 3D physics: ray and box queries (order, masks, triggers, buffers, bad input), colliders
// following their transforms, the plates swept from building faces, bodies and the contact
// messages.

#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/layer_mask.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh.h"

namespace fv::platform {
namespace {

// Writes what it hears as "<kind>:<other object>".
class Listener : public Component, public CollisionMessages {
 public:
  void OnCollisionEnter(const Collision& c) override { Log("collision enter", c.collider()); }
  // Stays are counted and not logged, because their number depends on how many steps a contact
  // lasts; this leaves the heard list exact enough to compare whole.
  void OnCollisionStay(const Collision& c) override { ++stays; (void)c; }
  void OnCollisionExit(const Collision& c) override { Log("collision exit", c.collider()); }
  void OnTriggerEnter(Collider& other) override { Log("trigger enter", &other); }
  void OnTriggerStay(Collider& other) override { ++stays; (void)other; }
  void OnTriggerExit(Collider& other) override { Log("trigger exit", &other); }
  // Collision::collider() can yield null, which is written as "gone"; the trigger callbacks pass a
  // reference and so always have a name.
  void Log(const char* what, Collider* other) {
    heard.push_back(std::string(what) + ":" + (other ? other->sceneObject().name() : "gone"));
  }
  std::vector<std::string> heard;
  int stays = 0;
};

// Shared scene helpers for the 3D tests. Physics settings are static, so they are reset both
// before and after a test, and a changed trigger switch cannot leak into the next one.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    Console::SetEcho(false);
    Physics::ResetToDefaults();
    LayerMask::SetLayerName(8, "Ground");
  }
  ~PhysicsTest() override { Physics::ResetToDefaults(); }

  // The position is the box's centre, so a unit box at z = 5 has its near face at 4.5; most
  // distances expected below come from that. The scene object stays reachable through the returned
  // collider.
  BoxCollider* Box(const char* name, const Vector3& position, const Vector3& size = Vector3::one(), int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->set_layer(layer);
    o->transform().set_position(position);
    BoxCollider* box = o->AddComponent<BoxCollider>();
    box->set_size(size);
    return box;
  }
  // Keeps the order of the hits, so comparing the result checks the sorting as well as the
  // selection.
  static std::vector<std::string> HitNames(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider() ? h.collider()->sceneObject().name() : "null");
    return out;
  }

  // As a member it is constructed before the fixture's constructor body and destroyed after the
  // destructor's, so both resets run while it exists.
  Runtime runtime;
};

using Names = std::vector<std::string>;

TEST_F(PhysicsTest, RaycastHonoursMaskAndTriggers) {
  Box("near", {0, 0, 5});
  Box("trigger", {0, 0, 10})->set_isTrigger(true);
  // Layer 2 is the one IgnoreRaycastLayer selects; the default mask leaves it out, AllLayers does
  // not.
  Box("ignored", {0, 0, 15}, Vector3::one(), 2);
  Box("ground", {0, 0, 20}, Vector3::one(), LayerMask::NameToLayer("Ground"));
  const Ray ray({0, 0, 0}, {0, 0, 1});
  // UseGlobal defers to the queriesHitTriggers switch, while Ignore and Collide decide by
  // themselves whatever the switch says. Each row lists its names near to far.
  const struct {
    const char* what;
    int mask;
    QueryTriggerInteraction triggers;
    bool globalTriggers;
    Names hits;
  } rows[] = {
      {"default mask", Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true,
       {"near", "trigger", "ground"}},
      {"every layer", Physics::AllLayers, QueryTriggerInteraction::UseGlobal, true,
       {"near", "trigger", "ignored", "ground"}},
      {"triggers ignored", Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, {"near", "ground"}},
      {"global switch off", Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, false,
       {"near", "ground"}},
      {"collide overrides the switch", Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide, false,
       {"near", "trigger", "ground"}},
      {"ground only", LayerMask::GetMask({"Ground"}), QueryTriggerInteraction::UseGlobal, true, {"ground"}},
      {"layer 2 only", Physics::IgnoreRaycastLayer, QueryTriggerInteraction::UseGlobal, true, {"ignored"}},
      {"nothing", 0, QueryTriggerInteraction::UseGlobal, true, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The last row leaves the switch on, so the checks after the loop run with triggers included.
    Physics::set_queriesHitTriggers(row.globalTriggers);
    const auto all = Physics::RaycastAll(ray, Physics::Infinity, row.mask, row.triggers);
    EXPECT_EQ(row.hits, HitNames(all));
    RaycastHit hit;
    const bool any = Physics::Raycast(ray, hit, Physics::Infinity, row.mask, row.triggers);
    // The single-hit query must agree with the list: a hit exactly when the list is not empty, and
    // then its first entry. The assert guards the collider access below.
    ASSERT_EQ(!row.hits.empty(), any);
    if (any) {
      EXPECT_EQ(row.hits[0], hit.collider()->sceneObject().name());
    }
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  // The near face of the box at z = 5 is at 4.5, and its normal points back against the ray.
  EXPECT_NEAR(4.5f, hit.distance, 1e-4f);
  EXPECT_NEAR(4.5f, hit.point.z, 1e-4f);
  EXPECT_NEAR(-1.0f, hit.normal.z, 1e-4f);
  EXPECT_EQ(&hit.collider()->transform(), hit.transform());
  // A ray that ends before the first face hits nothing.
  EXPECT_FALSE(Physics::Raycast(ray.origin, ray.direction, 4.4f));
  // The face at 4.5 lies between the two lengths, 4.4 and 4.6, so the distance limit alone
  // decides.
  EXPECT_TRUE(Physics::Raycast(ray.origin, ray.direction, 4.6f));
}

TEST_F(PhysicsTest, TwelveHitsIntoTenSlotsKeepTheNearestInOrder) {
  // Created far to near, so creation order (instance ids) is not distance order.
  for (int i = 11; i >= 0; --i) Box(("b" + std::to_string(i)).c_str(), {0, 0, 2.0f + 2.0f * i});
  RaycastHit slots[10];
  const Ray ray({0, 0, 0}, {0, 0, 1});
  // Twelve boxes compete for ten slots. Stopping at the first ten found would keep the wrong ones;
  // the nearest ten, b0 to b9, must survive, with faces at 2 + 2i - 0.5 = 1.5 + 2i.
  ASSERT_EQ(10, Physics::RaycastNonAlloc(ray, slots));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ("b" + std::to_string(i), slots[i].collider()->sceneObject().name());
    EXPECT_NEAR(1.5f + 2.0f * i, slots[i].distance, 1e-3f);
  }
  EXPECT_EQ(12u, Physics::RaycastAll(ray).size());
  // A bigger buffer takes all twelve; the rest of it is left alone.
  RaycastHit big[16];
  // Index 12 is the first slot past the twelve hits. No real distance is negative, so -7 shows
  // whether the query wrote there.
  big[12].distance = -7;
  EXPECT_EQ(12, Physics::RaycastNonAlloc(ray, big));
  EXPECT_EQ(-7.0f, big[12].distance);
  // Equal distances come in instance-id order.
  BoxCollider* twinA = Box("twinA", {3, 0, 5});
  // Same place, same size, created second, so only the higher id can put it after twinA. At x = 3
  // the pair is clear of the row of boxes at x = 0.
  BoxCollider* twinB = Box("twinB", {3, 0, 5});
  const auto twins = Physics::RaycastAll(Ray({3, 0, 0}, {0, 0, 1}));
  ASSERT_EQ(2u, twins.size());
  EXPECT_EQ(twinA, twins[0].collider());
  EXPECT_EQ(twinB, twins[1].collider());
}

// Slanted rays and turned boxes hit at the exact entry point, so equal distances stay equal.
TEST_F(PhysicsTest, SlantedRaysHitExactly) {
  // A cube of side 2 turned by 45 degrees points an edge at the first ray; that edge is sqrt2 from
  // the centre, so the hit comes at 10 - sqrt2, about 8.586.
  BoxCollider* turned = Box("turned", {0, 0, 0}, {2, 2, 2});
  turned->transform().set_eulerAngles({0, 45, 0});
  Box("ahead", {0, 0, 10}, {2, 2, 2});
  // Distances are true lengths, whatever the length of the direction passed in. In the second row
  // the face at z = 9 is 6 units away in z, so the path is 6 times the direction's magnitude. In
  // the third, (-3, -4, 0) has length 5 and drops 0.8 per unit, so falling from y = 4 to y = 1
  // takes 3 / 0.8 = 3.75.
  const struct {
    Vector3 origin;
    Vector3 direction;
    const char* name;
    float distance;
  } rows[] = {
      {{-10, 0, 0}, {1, 0, 0}, "turned", 10.0f - std::sqrt(2.0f)},
      {{0, 0, 3}, {0.05f, 0.03f, 1}, "ahead", 6.0f * Vector3(0.05f, 0.03f, 1).magnitude()},
      {{3, 4, 10}, {-3, -4, 0}, "ahead", 3.0f / 0.8f},  // enters the top face at y = 1, x = 0.75
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(row.origin, row.direction, hit));
    EXPECT_EQ(row.name, hit.collider()->sceneObject().name());
    EXPECT_NEAR(row.distance, hit.distance, 1e-5f);
  }
}

TEST_F(PhysicsTest, BadInputGivesNoHit) {
  // Straight ahead of the valid rays, so a miss below is due to the bad value and not to an empty
  // scene.
  Box("wall", {0, 0, 5});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A direction of length 1e-7 is treated like a zero one: it is too short to normalize into
  // something meaningful.
  const struct {
    const char* what;
    Vector3 origin;
    Vector3 direction;
    float distance;
  } rows[] = {
      {"negative distance", {0, 0, 0}, {0, 0, 1}, -1.0f},
      {"NaN distance", {0, 0, 0}, {0, 0, 1}, nan},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 100.0f},
      {"tiny direction", {0, 0, 0}, {0, 0, 1e-7f}, 100.0f},
      {"infinite direction", {0, 0, 0}, {0, 0, inf}, 100.0f},
      {"NaN origin", {nan, 0, 0}, {0, 0, 1}, 100.0f},
  };
  // Captures the log for the final check: bad query input is answered with no hit and without an
  // error, unlike the bad layer numbers of the next test.
  ConsoleCapture console;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(row.origin, row.direction, hit, row.distance));
    EXPECT_TRUE(Physics::RaycastAll(Ray{}, row.distance).size() <= 1u);
    // The fields are assigned directly, not through the two-argument constructor, so the query
    // itself receives the raw zero, tiny or infinite direction.
    Ray ray;
    ray.origin = row.origin;
    ray.direction = row.direction;
    RaycastHit slots[4];
    EXPECT_EQ(0, Physics::RaycastNonAlloc(ray, slots, row.distance));
    EXPECT_TRUE(Physics::RaycastAll(ray, row.distance).empty());
    EXPECT_TRUE(Physics::BoxCastAll(row.origin, {0.1f, 0.1f, 0.1f}, row.direction, Quaternion::identity(),
                                    row.distance)
                    .empty());
  }
  // The ray is valid and the wall is in its way; the count is 0 because there is no slot to fill.
  EXPECT_EQ(0, Physics::RaycastNonAlloc(Ray({0, 0, 0}, {0, 0, 1}), std::span<RaycastHit>()));  // no buffer
  EXPECT_TRUE(Physics::BoxCastAll({0, 0, 0}, {-1, 1, 1}, {0, 0, 1}).empty());                  // negative box
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
}

TEST_F(PhysicsTest, LayersOutsideTheRangeAreRefused) {
  ConsoleCapture console;
  // An unknown name gives -1, and LayerBit turns that into the empty mask 0 instead of shifting by
  // a negative amount.
  EXPECT_EQ(0, Physics::LayerBit(LayerMask::NameToLayer("no such layer")));
  EXPECT_EQ(0, Physics::LayerBit(32));
  // 31 is the highest valid layer. Its bit is the sign bit of the int, so the mask is negative and
  // must be tested with bit operations, not with > 0.
  EXPECT_EQ(1 << 31, Physics::LayerBit(31));
  Physics::IgnoreLayerCollision(40, 1);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(-3, 1));
  // One error each for the layers -1, 32, 40 and -3; the valid 31 adds none. The count is taken
  // before the last query, whose LayerBit(-1) is refused too.
  EXPECT_EQ(4u, console.Messages(LogType::Error).size());
  EXPECT_TRUE(console.Contains("layer numbers must be between 0 and 31; got -1."));
  // A query with the empty mask of a missing layer hits nothing.
  Box("wall", {0, 0, 5});
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Physics::LayerBit(-1)));
}

TEST_F(PhysicsTest, CollidersFollowTheirTransformsAndState) {
  BoxCollider* box = Box("box", {0, 0, 5});
  const Ray ray({0, 0, 0}, {0, 0, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  // Scale and centre as authored, in the object's space.
  box->transform().set_localScale({1, 1, 4});
  box->set_center({0, 0, 0.25f});
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_NEAR(4.0f, hit.distance, 1e-4f);  // 5 + 0.25*4 - 2
  // World centre 5 + 0.25 * 4 = 6 and depth 1 * 4 = 4: the scale acts on the centre offset as well
  // as on the size.
  EXPECT_EQ(Bounds({0, 0, 6}, {1, 1, 4}), box->bounds());
  box->transform().set_position({10, 0, 5});
  EXPECT_FALSE(Physics::Raycast(ray, hit));
  box->transform().set_position({0, 0, 5});
  // A parent's turn carries the collider.
  SceneObject* pivot = SceneObject::Create("pivot");
  box->sceneObject().SetParent(pivot);
  // A yaw of 90 degrees takes +z to +x. The box's centre moves from (0, 0, 6) to (6, 0, 0), and
  // its long side now lies along x, so the near face is again 4 away.
  pivot->transform().set_eulerAngles({0, 90, 0});
  EXPECT_FALSE(Physics::Raycast(ray, hit));
  EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit));
  EXPECT_NEAR(4.0f, hit.distance, 1e-4f);
  // Turned back so that the box is on the ray again; the misses below then come from its state and
  // not from its place.
  pivot->transform().set_eulerAngles({0, 0, 0});
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  // Off, inactive, destroyed: not hit.
  box->set_enabled(false);
  EXPECT_FALSE(Physics::Raycast(ray, hit));
  // A disabled collider reports default bounds, not its last ones, so callers should not read a
  // position from them.
  EXPECT_EQ(Bounds(), box->bounds());
  box->set_enabled(true);
  // Only the parent is switched off; the child's collider has to drop out of queries with it and
  // return with it.
  pivot->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(ray, hit));
  pivot->SetActive(true);
  EXPECT_TRUE(Physics::Raycast(ray, hit));
  // Destroys the collider along with its object, so the box pointer must not be used after this
  // line.
  Object::DestroyImmediate(&box->sceneObject());
  EXPECT_FALSE(Physics::Raycast(ray, hit));
}

// Only poses changed: colliders whose world pose did not change are not resynced, and a
// move two levels up still reaches the collider, every time.
TEST_F(PhysicsTest, PoseChangesReachNestedColliders) {
  BoxCollider* box = Box("box", {0, 0, 5});
  SceneObject* top = SceneObject::Create("top");
  SceneObject* mid = SceneObject::Create("mid");
  mid->SetParent(top);
  box->sceneObject().SetParent(mid);
  SceneObject* camera = SceneObject::Create("camera");
  const Ray ray({0, 0, 0}, {0, 0, 1});
  RaycastHit hit;
  // A query before the first move, so that the loop tests updates to a collider the queries have
  // already found.
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    camera->transform().set_position({static_cast<float>(step), 0, 0});  // unrelated
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    // Expects the starting distance on each pass, which also proves that the reset of top at the
    // end of the previous pass reached the collider.
    EXPECT_NEAR(4.5f, hit.distance, 1e-4f);
    top->transform().set_position({0, 0, static_cast<float>(step)});
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(4.5f + static_cast<float>(step), hit.distance, 1e-4f);
    top->transform().set_position({0, 0, 0});
  }
  // Moves the middle object alone: a change at either level above the collider has to count.
  mid->transform().set_position({20, 0, 0});
  EXPECT_FALSE(Physics::Raycast(ray, hit));
}

TEST_F(PhysicsTest, ShapesAndRaysFromInside) {
  SceneObject* ball = SceneObject::Create("ball");
  ball->transform().set_position({0, 0, 10});
  ball->transform().set_localScale({1, 3, 2});
  ball->AddComponent<SphereCollider>()->set_radius(1);  // radius 3: the largest scale axis
  // Adopt takes over the mesh through the unique_ptr; the raw pointer is kept to edit it later.
  // The two triangles form a 2 by 2 sheet at local z = 0 and share the diagonal from (-1, -1) to
  // (1, 1).
  Mesh* quad = Asset::Adopt(std::make_unique<Mesh>("quad"));
  quad->set_vertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  quad->set_triangles({0, 1, 2, 0, 2, 3});
  SceneObject* sheet = SceneObject::Create("sheet");
  sheet->transform().set_position({5, 0, 20});
  sheet->AddComponent<MeshCollider>()->set_sharedMesh(quad);
  SceneObject* hull = SceneObject::Create("hull");
  hull->transform().set_position({-5, 0, 20});
  auto* convex = hull->AddComponent<MeshCollider>();
  convex->set_convex(true);
  convex->set_sharedMesh(quad);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(7.0f, hit.distance, 1e-3f);
  EXPECT_EQ("ball", hit.collider()->sceneObject().name());
  // The height 0.5 keeps the ray off the diagonal the two triangles share, so it clearly meets one
  // of them.
  ASSERT_TRUE(Physics::Raycast({5, 0.5f, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(20.0f, hit.distance, 1e-3f);
  EXPECT_EQ("sheet", hit.collider()->sceneObject().name());
  ASSERT_TRUE(Physics::Raycast({-5, 0.5f, 0}, {0, 0, 1}, hit));
  EXPECT_EQ("hull", hit.collider()->sceneObject().name());
  // From inside the ball: the ball is not hit, what lies beyond is.
  const auto fromInside = Physics::RaycastAll(Ray({0, 0, 10}, {0, 0, 1}));
  // The sheet and the hull are 5 units to either side with a half width of 1, so nothing but the
  // ball is near this ray until the next box is added.
  EXPECT_EQ(Names{}, HitNames(fromInside));
  Box("beyond", {0, 0, 30});
  EXPECT_EQ(Names{"beyond"}, HitNames(Physics::RaycastAll(Ray({0, 0, 10}, {0, 0, 1}))));
  // A changed mesh is picked up.
  quad->set_vertices({{-1, -1, 5}, {-1, 1, 5}, {1, 1, 5}, {1, -1, 5}});
  ASSERT_TRUE(Physics::Raycast({5, 0.5f, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(25.0f, hit.distance, 1e-3f);
  // The collider's own ray test.
  ASSERT_TRUE(sheet->GetComponent<MeshCollider>()->Raycast(Ray({5, 0, 0}, {0, 0, 1}), hit, 100));
  EXPECT_FALSE(sheet->GetComponent<MeshCollider>()->Raycast(Ray({5, 0, 0}, {0, 0, 1}), hit, 10));
}

TEST_F(PhysicsTest, BoxCastReportsStartOverlapsAtZeroThenTheSweep) {
  // Created before overlapA although it is named B, so an order by id differs from an order by
  // name.
  BoxCollider* overlapB = Box("overlapB", {0, 0, 0.5f});
  BoxCollider* overlapA = Box("overlapA", {0.2f, 0, 0});
  Box("far", {0, 0, 8});
  Box("aside", {5, 0, 4});
  // The vector holds half extents, so this casts a unit cube. It already touches both overlap
  // boxes, and the box at x = 5 stays outside its path of half width 0.5.
  const auto hits = Physics::BoxCastAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quaternion::identity(), 20);
  ASSERT_EQ((Names{"overlapB", "overlapA", "far"}), HitNames(hits));
  EXPECT_LT(overlapB->GetInstanceID(), overlapA->GetInstanceID());  // ties by id
  EXPECT_EQ(0.0f, hits[0].distance);
  EXPECT_EQ(0.0f, hits[1].distance);
  // A box touched at the start has no entry face to report, so its normal is the reversed cast
  // direction.
  EXPECT_NEAR(-1.0f, hits[0].normal.z, 1e-5f);
  // The cube's leading face starts at 0.5 and the box's near face is at 7.5: 7 units of travel,
  // which the 6.9 of the next cast just misses.
  EXPECT_NEAR(7.0f, hits[2].distance, 1e-2f);
  // Too short to reach.
  EXPECT_EQ((Names{"overlapB", "overlapA"}),
            HitNames(Physics::BoxCastAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quaternion::identity(), 6.9f)));
}

// Buildings seen by a camera looking along d = (-1, -1, 1): thin plates 0.01 outside each
// face, covering 95 % of it, swept 5 units (far faces along d, near faces against it).
TEST_F(PhysicsTest, PlatesSweptFromBuildingFacesFindTheNeighbours) {
  const Vector3 d = Vector3(-1, -1, 1).normalized();
  const int build = 9;
  LayerMask::SetLayerName(build, "build");
  // E stands on the Default layer and the others on build, so both are needed to find every
  // neighbour in the row.
  const int mask = LayerMask::GetMask({"build", "Default"});
  // A farthest, E nearest, in a row along the view; L alone to the side.
  BoxCollider* a = Box("A", {-6, 0, 6}, {2, 2, 2}, build);
  BoxCollider* b = Box("B", {-3, 0, 3}, {2, 2, 2}, build);
  BoxCollider* e = Box("E", {0, 0, 0}, {2, 2, 2});
  BoxCollider* lone = Box("L", {20, 0, 0}, {2, 4, 2}, build);
  // Sits in B's place but is inactive and on a layer outside the mask, so it must not appear in a
  // result.
  Box("elsewhere", {-3, 0, 3.5f}, {0.5f, 0.5f, 0.5f}, 3)->sceneObject().SetActive(false);
  struct Sets {
    Names rear;
    Names front;
  };
  // Rear plates leave through the -x and +z faces along d, front plates through the -z and +x
  // faces against it. Each plate moves away from its own building, which therefore does not find
  // itself. Five units along d are 5 / sqrt3, about 2.89 per axis: enough for the gap of 1 to the
  // next building, too little for the gap of 4 between A and E.
  auto sweep = [&](BoxCollider* c) {
    const Vector3 k = c->bounds().center;
    const Vector3 h = c->size() * 0.5f;
    Sets out;
    // Two plates of one side can meet the same neighbour, so names are merged without duplicates,
    // in the order first found.
    auto add = [](Names& into, const std::vector<RaycastHit>& hits) {
      for (const RaycastHit& hit : hits) {
        const std::string& name = hit.collider()->sceneObject().name();
        if (std::find(into.begin(), into.end(), name) == into.end()) into.push_back(name);
      }
    };
    const Quaternion id = Quaternion::identity();
    // The zero half extent makes the box a flat plate. The 0.01 offset keeps it from starting in
    // contact with its own face, which would be reported as an overlap at distance 0.
    add(out.rear, Physics::BoxCastAll({k.x - h.x - 0.01f, k.y, k.z}, {0, 0.95f * h.y, 0.95f * h.z}, d, id, 5, mask));
    add(out.rear, Physics::BoxCastAll({k.x, k.y, k.z + h.z + 0.01f}, {0.95f * h.x, 0.95f * h.y, 0}, d, id, 5, mask));
    add(out.front, Physics::BoxCastAll({k.x, k.y, k.z - h.z - 0.01f}, {0.95f * h.x, 0.95f * h.y, 0}, -d, id, 5, mask));
    add(out.front, Physics::BoxCastAll({k.x + h.x + 0.01f, k.y, k.z}, {0, 0.95f * h.y, 0.95f * h.z}, -d, id, 5, mask));
    return out;
  };
  // A has nothing behind it, E nothing in front, B one neighbour on each side, and L none.
  const struct {
    BoxCollider* building;
    Names rear;
    Names front;
  } rows[] = {{a, {}, {"B"}}, {b, {"A"}, {"E"}}, {e, {"B"}, {}}, {lone, {}, {}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.building->sceneObject().name());
    const Sets got = sweep(row.building);
    EXPECT_EQ(row.rear, got.rear);
    EXPECT_EQ(row.front, got.front);
  }
  // A plate already touching its neighbour reports it at distance 0.
  BoxCollider* glued = Box("glued", {-2.005f, 0, 0}, {2, 2, 2}, build);
  const auto touching = Physics::BoxCastAll({-1.01f, 0, 0}, {0, 0.95f, 0.95f}, d, Quaternion::identity(), 5, mask);
  ASSERT_FALSE(touching.empty());
  EXPECT_EQ(glued, touching[0].collider());
  EXPECT_EQ(0.0f, touching[0].distance);
}

TEST_F(PhysicsTest, BodiesFallLandAndTellBothSidesOnce) {
  BoxCollider* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, 8);
  auto* groundEars = ground->sceneObject().AddComponent<Listener>();
  BoxCollider* crate = Box("Crate", {0, 3, 0});
  auto* body = crate->sceneObject().AddComponent<Rigidbody>();
  auto* crateEars = crate->sceneObject().AddComponent<Listener>();
  EXPECT_EQ(body, crate->attachedRigidbody());
  // Gravity must show after one short step, before the long run lets the crate land.
  runtime.Step(0.02);
  EXPECT_LT(body->velocity().y, 0.0f);
  for (int i = 0; i < 180; ++i) runtime.Step();
  // The ground's top is at y = 0 and the crate's half height is 0.5. The tolerance leaves the
  // solver room for a little sinking or lifting at rest.
  EXPECT_NEAR(0.5f, crate->transform().position().y, 0.03f);
  EXPECT_EQ((Names{"collision enter:Ground"}), crateEars->heard);
  // The ground has no body of its own and still gets the message; a body on one side of the
  // contact is enough.
  EXPECT_EQ((Names{"collision enter:Crate"}), groundEars->heard);
  EXPECT_GT(crateEars->stays, 10);
  // Lifted away: one exit each.
  body->set_isKinematic(true);
  crate->transform().set_position({0, 10, 0});
  runtime.Step();
  runtime.Step();
  // The whole list is compared, so a second enter or a repeated exit would fail here too.
  EXPECT_EQ((Names{"collision enter:Ground", "collision exit:Ground"}), crateEars->heard);
  EXPECT_EQ((Names{"collision enter:Crate", "collision exit:Crate"}), groundEars->heard);
  // A kinematic body does not fall.
  const Vector3 held = crate->transform().position();
  for (int i = 0; i < 10; ++i) runtime.Step();
  EXPECT_EQ(held, crate->transform().position());
}

TEST_F(PhysicsTest, ChildCollidersRideTheNearestBodyAbove) {
  BoxCollider* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, 8);
  SceneObject* carrier = SceneObject::Create("Carrier");
  carrier->transform().set_position({0, 3, 0});
  // The body's object has no collider; all its contact with the ground comes through the child
  // added below.
  auto* body = carrier->AddComponent<Rigidbody>();
  auto* carrierEars = carrier->AddComponent<Listener>();
  BoxCollider* foot = Box("Foot", {0, 2, 0});  // one unit below the body
  // The true keeps the world pose, so the foot stays at y = 2, one below the carrier. Taken as a
  // local position instead, that 2 would put it above.
  foot->transform().SetParent(&carrier->transform(), true);
  auto* footEars = foot->sceneObject().AddComponent<Listener>();
  EXPECT_EQ(foot->attachedRigidbody(), body);
  EXPECT_EQ(ground->attachedRigidbody(), nullptr);
  for (int i = 0; i < 180; ++i) runtime.Step();
  EXPECT_NEAR(foot->transform().position().y, 0.5f, 0.03f);  // the child's box landed
  // The foot rests at 0.5, and the body, one unit higher, follows at 1.5.
  EXPECT_NEAR(carrier->transform().position().y, 1.5f, 0.03f);
  EXPECT_EQ((Names{"collision enter:Ground"}), footEars->heard);
  EXPECT_EQ((Names{"collision enter:Ground"}), carrierEars->heard);  // heard where the body is too
  // Taken off the body, the collider is static again and the body falls through.
  foot->transform().SetParent(nullptr, true);
  EXPECT_EQ(foot->attachedRigidbody(), nullptr);
  for (int i = 0; i < 30; ++i) runtime.Step();
  EXPECT_LT(carrier->transform().position().y, 1.0f);
  EXPECT_NEAR(foot->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, GravityImpulsesAndMoves) {
  auto* floating = Box("floating", {0, 5, 0})->sceneObject().AddComponent<Rigidbody>();
  floating->set_useGravity(false);
  auto* pushed = Box("pushed", {10, 5, 0})->sceneObject().AddComponent<Rigidbody>();
  pushed->set_useGravity(false);
  pushed->set_mass(2);
  pushed->AddForce({4, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(2.0f, pushed->velocity().x, 1e-5f);  // at once: impulse / mass
  auto* mover = Box("mover", {-10, 0, 0})->sceneObject().AddComponent<Rigidbody>();
  mover->set_isKinematic(true);
  // Sets a target that the next step carries out, so the new position is checked after Step.
  mover->MovePosition({-10, 0, 3});
  runtime.Step(0.02);  // one fixed step
  ASSERT_EQ(1, Time::frameCount());
  EXPECT_EQ(Vector3(0, 5, 0), floating->transform().position());
  // One step at 2 units per second for 0.02 s adds 0.04 to the starting 10.
  EXPECT_NEAR(10.04f, pushed->transform().position().x, 1e-4f);
  EXPECT_EQ(Vector3(-10, 0, 3), mover->transform().position());
  // Queries see the body where it now is.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-10, 0, -5}, {0, 0, 1}, hit));
  // The mover's centre is now at z = 3 and its near face at 2.5, which is 7.5 from the origin at
  // -5.
  EXPECT_NEAR(7.5f, hit.distance, 1e-3f);
  ConsoleCapture console;
  // Mass 0 and a NaN velocity are both refused, with one error each, and the mass set earlier
  // stays. The capture starts just above, so nothing earlier is counted.
  pushed->set_mass(0);
  pushed->set_velocity({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  EXPECT_EQ(2.0f, pushed->mass());
  EXPECT_EQ(2u, console.Messages(LogType::Error).size());
}

TEST_F(PhysicsTest, TriggersTellBothObjectsAsABodyPassesThrough) {
  BoxCollider* gate = Box("Gate", {0, 0, 5}, {4, 4, 1});
  gate->set_isTrigger(true);
  auto* gateEars = gate->sceneObject().AddComponent<Listener>();
  BoxCollider* runner = Box("Runner", {0, 0, 0});
  auto* body = runner->sceneObject().AddComponent<Rigidbody>();
  // The runner is driven by MovePosition alone; a kinematic body is enough to set off trigger
  // messages.
  body->set_isKinematic(true);
  auto* runnerEars = runner->sceneObject().AddComponent<Listener>();
  // The gate spans z 4.5 to 5.5 and the runner reaches 0.5 each way, so they overlap at z = 5 and
  // are well apart at both ends of the run. Passing through must give one enter and one exit.
  for (int step = 1; step <= 10; ++step) {
    body->MovePosition({0, 0, step * 1.0f});
    runtime.Step(0.02);
  }
  EXPECT_EQ((Names{"trigger enter:Gate", "trigger exit:Gate"}), runnerEars->heard);
  EXPECT_EQ((Names{"trigger enter:Runner", "trigger exit:Runner"}), gateEars->heard);
  // Two colliders without a body never speak; an injected contact with a body does.
  BoxCollider* rock = Box("Rock", {30, 0, 0});
  auto* rockEars = rock->sceneObject().AddComponent<Listener>();
  // Rock, Stone and the runner at z = 10 are far apart, so whatever is heard below comes from the
  // injected contacts.
  BoxCollider* stone = Box("Stone", {50, 0, 0});
  Physics::InjectContactForTest(*rock, *stone);
  runtime.Step(0.02);
  EXPECT_TRUE(rockEars->heard.empty());
  // From here on the runner is a dynamic body; gravity is turned off so that it stays put between
  // the steps.
  body->set_isKinematic(false);
  body->set_useGravity(false);
  Physics::InjectContactForTest(*rock, *runner);
  runtime.Step(0.02);
  EXPECT_EQ((Names{"collision enter:Runner"}), rockEars->heard);
  // The contact is not injected again, so this step finds it gone and sends the exit.
  runtime.Step(0.02);
  EXPECT_EQ((Names{"collision enter:Runner", "collision exit:Runner"}), rockEars->heard);
}

// A copy is a collider of its own in the world; a mesh is an asset, shared by the copy.
TEST_F(PhysicsTest, CopiesAreInTheWorldAndShareTheirMesh) {
  Mesh* quad = Asset::Adopt(std::make_unique<Mesh>("quad"));
  quad->set_vertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  quad->set_triangles({0, 1, 2, 0, 2, 3});
  SceneObject* sheet = SceneObject::Create("sheet");
  sheet->transform().set_position({0, 0, 5});
  sheet->AddComponent<MeshCollider>()->set_sharedMesh(quad);
  // A second collider on the same object. Being a trigger, it is skipped by the Ignore queries
  // below, which leaves the mesh collider to answer them.
  sheet->AddComponent<BoxCollider>()->set_isTrigger(true);
  SceneObject* copy = SceneObject::Instantiate(*sheet);
  // Four units to the side, so that each ray can meet just one of the two sheets.
  copy->transform().set_position({4, 0, 5});
  // Same pointer, not an equal mesh: editing the asset would change both the original and the
  // copy.
  EXPECT_EQ(quad, copy->GetComponent<MeshCollider>()->sharedMesh());
  EXPECT_TRUE(copy->GetComponent<BoxCollider>()->isTrigger());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({4, 0, 0}, {0, 0, 1}, hit, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(copy, &hit.collider()->sceneObject());
  // The original must still be hit at its own place, so moving the copy did not take its collider
  // along.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(sheet, &hit.collider()->sceneObject());
}

TEST_F(PhysicsTest, ContentFields) {
  // Must come before the first Create, which looks the types up by name.
  RegisterPhysicsComponentTypes();
  // An empty error marks a row that must succeed. Otherwise the message has to name the component
  // and the field at fault: wrong element count, wrong type, unknown field, value out of range.
  const struct {
    const char* type;
    const char* fields;
    const char* error;
  } rows[] = {
      {"BoxCollider", R"({"center": [0, 1, 0], "size": [2, 2, 2], "isTrigger": true})", ""},
      {"BoxCollider", R"({"size": [2, 2]})", "BoxCollider.size must be three finite numbers"},
      {"SphereCollider", R"({"radius": 2})", ""},
      {"SphereCollider", R"({"radius": "big"})", "SphereCollider.radius must be a finite number"},
      {"MeshCollider", R"({"convex": true})", ""},
      {"MeshCollider", R"({"mesh": "rock"})", "MeshCollider has no field \"mesh\""},
      {"Rigidbody", R"({"isKinematic": true, "useGravity": false, "mass": 3})", ""},
      {"Rigidbody", R"({"mass": 0})", "Rigidbody.mass must be above 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.fields);
    std::string error;
    auto made = ComponentFactory::Create(row.type, nlohmann::json::parse(row.fields), error);
    EXPECT_EQ(row.error, error);
    // Error text and result have to agree: a component is returned exactly when the message is
    // empty.
    EXPECT_EQ(row.error[0] == '\0', made != nullptr);
  }
  std::string error;
  auto made = ComponentFactory::Create("BoxCollider", nlohmann::json::parse(R"({"size": [2, 2, 2]})"), error);
  SceneObject* o = SceneObject::Create("from content");
  o->transform().set_position({0, 0, 5});
  // Hands over ownership of a component built outside the scene; from here on it must act like one
  // the object created itself.
  o->AddComponent(std::move(made));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The size of 2 from the content puts the near face at 5 - 1 = 4; a unit box would give 4.5, so
  // this shows the field was applied.
  EXPECT_NEAR(4.0f, hit.distance, 1e-4f);
  // The factory's registry is static and outlives the fixture, so the types are taken out again
  // for the tests that follow.
  for (const char* t : {"BoxCollider", "SphereCollider", "MeshCollider", "Rigidbody"}) ComponentFactory::Unregister(t);
}

}  // namespace
}  // namespace fv::platform
