// Outfits on a rig fixture (a character with a shared skeleton and parts that carry their
// own rig copies), the bone follower on the default rig, and object counts over many
// change, remove and reset cycles.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/render/renderer.h"
#include "world/outfit/outfit.h"

namespace fv::CorvinaGame {
namespace {

using platform::SceneObject;
using platform::SkinnedMeshRenderer;
using platform::Transform;
using platform::Vector3;
using Kind = MarkupController::E_BODY_PART;
using RoleKind = MarkupRoleController::E_BODY_PART;

// Checks how worn parts are tied to a character's skeleton and undone again, and how a follower
// tracks one bone. Parts are built with a rig copy of their own, and the controllers turn the
// renderers' bone slots towards the character's skeleton by bone name. Objects the controllers
// destroy go in a later frame, so tests step the runtime before they check that something is gone
// or count objects. The names run from root to head: index 3 is "Bip001 Spine1" and index 4 the
// head.
const std::vector<std::string> kRig = {"Bip001", "Bip001 Pelvis", "Bip001 Spine", "Bip001 Spine1", "Bip001 Head"};

// The rig chain under `parent`, each bone one unit above the last; by name.
std::map<std::string, Transform*> Rig(SceneObject* parent) {
  std::map<std::string, Transform*> bones;
  SceneObject* up = parent;
  for (const std::string& name : kRig) {
    SceneObject* b = SceneObject::Create(name);
    b->SetParent(up);
    // Set after parenting, so the unit is measured from the bone below. "Bip001 Spine1" ends up 4
    // above `parent` and the head 5; the role test's expected -4 rests on this.
    b->transform().set_localPosition({0, 1, 0});
    bones[name] = &b->transform();
    up = b;
  }
  return bones;
}

int CountObjects() {
  int n = 0;
  // The count travels through the void pointer because the lambda captures nothing. The comma
  // expression adds one and then returns false for each object.
  SceneObject::VisitAll(true, [](SceneObject*, void* c) { return ++*static_cast<int*>(c), false; }, &n);
  return n;
}

class OutfitTest : public ::testing::Test {
 protected:
  OutfitTest() { platform::Console::SetEcho(false); }

  // A part with its rig copy; its renderer uses the named bones of the copy (plus extras:
  // name -> parent bone name) in order.
  SceneObject* Part(const std::string& name, const std::vector<std::string>& use,
                    const std::vector<std::pair<std::string, std::string>>& extras = {}, bool headEffect = false,
                    int renderers = 1) {
    SceneObject* part = SceneObject::Create(name);
    auto bones = Rig(part);
    for (const auto& [extra, parent] : extras) {
      SceneObject* b = SceneObject::Create(extra);
      // The parent is looked up in the map being filled, so an extra that hangs on another extra
      // must come after it in the list, as "wing_L_tip" does after "wing_L". An unknown parent
      // name would give a null pointer here.
      b->SetParent(&bones[parent]->sceneObject());
      bones[extra] = &b->transform();
    }
    if (headEffect) SceneObject::Create("effect")->SetParent(&bones["Bip001 Head"]->sceneObject());
    std::vector<platform::Ref<Transform>> slots;
    // A name that is not in the map yields a null slot instead of a failure, so a typo in `use`
    // shows up only later, in the bone checks.
    for (const std::string& b : use) slots.emplace_back(bones[b]);
    for (int i = 0; i < renderers; ++i) {
      SceneObject* holder = part;
      // A single renderer sits on the part itself. Several get a child object each, "mesh0",
      // "mesh1" and so on, and all share the same bone slots.
      if (renderers > 1) {
        holder = SceneObject::Create("mesh" + std::to_string(i));
        holder->SetParent(part);
      }
      auto* r = holder->AddComponent<SkinnedMeshRenderer>();
      r->set_bones(slots);
      r->set_rootBone(bones["Bip001"]);
    }
    return part;
  }

