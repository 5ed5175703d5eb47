// The skeleton controllers on the virtual clock: one-shot finish callbacks, a still frame
// that goes on, the colour fade, sorting, controllers without their skeleton; the intro
// cartoon scripted over frames with a stand-in wipe; and the random reveal delay.

#include "presentation/animation/skeleton_ctrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/hub/logic_context.h"
#include "platform/core/console.h"
#include "platform/core/layer_mask.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/skeleton.h"
#include "presentation/effects/camera_effects.h"
#include "presentation/presentation_services.h"
#include "tests/engine/engine_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::CartoonCtrl;
using CorvinaGame::CartoonWipeHooks;
using CorvinaGame::SkeletonAnimationCtrl;
using CorvinaGame::SkeletonGraphicCtrl;
using platform::Color;
using platform::LogType;
using platform::SceneObject;
using platform::SkeletonAnimation;
using platform::SkeletonData;
using platform::SkeletonGraphic;

// The component is added empty and gets its data afterwards, so it has to be initialized again to
// build the skeleton. Tests call this before adding a controller, which looks for its skeleton as
// it wakes.
template <class S>
S* Skeleton(SceneObject* go, SkeletonData data) {
  auto* s = go->AddComponent<S>();
  s->set_skeletonData(std::move(data));
  s->Initialize(true);
  return s;
}

class SkeletonCtrlTest : public EngineFixture {
 protected:
  void TearDown() override {
    // The context is a singleton that outlasts a test. Without this the language set in one test
    // would choose the animation variants in the next.
    LogicContext::Instance()->Destroy();
    EngineFixture::TearDown();
  }
  platform::ConsoleCapture console;
};

