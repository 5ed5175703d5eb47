// The map camera on the virtual clock: focus durations, the bounds' midpoint, the damped
// glide, interrupted and chained moves, size notices, the path flight, refused input, and
// the manager from scripts.

#include "world/input/camera_move_logic_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/game_util.h"
#include "engine/containers/script_containers_lua.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "world/input/custom_input.h"
#include "world/input/world_input.h"

namespace fv::CorvinaGame {
namespace {

using platform::Camera;
using platform::SceneObject;
using platform::Vector3;

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  // Each axis is compared on its own. A NaN in either vector makes its comparison false, so it
  // ends in the failure branch and never passes as near.
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << a.ToString() << " expected " << b.ToString();
}

// The map camera looking down (-1, -1, 1), bound over the origin of a wide map, at 60 fps.
class CameraMoveTest : public ::testing::Test {
 protected:
  CameraMoveTest() {
    platform::Console::SetEcho(false);
    platform::Screen::ResetToDefaults();
    platform::Screen::SetResolution(1000, 1000);
    // The world camera is held statically, so one left by another test is cleared before this
    // fixture makes its own.
    GameUtil::set_WorldCamera(nullptr);
    SceneObject* o = SceneObject::Create("MapCamera");
    o->set_tag("MainCamera");
    o->transform().set_eulerAngles({35.26439f, -45, 0});
    cam = o->AddComponent<Camera>();
    cam->set_orthographic(true);
    cam->set_orthographicSize(5);
    mgr = CameraMoveLogicManager::Instance();
    mgr->InitializeMoveCameraVariable(cam, {0, 0, 0}, {-1000, 0, -1000}, {1000, 0, 1000});
    runtime.Step();
  }
  ~CameraMoveTest() override {
    mgr->Destroy();
    platform::Screen::ResetToDefaults();
  }
  Vector3 Position() const { return cam->transform().position(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }

  platform::ConsoleCapture console;
  // Declared ahead of the manager pointer and built before the constructor body, which creates the
  // camera object and steps this runtime.
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 1.0 / 60.0}};
  Camera* cam = nullptr;
  std::shared_ptr<CameraMoveLogicManager> mgr;
};

TEST_F(CameraMoveTest, BindingPlacesTheCameraOverTheLookPoint) {
  // The camera stays at height 40 and backs away from the look point against its view direction
  // (-1, -1, 1). From the origin that is 40 steps of (1, 1, -1), giving (40, 40, -40).
  EXPECT_TRUE(Near(Position(), {40, 40, -40}));
  mgr->InitializeMoveCameraVariable(cam, {3, 2, 1}, {-1000, 0, -1000}, {1000, 0, 1000});
  // From a look point at height 2 only 38 steps are left to reach height 40: (3 + 38, 2 + 38, 1 -
  // 38) = (41, 40, -37).
  EXPECT_TRUE(Near(Position(), {41, 40, -37}));
}

// The tween's length comes from the move and not from the 0.65 passed in. The rows without a size
// change fit 0.7 + 0.18 * distance: 10 units give 2.5 and 2 units give 1.06. A zoom over the whole
// range from 2 to 6 makes the 2-unit move last 2.5 as well.
TEST_F(CameraMoveTest, FocusDurations) {
  mgr->SetCameraMinMaxSize(2, 6);
  const struct {
    const char* what;
    float startSize;
    Vector3 look;
    float size;
    float duration;
  } rows[] = {
      {"10 units, no size change", 5, {10, 0, 0}, 5, 2.5f},
      {"2 units, size 2 to 6", 2, {2, 0, 0}, 6, 2.5f},
      {"2 units, no size change", 5, {2, 0, 0}, 5, 1.06f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Look point and size are put back before each row, so the distance is the length of row.look
    // and the size change starts from startSize.
    mgr->MoveCameraToLook2({0, 0, 0});
    mgr->SetCameraSize(row.startSize, false);
    int done = 0;
    mgr->MoveCameraToLook(row.look, true, 0.65f, row.size, [&done] { ++done; });
    EXPECT_NEAR(mgr->tweenMove.Duration(), row.duration, 1e-4f);
    EXPECT_EQ(done, 0);
    // Rounds the duration up to whole frames and adds one for the end: 1.06 s is 63.6 frames, so
    // 65 are run, and 2.5 s needs 151.
    Frames(static_cast<int>(std::ceil(row.duration * 60)) + 1);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Near(Position(), Vector3(40, 40, -40) + row.look));
    EXPECT_NEAR(mgr->GetCameraSize(), row.size, 1e-4f);
  }
  const std::vector<std::string> info = console.Messages(platform::LogType::Log);
  ASSERT_FALSE(info.empty());
  EXPECT_NE(info.front().find("#### newDuration is 2.5, distance 10, position (10.00, 0.00, 0.00)"), std::string::npos)
      << info.front();
  int jumped = 0;
  // With the second argument false there is no tween: the camera jumps and the callback runs
  // inside the call.
  mgr->MoveCameraToLook({1, 0, 1}, false, 0.65f, 5, [&jumped] { ++jumped; });
  EXPECT_EQ(jumped, 1);  // at once
  EXPECT_TRUE(Near(Position(), {41, 40, -39}));
}

