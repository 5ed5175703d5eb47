// The pointer record: the world delta's zero rule, the ground projection, the hit order and
// the chosen hit, Reset, camera resolution, refused calls, and the record from scripts.

#include "world/input/custom_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/layer_mask.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "world/input/world_input.h"

namespace fv::CorvinaGame {
namespace {

using platform::BoxCollider;
using platform::Camera;
using platform::Input;
using platform::LayerMask;
using platform::Object;
using platform::Ray;
using platform::RaycastHit;
using platform::SceneObject;
using platform::Screen;
using platform::Vector2;
using platform::Vector3;

// Two layers are enough to exercise the record's hit rules: colliders on the one named "ground"
// are sorted and chosen differently from the rest. The tests place boxes under a camera that looks
// straight down, set the two screen positions of a record and call Check, which works out the
// world data and the hits from them. Results are then read through the chosen hit, the sorted hit
// list and the world delta. The fixture creates no camera of its own, so that tests can also run a
// record without one.
constexpr int kGround = 8;
constexpr int kBuild = 9;

// Gives "none" for an empty hit as well as for one whose collider has been destroyed, so comparing
// names never dereferences null.
std::string NameOf(const RaycastHit& h) { return h.collider() ? h.collider()->sceneObject().name() : "none"; }

// A 100 x 100 screen; a camera looking straight down from (0, 50, 0) that shows 20 units
// across, so the screen centre is above the origin.
class CustomInputTest : public ::testing::Test {
 protected:
  CustomInputTest() {
    platform::Console::SetEcho(false);
    Input::Reset();
    platform::Physics::ResetToDefaults();
    Screen::ResetToDefaults();
    Screen::SetResolution(100, 100);
    LayerMask::SetLayerName(kGround, "ground");
    LayerMask::SetLayerName(kBuild, "build");
  }
  ~CustomInputTest() override {
    // Input, the screen and the layer names are set through static calls and do not belong to the
    // runtime member, so they are put back by hand for the next test.
    Input::Reset();
    Screen::ResetToDefaults();
    LayerMask::SetLayerName(kGround, "");
    LayerMask::SetLayerName(kBuild, "");
  }
  static Camera* TopCamera(const Vector3& position = {0, 50, 0}) {
    SceneObject* o = SceneObject::Create("TopCamera");
    o->set_tag("MainCamera");
    o->transform().set_position(position);
    o->transform().set_eulerAngles({90, 0, 0});
    Camera* cam = o->AddComponent<Camera>();
    cam->set_orthographic(true);
    // The orthographic size is half the visible height. 10 therefore shows 20 units over 100
    // pixels, or 0.2 units a pixel, which the expected deltas are built on.
    cam->set_orthographicSize(10);
    return cam;
  }
  static SceneObject* Box(const std::string& name, const Vector3& position, const Vector3& size, int layer) {
    SceneObject* o = SceneObject::Create(name);
    o->set_layer(layer);
    o->transform().set_position(position);
    o->AddComponent<BoxCollider>()->set_size(size);
    return o;
  }
  // A record aimed at the screen centre, checked.
  static void AimAtCentre(CustomInput& in) {
    // Both positions are the same pixel, so the world delta is zero and only the hits matter. The
    // ray runs down through x 0, z 0, where Box users centre their boxes.
    in.orgScreenPos = {50, 50};
    in.mousePosition = {50, 50};
    in.Check();
  }

  platform::Runtime runtime;
};

TEST_F(CustomInputTest, SamePixelGivesExactlyZeroDeltaEvenAfterTheCameraMoved) {
  Camera* cam = TopCamera();
  CustomInput in;
  in.orgScreenPos = {50, 50};
  in.mousePosition = {60, 50};
  in.Check();
  EXPECT_NEAR(in.worldDelta().x, 2.0f, 1e-4f);  // 10 px of a 100 px, 20-unit view
  in.mousePosition = {50, 50};
  cam->transform().set_position({7, 50, -3});
  in.Check();
  // Compared exactly, not with a tolerance. Projecting the same pixel before and after the camera
  // moved would give a delta of about (7, 0, -3), so an unmoved pointer must not count as a drag.
  // The world position below does follow the camera.
  EXPECT_EQ(in.worldDelta(), Vector3::zero());
  EXPECT_NEAR(in.worldPosition().x, 7.0f, 1e-4f);
  EXPECT_NEAR(in.worldPosition().z, -3.0f, 1e-4f);
}

TEST_F(CustomInputTest, OnlyMovesBelowTheThresholdGiveTheZeroShortcut) {
  // The camera sits above the origin so that a hundred-thousandth of a pixel survives floats.
  TopCamera();
  // The limit is 1e-10 on the squared length, so 1e-5 pixels. Near 50 a float moves in steps of
  // about 3.8e-6: adding 1e-5 or 1.2e-5 lands three steps up at 1.14e-5, above the limit, while
  // 0.9e-5 lands two steps up at 7.6e-6, below it.
  const struct {
    float dx;
    bool zero;
  } cases[] = {{1.2e-5f, false}, {1e-5f, false}, {0.9e-5f, true}, {0.0f, true}};
  CustomInput in;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx);
    in.orgScreenPos = {50, 50};
    in.mousePosition = {50 + c.dx, 50};
    const Vector2 d = in.screenDelta();
    // Checks the rounding itself first, so a wrong step shows up here and not as a misleading
    // failure of Check.
    ASSERT_EQ(d.x * d.x + d.y * d.y < 1e-10f, c.zero) << "precondition on the float step";
    in.Check();
    if (c.zero) {
      EXPECT_EQ(in.worldDelta(), Vector3::zero());
    } else {
      EXPECT_NE(in.worldDelta().x, 0.0f);
    }
  }
}

