// The waypoint search against the Boost Graph Library's A* (the peer), one thread, on the
// same graphs and the same 1,000 seeded pairs:
//
//   BM_Search/<graph> (ours: the expansion over an immutable snapshot) and
//   BM_BoostAstar/<graph> (boost::astar_search over a compressed sparse row graph, its
//   maps made per search as in Boost's own examples, the goal reported by the visitor).
//   Graphs: 0, a 128 x 128 grid with 20 % of the cells blocked (links between open
//   neighbours, Manhattan estimate); 1, the same at 256 x 256; 2, 16,384 points in a square,
//   each linked both ways to its 4 nearest (Euclidean weights and estimate for both).
//   Every pair is checked first: same outcome, and the same cost (exact on the grids,
//   1e-4 relative on the geometric graph); "mismatches" counts the pairs that differ.
//
//   BM_SearchPathCall/<rebuilt>: Astar::SearchPath's main-thread part on a 128 x 128
//   waypoint grid, with the snapshot reused (0) and rebuilt because a waypoint changed (1).
//   BM_WayPointCollect: the frame's collection pass over the same grid, every node held,
//   against BM_MarkFloor, a plain mark of the same graph over its snapshot arrays.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "world/paths/astar.h"
#include "world/paths/path_search.h"
#include "world/paths/way_point.h"

namespace {

using fv::platform::Vector3;
using namespace fv::pathfinding;

constexpr int kPairs = 1000;
// Far above any height in these graphs, whose nodes all have y = 0, so the limit never decides a
// search.
constexpr float kNoHeightLimit = 1e30f;

struct EdgeWeight {
  float w = 0;
};
using BoostGraph =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, EdgeWeight>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

// One graph held in both forms, with its query pairs and the results of Check. A node has the same
// index in snap and in boost, so a pair can be handed to either searcher unchanged.
struct Bench {
  GraphSnapshot snap;
  BoostGraph boost;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  Estimate estimate = Estimate::Manhattan;
  int mismatches = 0;
  int found = 0;
  double oursExpanded = 0;  // per search
  double boostExpanded = 0;
};

// Serves the Boost side; our search receives the Estimate value itself and must arrive at the same
// numbers for the comparison to hold.
float EstimateOf(Estimate e, const Vector3& a, const Vector3& b) {
  return e == Estimate::Euclidean ? Vector3::Distance(a, b) : ManhattanDistance(a, b);
}

// Both searchers read the same positions and the same links, in the same order.
void Finish(Bench& b, const std::vector<std::vector<std::uint32_t>>& adj, std::mt19937& rng,
            const std::vector<std::uint32_t>& endpoints) {
  // Expects snap.position to be filled already with one entry per row of adj, since link lengths
  // are computed from it.
  const auto n = static_cast<std::uint32_t>(adj.size());
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  std::vector<EdgeWeight> weights;
  // linkBegin ends up with n + 1 offsets into links. Rows of 2, 0 and 3 links give 0, 2, 2, 5:
  // node 1 has an empty range, and node 2 owns links 2 to 4.
  b.snap.linkBegin.clear();
  for (std::uint32_t u = 0; u < n; ++u) {
    b.snap.linkBegin.push_back(static_cast<std::uint32_t>(b.snap.links.size()));
    for (std::uint32_t v : adj[u]) {
      b.snap.links.push_back(v);
      b.snap.length.push_back(Vector3::Distance(b.snap.position[u], b.snap.position[v]));
      // Edges come out in ascending order of source node, which the edges_are_sorted constructor
      // used below requires. Changing the order of the outer loop would break the Boost graph.
      edges.emplace_back(u, v);
      weights.push_back({b.snap.length.back()});
    }
  }
  // The closing offset lets readers use linkBegin[u + 1] for the last node too.
  b.snap.linkBegin.push_back(static_cast<std::uint32_t>(b.snap.links.size()));
  b.boost = BoostGraph(boost::edges_are_sorted, edges.begin(), edges.end(), weights.begin(), n);
  std::uniform_int_distribution<std::size_t> pick(0, endpoints.size() - 1);
  // Draws until there are kPairs pairs with different ends; a pair may occur more than once.
  // endpoints must hold at least two distinct nodes, or the loop cannot finish.
  while (b.pairs.size() < kPairs) {
    const std::uint32_t s = endpoints[pick(rng)];
    const std::uint32_t t = endpoints[pick(rng)];
    if (s != t) b.pairs.emplace_back(s, t);
  }
}

// Cell i lies at x = i % side, z = i / side: with side 128, cell 300 is x = 44, z = 2.
Bench MakeGrid(int side) {
  Bench b;
  std::mt19937 rng(static_cast<std::uint32_t>(side) * 7919u);
  std::bernoulli_distribution blocked(0.2);
  const int n = side * side;
  std::vector<std::uint8_t> open(static_cast<std::size_t>(n));
  std::vector<std::uint32_t> endpoints;
  for (int i = 0; i < n; ++i) {
    open[static_cast<std::size_t>(i)] = blocked(rng) ? 0 : 1;
    b.snap.position.push_back({static_cast<float>(i % side), 0, static_cast<float>(i / side)});
    // A blocked cell keeps its node, so node index and cell number stay equal. It gets no links
    // and is not offered as an endpoint.
    b.snap.passable.push_back(open[static_cast<std::size_t>(i)]);
    if (open[static_cast<std::size_t>(i)]) endpoints.push_back(static_cast<std::uint32_t>(i));
  }
  std::vector<std::vector<std::uint32_t>> adj(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (!open[static_cast<std::size_t>(i)]) continue;
    const int x = i % side;
    const int z = i / side;
    const int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : around) {
      const int nx = x + d[0];
      const int nz = z + d[1];
      if (nx < 0 || nz < 0 || nx >= side || nz >= side) continue;
      const int j = nz * side + nx;
      // Only the link from i to j is added here; the reverse one is added when the outer loop
      // reaches j, so open neighbours end up linked both ways.
      if (open[static_cast<std::size_t>(j)])
        adj[static_cast<std::size_t>(i)].push_back(static_cast<std::uint32_t>(j));
    }
  }
  Finish(b, adj, rng, endpoints);
  return b;
}

