// Animators on the virtual clock: triggers, tagged states and normalized time, cross-fades
// and the behaviours around them, override controllers, speed 0, clip events and curves,
// culling, and controllers that are refused.

#include "platform/animation/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/asset_types.h"
#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/visibility.h"

namespace fv::platform {
namespace {

using Log = std::vector<std::string>;

// The repair animation of a map object: idle until "open" fires, then a tagged one-shot
// that returns to idle at its end; "walk" is reached by cross-fades only.
constexpr const char* kDoor = R"({
  "parameters": [{"name": "open", "type": "trigger"}, {"name": "walk_speed", "type": "float", "default": 1},
                 {"name": "hurry", "type": "bool"}, {"name": "stage", "type": "int"}],
  "clips": [
    {"name": "idle", "loop": true, "length": 1},
    {"name": "repair", "length": 0.5,
     "events": [{"time": 0.25, "function": "OnHit", "text": "left"}],
     "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, 0], [0.5, 2]]},
                {"path": "flag", "property": "active", "keys": [[0, 0], [0.24, 0], [0.25, 1]]}]},
    {"name": "walk", "loop": true, "length": 2,
     "events": [{"time": 0, "function": "OnStep", "text": "foot"}]}
  ],
  "layers": [{"name": "Base Layer", "defaultState": "idle",
    "states": [{"name": "idle", "clip": "idle"},
               {"name": "repair", "tag": "open", "clip": "repair", "behaviours": [{"type": "Probe", "fields": {"name": "R"}}]},
               {"name": "walk", "clip": "walk", "behaviours": [{"type": "Probe", "fields": {"name": "W"}}]},
               {"name": "run", "clip": "walk", "speed": 2}],
    "transitions": [
      {"from": "idle", "to": "repair", "conditions": [{"parameter": "open", "mode": "if"}]},
      {"from": "repair", "to": "idle", "hasExitTime": true, "exitTime": 1},
      {"from": "any", "to": "run", "canTransitionToSelf": false,
       "conditions": [{"parameter": "hurry", "mode": "if"}, {"parameter": "stage", "mode": "greater", "threshold": 1}]}
    ]}]
})";

// Probes are made by the registry from a type name, so a test cannot hand them its log; they find
// it here. Null means nobody listens, as in the controller tests at the end.
Log* g_Log = nullptr;

// Writes "<name>.enter/update/exit:<normalized time>" into the test's log.
class Probe : public StateMachineBehaviour {
 public:
  // Takes the "fields" object of the behaviour's JSON entry. Returning false with a message
  // refuses the behaviour; "name" must be a string, as get<std::string>() throws on other types.
  bool ApplyFields(const nlohmann::json& fields, std::string& error) {
    if (!fields.contains("name")) {
      error = "Probe needs a name";
      return false;
    }
    m_Name = fields["name"].get<std::string>();
    return true;
  }
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { Write("enter"); }
  void OnStateExit(Animator&, const AnimatorStateInfo&, int) override { Write("exit"); }

 private:
  // Entries hold the probe's name, a dot and the event, such as "R.enter". Without a log set this
  // does nothing.
  void Write(const char* what) {
    if (g_Log) g_Log->push_back(m_Name + "." + what);
  }
  std::string m_Name;
};

// Receives the clip events.
class Listener : public Component {
 public:
  // Keeps each message as "method:text", for example "OnHit:left". The views are copied into
  // strings because they need not outlive the call. True reports the message as handled.
  bool OnMessage(std::string_view method, std::string_view text) override {
    heard.push_back(std::string(method) + ":" + std::string(text));
    return true;
  }
  Log heard;
};

