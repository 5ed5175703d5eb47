// Draw order and see-through buildings as game scripts use them: both result lists of
// `Sort`, and a reported building fading out and back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/containers/script_containers_lua.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "tests/platform/lua/lua_test_fixture.h"
#include "world/buildings/building_sort.h"
#include "world/buildings/buildings.h"

namespace fv::CorvinaGame {
namespace {

using platform::SceneObject;

// Builds a small scene in C++, hands its camera, sorter and colliders to a Lua environment as
// globals, then checks the outcome from both sides. The constructor binds the containers and the
// buildings before a script runs, and House publishes each collider under its own name, so the
// script can write `e`, `b` and `a` directly. Lua asserts cover the two lists and the refusal,
// while C++ steps the runtime and reads the alpha that the script's report changed.
class BuildingsLua : public platform::test::LuaTest {
 protected:
  BuildingsLua() {
    BindScriptContainers(env);
    BindBuildings(env);
  }
  platform::BoxCollider* House(const std::string& name, float x, float z) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().set_position({x, 0, z});
    o->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(std::make_shared<platform::Material>(
        platform::ShaderRegistry::Register("Test/BuildingsLua" + name, {"_Color"})));
    auto* box = o->AddComponent<platform::BoxCollider>();
    box->set_size({1, 10, 1});
    env.SetGlobal(name, box);
    return box;
  }
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 0.125}};
};

// `ipairs` numbers the buildings e = 1, b = 2, a = 3. The camera looks toward -x and +z, so a at
// (-2, 2) is farthest and e at (2, -2) nearest, which gives ids 3, 2, 1 with orders 1, 2, 3.
TEST_F(BuildingsLua, SortGivesBothListsAndReportsFade) {
  SceneObject* camObject = SceneObject::Create("cam");
  camObject->transform().set_forward(platform::Vector3(-1, -1, 1).normalized());
  env.SetGlobal("cam", camObject->AddComponent<platform::Camera>());
  env.SetGlobal("sorter", SceneObject::Create("sorter")->AddComponent<BuildingSort>());
  House("a", -2, 2);
  House("b", 0, 0);
  platform::BoxCollider* e = House("e", 2, -2);
  Run(R"(
    local list = CorvinaGame.BuildingSort.GetColliderList()
    local map = CorvinaGame.BuildingSort.GetColliderDictionaty()
    for id, c in ipairs({ e, b, a }) do list:Add(c); map:Add(c, id) end
    local uids, orders = sorter:Sort(cam, list, map, nil, nil)
    assert(uids:GetItemCount() == 3 and orders:GetItemCount() == 3)
    assert(uids:GetItem(0) == 3 and uids:GetItem(1) == 2 and uids:GetItem(2) == 1)
    assert(orders:GetItem(0) == 1 and orders:GetItem(2) == 3)
    local ok, err = pcall(sorter.Sort, sorter, cam, list, CorvinaGame.ColliderIntDictionary())
    assert(not ok and err:find('not in the map'), err)
    CorvinaGame.BuildingTransparentManager.Instance:SetHitCollider(e)
  )");
  auto alpha = [e] { return e->GetComponent<platform::MeshRenderer>()->material()->color().a; };
  // The script reported e once, so the first step has a report to act on and the second has none.
  runtime.Step();
  runtime.Step();
  EXPECT_FLOAT_EQ(alpha(), 0.5f);
  runtime.Step();
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

}  // namespace
}  // namespace fv::CorvinaGame