TEST_F(CameraMoveTest, SizeArgumentsClampOrKeep) {
  mgr->SetCameraMinMaxSize(2, 4);
  mgr->MoveCameraToLook({0, 0, 0});
  EXPECT_EQ(mgr->GetCameraSize(), 4.0f);  // the default 5 clamped
  mgr->SetCameraSize(3, false);
  // A size of 0 means "keep the current one": it is not clamped up to the minimum of 2.
  mgr->MoveCameraToLook2({0, 0, 0}, 0, 0);
  EXPECT_EQ(mgr->GetCameraSize(), 3.0f);
  // Equal limits leave a size range of zero width. The duration must still be finite, and it
  // equals what the distance alone gives, 0.7 + 0.18 * 5 = 1.6.
  mgr->SetCameraMinMaxSize(3, 3);
  mgr->MoveCameraToLook({5, 0, 0}, true);
  EXPECT_NEAR(mgr->tweenMove.Duration(), 1.6f, 1e-4f);  // no size term beyond its base
}

TEST_F(CameraMoveTest, NarrowBoundsHoldTheMidpoint) {
  mgr->InitializeMoveCameraVariable(cam, {0, 0, 0}, {-1, 0, -1000}, {1, 0, 1000});
  // The clamp offset moves the limits inward. Here it is larger than the half width of 1, so the
  // lower limit on x passes the upper one and no valid range is left. The camera is then held at
  // their midpoint, 40, whatever the pan asks for.
  mgr->MoveCamera({5, 0, 0});
  EXPECT_NEAR(Position().x, 40.0f, 1e-3f);  // (lo + hi) / 2 on x
  mgr->MoveCamera({0, 0, 3});
  EXPECT_NEAR(Position().x, 40.0f, 1e-3f);
  EXPECT_NEAR(Position().z, -43.0f, 1e-3f);  // free on z
  // The condition the test rests on: with an offset of 1 or less the x limits would not cross.
  EXPECT_GT(mgr->clamp_offset.x, 1.0f);
}

TEST_F(CameraMoveTest, DampedPanGlidesFromTheCapForOneSecond) {
  const Vector3 start = Position();
  mgr->MoveCamera({10, 0, 0}, true);  // 600 units a second at this frame time: capped
  EXPECT_TRUE(Near(Position(), start));  // the call itself does not move
  // The tween is 3 s long but plays at three times the speed, so the glide takes 1 s of game time.
  // It is therefore still active after 59 frames and over after 61.
  EXPECT_NEAR(mgr->tweenRoam.Duration(), 3.0f, 1e-5f);
  EXPECT_NEAR(mgr->tweenRoam.timeScale(), 3.0f, 1e-5f);
  Frames(1);
  // A pan moves the camera against its delta, hence start minus position. The first frame is
  // already slightly damped, so its speed lies just below the cap of 150.
  const float firstSpeed = (start.x - Position().x) * 60.0f;
  EXPECT_GT(firstSpeed, 140.0f);
  EXPECT_LE(firstSpeed, 150.0f);
  Frames(58);
  EXPECT_TRUE(mgr->tweenRoam.IsActive());
  Frames(2);
  EXPECT_FALSE(mgr->tweenRoam.IsActive());
  const Vector3 stopped = Position();
  Frames(10);
  EXPECT_TRUE(Near(Position(), stopped));
  mgr->MoveCamera({0, 0, 0}, true);  // no glide for no movement
  EXPECT_FALSE(mgr->tweenRoam.IsActive());
}