  // "Hero": the skeleton under "render" and a built-in "head" part.
  MarkupController* Hero() {
    SceneObject* hero = SceneObject::Create("Hero");
    // Kept inactive while it is put together, so the skeleton, the built-in part and the offsets
    // are in place before the controller wakes at the end.
    hero->SetActive(false);
    SceneObject* render = SceneObject::Create("render");
    render->SetParent(hero);
    skeleton = Rig(render);
    builtIn = Part("head", {"Bip001 Head", "Bip001 Spine1"});
    builtIn->SetParent(hero);
    auto* c = hero->AddComponent<MarkupController>();
    c->_boneLocalPositionOffset = Vector3(0, 0.5f, 0);
    c->_boneScaleTimes = 2;
    c->_boneRotateOffset = Vector3(0, 90, 0);
    hero->SetActive(true);
    return c;
  }
  static std::vector<Transform*> Bones(SceneObject* o) {
    std::vector<Transform*> out;
    // Reads only the first renderer found. A destroyed bone comes out as null, which the
    // destroyed-bone case compares with.
    for (const auto& b : o->GetComponentInChildren<SkinnedMeshRenderer>(true)->bones()) out.push_back(b.Get());
    return out;
  }
  static int Joins(Transform* bone) {
    int n = 0;
    // Matches both the "@joins1_" and the "@joins2_" prefix, and direct children only. A bone that
    // is due for destruction still counts until a frame has run.
    for (std::size_t i = 0; i < bone->childCount(); ++i) n += bone->GetChild(i)->sceneObject().name().starts_with("@joins");
    return n;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }

