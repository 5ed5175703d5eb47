// A region as content describes it (components made by the factory from their fields) and
// unlocked by a script the way the game's scripts do it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_env.h"
#include "tests/world/region/region_fixture.h"

namespace fv::CorvinaGame::test {
namespace {

// Adds to the fixture what content and scripts need: the component factories, a controller asset
// that content can name by path, and a Lua environment with the region types bound. All of it must
// be in place before Content or Run is used.
class RegionLuaTest : public RegionFixture {
 protected:
  void SetUp() override {
    RegionFixture::SetUp();
    RegisterRegionComponents();
    // Trigger, parameter and state tag are all "repair", the trigger named by the groups below.
    // Unlike the fixture's controllers, this one has no transition back to idle, so a triggered
    // piece stays in "play".
    platform::Resources::AddBuiltIn("anim/repair", [] {
      std::string error;
      return platform::RuntimeAnimatorController::Parse("repair", R"({"parameters": [{"name": "repair", "type": "trigger"}],
        "clips": [{"name": "idle", "loop": true, "length": 1}, {"name": "play", "length": 0.25}],
        "layers": [{"states": [{"name": "idle", "clip": "idle"}, {"name": "play", "tag": "repair", "clip": "play"}],
          "transitions": [{"from": "idle", "to": "play", "conditions": [{"parameter": "repair", "mode": "if"}]}]}]})",
                                                          error);
    });
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    BindRegion(*env);
  }
  void TearDown() override {
    // Goes before the base TearDown, while the runtime and the objects that the script globals
    // refer to still exist.
    env.reset();
    RegionFixture::TearDown();
  }
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    // A failed ASSERT here leaves only Run, not the test that called it, so the statements after a
    // failing script are still executed.
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  // A root whose controller content made from `fields`.
  platform::Component* Content(const std::string& type, const std::string& name, int pieces, const nlohmann::json& fields) {
    SceneObject* root = SceneObject::Create(name);
    // The root stays inactive until the pieces and the filled component are in place, so its first
    // activation sees the finished set. The pieces are named p0, p1, ..., the names that the
    // "objects" lists use.
    root->SetActive(false);
    for (int i = 0; i < pieces; ++i) MakePiece(root, "p" + std::to_string(i), Vector3(1.0f + i, 0, 0));
    std::string error;
    auto made = platform::ComponentFactory::Create(type, fields, error);
    EXPECT_TRUE(made) << error;
    platform::Component* c = root->AddComponent(std::move(made));
    root->SetActive(true);
    return c;
  }
  std::unique_ptr<platform::LuaEnv> env;
};