Bench MakeGeometric(int count) {
  Bench b;
  b.estimate = Estimate::Euclidean;
  std::mt19937 rng(16384);
  const float extent = 128;
  std::uniform_real_distribution<float> coord(0, extent);
  for (int i = 0; i < count; ++i) {
    b.snap.position.push_back({coord(rng), 0, coord(rng)});
    b.snap.passable.push_back(1);
  }
  // Buckets of about four points; the 4 nearest are found by widening rings of buckets.
  const int cells = static_cast<int>(std::sqrt(static_cast<double>(count) / 4));
  // For 16,384 points this gives 64 x 64 buckets, each 2 units wide.
  const float cell = extent / static_cast<float>(cells);
  std::vector<std::vector<std::uint32_t>> bucket(static_cast<std::size_t>(cells * cells));
  // The clamp keeps a coordinate that lands on the upper edge inside the table: 128 / 2 is 64,
  // which becomes bucket 63.
  auto cellOf = [&](float v) { return std::min(cells - 1, static_cast<int>(v / cell)); };
  for (int i = 0; i < count; ++i) {
    const Vector3& p = b.snap.position[static_cast<std::size_t>(i)];
    bucket[static_cast<std::size_t>(cellOf(p.z) * cells + cellOf(p.x))].push_back(
        static_cast<std::uint32_t>(i));
  }
  std::vector<std::vector<std::uint32_t>> adj(static_cast<std::size_t>(count));
  std::vector<std::pair<float, std::uint32_t>> cand;
  for (int i = 0; i < count; ++i) {
    const Vector3& p = b.snap.position[static_cast<std::size_t>(i)];
    const int cx = cellOf(p.x);
    const int cz = cellOf(p.z);
    cand.clear();
    for (int r = 0;; ++r) {
      for (int z = cz - r; z <= cz + r; ++z) {
        for (int x = cx - r; x <= cx + r; ++x) {
          // Visits only the rim of the square. The inner buckets were read at smaller r, and
          // reading them again would list the same point twice among the candidates.
          if (std::max(std::abs(x - cx), std::abs(z - cz)) != r) continue;
          if (x < 0 || z < 0 || x >= cells || z >= cells) continue;
          for (std::uint32_t j : bucket[static_cast<std::size_t>(z * cells + x)]) {
            if (j != static_cast<std::uint32_t>(i))
              cand.emplace_back(Vector3::Distance(p, b.snap.position[j]), j);
          }
        }
      }
      // Points beyond ring r are at least r cells away.
      if (cand.size() >= 4) {
        // Pairs compare by distance first and then by index, so equally distant points are chosen
        // in a repeatable way.
        std::partial_sort(cand.begin(), cand.begin() + 4, cand.end());
        // With buckets 2 units wide, a fourth candidate at 1.7 does not end the search at r = 0,
        // where the bound is 0, but does at r = 1, where unread points are at least 2 away.
        if (cand[3].first <= static_cast<float>(r) * cell) break;
      }
      // By this point the rings have covered the whole table, so a graph with fewer than four
      // other points still ends the loop.
      if (r > cells) break;
    }
    // Needed for the exit above, which can leave fewer than four candidates and those unsorted;
    // the min keeps the range inside cand.
    std::partial_sort(
        cand.begin(),
        cand.begin() + std::min<std::ptrdiff_t>(4, static_cast<std::ptrdiff_t>(cand.size())),
        cand.end());
    for (std::size_t k = 0; k < std::min<std::size_t>(4, cand.size()); ++k) {
      const std::uint32_t j = cand[k].second;
      auto& a = adj[static_cast<std::size_t>(i)];
      auto& c = adj[j];
      // When i and j pick each other, the link would be added twice without these lookups. Because
      // links go both ways, a point chosen by many others ends up with more than 4.
      if (std::find(a.begin(), a.end(), j) == a.end()) a.push_back(j);
      if (std::find(c.begin(), c.end(), static_cast<std::uint32_t>(i)) == c.end())
        c.push_back(static_cast<std::uint32_t>(i));
    }
  }
  std::vector<std::uint32_t> endpoints(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    endpoints[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
  Finish(b, adj, rng, endpoints);
  return b;
}

// astar_search has no early exit of its own, so the visitor throws this to stop it at the goal and
// RunBoost catches it.
struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
 public:
  // Boost passes visitors by value, so the count is kept behind a pointer; a plain member would be
  // lost with the copy.
  GoalVisitor(Vertex goal, std::uint32_t* examined) : m_Goal(goal), m_Examined(examined) {}
  // Called when a vertex leaves the queue, at which point its distance is settled for these
  // estimates. The goal itself is included in the count.
  void examine_vertex(Vertex u, const BoostGraph&) const {
    ++*m_Examined;
    if (u == m_Goal) throw FoundGoal{};
  }

 private:
  Vertex m_Goal;
  std::uint32_t* m_Examined;
};

class BoostEstimate : public boost::astar_heuristic<BoostGraph, float> {
 public:
  // Keeps a pointer to the Bench, which must outlive the search, but copies the goal's position.
  BoostEstimate(const Bench& b, Vertex goal) : m_B(&b), m_Goal(b.snap.position[goal]) {}
  float operator()(Vertex u) const {
    return EstimateOf(m_B->estimate, m_B->snap.position[u], m_Goal);
  }

 private:
  const Bench* m_B;
  Vector3 m_Goal;
};

struct Outcome {
  bool found = false;
  float cost = 0;
  std::uint32_t expanded = 0;
};

Outcome RunBoost(const Bench& b, std::uint32_t s, std::uint32_t t) {
  const std::size_t n = boost::num_vertices(b.boost);
  // Both maps are allocated and filled anew for each search, so their cost, which grows with the
  // whole graph and not with the path, is part of the timed figure.
  std::vector<Vertex> pred(n);
  std::vector<float> dist(n);
  const auto index = boost::get(boost::vertex_index, b.boost);
  std::uint32_t examined = 0;
  try {
    boost::astar_search(
        b.boost, s, BoostEstimate(b, t),
        boost::predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
            .distance_map(boost::make_iterator_property_map(dist.begin(), index))
            .weight_map(boost::get(&EdgeWeight::w, b.boost))
            .visitor(GoalVisitor(t, &examined)));
  } catch (const FoundGoal&) {
    // The maps live outside the try block, so dist[t] is still readable after the throw has
    // unwound the search.
    return {true, dist[t], examined};
  }
  // A normal return means the queue ran empty without meeting t, so there is no path. The cost is
  // then 0, and Check compares costs in this case too.
  return {false, 0, examined};
}

Outcome RunOurs(const Bench& b, std::uint32_t s, std::uint32_t t) {
  const SearchResult r =
      SearchSnapshot(b.snap, s, t, b.snap.position[t], kNoHeightLimit, b.estimate);
  return {r.found, r.cost, r.expanded};
}

void Check(Bench& b) {
  for (const auto& [s, t] : b.pairs) {
    const Outcome ours = RunOurs(b, s, t);
    const Outcome peer = RunBoost(b, s, t);
    b.found += ours.found ? 1 : 0;
    // Dividing each term by kPairs makes the running sum end as the average per search.
    b.oursExpanded += static_cast<double>(ours.expanded) / kPairs;
    b.boostExpanded += static_cast<double>(peer.expanded) / kPairs;
    // Grid links are all 1 long, so costs are whole numbers that floats hold exactly and no slack
    // is needed. Euclidean sums round: a cost of 50 allows a difference of 0.005, and costs below
    // 1 allow 0.0001.
    const float tolerance =
        b.estimate == Estimate::Euclidean ? 1e-4f * std::max(1.0f, peer.cost) : 0.0f;
    if (ours.found != peer.found || std::fabs(ours.cost - peer.cost) > tolerance) ++b.mismatches;
  }
}

// Builds and checks a graph on first use and keeps it for the rest of the process, so the search
// and Boost rows share one Bench. which must be 0, 1 or 2, as in kGraphNames.
Bench& Graph(int which) {
  static std::unique_ptr<Bench> made[3];
  if (!made[which]) {
    made[which] = std::make_unique<Bench>(which == 0   ? MakeGrid(128)
                                          : which == 1 ? MakeGrid(256)
                                                       : MakeGeometric(16384));
    Check(*made[which]);
  }
  return *made[which];
}

const char* kGraphNames[] = {"grid 128x128", "grid 256x256", "geometric 16k"};

// kOurs only selects which average from Check is reported; it has to agree with Run.
template <Outcome (*Run)(const Bench&, std::uint32_t, std::uint32_t), bool kOurs>
void BM_Pairs(benchmark::State& state) {
  fv::platform::Console::SetEcho(false);
  Bench& b = Graph(static_cast<int>(state.range(0)));
  std::vector<double> micros;
  std::size_t i = 0;
  for (auto _ : state) {
    // Walks the pairs in order and wraps around, so a run with fewer iterations than pairs
    // measures just the first ones.
    const auto& [s, t] = b.pairs[i++ % b.pairs.size()];
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Run(b, s, t));
    // The clock is read before push_back stores the sample, so the median leaves out the vector's
    // growth, while the time the library reports includes it.
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
            .count());
  }
  // Only the middle element has to be in place, so a full sort is not needed. With an even number
  // of samples this takes the upper of the two middle ones: index 2 of 4.
  std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2),
                   micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["mismatches"] = b.mismatches;
  state.counters["found"] = b.found;
  state.counters["expanded"] = kOurs ? b.oursExpanded : b.boostExpanded;
  state.SetLabel(kGraphNames[state.range(0)]);
}

