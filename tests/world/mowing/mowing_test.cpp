// The mowing game on the virtual clock: the mover's directions, its run across the field,
// coins and bumps injected as contacts, pause and failure on its animator, the trailing
// camera, and the whole game from a script.

#include "world/mowing/mowing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace fv::mowing {
namespace {

using platform::SceneObject;
using platform::Vector3;

// There are no transitions, so nothing consumes a trigger: once set it stays set, and tests can
// read it frames later.
constexpr const char* kFlyer = R"({
  "parameters": [{"name": "idle", "type": "trigger"}, {"name": "fly_1", "type": "trigger"},
                 {"name": "fly_tired", "type": "trigger"}, {"name": "base_speed", "type": "float"}],
  "clips": [{"name": "hover", "loop": true, "length": 1}],
  "layers": [{"states": [{"name": "hover", "clip": "hover"}]}]
})";

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Builds a small mowing scene and records what the manager reports: state changes, coins and bumps
// each go into their own vector, so a test can compare whole sequences. Contacts are injected
// instead of waiting for colliders to meet.
class MowingTest : public ::testing::Test {
 protected:
  MowingTest() {
    platform::Console::SetEcho(false);
    // Physics settings are global to the process, so they are reset before each test and again in
    // the destructor.
    platform::Physics::ResetToDefaults();
    mgr = SceneObject::Create("MowGameMgr")->AddComponent<MowGameMgr>();
    mgr->RegisterGameStateChanged([this](int s) { states.push_back(s); });
    mgr->RegisterOnTriggerEnter2D([this](SceneObject* o) { coins.push_back(o->name()); });
    mgr->RegisterOnCollision2D([this](SceneObject* o) { bumps.push_back(o->name()); });
    SceneObject* mow = SceneObject::Create("mow");
    SceneObject* entrance = SceneObject::Create("entrance");
    entrance->SetParent(mow);
    // The yaw of 90 and the uneven position differ from a new object's pose, so a mover that was
    // really placed here can be told from one left at the origin.
    entrance->transform().SetPositionAndRotation({3, 1, 4}, platform::Quaternion::Euler(0, 90, 0));
    mover = SceneObject::Create("mover");
    auto* body = mover->AddComponent<platform::Rigidbody>();
    // Gravity would pull the mover down and spoil the position checks.
    body->set_useGravity(false);
    mover->AddComponent<platform::SphereCollider>();
    mover->AddComponent<MowPlayerCollector>();
    // The mover carries two colliders: this trigger box receives coins, while the solid sphere
    // above receives bumps.
    pickup = mover->AddComponent<platform::BoxCollider>();
    pickup->set_isTrigger(true);
    mp = mover->AddComponent<MowPlayer>();
    mp->_rigidbody = body;
    // The shield's collider sits on a child of its own, so it can be switched off without
    // switching off the mover.
    SceneObject* shield = SceneObject::Create("shield");
    shield->SetParent(mover);
    mp->boxCollider = shield->AddComponent<platform::BoxCollider>();
    mgr->player = &mover->transform();
    model = SceneObject::Create("bee");
    // The animator goes on a child of the model, so the player has to search below the object it
    // is given.
    SceneObject* rig = SceneObject::Create("rig");
    rig->SetParent(model);
    std::string error;
    auto* controller = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("Bee", kFlyer, error));
    EXPECT_TRUE(controller) << error;
    ani = rig->AddComponent<platform::Animator>();
    ani->set_runtimeAnimatorController(controller);
  }
  ~MowingTest() override { platform::Physics::ResetToDefaults(); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime.Step();
  }
  static platform::Collider* Thing(const char* name, const char* tag, bool trigger) {
    SceneObject* o = SceneObject::Create(name);
    // Far from the mover, so the physics step finds no contact by itself and the injected one is
    // the only one.
    o->transform().set_position({50, 50, 50});
    if (tag) o->set_tag(tag);
    auto* c = o->AddComponent<platform::BoxCollider>();
    c->set_isTrigger(trigger);
    return c;
  }
  Vector3 Where() const { return mover->transform().position(); }

  platform::ConsoleCapture console;
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 0.25}};
  MowGameMgr* mgr = nullptr;
  SceneObject* mover = nullptr;
  SceneObject* model = nullptr;
  platform::BoxCollider* pickup = nullptr;
  MowPlayer* mp = nullptr;
  platform::Animator* ani = nullptr;
  std::vector<int> states;
  std::vector<std::string> coins, bumps;
};

