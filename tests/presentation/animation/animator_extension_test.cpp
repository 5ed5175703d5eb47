// The animator utilities on the virtual clock with the animator simulator: when a trigger's
// callback comes (tagged states looping or not, override controllers, untagged states,
// recursion, missing pieces, destroyed animators), the culling switch of `SetTrigger`, clip
// lengths, parameter setters, and the two clip-event components.

#include "presentation/animation/animator_extension.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/animator.h"
#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"
#include "presentation/animation/animation_registration.h"
#include "tests/engine/engine_fixture.h"

namespace fv::test {
namespace {

using platform::Animator;
using platform::AnimatorCullingMode;
using platform::LogType;
using platform::SceneObject;
using ZOvarov::AnimatorExtension;

// "attack" ends and stays at its end; "loopit" loops; "plain" has no tag; "idle" is the
// tagged rest state reached by its own trigger.
constexpr const char* kHero = R"({
  "parameters": [{"name": "attack", "type": "trigger"}, {"name": "loopit", "type": "trigger"},
                 {"name": "plain", "type": "trigger"}, {"name": "idle", "type": "trigger"},
                 {"name": "stage", "type": "int"}, {"name": "walk", "type": "float"}, {"name": "run", "type": "bool"}],
  "clips": [{"name": "idle", "loop": true, "length": 1}, {"name": "attack", "length": 0.5},
            {"name": "loopclip", "loop": true, "length": 1}, {"name": "plain", "length": 0.5}],
  "layers": [{"name": "Base Layer", "defaultState": "idle",
    "states": [{"name": "idle", "clip": "idle"}, {"name": "attack", "tag": "attack", "clip": "attack"},
               {"name": "loopy", "tag": "loopit", "clip": "loopclip"}, {"name": "plain", "clip": "plain"}],
    "transitions": [
      {"from": "idle", "to": "attack", "conditions": [{"parameter": "attack", "mode": "if"}]},
      {"from": "idle", "to": "loopy", "conditions": [{"parameter": "loopit", "mode": "if"}]},
      {"from": "idle", "to": "plain", "conditions": [{"parameter": "plain", "mode": "if"}]},
      {"from": "plain", "to": "idle", "hasExitTime": true, "exitTime": 1}]}]
})";

// The members are public because the row lambdas below reach them through an AnimatorExtensionTest
// reference. Protected members would not be accessible that way, even from inside a test body.
class AnimatorExtensionTest : public EngineFixture {
 public:
  // Parses one controller that every Model call shares. If parsing fails, the fatal assertion
  // makes gtest skip the test body, so no test runs with a null controller.
  void SetUp() override {
    EngineFixture::SetUp();
    std::string error;
    controller = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("Hero", kHero, error));
    ASSERT_TRUE(controller) << error;
  }

  // Without a parent the object stays where Create puts it. The speed stretches the clip time: at
  // 0.5 the 0.5 s attack lasts 1 s.
  Animator* Model(const std::string& name, SceneObject* parent = nullptr, float speed = 1.0f) {
    SceneObject* go = SceneObject::Create(name);
    if (parent) go->SetParent(parent);
    auto* animator = go->AddComponent<Animator>();
    animator->set_runtimeAnimatorController(controller);
    animator->set_speed(speed);
    return animator;
  }

  // Steps frames until `seconds` of scaled time have passed since `start`.
  void RunUntil(double start, double seconds) {
    while (platform::Time::time() - start < seconds - 1e-6) Step();
  }

  // Collects lines for the whole test, so a test that counts messages clears it first.
  platform::ConsoleCapture console;
  platform::RuntimeAnimatorController* controller = nullptr;
};