void BM_Search(benchmark::State& state) {
  BM_Pairs<&RunOurs, true>(state);
}
void BM_BoostAstar(benchmark::State& state) {
  BM_Pairs<&RunBoost, false>(state);
}

// A held 128 x 128 waypoint grid, every link two-way.
struct WayPointGrid {
  static constexpr int kSide = 128;
  WayPointGrid() {
    fv::platform::Console::SetEcho(false);
    for (int i = 0; i < kSide * kSide; ++i) {
      nodes.push_back(
          WayPoint::Create({static_cast<float>(i % kSide), 0, static_cast<float>(i / kSide)}));
    }
    for (int i = 0; i < kSide * kSide; ++i) {
      // Linking just to the next cell in x and in z reaches every adjacent pair once: 2 x 127 x
      // 128 = 32,512 pairs, or 65,024 one-way links.
      if (i % kSide + 1 < kSide) Link(i, i + 1);
      if (i + kSide < kSide * kSide) Link(i, i + kSide);
    }
  }
  ~WayPointGrid() {
    // Runs before the nodes member is destroyed, so the links are cut while every node is still
    // held.
    for (auto& n : nodes) n->ClearNeighbours();
  }
  void Link(int a, int b) {
    nodes[static_cast<std::size_t>(a)]->AddNeighbour(nodes[static_cast<std::size_t>(b)]);
    nodes[static_cast<std::size_t>(b)]->AddNeighbour(nodes[static_cast<std::size_t>(a)]);
  }
  std::vector<std::shared_ptr<WayPoint>> nodes;
};

