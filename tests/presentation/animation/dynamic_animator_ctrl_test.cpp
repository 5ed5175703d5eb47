// The dynamic players over packed clip bundles: the replay guard, the placeholder rotation
// and its reuse rule, creature model names, the trigger path, load failures, the hand-over
// from `PlayAnim`; and the brains' pauses on the scheduler.

#include "presentation/animation/dynamic_animator_ctrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/extensions/extensions.h"
#include "app/hub/main_application.h"
#include "app/timers/scheduler.h"
#include "engine/bundles/asset_loader_util.h"
#include "engine/bundles/resource_manager.h"
#include "platform/animation/animation_clip.h"
#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "presentation/animation/animation_registration.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"

namespace fv::test {
namespace {

using platform::Animator;
using platform::LogType;
using platform::SceneObject;

// idle (1 s) and walk (2 s) loop; "run" plays the clip "run_cycle"; "roar" is a trigger with
// a clip, "yawn" one without; three placeholder states.
constexpr const char* kModel = R"({
  "parameters": [{"name": "roar", "type": "trigger"}, {"name": "yawn", "type": "trigger"}],
  "clips": [{"name": "idle", "loop": true, "length": 1}, {"name": "walk", "loop": true, "length": 2},
            {"name": "run_cycle", "loop": true, "length": 1.2}, {"name": "roar", "length": 1.5},
            {"name": "dynamic_0", "length": 1}, {"name": "dynamic_1", "length": 1}, {"name": "dynamic_2", "length": 1}],
  "layers": [{"name": "Base Layer", "defaultState": "idle",
    "states": [{"name": "idle", "clip": "idle"}, {"name": "walk", "clip": "walk"}, {"name": "run", "clip": "run_cycle"},
               {"name": "roaring", "clip": "roar"},
               {"name": "dynamic_0", "clip": "dynamic_0"}, {"name": "dynamic_1", "clip": "dynamic_1"},
               {"name": "dynamic_2", "clip": "dynamic_2"}],
    "transitions": [{"from": "idle", "to": "roaring", "conditions": [{"parameter": "roar", "mode": "if"}]}]}]
})";

// `std::to_string` writes six decimals, so 2.5f becomes "2.500000". The lengths passed in are
// exact in binary and survive the round trip, which lets a test compare a loaded length with plain
// equality.
std::string Clip(float length) { return R"({"length": )" + std::to_string(length) + "}"; }

// Each test gets the clip bundle already loaded and one parsed controller, which the models made
// by `Model` share. What a player changes must therefore stay in its own override controller and
// animator.
class DynamicAnimatorTest : public AssetFacadeFixture {
 protected:
  void SetUp() override {
    AssetFacadeFixture::SetUp();
    // Both registrations come before a test makes a component or a state behaviour by its type
    // name, as the creature and brain tests do.
    platform::RegisterAnimationComponentTypes();
    RegisterAnimationComponents();
    // The plain player looks under `Prefab/Art/AnimationClips/<model>/` and the creature under
    // `Prefab/MagicalCreatures/Animation/<model>/`, so "howl" can only be found by a creature
    // called "fox". The five lengths differ, so the length that `Play` returns tells which of
    // these clips was loaded.
    PackIndexed("anims.x", {{"Prefab/Art/AnimationClips/hero/wave.anim", Clip(2.5f)},
                            {"Prefab/Art/AnimationClips/hero/bow.anim", Clip(1.5f)},
                            {"Prefab/Art/AnimationClips/hero/sit.anim", Clip(3.0f)},
                            {"Prefab/Art/AnimationClips/hero/jump.anim", Clip(0.75f)},
                            {"Prefab/MagicalCreatures/Animation/fox/howl.anim", Clip(4.0f)}});
    const std::vector<std::string> bundles{"anims.x"};
    bool loaded = false;
    // The callback writes to a local and the call takes a pointer to `bundles`, so both must live
    // until the load is over. `StepUntil` keeps SetUp on this frame loop until then.
    AssetLoaderUtil::LoadBundles(&bundles, [&](SysObject*) { loaded = true; }, nullptr, true);
    ASSERT_TRUE(StepUntil([&] { return loaded; }));
    std::string error;
    // A parse failure leaves `controller` null with the reason in `error`. The fatal assertion in
    // SetUp then keeps the test body from running with a null controller.
    controller = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("Model", kModel, error));
    ASSERT_TRUE(controller) << error;
  }

  // A model "<name>" whose animator sits on itself (or on a child "body").
  template <class Player>
  Player* Model(const std::string& name, bool animatorOnChild = false) {
    // With `animatorOnChild` the player sits on the parent and has to find the animator below
    // itself; otherwise both share one object.
    SceneObject* go = SceneObject::Create(name);
    SceneObject* carrier = go;
    if (animatorOnChild) {
      carrier = SceneObject::Create("body");
      carrier->SetParent(go);
    }
    // The animator and its controller must be there before the player is added, because a player
    // looks for its animator as it wakes and warns if there is none.
    carrier->AddComponent<Animator>()->set_runtimeAnimatorController(controller);
    auto* player = go->AddComponent<Player>();
    Step();  // Start: the model name
    return player;
  }
  // The state info can only be asked about a name, so the known states are tried in turn, and "?"
  // means none matched. During a blend this gives the state being left; the one being entered has
  // to be read from the next state's info.
  static std::string Current(const DynamicAnimatorBase& p) {
    for (const char* s : {"idle", "walk", "run", "roaring", "dynamic_0", "dynamic_1", "dynamic_2"}) {
      if (p.animator()->GetCurrentAnimatorStateInfo(0).IsName(s)) return s;
    }
    return "?";
  }

  platform::ConsoleCapture console;
  platform::RuntimeAnimatorController* controller = nullptr;
};