// A looping animation ends once per pass, but the callback given to `Play` is for the first end
// only and is dropped after it.
TEST_F(SkeletonCtrlTest, PlayCallsBackOnceAcrossLoops) {
  SceneObject* go = SceneObject::Create("chick");
  auto* spine = Skeleton<SkeletonAnimation>(go, SkeletonData({{"idle", 1.0f}, {"peck", 0.5f}}));
  auto* ctrl = go->AddComponent<SkeletonAnimationCtrl>();
  EXPECT_FLOAT_EQ(spine->timeScale(), 0.0f) << "frozen until played";
  Step();
  int calls = 0;
  ctrl->Play("idle", true, [&] { ++calls; });
  EXPECT_FLOAT_EQ(spine->timeScale(), 1.0f);
  EXPECT_EQ(spine->skeleton().poseAnimation(), "idle") << "the pose is applied at once";
  // Twelve frames of 0.25 s are 3 s, three passes of the 1 s loop, so a callback that was kept
  // would have run three times.
  Step(4 * 3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(ctrl->onFinished);

  // A name the skeleton lacks is a line, not a failure of the script.
  console.Clear();
  // The name holds two kinds of format placeholder and must reach the log as it is, in a single
  // error line.
  ctrl->Play("{0}%s", false, nullptr);
  ASSERT_EQ(console.Messages(LogType::Error).size(), 1u);
  EXPECT_NE(console.Messages(LogType::Error)[0].find("{0}%s"), std::string::npos);
}

// `SetAnimation` poses the skeleton at the given time and sets the time scale to 0. The callback
// stays pending through the freeze and runs once the animation is let go and reaches its end.
TEST_F(SkeletonCtrlTest, SetAnimationHoldsThePoseUntilTimeScaleGoesOn) {
  SceneObject* go = SceneObject::Create("door");
  auto* spine = Skeleton<SkeletonAnimation>(go, SkeletonData({{"idle", 1.0f}, {"open", 1.0f}}));
  auto* ctrl = go->AddComponent<SkeletonAnimationCtrl>();
  Step();
  int calls = 0;
  ctrl->SetAnimation("open", 0.5f, [&] { ++calls; });
  EXPECT_EQ(spine->AnimationName(), "open");
  EXPECT_EQ(spine->skeleton().poseAnimation(), "open");
  EXPECT_FLOAT_EQ(spine->skeleton().poseTime(), 0.5f);
  EXPECT_FLOAT_EQ(spine->timeScale(), 0.0f);
  // Two seconds pass, twice the length of "open", so an animation that was still running would
  // have ended and called back.
  Step(8);
  EXPECT_FLOAT_EQ(spine->skeleton().poseTime(), 0.5f) << "a still frame";
  EXPECT_EQ(calls, 0);
  ctrl->SetTimeScale(1.0f);
  // One frame adds 0.25 s and gives 0.75; the next reaches 1.0, the end, and brings the callback.
  Step();
  EXPECT_FLOAT_EQ(spine->skeleton().poseTime(), 0.75f) << "goes on from 0.5 s";
  Step();
  EXPECT_EQ(calls, 1);

  // A Chinese player gets the "_zh" variant, at the same still frame.
  LogicContext::Instance()->set_Language("zh");
  // Both names are in the data, so the choice of "open_zh" follows from the language and not from
  // a missing "open".
  spine->set_skeletonData(SkeletonData({{"open", 1.0f}, {"open_zh", 1.0f}}));
  spine->Initialize(true);
  ctrl->SetAnimation("open", 0.25f, nullptr);
  EXPECT_EQ(spine->AnimationName(), "open_zh");
  EXPECT_FLOAT_EQ(spine->skeleton().poseTime(), 0.25f);
}

// Each step covers a tenth of what is left: 0 to 0.1, then 0.1 + 0.09 = 0.19, then 0.19 + 0.081 =
// 0.271. That alone would never arrive, so the last step sets the target itself.
TEST_F(SkeletonCtrlTest, AColourFadeEasesATenthPerFrameThenLands) {
  SceneObject* go = SceneObject::Create("glow");
  auto* spine = Skeleton<SkeletonAnimation>(go, SkeletonData({{"idle", 1.0f}}));
  auto material = std::make_shared<platform::Material>(platform::ShaderRegistry::Register("Test/Skeleton"));
  // Starting from zero makes the first red value exactly a tenth of the target's 1.
  material->SetColor("_Tint", Color(0, 0, 0, 0));
  spine->set_sharedMaterial(material);
  auto* ctrl = go->AddComponent<SkeletonAnimationCtrl>();
  const Color target(1, 0.5f, 0, 1);
  ctrl->SetMaterialColor("_Tint", target, 3);
  // The material is fetched anew at each reading, so the value comes from the one the renderer
  // uses at that moment.
  const auto tint = [&] { return spine->material()->GetColor("_Tint"); };
  // This sample is taken before any frame has run: `SetMaterialColor` makes the first step itself,
  // which is why a count of 3 already stands at 2.
  std::vector<float> reds{tint().r};
  std::vector<int> frames{ctrl->colorFrame};
  for (int i = 0; i < 3; ++i) {
    Step();
    reds.push_back(tint().r);
    frames.push_back(ctrl->colorFrame);
  }
  // 0.1, then 0.19 and 0.271 at the ends of two frames, then exactly the target.
  ASSERT_EQ(reds.size(), 4u);
  EXPECT_NEAR(reds[0], 0.1f, 1e-5f);
  EXPECT_NEAR(reds[1], 0.19f, 1e-5f);
  EXPECT_NEAR(reds[2], 0.271f, 1e-5f);
  EXPECT_FLOAT_EQ(reds[3], 1.0f);
  EXPECT_EQ(tint().g, 0.5f);
  // The count reaches 0 one frame before the target is set, so 0 alone does not mean that the fade
  // is over.
  EXPECT_EQ(frames, (std::vector<int>{2, 1, 0, 0}));
  EXPECT_EQ(material->GetColor("_Tint").r, 0.0f) << "the renderer's own material, not the shared one";

  // A count of 0 skips the fade, and the colour can be read back with no frame in between.
  ctrl->SetMaterialColor("_Tint", Color(0, 0, 0, 1), 0);
  EXPECT_EQ(tint().r, 0.0f) << "at once";
  ctrl->SetMaterialFloat("_Cut", 0.25f);
  EXPECT_FLOAT_EQ(ctrl->GetMaterialFloat("_Cut"), 0.25f);
}

// Each controller warns once as it is added. After that its calls do nothing and log nothing, so
// scripts may go on using it.
TEST_F(SkeletonCtrlTest, ControllersWithoutTheirSkeletonWarnOnceAndFetchTheRendererWhenNeeded) {
  console.Clear();
  SceneObject* go = SceneObject::Create("late");
  auto* ctrl = go->AddComponent<SkeletonAnimationCtrl>();
  auto* graphicCtrl = go->AddComponent<SkeletonGraphicCtrl>();
  auto* cartoon = go->AddComponent<CartoonCtrl>();
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 3u);
  ctrl->Play("idle", true, nullptr);
  ctrl->SetAnimation("idle", 0.5f, nullptr);
  graphicCtrl->SetAnimation("idle", nullptr);
  cartoon->Play(nullptr);
  // The step is not used up by a play without a skeleton, so the cartoon would still begin with
  // its first animation.
  EXPECT_EQ(cartoon->_idx, 0);
  EXPECT_FLOAT_EQ(ctrl->GetMaterialFloat("_Cut"), 0.0f);
  Step();
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 3u);

  // The renderer arrives later: sorting still reaches it.
  auto* spine = go->AddComponent<SkeletonAnimation>();
  // The controller found no renderer when it woke, so the setter has to look again at the time of
  // the call.
  ctrl->SetSortingOrder(7);
  ctrl->SetSortingLayer("SCENE_BG");
  EXPECT_EQ(spine->sortingOrder(), 7);
  EXPECT_EQ(spine->sortingLayerName(), "SCENE_BG");
}

