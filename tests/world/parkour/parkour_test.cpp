// The parkour runner on the virtual clock: the manager's state rule and clock, the runner's
// jumps, pause, contacts and fall, the scrolling stage slots, pickups, the jump dispatcher,
// and the whole game driven from a script as the game's scripts drive it.

#include "world/parkour/parkour.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigidbody_2d.h"

namespace fv::PorkourGame {
namespace {

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

// Plays the parkour game frame by frame on a virtual clock and checks its rules from outside. A
// state written to the manager is reported to callbacks at once, while the runner and the
// scrolling objects react in the next frame, so tests step after a write before they look at them.
// Contacts are either handed straight to the runner or left to the physics simulation. The
// controller below has one state and no transitions, so a trigger that has been set stays set and
// can be checked.
constexpr const char* kRunner = R"({
  "parameters": [{"name": "jump", "type": "trigger"}, {"name": "run", "type": "trigger"},
                 {"name": "base_speed", "type": "float"}],
  "clips": [{"name": "idle", "loop": true, "length": 1}],
  "layers": [{"states": [{"name": "idle", "clip": "idle"}]}]
})";

class ParkourTest : public ::testing::Test {
 protected:
  ParkourTest() {
    platform::Console::SetEcho(false);
    // Input and physics settings are static and shared by all tests, so each test starts from the
    // defaults.
    platform::Input::Reset();
    platform::Physics2D::ResetToDefaults();
    mgr = SceneObject::Create("GameMgr")->AddComponent<GameMgr>();
    // Keeps every reported state as a number, so tests can compare the whole sequence and notice a
    // repeated or missing callback.
    mgr->RegisterGameStateChanged([this](int s) { states.push_back(s); });
  }
  // Drops keys that a test has queued, so they do not reach whatever runs next.
  ~ParkourTest() override { platform::Input::Reset(); }

  // A runner with its body, a child animator and the model holder "guadian".
  Player* MakeRunner() {
    SceneObject* o = SceneObject::Create("Runner");
    o->AddComponent<platform::Rigidbody2D>();
    o->AddComponent<platform::BoxCollider2D>();
    SceneObject* rig = SceneObject::Create("rig");
    rig->SetParent(o);
    std::string error;
    controller = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("Runner", kRunner, error));
    // Does not stop the test: a controller that fails to parse is reported here with its error,
    // and the set-up goes on.
    EXPECT_TRUE(controller) << error;
    ani = rig->AddComponent<platform::Animator>();
    ani->set_runtimeAnimatorController(controller);
    SceneObject* holder = SceneObject::Create("guadian");
    holder->SetParent(rig);
    // Added last, when the body, the child animator and the holder already exist for the runner to
    // find.
    return o->AddComponent<Player>();
  }
  static platform::BoxCollider2D* Tagged(const char* tag) {
    SceneObject* o = SceneObject::Create(tag);
    o->set_tag(tag);
    return o->AddComponent<platform::BoxCollider2D>();
  }
  static platform::Collision2D Hit(platform::Collider2D* other) {
    platform::Collision2D c;
    // Fills in the collider alone, which is enough for calling the runner's contact method
    // directly without a simulated contact.
    c.colliderRef = other;
    return c;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime.Step();
  }
  // Ready, then Playing, with a frame after each so the runner reacts.
  void Start() {
    mgr->set_State(GameState::Ready);
    Step();
    mgr->set_State(GameState::Playing);
    Step();
  }

  platform::ConsoleCapture console;
  // A quarter second per frame: four frames make a second. The value is exact in binary, so long
  // sums of frames carry no rounding error.
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 0.25}};
  GameMgr* mgr = nullptr;
  platform::RuntimeAnimatorController* controller = nullptr;
  platform::Animator* ani = nullptr;
  std::vector<int> states;
};

