#include "world/paths/path_search.h"

#include <algorithm>
#include <utility>

#include "world/paths/way_point.h"

namespace fv::pathfinding {
namespace {

using platform::Vector3;

constexpr std::int32_t kNoState = -1;
constexpr std::int32_t kStartState = -2;

struct State {
  float cost = 0.0f;
  float h = 0.0f;
  std::int32_t prev = kNoState;  // a node index, or kStartState
  std::uint32_t seq = 0;
  std::int32_t heapPos = -1;  // -1: not in open
  bool has = false;
  bool closed = false;
};

// Indexed binary min-heap of node indices keyed (cost + h, append number).
class OpenHeap {
 public:
  explicit OpenHeap(std::vector<State>& st) : m_St(st) {}
  bool Empty() const { return m_Heap.empty(); }
  std::uint32_t Top() const { return m_Heap.front(); }
  void Push(std::uint32_t n) {
    m_St[n].heapPos = static_cast<std::int32_t>(m_Heap.size());
    m_Heap.push_back(n);
    Up(m_Heap.size() - 1);
  }
  void PopTop() {
    m_St[m_Heap.front()].heapPos = -1;
    const std::uint32_t last = m_Heap.back();
    m_Heap.pop_back();
    if (m_Heap.empty()) return;
    m_Heap.front() = last;
    m_St[last].heapPos = 0;
    Down(0);
  }
  void Decreased(std::uint32_t n) { Up(static_cast<std::size_t>(m_St[n].heapPos)); }

 private:
  bool Less(std::uint32_t a, std::uint32_t b) const {
    const float fa = m_St[a].cost + m_St[a].h;
    const float fb = m_St[b].cost + m_St[b].h;
    if (fa < fb) return true;
    if (fb < fa) return false;
    return m_St[a].seq < m_St[b].seq;
  }
  void Place(std::size_t i, std::uint32_t n) {
    m_Heap[i] = n;
    m_St[n].heapPos = static_cast<std::int32_t>(i);
  }
  void Up(std::size_t i) {
    const std::uint32_t n = m_Heap[i];
    while (i > 0) {
      const std::size_t parent = (i - 1) / 2;
      if (!Less(n, m_Heap[parent])) break;
      Place(i, m_Heap[parent]);
      i = parent;
    }
    Place(i, n);
  }
  void Down(std::size_t i) {
    const std::uint32_t n = m_Heap[i];
    const std::size_t size = m_Heap.size();
    for (;;) {
      std::size_t child = 2 * i + 1;
      if (child >= size) break;
      if (child + 1 < size && Less(m_Heap[child + 1], m_Heap[child])) ++child;
      if (!Less(m_Heap[child], n)) break;
      Place(i, m_Heap[child]);
      i = child;
    }
    Place(i, n);
  }
  std::vector<State>& m_St;
  std::vector<std::uint32_t> m_Heap;
};

// G: Count(), Pos(i), Passable(i), Links(i, out) -> false when reading failed.
template <class G>
SearchResult Run(G& g, std::uint32_t start, std::int64_t target, const Vector3& targetPos,
                 float maxVerticalDist) {
  SearchResult result;
  std::vector<State> st(g.Count());
  auto ensure = [&] {
    if (st.size() < g.Count()) st.resize(g.Count());
  };
  OpenHeap open(st);
  std::uint32_t seq = 0;
  std::vector<std::uint32_t> links;
  const Vector3 startPos = g.Pos(start);

  // The start's own neighbours skip the passability and height tests.
  if (!g.Links(start, links)) return result;
  ensure();
  for (std::uint32_t n : links) {
    State& s = st[n];
    s.has = true;
    s.prev = kStartState;
    s.cost = 0.0f + Vector3::Distance(startPos, g.Pos(n));
    s.h = ManhattanDistance(g.Pos(n), targetPos);
    s.seq = seq++;
    open.Push(n);
  }
  st[start].closed = true;

  while (!open.Empty()) {
    const std::uint32_t best = open.Top();
    if (static_cast<std::int64_t>(best) == target) {
      result.found = true;
      result.cost = st[best].cost;
      std::int32_t at = static_cast<std::int32_t>(best);
      while (at != kStartState) {
        result.points.push_back(g.Pos(static_cast<std::uint32_t>(at)));
        at = st[static_cast<std::size_t>(at)].prev;
      }
      result.points.push_back(startPos);
      std::reverse(result.points.begin(), result.points.end());
      return result;
    }
    st[best].closed = true;
    open.PopTop();
    if (!g.Links(best, links)) return result;
    ensure();
    const Vector3 bestPos = g.Pos(best);
    for (std::uint32_t n : links) {
      if (!g.Passable(n) || st[n].closed) continue;
      const Vector3 nPos = g.Pos(n);
      if (std::fabs(bestPos.y - nPos.y) > maxVerticalDist) continue;
      State& s = st[n];
      const float pCost = st[best].cost;
      if (!s.has) {
        s.has = true;
        s.prev = static_cast<std::int32_t>(best);
        s.cost = pCost + Vector3::Distance(bestPos, nPos);
        s.h = ManhattanDistance(nPos, targetPos);
      }
      if (s.heapPos < 0) {
        s.seq = seq++;
        open.Push(n);
      }
      if (s.cost > pCost + Vector3::Distance(nPos, bestPos)) {
        if (s.prev != static_cast<std::int32_t>(best)) {
          s.prev = static_cast<std::int32_t>(best);
          s.cost = pCost + Vector3::Distance(bestPos, nPos);
          open.Decreased(n);
        }
      }
    }
  }
  return result;
}

struct SnapshotGraph {
  const GraphSnapshot& g;
  std::size_t Count() const { return g.Count(); }
  const Vector3& Pos(std::uint32_t i) const { return g.position[i]; }
  bool Passable(std::uint32_t i) const { return g.passable[i] != 0; }
  bool Links(std::uint32_t i, std::vector<std::uint32_t>& out) const {
    out.assign(g.links.begin() + g.linkBegin[i], g.links.begin() + g.linkBegin[i + 1]);
    return true;
  }
};

struct LiveGraph {
  std::vector<NodePtr> nodes;
  std::vector<Vector3> pos;
  std::vector<std::uint8_t> passable;
  std::unordered_map<const INode*, std::uint32_t> index;
  bool failed = false;

