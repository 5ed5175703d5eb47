// The scene anchors: fishing spots by 1-based index, the one-layer ray picker through a
// real camera, the weak instances, and the data tags from scripts.

#include "world/anchors/anchors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace fv::anchors {
namespace {

using platform::SceneObject;
using platform::Vector3;

// Builds a scene with two fishing spots at x = 10 and x = 20, each with three children one unit
// above it, and an origin point. The tests add a camera, a fish or script globals as they need
// them.
class AnchorsTest : public ::testing::Test {
 protected:
  AnchorsTest() {
    platform::Console::SetEcho(false);
    platform::Screen::SetResolution(1000, 1000);
    platform::Physics::ResetToDefaults();
    fishing = SceneObject::Create("fishing")->AddComponent<FishingMgr>();
    // Counting from 1 makes the names agree with the index scripts use: "spot1" is element 0 of
    // m_fishPoints and answers to index 1.
    for (int i = 1; i <= 2; ++i) {
      SceneObject* spot = SceneObject::Create("spot" + std::to_string(i));
      spot->transform().set_position({static_cast<float>(i) * 10, 0, 0});
      for (const char* child : {"point", "bucket", "yugan"}) {
        SceneObject* c = SceneObject::Create(std::string(child) + std::to_string(i));
        c->SetParent(spot);
        c->set_name(child);
        // The local position is set after SetParent, so it counts from the spot: the point of spot
        // 2 ends up at (20, 1, 0) in the world.
        c->transform().set_localPosition({0, 1, 0});
      }
      fishing->m_fishPoints.emplace_back(&spot->transform());
    }
    SceneObject* origin = SceneObject::Create("origin");
    origin->transform().set_position({1, 2, 3});
    fishing->m_OriginPoint = &origin->transform();
  }
  // The resolution is static state that outlives the fixture, so it is put back for the tests that
  // follow.
  ~AnchorsTest() override { platform::Screen::ResetToDefaults(); }

  platform::ConsoleCapture console;
  platform::Runtime runtime;
  // Not owned here: the component goes with its scene object, so the pointer must not be followed
  // after DestroyImmediate.
  FishingMgr* fishing = nullptr;
};

TEST_F(AnchorsTest, FishingSpotsAreOneBasedAndOutOfRangeIsAnError) {
  EXPECT_EQ(FishingMgr::Instance(), fishing);
  SceneObject* bucket = fishing->GetFishBucket(1);
  ASSERT_TRUE(bucket);
  EXPECT_EQ(bucket->parent()->name(), "spot1");
  EXPECT_EQ(fishing->GetFishPole(2)->parent()->name(), "spot2");
  EXPECT_EQ(fishing->GetFishVorlanPoint(2), Vector3(20, 1, 0));
  EXPECT_EQ(fishing->GetFlyOutPoint(), Vector3(1, 2, 3));
  // With two spots the valid indices are 1 and 2, so 0 and 3 are the nearest misses on either
  // side.
  for (int index : {0, 3, -1}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(fishing->GetFishBucket(index), std::out_of_range);
    EXPECT_THROW(fishing->GetFishVorlanPoint(index), std::out_of_range);
  }
  platform::Object::DestroyImmediate(&fishing->sceneObject());
  EXPECT_EQ(FishingMgr::Instance(), nullptr);  // a weak handle: nil once gone
}

TEST_F(AnchorsTest, TheRayPickerHitsOnlyItsLayer) {
  SceneObject* camObject = SceneObject::Create("Main Camera");
  camObject->set_tag("MainCamera");
  // The fish stays at the origin in front of the camera, so on the 1000 by 1000 screen the ray
  // through (500, 500) meets its box and the one through (50, 50) passes it by.
  camObject->transform().set_position({0, 0, -10});
  camObject->AddComponent<platform::Camera>();
  SceneObject* fish = SceneObject::Create("fish");
  fish->set_layer(5);
  fish->AddComponent<platform::BoxCollider>();
  auto* line = SceneObject::Create("line")->AddComponent<LineMgr>();
  EXPECT_EQ(LineMgr::Instance(), line);
  // The test sets no camera on the line, so a filled rayCamera shows that LineMgr found the tagged
  // one itself.
  ASSERT_TRUE(line->rayCamera.Get());
  struct Case {
    const char* name;
    int layer;
    Vector3 screen;
    bool hits;
  };
  // Layer 37 is chosen because 37 - 32 = 5: a shift that wraps at 32 bits would land on the fish's
  // layer and report a hit.
  const Case cases[] = {
      {"its layer", 5, {500, 500, 0}, true},
      {"another layer", 4, {500, 500, 0}, false},
      {"empty space", 5, {50, 50, 0}, false},
      {"a layer outside 0..31", 37, {500, 500, 0}, false},
      {"a negative layer", -1, {500, 500, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line->layerMask = c.layer;
    platform::Transform* t = line->GetRayCastTarget(c.screen);
    EXPECT_EQ(t, c.hits ? &fish->transform() : nullptr);
    // The first case hits and the second misses, so a collider left over from the earlier call
    // would show up here.
    EXPECT_EQ(line->hit.collider() != nullptr, c.hits);
  }
  EXPECT_TRUE(console.Messages(platform::LogType::Error).empty());
  // Without a camera the pick returns null and writes one warning; the layers outside the range
  // above wrote no error.
  line->rayCamera = nullptr;
  EXPECT_EQ(line->GetRayCastTarget({500, 500, 0}), nullptr);
  EXPECT_EQ(console.Messages(platform::LogType::Warning).size(), 1u);
}

TEST_F(AnchorsTest, ScriptsReadTheAnchorsByName) {
  auto* pick = SceneObject::Create("pick")->AddComponent<PickObject>();
  auto* partners = SceneObject::Create("partners")->AddComponent<PartnerPos>();
  partners->bornPosList = {&fishing->sceneObject().transform()};
  auto* tag = SceneObject::Create("tagged")->AddComponent<BindingObject>();
  tag->id = "house_3";
  platform::LuaEnv env;
  BindAnchors(env);
  env.SetGlobal("pick", pick);
  env.SetGlobal("partners", partners);
  env.SetGlobal("tag", tag);
  // The out_of_range thrown in C++ for index 0 must arrive in Lua as an ordinary error that pcall
  // can catch. No LineMgr is created in this test, so its Instance reads as nil.
  ASSERT_TRUE(env.DoString(R"(
    local f = FishingMgr.Instance
    bucketParent = f:GetFishBucket(1).transform.parent.name
    ok, err = pcall(function() return f:GetFishBucket(0) end)
    pick.intData, pick.strData, pick.strData2 = 7, "a", "b"
    spawns = #partners.bornPosList
    id = tag.id
    noLine = LineMgr.Instance == nil
  )", "=anchors").ok);
  EXPECT_EQ(env.GetGlobal<std::string>("bucketParent").value_or(""), "spot1");
  // The fallback is the wrong answer on purpose, so a global the script failed to set fails the
  // check.
  EXPECT_FALSE(env.GetGlobal<bool>("ok").value_or(true));
  EXPECT_NE(env.GetGlobal<std::string>("err").value_or("").find("outside 1..2"), std::string::npos);
  EXPECT_EQ(pick->intData, 7);
  EXPECT_EQ(pick->strData2, "b");
  EXPECT_EQ(env.GetGlobal<int>("spawns").value_or(0), 1);
  EXPECT_EQ(env.GetGlobal<std::string>("id").value_or(""), "house_3");
  EXPECT_TRUE(env.GetGlobal<bool>("noLine").value_or(false));
}

}  // namespace
}  // namespace fv::anchors