// Gives each test a fresh runtime with a "door" object that carries the animator and a listener,
// and a child "flag" for the clip curves to switch on. Tests drive the animator by stepping the
// runtime.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    Console::SetEcho(false);
    g_Log = &log;
    // Must come before Parse: kDoor names the type "Probe", and a controller with an unknown
    // behaviour type is refused.
    StateMachineBehaviours::Register<Probe>("Probe");
    std::string error;
    controller = Asset::Adopt(RuntimeAnimatorController::Parse("Door", kDoor, error));
    EXPECT_TRUE(controller) << error;
    go = SceneObject::Create("door");
    flag = SceneObject::Create("flag");
    // The curve path "flag" is relative to the animator's object, so the flag has to be its child.
    // It starts inactive so that the curve's switch to 1 can be seen.
    flag->SetParent(go);
    flag->SetActive(false);
    // On the same object as the animator, which is where the clip events arrive.
    listener = go->AddComponent<Listener>();
    animator = go->AddComponent<Animator>();
    animator->set_runtimeAnimatorController(controller);
  }
  // The log is declared after the runtime and so is destroyed before it. Clearing the pointer
  // first keeps a probe that outlives the log from writing into it.
  ~AnimatorTest() override {
    g_Log = nullptr;
    StateMachineBehaviours::Unregister("Probe");
  }
  // The default step of an eighth of a second is exact in binary, so sums carry no rounding error:
  // four frames make exactly the 0.5 s of "repair".
  void Frames(int n, double seconds = 0.125) {
    for (int i = 0; i < n; ++i) runtime.Step(seconds);
  }
  bool In(const char* state) const { return animator->GetCurrentAnimatorStateInfo(0).IsName(state); }

  // Declared first, so it exists before the constructor body creates objects and is destroyed
  // after the other members.
  Runtime runtime;
  Log log;
  ConsoleCapture console;
  // These pointers only refer to what Asset::Adopt, SceneObject::Create and AddComponent return;
  // the fixture deletes none of them.
  RuntimeAnimatorController* controller = nullptr;
  SceneObject* go = nullptr;
  SceneObject* flag = nullptr;
  Listener* listener = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ATriggerPlaysTheTaggedStateToNormalizedTimeOneAndBack) {
  EXPECT_EQ(animator->layerCount(), 1);
  EXPECT_EQ(animator->parameterCount(), 4);
  EXPECT_FLOAT_EQ(animator->GetFloat("walk_speed"), 1.0f);
  Frames(1);
  EXPECT_TRUE(In("idle"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.idle"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).loop);

  animator->SetTrigger("open");
  Frames(1);  // the transition fires, consuming the trigger
  EXPECT_TRUE(In("repair"));
  EXPECT_FALSE(animator->IsTriggerSet("open"));
  AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsTag("open"));
  EXPECT_FALSE(info.loop);
  EXPECT_FLOAT_EQ(info.length, 0.5f);
  // The step that takes a transition enters the new state at time 0 and does not also advance it.
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);

  // A trigger no transition of the current state uses stays set until one does.
  animator->SetTrigger("open");
  // Three frames are 0.375 s of a 0.5 s clip, so 0.75. The second trigger finds no use here,
  // because only "idle" has a transition on it.
  Frames(3);
  EXPECT_TRUE(In("repair"));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  EXPECT_TRUE(animator->IsTriggerSet("open"));
  Frames(1);  // normalized time 1: the exit-time transition back to idle
  EXPECT_TRUE(In("idle"));
  Frames(1);  // and the trigger still waiting sends it straight back
  EXPECT_TRUE(In("repair"));
  EXPECT_FALSE(animator->IsTriggerSet("open"));
  // "idle" has no behaviours, so the time spent there leaves no entry between the exit and the
  // second enter.
  EXPECT_EQ(log, (Log{"R.enter", "R.exit", "R.enter"}));
}

TEST_F(AnimatorTest, NormalizedTimeKeepsGrowingLoopingOrNot) {
  struct Row {
    const char* state;
    int frames;
    float normalized;
    bool loop;
  };
  // Normalized time is played time over state length and is not wrapped at 1. "idle": 12 frames
  // are 1.5 s over 1 s, so 1.5. "walk": 2.5 s over 2 s, so 1.25. "run" plays the 2 s clip at speed
  // 2 and so lasts 1 s: 8 frames give 1.0.
  const Row rows[] = {{"idle", 12, 1.5f, true}, {"walk", 20, 1.25f, true}, {"run", 8, 1.0f, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    // Starting each row at 0 drops the time the row before has gathered. No trigger or bool is
    // set, so no transition interferes.
    animator->Play(row.state, 0, 0.0f);
    Frames(row.frames);
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName(row.state));
    EXPECT_FLOAT_EQ(info.normalizedTime, row.normalized);
    EXPECT_EQ(info.loop, row.loop);
  }
  // A one-shot is written at its last pose in the step it reaches 1, and its exit time of 1
  // leaves it in that same step.
  animator->Play("repair", 0, 0.0f);
  Frames(3);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  Frames(1);
  EXPECT_TRUE(In("idle"));
  // The last key of the position curve is 2 at 0.5 s. "idle" has no curves, so the value written
  // on the way out remains.
  EXPECT_FLOAT_EQ(go->transform().localPosition().x, 2.0f);
}