// One case for CallbackTrigger: how to build the target, what to pass, and the time window,
// measured from the call, in which the single callback must fall.
struct TriggerRow {
  const char* label;
  // Returns the target, which may be a scene object, a component or null, and stores the animator
  // to look at in the second argument. It must store one whenever enabledAfter is 0 or 1, as the
  // test asserts that before reading the flag.
  std::function<platform::Object*(AnimatorExtensionTest&, Animator*&)> make;
  const char* trigger;
  bool recursively;
  const char* error;  // a part of the one error line, or "" for none
  double notBefore;   // seconds: no callback before this
  double by;          // seconds: exactly one callback by this; < 0: never
  int enabledAfter;   // the animator's enabled flag at the end (-1: not looked at)
};

// The rows share one scene and one clock, and objects of earlier rows are not destroyed. Times are
// therefore taken relative to each row's own start, and the console is cleared for each row.
TEST_F(AnimatorExtensionTest, CallbackTriggerCallsBackWhenTheTaggedStateIsDone) {
  const std::vector<TriggerRow> rows = {
      {"recursion over three animators: one callback, after the slowest",
       [](AnimatorExtensionTest& t, Animator*& watched) {
         // The group has no animator of its own; the three below it need 0.5 s, 1 s and 2 s for
         // the same clip. The window from 1.9 s to 2.6 s rules out a callback after either of the
         // faster two.
         SceneObject* group = SceneObject::Create("group");
         t.Model("a", group, 1.0f);
         t.Model("b", group, 0.5f);
         watched = t.Model("c", group, 0.25f);  // 0.5 s of clip at a quarter speed: 2 s
         return group;
       },
       "attack", true, "", 1.9, 2.6, 0},
      {"looping tagged state: ends at normalized time 1, animator stays on",
       [](AnimatorExtensionTest& t, Animator*& watched) {
         // The looping clip lasts 1 s, so the window from 0.9 s to 1.6 s surrounds the end of its
         // first pass. There is no later end to wait for, as the state repeats.
         watched = t.Model("looper");
         return &watched->sceneObject();
       },
       "loopit", false, "", 0.9, 1.6, 1},
      {"non-looping tagged state on a scene model: animator disabled",
       [](AnimatorExtensionTest& t, Animator*& watched) {
         watched = t.Model("soldier");
         return watched;  // a component is a target too
       },
       "attack", false, "", 0.4, 1.1, 0},
      {"the same on an interface object: animator stays on",
       [](AnimatorExtensionTest& t, Animator*& watched) {
         // The rect transform makes the panel an interface object. The animator sits on its child,
         // so this row also shows that a descendant's animator is found without the recursive
         // flag.
         SceneObject* panel = SceneObject::Create("panel");
         platform::RectTransform::Of(*panel);
         watched = t.Model("badge", panel);
         return panel;
       },
       "attack", false, "", 0.4, 1.1, 1},
      {"override controller without an override: not fired, callback after 5 s",
       [](AnimatorExtensionTest& t, Animator*& watched) {
         watched = t.Model("skin");
         // This replaces the plain controller that Model set. The override controller wraps it but
         // has no clip assigned, so attack is not fired, and only the 5 s limit brings the
         // callback.
         watched->set_runtimeAnimatorController(
             platform::Asset::Adopt(std::make_unique<platform::AnimatorOverrideController>(t.controller)));
         return &watched->sceneObject();
       },
       "attack", false, "", 4.9, 5.6, 1},
      {"state without the tag: callback after 5 s",
       [](AnimatorExtensionTest& t, Animator*& watched) {
         // The trigger exists and fires, but the plain state has no tag to recognise it by, so the
         // wait runs to its 5 s limit even though the clip ends after 0.5 s.
         watched = t.Model("farmer");
         return &watched->sceneObject();
       },
       "plain", false, "", 4.9, 5.6, -1},
      {"no trigger parameter of that name: callback at once, no line",
       [](AnimatorExtensionTest& t, Animator*& watched) {
         // Unlike plain in the row above, jump is not among the controller's parameters at all, so
         // there is nothing to wait for.
         watched = t.Model("mute");
         return &watched->sceneObject();
       },
       "jump", false, "", 0.0, 0.0, -1},
      {"missing target", [](AnimatorExtensionTest&, Animator*&) { return nullptr; }, "attack", false,
       "Target is NULL!\nTRACE", 0.0, 0.0, -1},
      {"missing name",
       [](AnimatorExtensionTest& t, Animator*& watched) {
         // The name holds format placeholders on purpose. The error line must show them unchanged,
         // which fails if the name is ever used as a format string.
         watched = t.Model("{0}%s hero");
         return &watched->sceneObject();
       },
       "", false, "Trigger name is NULL or Empty in SceneObject:{0}%s hero\nTRACE", 0.0, 0.0, -1},
      {"no animator in the hierarchy",
       [](AnimatorExtensionTest&, Animator*&) { return SceneObject::Create("rock"); }, "attack", false,
       "is NULL in SceneObject:rock\nTRACE", 0.0, 0.0, -1},
      {"no animator in the hierarchy, recursively",
       [](AnimatorExtensionTest&, Animator*&) { return SceneObject::Create("rocks"); }, "attack", true,
       "is empty in SceneObject:rocks\nTRACE", 0.0, 0.0, -1},
  };
  for (const TriggerRow& row : rows) {
    SCOPED_TRACE(row.label);
    console.Clear();
    Animator* watched = nullptr;
    platform::Object* target = row.make(*this, watched);
    // The callback captures these locals by reference and may run many frames later. The row must
    // step past the longest wait, 5 s, before they go out of scope.
    int calls = 0;
    double calledAt = -1;
    const double start = platform::Time::time();
    AnimatorExtension::CallbackTrigger(target, row.trigger, [&] {
      ++calls;
      calledAt = platform::Time::time() - start;
    }, row.recursively, "TRACE");
    // Read before any frame is stepped, so the error has to be logged during the call itself.
    const std::vector<std::string> errors = console.Messages(LogType::Error);
    if (*row.error) {
      // Fatal, because the next line reads the first element. A failure here also ends the
      // remaining rows.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(row.error), std::string::npos) << errors[0];
    } else {
      EXPECT_TRUE(errors.empty());
    }
    // For a limit of 0.0 this steps no frame, so the callback must already have run inside
    // CallbackTrigger. For 1.1 it steps on to 1.25 s, the first 0.25 s frame past the limit.
    RunUntil(start, row.by < 0 ? 8.0 : row.by);
    EXPECT_EQ(calls, 1);
    // calledAt starts at -1, so this check also fails when the callback never came, even for rows
    // whose lower bound is 0.
    EXPECT_GE(calledAt, row.notBefore);
    // Going on to 8 s passes the 5 s limit, so a second callback from a timeout left running after
    // a normal finish would be counted.
    RunUntil(start, 8.0);
    EXPECT_EQ(calls, 1) << "called once only";
    if (row.enabledAfter >= 0) {
      ASSERT_NE(watched, nullptr);
      EXPECT_EQ(watched->enabled(), row.enabledAfter == 1);
    }
  }
}

