// The headless skeletons: completions of track entries as time passes (loops, zero-length
// animations, long frames, replaced entries), the components' fields and validity, and
// culling by visibility.

#include "platform/ui/skeleton.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/visibility.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"

namespace fv::platform {
namespace {

// Lengths of 1 and 0.75 s, like the 0.25 and 0.5 s frames fed to them, are exact in binary, so
// times add up without rounding and an end can be met exactly.
SkeletonData Clips() { return SkeletonData({{"walk", 1.0f}, {"pop", 0.0f}, {"jump", 0.75f}}); }

// Each row: animation, loop, the frame lengths fed to Update, the completions after each.
TEST(AnimationStateTest, CompletionsFollowTheAnimationsEnd) {
  struct Row {
    const char* what;
    const char* animation;
    bool loop;
    std::vector<float> frames;
    // The running total after each frame, not the count per frame. It needs one value for each
    // entry of `frames`, since both are read with the same index.
    std::vector<int> completions;
  };
  // An end counts as soon as it is reached. "walk" looping stands at 0.5, 1.0, 1.5 and 2.0 s,
  // which gives 0, 1, 1, 2. "jump" after 2.0 s has passed 0.75 and 1.5, so 2; the next 0.25 s
  // lands on 2.25, the third end.
  const std::vector<Row> rows = {
      {"once, at its end and never again", "walk", false, {0.5f, 0.5f, 0.5f, 2.0f}, {0, 1, 1, 1}},
      {"looping, once per loop", "walk", true, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 1, 1, 2}},
      {"looping, every loop a long frame crossed", "jump", true, {2.0f, 0.25f}, {2, 3}},
      {"zero length, once", "pop", false, {0.0f, 0.1f}, {1, 1}},
      {"zero length looping, every update", "pop", true, {0.1f, 0.1f, 0.0f}, {1, 2, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SkeletonData data = Clips();
    // The state is given a pointer to the data, so the data is declared first and outlives it.
    AnimationState state(&data);
    auto entry = state.SetAnimation(0, row.animation, row.loop);
    int seen = 0;
    // The handler is set before the first Update, so even a zero-length animation completing in a
    // frame of 0 s is heard. It is passed the very entry that SetAnimation returned.
    entry->set_Complete([&](TrackEntry& e) {
      EXPECT_EQ(&e, entry.get());
      ++seen;
    });
    for (std::size_t i = 0; i < row.frames.size(); ++i) {
      state.Update(row.frames[i]);
      EXPECT_EQ(seen, row.completions[i]) << "after frame " << i;
      // The entry's own counter has to agree with the handler calls after every frame, not just at
      // the end.
      EXPECT_EQ(entry->completeCount(), seen);
    }
  }
}

TEST(AnimationStateTest, IsCompleteAtTimeZeroOnlyForZeroLength) {
  SkeletonData data = Clips();
  AnimationState state(&data);
  // No Update has run yet: at time zero a zero-length animation is already at its end.
  EXPECT_TRUE(state.SetAnimation(0, "pop", false)->IsComplete());
  auto walk = state.SetAnimation(0, "walk", false);
  EXPECT_FALSE(walk->IsComplete());
  state.Update(1.0f);
  EXPECT_TRUE(walk->IsComplete());
}

TEST(AnimationStateTest, AReplacedEntryRaisesNothingMoreAndAHandlerMayReplaceItsOwn) {
  SkeletonData data = Clips();
  AnimationState state(&data);
  std::vector<std::string> log;
  auto first = state.SetAnimation(0, "jump", true);
  // The handler calls SetAnimation on its own track while Update is still working through that
  // track's loops, so Update has to notice the replacement before it raises the next completion.
  first->set_Complete([&](TrackEntry&) {
    log.push_back("jump");
    state.SetAnimation(0, "walk", false)->set_Complete([&](TrackEntry&) { log.push_back("walk"); });
  });
  // The new entry does not inherit the rest of the frame either. The first loop ends at 0.75 s,
  // and the remaining 2.25 s would have been enough to complete the one-second "walk" and log it.
  state.Update(3.0f);  // four loops crossed, but the first handler replaced the entry
  EXPECT_EQ(log, (std::vector<std::string>{"jump"}));
  EXPECT_EQ(state.GetCurrent(0)->animation().name, "walk");
  state.Update(1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"jump", "walk"}));

