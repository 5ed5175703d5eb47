#include "world/paths/path_search.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <utility>

#include "world/paths/way_point.h"

namespace fv::pathfinding {
namespace {

using platform::Vector3;

struct Manhattan {
  float operator()(const Vector3& a, const Vector3& b) const { return ManhattanDistance(a, b); }
};

constexpr std::int32_t kNoState = -1;
constexpr std::int32_t kStartState = -2;

// A node's search state is valid only when its mark is the search's own: the arrays are
// kept between searches and never cleared. Search s marks a node 2s when it gets a state
// and 2s + 1 once it is expanded.
struct State {
  float cost = 0.0f;
  std::int32_t prev = kNoState;  // a node index, or kStartState
  std::int32_t heapPos = -1;     // -1: not in open
  std::uint32_t mark = 0;
};

struct OpenEntry {
  float f;
  std::uint32_t seq;
  std::uint32_t node;
};

// What one search needs besides the graph, reused by the next search on the same thread.
struct Scratch {
  std::vector<State> st;
  std::vector<OpenEntry> heap;
  static constexpr std::uint32_t kLastStamp = 0x7fffffff;
  std::uint32_t stamp = 0;
  bool busy = false;

  // Starts a search over `count` nodes: every state reads as untouched.
  void Begin(std::size_t count) {
    if (st.size() < count) st.resize(count);
    heap.clear();
    if (++stamp > kLastStamp) {  // wrapped: old marks could read as current
      std::fill(st.begin(), st.end(), State{});
      stamp = 1;
    }
  }
  void Ensure(std::size_t count) {
    if (st.size() < count) st.resize(count);
  }
};

// A 4-ary min-heap of node indices keyed (cost + h, append number), the key kept beside the
// index so comparisons stay in the heap's own memory; decrease-key through `heapPos`. The
// key is a strict order, so the minimum (the node expanded next) does not depend on the
// heap's shape.
class OpenHeap {
 public:
  explicit OpenHeap(Scratch& s) : m_St(s.st), m_Heap(s.heap) {}
  bool Empty() const { return m_Heap.empty(); }
  std::uint32_t Top() const { return m_Heap.front().node; }
  void Push(std::uint32_t n, float f, std::uint32_t seq) {
    m_Heap.push_back({f, seq, n});
    Up(m_Heap.size() - 1);
  }
  void PopTop() {
    m_St[m_Heap.front().node].heapPos = -1;
    const OpenEntry last = m_Heap.back();
    m_Heap.pop_back();
    if (m_Heap.empty()) return;
    Down(0, last);
  }
  void Decreased(std::uint32_t n, float f) {
    const auto i = static_cast<std::size_t>(m_St[n].heapPos);
    m_Heap[i].f = f;
    Up(i);
  }