void BM_SearchPathCall(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the grid and the Astar.
  fv::platform::Runtime runtime;
  WayPointGrid grid;
  Astar astar;
  const bool rebuilt = state.range(0) != 0;
  int delivered = 0;
  // Captures delivered by reference, so the callbacks have to run before this function returns;
  // the Step in each iteration comes before that.
  auto success = [&](const std::vector<Vector3>&) { ++delivered; };
  const NodePtr start = grid.nodes.front();
  // Cell 389, at x = 5 and z = 3: eight links from the start corner, so the path is short whatever
  // the size of the grid.
  const NodePtr end = grid.nodes[static_cast<std::size_t>(WayPointGrid::kSide * 3 + 5)];
  WayPoint& far = *grid.nodes.back();
  for (auto _ : state) {
    state.PauseTiming();
    // Flipping the flag, not setting it to a fixed value, makes every iteration a real change. The
    // node is the far corner, away from the short path.
    if (rebuilt) far.set_building(!far.building());
    state.ResumeTiming();
    astar.SearchPath(start, end, 1, success);
    state.PauseTiming();
    // The workers must be done before Step runs, and both happen before the next call, so searches
    // from different iterations do not overlap. The timer is stopped, leaving only SearchPath
    // itself in the figure.
    Astar::WaitForWorkers();
    runtime.Step();
    state.ResumeTiming();
  }
  state.counters["delivered"] = delivered;
  state.counters["nodes"] =
      static_cast<double>(Astar::LastSnapshot() ? Astar::LastSnapshot()->Count() : 0);
  state.SetLabel(rebuilt ? "snapshot rebuilt" : "snapshot reused");
}

