// Animators and skeletons from scripts, as game scripts use them: a script fires a trigger
// and reads the state, cross-fades, sets parameters, swaps a clip through an override
// controller, and plays a skeleton animation with a start time and a completion handler.

#include <gtest/gtest.h>

#include <string>

#include "platform/animation/animator.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/ui/skeleton.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform {
namespace {

// No layer names a default state, and the tests count on "idle", the first one listed, being where
// play starts. The state "opening" differs in name from its clip "open", which is also its tag and
// the trigger's name, so a lookup by the wrong kind of name shows up. Nothing leads out of
// "opening", so it holds until a script moves on.
constexpr const char* kChest = R"({
  "parameters": [{"name": "open", "type": "trigger"}, {"name": "walk_speed", "type": "float", "default": 1}],
  "clips": [{"name": "idle", "loop": true, "length": 1}, {"name": "open", "length": 0.5}],
  "layers": [{"states": [{"name": "idle", "clip": "idle"}, {"name": "opening", "tag": "open", "clip": "open"}],
              "transitions": [{"from": "idle", "to": "opening", "conditions": [{"parameter": "open"}]}]}]
})";

class AnimationLuaTest : public test::LuaTest {
 protected:
  // Scripts reach both objects by name through SceneObject.Find, so "chest" and "hero" here must
  // match the names in the script text.
  AnimationLuaTest() {
    std::string error;
    controller = Asset::Adopt(RuntimeAnimatorController::Parse("Chest", kChest, error));
    SceneObject* chest = SceneObject::Create("chest");
    chest->AddComponent<Animator>()->set_runtimeAnimatorController(controller);
    SceneObject* hero = SceneObject::Create("hero");
    auto* spine = hero->AddComponent<SkeletonAnimation>();
    spine->set_skeletonData(SkeletonData({{"walk", 1.0f}, {"jump", 0.5f}}));
    spine->Initialize(true);
  }
  // Evaluates one Lua expression and gives back its text. The code is pasted inside tostring(...),
  // so a statement would not parse. The value travels through the global "result", and is copied
  // into a std::string before the pop, since Lua may free the string once it is off the stack.
  std::string Text(const char* code) {
    Run(std::string("result = tostring(") + code + ")");
    lua_getglobal(env.State(), "result");
    std::string out = lua_tostring(env.State(), -1);
    lua_pop(env.State(), 1);
    return out;
  }
  Runtime runtime;
  RuntimeAnimatorController* controller = nullptr;
};