TEST_F(CustomInputTest, RayPointOnAHorizontalPlane) {
  // The diagonal row goes from height 10 down to 2, so it travels 8 along x as well. A parallel
  // ray never meets the plane and gets its origin's x and z at the asked height. The last ray
  // points up, and its line is followed backwards by 10 to reach the plane.
  const struct {
    const char* what;
    Ray ray;
    float y;
    Vector3 expected;
  } cases[] = {
      {"down onto the ground", Ray({3, 10, 4}, {0, -1, 0}), 0, {3, 0, 4}},
      {"diagonal onto a raised plane", Ray({0, 10, 0}, {1, -1, 0}), 2, {8, 2, 0}},
      {"parallel keeps the origin at that height", Ray({1, 2, 3}, {1, 0, 0}), 5, {1, 5, 3}},
      {"a plane behind the origin is not refused", Ray({0, 10, 0}, {0, 1, 0}), 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Vector3 p = CustomInput::GetRayCastPoint(c.ray, c.y);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
  }
}

TEST_F(CustomInputTest, ChosenHitPrefersWhatStandsOnTheGround) {
  TopCamera();
  // The sorted list has ground first and then goes by distance. If its first entry is ground and a
  // second one follows, that second one is chosen, even when it lies below the ground or is ground
  // itself; otherwise the first is. With the camera at 50, the ground's top is 50 away, the
  // house's 46.5 and the cellar's 59.5, so distance alone would not give these results.
  const struct {
    const char* what;
    std::vector<std::pair<const char*, std::pair<float, int>>> boxes;  // name, (height, layer)
    const char* chosen;
    bool ground;
    std::vector<std::string> sorted;
  } cases[] = {
      {"ground only", {{"ground", {-0.5f, kGround}}}, "ground", true, {"ground"}},
      {"a house in front of the ground",
       {{"ground", {-0.5f, kGround}}, {"house", {3, kBuild}}}, "house", false, {"ground", "house"}},
      {"a house behind the ground",
       {{"ground", {-0.5f, kGround}}, {"cellar", {-10, kBuild}}}, "cellar", false, {"ground", "cellar"}},
      {"two ground colliders",
       {{"ground", {-0.5f, kGround}}, {"lower", {-6, kGround}}}, "lower", true, {"ground", "lower"}},
      {"no ground: the nearest",
       {{"roof", {8, kBuild}}, {"house", {3, kBuild}}}, "roof", false, {"roof", "house"}},
  };
  CustomInput in;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SceneObject*> made;
    for (const auto& [name, where] : c.boxes) made.push_back(Box(name, {0, where.first, 0}, {40, 1, 40}, where.second));
    AimAtCentre(in);
    EXPECT_EQ(NameOf(in.hit), c.chosen);
    EXPECT_EQ(in.IsHitGround(), c.ground);
    // Stops the case before the loop, because the record is shared by all cases and entries past
    // the count may be left from an earlier one.
    ASSERT_EQ(in.GetHitCount(), static_cast<int>(c.sorted.size()));
    for (std::size_t i = 0; i < c.sorted.size(); ++i) EXPECT_EQ(NameOf(in.GetHitInfo(static_cast<int>(i))), c.sorted[i]);
    // Removes this case's boxes at once, or the next case's ray would hit them too.
    for (SceneObject* o : made) Object::DestroyImmediate(o);
  }
}