TEST_F(AnimatorTest, ACrossFadeKeepsTheSourceCurrentUntilItEnds) {
  Frames(1);
  log.clear();
  animator->Play("repair", 0, 0.0f);
  Frames(1);
  // Drops the R.enter of the Play above, so that the log shows the fade alone.
  log.clear();
  // A fade of 0.25 s takes two frames. "repair" is then at 0.375 s, short of its exit time at 0.5
  // s, so its own transition back to "idle" does not get in the way.
  animator->CrossFadeInFixedTime("walk", 0.25f);
  // The destination's behaviours enter at the start of the fade.
  EXPECT_EQ(log, (Log{"W.enter"}));
  EXPECT_TRUE(animator->IsInTransition(0));
  Frames(1);
  EXPECT_TRUE(In("repair"));
  EXPECT_TRUE(animator->IsInTransition(0));
  const AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(0);
  EXPECT_TRUE(next.IsName("walk"));
  // The destination already plays during the fade: 0.125 s over 2 s is 0.0625.
  EXPECT_FLOAT_EQ(next.normalizedTime, 0.0625f);
  EXPECT_FLOAT_EQ(next.length, 2.0f);
  Frames(1);  // the fade is over: the source's behaviours exit at its end
  EXPECT_TRUE(In("walk"));
  EXPECT_FALSE(animator->IsInTransition(0));
  // With the fade over there is no next state, so the info returned no longer answers to "walk".
  EXPECT_FALSE(animator->GetNextAnimatorStateInfo(0).IsName("walk"));
  EXPECT_EQ(log, (Log{"W.enter", "R.exit"}));
  // The time played during the fade is kept, so two frames give 0.25 s over 2 s, or 0.125, and not
  // a restart from 0.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f);
}

TEST_F(AnimatorTest, AnyStateTransitionsNeedEveryConditionAndOnlyOneFiresPerStep) {
  Frames(1);
  animator->SetBool("hurry", true);
  animator->SetInteger("stage", 1);
  // "hurry" alone is not enough: both conditions of the transition must hold, and "greater" is
  // strict.
  Frames(2);
  EXPECT_TRUE(In("idle"));  // stage 1 is not greater than 1
  animator->SetInteger("stage", 2);
  animator->SetTrigger("open");  // idle → repair would also hold: the any-state one wins
  Frames(1);
  EXPECT_TRUE(In("run"));
  // A trigger is consumed by the transition that uses it. The one to "repair" did not fire, so
  // "open" stays set.
  EXPECT_TRUE(animator->IsTriggerSet("open"));
  // The conditions still hold on these frames, but canTransitionToSelf is false, so "run" is not
  // entered again.
  Frames(3);  // no transition to itself; nothing leaves run
  EXPECT_TRUE(In("run"));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 1.0f);  // 2 s at speed 2
}