TEST_F(AnimationLuaTest, AScriptFiresATriggerAndReadsTheState) {
  Run(R"(
    animator = SceneObject.Find("chest"):GetComponent("Animator")
    animator.cullingMode = AnimatorCullingMode.AlwaysAnimate
    animator:SetTrigger("open")
  )");
  // The first step takes the transition and enters "opening" at time 0; the second plays 0.125 s
  // of its 0.5 s clip, hence the normalized time of 0.25 below.
  runtime.Step(0.125);
  runtime.Step(0.125);
  EXPECT_EQ(Text("animator:GetCurrentAnimatorStateInfo(0):IsTag('open')"), "true");
  EXPECT_EQ(Text("animator:GetCurrentAnimatorStateInfo(0):IsName('opening')"), "true");
  EXPECT_EQ(Text("animator:GetCurrentAnimatorStateInfo(0).normalizedTime"), "0.25");
  EXPECT_EQ(Text("animator:GetCurrentAnimatorStateInfo(0).loop"), "false");
  EXPECT_EQ(Text("animator:HasState(0, Animator.StringToHash('idle'))"), "true");
  // Lua counts from 1, so parameters[1] is "open". Its type reaches scripts as a number, 9 for a
  // trigger.
  EXPECT_EQ(Text("animator.parameters[1].name .. animator.parameters[1].type"), "open9");
  EXPECT_EQ(Text("animator.parameterCount .. '/' .. animator.layerCount"), "2/1");

  Run(R"(
    animator:SetFloat("walk_speed", 2)
    animator:CrossFadeInFixedTime("idle", 0.25)
  )");
  // Half of the 0.25 s fade, so both states are still in play.
  runtime.Step(0.125);
  EXPECT_EQ(Text("animator:GetFloat('walk_speed')"), "2.0");
  EXPECT_EQ(Text("animator:IsInTransition(0)"), "true");
  EXPECT_EQ(Text("animator:GetNextAnimatorStateInfo(0):IsName('idle')"), "true");
  // At speed 0 the fade stands still too: at speed 1 the next step would have ended it.
  Run("animator.speed = 0");
  runtime.Step(0.125);
  EXPECT_EQ(Text("animator:IsInTransition(0)"), "true");
  Run("animator.speed = 1");
  runtime.Step(0.125);
  EXPECT_EQ(Text("animator:GetCurrentAnimatorStateInfo(0):IsName('idle')"), "true");

  // Swapping a clip by name through an override controller.
  Run(R"(
    local over = AnimatorOverrideController.New(animator.runtimeAnimatorController)
    local long = AnimationClip.New()
    long.length = 2
    over:Set("open", long)
    animator.runtimeAnimatorController = over
    animator:Play("opening", 0, 0)
    lengths = #over.animationClips .. ":" .. animator:GetCurrentAnimatorStateInfo(0).length
  )");
  // The override is keyed by the clip name "open", not by the state "opening" that plays it. The
  // clip count stays 2, and the length is the new clip's 2 s instead of 0.5 s.
  EXPECT_EQ(Text("lengths"), "2:2.0");
  // The override list read, changed and applied back, as the creature players copy overrides.
  Run(R"(
    local over = animator.runtimeAnimatorController
    local list = over:GetOverrides()
    listed = #list .. ":" .. list[1].Key.name .. ":" .. tostring(list[1].Value) .. ":" .. list[2].Value.length
    list[2].Value = nil
    over:ApplyOverrides(list)
  )");
  // The list has an entry for each clip in controller order, with a nil value where nothing is
  // replaced, as for "idle".
  EXPECT_EQ(Text("listed"), "2:idle:nil:2.0");
  // Applying nil for "open" brings the original clip back without a step or a new Play.
  EXPECT_EQ(Text("animator:GetCurrentAnimatorStateInfo(0).length"), "0.5");
  EXPECT_NE(Fail("animator.cullingMode = 5").find("cullingMode must be 0, 1 or 2"), std::string::npos);
}

TEST_F(AnimationLuaTest, AScriptPlaysASkeletonFromAStartTime) {
  Run(R"(
    spine = SceneObject.Find("hero"):GetComponent("Skeletal.SkeletonAnimation")
    done = 0
    local entry = spine.AnimationState:SetAnimation(0, "walk", false)
    entry.TrackTime = 0.5
    spine.AnimationState.Complete:Add(function(e) done = done + 1 end)
    spine.timeScale = 2
    spine.skeleton.A = 0.5
    spine:Update(0)
  )");
  // Update(0) moves no time, so the entry stays at 0.5 s and has not completed.
  EXPECT_EQ(Text("done"), "0");
  // Time scale 2 turns 0.25 s into 0.5 s, which takes the track from 0.5 s to the end of the 1 s
  // "walk" and completes it once.
  runtime.Step(0.25);
  EXPECT_EQ(Text("done"), "1");
  EXPECT_EQ(Text("spine.AnimationName"), "walk");
  EXPECT_EQ(Text("spine.skeleton.A"), "0.5");
  Run(R"(
    spine.loop = true
    spine.AnimationName = "jump"
    spine.skeleton:SetToSetupPose()
  )");
  // Assigning AnimationName put a new entry on track 0, and that entry took the loop flag set just
  // before.
  EXPECT_EQ(Text("spine.AnimationState:GetCurrent(0).Loop"), "true");
  EXPECT_EQ(Text("spine.AnimationState:GetCurrent(0).AnimationName"), "jump");
  // The world form is a renderer to scripts too: its box, its sorting, its visibility.
  Run(R"(
    spine.localBounds = Bounds(Vector3(0, 1, 0), Vector3(2, 2, 2))
    spine.sortingOrder = 4
  )");
  EXPECT_EQ(Text("spine.bounds.center.y"), "1.0");
  EXPECT_EQ(Text("spine.sortingOrder"), "4");
  EXPECT_EQ(Text("spine.isVisible"), "false");  // no camera drew it
}

}  // namespace
}  // namespace fv::platform