// The guard goes by how far the playing state has come. At 0.03 or 0.97 of "walk" the same request
// restarts it, at 0.5 it is left alone unless forced, and the returned length is 2 s either way.
TEST_F(DynamicAnimatorTest, TheReplayGuardKeepsAStateThatIsWellUnderWay) {
  struct Row {
    const char* state;  // playing before the call
    float at;           // its normalized time
    const char* play;
    bool force;
    bool replays;
    float returned;
  };
  const std::vector<Row> rows = {
      {"walk", 0.03f, "walk", false, true, 2.0f},  {"walk", 0.5f, "walk", false, false, 2.0f},
      {"walk", 0.97f, "walk", false, true, 2.0f},  {"walk", 0.5f, "walk", true, true, 2.0f},
      {"walk", 1.5f, "walk", false, false, 2.0f},  // a loop's second pass counts by its fraction
      {"walk", 0.5f, "idle", false, true, 1.0f},   // another state always plays
      {"idle", 0.5f, "run", false, true, 1.0f},    // no clip named "run": the length of what played
  };
  // Both player types must obey the same table. The plain player is also given its animator on a
  // child here, so the search below its own object is covered too.
  for (const bool creature : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(creature ? "creature " : "model ") + row.state + " at " + std::to_string(row.at) +
                   " plays " + row.play + (row.force ? " forced" : ""));
      // The base pointer lets one set of checks serve both types.
      DynamicAnimatorBase* player = nullptr;
      if (creature) {
        player = Model<VorlanDynamicAnimatorCtrl>("fox");
      } else {
        player = Model<DynamicAnimatorCtrl>("hero", true);
      }
      player->animator()->Play(row.state, 0, row.at);
      EXPECT_FLOAT_EQ(player->Play(row.play, 0.0f, row.force), row.returned);
      const platform::AnimatorStateInfo info = player->animator()->GetCurrentAnimatorStateInfo(0);
      // A restart shows as time 0. Otherwise the time must be exactly what was set: the 1.5 row
      // stays at 1.5, not 0.5, because normalized time keeps counting whole loops.
      if (row.replays) {
        EXPECT_TRUE(info.IsName(row.play));
        EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
      } else {
        EXPECT_FLOAT_EQ(info.normalizedTime, row.at) << "not restarted";
      }
    }
  }
}