TEST_F(AnimatorTest, OverridesReplaceClipsByName) {
  std::string error;
  // Length only, with no events or curves, so the state's length and normalized time tell which
  // clip plays.
  auto* slow = Asset::Adopt(AnimationClip::Parse("repair_slow", R"({"length": 2})", error));
  auto* oc = Asset::Adopt(std::make_unique<AnimatorOverrideController>(controller));
  // One slot for each clip of the controller, replaced or not: idle, repair and walk.
  EXPECT_EQ(oc->overridesCount(), 3);
  // A clip without an override answers with the original.
  EXPECT_EQ(oc->Get("repair")->name(), "repair");
  EXPECT_TRUE(oc->Set("repair", slow));
  // Only names of clips in the base controller are accepted; others return false and change
  // nothing.
  EXPECT_FALSE(oc->Set("nope", slow));
  EXPECT_EQ(oc->Get("repair"), slow);
  auto names = [](const std::vector<AnimationClip*>& clips) {
    std::vector<std::string> out;
    for (auto* c : clips) out.push_back(c->name());
    return out;
  };
  EXPECT_EQ(names(oc->animationClips()), (std::vector<std::string>{"idle", "repair_slow", "walk"}));
  // The replacement lives in the override controller alone, so other animators on the base
  // controller keep their clips.
  EXPECT_EQ(names(controller->animationClips()), (std::vector<std::string>{"idle", "repair", "walk"}));
  // A copy of the pairs in clip order, original first and replacement second, with null where
  // there is none. Later calls to Set do not touch it, which lets it serve below to restore the
  // override.
  auto overrides = oc->GetOverrides();
  ASSERT_EQ(overrides.size(), 3u);
  EXPECT_EQ(overrides[1].second, slow);
  EXPECT_EQ(overrides[0].second, nullptr);

  animator->set_runtimeAnimatorController(oc);
  animator->SetTrigger("open");
  // The first frame takes the transition, the second plays 0.125 s of the 2 s replacement: 0.0625.
  Frames(2);
  EXPECT_TRUE(In("repair"));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 2.0f);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0625f);
  // Cleared while playing: the state plays the original again.
  oc->Set("repair", nullptr);
  // No step lies between, so the length is looked up through the override controller when asked,
  // not stored when the state is entered.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 0.5f);
  // Applying the list read before puts the override back.
  oc->ApplyOverrides(overrides);
  EXPECT_EQ(oc->Get("repair"), slow);
  // An override controller cannot be its own base, which would make the chain of controllers a
  // circle.
  EXPECT_FALSE(oc->set_runtimeAnimatorController(oc));
}