TEST_F(ParkourTest, TheClockRunsWhilePlayingAndWinsAfterFiftySecondsThenEveryWriteIsIgnored) {
  EXPECT_EQ(GameMgr::Instance(), mgr);
  EXPECT_EQ(mgr->State(), GameState::None);
  // Does not change the pace: 25 s give 0.5 here, and in the script test, which leaves `step`
  // alone, one second gives 0.02, the same rate.
  mgr->step = 40;
  mgr->set_State(GameState::Ready);
  Step();
  EXPECT_EQ(mgr->GetProgress(), 0.0f);
  mgr->set_State(GameState::Ready);  // the same value: no callback
  mgr->set_State(GameState::Playing);
  Step(100);  // 25 s
  EXPECT_NEAR(mgr->GetProgress(), 0.5f, 1e-5f);
  mgr->set_State(GameState::Pause);
  Step(20);
  EXPECT_NEAR(mgr->GetProgress(), 0.5f, 1e-5f);  // the clock stands while paused
  mgr->set_State(GameState::Playing);
  // Brings the playing time to exactly 50 s, which is not yet a win. The next frame makes it 50.25
  // and passes the limit.
  Step(100);  // 50 s: not beyond the length yet
  EXPECT_EQ(mgr->State(), GameState::Playing);
  Step();
  EXPECT_EQ(mgr->State(), GameState::GameSuccess);
  // Once the game is over, neither way of writing the state gets through, so the list below ends
  // with 6.
  mgr->set_State(GameState::Playing);
  mgr->ChangeGameState(GameState::GameFailed);
  EXPECT_EQ(mgr->State(), GameState::GameSuccess);
  // Ready, Playing, Pause, Playing, GameSuccess: the second write of Ready left no entry.
  EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 2, 6}));
}

TEST_F(ParkourTest, InstanceIsClearedOnlyByTheManagerItHolds) {
  // The newer manager takes over the instance as soon as it is added, while the old one still
  // exists, as when one scene replaces another.
  GameMgr* next = SceneObject::Create("NextScene")->AddComponent<GameMgr>();
  EXPECT_EQ(GameMgr::Instance(), next);
  platform::Object::DestroyImmediate(&mgr->sceneObject());
  EXPECT_EQ(GameMgr::Instance(), next);  // the old scene's manager leaves the new one alone
  platform::Object::DestroyImmediate(&next->sceneObject());
  EXPECT_EQ(GameMgr::Instance(), nullptr);
}

TEST_F(ParkourTest, ReadyTriggersRunAndTwoJumpsPerGroundContact) {
  Player* p = MakeRunner();
  auto* body = p->GetComponent<platform::Rigidbody2D>();
  mgr->ClickJump();  // not playing: nothing
  EXPECT_FALSE(p->IsJump());
  mgr->set_State(GameState::Ready);
  Step();
  EXPECT_TRUE(ani->IsTriggerSet("run"));
  mgr->set_State(GameState::Playing);
  Step();
  mgr->ClickJump();
  EXPECT_EQ(body->velocity().y, 18.0f);
  EXPECT_TRUE(ani->IsTriggerSet("jump"));
  EXPECT_TRUE(p->IsJump());
  Step();
  EXPECT_GT(ani->GetFloat("base_speed"), 1.0f);  // rising
  mgr->ClickJump();
  // The second jump sets the upward speed to 12, whatever was left of the first jump's 18; it does
  // not add to it.
  EXPECT_EQ(body->velocity().y, 12.0f);
  EXPECT_EQ(p->savedVelocity(), Vector2(0, 12));
  Step();
  const float before = body->velocity().y;
  mgr->ClickJump();  // a third tap in the air
  EXPECT_EQ(body->velocity().y, before);
  EXPECT_EQ(p->jumpCount(), 2);
  // Ground contact puts the jump count back to zero, and with it the right to two jumps.
  p->OnCollisionEnter2D(Hit(Tagged("Ground")));
  EXPECT_FALSE(p->IsJump());
  platform::Input::QueueKeyDown(platform::KeyCode::Space);  // the space key jumps too
  // The key is read during the frame, so the jump shows only after a step.
  Step();
  EXPECT_EQ(p->jumpCount(), 1);
  mgr->ClickJump();
  // 12 and not 18: the space key has used up the first jump, so this tap is the second.
  EXPECT_EQ(body->velocity().y, 12.0f);
}