// The culling mode is checked on both sides of the wait: always animating while the attack plays,
// so that it can finish out of view, and complete culling afterwards.
TEST_F(AnimatorExtensionTest, AFinishedSceneModelGoesBackToCompleteCulling) {
  Animator* animator = Model("soldier");
  bool called = false;
  AnimatorExtension::CallbackTrigger(animator, "attack", [&] { called = true; }, false, "");
  EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::AlwaysAnimate);
  // Either answer means the trigger was fired: it is still waiting to be used, or a transition has
  // already consumed it.
  EXPECT_TRUE(animator->IsInTransition(0) || animator->IsTriggerSet("attack"));
  Step(6);
  // Fatal, since the mode below only means something once the wait has ended. Six frames are 1.5
  // s, well past the 0.5 s clip.
  ASSERT_TRUE(called);
  EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::CullCompletely);
}

// In the recursive pass the other animator of the group finishes normally, and still the group's
// callback must not come once one member is destroyed.
TEST_F(AnimatorExtensionTest, ADestroyedAnimatorEndsTheWaitWithoutTheCallback) {
  for (const bool recursively : {false, true}) {
    SCOPED_TRACE(recursively ? "recursively" : "one animator");
    SceneObject* group = SceneObject::Create("group");
    Model("keeps", group);
    // At a quarter of the speed the clip takes 2 s, so the destruction after two frames, at 0.5 s,
    // falls in the middle of the wait.
    Animator* doomed = Model("doomed", group, 0.25f);
    int calls = 0;
    AnimatorExtension::CallbackTrigger(recursively ? group : &doomed->sceneObject(), "attack", [&] { ++calls; },
                                       recursively, "");
    Step(2);
    platform::Object::Destroy(doomed);
    // Forty frames are 10 s, beyond both the 2 s clip and the 5 s limit, so neither way of ending
    // the wait may call back.
    Step(40);
    EXPECT_EQ(calls, 0);
  }
}