TEST_F(MowingTest, DirectionsTurnTheMoverAndOtherValuesChangeNothing) {
  struct Case {
    int dir;
    float yaw;
    Vector3 moveDir;
  };
  // The order matters: all rows share one mover, and the last two expect the heading that row 4
  // left behind. A yaw of 270 turns forward (0, 0, 1) into (-1, 0, 0).
  const Case cases[] = {
      {1, 0, {0, 0, 1}}, {2, 180, {0, 0, -1}}, {3, 270, {-1, 0, 0}}, {4, 90, {1, 0, 0}},
      {0, 90, {1, 0, 0}},  // None keeps the last heading (Right)
      {9, 90, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    mp->ChangeMoveDir(c.dir);
    EXPECT_EQ(mp->moveDir, c.moveDir);
    ExpectNear(mover->transform().rotation() * Vector3::forward(), c.moveDir);
    ExpectNear(mover->transform().rotation() * Vector3::forward(),
               platform::Quaternion::Euler(0, c.yaw, 0) * Vector3::forward());
  }
}

TEST_F(MowingTest, ARunCollectsCoinsStopsAtABumpAndEndsTired) {
  // Moves the mover to the entrance and makes the model its child.
  mp->SetPlayerObject(model);
  ExpectNear(Where(), {3, 1, 4});
  EXPECT_EQ(model->parent(), mover);
  mgr->set_State(GameState::Ready);
  // The player reacts to a state change on the next frame, so a step follows each change before
  // anything is checked.
  Step();
  EXPECT_FALSE(mp->boxCollider.Get()->sceneObject().activeSelf());
  EXPECT_TRUE(ani->IsTriggerSet("idle"));
  mp->ChangeMoveDir(4);
  Step(2);
  ExpectNear(Where(), {3, 1, 4});  // only Playing moves
  mgr->set_State(GameState::Playing);
  Step();
  EXPECT_TRUE(mp->boxCollider.Get()->sceneObject().activeSelf());
  EXPECT_TRUE(ani->IsTriggerSet("fly_1"));
  EXPECT_EQ(ani->GetFloat("base_speed"), 1.0f);
  // One more frame, so that the measured stretch starts with the mover already under way.
  Step();
  const float x0 = Where().x;
  Step(4);
  // 4 × 1.2 × 0.25 = 1.2 units, with the default speed of 1.2.
  EXPECT_NEAR(Where().x - x0, 4 * 1.2f * 0.25f, 1e-3f);  // speed × frame time each frame
  platform::Physics::InjectContactForTest(*Thing("coin_a", "Coin", true), *pickup);
  // An untagged trigger: it touches the same collider as the coin but must not be reported.
  platform::Physics::InjectContactForTest(*Thing("leaf", nullptr, true), *pickup);
  Step();
  EXPECT_EQ(coins, (std::vector<std::string>{"coin_a"}));
  platform::Physics::InjectContactForTest(*Thing("rock", nullptr, false), *mover->GetComponent<platform::SphereCollider>());
  Step(2);
  EXPECT_EQ(bumps, (std::vector<std::string>{"rock"}));
  // A bump clears the direction but not the game state, so the mover stands still although the
  // game is still Playing.
  EXPECT_EQ(mp->moveDir, Vector3::zero());
  const Vector3 stopped = Where();
  Step(3);
  ExpectNear(Where(), stopped);  // stands still until the next direction
  // The trigger is still set from the first start; clearing it makes the later check prove that
  // resuming sets it again.
  ani->ResetTrigger("fly_1");
  mgr->set_State(GameState::Pause);
  Step();
  // Pausing freezes the animation through its speed parameter, and resuming restores 1.
  EXPECT_EQ(ani->GetFloat("base_speed"), 0.0f);
  mgr->set_State(GameState::Playing);
  Step();
  EXPECT_EQ(ani->GetFloat("base_speed"), 1.0f);
  EXPECT_TRUE(ani->IsTriggerSet("fly_1"));
  mgr->set_State(GameState::GameFailed);
  Step();
  EXPECT_TRUE(ani->IsTriggerSet("fly_tired"));
  mgr->set_State(GameState::Playing);  // final
  EXPECT_TRUE(mgr->IsGameState(GameState::GameFailed));
  // Ready, Playing, Pause, Playing, GameFailed. The attempt to play after failure leaves no entry,
  // so a refused change isn't reported either.
  EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 2, 5}));
}

