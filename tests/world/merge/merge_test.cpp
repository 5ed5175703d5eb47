// The merge game on the virtual clock: a held joystick (a stand-in with the joystick's two
// events) steering the player to the field's edge, release, pause, the unsubscribe on
// destruction, piece contacts injected, the model's colliders, and the game from a script.

#include "world/merge/merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace fv::MiniMerge {
namespace {

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

// The two events a joystick offers.
class Stick : public platform::Component {
 public:
  platform::MulticastAction<Vector2> SetDirEvent;
  platform::MulticastAction<> StopSetDirEvent;
};

// Player finds a joystick's events through this function, so it needn't know the component's type.
// The pointers lead into the Stick itself and are valid only while it lives; any other component
// yields an empty pair.
JoystickEvents StickEvents(platform::Component* c) {
  auto* s = dynamic_cast<Stick*>(c);
  return s ? JoystickEvents{&s->SetDirEvent, &s->StopSetDirEvent} : JoystickEvents{};
}

class MergeTest : public ::testing::Test {
 protected:
  MergeTest() {
    platform::Console::SetEcho(false);
    platform::Physics::ResetToDefaults();
    // Set before the player is activated, because that is when it looks up the joystick and
    // subscribes.
    Player::SetJoystickLookup(&StickEvents);
    mgr = SceneObject::Create("GameMgr")->AddComponent<GameMgr>();
    mgr->RegisterGameStateChanged([this](int s) { states.push_back(s); });
    stick = SceneObject::Create("Joystick")->AddComponent<Stick>();
    SceneObject* o = SceneObject::Create("Player");
    // Kept inactive until joyStick and area are filled in. Activated earlier, the player would
    // start without a joystick to subscribe to.
    o->SetActive(false);
    player = o->AddComponent<Player>();
    player->joyStick = stick;
    // Corner and size, so the field runs from -5 to 5 on world x and from -3 to 3 on world z.
    player->area = platform::Rect(-5, -3, 10, 6);
    o->SetActive(true);
  }
  // The lookup is static and would otherwise stay in place for players made by later tests.
  ~MergeTest() override { Player::SetJoystickLookup(nullptr); }
  // With held given, the direction is raised before every frame, like a stick kept pressed.
  // Without it the frames pass with no joystick event.
  void Step(int frames = 1, const Vector2* held = nullptr) {
    for (int i = 0; i < frames; ++i) {
      if (held) stick->SetDirEvent.Raise(*held);
      runtime.Step();
    }
  }
  Vector3 Where() const { return player->transform().position(); }

  // Declared before the runtime, so it is destroyed after it and still captures what is logged
  // while the scene is torn down.
  platform::ConsoleCapture console;
  // Quarter-second frames keep the sums short: four steps are one second, and at 2 units a second
  // each step moves the player 0.5.
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 0.25}};
  GameMgr* mgr = nullptr;
  Stick* stick = nullptr;
  Player* player = nullptr;
  std::vector<int> states;
};

TEST_F(MergeTest, AHeldStickMovesTwoUnitsASecondToTheEdgeAndReleaseKeepsTheHeading) {
  const Vector2 right(1, 0);
  mgr->set_State(GameState::Ready);
  Step(4, &right);
  EXPECT_EQ(Where(), Vector3::zero());  // only Playing moves
  mgr->set_State(GameState::Playing);
  Step(4, &right);  // one second
  EXPECT_NEAR(Where().x, 2.0f, 1e-4f);
  EXPECT_EQ(player->direction, Vector3(1, 0, 0));
  stick->StopSetDirEvent.Raise();  // released: keeps going
  Step(4);
  EXPECT_NEAR(Where().x, 4.0f, 1e-4f);
  // Eight steps would carry the player 4 units on, from 4 to 8, but the field ends at 5. The exact
  // comparison shows that the position is set to the edge.
  Step(8);
  EXPECT_EQ(Where().x, 5.0f);  // the field's right edge, and no further
  // The stick's y becomes world z. Twenty steps would cover 10 units, so the player stops at the
  // lower edge, z = -3, and keeps its x.
  stick->SetDirEvent.Raise({0, -1});
  Step(20);
  EXPECT_EQ(Where(), Vector3(5, 0, -3));
  mgr->set_State(GameState::Pause);
  stick->SetDirEvent.Raise({-1, 0});
  Step(4);
  EXPECT_EQ(Where(), Vector3(5, 0, -3));
  EXPECT_EQ(player->curState, GameState::Pause);
  EXPECT_EQ(mgr->GetProgress(), 0.0f);  // never advances in this game
  mgr->set_State(GameState::GameSuccess);
  mgr->set_State(GameState::Playing);
  // Ready, Playing, Pause and GameSuccess are reported as 1, 2, 3 and 6. The last change, to
  // Playing after a success, is not reported.
  EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 6}));
}

