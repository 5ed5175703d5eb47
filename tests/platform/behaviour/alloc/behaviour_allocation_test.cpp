// A tick in steady state allocates nothing: the stack, the watched conditionals and the
// selectors' orders are sized once (counted by counting_allocator.h).
#include <gtest/gtest.h>

#include <string>

#include "platform/behaviour/tree_asset.h"
#include "platform/behaviour/tree_instance.h"
#include "tests/platform/core/alloc/counting_allocator.h"

namespace fv::platform::behaviour {
namespace {

// Answers Success and Running in turn.
class Toggle : public ActionTask {
 public:
  // The count goes up before the test, so the first call answers Running and the second Success.
  // The same count drives both ratings below: after 4 calls the priority is 1 and the utility 4,
  // so the selectors' orders keep changing.
  TaskStatus OnUpdate() override { return (++m_Calls % 2) ? TaskStatus::Running : TaskStatus::Success; }
  void OnLateUpdate() override { ++m_Late; }
  float GetPriority() override { return static_cast<float>(m_Calls % 3); }
  float GetUtility() override { return static_cast<float>(m_Calls % 5); }

 private:
  int m_Calls = 0;
  int m_Late = 0;
};

class Yes : public ConditionalTask {};
class No : public ConditionalTask {
 public:
  TaskStatus OnUpdate() override { return TaskStatus::Failure; }
};

TEST(BehaviourAllocation, SteadyTicksAllocateNothing) {
  TaskTypes::Register<Toggle>("Toggle");
  TaskTypes::Register<Yes>("Yes");
  TaskTypes::Register<No>("No");
  // No fails on every pass, so the root goes on to the second branch, while the abort types leave
  // conditionals to be watched there.
  const std::string json = R"({"root": {"type": "Selector", "children": [
    {"type": "Sequence", "fields": {"abortType": "LowerPriority"}, "children": [{"type": "No"}, {"type": "Toggle"}]},
    {"type": "Sequence", "fields": {"abortType": "Both"}, "children": [
      {"type": "Yes"},
      {"type": "PrioritySelector", "children": [{"type": "Toggle"}, {"type": "Toggle"}]},
      {"type": "UtilitySelector", "children": [{"type": "Toggle"}, {"type": "Toggle"}, {"type": "Toggle"}]},
      {"type": "Inverter", "children": [{"type": "Toggle"}]}
    ]}
  ]}})";
  std::string error;
  auto asset = TreeAsset::ParseText(json, error);
  ASSERT_TRUE(asset) << error;
  TreeInstance tree(asset->Instantiate(error), nullptr);
  int completions = 0;
  // Restarting from inside the callback keeps the tree busy for the whole measurement; without it
  // the later ticks would meet a completed tree.
  tree.onComplete = [&tree, &completions](TaskStatus) {
    ++completions;
    tree.Restart(false);
  };
  tree.Start();
  // These warm-up rounds let the containers reach their final size before the count is read.
  for (int i = 0; i < 50; ++i) {
    tree.Tick();
    tree.LateTick();
    tree.FixedTick();
  }
  const long before = test::AllocationCount();
  for (int i = 0; i < 2000; ++i) {
    tree.Tick();
    tree.LateTick();
    tree.FixedTick();
  }
  EXPECT_EQ(test::AllocationCount() - before, 0);
  // Guards against an empty pass: a tree that never completed or never watched a conditional could
  // also show zero allocations.
  EXPECT_GT(completions, 10);
  EXPECT_GT(tree.watchCount(), 0u);
}

}  // namespace
}  // namespace fv::platform::behaviour