  std::size_t Count() const { return nodes.size(); }
  const Vector3& Pos(std::uint32_t i) const { return pos[i]; }
  bool Passable(std::uint32_t i) const { return passable[i] != 0; }
  std::uint32_t Intern(const NodePtr& n) {
    auto [it, added] = index.emplace(n.get(), static_cast<std::uint32_t>(nodes.size()));
    if (added) {
      n->ResetHealth();
      nodes.push_back(n);
      pos.push_back(n->Position());
      passable.push_back(n->Passable() ? 1 : 0);
      if (!n->Healthy()) failed = true;
    }
    return it->second;
  }
  bool Links(std::uint32_t i, std::vector<std::uint32_t>& out) {
    out.clear();
    const NodeList next = nodes[i]->NextNodes();
    if (!nodes[i]->Healthy()) return false;
    for (const NodePtr& n : next) {
      if (!n) return false;
      const std::uint32_t k = Intern(n);
      if (failed) return false;
      // Links form a set: a repeated entry keeps its first place.
      if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    }
    return true;
  }
};

}  // namespace

std::shared_ptr<const GraphSnapshot> GraphSnapshot::Build(const INode& start,
                                                          std::uint64_t generation) {
  if (!start.IsNative()) return nullptr;
  auto snap = std::make_shared<GraphSnapshot>();
  snap->generation = generation;
  std::vector<const WayPoint*> order;
  auto add = [&](const INode* n) {
    auto [it, added] = snap->index.emplace(n, static_cast<std::uint32_t>(order.size()));
    if (added) order.push_back(static_cast<const WayPoint*>(n));
    return it->second;
  };
  add(&start);
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (const NodePtr& n : order[i]->next()) {
      if (!n->IsNative()) return nullptr;
      add(n.get());
    }
  }
  const std::size_t count = order.size();
  snap->position.reserve(count);
  snap->passable.reserve(count);
  snap->linkBegin.reserve(count + 1);
  for (const WayPoint* w : order) {
    snap->position.push_back(w->Position());
    snap->passable.push_back(w->Passable() ? 1 : 0);
    snap->linkBegin.push_back(static_cast<std::uint32_t>(snap->links.size()));
    for (const NodePtr& n : w->next()) snap->links.push_back(snap->index.at(n.get()));
  }
  snap->linkBegin.push_back(static_cast<std::uint32_t>(snap->links.size()));
  return snap;
}

SearchResult SearchSnapshot(const GraphSnapshot& graph, std::uint32_t start, std::int64_t target,
                            const platform::Vector3& targetPosition, float maxVerticalDist) {
  SnapshotGraph g{graph};
  return Run(g, start, target, targetPosition, maxVerticalDist);
}

SearchResult SearchLive(const NodePtr& start, const NodePtr& target, float maxVerticalDist) {
  LiveGraph g;
  const std::uint32_t s = g.Intern(start);
  const std::uint32_t t = g.Intern(target);
  if (g.failed) return {};
  const platform::Vector3 targetPos = g.Pos(t);
  SearchResult r = Run(g, s, t, targetPos, maxVerticalDist);
  if (g.failed) return {};
  return r;
}

}  // namespace fv::pathfinding