TEST_F(MergeTest, ADestroyedPlayerLeavesTheJoystick) {
  EXPECT_EQ(stick->SetDirEvent.Count(), 1u);
  EXPECT_EQ(stick->StopSetDirEvent.Count(), 1u);
  // The joystick outlives the player here. A subscription left behind would have the raise below
  // call into a destroyed object.
  platform::Object::DestroyImmediate(&player->sceneObject());
  EXPECT_EQ(stick->SetDirEvent.Count(), 0u);
  EXPECT_EQ(stick->StopSetDirEvent.Count(), 0u);
  stick->SetDirEvent.Raise({1, 0});  // reaches nobody
  // Without a lookup for it, a joystick is left alone with one warning.
  Player::SetJoystickLookup(nullptr);
  // Emptied so that the count below covers only the warning of the second player.
  console.Clear();
  SceneObject* o = SceneObject::Create("Other");
  o->SetActive(false);
  o->AddComponent<Player>()->joyStick = stick;
  o->SetActive(true);
  EXPECT_EQ(console.Messages(platform::LogType::Warning).size(), 1u);
  EXPECT_EQ(stick->SetDirEvent.Count(), 0u);
}

TEST_F(MergeTest, PiecesReportContactsOnlyWhenAsked) {
  std::vector<std::pair<std::string, std::string>> reports;
  mgr->RegisterOnTriggerEnter2D([&reports](SceneObject* a, SceneObject* b) {
    reports.emplace_back(a->name(), b->name());
  });
  // Trigger spheres on kinematic bodies report contacts without being pushed apart. The two pieces
  // are placed ten units from each other, so the contacts come from the injection and not from a
  // real overlap.
  auto piece = [](const char* name, float x) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().set_position({x, 0, 0});
    o->AddComponent<platform::SphereCollider>()->set_isTrigger(true);
    o->AddComponent<platform::Rigidbody>()->set_isKinematic(true);
    return o->AddComponent<MergeCollisionController>();
  };
  MergeCollisionController* a = piece("apple", 10);
  MergeCollisionController* b = piece("pear", 20);
  auto* ca = a->GetComponent<platform::SphereCollider>();
  auto* cb = b->GetComponent<platform::SphereCollider>();
  platform::Physics::InjectContactForTest(*ca, *cb);
  Step(2);
  EXPECT_TRUE(reports.empty());  // sendEvent is off at creation
  a->SetSendEvent(true);
  platform::Physics::InjectContactForTest(*ca, *cb);
  Step(3);
  using R = std::vector<std::pair<std::string, std::string>>;
  // Three steps pass after the contact, yet there is one report. The pear was never told to send,
  // so the pair doesn't appear a second time with the names swapped.
  EXPECT_EQ(reports, (R{{"apple", "pear"}}));  // once per entry, from the piece that asked
}

TEST_F(MergeTest, AModelsBoxesAndSpheresAreCopiedAndEveryModelColliderTurnedOff) {
  player->sceneObject().AddComponent<platform::BoxCollider>()->set_size({9, 9, 9});  // the old model's
  SceneObject* first = SceneObject::Create("first");
  // A first model is set so that the next call has one to replace. The replaced model is switched
  // off, not destroyed, and can still be queried below.
  player->SetPlayerObject(first);
  SceneObject* model = SceneObject::Create("hero");
  // Placed away from the origin, so the zero local position checked below shows that attaching
  // moves the model onto the player.
  model->transform().set_position({7, 7, 7});
  auto* box = model->AddComponent<platform::BoxCollider>();
  box->set_center({0, 1, 0});
  box->set_size({2, 2, 2});
  auto* mesh = model->AddComponent<platform::MeshCollider>();
  player->SetPlayerObject(model);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(model->parent(), &player->sceneObject());
  EXPECT_EQ(model->transform().localPosition(), Vector3::zero());
  const auto boxes = player->sceneObject().GetComponents<platform::BoxCollider>();
  // One box remains: the 9-unit one has been removed, and the hero's was copied with its centre
  // and size.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->center(), Vector3(0, 1, 0));
  EXPECT_EQ(boxes[0]->size(), Vector3(2, 2, 2));
  EXPECT_TRUE(player->sceneObject().GetComponents<platform::MeshCollider>().empty());
  // The model's own colliders are switched off, including the mesh that has no copy, so contacts
  // come from the copy on the player alone.
  EXPECT_FALSE(box->enabled());
  EXPECT_FALSE(mesh->enabled());
  // A sphere deeper in the next model is copied as a sphere; the box copy goes.
  SceneObject* next = SceneObject::Create("next");
  SceneObject* part = SceneObject::Create("part");
  // The sphere sits on a child, so the search has to go through the whole model and not only its
  // root.
  part->SetParent(next);
  auto* sphere = part->AddComponent<platform::SphereCollider>();
  sphere->set_radius(0.75f);
  player->SetPlayerObject(next);
  EXPECT_TRUE(player->sceneObject().GetComponents<platform::BoxCollider>().empty());
  const auto spheres = player->sceneObject().GetComponents<platform::SphereCollider>();
  ASSERT_EQ(spheres.size(), 1u);
  EXPECT_EQ(spheres[0]->radius(), 0.75f);
  EXPECT_FALSE(sphere->enabled());
}