TEST_F(ParkourTest, LandingOnGroundInTheSimulationAllowsJumpsAgainAndABorderTriggerFails) {
  Player* p = MakeRunner();
  p->xHold = 0;  // no pull sideways while rising
  p->transform().set_position({0, 1, 0});
  SceneObject* ground = SceneObject::Create("floor");
  ground->set_tag("Ground");
  // One unit high and centred at -1, the floor has its top at -0.5. The runner comes to rest at 0,
  // half a unit above it, as checked below.
  ground->transform().set_position({0, -1, 0});
  ground->AddComponent<platform::BoxCollider2D>()->set_size({40, 1});
  Start();
  mgr->ClickJump();
  mgr->ClickJump();
  EXPECT_EQ(p->jumpCount(), 2);
  // 16 frames are 4 s, time enough for both jumps to be spent and the runner to land.
  Step(16);  // up and back down onto the floor, by the simulation's own contacts
  EXPECT_EQ(p->jumpCount(), 0);
  EXPECT_NEAR(p->transform().position().y, 0.0f, 0.1f);
  SceneObject* wall = SceneObject::Create("wall");
  wall->set_tag("Border");
  wall->transform().set_position({0, 4, 0});
  auto* trigger = wall->AddComponent<platform::BoxCollider2D>();
  // A trigger does not block the body, so the runner passes into it and the contact arrives
  // through OnTriggerEnter2D.
  trigger->set_isTrigger(true);
  mgr->ClickJump();  // up through the border
  Step(4);
  EXPECT_EQ(mgr->State(), GameState::GameFailed);
}

TEST_F(ParkourTest, PauseFreezesTheRunnerAndPlayingRestoresItsVelocity) {
  Player* p = MakeRunner();
  auto* body = p->GetComponent<platform::Rigidbody2D>();
  Start();
  mgr->ClickJump();
  // Lets gravity act for a frame, so the speed kept by the pause differs from the 18 the jump
  // began with.
  Step();
  mgr->set_State(GameState::Pause);
  // The runner notices the pause in this frame; only then is its body asleep and its velocity
  // saved.
  Step();
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_EQ(ani->GetFloat("base_speed"), 0.0f);
  const Vector2 kept = p->savedVelocity();
  EXPECT_GT(kept.y, 0.0f);
  EXPECT_LT(kept.y, 18.0f);  // what gravity left of the jump when the pause began
  const float y = p->transform().position().y;
  Step(4);
  EXPECT_EQ(p->transform().position().y, y);
  mgr->set_State(GameState::Playing);
  Step();
  EXPECT_TRUE(body->IsAwake());
  EXPECT_EQ(body->velocity(), kept);  // set as the runner entered Playing, after this frame's steps
  Step();
  // Velocity came back too late to move the runner in the previous frame, so the movement is
  // checked one frame on.
  EXPECT_GT(p->transform().position().y, y);  // moving on upwards
}

TEST_F(ParkourTest, ContactsReachTheScriptsAndABorderFailsTheRunOnce) {
  Player* p = MakeRunner();
  std::vector<std::string> touched;
  mgr->RegisterOnTriggerEnter2D([&touched](SceneObject* o) { touched.push_back(o ? o->name() : "nil"); });
  Start();
  SceneObject* coin = SceneObject::Create("coin");
  // Inactive until the item and count are set, because the object is renamed from them when it
  // wakes: "gold" and 3 give "gold_3".
  coin->SetActive(false);
  auto* prop = coin->AddComponent<Property>();
  prop->itemId = "gold";
  prop->count = 3;
  auto* coinCollider = coin->AddComponent<platform::CircleCollider2D>();
  coin->SetActive(true);
  EXPECT_EQ(coin->name(), "gold_3");
  p->OnTriggerEnter2D(*coinCollider);
  EXPECT_EQ(touched, (std::vector<std::string>{"gold_3"}));
  p->OnTriggerEnter2D(*Tagged("Border"));
  // A second border contact, this time a collision. The game is already over, so 5 appears only
  // once in the states.
  p->OnCollisionEnter2D(Hit(Tagged("Border")));
  EXPECT_EQ(mgr->State(), GameState::GameFailed);
  EXPECT_EQ(states, (std::vector<int>{1, 2, 5}));
  mgr->set_State(GameState::Playing);
  EXPECT_EQ(mgr->State(), GameState::GameFailed);
  // The border was not passed on to the script callback; the coin is still the only entry.
  EXPECT_EQ(touched.size(), 1u);
  mgr->RegisterOnTriggerEnter2D(nullptr);  // switched off
  p->OnTriggerEnter2D(*coinCollider);
  EXPECT_EQ(touched.size(), 1u);
}

