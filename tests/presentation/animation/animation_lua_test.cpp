// The animation utilities and players as game scripts use them: triggers with a Lua
// callback and the caller's traceback, parameter setters, the grey look, a player's `Play`
// and `modelName`, and the skeleton controllers' callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/hub/logic_context.h"
#include "platform/animation/animator.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/animation/animation_registration.h"
#include "presentation/animation/dynamic_animator_ctrl.h"
#include "presentation/animation/skeleton_ctrls.h"
#include "tests/engine/engine_fixture.h"

namespace fv::test {
namespace {

using platform::SceneObject;

// The attack state carries a tag equal to its trigger's name and its clip does not loop. Nothing
// leads out of it, so a model that attacks stays there. The dynamic states have no transition into
// them, so no trigger reaches them.
constexpr const char* kHero = R"({
  "parameters": [{"name": "attack", "type": "trigger"}, {"name": "stage", "type": "int"},
                 {"name": "run", "type": "bool"}],
  "clips": [{"name": "idle", "loop": true, "length": 1}, {"name": "attack", "length": 0.5},
            {"name": "dynamic_0", "length": 1}, {"name": "dynamic_1", "length": 1}, {"name": "dynamic_2", "length": 1}],
  "layers": [{"states": [{"name": "idle", "clip": "idle"}, {"name": "attack", "tag": "attack", "clip": "attack"},
                         {"name": "dynamic_0", "clip": "dynamic_0"}, {"name": "dynamic_1", "clip": "dynamic_1"},
                         {"name": "dynamic_2", "clip": "dynamic_2"}],
              "transitions": [{"from": "idle", "to": "attack", "conditions": [{"parameter": "attack", "mode": "if"}]}]}]
})";

class AnimationLuaTest : public EngineFixture {
 protected:
  // The components are bound before the first script runs, because the last line already reads the
  // ZOvarov tables. A fatal failure here makes gtest skip the test body.
  void SetUp() override {
    EngineFixture::SetUp();
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    BindAnimationComponents(*env);
    std::string error;
    auto* controller = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("Hero", kHero, error));
    ASSERT_TRUE(controller) << error;
    hero = SceneObject::Create("hero");
    animator = hero->AddComponent<platform::Animator>();
    animator->set_runtimeAnimatorController(controller);
    env->SetGlobal("go", hero);
    Run("AnimatorExtension = ZOvarov.AnimatorExtension TweenExtension = ZOvarov.TweenExtension");
  }
  // Undoes SetUp in reverse: the Lua environment closes first, then the logic context goes, and
  // the base fixture comes last.
  void TearDown() override {
    env.reset();
    LogicContext::Instance()->Destroy();
    EngineFixture::TearDown();
  }
  // The assertion returns from this helper only. After a failing script the test body runs on, and
  // its later expectations may fail as a consequence.
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    ASSERT_TRUE(s.ok) << code << "\n" << s.ToString();
  }
  // A global without a value of type T reads as T{}, that is 0, false or an empty string.
  template <class T>
  T Get(const char* name) {
    return env->GetGlobal<T>(name).value_or(T{});
  }

  platform::ConsoleCapture console;
  std::unique_ptr<platform::LuaEnv> env;
  // Raw pointers that this fixture uses but never deletes.
  SceneObject* hero = nullptr;
  platform::Animator* animator = nullptr;
};

// The two callbacks add different amounts, so the sum tells which of them ran: the nil target adds
// 10 and the finished attack adds 1.
TEST_F(AnimationLuaTest, TriggersCallBackIntoTheScriptAndParametersAreSet) {
  Run(R"(
    called = 0
    AnimatorExtension.SetInt(go, "stage", 4)
    AnimatorExtension.SetBoolean(go, "run", true)
    AnimatorExtension.CallbackTrigger(go, "attack", function() called = called + 1 end, false, debug.traceback())
    length = AnimatorExtension.GetClipLength(go, "attack")
    missing = AnimatorExtension.GetClipLength(go, "nope")
    isIdle = AnimatorExtension.IsAnimatorStateName(go:GetComponent("Animator"), "idle", 0)
    AnimatorExtension.CallbackTrigger(nil, "attack", function() called = called + 10 end, false, debug.traceback())
  )");
  EXPECT_EQ(animator->GetInteger("stage"), 4);
  EXPECT_TRUE(animator->GetBool("run"));
  EXPECT_DOUBLE_EQ(Get<double>("length"), 0.5);
  EXPECT_DOUBLE_EQ(Get<double>("missing"), 0.0);
  EXPECT_TRUE(Get<bool>("isIdle"));
  EXPECT_EQ(Get<int>("called"), 10) << "a missing target calls back at once";
  EXPECT_TRUE(console.Contains("Target is NULL!\nstack traceback:"));
  // Four frames of 0.25 s make 1 s, enough for the 0.5 s attack clip, and the count goes from 10
  // to 11.
  Step(4);
  EXPECT_EQ(Get<int>("called"), 11);
  EXPECT_FALSE(animator->enabled()) << "a scene model's one-shot ends disabled";
}