TEST_F(MowingTest, MissingPiecesSkipWithOneLine) {
  // Destroying the parent takes the entrance with it.
  platform::Object::DestroyImmediate(SceneObject::Find("mow"));
  // Drops the setup's messages, so the counts below cover this test alone.
  console.Clear();
  mp->SetPlayerObject(model);  // no entrance: one error, the model still changes
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 1u);
  EXPECT_EQ(mp->player.Get(), model);
  mp->_rigidbody = nullptr;
  mgr->set_State(GameState::Playing);
  // Three frames without a rigidbody give one warning, not one per frame.
  Step(3);
  EXPECT_EQ(console.Messages(platform::LogType::Warning).size(), 1u);
}

TEST_F(MowingTest, TheCameraTrailsAtItsDistanceAndPitch) {
  SceneObject* camObject = SceneObject::Create("cam");
  auto* cam = camObject->AddComponent<MowCamera>();
  cam->player = &mover->transform();
  cam->distance = 10;
  cam->angleX = 45;
  mover->transform().set_position({1, 0, 2});
  Step();
  // 10 × sin 45° = 7.0711 up and 10 × cos 45° = 7.0711 back along z, measured from the player; the
  // forward vector points down the same slope at it.
  ExpectNear(camObject->transform().position(), {1, 7.0711f, 2 - 7.0711f});
  ExpectNear(camObject->transform().forward(), Vector3(0, -0.7071f, 0.7071f));
}

TEST_F(MowingTest, ScriptsSteerTheMowerThroughTheBinding) {
  mp->SetPlayerObject(model);
  platform::LuaEnv env;
  BindMowing(env);
  env.SetGlobal("mower", mp);
  // The state is changed once through the property and once through the method, and both must
  // reach the Lua callback, so two entries are expected in seen.
  ASSERT_TRUE(env.DoString(R"(
    mgr = MowGameMgr.Instance
    seen, got = {}, {}
    mgr:RegisterGameStateChanged(function(s) seen[#seen + 1] = s end)
    mgr:RegisterOnTriggerEnter2D(function(o) got[#got + 1] = o.name end)
    mgr.State = GameState.Ready
    mgr:ChangeGameState(GameState.Playing)
    mower.speed = 2
    mower:ChangeMoveDir(MowPlayer.MowPlayerDir.Up)
    playing = mgr:IsGameState(GameState.Playing)
  )", "=mow").ok);
  EXPECT_TRUE(env.GetGlobal<bool>("playing").value_or(false));
  Step();
  const float z0 = Where().z;
  Step(2);
  // Two frames × speed 2 × 0.25 s = 1 unit, which shows that the speed set by the script replaced
  // the default.
  EXPECT_NEAR(Where().z - z0, 2 * 2 * 0.25f, 1e-3f);
  platform::Physics::InjectContactForTest(*Thing("coin_b", "Coin", true), *pickup);
  Step();
  // A second script reads back what the callbacks gathered, as they ran while the frame was
  // stepped, after the first script had returned.
  ASSERT_TRUE(env.DoString("n, first, state = #seen, got[1], mgr.m_state; z = mgr.player.position.z", "=mow").ok);
  EXPECT_EQ(env.GetGlobal<int>("n").value_or(0), 2);
  EXPECT_EQ(env.GetGlobal<std::string>("first").value_or(""), "coin_b");
  EXPECT_EQ(env.GetGlobal<int>("state").value_or(0), 2);
}

}  // namespace
}  // namespace fv::mowing