// The index starts at 0 and moves on before it is used, so the first three clips land in
// dynamic_1, dynamic_2 and dynamic_0. A placeholder that is playing is passed over, since changing
// its clip would change what is on screen.
TEST_F(DynamicAnimatorTest, UnlistedAnimationsRotateThroughThePlaceholdersSkippingTheCurrentOne) {
  auto* hero = Model<DynamicAnimatorCtrl>("hero");
  EXPECT_EQ(hero->modelName, "hero") << "the object's name";
  struct Turn {
    const char* anim;
    const char* state;
    float length;
  };
  for (const Turn& s : std::vector<Turn>{{"wave", "dynamic_1", 2.5f}, {"bow", "dynamic_2", 1.5f},
                                         {"sit", "dynamic_0", 3.0f}}) {
    SCOPED_TRACE(s.anim);
    EXPECT_FLOAT_EQ(hero->Play(s.anim, 0.0f, false), s.length);
    EXPECT_EQ(Current(*hero), s.state);
    // Looking up an override by state name works here because each placeholder state and its clip
    // share one name.
    EXPECT_EQ(hero->overrideController()->Get(s.state)->length(), s.length);
  }
  // The fourth would reuse dynamic_1, but that one is playing now.
  hero->animator()->Play("dynamic_1", 0, 0.2f);
  // The index is 0 after "sit", so the next would be 1; dynamic_1 is current, and 2 is taken
  // instead. The fade of 0.25 s makes this a blend, so the new state is checked as the next one
  // and not through `Current`.
  EXPECT_FLOAT_EQ(hero->Play("jump", 0.25f, false), 0.75f);
  EXPECT_EQ(hero->currentStateIndex, 2);
  EXPECT_TRUE(hero->animator()->IsInTransition(0));
  EXPECT_TRUE(hero->animator()->GetNextAnimatorStateInfo(0).IsName("dynamic_2"));
  EXPECT_FLOAT_EQ(hero->overrideController()->Get("dynamic_2")->length(), 0.75f);
  EXPECT_FLOAT_EQ(hero->overrideController()->Get("dynamic_1")->length(), 2.5f) << "kept until it comes up again";

  // Through the extension, as scripts call it.
  CorvinaGame::SceneObjectAnimatorExtension::PlayAnim(&hero->sceneObject(), "bow");
  // From index 2 the rotation wraps to 0. The frames let the new state become the current one
  // before it is read.
  Step(2);
  EXPECT_EQ(Current(*hero), "dynamic_0");
}

// A failed load returns 0, logs one line with the full path and leaves the animator in the state
// it was in.
TEST_F(DynamicAnimatorTest, ClipsThatDoNotLoadAreWarnedAboutAndPlayNothing) {
  auto* hero = Model<DynamicAnimatorCtrl>("hero");
  auto* fox = Model<VorlanDynamicAnimatorCtrl>("fox");
  // Dropping whatever was logged while the models were made lets the whole list of warnings be
  // compared below.
  console.Clear();
  EXPECT_FLOAT_EQ(hero->Play("dance", 0.0f, false), 0.0f);
  EXPECT_FLOAT_EQ(fox->Play("dance", 0.0f, false), 0.0f);
  EXPECT_EQ(console.Messages(LogType::Warning),
            (std::vector<std::string>{
                "DynamicAnimatorCtrl:load failed:Prefab/Art/AnimationClips/hero/dance.anim",
                "VorlanDynamicAnimatorCtrl:load failed:Prefab/MagicalCreatures/Animation/fox/dance.anim"}));
  EXPECT_EQ(Current(*hero), "idle");
  EXPECT_EQ(Current(*fox), "idle");
  // Names are data, placeholders in them included.
  hero->modelName = "{1}";
  console.Clear();
  // A formatter that searched its own output again would swap one of these names for the other.
  // The path must hold both as given, model first and animation second.
  hero->Play("{0}", 0.0f, false);
  EXPECT_TRUE(console.Contains("load failed:Prefab/Art/AnimationClips/{1}/{0}.anim"));

  // Without an animator: one warning when it wakes, then 0.
  console.Clear();
  auto* empty = SceneObject::Create("empty")->AddComponent<DynamicAnimatorCtrl>();
  auto* stray = SceneObject::Create("stray")->AddComponent<VorlanDynamicAnimatorCtrl>();
  // One warning from each of the two components, logged while they are being added, with no frame
  // run. The same count after the plays shows that `Play` itself stays silent without an animator,
  // forced or not.
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 2u);
  EXPECT_FLOAT_EQ(empty->Play("wave", 0.0f, false), 0.0f);
  EXPECT_FLOAT_EQ(stray->Play("wave", 0.0f, true), 0.0f);
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 2u);
}