 private:
  static constexpr std::size_t kArity = 4;
  static bool Less(const OpenEntry& a, const OpenEntry& b) {
    if (a.f < b.f) return true;
    if (b.f < a.f) return false;
    return a.seq < b.seq;
  }
  void Place(std::size_t i, const OpenEntry& e) {
    m_Heap[i] = e;
    m_St[e.node].heapPos = static_cast<std::int32_t>(i);
  }
  void Up(std::size_t i) {
    const OpenEntry e = m_Heap[i];
    while (i > 0) {
      const std::size_t parent = (i - 1) / kArity;
      if (!Less(e, m_Heap[parent])) break;
      Place(i, m_Heap[parent]);
      i = parent;
    }
    Place(i, e);
  }
  void Down(std::size_t i, const OpenEntry& e) {
    const std::size_t size = m_Heap.size();
    for (;;) {
      const std::size_t first = kArity * i + 1;
      if (first >= size) break;
      const std::size_t last = std::min(first + kArity, size);
      std::size_t child = first;
      for (std::size_t c = first + 1; c < last; ++c) {
        if (Less(m_Heap[c], m_Heap[child])) child = c;
      }
      if (!Less(m_Heap[child], e)) break;
      Place(i, m_Heap[child]);
      i = child;
    }
    Place(i, e);
  }
  std::vector<State>& m_St;
  std::vector<OpenEntry>& m_Heap;
};

// G: Count(), Pos(i), Passable(i), Links(i, span&) -> false when reading failed,
// Length(i, k, Pos(i), Pos(link k of i)): the link's length, Vector3::Distance of the two.
template <class G, class H>
SearchResult Run(G& g, Scratch& scratch, std::uint32_t start, std::int64_t target,
                 const Vector3& targetPos, float maxVerticalDist, H estimate) {
  SearchResult result;
  scratch.Begin(g.Count());
  const std::uint32_t seenMark = scratch.stamp * 2;
  const std::uint32_t closedMark = seenMark + 1;
  std::vector<State>& st = scratch.st;
  OpenHeap open(scratch);
  std::uint32_t seq = 0;
  std::span<const std::uint32_t> links;
  const Vector3 startPos = g.Pos(start);

  // First touch in this search: the state left by an earlier search reads as empty.
  auto touch = [&](std::uint32_t n) -> State& {
    State& s = st[n];
    if ((s.mark | 1) != closedMark) {
      s.mark = seenMark;
      s.heapPos = -1;
    }
    return s;
  };

  // The start's own neighbours skip the passability and height tests.
  if (!g.Links(start, links)) return result;
  scratch.Ensure(g.Count());
  for (std::size_t k = 0; k < links.size(); ++k) {
    const std::uint32_t n = links[k];
    State& s = touch(n);
    s.prev = kStartState;
    s.cost = 0.0f + g.Length(start, k, startPos, g.Pos(n));
    open.Push(n, s.cost + estimate(g.Pos(n), targetPos), seq++);
  }
  touch(start).mark = closedMark;

  while (!open.Empty()) {
    const std::uint32_t best = open.Top();
    ++result.expanded;
    if (static_cast<std::int64_t>(best) == target) {
      result.found = true;
      result.cost = st[best].cost;
      std::size_t length = 1;
      for (std::int32_t at = static_cast<std::int32_t>(best); at != kStartState;
           at = st[static_cast<std::size_t>(at)].prev) {
        ++length;
      }
      result.points.reserve(length);
      std::int32_t at = static_cast<std::int32_t>(best);
      while (at != kStartState) {
        result.points.push_back(g.Pos(static_cast<std::uint32_t>(at)));
        at = st[static_cast<std::size_t>(at)].prev;
      }
      result.points.push_back(startPos);
      std::reverse(result.points.begin(), result.points.end());
      return result;
    }
    st[best].mark = closedMark;
    open.PopTop();
    if (!g.Links(best, links)) return result;
    scratch.Ensure(g.Count());
    const Vector3 bestPos = g.Pos(best);
    const float pCost = st[best].cost;
    for (std::size_t k = 0; k < links.size(); ++k) {
      const std::uint32_t n = links[k];
      if (!g.Passable(n) || st[n].mark == closedMark) continue;
      const Vector3 nPos = g.Pos(n);
      if (std::fabs(bestPos.y - nPos.y) > maxVerticalDist) continue;
      const bool fresh = st[n].mark != seenMark;
      State& s = touch(n);
      // The length is the same both ways round (the differences only change sign).
      const float through = pCost + g.Length(best, k, bestPos, nPos);
      if (fresh) {
        s.prev = static_cast<std::int32_t>(best);
        s.cost = through;
      }
      if (s.heapPos < 0) open.Push(n, s.cost + estimate(nPos, targetPos), seq++);
      if (s.cost > through && s.prev != static_cast<std::int32_t>(best)) {
        s.prev = static_cast<std::int32_t>(best);
        s.cost = through;
        open.Decreased(n, s.cost + estimate(nPos, targetPos));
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
  bool Links(std::uint32_t i, std::span<const std::uint32_t>& out) const {
    out = std::span<const std::uint32_t>(g.links).subspan(g.linkBegin[i],
                                                          g.linkBegin[i + 1] - g.linkBegin[i]);
    return true;
  }
  float Length(std::uint32_t i, std::size_t k, const Vector3&, const Vector3&) const {
    return g.length[g.linkBegin[i] + k];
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
  static float Length(std::uint32_t, std::size_t, const Vector3& a, const Vector3& b) {
    return Vector3::Distance(a, b);
  }
  std::vector<std::uint32_t> linkBuffer;
  bool Links(std::uint32_t i, std::span<const std::uint32_t>& out) {
    std::vector<std::uint32_t>& links = linkBuffer;
    links.clear();
    out = {};
    const NodeList next = nodes[i]->NextNodes();
    if (!nodes[i]->Healthy()) return false;
    for (const NodePtr& n : next) {
      if (!n) return false;
      const std::uint32_t k = Intern(n);
      if (failed) return false;
      // Links form a set: a repeated entry keeps its first place.
      if (std::find(links.begin(), links.end(), k) == links.end()) links.push_back(k);
    }
    out = links;
    return true;
  }
};

// The thread's kept scratch, or a fresh one when a search runs inside another on the same
// thread (a script node's method may start one).
template <class F>
SearchResult WithScratch(F&& search) {
  // Grows to the largest graph this thread searched; a worker keeps it for its life.
  thread_local Scratch kept;
  if (kept.busy) {
    Scratch local;
    return search(local);
  }
  kept.busy = true;
  struct Release {
    Scratch& s;
    ~Release() { s.busy = false; }
  } release{kept};
  return search(kept);
}

}  // namespace

std::shared_ptr<const GraphSnapshot> GraphSnapshot::Build(const INode& start,
                                                          std::uint64_t generation) {
  if (!start.IsNative()) return nullptr;
  auto snap = std::make_shared<GraphSnapshot>();
  snap->generation = generation;
  // Waypoints are numbered by their registry slot: no hashing on the main thread.
  std::vector<std::uint32_t>& at = snap->bySlot;
  at.assign(WayPoint::LiveCount(), 0);
  std::vector<const WayPoint*> order;
  auto add = [&](const INode* n) {
    const auto* w = static_cast<const WayPoint*>(n);
    std::uint32_t& k = at[w->Slot()];
    if (k == 0) {
      order.push_back(w);
      k = static_cast<std::uint32_t>(order.size());
    }
    return k - 1;
  };
  add(&start);
  std::size_t linkCount = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const NodeList& next = order[i]->next();
    linkCount += next.size();
    for (const NodePtr& n : next) {
      if (!n->IsNative()) return nullptr;
      add(n.get());
    }
  }
  const std::size_t count = order.size();
  snap->position.reserve(count);
  snap->passable.reserve(count);
  snap->node.reserve(count);
  snap->linkBegin.reserve(count + 1);
  snap->links.reserve(linkCount);
  snap->length.reserve(linkCount);
  for (const WayPoint* w : order) {
    snap->position.push_back(w->Position());
    snap->passable.push_back(w->Passable() ? 1 : 0);
    snap->node.push_back(w);
    snap->linkBegin.push_back(static_cast<std::uint32_t>(snap->links.size()));
    for (const NodePtr& n : w->next())
      snap->links.push_back(at[static_cast<const WayPoint*>(n.get())->Slot()] - 1);
  }
  snap->linkBegin.push_back(static_cast<std::uint32_t>(snap->links.size()));
  for (std::size_t i = 0; i < count; ++i) {
    for (std::uint32_t k = snap->linkBegin[i]; k < snap->linkBegin[i + 1]; ++k) {
      snap->length.push_back(
          platform::Vector3::Distance(snap->position[i], snap->position[snap->links[k]]));
    }
  }
  return snap;
}

std::int64_t GraphSnapshot::Find(const INode* n) const {
  if (!n || !n->IsNative()) return -1;
  const std::size_t slot = static_cast<const WayPoint*>(n)->Slot();
  if (slot >= bySlot.size() || bySlot[slot] == 0) return -1;
  const std::uint32_t k = bySlot[slot] - 1;
  // A slot may have passed to another waypoint since the build.
  return node[k] == n ? static_cast<std::int64_t>(k) : -1;
}

SearchResult SearchSnapshot(const GraphSnapshot& graph, std::uint32_t start, std::int64_t target,
                            const platform::Vector3& targetPosition, float maxVerticalDist,
                            Estimate estimate) {
  SnapshotGraph g{graph};
  return WithScratch([&](Scratch& scratch) {
    if (estimate == Estimate::Euclidean) {
      return Run(g, scratch, start, target, targetPosition, maxVerticalDist,
                 [](const Vector3& a, const Vector3& b) { return Vector3::Distance(a, b); });
    }
    return Run(g, scratch, start, target, targetPosition, maxVerticalDist, Manhattan{});
  });
}

SearchResult SearchLive(const NodePtr& start, const NodePtr& target, float maxVerticalDist) {
  LiveGraph g;
  const std::uint32_t s = g.Intern(start);
  const std::uint32_t t = g.Intern(target);
  if (g.failed) return {};
  const platform::Vector3 targetPos = g.Pos(t);
  SearchResult r = WithScratch([&](Scratch& scratch) {
    return Run(g, scratch, s, t, targetPos, maxVerticalDist, Manhattan{});
  });
  if (g.failed) return {};
  return r;
}

}  // namespace fv::pathfinding
