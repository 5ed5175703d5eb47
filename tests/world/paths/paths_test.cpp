/*
 * Exercises waypoint graphs and the searches over them, from single links and fields up to results
 * delivered through worker threads. Most tests build small graphs, and those that go through
 * SearchPath wait for the workers and then step the runtime, because callbacks run on a later
 * frame and not inside the call. Other tests call the snapshot and live searches directly and
 * compare them with a reference search or a plain shortest-path scan. The fixture's teardown
 * matters to all of them, since workers, queued events and live waypoints are shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "tests/world/paths/astar_reference_helpers.h"
#include "world/paths/astar.h"
#include "world/paths/event_processor.h"
#include "world/paths/path_util.h"
#include "world/paths/way_point.h"
#include "world/world_services.h"

namespace fv::pathfinding::test {
namespace {

using platform::Vector3;

std::shared_ptr<WayPoint> Node(float x, float y = 0.0f, float z = 0.0f) {
  return WayPoint::Create(Vector3(x, y, z));
}
// Links are directed, so a two-way connection takes one call from each end.
void Link(const std::shared_ptr<WayPoint>& a, const std::shared_ptr<WayPoint>& b) {
  a->AddNeighbour(b);
  b->AddNeighbour(a);
}

class Paths : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the capture and the runtime already exist when
  // echo is turned off.
  Paths() { platform::Console::SetEcho(false); }
  ~Paths() override {
    // The order matters: a worker still searching could queue a result after the drain or hold
    // nodes during the collection. This body also runs before the runtime and console members are
    // destroyed.
    Astar::WaitForWorkers();
    EventProcessor::Drain();
    WayPoint::Collect();  // the two-way links the test left
  }
  // Filled by the callbacks. Two counters instead of a flag let a test notice a result delivered
  // twice or not at all.
  struct Outcome {
    int successes = 0;
    int failures = 0;
    std::vector<Vector3> points;
  };
  // Starts a search; the outcome fills in once the workers are done and a frame ran.
  std::shared_ptr<Outcome> Search(const NodePtr& from, const NodePtr& to,
                                  float maxVertical = 1.0f) {
    // Both callbacks hold a share of the outcome, so it outlives this call even when the test
    // ignores the return value. The local Astar is gone before the result arrives, so delivery
    // cannot depend on it.
    auto out = std::make_shared<Outcome>();
    Astar astar;
    astar.SearchPath(
        from, to, maxVertical,
        [out](const std::vector<Vector3>& points) {
          ++out->successes;
          out->points = points;
        },
        [out] { ++out->failures; });
    return out;
  }
  // Waiting first makes the result ready, so a single frame is enough to run its callbacks.
  void Deliver() {
    Astar::WaitForWorkers();
    runtime.Step();
  }
  // Declared before the runtime and so destroyed after it, which keeps the capture in place for
  // the runtime's whole life.
  platform::ConsoleCapture console;
  platform::Runtime runtime;
};

TEST_F(Paths, WayPointLinks) {
  auto a = Node(0), b = Node(1), c = Node(2);
  a->AddNeighbour(b);  // one way
  a->BreakNeighbour(b);
  EXPECT_TRUE(a->next().empty());
  EXPECT_TRUE(b->next().empty());

  Link(a, b);
  Link(a, c);
  b->AddNeighbour(c);
  a->BreakNeighbour(b);  // two way: both ends
  EXPECT_EQ(a->next(), NodeList{c});
  EXPECT_EQ(b->next(), NodeList{c});

  Link(a, b);
  // At this point a links to c and b, b links to c and a, and c links to a. Clearing a must also
  // remove the links back from b and c, which leaves only b to c.
  a->ClearNeighbours();
  EXPECT_TRUE(a->next().empty());
  EXPECT_EQ(b->next(), NodeList{c});  // only the link back to a went
  EXPECT_TRUE(c->next().empty());

  // Insertion order is kept and a repeated link keeps its first place.
  a->AddNeighbour(c);
  a->AddNeighbour(b);
  a->AddNeighbour(c);
  EXPECT_EQ(a->next(), (NodeList{c, b}));
  // A null anywhere in the list rejects the whole call. The valid b before it must not be stored
  // either, so the old list stays as it was.
  EXPECT_THROW(a->SetNextNodes({b, nullptr}), std::invalid_argument);
  EXPECT_EQ(a->next(), (NodeList{c, b}));
}

TEST_F(Paths, WayPointFieldsAndText) {
  auto w = Node(1.5f, 2.0f, -3.0f);
  EXPECT_TRUE(w->Passable());
  EXPECT_FALSE(w->visited);
  // The text holds x and z only; the height of 2 does not appear.
  EXPECT_EQ(w->ToString(), "(1.5,-3)");
  w->set_building(true);
  EXPECT_FALSE(w->Passable());
  w->set_building(false);
  w->set_rect(true);
  EXPECT_FALSE(w->Passable());

  const std::uint64_t before = WayPoint::Generation();
  // A refused position changes nothing: the old value stays and the generation does not move, so
  // the failed write does not count as a change to the graph.
  EXPECT_FALSE(w->SetPosition(Vector3(std::nanf(""), 0, 0)));
  EXPECT_EQ(w->Position(), Vector3(1.5f, 2.0f, -3.0f));
  EXPECT_EQ(WayPoint::Generation(), before);
  EXPECT_TRUE(console.Contains("non-finite position"));
  EXPECT_TRUE(w->SetPosition(Vector3(0, 0, 0)));
  EXPECT_GT(WayPoint::Generation(), before);
}

TEST_F(Paths, PathSpeed) {
  struct Case {
    float length;
    float speed;
  };
  // The speed does not grow evenly with length: 5 units add 0.05 to the base of 1, while the sixth
  // unit alone adds 0.19.
  for (const Case c :
       {Case{0, 1.0f}, Case{5, 1.05f}, Case{6, 1.24f}, Case{12, 1.96f}, Case{20, 2.5f}}) {
    SCOPED_TRACE(c.length);
    const std::vector<Vector3> points{Vector3(0, 0, 0), Vector3(c.length, 0, 0)};
    EXPECT_FLOAT_EQ(PathUtil::GetPathLength(points), c.length);
    EXPECT_FLOAT_EQ(PathUtil::GetPathSpeed(points), c.speed);
  }
  EXPECT_EQ(PathUtil::GetPathLength({Vector3(3, 0, 0)}), 0.0f);
}

// The search's own edge cases, end to end through the worker and the queue.
TEST_F(Paths, SearchEdgeCases) {
  struct Case {
    const char* name;
    // Each build puts its nodes in the caller's vector, which keeps them alive until the result
    // has been checked.
    std::function<std::pair<NodePtr, NodePtr>(std::vector<std::shared_ptr<WayPoint>>&)> build;
    bool found;
    std::vector<Vector3> points;
  };
  auto n = [](std::vector<std::shared_ptr<WayPoint>>& keep, float x, float y = 0, float z = 0) {
    keep.push_back(Node(x, y, z));
    return keep.back();
  };
  const std::vector<Case> cases = {
      {"ties go to the earliest appended",
       [&](auto& k) {
         // Both a and b lie the same distance from the start and from the end, so cost and
         // estimate tie and only the order of the links decides.
         auto s = n(k, 0), a = n(k, 1, 0, 1), b = n(k, 1, 0, -1), e = n(k, 2);
         s->AddNeighbour(a), s->AddNeighbour(b), a->AddNeighbour(e), b->AddNeighbour(e);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       true,
       {Vector3(0, 0, 0), Vector3(1, 0, 1), Vector3(2, 0, 0)}},
      {"ties, the other order",
       [&](auto& k) {
         // The same four nodes with the first two links swapped; the route moves to the z = -1
         // side.
         auto s = n(k, 0), a = n(k, 1, 0, 1), b = n(k, 1, 0, -1), e = n(k, 2);
         s->AddNeighbour(b), s->AddNeighbour(a), a->AddNeighbour(e), b->AddNeighbour(e);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       true,
       {Vector3(0, 0, 0), Vector3(1, 0, -1), Vector3(2, 0, 0)}},
      {"a step of exactly the limit",
       [&](auto& k) {
         // The last step rises 1.0, equal to the default maxVertical in Search, so the limit
         // itself is allowed.
         auto s = n(k, 0), a = n(k, 1), e = n(k, 2, 1.0f);
         s->AddNeighbour(a), a->AddNeighbour(e);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       true,
       {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 1, 0)}},
      {"a step over the limit",
       [&](auto& k) {
         auto s = n(k, 0), a = n(k, 1), e = n(k, 2, 1.01f);
         s->AddNeighbour(a), a->AddNeighbour(e);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       false,
       {}},
      {"the start's neighbours skip the height test",
       [&](auto& k) {
         // The end is 5 up with a limit of 1, yet it is reached because it is linked straight from
         // the start.
         auto s = n(k, 0), e = n(k, 1, 5.0f);
         s->AddNeighbour(e);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       true,
       {Vector3(0, 0, 0), Vector3(1, 5, 0)}},
      {"a blocked first step",
       [&](auto& k) {
         // The first step ignores blocking as it does height, and the search goes on through the
         // blocked node to the end.
         auto s = n(k, 0), x = n(k, 1), e = n(k, 2);
         x->set_building(true);
         s->AddNeighbour(x), x->AddNeighbour(e);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       true,
       {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)}},
      {"a deeper blocked node",
       [&](auto& k) {
         // The same kind of block one link further on does stop the search.
         auto s = n(k, 0), a = n(k, 1), x = n(k, 2), e = n(k, 3);
         x->set_rect(true);
         s->AddNeighbour(a), a->AddNeighbour(x), x->AddNeighbour(e);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       false,
       {}},
      {"a blocked end next to the start",
       [&](auto& k) {
         auto s = n(k, 0), e = n(k, 1);
         e->set_building(true);
         s->AddNeighbour(e);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       true,
       {Vector3(0, 0, 0), Vector3(1, 0, 0)}},
      {"a blocked end further on",
       [&](auto& k) {
         // Being the target gives no exemption: a blocked end counts as reachable only when it is
         // the start's own neighbour.
         auto s = n(k, 0), a = n(k, 1), e = n(k, 2);
         e->set_building(true);
         s->AddNeighbour(a), a->AddNeighbour(e);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       false,
       {}},
      {"start is end",
       [&](auto& k) {
         // Standing on the end is not enough, and going out to a and back does not count as
         // arriving.
         auto s = n(k, 0), a = n(k, 1);
         Link(s, a);
         return std::pair<NodePtr, NodePtr>(s, s);
       },
       false,
       {}},
      {"start is end with a self-link",
       [&](auto& k) {
         // The self-link makes the start its own neighbour, so the end is reached over a link and
         // the path lists the same point twice.
         auto s = n(k, 0);
         s->AddNeighbour(s);
         return std::pair<NodePtr, NodePtr>(s, s);
       },
       true,
       {Vector3(0, 0, 0), Vector3(0, 0, 0)}},
      {"no way",
       [&](auto& k) {
         // The only link runs from the end to the start, and links are not followed backwards.
         auto s = n(k, 0), e = n(k, 1);
         e->AddNeighbour(s);
         return std::pair<NodePtr, NodePtr>(s, e);
       },
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<WayPoint>> keep;
    auto [from, to] = c.build(keep);
    auto out = Search(from, to);
    EXPECT_EQ(out->successes + out->failures, 0) << "delivered inside SearchPath";
    Deliver();
    EXPECT_EQ(out->successes, c.found ? 1 : 0);
    EXPECT_EQ(out->failures, c.found ? 0 : 1);
    EXPECT_EQ(out->points, c.points);
  }
}

TEST_F(Paths, MissingNodesAreArgumentErrors) {
  auto a = Node(0);
  Astar astar;
  const std::size_t pending = Astar::PendingCount();
  // These calls pass no failure callback, so the exception is the only report. The unchanged
  // pending count shows that nothing was queued before the throw.
  EXPECT_THROW(astar.SearchPath(nullptr, a, 1, [](const auto&) {}), std::invalid_argument);
  EXPECT_THROW(astar.SearchPath(a, nullptr, 1, [](const auto&) {}), std::invalid_argument);
  EXPECT_EQ(Astar::PendingCount(), pending);
}

TEST_F(Paths, FailingCallbackIsLoggedAndTheNextStillRuns) {
  auto a = Node(0), b = Node(1);
  Link(a, b);
  Astar astar;
  int second = 0;
  // The exception is thrown during the frame's delivery, not here. It must be caught for each
  // callback, or the second search's result would be lost.
  astar.SearchPath(a, b, 1, [](const auto&) { throw std::runtime_error("callback broke"); });
  astar.SearchPath(a, b, 1, [&](const auto& points) { second = static_cast<int>(points.size()); });
  Deliver();
  EXPECT_EQ(second, 2);
  bool logged = false;
  for (const auto& line : console.Lines())
    logged |= line.type == platform::LogType::Log && line.message == "callback broke";
  EXPECT_TRUE(logged);
}

// A result never reaches its callbacks in the frame that asked, however fast the worker:
// found (worker pool), unreachable and script-free failures alike wait for the next frame,
// so on the virtual clock every search lands at the same frame on every run.
TEST_F(Paths, ResultsArriveInTheFrameAfterTheSearch) {
  auto a = Node(0), b = Node(1), far = Node(9);
  Link(a, b);
  const struct {
    const char* name;
    NodePtr to;
    int successes, failures;
  } rows[] = {{"found", b, 1, 0}, {"unreachable", far, 0, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto out = Search(a, row.to);
    // With the worker finished, a count of zero below comes from the frame rule and not from a
    // slow search.
    Astar::WaitForWorkers();
    EventProcessor::Drain();  // a drain in the asking frame delivers nothing
    EventProcessor::Drain();
    EXPECT_EQ(out->successes + out->failures, 0);
    runtime.Step();
    EXPECT_EQ(out->successes, row.successes);
    EXPECT_EQ(out->failures, row.failures);
  }
}

TEST_F(Paths, QueueKeepsOrderAndDefersWhatADrainQueues) {
  std::vector<int> ran;
  EventProcessor::QueueEvent([&] {
    ran.push_back(1);
    // Queued while a drain is running, so it waits for the next one. Running it in the same drain
    // would let an event that requeues itself hold the frame forever.
    EventProcessor::QueueEvent([&] { ran.push_back(3); });
  });
  EventProcessor::QueueEvent([&] { ran.push_back(2); });
  EventProcessor::Drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EventProcessor::Drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(Paths, SnapshotIsReusedUntilAWrite) {
  auto a = Node(0), b = Node(1), c = Node(2);
  Link(a, b);
  Link(b, c);
  Search(a, c);
  auto first = Astar::LastSnapshot();
  // The snapshot taken from a already contains b and c, so another start inside it needs no new
  // build.
  Search(b, c);  // inside the same snapshot
  EXPECT_EQ(Astar::LastSnapshot(), first);
  // Any such write makes the snapshot stale. Were the old one reused, the search would still see c
  // as open and succeed; c is two links from a, so its block counts.
  c->set_rect(true);
  auto out = Search(a, c);
  EXPECT_NE(Astar::LastSnapshot(), first);
  Deliver();
  EXPECT_EQ(out->failures, 1);
}

// The heap form against the literal list form, on both the snapshot and the live graph.
TEST_F(Paths, HeapSearchMatchesTheLiteralForm) {
  // A fixed seed repeats the same generator sequence on each run, so a failing round number can be
  // reproduced.
  std::mt19937 rng(20261231);
  int found = 0;
  for (int round = 0; round < 2000; ++round) {
    RandomGraph g = MakeRandomGraph(rng);
    SCOPED_TRACE(round);
    const RefGraph ref = FromWayPoints(g.nodes);
    const Vector3 targetPos = g.nodes[g.end]->Position();
    // The expected result comes from a separate copy of the graph, taken before the searches under
    // test run.
    const SearchResult expected = ReferenceSearch(ref, g.start, g.end, targetPos, g.maxVertical);
    auto snap = GraphSnapshot::Build(*g.nodes[g.start], WayPoint::Generation());
    ASSERT_TRUE(snap);
    const SearchResult heap =
        SearchSnapshot(*snap, static_cast<std::uint32_t>(snap->Find(g.nodes[g.start].get())),
                       snap->Find(g.nodes[g.end].get()), targetPos, g.maxVertical);
    ASSERT_TRUE(SameBits(heap, expected));
    ASSERT_TRUE(SameBits(SearchLive(g.nodes[g.start], g.nodes[g.end], g.maxVertical), expected));
    found += expected.found ? 1 : 0;
    // Two-way links would otherwise keep each round's nodes alive after the graph goes out of
    // scope.
    for (auto& w : g.nodes) w->ClearNeighbours();
  }
  // Both outcomes are well represented.
  EXPECT_GT(found, 300);
  EXPECT_LT(found, 1700);
}

// With links in every direction the Manhattan estimate can overshoot and miss the
// shortest path; the Euclidean one never does (checked against a plain shortest-path scan).
TEST_F(Paths, EuclideanEstimateFindsShortestPaths) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(0, 50);
  int longerWithManhattan = 0;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::shared_ptr<WayPoint>> nodes;
    for (int i = 0; i < 60; ++i) nodes.push_back(WayPoint::Create({coord(rng), 0, coord(rng)}));
    std::uniform_int_distribution<std::size_t> pick(0, nodes.size() - 1);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      for (int k = 0; k < 3; ++k) {
        // A node may draw itself, which is skipped, or the same partner twice, which adds nothing
        // because a repeated link is ignored.
        const std::size_t j = pick(rng);
        if (j == i) continue;
        nodes[i]->AddNeighbour(nodes[j]);
        nodes[j]->AddNeighbour(nodes[i]);
      }
    }
    auto snap = GraphSnapshot::Build(*nodes[0], WayPoint::Generation());
    ASSERT_TRUE(snap);
    const std::size_t n = snap->Count();
    // 1e30 stands for not reached yet. The scan starts at index 0, the node the snapshot was built
    // from.
    std::vector<double> dist(n, 1e30);
    std::vector<char> done(n, 0);
    dist[0] = 0;
    for (std::size_t step = 0; step < n; ++step) {
      // n means no candidate yet. Each of the n steps finishes one node, so an unfinished one is
      // always left to pick.
      std::size_t u = n;
      for (std::size_t v = 0; v < n; ++v) {
        if (!done[v] && (u == n || dist[v] < dist[u])) u = v;
      }
      done[u] = 1;
      // The links of node u are the slice of links from linkBegin[u] up to, but not including,
      // linkBegin[u + 1].
      for (std::uint32_t k = snap->linkBegin[u]; k < snap->linkBegin[u + 1]; ++k) {
        const std::uint32_t v = snap->links[k];
        dist[v] =
            std::min(dist[v], dist[u] + Vector3::Distance(snap->position[u], snap->position[v]));
      }
    }
    const std::uint32_t target = static_cast<std::uint32_t>(n - 1);
    const Vector3 targetPos = snap->position[target];
    // The limit of 1e30 takes the height rule out, so only the estimate can make the two searches
    // differ.
    const SearchResult euclid =
        SearchSnapshot(*snap, 0, target, targetPos, 1e30f, Estimate::Euclidean);
    // The default estimate is Manhattan. A direct link across 3 by 4 units is 5 long but is
    // estimated at 7, which can push the best route behind a worse one.
    const SearchResult manhattan = SearchSnapshot(*snap, 0, target, targetPos, 1e30f);
    ASSERT_TRUE(euclid.found);
    EXPECT_NEAR(euclid.cost, dist[target], 1e-4 * dist[target]);
    // The margin hides rounding: for a shortest distance of 40, only a cost above 40.004 counts as
    // longer.
    if (manhattan.cost > dist[target] * (1 + 1e-4)) ++longerWithManhattan;
    for (auto& w : nodes) w->ClearNeighbours();
  }
  // At least one graph must tell the estimates apart, or the Euclidean check would prove little.
  EXPECT_GT(longerWithManhattan, 0);
}

TEST_F(Paths, DroppedTwoWayGridIsReclaimed) {
  runtime.Step();  // what earlier tests left
  const std::size_t before = WayPoint::LiveCount();
  std::shared_ptr<WayPoint> kept;
  {
    const int side = 100;
    std::vector<std::shared_ptr<WayPoint>> grid;
    for (int i = 0; i < side * side; ++i)
      grid.push_back(Node(static_cast<float>(i % side), 0, static_cast<float>(i / side)));
    for (int i = 0; i < side * side; ++i) {
      // Without this test the last node of a row, such as 99, would be linked to the first of the
      // next, 100.
      if (i % side + 1 < side) Link(grid[i], grid[i + 1]);
      if (i + side < side * side) Link(grid[i], grid[i + side]);
    }
    kept = Node(-1);
    Link(kept, grid[0]);
    // A node that links to itself must not count as held from outside.
    kept->AddNeighbour(kept);
  }
  // 100 by 100 grid nodes plus kept. The vector is gone, but nothing has been reclaimed.
  EXPECT_EQ(WayPoint::LiveCount(), before + 10001);
  runtime.Step();  // a held node keeps all it reaches
  EXPECT_EQ(WayPoint::LiveCount(), before + 10001);
  // This drops the last outside reference. The nodes still refer to each other, so it takes the
  // next frame's collection to free them.
  kept.reset();
  runtime.Step();
  EXPECT_EQ(WayPoint::LiveCount(), before);
}

TEST_F(Paths, ContentMayPlaceTheResultProcessor) {
  // Registration has to come first, as the factory looks the component up by name.
  RegisterWorldServices();
  std::string error;
  EXPECT_NE(platform::ComponentFactory::Create("Pathfinding.EventProcessor",
                                               nlohmann::json::object(), error),
            nullptr);
  // One unexpected field is enough to refuse the component: the result is null and the reason goes
  // into error.
  EXPECT_EQ(platform::ComponentFactory::Create("Pathfinding.EventProcessor", {{"speed", 1}}, error),
            nullptr);
  EXPECT_NE(error.find("no fields"), std::string::npos);
}

}  // namespace
}  // namespace fv::pathfinding::test
