// The outfit controllers and the bone follower reached by name from scripts.

#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "tests/platform/lua/lua_test_fixture.h"
#include "world/outfit/outfit.h"

namespace fv::CorvinaGame {
namespace {

using platform::SceneObject;

// Drives the outfit controller and the bone follower from one script, while the C++ side builds
// the scene and checks what is left of it. The constructor body runs once the runtime member
// exists and binds the outfit types into the inherited environment; the script then reaches the
// objects through globals.
class OutfitLua : public platform::test::LuaTest {
 protected:
  OutfitLua() { BindOutfits(env); }
  platform::Runtime runtime;
};

TEST_F(OutfitLua, PartsAndFollowerFromAScript) {
  SceneObject* hero = SceneObject::Create("Hero");
  SceneObject* head = SceneObject::Create("head");
  head->SetParent(hero);
  env.SetGlobal("hero", hero->AddComponent<MarkupController>());
  env.SetGlobal("hat", SceneObject::Create("hat"));
  SceneObject* npc = SceneObject::Create("npc");
  SceneObject::Create("render")->SetParent(npc);
  SceneObject* tag = SceneObject::Create("tag");
  tag->SetParent(npc);
  env.SetGlobal("follower", tag->AddComponent<BoneFollower>());
  // Part 3 names no slot, so the call has to raise an error that pcall catches. The offset adds up
  // as 0.5 + 2, 1 + 2 and -(0.5 + 2).
  Run(R"(
    hero:ChangePart(MarkupController.E_BODY_PART.HEAD, hat)
    assert(hat.transform.parent == hero.transform)
    local ok, err = pcall(hero.ChangePart, hero, 3, hat)
    assert(not ok and err:find('not a body part'), err)
    hero:RemovePart(MarkupController.E_BODY_PART.HEAD)
    follower:SetHeightOffset(0.5, 1)
    follower:SetDistance(2)
    assert(follower.offset == Vector3(2.5, 3, -2.5))
    assert(follower.bone == 'Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1')
    follower:SetBone('')
    assert(follower.target.name == 'render')
  )");
  EXPECT_TRUE(head->activeSelf());
  EXPECT_TRUE(hero->FindChild("hat")->IsDestroyPending());
}

}  // namespace
}  // namespace fv::CorvinaGame
