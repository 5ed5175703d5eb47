#include "world/region/group_effect.h"

#include <gtest/gtest.h>

#include "tests/world/region/region_fixture.h"
#include "world/region/ruin_repair.h"

namespace fv::CorvinaGame::test {
namespace {

class GroupEffectTest : public RegionFixture {
 protected:
  void SetUp() override {
    RegionFixture::SetUp();
    root = SceneObject::Create("roads");
  }
  SceneObject* Piece(const std::string& name, float x = 1, std::initializer_list<const char*> children = {"ruined", "repaired"}) {
    return MakePiece(root, name, Vector3(x, 0, 0), children);
  }
  SceneObject* root = nullptr;
};

TEST_F(GroupEffectTest, TriggerObjectTimingAnimatorsAndVanishedObjects) {
  auto* ctrl = root->AddComponent<RoadsCtrl>();
  SceneObject* now = Piece("now");
  SceneObject* later = Piece("later");
  SceneObject* owned = Piece("owned");
  auto* existing = owned->AddComponent<platform::Animator>();
  const Ref<platform::Animator> existingRef(existing);
  ctrl->TriggerObject(now, repair.Get(), "repair", 0, nullptr);
  EXPECT_TRUE(Started(now));  // during the call
  ctrl->TriggerObject(later, repair.Get(), "repair", 0.09f, nullptr);
  ctrl->TriggerObject(owned, repair.Get(), "repair", 0, nullptr);
  EXPECT_EQ(owned->GetComponent<platform::Animator>(), existing);  // reused, given the group's controller
  EXPECT_EQ(existing->runtimeAnimatorController(), repair.Get());
  const double began = Now();
  ASSERT_TRUE(StepUntil([&] { return Started(later); }));
  EXPECT_GE(Now() - began + 1e-6, 0.09);
  EXPECT_LT(Now() - began, 0.09 + 2 * kFrame);
  // The animators go once the tagged state has played out (0.25 s); the look stays.
  ASSERT_TRUE(StepUntil([&] { return !now->GetComponent<platform::Animator>() && !owned->GetComponent<platform::Animator>(); }, 64));
  EXPECT_FALSE(existingRef);

  // A vanished object (an item's object reads null once destroyed) calls back at once.
  int calls = 0;
  ctrl->TriggerObject(nullptr, repair.Get(), "repair", 0, [&](SceneObject* o) {
    ++calls;
    EXPECT_EQ(o, nullptr);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(SceneObject::Create("empty")->AddComponent<WallsCtrl>()->GetObjectCount(), 0);
}

// Counts the starts that go through the virtual slot.
class CountingWalls : public WallsCtrl {
 public:
  void TriggerObject(SceneObject* obj, RuntimeAnimatorController* controller, std::string trigger, float delay,
                     ACTION_SCENEOBJECT callback) override {
    ++starts[obj->name()];
    WallsCtrl::TriggerObject(obj, controller, std::move(trigger), delay, std::move(callback));
  }
  std::map<std::string, int> starts;
};

TEST_F(GroupEffectTest, AnimatedUnlockItemsGroupEffectAndSharedItems) {
  auto* ctrl = root->AddComponent<CountingWalls>();
  SceneObject* a = Piece("a", 1);
  SceneObject* b = Piece("b", 2);
  SceneObject* untouched = Piece("untouched", 1.5f);
  ctrl->groups.push_back(Group({a, b}, repair));
  ctrl->groups.push_back(Group({untouched}, repair, ""));
  // Two nodes over the same objects: each object starts once.
  ctrl->unlockActions = {Node(UnlockType::X_Forward, R"({"start": 0, "end": 4, "duration": 0.25})"),
                         Node(UnlockType::X_Forward, R"({"start": 0, "end": 4, "duration": 0.5})")};
  ctrl->effectPath = kBurst;
  ctrl->effect_delay = 0.125f;
  ctrl->effect_duration = 0.25f;
  int reports = 0;
  ctrl->Trigger(0.03f, 1.5f, false, [&] { ++reports; });
  EXPECT_TRUE(ctrl->starts.empty());  // the nodes wait for the group effect's load
  const double began = Now();
  double shownAt = -1, goneAt = -1;
  for (int i = 0; i < 80; ++i) {
    Step();
    const bool shown = SceneObject::Find("Burst") != nullptr;
    if (shown && shownAt < 0) shownAt = Now() - began;
    if (!shown && shownAt >= 0 && goneAt < 0) goneAt = Now() - began;
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(ctrl->starts, (std::map<std::string, int>{{"a", 1}, {"b", 1}}));
  EXPECT_FALSE(Started(untouched));
  EXPECT_FALSE(a->GetComponent<platform::Animator>());  // removed after playing out
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 0u);
  // The group effect shows effect_delay after its load and goes effect_duration later.
  EXPECT_GE(shownAt, 0.125);
  EXPECT_LT(shownAt, 0.125 + 4 * kFrame);
  EXPECT_NEAR(goneAt - shownAt, 0.25, 2 * kFrame);
}

TEST_F(GroupEffectTest, EffectPoolOrderAndClear) {
  EffectPool& pool = EffectPool::Instance();
  int reports = 0;
  std::vector<std::string> first{kDust}, second{kDust};
  pool.Cache(first, [&] { ++reports; });
  pool.Cache(second, [&] { ++reports; });  // the same frame: loaded twice
  EXPECT_EQ(reports, 0);
  ASSERT_TRUE(StepUntil([&] { return reports == 2; }, 20));
  EXPECT_TRUE(pool.IsCached(kDust));
  int more = 0;
  std::vector<std::string> cachedOnly{kDust};
  pool.Cache(cachedOnly, [&] { ++more; });
  EXPECT_EQ(more, 1);  // at once
  EXPECT_TRUE(cachedOnly.empty());

  SceneObject* made[3];
  for (SceneObject*& m : made) {
    m = pool.GetSceneObject(kDust);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->activeSelf());  // the template's own state
  }
  EXPECT_NE(made[0], made[1]);
  for (SceneObject* m : made) pool.RecycleSceneObject(kDust, m);
  for (SceneObject* m : made) EXPECT_EQ(pool.GetSceneObject(kDust), m);  // oldest first

  // A destroyed idle instance is never handed out; a destroyed one is not taken back.
  pool.RecycleSceneObject(kDust, made[0]);
  pool.RecycleSceneObject(kDust, made[1]);
  platform::Object::DestroyImmediate(made[0]);
  EXPECT_EQ(pool.GetSceneObject(kDust), made[1]);
  platform::Object::Destroy(made[2]);  // going at the end of the frame
  pool.RecycleSceneObject(kDust, made[2]);
  EXPECT_EQ(pool.IdleCount(kDust), 0u);

  // Clear: idle ones destroyed, the template forgotten, the entry kept.
  SceneObject* out = pool.GetSceneObject(kDust);  // a new one, out during the clear
  ASSERT_NE(out, made[1]);
  pool.RecycleSceneObject(kDust, made[1]);
  const Ref<SceneObject> madeRef(made[1]);
  pool.Clear();
  Step();
  EXPECT_FALSE(madeRef);
  EXPECT_FALSE(pool.IsCached(kDust));
  EXPECT_TRUE(pool.HasEntry(kDust));
  console.Clear();
  EXPECT_EQ(pool.GetSceneObject(kDust), nullptr);
  EXPECT_EQ(console.Messages(platform::LogType::Error), std::vector<std::string>{std::string("Not cached: ") + kDust});
  pool.RecycleSceneObject(kDust, out);
  EXPECT_EQ(pool.GetSceneObject(kDust), out);  // an instance returned after the clear waits there
  EXPECT_EQ(pool.GetSceneObject("never"), nullptr);
  EXPECT_TRUE(console.Contains("Not cached: never"));
}

TEST_F(GroupEffectTest, ChildrenFadeFollowsTheChildAndRemovesItselfWithoutIt) {
  SceneObject* piece = Piece("faded", 1, {"shit"});
  SceneObject* dirt = piece->FindChild("shit");
  auto* own = dirt->AddComponent<platform::SpriteRenderer>();
  std::vector<platform::SpriteRenderer*> below;
  for (float alpha : {1.0f, 0.5f}) {
    SceneObject* c = SceneObject::Create("c");
    c->SetParent(dirt);
    c->SetActive(alpha == 0.5f);  // inactive ones count too
    below.push_back(c->AddComponent<platform::SpriteRenderer>());
    below.back()->set_color(platform::Color(0.2f, 0.3f, 0.4f, alpha));
  }
  auto* animator = piece->AddComponent<platform::Animator>();
  ChildrenFade fade;
  platform::AnimatorStateInfo info{};
  fade.OnStateEnter(*animator, info, 0);
  ASSERT_EQ(fade.sprites.size(), 2u);
  own->set_color(platform::Color(1, 1, 1, 0.5f));
  fade.OnStateUpdate(*animator, info, 0);
  EXPECT_FLOAT_EQ(below[0]->color().a, 0.5f);
  EXPECT_FLOAT_EQ(below[1]->color().a, 0.25f);
  EXPECT_FLOAT_EQ(below[1]->color().r, 0.2f);
  own->set_color(platform::Color(1, 1, 1, 0));
  fade.OnStateExit(*animator, info, 0);
  EXPECT_FLOAT_EQ(below[0]->color().a, 0.0f);

  // Through content: a state carrying it on an object without the child drops it.
  Ref<platform::RuntimeAnimatorController> withFade =
      MakeController("repair", 0.25f, R"(, "behaviours": [{"type": "ChildrenFade", "fields": {"child_name": "nope"}}])");
  SceneObject* plain = Piece("plain");
  auto* a = plain->AddComponent<platform::Animator>();
  a->set_runtimeAnimatorController(withFade.Get());
  Step();
  ASSERT_NE(a->GetBehaviour<ChildrenFade>(), nullptr);
  a->SetTrigger("repair");
  Step(2);
  EXPECT_EQ(a->GetBehaviour<ChildrenFade>(), nullptr);
}

TEST_F(GroupEffectTest, FloorsImmediateAndTheTileOperation) {
  SceneObject* floors = SceneObject::Create("floors");
  SceneObject* dirty = MakePiece(floors, "0x0", Vector3(0, 0, 0), {"shit", "ruined", "repaired"});
  SceneObject* t1 = MakePiece(floors, "1x0", Vector3(1, 0, 0));
  SceneObject* t2 = MakePiece(floors, "2x0", Vector3(2, 0, 0));
  SceneObject* owned = MakePiece(floors, "3x0", Vector3(3, 0, 0));
  auto* existing = owned->AddComponent<platform::Animator>();
  auto* ctrl = floors->AddComponent<FloorsCtrl>();
  ctrl->groups.push_back(Group({dirty, t1}, repair));
  ctrl->groups.push_back(Group({t2, owned}, slow));

  // Only the dirt goes; the sprite turns white.
  ctrl->Trigger("0x0", 0, true);
  EXPECT_FALSE(dirty->FindChild("shit"));
  EXPECT_TRUE(dirty->FindChild("ruined"));
  EXPECT_FALSE(dirty->FindChild("repaired")->activeSelf());
  EXPECT_TRUE(White(dirty));
  EXPECT_EQ(ctrl->GetObjectCount(), 3);  // the tile left its group
  // Twice: the second call finds no tile and does nothing.
  ctrl->Trigger("1x0", 0.09f, false);
  EXPECT_EQ(ctrl->GetObjectCount(), 2);
  ctrl->Trigger("1x0", 0.09f, false);
  EXPECT_EQ(ctrl->GetObjectCount(), 2);
  EXPECT_FALSE(Started(t1));
  const double began = Now();
  ASSERT_TRUE(StepUntil([&] { return Started(t1); }));
  EXPECT_GE(Now() - began + 1e-6, 0.09);
  EXPECT_EQ(t1->GetComponent<platform::Animator>()->runtimeAnimatorController(), repair.Get());
  Step(40);
  EXPECT_TRUE(t1->GetComponent<platform::Animator>());  // stays on the tile
  // A tile with an animator reuses it.
  ctrl->Trigger("3x0", 0, false);
  Step();
  EXPECT_EQ(owned->GetComponent<platform::Animator>(), existing);
  EXPECT_EQ(existing->runtimeAnimatorController(), slow.Get());
  // Unknown names: nothing.
  ctrl->Trigger("9x9", 0, true);
  EXPECT_EQ(ctrl->GetObjectCount(), 1);
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 0u);
}

TEST_F(GroupEffectTest, Rubbish) {
  // Immediate: the whole root goes, the callback during the call.
  SceneObject* heap = SceneObject::Create("rubbish");
  MakePiece(heap, "pile", Vector3(1, 0, 0));
  int calls = 0;
  heap->AddComponent<RubishCtrl>()->Trigger(0.03f, 1.5f, true, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  const Ref<SceneObject> heapRef(heap);
  Step();
  EXPECT_FALSE(heapRef);

  // Animated: piles of a group with an empty trigger still get items, and are destroyed as
  // soon as the sweep reaches them (the empty trigger completes at once).
  SceneObject* rubbish = SceneObject::Create("rubbish2");
  SceneObject* near = MakePiece(rubbish, "near", Vector3(1, 0, 0));
  SceneObject* far = MakePiece(rubbish, "far", Vector3(3, 0, 0));
  SceneObject* animated = MakePiece(rubbish, "animated", Vector3(1, 0, 0));
  auto* ctrl = rubbish->AddComponent<RubishCtrl>();
  ctrl->groups.push_back(Group({near, far}, repair, ""));
  ctrl->groups.push_back(Group({animated}, repair));
  ctrl->unlockActions = {Node(UnlockType::X_Forward, R"({"start": 0, "end": 4, "duration": 1, "check_step": 0.1})")};
  Ref<SceneObject> nearRef(near), farRef(far), animatedRef(animated);
  int reports = 0;
  ctrl->Trigger(0.03f, 1.5f, false, [&] { ++reports; });
  ASSERT_TRUE(StepUntil([&] { return !nearRef; }, 40));
  EXPECT_TRUE(farRef);
  EXPECT_TRUE(animatedRef);  // still playing its 0.25 s
  ASSERT_TRUE(StepUntil([&] { return !animatedRef && !farRef && reports == 1; }, 200));

  // TriggerObject with delay 0 waits for the next scheduler step.
  SceneObject* pile = MakePiece(rubbish, "late", Vector3(0, 0, 0));
  int done = 0;
  ctrl->TriggerObject(pile, repair.Get(), "", 0, [&](SceneObject*) { ++done; });
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(pile->GetComponent<platform::Animator>());
  Step();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(pile->GetComponent<platform::Animator>());  // not removed
}

TEST_F(GroupEffectTest, PrepairForExportOfEveryClass) {
  struct Case {
    const char* name;
    std::function<GroupEffectCtrl*(SceneObject*)> add;
    bool childrenSet;
    bool colourSet;
    bool everyObject;  // objects without a group animator are handled too
  };
  const Case cases[] = {
      {"FloorsCtrl", [](SceneObject* o) { return o->AddComponent<FloorsCtrl>(); }, false, true, false},
      {"RoadsCtrl", [](SceneObject* o) { return o->AddComponent<RoadsCtrl>(); }, true, true, false},
      {"WallsCtrl", [](SceneObject* o) { return o->AddComponent<WallsCtrl>(); }, true, true, false},
      {"RailsCtrl", [](SceneObject* o) { return o->AddComponent<RailsCtrl>(); }, true, false, true},
      {"RubishCtrl", [](SceneObject* o) { return o->AddComponent<RubishCtrl>(); }, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* holder = SceneObject::Create(c.name);
    SceneObject* animated = MakePiece(holder, "animated", Vector3(), {"shit", "ruined", "repaired"});
    SceneObject* other = MakePiece(holder, "other", Vector3(), {"shit", "ruined", "repaired"});
    SceneObject* gone = MakePiece(holder, "gone", Vector3());
    for (SceneObject* o : {animated, other}) {
      o->GetComponent<platform::SpriteRenderer>()->set_color(platform::Color(1, 1, 1, 1));
      o->FindChild("shit")->SetActive(false);
      o->FindChild("repaired")->SetActive(true);
    }
    animated->AddComponent<platform::Animator>()->set_runtimeAnimatorController(repair.Get());
    auto* foreign = other->AddComponent<platform::Animator>();
    foreign->set_runtimeAnimatorController(slow.Get());
    GroupEffectCtrl* ctrl = c.add(holder);
    ctrl->groups.push_back(Group({animated, other, gone}, repair));
    platform::Object::DestroyImmediate(gone);
    ctrl->PrepairForExport();
    EXPECT_EQ(ctrl->GetObjectCount(), 2);
    EXPECT_FALSE(animated->GetComponent<platform::Animator>());
    EXPECT_EQ(other->GetComponent<platform::Animator>(), foreign);  // another controller's: kept
    EXPECT_EQ(animated->FindChild("shit")->activeSelf(), c.childrenSet);
    EXPECT_EQ(animated->FindChild("repaired")->activeSelf(), !c.childrenSet);
    EXPECT_EQ(other->FindChild("shit")->activeSelf(), c.childrenSet && c.everyObject);
    EXPECT_EQ(animated->GetComponent<platform::SpriteRenderer>()->color() == kRuinedColor, c.colourSet);
    EXPECT_TRUE(White(other));
  }
}

}  // namespace
}  // namespace fv::CorvinaGame::test
