/*
 * Runs unlock nodes over plain objects at chosen positions and checks which objects are triggered,
 * when, and that each node reports once. The items carry a recording trigger instead of a real
 * animation, so the tests see only the sweep's own timing. A table covers the kinds, their end
 * bounds and bad arguments; a second test covers the spacing of the checks and the distances
 * stored on items.
 */
#include "world/region/unlock_node.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/world/region/region_fixture.h"

namespace fv::CorvinaGame::test {
namespace {

class UnlockNodeTest : public RegionFixture {
 protected:
  // What one call of Sweep observed. An object that was never triggered has no entry in starts.
  struct Run {
    std::map<std::string, std::vector<double>> starts;  // seconds after the nodes began
    int reports = 0;
    double reportedAt = -1;
    bool reportedDuringCall = false;
    std::shared_ptr<AnimatorItems> items;
  };
  // Runs `nodes` over objects at `positions` (named "0", "1", ...) until all reported.
  Run Sweep(const std::vector<UnlockNode>& nodes, const std::vector<Vector3>& positions) {
    Run run;
    run.items = std::make_shared<AnimatorItems>();
    const double began = Now();
    for (std::size_t i = 0; i < positions.size(); ++i) {
      SceneObject* o = SceneObject::Create(std::to_string(i));
      o->transform().set_position(positions[i]);
      AnimatorItem item;
      item.render = o;
      // The callbacks hold a reference to the local run, which is why Sweep steps until the nodes
      // have reported before it returns.
      item.onTrigger = [&run, began](SceneObject* obj, RuntimeAnimatorController*, std::string, float, ACTION_SCENEOBJECT) {
        run.starts[obj->name()].push_back(Now() - began);
      };
      run.items->push_back(std::move(item));
    }
    for (const UnlockNode& node : nodes) {
      node.Do(run.items, [&run, began] {
        ++run.reports;
        run.reportedAt = Now() - began;
      }, "sweeper");
    }
    // Read before a frame is stepped, so it is true only if each node reported inside Do.
    run.reportedDuringCall = run.reports == static_cast<int>(nodes.size());
    EXPECT_TRUE(StepUntil([&] { return run.reports == static_cast<int>(nodes.size()); }, 600));
    // Two more frames, so that a node reporting twice would push the count over.
    Step(2);
    EXPECT_EQ(run.reports, static_cast<int>(nodes.size()));
    return run;
  }
};

TEST_F(UnlockNodeTest, SweepKinds) {
  using T = UnlockType;
  struct Case {
    const char* name;
    std::vector<UnlockNode> nodes;
    std::vector<Vector3> positions;
    // Listed in sorted order, since they are compared with names read out of a std::map.
    std::vector<std::string> started;  // names, each started exactly once
    double reportAt;                   // about (one frame of slack)
  };
  const std::string toEnd = R"({"start": 0, "end": 4, "duration": 0.5})";
  const std::string backToEnd = R"({"start": 8, "end": 4, "duration": 0.5})";
  const std::string pointToEnd = R"({"start": 0, "end": 4, "duration": 0.5, "point": {"x": 0, "y": 0, "z": 0}})";
  const std::string pointBack = R"({"start": 8, "end": 4, "duration": 0.5, "point": {"x": 0, "y": 0, "z": 0}})";
  // The end bound differs by kind: an object exactly at the end is started by Z_Forward and left
  // out by the other five. In the short step case the value moves 0.125 a frame, so with a check
  // step of 3 a test comes at 3.125. Only 0.875 remains, less than a step, yet the object at 3.9
  // must still be found at the end.
  const Case cases[] = {
      {"X_Forward: measure equal to end", {Node(T::X_Forward, toEnd)}, {{4, 0, 0}, {3, 0, 0}}, {"1"}, 0.5},
      {"X_Back: measure equal to end", {Node(T::X_Back, backToEnd)}, {{4, 0, 0}, {5, 0, 0}}, {"1"}, 0.5},
      {"Z_Forward: measure equal to end starts", {Node(T::Z_Forward, toEnd)}, {{0, 0, 4}}, {"0"}, 0.5},
      {"Z_Back: measure equal to end", {Node(T::Z_Back, backToEnd)}, {{0, 0, 4}}, {}, 0.5},
      {"Point_Spread: measure equal to end", {Node(T::Point_Spread, pointToEnd)}, {{4, 0, 0}, {2, 0, 0}}, {"1"}, 0.5},
      {"Point_Shrink: measure equal to end", {Node(T::Point_Shrink, pointBack)}, {{4, 0, 0}, {6, 0, 0}}, {"1"}, 0.5},
      {"outside the range", {Node(T::X_Forward, toEnd)}, {{5, 0, 0}, {-1, 0, 0}, {2, 0, 0}}, {"2"}, 0.5},
      {"duration 0: all at the first update",
       {Node(T::X_Forward, R"({"start": 0, "end": 4, "duration": 0})")}, {{1, 0, 0}, {3, 0, 0}}, {"0", "1"}, kFrame},
      {"default arguments: 3 s", {Node(T::X_Forward, R"({"end": 6})")}, {{1, 0, 0}, {5.9f, 0, 0}}, {"0", "1"}, 3.0},
      {"the final short step",
       {Node(T::X_Forward, R"({"start": 0, "end": 4, "duration": 0.5, "check_step": 3})")}, {{3.9f, 0, 0}}, {"0"}, 0.5},
      {"two nodes over the same items",
       {Node(T::X_Forward, toEnd), Node(T::X_Forward, R"({"start": 0, "end": 4, "duration": 0.25})")},
       {{1, 0, 0}, {2, 0, 0}}, {"0", "1"}, 0.5},
      {"point (3, 5, 7): object (1, 1, 2) at ground distance 5",
       {Node(T::Point_Spread, R"({"start": 4.9, "end": 5.1, "duration": 0.25, "point": {"x": 3, "y": 5, "z": 7}})")},
       {{1, 1, 2}}, {"0"}, 0.25},
      {"not JSON", {Node(T::X_Forward, "{start: 0")}, {{1, 0, 0}}, {}, 0},
      {"a field of the wrong type", {Node(T::Z_Back, R"({"start": "far"})")}, {{1, 0, 0}}, {}, 0},
      {"a number that is not finite", {Node(T::X_Forward, R"({"end": 1e999})")}, {{1, 0, 0}}, {}, 0},
      {"a kind outside 0..5", {Node(static_cast<T>(9), toEnd)}, {{1, 0, 0}}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.Clear();
    Run run = Sweep(c.nodes, c.positions);
    std::vector<std::string> started;
    for (const auto& [name, times] : run.starts) {
      EXPECT_EQ(times.size(), 1u) << name;
      started.push_back(name);
    }
    EXPECT_EQ(started, c.started);
    // A time of 0 marks nodes that cannot run. They must still report, and at once, or a caller
    // counting reports would wait for good.
    if (c.reportAt == 0) {
      EXPECT_TRUE(run.reportedDuringCall);
    } else {
      EXPECT_NEAR(run.reportedAt, c.reportAt, kFrame + 1e-6);
    }
    // Picked out by words in the case name, so renaming a case can change what is expected of it.
    // An unknown kind reports at once too, but without an error line.
    const bool bad = std::string(c.name).find("JSON") != std::string::npos ||
                     std::string(c.name).find("wrong type") != std::string::npos ||
                     std::string(c.name).find("finite") != std::string::npos;
    const auto errors = console.Messages(platform::LogType::Error);
    ASSERT_EQ(errors.size(), bad ? 1u : 0u);
    if (bad) {
      EXPECT_NE(errors[0].find("sweeper"), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find("type " + std::to_string(static_cast<int>(c.nodes[0].type))), std::string::npos);
    }
  }
}

TEST_F(UnlockNodeTest, StepsAreTestedEveryCheckStepAndPointDistancesStayPerSweep) {
  // 2 units a second over 1/64 s frames: the items are tested only when the value has moved
  // more than 0.5 since the last test, so an object at 1.1 waits for the test at about 1.59.
  Run run = Sweep({Node(UnlockType::X_Forward, R"({"start": 0, "end": 6})")}, {{1.1f, 0, 0}});
  ASSERT_EQ(run.starts["0"].size(), 1u);
  // Seconds times 2 units a second gives the sweep's value at the start. Tests fall every 17
  // frames of 1/32 unit, at 0.53125, 1.0625 and 1.59375; the second has not yet reached 1.1, and
  // the bounds 1.55 and 1.67 admit only the third.
  const double v = run.starts["0"][0] * 2;
  EXPECT_GT(v, 1.1 + 0.45);
  EXPECT_LT(v, 1.1 + 0.5 + 0.07);

  // Two point sweeps over one item keep their own distances.
  auto items = std::make_shared<AnimatorItems>();
  AnimatorItem item;
  item.render = SceneObject::Create("p");
  item.render->transform().set_position(Vector3(1, 1, 2));
  items->push_back(item);
  std::string error;
  auto a = Node(UnlockType::Point_Spread, R"({"end": 9, "duration": 0, "point": {"x": 3, "y": 0, "z": 7}})").MakeAction(error);
  auto b = Node(UnlockType::Point_Spread, R"({"end": 9, "duration": 0, "point": {"x": 0, "y": 0, "z": 3}})").MakeAction(error);
  ASSERT_TRUE(a && b) << error;
  // An item stores its distances by action key, so equal keys would let one sweep overwrite the
  // other's.
  EXPECT_NE(a->key(), b->key());
  a->Excute(items, nullptr);
  b->Excute(items, nullptr);
  // Height counts in the distance. The 0 below shows that the object at (1, 1, 2) is measured from
  // x 0, z 3, which fits x - y and z + y. From there the point at x 3, z 7 is 3 and 4 away, so 5.
  EXPECT_FLOAT_EQ((*items)[0].extras[a->key()], 5.0f);
  EXPECT_FLOAT_EQ((*items)[0].extras[b->key()], 0.0f);
  // Lets both sweeps run out with no finish callback and no onTrigger on the item.
  Step(3);
}

}  // namespace
}  // namespace fv::CorvinaGame::test