// No frame is stepped in this test, so no transition can consume a trigger and IsTriggerSet shows
// directly whether Trigger fired it.
TEST_F(AnimatorExtensionTest, AnOverrideControllerFiresIdleWithAnyEntryAndClipsItOverrides) {
  Animator* animator = Model("skin");
  auto* skin = platform::Asset::Adopt(std::make_unique<platform::AnimatorOverrideController>(controller));
  animator->set_runtimeAnimatorController(skin);
  AnimatorExtension::Trigger(animator, "idle", nullptr);
  EXPECT_TRUE(animator->IsTriggerSet("idle"));
  // The attack has no override clip yet, so it must be refused. This has to come before the clip
  // is set below, as the same call then succeeds.
  AnimatorExtension::Trigger(animator, "attack", nullptr);
  EXPECT_FALSE(animator->IsTriggerSet("attack"));
  auto* big = platform::Asset::Adopt(std::make_unique<platform::AnimationClip>("attack_big"));
  // The entry is keyed by the name of the clip being replaced. In this controller the clip, the
  // state and the trigger are all called attack.
  ASSERT_TRUE(skin->Set("attack", big));
  AnimatorExtension::Trigger(animator, "attack", nullptr);
  EXPECT_TRUE(animator->IsTriggerSet("attack"));
}

// Times count from the first call. That call's wait ends at 10 s; a second wait begun at 4 s would
// end at 14 s. The checks at 9.75 s, 10.5 s and 15 s tell these apart.
TEST_F(AnimatorExtensionTest, SetTriggerSwitchesCompleteCullingOffForTenSecondsOnce) {
  Animator* animator = Model("cow");
  animator->set_cullingMode(AnimatorCullingMode::CullCompletely);
  const double start = platform::Time::time();
  AnimatorExtension::SetTrigger(&animator->sceneObject(), "attack", std::nullopt);
  EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::AlwaysAnimate);
  EXPECT_TRUE(animator->IsTriggerSet("attack"));
  RunUntil(start, 4.0);
  AnimatorExtension::SetTrigger(&animator->sceneObject(), "plain", std::string_view("attack"));
  EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::AlwaysAnimate);
  RunUntil(start, 9.75);
  EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::AlwaysAnimate);
  RunUntil(start, 10.5);
  EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::CullCompletely) << "the first wait ended";
  // Set back by hand so that a second wait, if there were one, would show by switching the mode to
  // complete culling at 14 s.
  animator->set_cullingMode(AnimatorCullingMode::AlwaysAnimate);
  RunUntil(start, 15.0);
  EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::AlwaysAnimate) << "the second call started no wait";

  // An interface animator keeps the mode it was switched to.
  SceneObject* panel = SceneObject::Create("panel");
  platform::RectTransform::Of(*panel);
  Animator* badge = Model("badge", panel);
  badge->set_cullingMode(AnimatorCullingMode::CullCompletely);
  AnimatorExtension::SetTrigger(panel, "attack", std::nullopt);
  // The panel's call came at 15 s, so a 10 s wait would be over at 25 s. At 26 s the mode must
  // still be the switched one.
  RunUntil(start, 26.0);
  EXPECT_EQ(badge->cullingMode(), AnimatorCullingMode::AlwaysAnimate);

  console.Clear();
  // The braces in the name must come out unchanged in the warning. Comparing the whole list also
  // proves that exactly one warning was logged.
  AnimatorExtension::SetTrigger(SceneObject::Create("{1} rock"), "attack", std::nullopt);
  EXPECT_EQ(console.Messages(LogType::Warning),
            std::vector<std::string>{"no Animator component attached to object:{1} rock"});
  AnimatorExtension::SetTrigger(nullptr, "attack", std::nullopt);  // nothing at all
}

