/*
 * Runs many searches on worker threads while the test changes the graph, then repeats each on its
 * own snapshot with ReferenceSearch and compares the outcomes. Callbacks capture a Lua function,
 * so the tests also check that no script reference is left waiting for release. A second test
 * stops the workers with searches still queued and then searches without them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_delegate.h"
#include "tests/platform/lua/lua_test_fixture.h"
#include "tests/world/paths/astar_reference_helpers.h"
#include "world/paths/astar.h"
#include "world/paths/event_processor.h"

namespace fv::pathfinding::test {
namespace {

using platform::Vector3;

class PathsConcurrent : public platform::test::LuaTest {
 protected:
  PathsConcurrent() {
    for (int i = 0; i < kSide * kSide; ++i) {
      // Node i stands at x = i % 24 and z = i / 24, so node 50 is at (2, 0, 2).
      grid.push_back(WayPoint::Create(
          Vector3(static_cast<float>(i % kSide), 0, static_cast<float>(i / kSide))));
    }
    for (int i = 0; i < kSide * kSide; ++i) {
      // The last column gets no link to the right; otherwise node 23 would join node 24, the start
      // of the next row.
      if (i % kSide + 1 < kSide) Link(i, i + 1);
      if (i + kSide < kSide * kSide) Link(i, i + kSide);
    }
    Run("hits = 0; function onResult(i) hits = hits + 1 end");
    onResult = *env.GetGlobal<platform::Action<int>>("onResult");
  }
  void Link(int a, int b) {
    grid[a]->AddNeighbour(grid[b]);
    grid[b]->AddNeighbour(grid[a]);
  }
  static constexpr int kSide = 24;
  platform::Runtime runtime;
  std::vector<std::shared_ptr<WayPoint>> grid;
  platform::Action<int> onResult;
};

// One search with the inputs needed to repeat it later; got stays empty until one of its callbacks
// has run.
struct Issued {
  std::shared_ptr<const GraphSnapshot> snapshot;
  std::uint32_t start = 0;
  std::int64_t target = -1;
  Vector3 targetPos;
  float maxVertical = 1.0f;
  std::optional<SearchResult> got;
};

TEST_F(PathsConcurrent, SearchesInFlightWhileTheGraphChanges) {
  constexpr int kSearches = 200;
  std::mt19937 rng(35);
  std::uniform_int_distribution<int> pick(0, kSide * kSide - 1);
  std::uniform_int_distribution<int> what(0, 3);
  // The callbacks keep references to these slots, so the vector gets its full size here and must
  // not grow afterwards.
  std::vector<Issued> issued(kSearches);
  for (int i = 0; i < kSearches; ++i) {
    const auto& from = grid[static_cast<std::size_t>(pick(rng))];
    const auto& to = grid[static_cast<std::size_t>(pick(rng))];
    Astar astar;
    Issued& slot = issued[static_cast<std::size_t>(i)];
    slot.maxVertical = 0.5f;
    astar.SearchPath(
        from, to, slot.maxVertical,
        [&slot, i, fn = onResult](const std::vector<Vector3>& points) {
          // The callback delivers points but no cost, so the cost is a filler and is left out of
          // the comparison below.
          slot.got = SearchResult{true, points, 0.0f};
          fn(i);
        },
        [&slot, i, fn = onResult] {
          slot.got = SearchResult{};
          fn(i);
        });
    // Snapshot, indices and target position have to be taken before the change below, which may
    // move the target or cut its links.
    slot.snapshot = Astar::LastSnapshot();
    ASSERT_TRUE(slot.snapshot);
    slot.start = static_cast<std::uint32_t>(slot.snapshot->Find(from.get()));
    slot.target = slot.snapshot->Find(to.get());
    slot.targetPos = to->Position();
    // The scripts change the graph while searches run.
    auto& node = grid[static_cast<std::size_t>(pick(rng))];
    switch (what(rng)) {
      case 0:
        node->ClearNeighbours();
        break;
      case 1:
        node->AddNeighbour(grid[static_cast<std::size_t>(pick(rng))]);
        break;
      case 2:
        // One raise of 0.5 equals the height limit and can still be climbed from a level
        // neighbour; a second makes the step 1.0 and blocks it.
        node->SetPosition(node->Position() + Vector3(0, 0.5f, 0));
        break;
      default:
        node->set_building(!node->building());
        break;
    }
    // No wait comes first, so this step may deliver some results while other searches are still
    // running.
    if (i % 25 == 0) runtime.Step();
    if (i == 100) {
      // The processor goes mid-flight; what it had not run waits for the next one.
      platform::Object::DestroyImmediate(&EventProcessor::Instance()->sceneObject());
      runtime.Step();
    }
  }
  Astar::WaitForWorkers();
  runtime.Step();
  runtime.Step();
  // Each search must call back exactly once, whether it succeeded or failed, including those
  // pending when the processor was destroyed.
  EXPECT_EQ(env.GetGlobal<int>("hits").value_or(-1), kSearches);
  for (int i = 0; i < kSearches; ++i) {
    SCOPED_TRACE(i);
    const Issued& s = issued[static_cast<std::size_t>(i)];
    ASSERT_TRUE(s.got);
    const SearchResult expected =
        ReferenceSearch(FromSnapshot(*s.snapshot), s.start, s.target, s.targetPos, s.maxVertical);
    EXPECT_EQ(s.got->found, expected.found);
    EXPECT_EQ(s.got->points, expected.points);
  }
  EXPECT_EQ(Astar::PendingCount(), 0u);
  EXPECT_EQ(env.PendingReleases(), 0u);  // no script reference was dropped on a worker
  for (auto& w : grid) w->ClearNeighbours();
}

TEST_F(PathsConcurrent, ExitWithSearchesQueued) {
  for (int i = 0; i < 200; ++i) {
    Astar astar;
    astar.SearchPath(grid.front(), grid.back(), 1.0f, [fn = onResult](const auto&) { fn(1); });
  }
  // Many of the 200 searches may still be queued at this point, and none may count as pending once
  // the call returns.
  Astar::StopWorkers();
  EXPECT_EQ(Astar::PendingCount(), 0u);
  runtime.Step();
  EXPECT_EQ(env.PendingReleases(), 0u);
  // Once stopped, a search runs on the caller's thread and still delivers later.
  Run("hits = 0");
  Astar astar;
  astar.SearchPath(grid.front(), grid[1], 1.0f, [fn = onResult](const auto&) { fn(1); });
  // Running on the caller's thread must not turn into calling back inside SearchPath: hits stays 0
  // until the next step.
  EXPECT_EQ(env.GetGlobal<int>("hits").value_or(-1), 0);
  runtime.Step();
  EXPECT_EQ(env.GetGlobal<int>("hits").value_or(-1), 1);
  for (auto& w : grid) w->ClearNeighbours();
}

}  // namespace
}  // namespace fv::pathfinding::test