// Unlike the callback of `SkeletonAnimationCtrl::Play`, the one set here stays in place and runs
// again for later animations, even those started on the skeleton directly.
TEST_F(SkeletonCtrlTest, TheGraphicControllerKeepsItsCallbackAndStartsFromTheSetupPose) {
  SceneObject* go = SceneObject::Create("banner");
  auto* graphic = Skeleton<SkeletonGraphic>(go, SkeletonData({{"idle", 1.0f}, {"wave", 0.5f}}));
  auto* ctrl = go->AddComponent<SkeletonGraphicCtrl>();
  graphic->AnimationState()->SetAnimation(0, "idle", true);
  // Half a second of "idle" moves the pose away from its start, so the time of 0 below shows that
  // "wave" does not carry on from there.
  Step(2);
  int calls = 0;
  ctrl->SetAnimation("wave", [&] { ++calls; });
  EXPECT_EQ(graphic->skeleton().poseAnimation(), "wave");
  EXPECT_FLOAT_EQ(graphic->skeleton().poseTime(), 0.0f);
  ctrl->SetTimeScale(0.5f);
  // At half speed three frames advance the animation by 0.375 s, short of its 0.5 s. Two more
  // bring it to 0.625 s, past the end.
  Step(3);
  EXPECT_EQ(calls, 0) << "half speed: 1 s";
  Step(2);
  EXPECT_EQ(calls, 1);
  graphic->AnimationState()->SetAnimation(0, "wave", false);
  // The time scale is still 0.5, so four frames are just enough for the 0.5 s animation.
  Step(4);
  EXPECT_EQ(calls, 2) << "still set";
}

// The copied controller must hold the copy's skeleton. A pointer carried over from the original
// would play the wrong one.
TEST_F(SkeletonCtrlTest, ACopiedControllerDrivesTheCopysSkeleton) {
  SceneObject* go = SceneObject::Create("chick");
  auto* spine = Skeleton<SkeletonAnimation>(go, SkeletonData({{"peck", 0.5f}}));
  go->AddComponent<SkeletonAnimationCtrl>();
  Step();
  SceneObject* copy = SceneObject::Instantiate(*go);
  auto* twin = copy->GetComponent<SkeletonAnimationCtrl>();
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->animation(), copy->GetComponent<SkeletonAnimation>());
  Step();
  int calls = 0;
  twin->Play("peck", false, [&] { ++calls; });
  // Two frames of 0.25 s are exactly the length of "peck".
  Step(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(spine->AnimationName(), "") << "the original did not play";
}

// The camera effects' dissolve wipe as the cartoon sees it: 1 s in, then back out and gone.
class StandInWipe : public platform::Component {
 public:
  // Progress from 0 to 1; `direction` is 1 on the way in and -1 on the way out.
  float time = 0;
  float direction = 1;
  platform::RenderTexture* target = nullptr;
  int reverts = 0;
  // Both ends are excluded, so a wipe that has just been added or has fully arrived does not count
  // as moving and does not block a play.
  bool InAnimation() const { return time > 0 && time < 1; }