// The lookups differ in reach: GetClipLength searches below the given object, while the parameter
// setters do not. The holder without an animator and its child with one show both.
TEST_F(AnimatorExtensionTest, ClipLengthsAndParametersLookWhereTheyShould) {
  SceneObject* holder = SceneObject::Create("holder");
  Animator* child = Model("child", holder);
  EXPECT_FLOAT_EQ(AnimatorExtension::GetClipLength(holder, "attack"), 0.5f) << "a descendant's animator";
  // An unknown clip, an empty name, a null target and an object without an animator all give 0, so
  // a caller cannot tell these cases apart by the result.
  EXPECT_FLOAT_EQ(AnimatorExtension::GetClipLength(holder, "missing"), 0.0f);
  EXPECT_FLOAT_EQ(AnimatorExtension::GetClipLength(holder, ""), 0.0f);
  EXPECT_FLOAT_EQ(AnimatorExtension::GetClipLength(nullptr, "attack"), 0.0f);
  EXPECT_FLOAT_EQ(AnimatorExtension::GetClipLength(SceneObject::Create("bare"), "attack"), 0.0f);

  // The setters look at the object's own animator only.
  AnimatorExtension::SetInt(holder, "stage", 3);
  // 0 is the parameter's starting value, so the call on the holder did not reach the child.
  EXPECT_EQ(child->GetInteger("stage"), 0);
  // The setters accept the animator itself as well as its scene object, which the next lines use.
  AnimatorExtension::SetInt(child, "stage", 3);
  AnimatorExtension::SetFloat(&child->sceneObject(), "walk", 1.5f);
  AnimatorExtension::SetBoolean(&child->sceneObject(), "run", true);
  AnimatorExtension::EnableApplyRootMotion(&child->sceneObject(), true);
  EXPECT_EQ(child->GetInteger("stage"), 3);
  EXPECT_FLOAT_EQ(child->GetFloat("walk"), 1.5f);
  EXPECT_TRUE(child->GetBool("run"));
  EXPECT_TRUE(child->applyRootMotion());
  // A null target has to be ignored without a crash; there is no result to check.
  AnimatorExtension::SetInt(nullptr, "stage", 1);

  // No frame has run, so the animator is still in its default state, idle. A missing name or a
  // null animator counts as no match.
  EXPECT_TRUE(AnimatorExtension::IsAnimatorStateName(child, "idle", 0));
  EXPECT_FALSE(AnimatorExtension::IsAnimatorStateName(child, "attack", 0));
  EXPECT_FALSE(AnimatorExtension::IsAnimatorStateName(child, std::nullopt, 0));
  EXPECT_FALSE(AnimatorExtension::IsAnimatorStateName(nullptr, "idle", 0));
  EXPECT_FLOAT_EQ(AnimatorExtension::GetAnimatorDefaultTransitionTime(nullptr), 0.25f);

  AnimatorExtension::Stop(&child->sceneObject());
  EXPECT_FALSE(child->enabled());
}

