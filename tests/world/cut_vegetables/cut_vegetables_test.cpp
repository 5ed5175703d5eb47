// Vegetable cutting on the virtual clock at 60 frames a second: cut timing for taps, holds
// and pauses, the non-final states, the knife's animation event, the pieces' data, throwing
// a run of pieces and putting them back, and the game from a script.

#include "world/cut_vegetables/cut_vegetables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace fv::cutting {
namespace {

using CutVegetables::GameMgr;
using CutVegetables::GameState;
using platform::BoxCollider;
using platform::MeshCollider;
using platform::Rigidbody;
using platform::SceneObject;
using platform::Vector3;

// Runs the cutting game without input devices or art: tests call OnDown and OnUp directly and step
// the clock to imitate a held button. The fixture subscribes to the manager and records each new
// state in `states` and each cut in `cuts`. For the pieces, Carrot builds a small vegetable whose
// widths are easy to add up; GenData has to run on it before AddForce or ResetSlice, which work on
// the lists it fills.
class CuttingTest : public ::testing::Test {
 protected:
  CuttingTest() {
    platform::Console::SetEcho(false);
    platform::Physics::ResetToDefaults();
    mgr = SceneObject::Create("GameMgr")->AddComponent<GameMgr>();
    mgr->RegisterGameStateChanged([this](int s) { states.push_back(s); });
    mgr->RegisterCut([this] { ++cuts; });
    runtime.Step();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }
  // A carrot of three pieces, box widths 1, 2 and 3, side by side.
  Vegetable* Carrot() {
    SceneObject* root = SceneObject::Create("carrot");
    root->transform().set_position({0, 5, 0});
    for (int i = 0; i < 3; ++i) {
      SceneObject* piece = SceneObject::Create("piece" + std::to_string(i));
      piece->SetParent(root);
      // The pieces stand at x = 0, 2 and 4, and these local positions are what slicePos has to
      // record.
      piece->transform().set_localPosition({static_cast<float>(i) * 2, 0, 0});
      auto* box = piece->AddComponent<BoxCollider>();
      box->set_size({static_cast<float>(i + 1), 1, 1});
      // The off-centre box makes sure that the collider's centre is taken into account, as a
      // centre of 0 would hide its absence.
      box->set_center({0.25f, 0, 0});
    }
    return root->AddComponent<Vegetable>();
  }

  platform::ConsoleCapture console;
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 1.0 / 60.0}};
  GameMgr* mgr = nullptr;
  std::vector<int> states;
  int cuts = 0;
};