  // Declared before the runtime, so it is built first and outlives it.
  platform::ConsoleCapture console;
  platform::Runtime runtime;
  std::map<std::string, Transform*> skeleton;
  SceneObject* builtIn = nullptr;
};

TEST_F(OutfitTest, BuiltInPartsBindToTheSkeletonItselfAndLoseTheirRigCopy) {
  MarkupController* hero = Hero();
  // This controller's Skeleton is the object above the root bone, here "render". The role
  // controller's is the root bone "Bip001" itself.
  EXPECT_EQ(hero->Skeleton.Get(), skeleton["Bip001"]->sceneObject().parent());
  // Built-in parts use the skeleton's own bones, with no "@joins" bones in between, unlike the
  // parts put on later.
  EXPECT_EQ(Bones(builtIn), (std::vector<Transform*>{skeleton["Bip001 Head"], skeleton["Bip001 Spine1"]}));
  EXPECT_EQ(builtIn->GetComponent<SkinnedMeshRenderer>()->rootBone(), skeleton["Bip001"]);
  Step();
  EXPECT_EQ(builtIn->FindChild("Bip001"), nullptr) << "the rig copy is gone";
}

TEST_F(OutfitTest, WearingCases) {
  struct Row {
    const char* what;
    std::function<void(MarkupController*)> check;
  };
  // The rows capture `this`, so `builtIn` and `skeleton` are read when a row runs and refer to the
  // hero made for that row.
  const std::vector<Row> rows = {
      {"every bone present: appended bones under the skeleton's",
       [&](MarkupController* c) {
         SceneObject* part = Part("hat", kRig);
         c->ChangePart(Kind::HEAD, part);
         EXPECT_FALSE(builtIn->activeSelf());
         const std::vector<Transform*> bones = Bones(part);
         for (std::size_t i = 0; i < kRig.size(); ++i) {
           SCOPED_TRACE(kRig[i]);
           EXPECT_EQ(bones[i]->sceneObject().name(), "@joins1_Hero_" + kRig[i]);
           EXPECT_EQ(bones[i]->parent(), skeleton[kRig[i]]);
         }
         // Offset and scale are the values set in Hero(): 0.5 up and twice the size, relative to
         // the skeleton's head bone.
         EXPECT_EQ(bones[4]->localPosition(), Vector3(0, 0.5f, 0)) << "the head carries the offset";
         EXPECT_EQ(bones[4]->localScale(), Vector3(2, 2, 2));
         EXPECT_EQ(bones[3]->localScale(), Vector3(1, 1, 1)) << "other bones do not";
         EXPECT_NE(part->FindChild("Bip001"), nullptr) << "no branch moved";
         EXPECT_EQ(c->changedBodyPart[Kind::HEAD].AppendBones.size(), 5u);
       }},
      {"the same part twice changes nothing more",
       [&](MarkupController* c) {
         SceneObject* part = Part("hat", kRig);
         c->ChangePart(Kind::HEAD, part);
         // Shown again by hand, so the check below proves that the second call hides it even
         // though the part is already worn. The count of one then shows that no second set of
         // bones was made.
         builtIn->SetActive(true);
         c->ChangePart(Kind::HEAD, part);
         EXPECT_FALSE(builtIn->activeSelf());
         EXPECT_EQ(c->changedBodyPart[Kind::HEAD].AppendBones.size(), 5u);
         EXPECT_EQ(Joins(skeleton["Bip001 Head"]), 1);
       }},
      {"a head effect goes under the head's appended bone, and the next change destroys it",
       [&](MarkupController* c) {
         SceneObject* part = Part("crown", {"Bip001 Head"}, {}, true);
         c->ChangePart(Kind::HEAD, part);
         ASSERT_EQ(c->HeadEffectList.size(), 1u);
         // Held as a Ref because the list is emptied by the next change; the Ref turns false once
         // the object is destroyed, which a raw pointer could not tell.
         platform::Ref<SceneObject> effect = c->HeadEffectList[0];
         EXPECT_EQ(effect->parent()->name(), "@joins1_Hero_Bip001 Head");
         EXPECT_EQ(effect->parent()->transform().localScale(), Vector3(2, 2, 2));
         // The change is to another slot on purpose: head effects are dropped on a change of the
         // coat too, not just of the head.
         c->ChangePart(Kind::coat, Part("coat", {"Bip001 Spine"}));
         EXPECT_TRUE(c->HeadEffectList.empty());
         Step();
         EXPECT_FALSE(effect) << "destroyed";
       }},
      {"two renderers sharing names each make their own appended bones",
       [&](MarkupController* c) {
         c->ChangePart(Kind::shirt, Part("shirt", {"Bip001 Spine"}, {}, false, 2));
         EXPECT_EQ(Joins(skeleton["Bip001 Spine"]), 2);
       }},
      {"a wing branch moves under a @joins2_ bone of the spine and keeps its slot",
       [&](MarkupController* c) {
         // "wing_L" has no bone of that name in the skeleton, so there is nothing to append it to
         // by name. Its parent in the rig copy, "Bip001 Spine1", decides where the branch goes.
         SceneObject* part = Part("wings", {"wing_L"}, {{"wing_L", "Bip001 Spine1"}, {"wing_L_tip", "wing_L"}});
         // Fetched before the change, since the branch leaves the part's rig copy and this path no
         // longer leads to it afterwards.
         Transform* wing = &part->FindChild("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/wing_L")->transform();
         c->ChangePart(Kind::wings, part);
         EXPECT_EQ(Bones(part)[0], wing);
         EXPECT_EQ(wing->parent()->sceneObject().name(), "@joins2_Hero_Bip001 Spine1");
         EXPECT_EQ(wing->parent()->parent(), skeleton["Bip001 Spine1"]);
         EXPECT_EQ(wing->childCount(), 1u) << "with its subtree";
         c->RemovePart(Kind::wings);
         Step();
         EXPECT_EQ(Joins(skeleton["Bip001 Spine1"]), 0) << "the branch went with its appended bone";
       }},
      {"remove on an empty slot only shows the built-in part",
       [&](MarkupController* c) {
         builtIn->SetActive(false);
         c->RemovePart(Kind::HEAD);
         EXPECT_TRUE(builtIn->activeSelf());
         // Removing from an empty slot must not leave an entry behind in the map.
         EXPECT_TRUE(c->changedBodyPart.empty());
       }},
      {"a destroyed bone leaves its slot empty and the rest bound",
       [&](MarkupController* c) {
         SceneObject* part = Part("hat", {"Bip001 Head", "Bip001 Spine"});
         // Destroyed at once, so the slot already points at a dead object when the part is put on.
         // Slot 0 stays empty and slot 1 keeps its place, as vertex weights refer to bones by
         // index.
         platform::Object::DestroyImmediate(part->FindChild("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Head"));
         c->ChangePart(Kind::HEAD, part);
         EXPECT_EQ(Bones(part)[0], nullptr);
         EXPECT_EQ(Bones(part)[1]->parent(), skeleton["Bip001 Spine"]);
       }},
      {"bad parts are refused with an error line",
       [&](MarkupController* c) {
         c->ChangePart(Kind::HEAD, nullptr);
         c->ChangePart(Kind::HEAD, &c->sceneObject());
         SceneObject* holder = SceneObject::Create("holder");
         // Makes the holder an ancestor of the hero; wearing it would close a loop in the
         // hierarchy. With the null part and the hero itself, that makes the three refusals
         // counted below.
         c->sceneObject().SetParent(holder);
         c->ChangePart(Kind::HEAD, holder);
         EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 3u);
         EXPECT_TRUE(c->changedBodyPart.empty());
         EXPECT_TRUE(builtIn->activeSelf());
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Cleared per row, so a row that counts errors sees only its own.
    console.Clear();
    MarkupController* c = Hero();
    r.check(c);
    // Destroys from the root, because a row may have put the hero under another object.
    platform::Object::DestroyImmediate(c->sceneObject().root());
    Step();
  }
}

TEST_F(OutfitTest, ManyCyclesLeaveTheObjectCountAsItWas) {
  MarkupController* hero = Hero();
  // The built-in part's rig copy is destroyed in this frame. Counting earlier would include its
  // five bones and make the final count come out too low.
  Step();
  const int before = CountObjects();
  for (int i = 0; i < 100; ++i) {
    // Brings 12 objects into play: the part, five rig bones, the effect and five appended bones.
    // Leaking even one of them per cycle would put the final count off by 100.
    hero->ChangePart(Kind::HEAD, Part("hat", kRig, {}, true));
    hero->ChangePart(Kind::HEAD, Part("hat2", kRig));  // replaces: the first goes
    hero->ChangePart(Kind::wings, Part("wings", {"wing_L"}, {{"wing_L", "Bip001 Spine1"}}));
    hero->RemovePart(Kind::HEAD);
    hero->RemovePart(Kind::wings);
    Step();
  }
  EXPECT_EQ(CountObjects(), before);
  EXPECT_TRUE(builtIn->activeSelf());
}

// ---- the role model ----------------------------------------------------------------------------

class RoleTest : public OutfitTest {
 protected:
  MarkupRoleController* Role() {
    SceneObject* role = SceneObject::Create("Role");
    role->SetActive(false);
    SceneObject* model = SceneObject::Create("Model");
    model->SetParent(role);
    skeleton = Rig(model);
    head = Part("Head", {"Bip001 Head"});
    head->SetParent(role);
    // Away from zero, so the reset at set-up can be seen.
    head->transform().set_localPosition({3, 3, 3});
    shoe = Part("Shoe", {"Bip001 Pelvis"});
    shoe->SetParent(role);
    animator = role->AddComponent<platform::Animator>();
    // Changing a part switches the culling mode for a moment; this is the value that has to be
    // back afterwards.
    animator->set_cullingMode(platform::AnimatorCullingMode::CullCompletely);
    auto* c = role->AddComponent<MarkupRoleController>();
    role->SetActive(true);
    return c;
  }
  SceneObject* head = nullptr;
  SceneObject* shoe = nullptr;
  platform::Animator* animator = nullptr;
};

TEST_F(RoleTest, DefaultsBindAndResetAllPartDropsWhatWasWorn) {
  MarkupRoleController* role = Role();
  EXPECT_EQ(role->Skeleton.Get(), skeleton["Bip001"]);
  EXPECT_EQ(head->transform().localPosition(), Vector3(0, 0, 0)) << "reset at set-up";
  EXPECT_EQ(Bones(head)[0], skeleton["Bip001 Head"]);
  Step();
  const int before = CountObjects();
  for (int i = 0; i < 100; ++i) {
    SceneObject* hat = Part("hat", kRig);
    role->ChangePart(RoleKind::HEAD, hat);
    // The other controller leaves the rig copy in a worn part, as the "hat" row shows; this one
    // marks it for destruction within the call.
    EXPECT_TRUE(hat->FindChild("Bip001")->IsDestroyPending()) << "the worn part's rig copy goes";
    EXPECT_EQ(Bones(hat)[4]->localPosition(), Vector3(0, 0, 0)) << "a key bone sits on its bone";
    // "Bip001 Spine1" stands at height 4 and the appended bone at the world origin, so its local
    // position is 0 - 4 = -4.
    EXPECT_EQ(Bones(hat)[3]->localPosition(), Vector3(0, -4, 0)) << "others keep the world origin";
    role->ChangePart(RoleKind::SHOE, Part("boots", {"Bip001 Pelvis"}));
    EXPECT_FALSE(head->activeSelf());
    EXPECT_FALSE(shoe->activeSelf());
    EXPECT_EQ(animator->cullingMode(), platform::AnimatorCullingMode::CullCompletely) << "toggled back";
    role->ResetAllPart();
    EXPECT_TRUE(head->activeSelf());
    EXPECT_TRUE(shoe->activeSelf());
    EXPECT_TRUE(role->BodyParts.empty());
    Step();
  }
  EXPECT_EQ(CountObjects(), before);
  role->AddBoneNameKey("");
  role->AddBoneNameKey("Bip001 Head");
  // Two names are there from the start; the empty one is skipped and the repeated head is
  // appended, which makes three.
  EXPECT_EQ(role->BoneKeyNameList.size(), 3u) << "duplicates stay, empty names do not";
  role->RemovePart(RoleKind::UPPERBODY);  // no default, nothing worn
  EXPECT_TRUE(role->BodyParts.empty());
}

// ---- bone follower ----------------------------------------------------------------------------

class FollowerTest : public ::testing::Test {
 protected:
  FollowerTest() {
    platform::Console::SetEcho(false);
    npc = SceneObject::Create("npc");
    npc->transform().set_position({10, 0, 0});
    SceneObject* render = SceneObject::Create("render");
    render->SetParent(npc);
    bones = Rig(render);
    // Left without a follower, so each test can arrange the scene before adding one.
    tag = SceneObject::Create("tag");
    tag->SetParent(npc);
  }
  platform::ConsoleCapture console;
  platform::Runtime runtime;
  SceneObject* npc = nullptr;
  SceneObject* tag = nullptr;
  std::map<std::string, Transform*> bones;
};

TEST_F(FollowerTest, SitsOnTheDefaultBoneWithTheOffsetsOfTheSetters) {
  auto* f = tag->AddComponent<BoneFollower>();
  EXPECT_EQ(f->trans_bone.Get(), bones["Bip001 Spine1"]);
  // No frame has run: adding the component is enough to find the bone and move the tag there.
  EXPECT_EQ(tag->transform().position(), bones["Bip001 Spine1"]->position()) << "offset zero until a setter";
  f->SetHeightOffset(0.5f, 1);
  // Fits a distance of 1 before it is set: 0.5 + 1, 1 + 1 and -(0.5 + 1). Setting 2 then raises
  // each part by one and keeps the height offsets.
  EXPECT_EQ(f->offset, Vector3(1.5f, 2, -1.5f));
  f->SetDistance(2);
  EXPECT_EQ(f->offset, Vector3(2.5f, 3, -2.5f));
  // Moving the root carries the chain along: "Bip001 Spine1" goes to (10, 8, 0), so the tag
  // belongs at (12.5, 11, -2.5).
  bones["Bip001"]->set_position({10, 5, 0});
  runtime.Step();
  EXPECT_EQ(tag->transform().position(), bones["Bip001 Spine1"]->position() + Vector3(2.5f, 3, -2.5f));
}

TEST_F(FollowerTest, LastNameFallbackPropertyWritesAndADestroyedBone) {
  auto* f = tag->AddComponent<BoneFollower>();
  // No such path exists in the rig, so the bone is found by the last name in it.
  f->SetBone("Other/Path/Bip001 Head");
  EXPECT_EQ(f->trans_bone.Get(), bones["Bip001 Head"]);
  f->bone = "Bip001";
  runtime.Step();
  EXPECT_EQ(f->trans_bone.Get(), bones["Bip001 Head"]) << "a property write looks nothing up";
  // Names the bone in full, ready for the lookups that start once the current bone is destroyed.
  f->bone = "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Head";
  const Vector3 at = tag->transform().position();
  platform::Object::DestroyImmediate(&bones["Bip001 Head"]->sceneObject());
  runtime.Step();
  runtime.Step();
  EXPECT_EQ(tag->transform().position(), at) << "stays where it was";
  EXPECT_EQ(f->trans_bone.Get(), nullptr);
  SceneObject* again = SceneObject::Create("Bip001 Head");
  again->SetParent(&bones["Bip001 Spine1"]->sceneObject());
  // Two units up instead of the old bone's one, so the position check can tell the new bone from
  // the place where the tag had stopped.
  again->transform().set_localPosition({0, 2, 0});
  runtime.Step();
  EXPECT_EQ(f->trans_bone.Get(), &again->transform()) << "looked up again every frame";
  EXPECT_EQ(tag->transform().position(), again->transform().position());
  f->SetBone("");
  EXPECT_EQ(f->trans_bone.Get(), &npc->FindChild("render")->transform()) << "empty: the model itself";
}

TEST_F(FollowerTest, TheEditorSnapMovesTheClickAreaBack) {
  // With the tag inactive and no frame run, the move has to come from SnapInEditor itself.
  tag->SetActive(false);
  auto* f = tag->AddComponent<BoneFollower>();
  SceneObject* click = SceneObject::Create("onClick");
  click->SetParent(tag);
  click->transform().set_localPosition({0, 0, 3});
  const Vector3 clickAt = click->transform().position();
  f->SnapInEditor();
  EXPECT_EQ(tag->transform().position(), bones["Bip001 Spine1"]->position());
  EXPECT_NEAR(click->transform().position().x, clickAt.x, 1e-4f);
  EXPECT_NEAR(click->transform().position().y, clickAt.y, 1e-4f);
  // World x and y are restored after the tag has moved, but the local depth of 3 is flattened to
  // zero.
  EXPECT_EQ(click->transform().localPosition().z, 0.0f);
}

}  // namespace
}  // namespace fv::CorvinaGame