// The model name comes from the parent if there is one, else from the object itself, and is cut at
// the last "@": "wolf@run@sit" gives "wolf@run". A parent's "(Clone)" endings are dropped, while a
// parentless "bear(Clone)" keeps its own. A preset name wins over all of this.
TEST_F(DynamicAnimatorTest, CreaturesFireTriggersAndTakeTheirModelNameFromTheirParent) {
  struct Row {
    const char* parent;  // "" for none
    const char* name;
    const char* preset;
    const char* model;
  };
  const std::vector<Row> rows = {
      {"", "fox@howl(Clone)", "", "fox"},
      {"fox@howl(Clone)", "body", "", "fox"},
      {"owl(Clone)(Clone)", "body", "", "owl"},
      {"", "bear(Clone)", "", "bear(Clone)"},
      {"wolf@run@sit", "body", "", "wolf@run"},
      {"", "fox@howl", "custom", "custom"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.parent) + "/" + row.name);
    SceneObject* go = SceneObject::Create(row.name);
    // The parent has to be in place before the creature is added and the frame is run, since the
    // name is derived from it then.
    if (*row.parent) go->SetParent(SceneObject::Create(row.parent));
    go->AddComponent<Animator>()->set_runtimeAnimatorController(controller);
    std::string error;
    // The factory fills the fields before the component joins the object, so a preset `modelName`
    // is already there when the creature first runs.
    auto made = platform::ComponentFactory::Create("VorlanDynamicAnimatorCtrl", {{"modelName", row.preset}}, error);
    ASSERT_TRUE(made) << error;
    auto* creature = static_cast<VorlanDynamicAnimatorCtrl*>(go->AddComponent(std::move(made)));
    Step();
    EXPECT_EQ(creature->modelName, row.model);
  }

  auto* fox = Model<VorlanDynamicAnimatorCtrl>("fox@howl(Clone)");
  // "roar" is a trigger, so it is set on the animator instead of a state being played. The 1.5 s
  // is the length of the clip named "roar", although the state that uses it is called "roaring".
  EXPECT_FLOAT_EQ(fox->Play("roar", 0.0f, false), 1.5f);
  // No frame has run since the call, so the transition has not used up the trigger yet.
  EXPECT_TRUE(fox->animator()->IsTriggerSet("roar"));
  ASSERT_TRUE(fox->triggers.has_value());
  // The names come in the order of the controller's parameters, whether or not a clip goes with
  // them.
  EXPECT_EQ(*fox->triggers, (std::vector<std::string>{"roar", "yawn"}));
  EXPECT_FLOAT_EQ(fox->Play("yawn", 0.0f, false), 0.0f) << "no clip of that name";
  EXPECT_FLOAT_EQ(fox->Play("howl", 0.0f, false), 4.0f);
  // The first placeholder of the rotation: the two trigger plays before it did not move the index.
  EXPECT_EQ(Current(*fox), "dynamic_1");
}

// The creature builds its own override controller and carries over the entries of the one it
// finds, so a model's replaced clips are kept while the found asset is not the one it writes to.
TEST_F(DynamicAnimatorTest, CreaturesKeepTheOverridesOfAnOverrideControllerTheyFind) {
  auto* skin = platform::Asset::Adopt(std::make_unique<platform::AnimatorOverrideController>(controller));
  auto* big = platform::Asset::Adopt(std::make_unique<platform::AnimationClip>("walk_big"));
  big->set_length(5.0f);
  ASSERT_TRUE(skin->Set("walk", big));
  SceneObject* go = SceneObject::Create("fox");
  go->AddComponent<Animator>()->set_runtimeAnimatorController(skin);
  auto* fox = go->AddComponent<VorlanDynamicAnimatorCtrl>();
  // The order matters: the creature has already put its new controller on the animator, and that
  // is the one the plain player then finds.
  auto* model = go->AddComponent<DynamicAnimatorCtrl>();
  EXPECT_NE(fox->overrideController(), skin) << "a new one";
  EXPECT_EQ(fox->overrideController()->Get("walk"), big);
  EXPECT_EQ(model->overrideController(), fox->overrideController()) << "the plain player reuses the one it finds";
}

// A copied player must look up the animator in its own hierarchy. If it kept the pointer of the
// original, the play below would move `hero` and leave the copy idle.
TEST_F(DynamicAnimatorTest, ACopyPlaysWithItsOwnAnimator) {
  auto* hero = Model<DynamicAnimatorCtrl>("hero", true);
  SceneObject* copy = SceneObject::Instantiate(hero->sceneObject());
  auto* twin = copy->GetComponent<DynamicAnimatorCtrl>();
  ASSERT_NE(twin, nullptr);
  Animator* own = copy->GetChild(0)->GetComponent<Animator>();
  EXPECT_EQ(twin->animator(), own);
  // No frame has run since the copy was made, so the name came across with the fields and was not
  // derived again from the copy's object.
  EXPECT_EQ(twin->modelName, "hero");
  EXPECT_FLOAT_EQ(twin->Play("walk", 0.0f, false), 2.0f);
  EXPECT_EQ(Current(*twin), "walk");
  EXPECT_EQ(Current(*hero), "idle");
}