TEST_F(AnimatorTest, SpeedZeroFreezesAndResumes) {
  animator->SetTrigger("open");
  // One frame to enter "repair" and one to play 0.125 s, so the state is frozen in mid-clip at
  // 0.25.
  Frames(2);
  animator->set_speed(0);
  const float before = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  Frames(10);
  EXPECT_TRUE(In("repair"));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
  // NaN is refused with one logged error, and the speed keeps its last value, here 0.
  animator->set_speed(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(animator->speed(), 0.0f);
  EXPECT_EQ(console.Messages(LogType::Error).size(), 1u);
  animator->set_speed(1);
  // Play goes on from 0.125 s: the third frame reaches 0.5 s and leaves for "idle", and the fourth
  // is spent there.
  Frames(4);
  EXPECT_TRUE(In("idle"));
}

TEST_F(AnimatorTest, ClipEventsFireAsNamedMessagesOnEveryPass) {
  animator->Play("walk", 0, 0.0f);
  Frames(1);  // time 0 counts on the first step
  EXPECT_EQ(listener->heard, (Log{"OnStep:foot"}));
  // With the first frame this makes 16 frames, exactly 2 s, so the event at time 0 of the second
  // pass fires.
  Frames(15);  // 2 s: the next pass starts
  EXPECT_EQ(listener->heard.size(), 2u);
  runtime.Step(0.25);  // maximum delta is above: still one pass
  listener->heard.clear();
  // Normalized 0.5 is 1 s into the clip, past the event at 0, so that one does not fire.
  animator->Play("walk", 0, 0.5f);
  // Steps the animator directly, without the runtime's clock and its limit on the delta. Play runs
  // from 1 s to 5.5 s, and the listener hears both events before the call returns.
  animator->Step(4.5f);  // a long step crosses two pass starts
  EXPECT_EQ(listener->heard, (Log{"OnStep:foot", "OnStep:foot"}));  // at 2 s and 4 s

  listener->heard.clear();
  animator->Play("repair", 0, 0.0f);
  Frames(1);
  EXPECT_TRUE(listener->heard.empty());
  // The curve is still 0 at 0.125 s; it rises to 1 between its keys at 0.24 s and 0.25 s.
  EXPECT_FALSE(flag->activeSelf());
  Frames(1);  // 0.25 s: the event, and the curve switches the child on
  EXPECT_EQ(listener->heard, (Log{"OnHit:left"}));
  EXPECT_TRUE(flag->activeSelf());
  // Halfway between the keys 0 at 0 s and 2 at 0.5 s.
  EXPECT_FLOAT_EQ(go->transform().localPosition().x, 1.0f);
  Frames(4);
  EXPECT_EQ(listener->heard.size(), 1u);  // a one-shot passes it once
}

TEST_F(AnimatorTest, CullingByVisibility) {
  // Reports every object as unseen, so that the culling mode alone decides what moves.
  Visibility::SetQuery([](const SceneObject&) { return false; });
  struct Row {
    AnimatorCullingMode mode;
    bool stateMoves;
    bool curvesWritten;
  };
  // Unseen, the first mode moves time and writes curves, the second moves time only, and the third
  // does neither. After two frames the state is at 0.25 s, where the position curve would have
  // written 1.
  const Row rows[] = {{AnimatorCullingMode::AlwaysAnimate, true, true},
                      {AnimatorCullingMode::CullUpdateTransforms, true, false},
                      {AnimatorCullingMode::CullCompletely, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.mode));
    // A position written in one row would otherwise still be there in the next and pass for a
    // fresh write.
    go->transform().set_localPosition({0, 0, 0});
    animator->set_cullingMode(row.mode);
    animator->Play("repair", 0, 0.0f);
    Frames(2);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime > 0, row.stateMoves);
    EXPECT_EQ(go->transform().localPosition().x > 0, row.curvesWritten);
  }
  // The query is global, so it must be removed for later tests. The animator is still in
  // CullCompletely, and without a query it moves again, as the next frame shows.
  Visibility::SetQuery(nullptr);
  Frames(1);
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(AnimatorTest, UnknownNamesAreWarnedAndChangeNothing) {
  Frames(1);
  animator->SetTrigger("nope");
  animator->SetFloat("open", 1.0f);  // a trigger, not a float
  animator->Play("nowhere");
  animator->CrossFadeInFixedTime("nowhere", 0.2f);
  EXPECT_TRUE(In("idle"));
  // One warning for each call, in call order. The type mismatch has its own text, apart from the
  // one for a missing parameter.
  EXPECT_EQ(console.Messages(LogType::Warning),
            (std::vector<std::string>{"Parameter 'nope' does not exist.", "Parameter 'open' is a trigger, not a float.",
                                      "Animator.Play: state 'nowhere' could not be found",
                                      "Animator.CrossFade: state 'nowhere' could not be found"}));
  // The hash of the short name and that of the name with its layer both find the state. A layer
  // index out of range gives false, and names are case-sensitive.
  EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("walk")));
  EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Base Layer.walk")));
  EXPECT_FALSE(animator->HasState(0, Animator::StringToHash("nowhere")));
  EXPECT_FALSE(animator->HasState(1, Animator::StringToHash("walk")));
  EXPECT_EQ(Animator::StringToHash("walk"), Animator::StringToHash("walk"));
  EXPECT_NE(Animator::StringToHash("walk"), Animator::StringToHash("Walk"));
}

TEST(AnimatorControllerTest, ControllersNamingWhatTheyLackAreRefused) {
  Runtime runtime;
  struct Row {
    const char* what;
    const char* json;
    const char* error;
  };
  // Each controller has a single thing wrong, so the message must come from that check. "any" is a
  // valid source though no state bears that name, and a layer without a name is reported as "Base
  // Layer".
  const Row rows[] = {
      {"unknown target state", R"({"layers": [{"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b"}]}]})",
       "unknown state \"b\""},
      {"unknown source state", R"({"layers": [{"states": [{"name": "a"}], "transitions": [{"from": "c", "to": "a"}]}]})",
       "unknown state \"c\""},
      {"unknown parameter",
       R"({"layers": [{"states": [{"name": "a"}], "transitions": [{"from": "any", "to": "a", "conditions": [{"parameter": "go"}]}]}]})",
       "unknown parameter \"go\""},
      {"unknown default", R"({"layers": [{"defaultState": "z", "states": [{"name": "a"}]}]})",
       "layer \"Base Layer\": unknown default state \"z\""},
      {"unknown clip", R"({"layers": [{"states": [{"name": "a", "clip": "q"}]}]})", "state \"a\": unknown clip \"q\""},
      {"a mode that does not fit",
       R"({"parameters": [{"name": "f", "type": "float"}], "layers": [{"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "f", "mode": "if"}]}]}]})",
       "condition mode \"if\" does not fit the parameter \"f\""},
      {"no layers", R"({"layers": []})", "a controller has \"layers\", an array of at least one layer"},
      {"non-finite speed", R"({"layers": [{"states": [{"name": "a", "speed": "fast"}]}]})",
       "state \"a\": \"speed\" must be a finite number"},
      {"unknown behaviour", R"({"layers": [{"states": [{"name": "a", "behaviours": [{"type": "Nope"}]}]}]})",
       "state \"a\": unknown behaviour type \"Nope\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Fresh for each row, so a message left by the row before cannot satisfy the check.
    std::string error;
    EXPECT_EQ(RuntimeAnimatorController::Parse("c", row.json, error), nullptr);
    EXPECT_EQ(error, row.error);
  }
}