void BM_WayPointCollect(benchmark::State& state) {
  WayPointGrid grid;
  std::size_t freed = 0;
  // freed adds up over all iterations, while live is read once after the loop, with the grid still
  // held.
  for (auto _ : state) freed += WayPoint::Collect();
  state.counters["freed"] = static_cast<double>(freed);
  state.counters["live"] = static_cast<double>(WayPoint::LiveCount());
}

// The floor of any collection: one mark of every node reachable from the held ones, over
// compact arrays.
void BM_MarkFloor(benchmark::State& state) {
  WayPointGrid grid;
  // Built once ahead of the loop, so only the marking is timed. The grid is connected, which lets
  // a single starting node stand for all of it.
  const auto snap = GraphSnapshot::Build(*grid.nodes.front(), WayPoint::Generation());
  std::vector<std::uint8_t> mark(snap->Count());
  std::vector<std::uint32_t> stack;
  for (auto _ : state) {
    std::fill(mark.begin(), mark.end(), 0);
    // Every node is a root because every one is held. On this connected grid root 0 marks
    // everything and the other roots cost one test each.
    for (std::uint32_t root = 0; root < snap->Count(); ++root) {
      if (mark[root]) continue;
      mark[root] = 1;
      stack.push_back(root);
      while (!stack.empty()) {
        const std::uint32_t u = stack.back();
        stack.pop_back();
        for (std::uint32_t k = snap->linkBegin[u]; k < snap->linkBegin[u + 1]; ++k) {
          const std::uint32_t v = snap->links[k];
          // Marking on push and not on pop means a node enters the stack at most once per pass,
          // even when several neighbours link to it.
          if (!mark[v]) mark[v] = 1, stack.push_back(v);
        }
      }
    }
    benchmark::DoNotOptimize(mark.data());
  }
  state.counters["live"] = static_cast<double>(snap->Count());
}

// The arguments 0 to 2 are the graph numbers Graph takes. Whichever row first asks for a graph
// also builds and checks it, before its timing loop starts.
BENCHMARK(BM_Search)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAstar)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchPathCall)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WayPointCollect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