TEST_F(ParkourTest, AFailedRunnerStopsFallingBelowMinusTwoHundred) {
  Player* p = MakeRunner();
  // Five units above the limit, so the fall past -200 fits into the 12 frames, or 3 s, given to it
  // below.
  p->transform().set_position({0, -195, 0});
  Start();
  mgr->set_State(GameState::GameFailed);
  Step();
  EXPECT_TRUE(ani->IsTriggerSet("run"));  // the failure trigger is "run" as well
  Step(12);
  auto* body = p->GetComponent<platform::Rigidbody2D>();
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_EQ(body->velocity(), Vector2::zero());
  EXPECT_EQ(p->savedVelocity(), Vector2::zero());
  const float y = p->transform().position().y;
  EXPECT_LT(y, -200.0f);
  // Another 2 s without movement show that the runner is really held and not just slow.
  Step(8);
  EXPECT_EQ(p->transform().position().y, y);
}

TEST_F(ParkourTest, SetPlayerObjectSwapsModelsUnderGuadian) {
  Player* p = MakeRunner();
  SceneObject* first = SceneObject::Create("first");
  SceneObject* second = SceneObject::Create("second");
  // Position and scale start away from their neutral values, so the reset under the holder is
  // visible.
  second->transform().set_position({5, 5, 5});
  second->transform().set_localScale({2, 2, 2});
  p->SetPlayerObject(first);
  p->SetPlayerObject(second);
  // The replaced model is hidden, not destroyed, and can be put on again, as happens below.
  EXPECT_FALSE(first->activeSelf());
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(second->parent()->name(), "guadian");
  EXPECT_EQ(second->transform().localPosition(), Vector3::zero());
  EXPECT_EQ(second->transform().localScale(), Vector3::one());
  // Without the holder: one error line, the swap still happens.
  Player* bare = SceneObject::Create("Bare")->AddComponent<Player>();
  // Removes what creating the runner may have logged, so only the error from the swap is counted.
  console.Clear();
  bare->SetPlayerObject(first);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 1u);
}

