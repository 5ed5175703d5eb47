/*
 * Runs a plain A* over an index-based graph and builds random inputs for it. A RefGraph comes from
 * a flattened snapshot or straight from waypoints; either way a node is its index, and positions,
 * passability and links are looked up by it. ReferenceSearch keeps one state per reached node,
 * rescans the open list for the cheapest one and rebuilds the path through the previous pointers.
 * SameBits compares two results with no tolerance.
 */
#include "tests/world/paths/astar_reference_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

namespace fv::pathfinding::test {
namespace {

using platform::Vector3;

struct NodeState {
  std::uint32_t node = 0;
  float cost = 0.0f;
  NodeState* previous = nullptr;
  void SetPrevious(NodeState* p, const RefGraph& g) {
    if (p == nullptr) {
      cost = 0.0f;
      return;
    }
    // Keeping the same predecessor leaves the cost untouched.
    if (p == previous) return;
    previous = p;
    cost = p->cost + Vector3::Distance(g.pos[p->node], g.pos[node]);
  }
};

}  // namespace

RefGraph FromSnapshot(const GraphSnapshot& snap) {
  RefGraph g;
  g.pos = snap.position;
  g.passable.assign(snap.passable.begin(), snap.passable.end());
  for (std::size_t i = 0; i < snap.Count(); ++i) {
    // linkBegin holds one offset more than there are nodes, and node i owns the half-open range up
    // to the next offset: {0, 2, 3} gives node 0 links 0 and 1, and node 1 link 2.
    g.next.emplace_back(snap.links.begin() + snap.linkBegin[i],
                        snap.links.begin() + snap.linkBegin[i + 1]);
  }
  return g;
}

RefGraph FromWayPoints(const std::vector<std::shared_ptr<WayPoint>>& nodes) {
  RefGraph g;
  std::unordered_map<const INode*, std::uint32_t> index;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    index[nodes[i].get()] = static_cast<std::uint32_t>(i);
  for (const auto& w : nodes) {
    g.pos.push_back(w->Position());
    g.passable.push_back(w->Passable() ? 1 : 0);
    std::vector<std::uint32_t> next;
    // at() throws when a link leads to a node outside the given list, so the list must be closed
    // under NextNodes.
    for (const NodePtr& n : w->NextNodes()) next.push_back(index.at(n.get()));
    g.next.push_back(std::move(next));
  }
  return g;
}

SearchResult ReferenceSearch(const RefGraph& g, std::uint32_t start, std::int64_t target,
                             const Vector3& targetPos, float maxVerticalDist) {
  std::map<std::uint32_t, std::unique_ptr<NodeState>> nodeToState;
  std::vector<std::uint32_t> open;
  std::set<std::uint32_t> closed;
  auto f = [&](std::uint32_t n) {
    const Vector3& p = g.pos[n];
    // The estimate sums the axis distances: cost 2 at the origin with a target at (3, 0, 4) gives
    // 2 + 7 = 9, more than the straight 2 + 5, so the path found need not be the shortest.
    return nodeToState.at(n)->cost + (std::fabs(p.x - targetPos.x) + std::fabs(p.y - targetPos.y) +
                                      std::fabs(p.z - targetPos.z));
  };
  NodeState startState{start, 0.0f, nullptr};
  startState.SetPrevious(nullptr, g);
  // Direct links of the start enter the open list without the passability and height tests that
  // later links go through.
  for (std::uint32_t n : g.next[start]) {
    auto s = std::make_unique<NodeState>(NodeState{n, 0.0f, nullptr});
    s->SetPrevious(&startState, g);
    nodeToState[n] = std::move(s);
    open.push_back(n);
  }
  closed.insert(start);
  SearchResult result;
  for (;;) {
    if (open.empty()) return result;
    std::uint32_t best = open.front();
    for (std::uint32_t n : open) {
      if (f(n) < f(best)) best = n;
    }
    // The signed comparison lets a target of -1 match no node, so such a search runs until the
    // open list is empty.
    if (static_cast<std::int64_t>(best) == target) {
      NodeState* s = nodeToState.at(best).get();
      result.found = true;
      result.cost = s->cost;
      for (; s != nullptr; s = s->previous) result.points.push_back(g.pos[s->node]);
      std::reverse(result.points.begin(), result.points.end());
      return result;
    }
    closed.insert(best);
    NodeState* p = nodeToState.at(best).get();
    open.erase(std::find(open.begin(), open.end(), best));
    for (std::uint32_t n : g.next[best]) {
      if (!g.passable[n] || closed.count(n)) continue;
      // Only a step above the limit is refused; one of exactly maxVerticalDist is allowed.
      if (std::fabs(g.pos[best].y - g.pos[n].y) > maxVerticalDist) continue;
      if (!nodeToState.count(n)) {
        auto s = std::make_unique<NodeState>(NodeState{n, 0.0f, nullptr});
        s->SetPrevious(p, g);
        nodeToState[n] = std::move(s);
      }
      if (std::find(open.begin(), open.end(), n) == open.end()) open.push_back(n);
      NodeState* s = nodeToState.at(n).get();
      // A state created just above already has this cost, so the strict test changes only nodes
      // reached earlier by a longer way.
      if (s->cost > p->cost + Vector3::Distance(g.pos[n], g.pos[best])) s->SetPrevious(p, g);
    }
  }
}

bool SameBits(const SearchResult& a, const SearchResult& b) {
  if (a.found != b.found || a.points.size() != b.points.size()) return false;
  // Two failed searches are equal whatever their cost fields hold.
  if (!a.found) return true;
  if (std::memcmp(&a.cost, &b.cost, sizeof(float)) != 0) return false;
  return a.points.empty() ||
         std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(Vector3)) == 0;
}