 protected:
  void Update() override {
    time = std::clamp(time + direction * platform::Time::deltaTime(), 0.0f, 1.0f);
    // The test of the direction keeps a wipe that is still at 0 on its way in from removing
    // itself.
    if (direction < 0 && time <= 0) Destroy(this);
  }
};

class CartoonTest : public SkeletonCtrlTest {
 protected:
  void SetUp() override {
    SkeletonCtrlTest::SetUp();
    // The cartoon's off-screen objects go on the layer named "RT". As layer 8 it gives the camera
    // the culling mask 1 << 8 = 256 that is checked below.
    platform::LayerMask::SetLayerName(8, "RT");
    platform::Screen::SetResolution(1280, 720);
    CartoonCtrl::SetWipeHooks(CartoonWipeHooks{
        .add =
            [this](platform::RenderTexture* rt) -> platform::Component* {
              ++adds;
              auto* wipe = SceneObject::Create("MainCamera")->AddComponent<StandInWipe>();
              wipe->target = rt;
              return wipe;
            },
        .remove = [this] { ++removes; },
        .isInAnimation = [](platform::Component& w) { return static_cast<StandInWipe&>(w).InAnimation(); },
        .revert =
            [](platform::Component& w) {
              auto& wipe = static_cast<StandInWipe&>(w);
              ++wipe.reverts;
              // Going back starts from the far end, so at 0.25 s a frame the wipe is at 0 after
              // four frames and destroys itself.
              wipe.time = 1;
              wipe.direction = -1;
            },
    });
  }
  void TearDown() override {
    // The hooks hold `this`, so they are cleared before the fixture goes away. The layer name is
    // global too and is taken back for later tests.
    CartoonCtrl::SetWipeHooks({});
    platform::LayerMask::SetLayerName(8, "");
    SkeletonCtrlTest::TearDown();
  }
  CartoonCtrl* Cartoon(SceneObject* parent) {
    SceneObject* go = SceneObject::Create("cartoon");
    if (parent) go->SetParent(parent);
    // The three names are the cartoon's steps in order. The skeleton must be there before the
    // controller is added, which looks for it as it wakes.
    Skeleton<SkeletonGraphic>(go, SkeletonData({{"idle_1", 1.0f}, {"idle_1to2", 0.5f}, {"idle_2", 2.0f}}));
    return go->AddComponent<CartoonCtrl>();
  }
  static std::string Playing(const CartoonCtrl& c) {
    return c.GetComponent<SkeletonGraphic>()->AnimationName();
  }
  int adds = 0;
  int removes = 0;
};

