// 2D physics: a body landing on the ground, gravity scale, sleep and wake, triggers, point
// tests on boxes, circles and a concave polygon, and content fields.

#include "platform/physics/physics_2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/layer_mask.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/rigidbody_2d.h"

namespace fv::platform {
namespace {

class Listener2D : public Component, public CollisionMessages2D {
 public:
  void OnCollisionEnter2D(const Collision2D& c) override {
    heard.push_back("enter:" + c.collider()->sceneObject().name());
    normal = c.contacts.empty() ? Vector2() : c.contacts[0].normal;
  }
  void OnCollisionStay2D(const Collision2D&) override { ++stays; }
  void OnCollisionExit2D(const Collision2D& c) override { heard.push_back("exit:" + Name(c.collider())); }
  void OnTriggerEnter2D(Collider2D& other) override { heard.push_back("trigger enter:" + Name(&other)); }
  void OnTriggerExit2D(Collider2D& other) override { heard.push_back("trigger exit:" + Name(&other)); }
  static std::string Name(Collider2D* c) { return c ? c->sceneObject().name() : "gone"; }
  std::vector<std::string> heard;
  int stays = 0;
  Vector2 normal;
};

using Names = std::vector<std::string>;

class Physics2DTest : public ::testing::Test {
 protected:
  Physics2DTest() {
    Console::SetEcho(false);
    Physics2D::ResetToDefaults();
    LayerMask::SetLayerName(8, "Ground");
  }
  template <class C>
  C* Make(const char* name, const Vector2& position, int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->set_layer(layer);
    o->transform().set_position({position.x, position.y, 0});
    return o->AddComponent<C>();
  }
  Runtime runtime;
};

TEST_F(Physics2DTest, ABodyLandsOnTheGroundWithOneEnter) {
  auto* ground = Make<BoxCollider2D>("Ground", {0, -0.5f}, LayerMask::NameToLayer("Ground"));
  ground->set_size({20, 1});
  auto* groundEars = ground->sceneObject().AddComponent<Listener2D>();
  auto* ball = Make<CircleCollider2D>("Ball", {0, 4});
  auto* body = ball->sceneObject().AddComponent<Rigidbody2D>();
  auto* ballEars = ball->sceneObject().AddComponent<Listener2D>();
  for (int i = 0; i < 60; ++i) runtime.Step(0.02);
  EXPECT_NEAR(0.5f, ball->transform().position().y, 0.02f);
  EXPECT_EQ((Names{"enter:Ground"}), ballEars->heard);
  EXPECT_EQ((Names{"enter:Ball"}), groundEars->heard);
  EXPECT_NEAR(1.0f, ballEars->normal.y, 1e-4f);  // pointing at the ball
  EXPECT_NEAR(-1.0f, groundEars->normal.y, 1e-4f);
  EXPECT_GT(ballEars->stays, 5);
  EXPECT_EQ(ball, Physics2D::OverlapPoint({0, 0.5f}));
  EXPECT_EQ(ground, Physics2D::OverlapPoint({5, -0.5f}, LayerMask::GetMask({"Ground"})));
  EXPECT_EQ(nullptr, Physics2D::OverlapPoint({0, 0.5f}, LayerMask::GetMask({"Ground"})));
  // At rest it falls asleep; waking it and pushing it up sends it away: one exit.
  for (int i = 0; i < 60; ++i) runtime.Step(0.02);
  EXPECT_TRUE(body->IsSleeping());
  body->WakeUp();
  EXPECT_FALSE(body->IsSleeping());
  body->set_velocity({0, 10});
  for (int i = 0; i < 10; ++i) runtime.Step(0.02);
  EXPECT_EQ((Names{"enter:Ground", "exit:Ground"}), ballEars->heard);
}

TEST_F(Physics2DTest, GravityScaleVelocityAndSleep) {
  auto* floater = Make<BoxCollider2D>("Floater", {0, 0})->sceneObject().AddComponent<Rigidbody2D>();
  floater->set_gravityScale(0);
  floater->set_velocity({2, 0});
  auto* heavy = Make<BoxCollider2D>("Heavy", {10, 0})->sceneObject().AddComponent<Rigidbody2D>();
  heavy->set_gravityScale(2);
  for (int i = 0; i < 50; ++i) runtime.Step(0.02);  // one second
  EXPECT_NEAR(2.0f, floater->transform().position().x, 1e-3f);
  EXPECT_NEAR(0.0f, floater->transform().position().y, 1e-5f);
  EXPECT_NEAR(-19.62f, heavy->velocity().y, 0.05f);
  heavy->Sleep();
  EXPECT_TRUE(heavy->IsSleeping());
  const float y = heavy->transform().position().y;
  runtime.Step(0.02);
  EXPECT_EQ(y, heavy->transform().position().y);  // asleep: not moved
  heavy->WakeUp();
  runtime.Step(0.02);
  EXPECT_LT(heavy->transform().position().y, y);
  // Moving the transform moves the body.
  floater->transform().set_position({-5, 3, 0});
  runtime.Step(0.02);
  EXPECT_NEAR(-4.96f, floater->transform().position().x, 1e-3f);
  EXPECT_NEAR(3.0f, floater->transform().position().y, 1e-5f);
}

TEST_F(Physics2DTest, TriggersEnterAndExitOnBothObjects) {
  auto* zone = Make<BoxCollider2D>("Zone", {0, 0});
  zone->set_size({4, 1});
  zone->set_isTrigger(true);
  auto* zoneEars = zone->sceneObject().AddComponent<Listener2D>();
  auto* coin = Make<CircleCollider2D>("Coin", {0, 3});
  coin->sceneObject().AddComponent<Rigidbody2D>();
  auto* coinEars = coin->sceneObject().AddComponent<Listener2D>();
  for (int i = 0; i < 75; ++i) runtime.Step(0.02);
  EXPECT_LT(coin->transform().position().y, -2.0f);  // fell through
  EXPECT_EQ((Names{"trigger enter:Zone", "trigger exit:Zone"}), coinEars->heard);
  EXPECT_EQ((Names{"trigger enter:Coin", "trigger exit:Coin"}), zoneEars->heard);
}

TEST_F(Physics2DTest, PointTestsFollowShapesAndTransforms) {
  // An L: the notch at the top right is outside.
  auto* ell = Make<PolygonCollider2D>("L", {10, 0});
  ell->set_points({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  auto* disc = Make<CircleCollider2D>("Disc", {0, 0});
  disc->set_radius(1);
  disc->transform().set_localScale({2, 1, 1});  // radius 2: the larger axis
  auto* box = Make<BoxCollider2D>("Box", {0, 10});
  box->set_offset({1, 0});
  box->transform().set_eulerAngles({0, 0, 90});
  const struct {
    Collider2D* collider;
    Vector2 point;
    bool inside;
  } rows[] = {
      {ell, {10.5f, 0.5f}, true},   {ell, {11.5f, 0.5f}, true},  {ell, {10.5f, 1.5f}, true},
      {ell, {11.5f, 1.5f}, false},  {ell, {9.9f, 0.5f}, false},  {disc, {1.9f, 0}, true},
      {disc, {0, 2.1f}, false},     {box, {0, 11}, true},        {box, {1, 10}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.collider->sceneObject().name() + " " + row.point.ToString());
    EXPECT_EQ(row.inside, row.collider->OverlapPoint(row.point));
    EXPECT_EQ(row.inside, Physics2D::OverlapPoint(row.point) == row.collider);
  }
  ell->transform().set_position({20, 0, 0});
  EXPECT_FALSE(ell->OverlapPoint({10.5f, 0.5f}));
  EXPECT_TRUE(ell->OverlapPoint({20.5f, 0.5f}));
  ell->set_enabled(false);
  EXPECT_FALSE(ell->OverlapPoint({20.5f, 0.5f}));
  ConsoleCapture console;
  ell->set_points({{0, 0}, {1, 1}});
  EXPECT_EQ(6u, ell->points().size());
  EXPECT_EQ(1u, console.Messages(LogType::Error).size());
}

TEST_F(Physics2DTest, ContentFields) {
  RegisterPhysics2DComponentTypes();
  const struct {
    const char* type;
    const char* fields;
    const char* error;
  } rows[] = {
      {"Rigidbody2D", R"({"bodyType": 1, "gravityScale": 0.5, "mass": 2})", ""},
      {"Rigidbody2D", R"({"bodyType": 3})", "Rigidbody2D.bodyType must be 0 (dynamic), 1 (kinematic) or 2 (static)"},
      {"BoxCollider2D", R"({"size": [2, 1], "offset": [0, 1], "isTrigger": true})", ""},
      {"CircleCollider2D", R"({"radius": 3})", ""},
      {"PolygonCollider2D", R"({"points": [[0, 0], [1, 0], [0, 1]]})", ""},
      {"PolygonCollider2D", R"({"points": [[0, 0], [1, 0]]})",
       "PolygonCollider2D.points must be at least 3 points of two finite numbers"},
      {"CircleCollider2D", R"({"size": 3})", "CircleCollider2D has no field \"size\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.fields);
    std::string error;
    auto made = ComponentFactory::Create(row.type, nlohmann::json::parse(row.fields), error);
    EXPECT_EQ(row.error, error);
    EXPECT_EQ(row.error[0] == '\0', made != nullptr);
  }
  for (const char* t : {"Rigidbody2D", "BoxCollider2D", "CircleCollider2D", "PolygonCollider2D"}) {
    ComponentFactory::Unregister(t);
  }
}

}  // namespace
}  // namespace fv::platform