TEST_F(AnimationLuaTest, TheGreyLookFromAScript) {
  SceneObject* screen = SceneObject::Create("screen");
  platform::RectTransform::Of(*screen);
  auto* image = screen->AddComponent<platform::Image>();
  env->SetGlobal("img", image);
  Run("TweenExtension.ScreenPlayGrey(img, Vector3(1, 1, 1), false)");
  Step(2);  // 0.5 s: past 0.35 s
  EXPECT_NEAR(image->color().r, 126.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(screen->transform().localScale().x, 0.8f, 1e-4f);
  // With true as the last argument the colour and scale are back at once: no frame is stepped
  // before the checks.
  Run("TweenExtension.ScreenPlayNormalSceneObject(img.sceneObject, Vector3(1, 1, 1), true)");
  EXPECT_NEAR(image->color().r, 1.0f, 1e-4f);
  EXPECT_NEAR(screen->transform().localScale().x, 1.0f, 1e-4f);
}

TEST_F(AnimationLuaTest, PlayersAndSkeletonControllersFromAScript) {
  auto* player = hero->AddComponent<DynamicAnimatorCtrl>();
  Step();
  env->SetGlobal("player", player);
  Run(R"(
    name = player.modelName
    player.modelName = "knight"
    again = player:Play("idle", 0, true)
  )");
  // Nothing in the test has set modelName before the script reads it. The value equals the scene
  // object's name, not the controller's, which is "Hero".
  EXPECT_EQ(Get<std::string>("name"), "hero");
  EXPECT_EQ(player->modelName, "knight");
  EXPECT_DOUBLE_EQ(Get<double>("again"), 1.0);

  SceneObject* chick = SceneObject::Create("chick");
  auto* spine = chick->AddComponent<platform::SkeletonAnimation>();
  spine->set_skeletonData(platform::SkeletonData({{"peck", 0.5f}}));
  spine->Initialize(true);
  auto* ctrl = chick->AddComponent<CorvinaGame::SkeletonAnimationCtrl>();
  Step();
  env->SetGlobal("ctrl", ctrl);
  Run(R"(
    done = 0
    ctrl:Play("peck", true, function() done = done + 1 end)
    ctrl:SetSortingOrder(3)
  )");
  // Eight frames are 2 s, four times the length of the 0.5 s clip, yet the callback must have run
  // only once.
  Step(8);
  EXPECT_EQ(Get<int>("done"), 1);
  EXPECT_EQ(spine->sortingOrder(), 3);
  Run(R"(
    ctrl:SetAnimation("peck", 0.25, function() done = done + 1 end)
    ctrl:SetTimeScale(1)
  )");
  // One 0.25 s frame is enough here because the script passed 0.25, although the clip itself lasts
  // 0.5 s. The counter still holds the 1 from the Play call, so it reaches 2.
  Step(1);
  EXPECT_EQ(Get<int>("done"), 2);
  Run(R"(ctrl:Play("nope", false))");  // reported, not raised
  EXPECT_TRUE(console.Contains("Animation not found: nope"));

  SceneObject* banner = SceneObject::Create("banner");
  auto* graphic = banner->AddComponent<platform::SkeletonGraphic>();
  graphic->set_skeletonData(platform::SkeletonData({{"wave", 0.25f}}));
  graphic->Initialize(true);
  // The global named banner holds the controller, not the scene object, so the script calls the
  // controller's methods on it directly.
  env->SetGlobal("banner", banner->AddComponent<CorvinaGame::SkeletonGraphicCtrl>());
  env->SetGlobal("cartoon", banner->AddComponent<CorvinaGame::CartoonCtrl>());
  Run(R"(
    waved = 0
    banner:SetAnimation("wave", function() waved = waved + 1 end)
    banner:SetTimeScale(1)
    loop = cartoon:IsLoop()
  )");
  // Two frames are 0.5 s, twice the length of the wave clip, and the callback has still run just
  // once.
  Step(2);
  EXPECT_EQ(Get<int>("waved"), 1);
  EXPECT_FALSE(Get<bool>("loop"));
}

}  // namespace
}  // namespace fv::test