// Four plays count: "idle_1", "idle_1to2", the wipe back with no animation of its own, then
// "idle_2". `_idx` moves only when an animation starts, so it is 2 throughout the wipe and 3 at
// the end.
TEST_F(CartoonTest, TheCartoonPlaysThroughItsStepsAndTearsDown) {
  SceneObject* intro = SceneObject::Create("Intro");
  CartoonCtrl* cartoon = Cartoon(intro);
  std::vector<std::string> finished;

  cartoon->Play([&] { finished.push_back("1"); });
  EXPECT_EQ(Playing(*cartoon), "idle_1");
  EXPECT_TRUE(cartoon->IsLoop());
  // The off-screen set.
  platform::Camera* camera = cartoon->camera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->sceneObject().name(), "CameraRT");
  EXPECT_TRUE(camera->orthographic());
  EXPECT_FLOAT_EQ(camera->depth(), -10.0f);
  EXPECT_EQ(camera->cullingMask(), 256);
  EXPECT_EQ(camera->backgroundColor(), Color(0, 0, 0, 1));
  platform::RenderTexture* rt = cartoon->renderTexture();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(camera->targetTexture(), rt);
  EXPECT_EQ(rt->width(), 1280);
  EXPECT_EQ(rt->height(), 720);
  EXPECT_EQ(rt->depth(), 0);
  platform::Canvas* canvas = cartoon->canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sceneObject().name(), "CanvasRT");
  EXPECT_EQ(canvas->renderMode(), platform::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->worldCamera(), camera);
  EXPECT_EQ(canvas->sortingLayerName(), "SCENE_BG");
  EXPECT_EQ(canvas->sceneObject().layer(), 8);
  EXPECT_EQ(intro->parent(), &canvas->sceneObject()) << "the cartoon's root moves under the canvas";
  EXPECT_EQ(cartoon->sceneObject().layer(), 8);
  ASSERT_EQ(adds, 1);
  auto* wipe = static_cast<StandInWipe*>(cartoon->effect());
  EXPECT_EQ(wipe->target, rt);

  // Five frames are 1.25 s: the 1 s loop has ended once, and the wipe has reached 1 and no longer
  // counts as moving.
  Step(5);
  EXPECT_EQ(finished, std::vector<std::string>{"1"});
  cartoon->Play([&] { finished.push_back("2"); });
  EXPECT_EQ(Playing(*cartoon), "idle_1to2");
  EXPECT_FALSE(cartoon->IsLoop());
  Step(3);
  EXPECT_EQ(finished, (std::vector<std::string>{"1", "2"}));

  // Third: the wipe is at its end, so it goes back; while it is under way plays do nothing.
  cartoon->Play([&] { finished.push_back("3"); });
  EXPECT_EQ(wipe->reverts, 1);
  // One frame takes the wipe from 1 to 0.75, strictly between its ends, so the next play is
  // ignored.
  Step();
  cartoon->Play([&] { finished.push_back("3b"); });
  EXPECT_EQ(wipe->reverts, 1);
  EXPECT_EQ(cartoon->_idx, 2);
  EXPECT_EQ(Playing(*cartoon), "idle_1to2");
  // Three more frames bring the wipe to 0, and the others leave time for it to be gone. Its
  // pointer `wipe` must not be used from here on.
  Step(5);
  EXPECT_EQ(cartoon->effect(), nullptr) << "the wipe removed itself";

  cartoon->Play([&] { finished.push_back("4"); });
  EXPECT_EQ(Playing(*cartoon), "idle_2");
  EXPECT_TRUE(cartoon->IsLoop());
  EXPECT_EQ(cartoon->renderTexture(), rt) << "built once";
  EXPECT_EQ(adds, 1);
  cartoon->Play([&] { finished.push_back("5"); });  // past the last animation: nothing
  EXPECT_EQ(cartoon->_idx, 3);
  // Nine frames are 2.25 s, enough for the 2 s animation. The callbacks "3", "3b" and "5" never
  // run, because those calls started no animation.
  Step(9);
  EXPECT_EQ(finished, (std::vector<std::string>{"1", "2", "4"}));

  // Destruction takes effect during the next frame, so the off-screen objects are looked for only
  // after a step.
  platform::Object::Destroy(cartoon);
  Step();
  EXPECT_EQ(SceneObject::Find("CameraRT"), nullptr);
  EXPECT_EQ(SceneObject::Find("CanvasRT"), nullptr);
  EXPECT_EQ(removes, 1);
}

// Registered with the presentation services, the cartoon turns its pages through the camera
// effects' dissolve wipe on the main camera.
class CartoonWithDissolveWipeTest : public CartoonTest {
 protected:
  void SetUp() override {
    CartoonTest::SetUp();
    RegisterPresentationServices();
    platform::ShaderRegistry::Register("Hidden/DissolveWipe");
  }
  void TearDown() override {
    // The shader registry and the running counter are global, so both are put back before the next
    // test.
    platform::ShaderRegistry::Reset();
    RErived::tools::PostEffectsBase::s_RuningCounter = 0;
    CartoonTest::TearDown();
  }
};

TEST_F(CartoonWithDissolveWipeTest, TheWipeIsTheMainCamerasDissolveOnTheCartoonsTexture) {
  SceneObject* main = SceneObject::Create("Main Camera");
  // The wipe has to land on the object with this tag; the object's name is spelled differently,
  // with a space.
  main->set_tag("MainCamera");
  main->AddComponent<platform::Camera>();
  CartoonCtrl* cartoon = Cartoon(SceneObject::Create("Intro"));
  cartoon->Play(nullptr);
  auto* wipe = main->GetComponent<RErived::tools::DissolveWipe>();
  ASSERT_NE(wipe, nullptr);
  EXPECT_EQ(cartoon->effect(), wipe);
  Step(5);
  cartoon->Play(nullptr);
  Step(3);
  cartoon->Play(nullptr);  // the third page goes back through the wipe
  EXPECT_EQ(wipe->direction, -1);
  Step(90);  // 1.5 s
  // The component is looked up again because `wipe` now points to a destroyed one.
  EXPECT_EQ(main->GetComponent<RErived::tools::DissolveWipe>(), nullptr) << "the wipe ran back and removed itself";
  EXPECT_EQ(cartoon->effect(), nullptr);
}