TEST_F(CustomInputTest, MissingEverythingKeepsLastFramesHits) {
  TopCamera();
  SceneObject* ground = Box("ground", {0, -0.5f, 0}, {40, 1, 40}, kGround);
  SceneObject* house = Box("house", {0, 3, 0}, {40, 1, 40}, kBuild);
  CustomInput in;
  AimAtCentre(in);
  ASSERT_EQ(in.GetHitCount(), 2);
  Object::DestroyImmediate(house);
  Object::DestroyImmediate(ground);
  AimAtCentre(in);
  EXPECT_EQ(in.GetHitCount(), 0);
  EXPECT_EQ(in.hit.collider(), nullptr);
  EXPECT_FALSE(in.IsHitGround());
  // The stale entries are still there (their colliders are gone, their distances are not).
  EXPECT_GT(in.GetHitInfo(0).distance, 0.0f);
  EXPECT_GT(in.GetHitInfo(1).distance, 0.0f);
}

TEST_F(CustomInputTest, MoreThanTenHitsReportTen) {
  TopCamera();
  // The slabs go down in steps of 3 from y 20 to -13, so their number is also their order from the
  // camera. The ray crosses all 12, and the two farthest, slab10 and slab11, are the ones left
  // out.
  for (int i = 0; i < 12; ++i) Box("slab" + std::to_string(i), {0, 20.0f - 3.0f * static_cast<float>(i), 0}, {40, 1, 40}, kBuild);
  CustomInput in;
  AimAtCentre(in);
  EXPECT_EQ(in.GetHitCount(), 10);
  EXPECT_EQ(NameOf(in.hit), "slab0");
  EXPECT_EQ(NameOf(in.GetHitInfo(9)), "slab9");
}

TEST_F(CustomInputTest, SorterPutsGroundFirstThenNearer) {
  SceneObject* g1 = Box("g1", {0, 0, 0}, Vector3::one(), kGround);
  SceneObject* b1 = Box("b1", {5, 0, 0}, Vector3::one(), kBuild);
  // Builds a hit by hand with a distance of its own choosing, so the boxes' positions play no part
  // in the comparison.
  auto hitOn = [](SceneObject* o, float distance) {
    RaycastHit h;
    h.colliderRef = o->GetComponent<BoxCollider>();
    h.distance = distance;
    return h;
  };
  RaycastHitSorter sorter;
  const struct {
    const char* what;
    RaycastHit x, y;
    int expected;
  } cases[] = {
      {"ground before a nearer house", hitOn(g1, 9), hitOn(b1, 1), -1},
      {"house after a farther ground", hitOn(b1, 1), hitOn(g1, 9), 1},
      {"nearer house first", hitOn(b1, 1), hitOn(b1, 2), -1},
      {"farther ground last", hitOn(g1, 3), hitOn(g1, 2), 1},
      {"equal", hitOn(b1, 2), hitOn(b1, 2), 0},
      {"an empty hit is not ground", RaycastHit{}, hitOn(g1, 5), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sorter.Compare(c.x, c.y), c.expected);
  }
}

TEST_F(CustomInputTest, ResetStartsAFrameAndKeepsTheWorldData) {
  TopCamera();
  CustomInput in;
  in.orgScreenPos = {50, 50};
  in.mousePosition = {60, 50};
  in.Check();
  const Vector3 delta = in.worldDelta();
  in.progress = 0.5f;
  in.scale = 2.0f;
  in.press = in.drag = true;
  Input::SetMousePosition({30, 40, 0});
  Input::QueueMouseButtonDown(0);
  // Queued events and button states become readable only once they are latched. No runtime step
  // runs here, so the test latches by hand before each Reset.
  Input::Latch();
  // The start position comes from the argument, while the pointer position and the down and up
  // flags are read from Input. Scale goes back to 1, its neutral value, and not to 0 like
  // progress.
  in.Reset({10, 20});
  EXPECT_EQ(in.orgScreenPos, Vector2(10, 20));
  EXPECT_EQ(in.mousePosition, Vector2(30, 40));
  EXPECT_TRUE(in.down);
  EXPECT_FALSE(in.up);
  EXPECT_FALSE(in.press);
  EXPECT_FALSE(in.drag);
  EXPECT_EQ(in.progress, 0.0f);
  EXPECT_EQ(in.scale, 1.0f);
  // The world delta belongs to the last Check and survives Reset, so until the next Check it still
  // describes the previous pointer positions.
  EXPECT_EQ(in.worldDelta(), delta);
  Input::QueueMouseButtonUp(0);
  Input::Latch();
  in.Reset({10, 20});
  EXPECT_FALSE(in.down);
  EXPECT_TRUE(in.up);
}

TEST_F(CustomInputTest, CameraFallsBackToTheMainThenTheFirstEnabledOne) {
  CustomInput in;
  EXPECT_EQ(in.camera(), nullptr);
  SceneObject* plain = SceneObject::Create("Plain");
  Camera* first = plain->AddComponent<Camera>();
  EXPECT_EQ(in.camera(), first);
  Camera* main = TopCamera();
  // The camera found first is stored, so a main camera that appears later does not replace it.
  // Only its destruction, or setting null, makes the record search again.
  EXPECT_EQ(in.camera(), first);  // stored while it lives
  Object::DestroyImmediate(plain);
  EXPECT_EQ(in.camera(), main);
  in.set_camera(nullptr);
  EXPECT_EQ(in.camera(), main);
}