  // A later handler replaces the one before; tracks are independent.
  auto other = state.SetAnimation(2, "walk", false);
  int a = 0, b = 0;
  other->set_Complete([&](TrackEntry&) { ++a; });
  other->set_Complete([&](TrackEntry&) { ++b; });
  state.Update(1.0f);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // Track 1 was skipped when track 2 was set; a gap between used tracks reads as null.
  EXPECT_EQ(state.GetCurrent(1), nullptr);
}

TEST(AnimationStateTest, UnknownAnimationsAndNegativeTracksAreRefused) {
  SkeletonData data = Clips();
  AnimationState state(&data);
  EXPECT_THROW(state.SetAnimation(0, "Walk", false), std::invalid_argument);  // names are exact
  EXPECT_THROW(state.SetAnimation(-1, "walk", false), std::invalid_argument);
  // A state without data can be built, but it has no animation to find, so setting one fails like
  // an unknown name.
  AnimationState empty(nullptr);
  EXPECT_THROW(empty.SetAnimation(0, "walk", false), std::invalid_argument);
}

// Gives each test its own runtime with frames of 0.25 s, so four calls of `Step` make one second,
// and registers the skeleton types so that the factory can create them by name.
class SkeletonComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Console::SetEcho(false);
    runtime = std::make_unique<Runtime>(RuntimeOptions{.frameSeconds = 0.25});
    RegisterSkeletonComponentTypes();
  }
  // The factory's registrations are static and would outlast the test, so they are taken back
  // here; the next SetUp makes them again.
  void TearDown() override {
    ComponentFactory::Unregister("SkeletonAnimation");
    ComponentFactory::Unregister("SkeletonGraphic");
    runtime.reset();
  }
  std::unique_ptr<Runtime> runtime;
};