TEST_F(MergeTest, RandomDirIsAUnitVector) {
  // A fixed seed gives the same 200 directions on every run, so the average below can't fail by
  // chance now and then.
  platform::Random::InitState(99);
  float sumX = 0;
  for (int i = 0; i < 200; ++i) {
    const Vector2 d = GameMgr::RandomDir();
    EXPECT_NEAR(d.magnitude(), 1.0f, 1e-5f);
    sumX += d.x;
  }
  // For evenly spread directions the average x of 200 samples varies by about 0.05, so 0.2 leaves
  // ample room and still catches a generator that favours one side.
  EXPECT_LT(std::fabs(sumX / 200), 0.2f);  // not one-sided
}

TEST_F(MergeTest, ScriptsRunTheGameThroughTheBinding) {
  SceneObject* piece = SceneObject::Create("plum");
  piece->AddComponent<platform::SphereCollider>()->set_isTrigger(true);
  piece->AddComponent<platform::Rigidbody>()->set_isKinematic(true);
  auto* ctrl = piece->AddComponent<MergeCollisionController>();
  SceneObject* other = SceneObject::Create("fig");
  // Far from the plum at the origin, so only the injected contact brings the two together. The fig
  // has no controller and is still named in the plum's report.
  other->transform().set_position({30, 0, 0});
  auto* otherCollider = other->AddComponent<platform::SphereCollider>();
  platform::LuaEnv env;
  BindMerge(env);
  env.SetGlobal("hero", player);
  env.SetGlobal("plum", ctrl);
  ASSERT_TRUE(env.DoString(R"(
    local G = MiniMerge.GameState
    mgr = MiniMerge.GameMgr.Instance
    seen, hits = {}, {}
    mgr:RegisterGameStateChanged(function(s) seen[#seen + 1] = s end)
    mgr:RegisterOnTriggerEnter2D(function(a, b) hits[#hits + 1] = a.name .. "+" .. b.name end)
    plum:SetSendEvent(true)
    hero.moveSpeed = 4
    hero.direction = Vector3(0, 0, 1)
    mgr.State = G.Ready
    mgr:ChangeGameState(G.Playing)
    dir = MiniMerge.GameMgr.RandomDir()
    len = math.sqrt(dir.x * dir.x + dir.y * dir.y)
  )", "=merge").ok);
  platform::Physics::InjectContactForTest(*piece->GetComponent<platform::SphereCollider>(), *otherCollider);
  // Two steps of 0.25 s at the script's speed of 4 move the hero 2 units along z, short of the
  // field's edge at 3.
  Step(2);
  ASSERT_TRUE(env.DoString("z = hero.transform.position.z; n = #seen; hit = hits[1]; p = mgr:GetProgress()", "=merge").ok);
  EXPECT_NEAR(env.GetGlobal<double>("len").value_or(0), 1.0, 1e-5);
  EXPECT_NEAR(env.GetGlobal<double>("z").value_or(0), 2.0, 1e-4);
  // Both ways of changing the state, the State property and ChangeGameState, must reach the
  // script's listener, once each.
  EXPECT_EQ(env.GetGlobal<int>("n").value_or(0), 2);
  EXPECT_EQ(env.GetGlobal<std::string>("hit").value_or(""), "plum+fig");
  // The fallback differs from the expected value, as in the checks above, so a global the script
  // failed to set can't pass as a correct zero.
  EXPECT_EQ(env.GetGlobal<double>("p").value_or(1), 0.0);
}

}  // namespace
}  // namespace fv::MiniMerge