TEST_F(CustomInputTest, RefusedCallsLeaveTheRecordAsItWas) {
  CustomInput in;
  in.orgScreenPos = {10, 10};
  in.mousePosition = {20, 20};
  // There is no camera in the scene yet, so the call throws before it has written a delta or any
  // hits.
  EXPECT_THROW(in.Check(), MissingObjectError);
  EXPECT_EQ(in.worldDelta(), Vector3::zero());
  EXPECT_EQ(in.GetHitCount(), 0);
  for (int bad : {-1, 10}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)in.GetHitInfo(bad), std::out_of_range);
  }
  // Slot 9 is readable although the count is 0, since the range is that of the fixed buffer.
  EXPECT_NO_THROW((void)in.GetHitInfo(9));
}

TEST_F(CustomInputTest, ScriptsDriveTheRecordThroughTheBinding) {
  TopCamera();
  Box("ground", {0, -0.5f, 0}, {40, 1, 40}, kGround);
  // Only 4 units wide: pixel 60 in the script is 2 units right of the centre, on the edge of this
  // house, and pixels farther right have only the ground below them.
  Box("house", {0, 3, 0}, {4, 1, 4}, kBuild);
  platform::LuaEnv env;
  BindWorldInput(env);
  const platform::LuaStatus s = env.DoString(R"(
    local rec = CorvinaGame.CustomInput.New()
    rec:Reset(Vector2(50, 50))
    rec.mousePosition = Vector2(60, 50)
    rec:Check()
    hitName = rec.hit.collider.sceneObject.name
    onGround = rec:IsHitGround()
    count = rec:GetHitCount()
    dx = rec.worldDelta.x
    sdx = rec.screenDelta.x
    first = rec:GetHitInfo(0).collider.sceneObject.name
    flat = rec:GetRayCastPoint(Ray(Vector3(1, 2, 3), Vector3(1, 0, 0)), 5).y
    local ok, err = pcall(function() return rec:GetHitInfo(10) end)
    rangeError = err
    local okNil, nilError = pcall(function() rec.camera = nil end)
    nilCamera = nilError
    cameraName = rec.camera.sceneObject.name
  )", "=test");
  // Stops here if the chunk failed, as its globals would then be missing and every check below
  // would fail on a default value.
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_EQ(env.GetGlobal<std::string>("hitName").value_or(std::string{}), "house");
  EXPECT_FALSE(env.GetGlobal<bool>("onGround").value_or(bool{}));
  EXPECT_EQ(env.GetGlobal<int>("count").value_or(int{}), 2);
  EXPECT_NEAR(env.GetGlobal<double>("dx").value_or(double{}), 2.0, 1e-4);
  EXPECT_EQ(env.GetGlobal<double>("sdx").value_or(double{}), 10.0);
  EXPECT_EQ(env.GetGlobal<std::string>("first").value_or(std::string{}), "ground");
  EXPECT_EQ(env.GetGlobal<double>("flat").value_or(double{}), 5.0);
  EXPECT_NE(env.GetGlobal<std::string>("rangeError").value_or(std::string{}).find("outside 0..9"), std::string::npos);
  EXPECT_EQ(env.GetGlobal<std::string>("cameraName").value_or(std::string{}), "TopCamera");
  // Scripts cannot clear the camera the way set_camera(nullptr) does in C++: assigning nil raises
  // an error, and the record goes on resolving TopCamera.
  EXPECT_NE(env.GetGlobal<std::string>("nilCamera").value_or(std::string{}).find("nil"), std::string::npos);
}

TEST_F(CustomInputTest, ScriptsHearWhichObjectIsMissing) {
  platform::LuaEnv env;
  BindWorldInput(env);
  const platform::LuaStatus s = env.DoString(R"(
    local rec = CorvinaGame.CustomInput.New()
    rec.orgScreenPos = Vector2(5, 5)
    local ok, err = pcall(function() rec:Check() end)
    missing = err
    x = rec.orgScreenPos.x
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  // The C++ exception arrives in the script as an ordinary error with its message, which pcall can
  // catch. The chunk goes on afterwards and reads the record's start position unchanged.
  EXPECT_NE(env.GetGlobal<std::string>("missing").value_or(std::string{}).find("no camera"), std::string::npos);
  EXPECT_EQ(env.GetGlobal<double>("x").value_or(double{}), 5.0);
}

}  // namespace
}  // namespace fv::CorvinaGame