TEST_F(SkeletonComponentTest, FieldsGiveTheAnimationsAndBadOnesAreRefused) {
  std::string error;
  // nlohmann's brace lists become an object when every element is a pair that starts with a
  // string, so "animations" is an object from name to length. A length of 0 is accepted.
  auto made = ComponentFactory::Create("SkeletonGraphic", {{"animations", {{"fall_en", 1.5}, {"idle", 0}}}}, error);
  ASSERT_NE(made, nullptr) << error;
  auto* graphic = static_cast<SkeletonGraphic*>(made.get());
  ASSERT_NE(graphic->skeletonData().FindAnimation("fall_en"), nullptr);
  EXPECT_FLOAT_EQ(graphic->skeletonData().FindAnimation("fall_en")->duration, 1.5f);
  EXPECT_EQ(graphic->skeletonData().FindAnimation("fall_zh"), nullptr);

  // A list in place of the name-to-length object, a negative length, and a length that is not a
  // number.
  const std::vector<nlohmann::json> bad = {
      {{"animations", {1, 2}}},
      {{"animations", {{"a", -1}}}},
      {{"animations", {{"a", "long"}}}},
  };
  for (const auto& fields : bad) {
    SCOPED_TRACE(fields.dump());
    EXPECT_EQ(ComponentFactory::Create("SkeletonAnimation", fields, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

// Valid once built from data: at Awake when the data came with the fields, else through
// `Initialize`; new data drops the old state.
TEST_F(SkeletonComponentTest, ValidityAndTheFrameStep) {
  SceneObject* go = SceneObject::Create("hero");
  auto* spine = go->AddComponent<SkeletonAnimation>();
  EXPECT_FALSE(spine->IsValid());
  // Initializing without data is no error; the component just stays invalid.
  spine->Initialize(true);
  EXPECT_FALSE(spine->IsValid());  // nothing to play
  spine->set_skeletonData(Clips());
  spine->Initialize(false);
  ASSERT_TRUE(spine->IsValid());
  AnimationState* state = spine->AnimationState();
  // With false, a component that is already valid keeps its state, so pointers to the state stay
  // good across repeated calls.
  spine->Initialize(false);
  EXPECT_EQ(spine->AnimationState(), state);

  int completions = 0;
  state->SetAnimation(0, "walk", true)->set_Complete([&](TrackEntry&) { ++completions; });
  // Eight frames of 0.25 s are 2 s, two passes of the one-second loop.
  for (int i = 0; i < 8; ++i) runtime->Step();
  EXPECT_EQ(completions, 2);
  spine->set_enabled(false);  // a component that is off does not advance
  for (int i = 0; i < 8; ++i) runtime->Step();
  EXPECT_EQ(completions, 2);

  // From here on `state` points to what the component has dropped, so the test does not use it
  // again.
  spine->set_skeletonData(SkeletonData({{"idle", 1.0f}}));
  EXPECT_FALSE(spine->IsValid());

  std::string error;
  SceneObject* other = SceneObject::Create("other");
  auto made = ComponentFactory::Create("SkeletonAnimation", {{"animations", {{"idle", 1}}}}, error);
  // The object takes over the component and returns a plain pointer to it. Initialize is not
  // called here: the animations were among the fields, so attaching it is enough.
  auto* fromContent = static_cast<SkeletonAnimation*>(other->AddComponent(std::move(made)));
  EXPECT_TRUE(fromContent->IsValid());
}

TEST_F(SkeletonComponentTest, CullingTiesTheComponentToVisibilityOnlyWhileOn) {
  SceneObject* go = SceneObject::Create("hero");
  auto* spine = go->AddComponent<SkeletonAnimation>();
  // The visibility callbacks are called directly, so no camera or frame is involved. The first
  // call comes before culling is on and must leave `enabled` alone.
  spine->OnBecameInvisible();
  EXPECT_TRUE(spine->enabled());  // culling off
  spine->set_culling(true);
  spine->OnBecameInvisible();
  EXPECT_FALSE(spine->enabled());
  // Becoming visible switches the component back on because culling had switched it off.
  spine->OnBecameVisible();
  EXPECT_TRUE(spine->enabled());
}

// The world form is a renderer: a camera culls and draws it by its box, `Visibility` sees it,
// and with culling on it stops stepping while off screen yet is seen coming back. Switched
// off by its owner it is not drawn at all.
TEST_F(SkeletonComponentTest, AWorldSkeletonIsCulledAndDrawnByCamerasAndCullingFollowsIt) {
  // The resolution is shared state that decides what a camera sees, so it is fixed here and put
  // back at the end of the test.
  Screen::SetResolution(800, 600);
  SceneObject* eye = SceneObject::Create("eye");
  eye->transform().set_position({0, 0, -10});
  Camera* cam = eye->AddComponent<Camera>();
  std::string error;
  SceneObject* go = SceneObject::Create("hero");
  // "animationName" with "loop" starts "walk" on track 0 without a SetAnimation call, so
  // `trackTime` below has an entry to read. The box is given in local space; with the object at
  // the origin its world centre is the same (0, 1, 0).
  auto* spine = static_cast<SkeletonAnimation*>(go->AddComponent(ComponentFactory::Create(
      "SkeletonAnimation",
      {{"animations", {{"walk", 1}}}, {"animationName", "walk"}, {"loop", true}, {"sortingOrder", 3},
       {"localBounds", {{"center", {0, 1, 0}}, {"size", {1, 2, 1}}}}},
      error)));
  ASSERT_NE(spine, nullptr) << error;
  EXPECT_EQ(spine->sortingOrder(), 3);
  EXPECT_EQ(spine->bounds().center, Vector3(0, 1, 0));
  spine->set_culling(true);
  // Looks the current entry up on each call instead of keeping a pointer to it.
  auto trackTime = [&] { return spine->AnimationState()->GetCurrent(0)->trackTime(); };

  runtime->Step();
  ASSERT_EQ(cam->drawnRenderers().size(), 1u);
  EXPECT_EQ(cam->drawnRenderers()[0], spine);
  EXPECT_TRUE(spine->isVisible());
  EXPECT_TRUE(Visibility::AnyRendererVisible(*go));

  // A hundred units sideways at a distance of ten puts the box well outside the view.
  go->transform().set_position({100, 0, 0});  // off screen
  runtime->Step();
  EXPECT_FALSE(spine->isVisible());
  EXPECT_FALSE(Visibility::AnyRendererVisible(*go));
  EXPECT_FALSE(spine->enabled());
  // Taken after the step that switched the component off, since that step may still have advanced
  // the animation. The two further steps must add nothing.
  const float frozen = trackTime();
  runtime->Step();
  runtime->Step();
  EXPECT_FLOAT_EQ(trackTime(), frozen);  // no stepping while culled

  go->transform().set_position({0, 0, 0});
  // The camera has to keep testing a component that culling switched off, or it would never be
  // seen coming back. Time is compared only after one more step, as this one may update the
  // animation before visibility switches it on.
  runtime->Step();
  EXPECT_TRUE(spine->isVisible());
  EXPECT_TRUE(spine->enabled());
  runtime->Step();
  EXPECT_GT(trackTime(), frozen);

  // Off by its owner: not drawn, and visibility leaves it off even with culling on.
  spine->set_enabled(false);
  // `enabled` is false here just as it was while culled, yet the object stands in view and is not
  // drawn. The component therefore has to remember whether its owner or culling switched it off.
  runtime->Step();
  EXPECT_TRUE(cam->drawnRenderers().empty());
  EXPECT_FALSE(spine->isVisible());
  EXPECT_FALSE(spine->enabled());

  // A centre has to be three numbers. The error names the component type and the field.
  EXPECT_EQ(ComponentFactory::Create("SkeletonAnimation", {{"localBounds", {{"center", 1}}}}, error), nullptr);
  EXPECT_NE(error.find("SkeletonAnimation.localBounds"), std::string::npos) << error;
  Screen::ResetToDefaults();
}

// Start time and time scale: the entry's TrackTime moves its start, and the component's,
// the state's and the entry's scales multiply. Each row: the settings, then the frames of
// 0.25 s until the one-second "walk" completes.
TEST_F(SkeletonComponentTest, StartTimeAndTimeScaleDecideWhenAnEntryCompletes) {
  struct Row {
    const char* what;
    float trackTime, componentScale, stateScale, entryScale;
    int frames;
  };
  // A frame advances the entry by 0.25 s times all three scales. In "all three" that is 0.25 * 2 *
  // 0.5 * 1.5 = 0.375 s, so from the start at 0.25 two frames reach 1.0 exactly. At half speed a
  // frame adds 0.125 s, hence eight.
  const Row rows[] = {
      {"plain", 0, 1, 1, 1, 4},
      {"started half-way", 0.5f, 1, 1, 1, 2},
      {"component twice as fast", 0, 2, 1, 1, 2},
      {"state at half speed", 0, 1, 0.5f, 1, 8},
      {"all three", 0.25f, 2, 0.5f, 1.5f, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SceneObject* go = SceneObject::Create("hero");
    auto* spine = go->AddComponent<SkeletonAnimation>();
    spine->set_skeletonData(Clips());
    spine->Initialize(true);
    // These setters return whether they took the value. A refused one would make the frame count
    // meaningless, so the test stops there.
    ASSERT_TRUE(spine->set_timeScale(row.componentScale));
    ASSERT_TRUE(spine->AnimationState()->set_timeScale(row.stateScale));
    auto entry = spine->AnimationState()->SetAnimation(0, "walk", false);
    ASSERT_TRUE(entry->set_trackTime(row.trackTime));
    ASSERT_TRUE(entry->set_timeScale(row.entryScale));
    int frames = 0;
    // The bound of 20 is well above the largest expected count of 8; an entry that never completes
    // fails the comparison below instead of hanging the test.
    while (!entry->IsComplete() && frames < 20) {
      runtime->Step();
      ++frames;
    }
    EXPECT_EQ(frames, row.frames);
    EXPECT_EQ(entry->completeCount(), 1);
    // Removed at once, so that this row's skeleton does not go on stepping during the next rows.
    Object::DestroyImmediate(go);
  }
  SkeletonData data = Clips();
  AnimationState state(&data);
  EXPECT_FALSE(state.set_timeScale(-1));
  EXPECT_FALSE(state.SetAnimation(0, "walk", true)->set_trackTime(std::numeric_limits<float>::infinity()));
}

// Start on the first update (or Update(0)), Complete per pass, End at once on replace or clear;
// the state's listeners hear every entry after the entry's own handler.
TEST_F(SkeletonComponentTest, StartCompleteAndEndEvents) {
  SceneObject* go = SceneObject::Create("hero");
  auto* spine = go->AddComponent<SkeletonAnimation>();
  spine->set_skeletonData(Clips());
  spine->Initialize(true);
  std::vector<std::string> log;
  AnimationState* state = spine->AnimationState();
  // The state's listeners are added before the entry's handlers, so the order in the log comes
  // from the rule that the entry goes first, not from the order of registration.
  state->AddStart([&](std::shared_ptr<TrackEntry> e) { log.push_back("state.start " + e->animation().name); });
  state->AddComplete([&](std::shared_ptr<TrackEntry> e) { log.push_back("state.complete " + e->animation().name); });
  // The returned id is what RemoveEnd needs further down.
  const int endId = state->AddEnd([&](std::shared_ptr<TrackEntry> e) { log.push_back("state.end " + e->animation().name); });
  auto walk = state->SetAnimation(0, "walk", true);
  walk->set_Start([&](TrackEntry&) { log.push_back("walk.start"); });
  walk->set_End([&](TrackEntry&) { log.push_back("walk.end"); });
  EXPECT_TRUE(log.empty());
  // A step of no time still raises Start. Because SetAnimation itself raised nothing, handlers set
  // on the returned entry are in time to hear it.
  spine->Step(0);
  EXPECT_EQ(log, (std::vector<std::string>{"walk.start", "state.start walk"}));
  EXPECT_TRUE(walk->started());
  EXPECT_EQ(spine->skeleton().poseAnimation(), "walk");
  log.clear();
  // One second is one pass of "walk". The entry has no Complete handler of its own, so just the
  // state's line appears, and Start is not raised again.
  for (int i = 0; i < 4; ++i) runtime->Step();
  EXPECT_EQ(log, (std::vector<std::string>{"state.complete walk"}));
  log.clear();
  // End is raised inside this call, with no Update in between, while the Start of "jump" would
  // have to wait for the next one.
  state->SetAnimation(0, "jump", false);
  EXPECT_EQ(log, (std::vector<std::string>{"walk.end", "state.end walk"}));
  EXPECT_TRUE(walk->ended());
  log.clear();
  state->RemoveEnd(endId);
  state->ClearTracks();
  EXPECT_TRUE(log.empty());  // jump never started; its End went to no one
  // With the tracks cleared nothing is playing, and the name reads as empty.
  EXPECT_EQ(spine->AnimationName(), "");
}

TEST_F(SkeletonComponentTest, AnimationNameColourAndSetupPose) {
  std::string error;
  auto made = ComponentFactory::Create(
      "SkeletonAnimation",
      {{"animations", {{"idle", 1}, {"walk", 0.5}}}, {"animationName", "idle"}, {"loop", true}, {"timeScale", 0.5}, {"color", {1, 0.5, 0.25, 1}}},
      error);
  ASSERT_NE(made, nullptr) << error;
  SceneObject* go = SceneObject::Create("hero");
  auto* spine = static_cast<SkeletonAnimation*>(go->AddComponent(std::move(made)));
  EXPECT_EQ(spine->AnimationName(), "idle");
  EXPECT_TRUE(spine->AnimationState()->GetCurrent(0)->loop());
  EXPECT_FLOAT_EQ(spine->skeleton().color().g, 0.5f);
  EXPECT_FLOAT_EQ(spine->timeScale(), 0.5f);
  runtime->Step();
  // One frame of 0.25 s at the component's scale of 0.5.
  EXPECT_FLOAT_EQ(spine->skeleton().poseTime(), 0.125f);
  auto idle = spine->AnimationState()->GetCurrent(0);
  spine->set_AnimationName("idle");  // the same name changes nothing
  EXPECT_EQ(spine->AnimationState()->GetCurrent(0), idle);
  spine->set_AnimationName("walk");
  EXPECT_NE(spine->AnimationState()->GetCurrent(0), idle);
  EXPECT_THROW(spine->set_AnimationName("fly"), std::invalid_argument);
  // This resets the pose and leaves the track alone, so "walk" is still current and the next step
  // can put it back at its time 0.
  spine->skeleton().SetToSetupPose();
  EXPECT_TRUE(spine->skeleton().atSetupPose());
  spine->Step(0);  // applies what plays without advancing it
  EXPECT_EQ(spine->skeleton().poseAnimation(), "walk");
  EXPECT_FLOAT_EQ(spine->skeleton().poseTime(), 0.0f);

  // A starting animation that the data lacks, a colour with too few parts, and a scale that is not
  // a number. Each is refused at creation, before any object holds the component.
  for (const nlohmann::json& bad : {nlohmann::json{{"animations", {{"idle", 1}}}, {"animationName", "walk"}},
                                    nlohmann::json{{"color", {1, 2}}}, nlohmann::json{{"timeScale", "fast"}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(ComponentFactory::Create("SkeletonAnimation", bad, error), nullptr);
  }
}

TEST_F(SkeletonComponentTest, TheInterfaceFormIsAGraphic) {
  std::string error;
  auto made = ComponentFactory::Create("SkeletonGraphic", {{"animations", {{"idle", 1}}}, {"color", {1, 1, 1, 0.5}}}, error);
  ASSERT_NE(made, nullptr) << error;
  SceneObject* go = SceneObject::Create("logo");
  auto* graphic = static_cast<SkeletonGraphic*>(go->AddComponent(std::move(made)));
  // The lookup by base type finds the derived component, which is how code that knows just
  // `Graphic` reaches it.
  EXPECT_EQ(go->GetComponent<Graphic>(), graphic);
  EXPECT_FLOAT_EQ(graphic->color().a, 0.5f);
  graphic->Rebuild();
  // The skeleton contributes no quads even after a rebuild.
  EXPECT_EQ(graphic->quadCount(), 0);
  auto entry = graphic->AnimationState()->SetAnimation(0, "idle", false);
  for (int i = 0; i < 4; ++i) runtime->Step();
  EXPECT_TRUE(entry->IsComplete());
  // A copy keeps what plays as its starting animation.
  SceneObject* copy = SceneObject::Instantiate(*go);
  // The fields named no animation: "idle" was started by SetAnimation and has already finished,
  // yet the copy still takes it over.
  EXPECT_EQ(copy->GetComponent<SkeletonGraphic>()->AnimationName(), "idle");
}

}  // namespace
}  // namespace fv::platform
