// The movers as game scripts use them: a record read from JSON walked with a Lua callback, a
// bird record built field by field and flown, the Bezier toolkit and the refusals.

#include <gtest/gtest.h>

#include <string>

#include "engine/containers/script_containers_lua.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/assets/asset.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "tests/platform/lua/lua_test_fixture.h"
#include "world/movers/crow_fly.h"
#include "world/movers/movers.h"
#include "world/movers/npc_path_move.h"

namespace fv::CorvinaGame {
namespace {

using platform::SceneObject;

// Joins the Lua environment of the base fixture to a runtime whose frames last 0.25 s, so a script
// can start a mover and the C++ side can then step to the exact frame where its callback is due.
class MoversLua : public platform::test::LuaTest {
 protected:
  MoversLua() {
    BindScriptContainers(env);
    BindMovers(env);
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) runtime.Step();
  }
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 0.25}};
};

TEST_F(MoversLua, AWalkFromJsonCallsTheScriptBack) {
  auto* walker = SceneObject::Create("npc")->AddComponent<NpcPathMove>();
  env.SetGlobal("walker", walker);
  // LockX is absent from the JSON, so true is its default. The expected 5 s is 8 / 2 × 1.25.
  // Unreadable text gives nil, while an empty record raises a Lua error; that refused start comes
  // after the good one and must leave the walk and its callback in place, or done would never
  // reach 1.
  Run(R"(
    local cfg = CorvinaGame.BasicPathConfig.Deserialize(
      '{"WayPoints":[{"x":0,"y":0,"z":0},{"x":8,"y":0,"z":0}],"WayPointProgress":[0,1],"TotalDistance":8,"Speed":2}')
    assert(cfg.LockX == true and cfg.Speed == 2 and #cfg.WayPoints == 2 and cfg.WayPoints[2] == Vector3(8, 0, 0))
    done = 0
    walker:StartWithPath(cfg, function() done = done + 1 end, nil)
    assert(walker.TotalTime == 5)
    assert(CorvinaGame.BasicPathConfig.Deserialize('{oops') == nil)
    local ok, err = pcall(walker.StartWithPath, walker, CorvinaGame.BasicPathConfig(), nil, nil)
    assert(not ok and err:find('at least two points'), err)
  )");
  // 20 frames × 0.25 s are the whole 5 s. The callback belongs to the frame after the last move,
  // hence the separate step below.
  Step(20);
  EXPECT_EQ(env.GetGlobal<int>("done"), 0);
  Step(1);
  EXPECT_EQ(env.GetGlobal<int>("done"), 1);
  EXPECT_NEAR(walker->transform().position().x, 8.0f, 0.01f);
}

TEST_F(MoversLua, ABirdRecordBuiltFieldByFieldFlies) {
  std::string error;
  // The waits come from the clip lengths, so takeoff_slow needs a clip here but no state of its
  // own.
  auto* controller = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse(
      "Bird", R"({"clips": [{"name": "takeoff_slow", "length": 1}, {"name": "land", "length": 0.5}],
                  "layers": [{"states": [{"name": "rest", "clip": "land"}]}]})",
      error));
  ASSERT_TRUE(controller) << error;
  SceneObject* crow = SceneObject::Create("crow");
  crow->AddComponent<platform::Animator>()->set_runtimeAnimatorController(controller);
  env.SetGlobal("bird", crow->AddComponent<CrowFly>());
  // Built from defaults, then overwritten. SkipLookAt leaves out the turn, so the take-off starts
  // at once. Both refusals follow the good start: a basic record is turned down by a bird, and 9
  // is rejected on assignment, before it can reach a flight.
  Run(R"(
    local c = CorvinaGame.CrowPathConfig()
    assert(c.LockX == false and c.MaxAngle == 45 and c.TheFlyType == CorvinaGame.CrowPathConfig.FlyType.LongDistance)
    c.WayPoints = { Vector3(0, 2, 0), Vector3(8, 2, 0) }
    c.WayPointProgress = { 0, 1 }
    c.TotalDistance = 8
    c.Speed = 2
    c.SkipLookAt = true
    c.TheFlyType = CorvinaGame.CrowPathConfig.FlyType.ShortDistance
    landed = false
    bird:StartWithPath(c, function() landed = true end, nil)
    assert(bird.TotalTime == 5)
    local ok, err = pcall(bird.StartWithPath, bird, CorvinaGame.BasicPathConfig(), nil, nil)
    assert(not ok and err:find('not a CrowPathConfig'), err)
    ok, err = pcall(function() c.TheFlyType = 9 end)
    assert(not ok and err:find('not a fly type'), err)
  )");
  Step(2);   // take-off: 1 s / 2
  Step(21);  // 5 s of flight and the step after
  // The fallback is the failing value, so a global that was lost or has another type can't pass as
  // "not landed"; the check below uses the opposite fallback for the same reason.
  EXPECT_FALSE(env.GetGlobal<bool>("landed").value_or(true));
  Step(1);  // landing: 0.5 s / 2
  EXPECT_TRUE(env.GetGlobal<bool>("landed").value_or(false));
  EXPECT_NEAR(crow->transform().position().x, 8.0f, 0.05f);
}

TEST_F(MoversLua, BezierToolkit) {
  // A curve of degree n reads n + 1 points, so degree 3 over a list of two raises. Plain tables
  // and Vector3List are both accepted. The quadratic gives (2, 1, 0) at 0.5. The cubic's
  // derivative is (3, 0, 0), yet the tangent is expected with length 1.
  Run(R"(
    local B = CorvinaGame.BezierUtil
    local p = B.GetBezierPoint({ Vector3(0, 0, 0), Vector3(2, 2, 0), Vector3(4, 0, 0) }, 2, 0.5)
    assert(p == B.GetBezierPoint2(Vector3(0, 0, 0), Vector3(2, 2, 0), Vector3(4, 0, 0), 0.5))
    local list = Vector3List()
    list:AddItem(Vector3(0, 0, 0)); list:AddItem(Vector3(4, 0, 0))
    assert(B.GetBezierPoint(list, 1, 0.25) == Vector3(1, 0, 0))
    assert(not pcall(B.GetBezierPoint, list, 3, 0.5))
    assert(B():BezierTangent3(Vector3(0,0,0), Vector3(1,0,0), Vector3(2,0,0), Vector3(3,0,0), 0.5) == Vector3(1, 0, 0))
  )");
}

}  // namespace
}  // namespace fv::CorvinaGame