// Brains reach the scheduler through the static `MainApplication::scheduler`, so the fixture
// supplies one and fixes the random seed to make the draws repeatable.
class BrainTest : public DynamicAnimatorTest {
 protected:
  void SetUp() override {
    DynamicAnimatorTest::SetUp();
    scheduler = SceneObject::Create("timers")->AddComponent<Scheduler>();
    MainApplication::scheduler = scheduler;
    platform::Random::InitState(31);
  }
  void TearDown() override {
    // The static pointer is cleared before the base fixture goes down, so it never outlives the
    // scheduler it points to.
    MainApplication::scheduler = nullptr;
    DynamicAnimatorTest::TearDown();
  }
  // An animator whose rest state carries the brain; returns the pauses it makes over
  // `entries` entries to its state (re-entered by `Play` after each pause).
  std::vector<double> Pauses(const std::string& brain, int entries) {
    const std::string json = R"({"clips": [{"name": "rest", "loop": true, "length": 1}],
      "layers": [{"states": [{"name": "rest", "clip": "rest", "behaviours": [)" + brain + "]}]}]}";
    std::string error;
    auto* ctrl = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("Brainy", json, error));
    EXPECT_TRUE(ctrl) << error;
    // A fatal assertion cannot be used in a function that returns a value. The empty result is
    // caught by the size check in the caller instead.
    if (!ctrl) return {};
    auto* animator = SceneObject::Create("bunny")->AddComponent<Animator>();
    animator->set_runtimeAnimatorController(ctrl);
    std::vector<double> pauses;
    for (int i = 0; i < entries; ++i) {
      // The first entry happens by itself when the animator starts in its only state; later ones
      // need this call.
      if (i > 0) animator->Play("rest", 0, 0.0f);
      // The limit covers both waits of one entry: 400 frames of 0.25 s are 100 s, well beyond the
      // longest draw of 20 s. A brain that never paused would end the first wait there and record
      // 0.
      const int limit = platform::Time::frameCount() + 400;
      while (animator->speed() != 0.0f && platform::Time::frameCount() < limit) Step();
      const double start = platform::Time::time();
      while (animator->speed() == 0.0f && platform::Time::frameCount() < limit) Step();
      pauses.push_back(platform::Time::time() - start);
    }
    return pauses;
  }
  Scheduler* scheduler = nullptr;
};

TEST_F(BrainTest, BrainsPauseTheirAnimatorForADrawFromTheirRange) {
  struct Row {
    const char* brain;
    double low, high;
  };
  // The plain rows pin each type's default range. The fourth gives the bounds the wrong way round
  // and must still draw between 4 and 5; the last leaves no room, so the draw is 3.
  const std::vector<Row> rows = {
      {R"({"type": "RabitBrain"})", 10, 20},
      {R"({"type": "ButterflyBrain"})", 1, 4},
      {R"({"type": "PuppetBrain"})", 8, 10},
      {R"({"type": "PuppetBrain", "fields": {"minDelay": 5, "maxDelay": 4}})", 4, 5},
      {R"({"type": "CustomBrain"})", 0, 1},
      {R"({"type": "CustomBrain", "fields": {"min": 3, "max": 3}})", 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.brain);
    const std::vector<double> pauses = Pauses(row.brain, 4);
    ASSERT_EQ(pauses.size(), 4u);
    for (double p : pauses) {
      // The timer fires on the first frame at or after its time (frames of 0.25 s).
      EXPECT_GE(p, row.low - 0.25);
      EXPECT_LE(p, row.high + 0.5);
    }
  }
  std::string error;
  // Creation fails on a field the type does not have, as `CustomBrain` calls its bounds `min` and
  // `max`, and on text where a delay is expected.
  EXPECT_FALSE(platform::StateMachineBehaviours::Create("CustomBrain", {{"minDelay", 1}}, error));
  EXPECT_FALSE(platform::StateMachineBehaviours::Create("RabitBrain", {{"maxDelay", "x"}}, error));
}

// A pause sets the speed to 0 and relies on a timer to end it. With no scheduler nothing would, so
// the brain must warn and leave the speed at 1.
TEST_F(BrainTest, WithoutASchedulerTheAnimatorIsNotFrozen) {
  MainApplication::scheduler = nullptr;
  console.Clear();
  const std::string json = R"({"layers": [{"states": [{"name": "rest", "behaviours": [{"type": "RabitBrain"}]}]}]})";
  std::string error;
  auto* ctrl = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("Brainy", json, error));
  ASSERT_TRUE(ctrl) << error;
  auto* animator = SceneObject::Create("bunny")->AddComponent<Animator>();
  animator->set_runtimeAnimatorController(ctrl);
  Step(2);
  EXPECT_FLOAT_EQ(animator->speed(), 1.0f);
  // The message names `PuppetBrain` although the state holds a `RabitBrain`, so searching a log
  // for the configured type would miss it.
  EXPECT_TRUE(console.Contains("PuppetBrain: no scheduler"));
}

}  // namespace
}  // namespace fv::test