TEST_F(RegionLuaTest, AScriptUnlocksALoadedRegionAndIsCalledBackOnce) {
  const nlohmann::json roads = nlohmann::json::parse(R"({
    "groups": [{"entry": "e", "trigger": "repair", "final": "f", "controller": "anim/repair",
                "objects": ["p0", "p1", "p2"], "fold_out": true}],
    "unlockActions": [{"type": 0, "args": "{\"start\": 0, \"end\": 5, \"duration\": 0.5, \"effectPath\": \"effects/dust\", \"effect_duration\": 0.125}"},
                      {"type": 4, "args": "{\"start\": 0, \"end\": 5, \"duration\": 1, \"point\": {\"x\": 0, \"y\": 0, \"z\": 0}}"}],
    "effectPath": "", "effect_delay": 0, "effect_duration": 0})");
  GroupEffectCtrl* ctrl = nullptr;
  ASSERT_TRUE(LoadRegion(12, [&] {
    ctrl = static_cast<GroupEffectCtrl*>(Content("RoadsCtrl", "roads", 3, roads));
    Content("RubishCtrl", "rubbish", 2,
            nlohmann::json::parse(R"({"groups": [{"trigger": "repair", "controller": "anim/repair", "objects": ["p0", "p1"]}],
                                      "unlockActions": [{"type": 1, "args": "{\"start\": 5, \"end\": 0, \"duration\": 0.25}"}]})"));
  }));
  // Checks that the three names became objects and the path became a loaded controller. Without
  // either, the unlock below would have nothing to start.
  ASSERT_EQ(ctrl->GetObjectCount(), 3);
  ASSERT_TRUE(ctrl->groups[0].controller.Get());
  SceneObject* driver = SceneObject::Create("driver");
  driver->AddComponent<RegionEffect>();
  // These starting values differ from the ones expected later, so a probe that never ran fails the
  // checks.
  int pending = -1;
  std::size_t idle = 99;
  bool started = false;
  env->SetGlobal("effect", driver->GetComponent<RegionEffect>());
  // Called from inside the script's callback, because the state has to be read at that moment. The
  // values are kept and checked once the script has returned.
  env->SetGlobal("probe", platform::ACTION([&] {
                   pending = driver->GetComponent<RegionEffect>()->groupCount;
                   // Adds one for a cached template, so 0 means that neither idle instances nor
                   // the template are left.
                   idle = EffectPool::Instance().IdleCount(kDust) + (EffectPool::Instance().IsCached(kDust) ? 1 : 0);
                   started = Started(ctrl->groups[0].objects[2].Get()) || !ctrl->groups[0].objects[2]->GetComponent<platform::Animator>();
                 }));
  Run(R"(
    calls = 0
    effect:UnlockRegion(12, false, function()
      calls = calls + 1
      probe()
    end)
    assert(calls == 0 and effect.groupCount == 2)
  )");
  // 100 frames are about 1.56 s, past the longest node of 1 s, and leave room for a second
  // callback to show.
  for (int i = 0; i < 100; ++i) Step();
  Run("assert(calls == 1, calls)");
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(idle, 0u);  // the pool was cleared before the callback
  EXPECT_TRUE(started);
  // Rubbish is cleared away, not repaired: the root may be gone or merely empty, and both pass.
  EXPECT_FALSE(SceneObject::Find("rubbish") && SceneObject::Find("rubbish")->childCount() > 0);

  // The short forms, the tile operation and visibility from a script.
  Run(R"(
    effect:UnlockRegion(12, true)
    effect:UnlockRect(12, 0, 0, 2, 2)
    effect:SetSceneVisible(12, false)
    effect:OnFinished()
    assert(effect.groupCount == 0 and RegionEffect.INTERVAL > 0.029 and RegionEffect.DURATION == 1.5)
  )");
  // The script has just hidden the region's roots, and Find does not return a hidden object.
  EXPECT_FALSE(SceneObject::Find("roads"));

  // The debug window keeps the scripts' listeners (nothing raises them).
  auto* gui = driver->AddComponent<RegionEffectGUI>();
  env->SetGlobal("gui", gui);
  Run(R"(
    gui:RegisterUnlockRegion(function(id) end)
    gui:RegisterUnlockRect(function(id) end)
    gui.region = 4
  )");
  // Each register call adds to its own list, so one listener in each shows that the two are not
  // mixed up.
  EXPECT_EQ(gui->unlock_region_cb.Count(), 1u);
  EXPECT_EQ(gui->unlock_rect_cb.Count(), 1u);
  EXPECT_EQ(gui->region, 4);
  // This line comes from the script's own effect:OnFinished() above, made when the count was
  // already 0.
  EXPECT_TRUE(console.Contains("no group is pending"));

  // Bad content fields are refused with their name.
  std::string error;
  // A misspelt key is an error, so a typo cannot quietly give a controller without groups.
  EXPECT_FALSE(platform::ComponentFactory::Create("FloorsCtrl", nlohmann::json::parse(R"({"grups": []})"), error));
  EXPECT_NE(error.find("grups"), std::string::npos);
  // Here the key is known but holds a string instead of a list. The message must name the inner
  // field, not just "groups".
  EXPECT_FALSE(platform::ComponentFactory::Create("WallsCtrl", nlohmann::json::parse(R"({"groups": [{"objects": "a"}]})"), error));
  EXPECT_NE(error.find("objects"), std::string::npos);
}

}  // namespace
}  // namespace fv::CorvinaGame::test