TEST_F(ParkourTest, StageSlotsScrollWhilePlayingAndWrapWithASeededChunk) {
  SceneObject* a = SceneObject::Create("chunkA");
  SceneObject* b = SceneObject::Create("chunkB");
  SceneObject* slot = SceneObject::Create("slot");
  // The first chunk is drawn when the slot wakes, so fields, templates and the random seed have to
  // be set before that.
  slot->SetActive(false);
  auto* stage = slot->AddComponent<Stage>();
  stage->xMin = -2;
  stage->xStep = 10;
  stage->xSpeed = 4;  // one unit a frame
  stage->xMinRange = 0.5f;
  stage->xMaxRange = 1.5f;
  stage->yMinRange = -1;
  stage->yMaxRange = 1;
  stage->templates = {a, b};
  platform::Random::InitState(1234);
  slot->SetActive(true);
  const std::vector<SceneObject*> templates = {a, b};
  const platform::RandomState woke = platform::Random::state();
  // Replays the same seed to work out the expected draws. Their order must match the stage's own:
  // chunk, x offset, y offset, next chunk.
  platform::Random::InitState(1234);
  const int firstPick = platform::Random::Range(0, 2);
  const float ox = platform::Random::Range(0.5f, 1.5f);
  const float oy = platform::Random::Range(-1.0f, 1.0f);
  const int secondPick = platform::Random::Range(0, 2);
  // Puts the generator back to where it stood after the slot woke, so the stage goes on with its
  // second draw as if nothing had been replayed.
  platform::Random::set_state(woke);
  ASSERT_TRUE(stage->currentStage.Get());
  EXPECT_EQ(stage->currentStage.Get()->name(), templates[firstPick]->name() + "(Clone)");
  EXPECT_EQ(stage->currentStage.Get()->parent(), slot);
  Step(3);  // not playing: the slot stays
  EXPECT_EQ(slot->transform().position().x, 0.0f);
  mgr->set_State(GameState::Playing);
  Step(2);
  EXPECT_EQ(slot->transform().position().x, -2.0f);
  SceneObject* old = stage->currentStage.Get();
  // The slot already stands at xMin, so this frame wraps it without scrolling first: -2 + 10 + ox
  // is 8 + ox.
  Step();  // at xMin: wraps
  EXPECT_NEAR(slot->transform().position().x, 8.0f + ox, 1e-5f);
  EXPECT_NEAR(slot->transform().position().y, oy, 1e-5f);
  ASSERT_TRUE(stage->currentStage.Get());
  // The old chunk is only marked for destruction at this point, so its address cannot have been
  // reused by the new one.
  EXPECT_NE(stage->currentStage.Get(), old);
  EXPECT_EQ(stage->currentStage.Get()->name(), templates[secondPick]->name() + "(Clone)");
  Step();  // the old chunk is gone by the next frame
  EXPECT_EQ(slot->childCount(), 1u);
  // A slot without templates shows nothing.
  SceneObject* empty = SceneObject::Create("empty");
  auto* bare = empty->AddComponent<Stage>();
  EXPECT_EQ(bare->currentStage.Get(), nullptr);
  bare->RandomStage();
  EXPECT_EQ(empty->childCount(), 0u);
}

TEST_F(ParkourTest, DecorationsScrollAndWrapWithoutChunks) {
  SceneObject* o = SceneObject::Create("cloud");
  o->transform().set_position({1, 2, 3});
  auto* m = o->AddComponent<Moveable>();
  m->xMin = 0;
  m->xStep = 5;
  m->xSpeed = 4;
  // Ranges with equal ends leave nothing to chance, so the wrap gives exact numbers: x is 0 + 5 +
  // 0 and y is 2 + 1.
  m->xRange = {0, 0};
  m->yRange = {1, 1};
  mgr->set_State(GameState::Playing);
  Step();
  EXPECT_EQ(o->transform().position(), Vector3(0, 2, 3));
  Step();
  EXPECT_EQ(o->transform().position(), Vector3(5, 3, 3));
  EXPECT_EQ(o->childCount(), 0u);
}

