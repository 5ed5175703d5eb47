// Draw order from box sweeps over real colliders (a row along the view direction, a hit
// building left out of the list, refusals), the graph's visits as tables (chains, the
// order-4 case, cycles and self-hits), and see-through buildings over the frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "world/buildings/building_sort.h"
#include "world/buildings/building_transparent_manager.h"
#include "world/buildings/buildings.h"
#include "world/movers/crow_fly.h"
#include "world/outfit/outfit.h"

namespace fv::CorvinaGame {
namespace {

using platform::BoxCollider;
using platform::SceneObject;
using platform::Vector3;

// Checks building order at two levels, then the fading, then creation of components from JSON.
// BuildingTest places real colliders under a slanted camera and runs the whole sort, sharing one
// list and one id map that each test fills before calling SortAll. The graph table feeds edges
// straight to BuildingSorter, with no scene at all. SeeThroughTest reports colliders to the
// manager and steps the runtime, since reports take effect in a step and not in the call.
class BuildingTest : public ::testing::Test {
 protected:
  BuildingTest() {
    platform::Console::SetEcho(false);
    SceneObject* camObject = SceneObject::Create("MapCamera");
    camObject->transform().set_forward(Vector3(-1, -1, 1).normalized());
    cam = camObject->AddComponent<platform::Camera>();
    sorter = SceneObject::Create("sorter")->AddComponent<BuildingSort>();
  }
  // A tall unit-footprint building at (x, z), in the map under `id` unless -1.
  BoxCollider* Building(const std::string& name, float x, float z, int id) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().set_position({x, 0, z});
    auto* box = o->AddComponent<BoxCollider>();
    box->set_size({1, 10, 1});
    // A building made with -1 still has a collider that sweeps can hit, but no id can be found for
    // it.
    if (id >= 0) map.SetValue(box, id);
    return box;
  }
  // Starts with null result pointers, so Sort has to supply both lists even when there is nothing
  // to sort. `assign` replaces the old contents, which lets a test pass the same vectors again.
  void SortAll(std::vector<int>& uids, std::vector<int>& orders) {
    std::shared_ptr<IntList> u, o;
    sorter->Sort(cam, list, map, u, o);
    uids.assign(u->begin(), u->end());
    orders.assign(o->begin(), o->end());
  }

