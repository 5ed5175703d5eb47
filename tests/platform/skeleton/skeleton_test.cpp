// The headless skeletons: completions of track entries as time passes (loops, zero-length
// animations, long frames, replaced entries), the components' fields and validity, and
// culling by visibility.

#include "platform/ui/skeleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace fv::platform {
namespace {

SkeletonData Clips() { return SkeletonData({{"walk", 1.0f}, {"pop", 0.0f}, {"jump", 0.75f}}); }

// Each row: animation, loop, the frame lengths fed to Update, the completions after each.
TEST(AnimationStateTest, CompletionsFollowTheAnimationsEnd) {
  struct Row {
    const char* what;
    const char* animation;
    bool loop;
    std::vector<float> frames;
    std::vector<int> completions;
  };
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
    AnimationState state(&data);
    auto entry = state.SetAnimation(0, row.animation, row.loop);
    int seen = 0;
    entry->set_Complete([&](TrackEntry& e) {
      EXPECT_EQ(&e, entry.get());
      ++seen;
    });
    for (std::size_t i = 0; i < row.frames.size(); ++i) {
      state.Update(row.frames[i]);
      EXPECT_EQ(seen, row.completions[i]) << "after frame " << i;
      EXPECT_EQ(entry->completeCount(), seen);
    }
  }
}

TEST(AnimationStateTest, IsCompleteAtTimeZeroOnlyForZeroLength) {
  SkeletonData data = Clips();
  AnimationState state(&data);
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
  first->set_Complete([&](TrackEntry&) {
    log.push_back("jump");
    state.SetAnimation(0, "walk", false)->set_Complete([&](TrackEntry&) { log.push_back("walk"); });
  });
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
  EXPECT_EQ(state.GetCurrent(1), nullptr);
}

TEST(AnimationStateTest, UnknownAnimationsAndNegativeTracksAreRefused) {
  SkeletonData data = Clips();
  AnimationState state(&data);
  EXPECT_THROW(state.SetAnimation(0, "Walk", false), std::invalid_argument);  // names are exact
  EXPECT_THROW(state.SetAnimation(-1, "walk", false), std::invalid_argument);
  AnimationState empty(nullptr);
  EXPECT_THROW(empty.SetAnimation(0, "walk", false), std::invalid_argument);
}

class SkeletonComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Console::SetEcho(false);
    runtime = std::make_unique<Runtime>(RuntimeOptions{.frameSeconds = 0.25});
    RegisterSkeletonComponentTypes();
  }
  void TearDown() override {
    ComponentFactory::Unregister("SkeletonAnimation");
    ComponentFactory::Unregister("SkeletonGraphic");
    runtime.reset();
  }
  std::unique_ptr<Runtime> runtime;
};

TEST_F(SkeletonComponentTest, FieldsGiveTheAnimationsAndBadOnesAreRefused) {
  std::string error;
  auto made = ComponentFactory::Create("SkeletonGraphic", {{"animations", {{"fall_en", 1.5}, {"idle", 0}}}}, error);
  ASSERT_NE(made, nullptr) << error;
  auto* graphic = static_cast<SkeletonGraphic*>(made.get());
  ASSERT_NE(graphic->skeletonData().FindAnimation("fall_en"), nullptr);
  EXPECT_FLOAT_EQ(graphic->skeletonData().FindAnimation("fall_en")->duration, 1.5f);
  EXPECT_EQ(graphic->skeletonData().FindAnimation("fall_zh"), nullptr);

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
  spine->Initialize(true);
  EXPECT_FALSE(spine->IsValid());  // nothing to play
  spine->set_skeletonData(Clips());
  spine->Initialize(false);
  ASSERT_TRUE(spine->IsValid());
  AnimationState* state = spine->AnimationState();
  spine->Initialize(false);
  EXPECT_EQ(spine->AnimationState(), state);

  int completions = 0;
  state->SetAnimation(0, "walk", true)->set_Complete([&](TrackEntry&) { ++completions; });
  for (int i = 0; i < 8; ++i) runtime->Step();
  EXPECT_EQ(completions, 2);
  spine->set_enabled(false);  // a component that is off does not advance
  for (int i = 0; i < 8; ++i) runtime->Step();
  EXPECT_EQ(completions, 2);

  spine->set_skeletonData(SkeletonData({{"idle", 1.0f}}));
  EXPECT_FALSE(spine->IsValid());

  std::string error;
  SceneObject* other = SceneObject::Create("other");
  auto made = ComponentFactory::Create("SkeletonAnimation", {{"animations", {{"idle", 1}}}}, error);
  auto* fromContent = static_cast<SkeletonAnimation*>(other->AddComponent(std::move(made)));
  EXPECT_TRUE(fromContent->IsValid());
}

TEST_F(SkeletonComponentTest, CullingTiesTheComponentToVisibilityOnlyWhileOn) {
  SceneObject* go = SceneObject::Create("hero");
  auto* spine = go->AddComponent<SkeletonAnimation>();
  spine->OnBecameInvisible();
  EXPECT_TRUE(spine->enabled());  // culling off
  spine->set_culling(true);
  spine->OnBecameInvisible();
  EXPECT_FALSE(spine->enabled());
  spine->OnBecameVisible();
  EXPECT_TRUE(spine->enabled());
}

}  // namespace
}  // namespace fv::platform