TEST_F(ParkourTest, DispatcherKeysHandlersByIdentityAndLogsAFailingOne) {
  // One dispatcher serves the whole process, so the test takes its own handlers out again below.
  EventDispatcher& d = EventDispatcher::instance();
  std::vector<std::string> calls;
  int a = 0, b = 0;
  // A handler is known by its target address and its name together: "Run" on `a` and "Run" on `b`
  // are two entries.
  d.Regist("E", MyEventHandler{&a, "Run", [&](const std::vector<std::any>&) { calls.push_back("a1"); }});
  d.Regist("E", MyEventHandler{&a, "Run", [&](const std::vector<std::any>&) { calls.push_back("a2"); }});  // replaces
  d.Regist("E", MyEventHandler{&a, "Fail", [](const std::vector<std::any>&) { throw std::runtime_error("boom"); }});
  d.Regist("E", MyEventHandler{&b, "Run", [&](const std::vector<std::any>& args) {
    calls.push_back("b" + std::to_string(args.size()));
  }});
  d.Regist("E", MyEventHandler{&b, "Null", {}});  // ignored
  EXPECT_EQ(d.HandlerCount("E"), 3u);
  // The handler that throws comes before the one on `b`, which is still called, with both
  // arguments.
  d.DispatchEvent("E", {std::any(1), std::any(2)});
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b2"}));
  EXPECT_TRUE(console.Contains("DispatchEvent Error, Event:E, Error:boom, Fail"));
  // An empty function will do here, since target and name are enough to find the entry.
  d.UnRegist("E", MyEventHandler{&a, "Run", {}});
  d.UnRegist("E", MyEventHandler{&a, "Fail", {}});
  d.UnRegist("E", MyEventHandler{&b, "Run", {}});
  EXPECT_EQ(d.HandlerCount("E"), 0u);
  d.DispatchEvent("E", {});  // no handler: nothing
  EXPECT_EQ(calls.size(), 2u);
  // A destroyed runner leaves the jump event.
  const std::size_t before = d.HandlerCount("EVENT_JUMP");
  Player* p = MakeRunner();
  EXPECT_EQ(d.HandlerCount("EVENT_JUMP"), before + 1);
  platform::Object::DestroyImmediate(&p->sceneObject());
  EXPECT_EQ(d.HandlerCount("EVENT_JUMP"), before);
}

TEST_F(ParkourTest, ScriptsDriveTheRunThroughTheBinding) {
  Player* p = MakeRunner();
  SceneObject* gem = SceneObject::Create("gem_1");
  auto* gemCollider = gem->AddComponent<platform::CircleCollider2D>();
  platform::LuaEnv env;
  BindParkour(env);
  env.SetGlobal("runner", p);
  ASSERT_TRUE(env.DoString(R"(
    local G = PorkourGame.GameState
    mgr = PorkourGame.GameMgr.Instance
    seen, touched = {}, {}
    mgr:RegisterGameStateChanged(function(s) seen[#seen + 1] = s end)
    mgr:RegisterOnTriggerEnter2D(function(o) touched[#touched + 1] = o.name end)
    runner.JumpSpeed = 20
    runner.jumpAnimName = "jump"
    mgr.State = G.Ready
  )", "=parkour").ok);
  Step();
  ASSERT_TRUE(env.DoString("mgr:ChangeGameState(PorkourGame.GameState.Playing)", "=parkour").ok);
  Step(4);
  // 9 is not a game state, so the write raises a Lua error; pcall keeps it from ending the script
  // and leaves false in `ok`.
  ASSERT_TRUE(env.DoString(R"(
    progress = mgr:GetProgress()
    mgr:ClickJump()
    jumping = runner:IsJump()
    ok, err = pcall(function() mgr.State = 9 end)
  )", "=parkour").ok);
  // Four frames are one second of play: 7 / 350 is 0.02, one fiftieth of the run.
  EXPECT_NEAR(env.GetGlobal<double>("progress").value_or(0), 7.0 / 350.0, 1e-6);
  EXPECT_TRUE(env.GetGlobal<bool>("jumping").value_or(false));
  // The fallback is the opposite of what is expected, so a global the script never set fails the
  // check.
  EXPECT_FALSE(env.GetGlobal<bool>("ok").value_or(true));
  // The script's JumpSpeed is used in place of 18. No frame has run since the tap, so gravity has
  // not changed it yet.
  EXPECT_EQ(p->GetComponent<platform::Rigidbody2D>()->velocity().y, 20.0f);
  p->OnTriggerEnter2D(*gemCollider);
  p->OnTriggerEnter2D(*Tagged("Border"));
  ASSERT_TRUE(env.DoString("state = mgr.State; n = #seen; last = seen[#seen]; first = touched[1]", "=parkour").ok);
  EXPECT_EQ(env.GetGlobal<int>("state").value_or(0), 5);
  // Ready, Playing and GameFailed, the last one caused by the border.
  EXPECT_EQ(env.GetGlobal<int>("n").value_or(0), 3);
  EXPECT_EQ(env.GetGlobal<std::string>("first").value_or(""), "gem_1");
}

}  // namespace
}  // namespace fv::PorkourGame