RandomGraph MakeRandomGraph(std::mt19937& rng) {
  RandomGraph g;
  const int count = std::uniform_int_distribution<int>(2, 300)(rng);
  // The area grows with the node count: 100 nodes give side 11, so coordinates run from 0 to 11
  // and nodes can share a place.
  const int side = std::max(2, static_cast<int>(std::sqrt(static_cast<double>(count))) + 1);
  std::uniform_int_distribution<int> coord(0, side);
  std::uniform_int_distribution<int> height(0, 4);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < count; ++i) {
    // Heights in half steps, so that steps of exactly the limit occur.
    auto w = WayPoint::Create(Vector3(static_cast<float>(coord(rng)),
                                      0.5f * static_cast<float>(height(rng)),
                                      static_cast<float>(coord(rng))));
    if (unit(rng) < 0.1)
      w->set_building(true);
    else if (unit(rng) < 0.11)
      w->set_rect(true);
    g.nodes.push_back(std::move(w));
  }
  std::uniform_int_distribution<int> pick(0, count - 1);
  for (int i = 0; i < count; ++i) {
    const int links = std::uniform_int_distribution<int>(0, 4)(rng);
    for (int k = 0; k < links; ++k) {
      // About 3% of links are forced to point back at their own node, and pick can choose it too.
      const int j = unit(rng) < 0.03 ? i : pick(rng);
      g.nodes[static_cast<std::size_t>(i)]->AddNeighbour(g.nodes[static_cast<std::size_t>(j)]);
      if (unit(rng) < 0.5)
        g.nodes[static_cast<std::size_t>(j)]->AddNeighbour(g.nodes[static_cast<std::size_t>(i)]);
    }
  }
  g.start = static_cast<std::uint32_t>(pick(rng));
  g.end = unit(rng) < 0.05 ? g.start : static_cast<std::uint32_t>(pick(rng));
  // Heights run from 0 to 2 in half steps, so 0 allows level links only, 0.5 a single step, and 2
  // and 100 both allow every climb.
  const float limits[] = {0.0f, 0.5f, 1.0f, 2.0f, 100.0f};
  g.maxVertical = limits[std::uniform_int_distribution<int>(0, 4)(rng)];
  return g;
}

}  // namespace fv::pathfinding::test
