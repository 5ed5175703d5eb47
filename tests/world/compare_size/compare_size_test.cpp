// The size comparison drag on the virtual clock with injected touches, through a real
// camera ray and the interface's pointer check; the creature's sounds and start point; the
// grid check's reports from injected contacts; the same from a script.

#include "world/compare_size/compare_size.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"

namespace fv::compare_size {
namespace {

using platform::Input;
using platform::SceneObject;
using platform::TouchPhase;
using platform::Vector2;
using platform::Vector3;

// Drives a drag by queued touches, one phase per frame, and compares the callbacks it causes with
// a list of strings. The touch point here lies over the creature, which stands at the origin ten
// units in front of the camera. The fixture registers callbacks that write to `log`; a test then
// allows dragging with SetDragValid and calls Drag. Grid reports take another path: an injected
// physics contact reaches GridCheck, and the callback set through the player receives it.
constexpr float kCx = 960, kCy = 540;

class CompareSizeTest : public platform::testing::UiFixture {
 protected:
  CompareSizeTest() {
    platform::Physics::ResetToDefaults();
    SceneObject* camObject = SceneObject::Create("Main Camera");
    camObject->set_tag("MainCamera");
    camObject->transform().set_position({0, 0, -10});
    cam = camObject->AddComponent<platform::Camera>();
    creature = SceneObject::Create("creature");
    creature->set_tag("Player");
    creature->AddComponent<platform::BoxCollider>();
    // Kinematic, so gravity does not pull the creature away from the touch point while frames
    // pass.
    creature->AddComponent<platform::Rigidbody>()->set_isKinematic(true);
    player = creature->AddComponent<VorlanCompareSizePlayer>();
    SceneObject* managerObject = SceneObject::Create("manager");
    // The manager's object stays inactive until m_Player is set, so the manager becomes active
    // with its creature already known.
    managerObject->SetActive(false);
    mgr = managerObject->AddComponent<VorlanCompareSizeManager>();
    mgr->m_Player = player;
    managerObject->SetActive(true);
    mgr->RegisterDragEvent([this](Vector3 p) { log.push_back("start " + X(p)); },
                           [this](Vector3 p) { log.push_back("move " + X(p)); }, [this] { log.push_back("end"); });
  }
  // Writes x in rounded tenths of a unit, so 1.04 becomes "10". Positions can then be compared as
  // text without float noise, and a shift below 0.05 from zero still reads "0".
  static std::string X(const Vector3& p) { return std::to_string(static_cast<int>(std::lround(p.x * 10))); }
  // Runs a frame after each queued touch, so Began, Moved and Ended are handled in separate
  // frames.
  void Touch(TouchPhase phase, Vector2 at) {
    Input::QueueTouch(0, phase, at);
    Frames(1);
  }
  // Moves 100 pixels to the right and lifts there. It does not allow dragging itself, so
  // SetDragValid(true) has to come first.
  void Drag() {
    Touch(TouchPhase::Began, {kCx, kCy});
    Touch(TouchPhase::Moved, {kCx + 100, kCy});
    Touch(TouchPhase::Ended, {kCx + 100, kCy});
  }