TEST(AnimatorControllerTest, AnimatorsComeFromContentWithTheirController) {
  Runtime runtime;
  Console::SetEcho(false);
  ConsoleCapture console;
  // Makes "Animator" known to the component factory and the animation types known to AssetTypes;
  // both are used below.
  RegisterAnimationComponentTypes();
  // kDoor names this behaviour, so decoding it would fail without the registration. No log is set
  // here, so the probes stay silent.
  StateMachineBehaviours::Register<Probe>("Probe");
  std::string error;
  auto bad = ComponentFactory::Create("Animator", {{"cullingMode", 3}}, error);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(error, "Animator.cullingMode must be 0, 1 or 2");
  std::unique_ptr<Asset> decoded = AssetTypes::Decode("animatorcontroller", "Anim/Door.controller", kDoor, error);
  ASSERT_NE(decoded, nullptr) << error;
  // The asset is named after its file, without folder or extension.
  EXPECT_EQ(decoded->name(), "Door");
  EXPECT_EQ(AssetTypes::ForPath("a/b.controller").name, "animatorcontroller");
  EXPECT_EQ(AssetTypes::ForPath("a/b.anim").name, "animationclip");
  EXPECT_EQ(AssetTypes::ForPath("a/b.overridecontroller").name, "animatoroverridecontroller");
  auto made = ComponentFactory::Create("Animator", {{"speed", 0.5}, {"cullingMode", 2}, {"applyRootMotion", true}}, error);
  ASSERT_NE(made, nullptr) << error;
  // Stays valid only while the component lives; ownership moves to the scene object below.
  auto* animator = static_cast<Animator*>(made.get());
  EXPECT_EQ(animator->speed(), 0.5f);
  EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::CullCompletely);
  EXPECT_TRUE(animator->applyRootMotion());

  // A copy plays on its own from the default state.
  SceneObject* go = SceneObject::Create("a");
  auto* original = static_cast<Animator*>(go->AddComponent(std::move(made)));
  original->set_runtimeAnimatorController(Asset::Adopt(std::move(decoded))->As<RuntimeAnimatorController>());
  // The component was made with culling mode 2, CullCompletely, under which an unseen animator
  // stands still and the trigger would not be taken.
  original->set_cullingMode(AnimatorCullingMode::AlwaysAnimate);
  original->SetTrigger("open");
  runtime.Step(0.125);
  SceneObject* copy = SceneObject::Instantiate(*go);
  auto* twin = copy->GetComponent<Animator>();
  ASSERT_NE(twin, nullptr);
  // Both animators point to the same controller, while the current state is each one's own: the
  // original is in "repair", the copy starts in "idle".
  EXPECT_EQ(twin->runtimeAnimatorController(), original->runtimeAnimatorController());
  EXPECT_TRUE(original->GetCurrentAnimatorStateInfo(0).IsName("repair"));
  EXPECT_TRUE(twin->GetCurrentAnimatorStateInfo(0).IsName("idle"));
  ComponentFactory::Unregister("Animator");
  StateMachineBehaviours::Unregister("Probe");
}

}  // namespace
}  // namespace fv::platform