TEST_F(AnimatorExtensionTest, ClipEventsReachTheListenersAndHandlers) {
  // Must come before the factory is asked for an AnimatorListener by name.
  RegisterAnimationComponents();
  SceneObject* receiver = SceneObject::Create("receiver");
  // Stands in for a content target and records each message as method:text, so one string checks
  // both the method and its argument.
  struct Echo : platform::Component {
    std::vector<std::string> heard;
    bool OnMessage(std::string_view method, std::string_view text) override {
      heard.push_back(std::string(method) + ":" + std::string(text));
      return true;
    }
  };
  auto* echo = receiver->AddComponent<Echo>();

  std::string error;
  std::unique_ptr<platform::Component> made = platform::ComponentFactory::Create(
      "AnimatorListener",
      nlohmann::json::parse(R"({"onAnimatorEvent": [{"target": "/receiver", "method": "OnStep"}],
                               "onAnimatorEndEvent": [{"target": "/receiver", "method": "OnEnd", "argument": "x"}]})"),
      error);
  ASSERT_TRUE(made) << error;
  SceneObject* model = SceneObject::Create("model");
  // The cast relies on the type name given to the factory above. The model takes over the
  // component, and only this raw pointer remains here.
  auto* listener = static_cast<AnimatorListener*>(model->AddComponent(std::move(made)));
  std::vector<std::string> scripted;
  listener->onAnimatorEvent()->AddListener([&](std::string name) { scripted.push_back(name); });

  // The OnStep entry has no argument of its own, so it receives the event's text, left. The OnEnd
  // entry has a fixed argument and receives x.
  model->SendMessage("SendEvent", "left");
  model->SendMessage("EndEvent");
  EXPECT_EQ(echo->heard, (std::vector<std::string>{"OnStep:left", "OnEnd:x"}));
  EXPECT_EQ(scripted, std::vector<std::string>{"left"});

  // A copy keeps content's calls, not the script listener.
  SceneObject* copy = SceneObject::Instantiate(*model);
  copy->SendMessage("SendEvent", "right");
  EXPECT_EQ(echo->heard.back(), "OnStep:right");
  // The size is still 1 after the copy's event: the listener added in code did not travel with the
  // copy.
  EXPECT_EQ(scripted.size(), 1u);

  // An unknown field makes creation fail instead of being ignored, so a misspelt event name in
  // content is noticed.
  EXPECT_FALSE(platform::ComponentFactory::Create("AnimatorListener", nlohmann::json::parse(R"({"onEvent": []})"),
                                                  error));

  auto* handler = model->AddComponent<CorvinaGame::AnimationEventHandler>();
  int completes = 0;
  // With no callback set, the message must do nothing; the count of 2 below covers only the later
  // two messages.
  model->SendMessage("OnAnimationComplete");  // nothing set yet
  handler->SetCompleteCallback([&] { ++completes; });
  model->SendMessage("OnAnimationComplete");
  model->SendMessage("OnAnimationComplete");
  EXPECT_EQ(completes, 2) << "the callback stays set";
  int starts = 0;
  handler->SetStartCallback([&] { ++starts; });
  model->SendMessage("OnAnimationStart");
  EXPECT_EQ(starts, 1);
}

// Works without the engine fixture, as it only asks the registries. A name missing here would be
// one that content cannot create.
TEST(AnimationRegistrationTest, ContentCanNameEveryPlacedComponentAndBrain) {
  RegisterAnimationComponents();
  for (const char* type : {"AnimatorListener", "AnimationEventHandler", "DynamicAnimatorCtrl",
                           "VorlanDynamicAnimatorCtrl", "SkeletonAnimationCtrl", "SkeletonGraphicCtrl", "CartoonCtrl",
                           "SpineRandomDelay"}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(platform::ComponentFactory::IsRegistered(type));
  }
  for (const char* brain : {"PuppetBrain", "RabitBrain", "ButterflyBrain", "CustomBrain"}) {
    SCOPED_TRACE(brain);
    EXPECT_TRUE(platform::StateMachineBehaviours::IsRegistered(brain));
  }
  std::string error;
  // The nested braces build the JSON object {"min": "soon"}. Text where a number belongs is
  // rejected, and so is the field in the next line that the component does not know.
  EXPECT_FALSE(platform::ComponentFactory::Create("SpineRandomDelay", {{"min", "soon"}}, error));
  EXPECT_FALSE(platform::ComponentFactory::Create("DynamicAnimatorCtrl", {{"model", "x"}}, error));
}

}  // namespace
}  // namespace fv::test