  platform::Camera* cam = nullptr;
  SceneObject* creature = nullptr;
  VorlanCompareSizePlayer* player = nullptr;
  VorlanCompareSizeManager* mgr = nullptr;
  std::vector<std::string> log;
};

// Three touches give four entries: the Began frame reports both a start and a move, the Moved
// frame one move, and the Ended frame only the end, with no further move.
TEST_F(CompareSizeTest, ADragOnTheCreatureStartsMovesAndEndsAtItsDepth) {
  EXPECT_NEAR(mgr->m_PlayerPosZ, 10.0f, 1e-4f);
  EXPECT_EQ(mgr->m_PlayerTrans.Get(), &creature->transform());
  mgr->SetDragValid(true);
  Drag();
  // The z of 10 is the distance from the camera at z = -10 to the creature at z = 0, so the
  // expected x is measured on the creature's own plane.
  const float worldPerPixel = cam->ScreenToWorldPoint({kCx + 100, kCy, 10}).x;
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "start 0");
  EXPECT_EQ(log[1], "move 0");  // both in the frame of the start
  EXPECT_EQ(log[2], "move " + X({worldPerPixel, 0, 0}));
  EXPECT_EQ(log[3], "end");
  EXPECT_GT(worldPerPixel, 0.0f);
  EXPECT_FALSE(mgr->m_Draging);
}

TEST_F(CompareSizeTest, TouchesThatStartNoDrag) {
  SceneObject* rock = SceneObject::Create("rock");
  rock->transform().set_position({-3, 0, 0});
  rock->AddComponent<platform::BoxCollider>();
  // The screen x is projected from the rock's world position, so the touch really lands on the
  // rock. Otherwise this case would only repeat the one for empty space.
  const float rockX = cam->WorldToScreenPoint({-3, 0, 0}).x;
  struct Case {
    const char* name;
    bool valid;
    bool overInterface;
    Vector2 at;
  };
  // Each row breaks one condition for a drag and keeps the others as far as it can. The first two
  // touch the creature itself, so only the missing permission or the panel on top can hold the
  // drag back.
  const Case cases[] = {
      {"before SetDragValid(true)", false, false, {kCx, kCy}},
      {"over the interface", true, true, {kCx, kCy}},
      {"on an untagged object", true, false, {rockX, kCy}},
      {"on empty space", true, false, {kCx, kCy + 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    mgr->SetDragValid(c.valid);
    SceneObject* canvas = nullptr;
    if (c.overInterface) {
      SceneObject* es = SceneObject::Create("EventSystem");
      es->AddComponent<platform::EventSystem>();
      canvas = MakeCanvas();
      MakeImage(canvas, "Panel", {0, 0}, {400, 400});
      Frames(1);
    }
    Touch(TouchPhase::Began, c.at);
    Touch(TouchPhase::Moved, c.at + Vector2(0, 10));
    Touch(TouchPhase::Ended, c.at + Vector2(0, 10));
    EXPECT_TRUE(log.empty());
    if (canvas) {
      // The panel and the event system go away before the next case, so that its touch is decided
      // by what it hits in the scene and not by a leftover panel.
      platform::Object::DestroyImmediate(canvas);
      platform::Object::DestroyImmediate(SceneObject::Find("EventSystem"));
    }
  }
}

// The same start callback is registered twice and runs twice in one drag, while the fixture's own
// callbacks still add their four entries. Null is accepted for the callbacks not wanted. After the
// removal a second full drag changes neither count.
TEST_F(CompareSizeTest, CallbacksAddUpAndRemoveDragEventDropsThemAll) {
  int starts = 0;
  platform::Action<Vector3> start([&starts](Vector3) { ++starts; });
  mgr->RegisterDragEvent(start, nullptr, nullptr);
  mgr->RegisterDragEvent(start, nullptr, nullptr);
  mgr->SetDragValid(true);
  Drag();
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(log.size(), 4u);
  mgr->RemoveDragEvent();
  Drag();
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(CompareSizeTest, SoundsPlayOnlyForIndicesOneToN) {
  auto* source = SceneObject::Create("voice")->AddComponent<platform::AudioSource>();
  player->m_SoundPlayer = source;
  platform::AudioClip* a = platform::AudioClip::Create("roar", 44100, 1, 44100);
  platform::AudioClip* b = platform::AudioClip::Create("purr", 44100, 1, 44100);
  player->PlaySound(1);  // no clips yet
  EXPECT_FALSE(source->isPlaying());
  player->m_Clips = {a, b};
  struct Case {
    int index;
    const platform::AudioClip* clip;
  };
  // Indices count from 1, so with two clips 1 plays the first and 2 the second; 0, -1 and 3 lie
  // just outside and must leave the source silent and without a clip.
  const Case cases[] = {{0, nullptr}, {3, nullptr}, {-1, nullptr}, {1, a}, {2, b}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The source is shared by the cases, so it is stopped and its clip cleared first; a clip left
    // from an earlier case could otherwise pass for this one's result.
    source->Stop();
    source->set_clip(nullptr);
    player->PlaySound(c.index);
    EXPECT_EQ(source->isPlaying(), c.clip != nullptr);
    EXPECT_EQ(source->clip(), c.clip);
  }
  auto* bg = SceneObject::Create("bg")->AddComponent<platform::AudioSource>();
  bg->set_clip(a);
  bg->Play();
  mgr->m_BgSource = bg;
  mgr->StopBgSound();
  EXPECT_FALSE(bg->isPlaying());
}

// Screen point (960, 0) at distance 10 is the bottom middle of the creature's plane, and the
// result lies 0.5 above it. With the camera at z = -10 the depth works out as -10 + 10 = 0.
TEST_F(CompareSizeTest, StartPositionIsTheBottomMiddleAtTheCreaturesDepth) {
  const Vector3 expected = cam->ScreenToWorldPoint({960, 0, 10}) + Vector3(0, 0.5f, 0);
  const Vector3 got = player->GetStartPosition();
  EXPECT_NEAR(got.x, expected.x, 1e-4f);
  EXPECT_NEAR(got.y, expected.y, 1e-4f);
  EXPECT_NEAR(got.z, 0.0f, 1e-3f);
}

TEST_F(CompareSizeTest, GridCheckReportsEnterAndExitWithLogLines) {
  SceneObject* cell = SceneObject::Create("cell");
  // Thirty units away the cell and the creature do not overlap, so the reports can come only from
  // the injected contact.
  cell->transform().set_position({30, 0, 0});
  auto* trigger = cell->AddComponent<platform::BoxCollider>();
  trigger->set_isTrigger(true);
  auto* check = cell->AddComponent<GridCheck>();
  player->m_Check = check;
  std::vector<std::string> reports;
  platform::Action<bool, SceneObject*> cb([&reports](bool in, SceneObject* o) {
    reports.push_back(std::string(in ? "in " : "out ") + o->name());
  });
  player->SetTriggerCallback(cb);
  platform::Physics::InjectContactForTest(*trigger, *creature->GetComponent<platform::BoxCollider>());
  Frames(3);
  EXPECT_EQ(reports, (std::vector<std::string>{"in creature", "out creature"}));
  EXPECT_TRUE(console.Contains("trigger enter:creature"));
  EXPECT_TRUE(console.Contains("trigger exit:creature"));
  // Removal takes the same Action that was set. A second contact then has to leave the count at
  // the two reports already made.
  player->RemoveTriggerCallback(cb);
  platform::Physics::InjectContactForTest(*trigger, *creature->GetComponent<platform::BoxCollider>());
  Frames(3);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(CompareSizeTest, ScriptsRegisterTheDragAndTheGridReports) {
  SceneObject* cell = SceneObject::Create("cell");
  cell->transform().set_position({30, 0, 0});
  auto* trigger = cell->AddComponent<platform::BoxCollider>();
  trigger->set_isTrigger(true);
  player->m_Check = cell->AddComponent<GridCheck>();
  // Drops the callbacks that the fixture registered, so from here the drag is reported to the
  // script's functions alone.
  mgr->RemoveDragEvent();
  platform::LuaEnv env;
  BindCompareSize(env);
  env.SetGlobal("mgr", mgr);
  ASSERT_TRUE(env.DoString(R"(
    events = {}
    mgr:RegisterDragEvent(function(p) events[#events + 1] = "start" end,
                          function(p) events[#events + 1] = "move" end,
                          function() events[#events + 1] = "end" end)
    mgr:SetDragValid(true)
    mgr:GetPlayer():SetTriggerCallback(function(inside, o) events[#events + 1] = tostring(inside) .. o.name end)
  )", "=size").ok);
  Drag();
  platform::Physics::InjectContactForTest(*trigger, *creature->GetComponent<platform::BoxCollider>());
  Frames(2);
  ASSERT_TRUE(env.DoString("all = table.concat(events, ',')", "=size").ok);
  // The drag gives start, move, move, end as it does in C++. The contact then adds an enter and an
  // exit, each written as the boolean followed by the creature's name.
  EXPECT_EQ(env.GetGlobal<std::string>("all").value_or(""), "start,move,move,end,truecreature,falsecreature");
}

}  // namespace
}  // namespace fv::compare_size