// With no parent to move, the cartoon itself goes under the canvas, at local position zero.
TEST_F(CartoonTest, ACartoonWithoutParentMovesItselfAndAZeroScreenStillGetsATexture) {
  CartoonCtrl* cartoon = Cartoon(nullptr);
  // The texture takes its size from `_rc`, which is emptied before the first play builds the set.
  // Each side is raised to at least 1.
  cartoon->_rc = platform::Rect{0, 0, 0, 0};
  cartoon->Play(nullptr);
  ASSERT_NE(cartoon->canvas(), nullptr);
  EXPECT_EQ(cartoon->sceneObject().parent(), &cartoon->canvas()->sceneObject());
  EXPECT_TRUE(cartoon->sceneObject().transform().localPosition() == platform::Vector3(0, 0, 0));
  ASSERT_NE(cartoon->renderTexture(), nullptr);
  EXPECT_EQ(cartoon->renderTexture()->width(), 1);
  EXPECT_EQ(cartoon->renderTexture()->height(), 1);
}

// The skeleton is hidden from the component's first frame and shown when the drawn delay, between
// 0 and 2 s, has passed. Until then it is hidden again every frame, whatever other scripts do.
TEST_F(SkeletonCtrlTest, SpineRandomDelayHidesItsSkeletonForTheDrawnDelay) {
  platform::Random::InitState(7);
  SceneObject* go = SceneObject::Create("flower");
  auto* spine = Skeleton<SkeletonAnimation>(go, SkeletonData({{"sway", 1.0f}}));
  auto* delay = go->AddComponent<SpineRandomDelay>();
  EXPECT_TRUE(spine->enabled()) << "nothing before its first frame";
  Step();
  EXPECT_EQ(delay->mono(), spine);
  EXPECT_FALSE(spine->enabled());
  EXPECT_FALSE(delay->visible);
  EXPECT_GE(delay->delay, 0.0f);
  EXPECT_LE(delay->delay, 2.0f);
  const double start = platform::Time::time();
  // The limit of 3 s is above the longest delay, so the loop ends even if the skeleton never
  // appears.
  while (!delay->visible && platform::Time::time() - start < 3.0) {
    spine->set_enabled(true);  // another script showing it early
    Step();
    if (!delay->visible) {
      EXPECT_FALSE(spine->enabled()) << "undone the same frame";
    }
  }
  EXPECT_TRUE(delay->visible);
  EXPECT_TRUE(spine->enabled());
  // The skeleton can only appear on a frame: a delay of 1.1 s would be noticed at 1.25 s. One
  // frame plus a little for rounding is therefore allowed.
  EXPECT_NEAR(platform::Time::time() - start, delay->delay, 0.26);

  // Without skeleton data the skeleton graphic is taken; with none either, hidden for good.
  SceneObject* both = SceneObject::Create("both");
  // This skeleton animation is left without data on purpose, so finding the component is not
  // enough for it to be chosen.
  both->AddComponent<SkeletonAnimation>();
  auto* graphic = Skeleton<SkeletonGraphic>(both, SkeletonData({{"sway", 1.0f}}));
  auto* second = both->AddComponent<SpineRandomDelay>();
  SceneObject* none = SceneObject::Create("none");
  auto* empty = none->AddComponent<SkeletonAnimation>();
  auto* third = none->AddComponent<SpineRandomDelay>();
  Step();
  EXPECT_EQ(second->mono(), graphic);
  EXPECT_EQ(third->mono(), empty);
  // Three seconds are more than the longest delay, so a skeleton that is going to appear has done
  // so.
  Step(4 * 3);
  EXPECT_TRUE(graphic->enabled());
  EXPECT_FALSE(empty->enabled());
  EXPECT_FALSE(third->visible);
}

}  // namespace
}  // namespace fv::test