  platform::ConsoleCapture console;
  platform::Runtime runtime;
  platform::Camera* cam = nullptr;
  BuildingSort* sorter = nullptr;
  ColliderList list;
  ColliderIntDictionary map;
};

// Along the view x falls and z rises, so -x + z grows with distance: A gives 4, B 0 and E -4. That
// puts A (10) first and E (30) last, although the list is filled in the order E, A, B.
TEST_F(BuildingTest, ARowAlongTheViewComesBackFarthestFirst) {
  BoxCollider* e = Building("E", 2, -2, 30);
  BoxCollider* a = Building("A", -2, 2, 10);
  BoxCollider* b = Building("B", 0, 0, 20);
  list.Add(e);
  list.Add(a);
  list.Add(b);
  std::vector<int> uids, orders;
  SortAll(uids, orders);
  EXPECT_EQ(uids, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(orders, (std::vector<int>{1, 2, 3}));

  // Only B in the list: the buildings its sweeps hit come back too.
  list.Clear();
  list.Add(b);
  SortAll(uids, orders);
  EXPECT_EQ(uids, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(orders, (std::vector<int>{1, 2, 3}));

  // A lone building, and an empty list.
  list.Clear();
  // At (40, 40) it stands well off the line through A, B and E, so those three do not come back
  // with it even though they are still in the scene.
  list.Add(Building("lone", 40, 40, 99));
  SortAll(uids, orders);
  EXPECT_EQ(uids, (std::vector<int>{99}));
  EXPECT_EQ(orders, (std::vector<int>{1}));
  list.Clear();
  SortAll(uids, orders);
  EXPECT_TRUE(uids.empty());
  EXPECT_TRUE(orders.empty());
}

// A collider without an id is treated in two ways. Found by a sweep, it is warned about and left
// out while the rest is still sorted; put in the list by the caller, it makes Sort throw.
TEST_F(BuildingTest, UnknownHitsWarnAndBadListsAreRefused) {
  BoxCollider* b = Building("B", 0, 0, 20);
  Building("stranger", -2, 2, -1);
  list.Add(b);
  std::vector<int> uids, orders;
  SortAll(uids, orders);
  EXPECT_EQ(uids, (std::vector<int>{20}));
  EXPECT_TRUE(console.Contains("Hit collider is not found"));

  ColliderList missing;
  missing.Add(Building("unmapped", 9, 9, -1));
  std::shared_ptr<IntList> u, o;
  EXPECT_THROW(sorter->Sort(cam, missing, map, u, o), std::invalid_argument);
  SceneObject* ball = SceneObject::Create("ball");
  auto* sphere = ball->AddComponent<platform::SphereCollider>();
  // The sphere gets an id so that the refusal below comes from its shape and not from a missing
  // map entry.
  map.SetValue(sphere, 5);
  ColliderList round;
  round.Add(sphere);
  EXPECT_THROW(sorter->Sort(cam, round, map, u, o), std::invalid_argument);
  // `list` still holds the mapped box B, which sorted without trouble above, so the null camera is
  // the one thing wrong here.
  EXPECT_THROW(sorter->Sort(nullptr, list, map, u, o), std::invalid_argument);
}

TEST(BuildingSorterTest, OrdersOfGraphs) {
  struct Edge {
    int rear, front;
  };
  struct Row {
    const char* what;
    std::vector<int> singles;
    std::vector<Edge> edges;
    std::vector<std::pair<int, int>> expect;  // uid, order, in result order
  };
  // An order is 1 + the largest order behind, or 1 with nothing behind. In the second row 4 stands
  // in front of 7 (order 1) and 3 (order 3), so it gets 4. In the self-hit, 4 counts its own
  // starting 1 and ends at 2. In the cycle, 2 counts 1's starting order and gets 2, then 1 and 8
  // both stand in front of 2 and get 3.
  const std::vector<Row> rows = {
      {"a chain of three", {}, {{1, 2}, {2, 3}}, {{1, 1}, {2, 2}, {3, 3}}},
      {"in front of a lone building and a chain's front", {7}, {{1, 2}, {2, 3}, {7, 4}, {3, 4}},
       {{7, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"equal orders keep insertion order", {5, 3, 9}, {}, {{5, 1}, {3, 1}, {9, 1}}},
      {"a self-hit ends, counting its order as it stood", {}, {{4, 4}}, {{4, 2}}},
      {"a cycle ends; outside it 1 + the largest behind", {}, {{1, 2}, {2, 1}, {2, 8}}, {{2, 2}, {1, 3}, {8, 3}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    BuildingSorter sorter;
    for (int s : r.singles) sorter.AddSingleBuilding(s);
    for (const Edge& e : r.edges) sorter.AddBuildingBackFront(e.rear, e.front);
    std::vector<std::pair<int, int>> got;
    for (const BuildingOrder* b : sorter.GetSortedBuildings()) got.emplace_back(b->uid, b->order);
    EXPECT_EQ(got, r.expect);
  }
  // A long chain visits without deep recursion.
  BuildingSorter chain;
  // Each edge puts i + 1 behind i, so building 0 is in front of 100000 others and its order is
  // 100001, the largest and therefore the last in the result.
  for (int i = 0; i < 100000; ++i) chain.AddBuildingBackFront(i + 1, i);
  EXPECT_EQ(chain.GetSortedBuildings().back()->order, 100001);
}

// ---- see-through ----------------------------------------------------------------------------

class SeeThroughTest : public ::testing::Test {
 protected:
  SeeThroughTest() { platform::Console::SetEcho(false); }
  // Each house has its own material, so fading one cannot change the alpha read from another. The
  // static counter keeps shader names distinct across tests too, as it is not reset between them.
  BoxCollider* House(const std::string& name) {
    static int n = 0;
    SceneObject* o = SceneObject::Create(name);
    o->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(std::make_shared<platform::Material>(
        platform::ShaderRegistry::Register("Test/SeeThrough" + std::to_string(++n), {"_Color"})));
    return o->AddComponent<BoxCollider>();
  }
  static float Alpha(BoxCollider* c) {
    return c->GetComponent<platform::MeshRenderer>()->material()->color().a;
  }
  platform::ConsoleCapture console;
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 0.125}};
};

// Three calls name two buildings, so the set holds 2 after the first step: the repeated report of
// `once` adds nothing. In the second frame only `twice` is reported, which leaves 1.
TEST_F(SeeThroughTest, ReportsFadeOutOnceAndBackWhenDropped) {
  auto* m = BuildingTransparentManager::Instance();
  BoxCollider* once = House("once");
  BoxCollider* twice = House("twice");
  m->SetHitCollider(once);
  m->SetHitCollider(once);
  m->SetHitCollider(twice);
  runtime.Step();  // the late step fades both out
  EXPECT_EQ(m->changed.size(), 2u);
  EXPECT_TRUE(m->hitThisFrame.empty());
  m->SetHitCollider(twice);
  runtime.Step();  // once fades back; twice stays (no second fade)
  EXPECT_EQ(m->changed.size(), 1u);
  EXPECT_TRUE(m->changed.contains(twice->GetInstanceID()));
  runtime.Step();
  runtime.Step();
  EXPECT_FLOAT_EQ(Alpha(once), 1.0f);
  EXPECT_TRUE(m->changed.empty()) << "twice was dropped this frame";
  runtime.Step();
  EXPECT_FLOAT_EQ(Alpha(twice), 1.0f);
}

// The report is repeated before each step because a step empties hitThisFrame. After three frames
// the alpha has to rest at 0.5, not sink further with each new report.
TEST_F(SeeThroughTest, HalfTransparentWhileReported) {
  auto* m = BuildingTransparentManager::Instance();
  BoxCollider* house = House("house");
  for (int i = 0; i < 3; ++i) {
    m->SetHitCollider(house);
    runtime.Step();
  }
  EXPECT_FLOAT_EQ(Alpha(house), 0.5f);
}

TEST_F(SeeThroughTest, DestroyedAndSwitchedOff) {
  auto* m = BuildingTransparentManager::Instance();
  BoxCollider* doomed = House("doomed");
  m->SetHitCollider(doomed);
  runtime.Step();
  // The house is destroyed while it is still in `changed`, so the next step meets an entry whose
  // object is gone. It has to drop that entry without logging an error.
  platform::Object::DestroyImmediate(&doomed->sceneObject());
  runtime.Step();
  EXPECT_TRUE(m->changed.empty()) << "a destroyed building leaves the set";
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 0u);

  BoxCollider* house = House("house");
  m->SetHitCollider(house);
  runtime.Step();
  // Switching off empties the set at once and starts no fade back, so a house that is half
  // transparent at that moment stays at 0.5 through the steps that follow.
  m->SetDetectEnabled(false);
  EXPECT_TRUE(m->changed.empty());
  m->SetHitCollider(house);
  EXPECT_TRUE(m->hitThisFrame.empty()) << "ignored while off";
  for (int i = 0; i < 3; ++i) runtime.Step();
  EXPECT_FLOAT_EQ(Alpha(house), 0.5f) << "forgotten, not faded back";
  m->SetDetectEnabled(true);
  // One report and one step put the house back in the set; the next step, without a report, drops
  // it, and the last two give the fade time to reach 1.
  m->SetHitCollider(house);
  runtime.Step();
  runtime.Step();
  for (int i = 0; i < 2; ++i) runtime.Step();
  EXPECT_FLOAT_EQ(Alpha(house), 1.0f) << "reported and dropped again: back to solid";
}

}  // namespace
}  // namespace fv::CorvinaGame

namespace fv::CorvinaGame {
namespace {

// The types have to be registered before the factory is asked for them. The refused rows cover an
// offset with two numbers, an unknown key, and values of the wrong JSON type; for these Create
// returns null and the error text is shown if the check fails.
TEST(CharactersAndBuildingsRegistration, ContentTypesTakeTheirFields) {
  RegisterCharactersAndBuildings();
  struct Row {
    const char* type;
    const char* fields;
    bool ok;
  };
  const Row rows[] = {
      {"MarkupController", R"({"_boneScaleTimes": 2, "_boneLocalPositionOffset": [0, 1, 0], "EffectName": "fx"})", true},
      {"MarkupController", R"({"_boneRotateOffset": [0, 1]})", false},
      {"MarkupController", R"({"bogus": 1})", false},
      {"MarkupRoleController", R"({"RootBoneName": "Root"})", true},
      {"BoneFollower", R"({"bone": "Bip001", "distance": 2})", true},
      {"BoneFollower", R"({"distance": "far"})", false},
      {"CrowFly", R"({"MaskName": "shadow"})", true},
      {"CrowFly", R"({"MaskName": 3})", false},
      {"NpcPathMove", "{}", true},
      {"PathMoveAgent", "{}", true},
      {"BuildingSort", "{}", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + r.fields);
    std::string error;
    auto made = platform::ComponentFactory::Create(r.type, nlohmann::json::parse(r.fields), error);
    EXPECT_EQ(made != nullptr, r.ok) << error;
  }
  std::string error;
  auto bird = platform::ComponentFactory::Create("CrowFly", nlohmann::json::parse(R"({"MaskName": "s"})"), error);
  // A non-null result does not prove that the fields arrived, so two values are read back. The
  // follower is given only `distance`, and its offset follows from it: 2 gives (2, 2, -2).
  EXPECT_EQ(static_cast<CrowFly*>(bird.get())->MaskName, "s");
  auto follower = platform::ComponentFactory::Create("BoneFollower", nlohmann::json::parse(R"({"distance": 2})"), error);
  EXPECT_EQ(static_cast<BoneFollower*>(follower.get())->offset, Vector3(2, 2, -2));
}

}  // namespace
}  // namespace fv::CorvinaGame
