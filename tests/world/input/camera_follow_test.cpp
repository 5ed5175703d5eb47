// The camera follower over a moving and then destroyed object, its size notices, the free
// camera's movement and turns, and both from scripts.

#include "world/input/camera_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "world/input/camera_move_logic_manager.h"
#include "world/input/world_input.h"

namespace fv::CorvinaGame {
namespace {

using platform::Input;
using platform::SceneObject;
using platform::Vector3;

// Runs the follower against the real camera manager, and the free camera on its own object, both
// on a fixed clock of 1/60 s a frame. The follower's effect is read from the map camera, not from
// the object that carries the follower. With the look point at the origin that camera stands at
// (40, 40, -40), and the x and z of the focus add to this. The destructor body runs before the
// members go, so the manager is destroyed while the runtime still exists.
class CameraFollowTest : public ::testing::Test {
 protected:
  CameraFollowTest() {
    platform::Console::SetEcho(false);
    Input::Reset();
    platform::Screen::SetResolution(1000, 1000);
    SceneObject* o = SceneObject::Create("MapCamera");
    o->set_tag("MainCamera");
    o->transform().set_eulerAngles({35.26439f, -45, 0});
    cam = o->AddComponent<platform::Camera>();
    cam->set_orthographic(true);
    mgr = CameraMoveLogicManager::Instance();
    mgr->InitializeMoveCameraVariable(cam, {0, 0, 0}, {-1000, 0, -1000}, {1000, 0, 1000});
  }
  ~CameraFollowTest() override {
    mgr->Destroy();
    Input::Reset();
    platform::Screen::ResetToDefaults();
  }
  Vector3 CameraPosition() const { return cam->transform().position(); }

  platform::ConsoleCapture console;
  // Members are built before the constructor body runs, so the runtime is already there when the
  // body creates scene objects.
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 1.0 / 60.0}};
  platform::Camera* cam = nullptr;
  std::shared_ptr<CameraMoveLogicManager> mgr;
};

TEST_F(CameraFollowTest, FollowsUntilTheFocusIsDestroyedAndKeepsTheDeadReference) {
  std::vector<float> sizes;
  mgr->SetCameraSizeChangeCallback([&sizes](float s) { sizes.push_back(s); });
  SceneObject* walker = SceneObject::Create("Walker");
  auto* follow = SceneObject::Create("Follower")->AddComponent<CameraFollow>();
  follow->SetFocusOnSceneObject(walker, 10);  // beyond the range: 6 every frame
  runtime.Step();
  EXPECT_NEAR(CameraPosition().x, 40.0f, 1e-3f);
  walker->transform().set_position({3, 0, 2});
  runtime.Step();
  EXPECT_NEAR(CameraPosition().x, 43.0f, 1e-3f);
  EXPECT_NEAR(CameraPosition().z, -38.0f, 1e-3f);
  EXPECT_EQ(sizes, (std::vector<float>{6}));  // only the frame it changed
  platform::Object::DestroyImmediate(walker);
  // A pan of 5 takes the camera from x 43 to 38. A follower that still pulled would bring it back
  // to 43 in the next frames, so the pan makes the difference visible.
  mgr->MoveCamera({5, 0, 0});
  const Vector3 left = CameraPosition();
  runtime.Step();
  runtime.Step();
  EXPECT_NEAR(CameraPosition().x, left.x, 1e-4f);  // no longer pulled back
  // The focus tells "set, but its object is gone" from "never set": WasSet stays true while Get
  // gives null, and only StopFocus clears the first.
  EXPECT_TRUE(follow->focus.WasSet());
  EXPECT_EQ(follow->focus.Get(), nullptr);
  follow->StopFocus();
  EXPECT_FALSE(follow->focus.WasSet());
}

TEST_F(CameraFollowTest, FreeCameraMovesAtAxisSpeedAndTurnsWithQAndE) {
  SceneObject* o = SceneObject::Create("Free");
  o->transform().set_position({5, 7, 5});
  auto* move = o->AddComponent<CameraMove>();
  // The height goes from 7 to 1 as soon as the component is added, before any frame has run.
  EXPECT_EQ(o->transform().position().y, 1.0f);
  Input::SetAxis("Horizontal", 1);
  Input::SetAxis("Vertical", 1);
  runtime.Step();  // the first frame latches the axes
  const Vector3 start = o->transform().position();
  for (int i = 0; i < 60; ++i) runtime.Step();
  // 60 frames of 1/60 s with both axes fully held cover 1 unit in total, measured along the
  // diagonal.
  EXPECT_NEAR(Vector3::Distance(start, o->transform().position()), 1.0f, 1e-3f);
  Input::SetAxis("Horizontal", 0);
  Input::SetAxis("Vertical", 0);
  const struct {
    const char* what;
    bool q, e;
    float degrees;  // over 30 frames (half a second)
  } rows[] = {{"Q turns left", true, false, -15}, {"E turns right", false, true, 15}, {"both cancel", true, true, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts at 90 degrees, so the results 75 and 105 stay clear of the wrap at 0. The
    // rate is 15 degrees in half a second, or 30 a second.
    o->transform().set_eulerAngles({0, 90, 0});
    if (row.q) Input::QueueKeyDown(platform::KeyCode::Q);
    if (row.e) Input::QueueKeyDown(platform::KeyCode::E);
    for (int i = 0; i < 30; ++i) runtime.Step();
    EXPECT_NEAR(o->transform().eulerAngles().y, 90 + row.degrees, 0.05f);
    // The flags mirror the held keys and not the net turn: with Q and E together both are true
    // although the angle stays at 90. One queued key down is enough for all 30 frames.
    EXPECT_EQ(move->rotLeft, row.q);
    EXPECT_EQ(move->rotRight, row.e);
    if (row.q) Input::QueueKeyUp(platform::KeyCode::Q);
    if (row.e) Input::QueueKeyUp(platform::KeyCode::E);
    runtime.Step();
    EXPECT_FALSE(move->rotLeft);
    EXPECT_FALSE(move->rotRight);
  }
}

TEST_F(CameraFollowTest, ScriptsStartAndStopTheFollowing) {
  SceneObject* walker = SceneObject::Create("Walker");
  walker->transform().set_position({2, 0, 0});
  auto* follow = SceneObject::Create("Follower")->AddComponent<CameraFollow>();
  platform::LuaEnv env;
  BindWorldInput(env);
  env.SetGlobal("follow", follow);
  env.SetGlobal("walker", walker);
  const platform::LuaStatus s = env.DoString(R"(
    follow:SetFocusOnTransform(walker.transform, 3)
    size = follow.camSize
  )", "=map");
  ASSERT_TRUE(s.ok) << s.ToString();
  runtime.Step();
  // The walker stands at x 2, so the camera belongs at 40 + 2. The check follows a Step because
  // the follower works once a frame.
  EXPECT_NEAR(CameraPosition().x, 42.0f, 1e-3f);
  ASSERT_TRUE(env.DoString("follow:StopFocus(); gone = follow.focus == nil", "=map").ok);
  EXPECT_TRUE(env.GetGlobal<bool>("gone").value_or(false));
  EXPECT_EQ(env.GetGlobal<double>("size").value_or(0), 3.0);
}

}  // namespace
}  // namespace fv::CorvinaGame
