// Physics and cameras from scripts: a ray from a camera through a screen point, hits read
// back, a caller's hit table, box casts, bodies and 2D point tests, as game scripts use them.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/layer_mask.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform {
namespace {

// Runs Lua snippets against a live scene and checks from C++ what they left behind. The fixture
// sets up a camera and a ground slab, a test may add objects of its own, and Run then executes a
// script that leaves its results in Lua globals, since its locals are gone once the chunk ends.
// Number and Text read those globals back from the same Lua state, so they have to follow Run.
// Screen, physics and layer settings are static and are therefore set up before the scene is
// built.
class PhysicsLuaTest : public test::LuaTest {
 protected:
  PhysicsLuaTest() {
    Screen::ResetToDefaults();
    Physics::ResetToDefaults();
    LayerMask::SetLayerName(8, "Ground");
    SceneObject* cam = SceneObject::Create("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform().set_position({10, 10, -10});
    // Pitch 35.264 degrees is asin(1/sqrt3); with yaw -45 the camera looks along (-1, -1,
    // 1)/sqrt3, so from (10, 10, -10) its axis passes through the world origin.
    cam->transform().set_eulerAngles({35.264f, -45, 0});
    cam->AddComponent<Camera>();
    SceneObject* ground = SceneObject::Create("Ground");
    ground->set_layer(8);
    ground->transform().set_position({0, -0.5f, 0});
    // Centre y -0.5 and height 1 put the top face at exactly y = 0, the height the ray test
    // expects.
    ground->AddComponent<BoxCollider>()->set_size({40, 1, 40});
  }
  ~PhysicsLuaTest() override { Screen::ResetToDefaults(); }
  // lua_tonumber gives 0 for a value that is not a number, so a global the script did not set
  // reads as 0. The pop keeps the Lua stack balanced.
  double Number(const char* global) {
    lua_getglobal(env.State(), global);
    const double v = lua_tonumber(env.State(), -1);
    lua_pop(env.State(), 1);
    return v;
  }
  // Booleans are tested first because lua_tostring returns null for them. The string is copied
  // before the pop, since Lua guarantees the pointer only while the value is on the stack. Nil
  // comes back as "(nil)".
  std::string Text(const char* global) {
    lua_getglobal(env.State(), global);
    std::string out = "(nil)";
    if (lua_isboolean(env.State(), -1)) {
      out = lua_toboolean(env.State(), -1) ? "true" : "false";
    } else if (const char* s = lua_tostring(env.State(), -1)) {
      out = s;
    }
    lua_pop(env.State(), 1);
    return out;
  }
  Runtime runtime;
};

TEST_F(PhysicsLuaTest, ARayFromTheCameraThroughTheScreenCentreHitsTheGround) {
  Run(R"(
    local cam = Camera.main
    local ray = cam:ScreenPointToRay(Vector3(Screen.width / 2, Screen.height / 2, 0))
    local ok, hit = Physics.Raycast(ray, 100, LayerMask.GetMask('Ground'))
    hitOk = ok
    hitName = hit.collider.sceneObject.name
    hitY = hit.point.y
    hitDistance = hit.distance
    local screen = cam:WorldToScreenPoint(hit.point)
    screenX, screenY = screen.x, screen.y
    -- Nothing on the default layer only along that ray but the ground itself; a mask of
    -- another layer finds nothing.
    missOk = Physics.Raycast(ray, 100, LayerMask.GetMask('Water'))
    behindOk = Physics.Raycast(ray.origin, -ray.direction)
  )");
  EXPECT_EQ("true", Text("hitOk"));
  EXPECT_EQ("Ground", Text("hitName"));
  EXPECT_NEAR(0.0, Number("hitY"), 1e-3);
  // From (10, 10, -10) along (-1, -1, 1)/sqrt3 down to y = 0: 10 * sqrt3 from the eye, less
  // the near plane the ray starts on.
  EXPECT_NEAR(10.0 * std::sqrt(3.0) - 0.3, Number("hitDistance"), 1e-2);
  // Projecting the hit point back must return the pixel the ray was made from: half of 1920 by
  // 1080.
  EXPECT_NEAR(960.0, Number("screenX"), 0.05);
  EXPECT_NEAR(540.0, Number("screenY"), 0.05);
  EXPECT_EQ("false", Text("missOk"));
  EXPECT_EQ("false", Text("behindOk"));
}

TEST_F(PhysicsLuaTest, HitsIntoTheScriptsTableAndBoxCasts) {
  for (int i = 0; i < 12; ++i) {
    SceneObject* o = SceneObject::Create(("b" + std::to_string(i)).c_str());
    // Centres at z = 2, 4 ... 24 give near faces at 1.5, 3.5 ... 23.5, all on the script's ray.
    o->transform().set_position({0, 5, 2.0f + 2.0f * i});
    o->AddComponent<BoxCollider>();
  }
  Run(R"(
    local slots = {}
    for i = 1, 10 do slots[i] = RaycastHit() end
    local ray = Ray(Vector3(0, 5, 0), Vector3.forward)
    count = Physics.RaycastNonAlloc(ray, slots)
    first, last = slots[1].collider.sceneObject.name, slots[10].collider.sceneObject.name
    all = #Physics.RaycastAll(ray)
    none = Physics.RaycastNonAlloc(ray, nil)
    local plates = Physics.BoxCastAll(Vector3(0, 5, 0), Vector3(0.4, 0.4, 0), Vector3.forward, Quaternion.identity, 5)
    plateCount = #plates
    plateFirst = plates[1].collider.sceneObject.name
    triggersIgnored = #Physics.RaycastAll(ray, 100, Physics.DefaultRaycastLayers, QueryTriggerInteraction.Ignore)
  )");
  EXPECT_EQ(10, Number("count"));
  EXPECT_EQ("b0", Text("first"));
  EXPECT_EQ("b9", Text("last"));
  EXPECT_EQ(12, Number("all"));
  EXPECT_EQ(0, Number("none"));
  // The flat plate travels 5 units; the face of b2 at 5.5 is out of its reach.
  EXPECT_EQ(2, Number("plateCount"));  // b0 at 1.5, b1 at 3.5
  EXPECT_EQ("b0", Text("plateFirst"));
  EXPECT_EQ(12, Number("triggersIgnored"));
}

TEST_F(PhysicsLuaTest, BodiesAndTwoDimensionalPointTests) {
  SceneObject* crate = SceneObject::Create("Crate");
  crate->transform().set_position({0, 5, 0});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>();
  SceneObject* pad = SceneObject::Create("Pad");
  pad->transform().set_position({3, 3, 0});
  pad->AddComponent<CircleCollider2D>();
  // The impulse 2 must show in velocity without a step in between. The point (3.2, 3) is 0.2 from
  // the pad's centre, (4, 4) about 1.41. Asking for 'Collider' finds the BoxCollider through its
  // base type.
  Run(R"(
    local body = SceneObject.Find('Crate'):GetComponent('Rigidbody')
    body.useGravity = false
    body:AddForce(Vector3(0, 0, 2), ForceMode.Impulse)
    vz = body.velocity.z
    box = SceneObject.Find('Crate'):GetComponent('Collider').size.x
    padHit = Physics2D.OverlapPoint(Vector2(3.2, 3)).sceneObject.name
    padMiss = Physics2D.OverlapPoint(Vector2(4, 4)) == nil
    kinds = ForceMode.VelocityChange .. ',' .. RigidbodyType2D.Static .. ',' .. TouchPhase.Ended
  )");
  EXPECT_EQ(2, Number("vz"));
  EXPECT_EQ(1, Number("box"));
  EXPECT_EQ("Pad", Text("padHit"));
  EXPECT_EQ("true", Text("padMiss"));
  EXPECT_EQ("2,2,3", Text("kinds"));
}

TEST_F(PhysicsLuaTest, CameraMembersAndRefusals) {
  // 0/0 is NaN: the setter must refuse it, keep the old 60 and log the message checked below. The
  // origin lies on the view axis, while (100, 0, 0) is about 71 units to the side, far outside an
  // orthographic half height of 10.
  Run(R"(
    local cam = Camera.main
    cam.orthographic = true
    cam.orthographicSize = 10
    local p = cam:ViewportToWorldPoint(Vector3(0.5, 0.5, 5))
    back = cam:WorldToViewportPoint(p).z
    count = Camera.allCamerasCount
    cam.fieldOfView = 0/0
    fov = cam.fieldOfView
    local planes = GeometryUtility.CalculateFrustumPlanes(cam)
    seen = GeometryUtility.TestPlanesAABB(planes, Bounds(Vector3.zero, Vector3.one))
    unseen = GeometryUtility.TestPlanesAABB(planes, Bounds(Vector3(100, 0, 0), Vector3.one))
  )");
  EXPECT_NEAR(5.0, Number("back"), 1e-4);
  EXPECT_EQ(1, Number("count"));
  EXPECT_EQ(60, Number("fov"));
  EXPECT_TRUE(console.Contains("camera.fieldOfView assign attempt for 'Main Camera' is not valid."));
  EXPECT_EQ("true", Text("seen"));
  EXPECT_EQ("false", Text("unseen"));
}

}  // namespace
}  // namespace fv::platform