TEST_F(CameraMoveTest, PanDuringAFocusMoveLandsOnTheFocusFirst) {
  int done = 0;
  mgr->MoveCameraToLook2({20, 0, 0}, 1.0f, 0, [&done] { ++done; });
  Frames(5);
  // The pan first completes the running move, which puts the camera at x 60 and fires its
  // callback, and then shifts it by 1 to 59. Panning from the half-way point would lose the focus
  // target.
  mgr->MoveCamera({1, 0, 0});
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(Near(Position(), {59, 40, -40}));
  EXPECT_FALSE(mgr->tweenMove.IsActive());
}

TEST_F(CameraMoveTest, MoveStartedFromACompletionCallbackCompletesToo) {
  int second = 0;
  // The callback starts a second move while the pan is completing the first. Both must be finished
  // before the pan applies, so the result is 60 - 1 = 59. If only the first were completed, the
  // second tween would still be running against the pan.
  mgr->MoveCameraToLook2({10, 0, 0}, 1.0f, 0, [this, &second] {
    mgr->MoveCameraToLook2({20, 0, 0}, 1.0f, 0, [&second] { ++second; });
  });
  mgr->MoveCamera({1, 0, 0});
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(Near(Position(), {59, 40, -40}));
  EXPECT_FALSE(mgr->tweenMove.IsActive());
  // A chain in which every completion starts another move is cut.
  int started = 0;
  // Captures itself by reference, so it has to outlive every move that can call it. StopMoveCamera
  // below ends the last one while it is still in scope.
  std::function<void()> again = [&] {
    ++started;
    mgr->MoveCameraToLook2({static_cast<float>(started), 0, 0}, 1.0f, 0, again);
  };
  mgr->MoveCameraToLook2({0, 0, 0}, 1.0f, 0, again);
  mgr->StopMoveCamera();
  // Completing moves in a loop would never end here, so the chain stops at the limit, leaves no
  // active tween and logs a single error.
  EXPECT_EQ(started, CameraMoveLogicManager::kMaxCallbackChain);
  EXPECT_FALSE(mgr->tweenMove.IsActive());
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 1u);
}

TEST_F(CameraMoveTest, ZoomAlwaysNotifiesSetSizeOnlyOnChange) {
  std::vector<float> heard;
  mgr->SetCameraSizeChangeCallback([&heard](float s) { heard.push_back(s); });
  // A factor of 1 leaves the size at 5 and is still reported. The SetCameraSize(5, true) that
  // follows changes nothing either and stays silent.
  mgr->ZoomCamera(1);
  mgr->SetCameraSize(5, true);
  mgr->SetCameraSize(4, true);
  mgr->ZoomCamera(2);     // 4 / 2 = 2
  mgr->ZoomCamera(0.1f);  // 20 clamped to 6
  // Zooming divides by the factor, so these would give an infinite, a negative or a zero size.
  // They are dropped without a notice.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity()}) mgr->ZoomCamera(bad);
  EXPECT_EQ(heard, (std::vector<float>{5, 4, 2, 6}));
}

TEST_F(CameraMoveTest, PathFlightRewritesTheListAndEndsThere) {
  Vector3List points;
  points.AddItem({0, 0, 0});
  points.AddItem({10, 0, 0});
  points.AddItem({10, 0, 10});
  int done = 0;
  mgr->MoveCameraAlongPath(points, 1.0f, [&done] { ++done; });
  // The caller's list is changed in place: each ground point is replaced by the camera position
  // that looks at it. Code that still needs the ground points must keep its own copy.
  EXPECT_TRUE(Near(points[0], {40, 40, -40}));
  EXPECT_TRUE(Near(points[1], {50, 40, -40}));
  EXPECT_TRUE(Near(points[2], {50, 40, -30}));
  Frames(62);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(Near(Position(), {50, 40, -30}));
}