TEST_F(CuttingTest, TapsHoldsAndPausesSignalCutsByTheInterval) {
  mgr->set_State(GameState::Playing);
  struct Case {
    const char* name;
    int heldFrames;
    bool pauseWhileHeld;
    int expected;
  };
  // At 60 frames a second 3 frames are 0.05 s and 21 are 0.35 s. Three cuts in the long hold fit
  // an interval of about 0.1 s, with cuts near 0.1, 0.2 and 0.3 s.
  const Case cases[] = {
      {"a 0.05 s tap cuts once, at release", 3, false, 1},
      {"a 0.35 s hold cuts three times and not at release", 21, false, 3},
      {"a press while paused cuts nothing", 12, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mgr->set_State(c.pauseWhileHeld ? GameState::Pause : GameState::Playing);
    cuts = 0;
    mgr->OnDown();
    Frames(c.heldFrames);
    const int beforeRelease = cuts;
    // The game is playing again before the release, so this also shows that a press begun in a
    // pause does not turn into a cut on release.
    if (c.pauseWhileHeld) mgr->set_State(GameState::Playing);
    mgr->OnUp();
    EXPECT_EQ(cuts, c.expected);
    // Beyond 6 frames the count must be complete before the release, which then adds nothing. The
    // tap is left out because its single cut comes from the release.
    if (c.heldFrames > 6) {
      EXPECT_EQ(beforeRelease, c.expected);
    }
    EXPECT_FALSE(mgr->isDwon);
  }
  // `cuts` is still 0 from the paused case, and the state is Playing. The ten frames held, about
  // 0.17 s, would be long enough for a cut if the press had survived.
  mgr->OnDown();
  mgr->OnApplicationPause(false);  // resuming drops the press too
  Frames(10);
  mgr->OnUp();
  EXPECT_EQ(cuts, 0);
}

// Playing is 2 and GameSuccess is 6, so the log reads 2, 6, 2: the game can leave the success
// state, and setting the current state again sends no callback. No button is pressed here, so the
// two cuts come from the knife's message and from CallCut.
TEST_F(CuttingTest, FinalStatesAreNotFinalAndTheKnifeEventCuts) {
  mgr->set_State(GameState::Playing);
  mgr->set_State(GameState::GameSuccess);
  mgr->set_State(GameState::Playing);
  mgr->set_State(GameState::Playing);  // the same value: ignored
  EXPECT_EQ(states, (std::vector<int>{2, 6, 2}));
  SceneObject* knife = SceneObject::Create("knife");
  knife->AddComponent<Knife>();
  EXPECT_TRUE(knife->SendMessage("CutEvent"));  // what the animation event does
  mgr->CallCut();
  EXPECT_EQ(cuts, 2);
}

// Index 0 is piece2, the last child. leftWidth[k] is the width from slice k to the end of the
// list: 3 + 2 + 1 = 6, then 2 + 1 = 3, then 1. The endPosition of 0.75 matches the outer edge of
// piece0: x 0, plus centre 0.25, plus half its width of 1.
TEST_F(CuttingTest, GenDataDescribesThePiecesFromTheLastChild) {
  Vegetable* v = Carrot();
  v->GenData();
  EXPECT_EQ(v->width, 6.0f);
  EXPECT_EQ(v->leftWidth, (std::vector<float>{6, 3, 1}));
  EXPECT_EQ(v->sliceWidth, (std::vector<float>{3, 2, 1}));
  EXPECT_EQ(v->sliceCenter, (std::vector<float>{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(v->endPosition, 0.75f);
  ASSERT_EQ(v->slice.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    SceneObject* piece = v->slice[static_cast<std::size_t>(k)].Get();
    EXPECT_EQ(piece->name(), "piece" + std::to_string(2 - k));
    EXPECT_EQ(v->slicePos[static_cast<std::size_t>(k)], Vector3(static_cast<float>(2 - k) * 2, 0, 0));
    auto* mesh = piece->GetComponent<MeshCollider>();
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->convex());
    EXPECT_FALSE(mesh->enabled());
  }
  // The second run has to replace the first one's data. At scale 2 the width is 2 * 6 = 12 and the
  // end 2 * 0.75 = 1.5; adding to the old values would give more.
  v->transform().set_localScale({2, 2, 2});
  v->GenData();
  EXPECT_EQ(v->width, 12.0f);
  EXPECT_EQ(v->endPosition, 1.5f);
  SceneObject* empty = SceneObject::Create("empty");
  Vegetable* none = empty->AddComponent<Vegetable>();
  none->GenData();
  EXPECT_TRUE(none->slice.empty());
  EXPECT_EQ(none->width, 0.0f);
}

TEST_F(CuttingTest, AddForceThrowsARunAsOneBodyAndResetSlicePutsItBack) {
  Vegetable* v = Carrot();
  v->GenData();
  SceneObject* p0 = v->slice[0].Get();
  SceneObject* p1 = v->slice[1].Get();
  SceneObject* p2 = v->slice[2].Get();
  const Vector3 p0World = p0->transform().position();
  v->AddForce(0, 2, {0, 0, 3});
  // The last piece of the run, p2, becomes the parent of the others and carries the only
  // rigidbody. The pieces' mesh colliders then belong to that body, so the run flies as one.
  EXPECT_EQ(p0->parent(), p2);
  EXPECT_EQ(p1->parent(), p2);
  EXPECT_EQ(p0->transform().position(), p0World);  // world pose kept
  EXPECT_FALSE(p0->GetComponent<BoxCollider>()->enabled());
  EXPECT_TRUE(p0->GetComponent<MeshCollider>()->enabled());
  EXPECT_EQ(p0->GetComponent<Rigidbody>(), nullptr);
  ASSERT_TRUE(p2->GetComponent<Rigidbody>());
  EXPECT_EQ(p2->GetComponent<Rigidbody>()->velocity(), Vector3(0, 0, 3));
  EXPECT_EQ(p0->GetComponent<MeshCollider>()->attachedRigidbody(), p2->GetComponent<Rigidbody>());  // one body
  Frames(3);
  // Back and thrown again in one frame: the fresh body takes the new impulse.
  v->ResetSlice();
  // The body has to be gone as soon as ResetSlice returns, not at the end of the frame, because
  // the next throw follows within the same frame.
  EXPECT_EQ(p2->GetComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(p0->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    SceneObject* piece = v->slice[static_cast<std::size_t>(k)].Get();
    EXPECT_EQ(piece->parent(), &v->sceneObject());
    EXPECT_EQ(piece->transform().localPosition(), v->slicePos[static_cast<std::size_t>(k)]);
    EXPECT_TRUE(piece->GetComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(piece->GetComponent<MeshCollider>()->enabled());
  }
  // This run starts at 1, so p0 is not part of it and stays under the vegetable.
  v->AddForce(1, 2, {0, 4, 0});
  ASSERT_TRUE(p2->GetComponent<Rigidbody>());
  EXPECT_EQ(p2->GetComponent<Rigidbody>()->velocity(), Vector3(0, 4, 0));
  EXPECT_EQ(p0->parent(), &v->sceneObject());
  Frames(2);
  // Checked two frames later, so that a removal still pending from the reset would show up,
  // whether it took the new body or left a second one.
  EXPECT_EQ(p2->GetComponents<Rigidbody>().size(), 1u);
  // Outside the pieces: one error line, nothing moves.
  console.Clear();
  // With three pieces the valid indices are 0 to 2, so 3 is one too high and -1 one too low. Both
  // pushes point along x, and the body's x velocity of 0 shows that neither was applied.
  v->AddForce(0, 3, {1, 0, 0});
  v->AddForce(-1, 1, {1, 0, 0});
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 2u);
  EXPECT_EQ(p1->parent(), p2);
  EXPECT_EQ(p2->GetComponent<Rigidbody>()->velocity().x, 0.0f);
}

// Lists read in Lua count from 1, so leftWidth[2] is 3 and slice[1] is piece2, while the arguments
// of AddForce still count from 0. The `cuts` checked at the end is the script's own global and not
// the fixture's member.
TEST_F(CuttingTest, ScriptsChopThroughTheBinding) {
  Vegetable* v = Carrot();
  platform::LuaEnv env;
  BindCutting(env);
  env.SetGlobal("veg", v);
  ASSERT_TRUE(env.DoString(R"(
    local G = CutVegetables.GameState
    mgr = CutVegetables.GameMgr.Instance
    seen, cuts = {}, 0
    mgr:RegisterGameStateChanged(function(s) seen[#seen + 1] = s end)
    mgr:RegisterCut(function() cuts = cuts + 1 end)
    mgr.State = G.Playing
    mgr.cutInterval = 0.2
    veg:GenData()
    width, left = veg.width, veg.leftWidth[2]
    first = veg.slice[1].name
    veg:AddForce(0, 1, Vector3(0, 1, 0))
    mgr:OnDown()
  )", "=cut").ok);
  // With the interval raised to 0.2 s, 13 frames (about 0.217 s) give one cut during the hold. The
  // release adds none and Knife.CutEvent adds one, which makes 2.
  Frames(13);  // just past 0.2 s
  ASSERT_TRUE(env.DoString(R"(
    mgr:OnUp()
    Knife.CutEvent()
    veg:ResetSlice()
    state = mgr:GetGameState()
  )", "=cut").ok);
  EXPECT_EQ(env.GetGlobal<int>("cuts").value_or(0), 2);
  EXPECT_EQ(env.GetGlobal<double>("width").value_or(0), 6.0);
  EXPECT_EQ(env.GetGlobal<double>("left").value_or(0), 3.0);
  EXPECT_EQ(env.GetGlobal<std::string>("first").value_or(""), "piece2");
  EXPECT_EQ(env.GetGlobal<int>("state").value_or(0), 2);
  EXPECT_EQ(v->slice[1].Get()->parent(), &v->sceneObject());
}

}  // namespace
}  // namespace fv::cutting