TEST_F(CameraMoveTest, RefusedInputLeavesTheCameraAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vector3 before = Position();
  mgr->MoveCamera({nan, 0, 0});
  mgr->MoveCameraToLook({0, nan, 0});
  mgr->SetCameraSize(nan, false);
  EXPECT_TRUE(Near(Position(), before));
  EXPECT_EQ(mgr->GetCameraSize(), 5.0f);
  // One error for each of the three refused calls. They log and return, whereas a manager without
  // a camera throws.
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 3u);
  mgr->Destroy();
  // The new instance has no camera bound until InitializeMoveCameraVariable is called. Storing it
  // in mgr also lets the fixture's destructor destroy the current instance.
  mgr = CameraMoveLogicManager::Instance();
  EXPECT_THROW(mgr->MoveCamera({1, 0, 0}), MissingObjectError);
  EXPECT_TRUE(Near(Position(), before));
}

TEST_F(CameraMoveTest, DestroyedCameraEndsTheTweens) {
  mgr->MoveCameraToLook2({20, 0, 0}, 1.0f, 0);
  // From here on only the tween is checked; cam and Position() are not used again, since their
  // object is gone.
  platform::Object::DestroyImmediate(&cam->sceneObject());
  Frames(3);
  EXPECT_FALSE(mgr->tweenMove.IsActive());
}

TEST_F(CameraMoveTest, ScriptsMoveTheCamera) {
  platform::LuaEnv env;
  // Needed for the script's Vector3List, which the world input binding is not relied on to
  // provide.
  BindScriptContainers(env);
  BindWorldInput(env);
  env.SetGlobal("mapCamera", cam);
  const platform::LuaStatus s = env.DoString(R"(
    local cm = CorvinaGame.CameraMoveLogicManager.Instance
    local cam = mapCamera
    cm:InitializeMoveCameraVariable(cam, Vector3(0, 0, 0), Vector3(-100, 0, -100), Vector3(100, 0, 100))
    cm:SetCameraMinMaxSize(2, 6)
    sizes = {}
    cm:SetCameraSizeChangeCallback(function(s) sizes[#sizes + 1] = s end)
    jumped = false
    cm:MoveCameraToLook(Vector3(5, 0, 0), false, 0.65, 3, function() jumped = true end)
    x = cam.transform.position.x
    cm:ZoomCamera(1.5)
    local path = Vector3List()
    path:AddItem(1, 0, 0)
    cm:MoveCameraAlongPath(path, 1, function() end)
    pathY = path:GetItem(0).y
    minX = cm.Min.x
    local ok, err = pcall(function() cm:MoveCameraAlongPath(nil, 1, nil) end)
    nilList = err
  )", "=map");
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_TRUE(env.GetGlobal<bool>("jumped").value_or(false));
  EXPECT_NEAR(env.GetGlobal<double>("x").value_or(0), 45.0, 1e-3);
  // The jump changes the size from 5 to 3 and reports it, then the zoom by 1.5 gives 3 / 1.5 = 2.
  EXPECT_EQ(env.GetGlobal<std::vector<double>>("sizes").value_or(std::vector<double>{}), (std::vector<double>{3, 2}));
  EXPECT_EQ(env.GetGlobal<double>("pathY").value_or(0), 40.0);
  // Min is kept as a limit for the camera and not for the look point: the map's -100, moved inward
  // by the clamp offset, plus the camera's standing offset of 40 on x.
  EXPECT_NEAR(env.GetGlobal<double>("minX").value_or(0), -100 + mgr->clamp_offset.x + 40, 1e-3);
  EXPECT_NE(env.GetGlobal<std::string>("nilList").value_or(std::string{}).find("nil"), std::string::npos);
}

}  // namespace
}  // namespace fv::CorvinaGame
