/*
 * Keeps the native graph's nodes, a registry of the live ones and a generation counter that rises
 * when the graph is edited. Each waypoint stores its registry index, so snapshots and `Collect`
 * can number nodes without hashing. Links own their targets, so two-way links form cycles that
 * reference counts alone cannot free; `Collect` breaks those that nothing outside holds.
 */
#include "world/paths/way_point.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"

namespace fv::pathfinding {
namespace {

std::atomic<std::uint64_t> g_Generation{1};
// Live waypoints, for Collect. Main thread.
std::vector<WayPoint*>& Registry() {
  static std::vector<WayPoint*> live;
  return live;
}

bool Finite(const platform::Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string FloatText(float f) {
  // The default text form of floats: shortest round-trip digits.
  char buf[64] = {};
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return buf;
}

}  // namespace

WayPoint::WayPoint(const platform::Vector3& position)
    : m_Position(Finite(position) ? position : platform::Vector3{}) {
  if (!Finite(position)) platform::Console::Error("[WayPoint] a non-finite position was refused");
  static const bool hooked = [] {
    // Two-way links are cycles: cut loose what nothing holds, once a frame.
    platform::FrameHooks::Add(platform::FramePhase::EndOfFrame, [] { WayPoint::Collect(); });
    return true;
  }();
  (void)hooked;
  m_Slot = Registry().size();
  Registry().push_back(this);
  Bump();
}

// Removes by swapping with the last entry: with five live, destroying slot 1 moves the waypoint in
// slot 4 to slot 1. A slot is therefore no lasting identity, which is why `GraphSnapshot::Find`
// also compares the pointer.
WayPoint::~WayPoint() {
  std::vector<WayPoint*>& live = Registry();
  live[m_Slot] = live.back();
  live[m_Slot]->m_Slot = m_Slot;
  live.pop_back();
  Bump();
}

std::shared_ptr<WayPoint> WayPoint::Create(const platform::Vector3& position) {
  return std::make_shared<WayPoint>(position);
}

bool WayPoint::SetPosition(const platform::Vector3& position) {
  if (!Finite(position)) {
    platform::Console::Error("[WayPoint] a non-finite position was refused");
    return false;
  }
  m_Position = position;
  Bump();
  return true;
}

// The new list is built aside, so a null entry throws with the old links intact. A duplicate keeps
// its first place.
void WayPoint::SetNextNodes(const NodeList& nodes) {
  NodeList next;
  next.reserve(nodes.size());
  for (const NodePtr& n : nodes) {
    if (!n) throw std::invalid_argument("NextNodes: every entry must be a node");
    if (std::find(next.begin(), next.end(), n) == next.end()) next.push_back(n);
  }
  m_Next = std::move(next);
  Bump();
}

void WayPoint::AddNeighbour(const NodePtr& node) {
  if (!node) throw std::invalid_argument("AddNeighbour: node expected, got nil");
  if (std::find(m_Next.begin(), m_Next.end(), node) == m_Next.end()) m_Next.push_back(node);
  Bump();
}

// Cuts both directions. The link must be erased before the other end is called: that end calls
// back here, finds nothing and stops, where a link still present would recurse without end.
void WayPoint::BreakNeighbour(const NodePtr& node) {
  auto it = std::find(m_Next.begin(), m_Next.end(), node);
  if (it == m_Next.end()) return;
  NodePtr keep = *it;  // the other end lives through its own call back
  m_Next.erase(it);
  Bump();
  keep->BreakNeighbour(shared_from_this());
}

void WayPoint::ClearNeighbours() {
  // Each neighbour's call back erases from `m_Next`, so the loop needs a copy. One-way links get
  // no call back and go in the final clear.
  const NodeList copy = m_Next;
  NodePtr self = shared_from_this();
  for (const NodePtr& n : copy) n->BreakNeighbour(self);
  m_Next.clear();
  Bump();
}

std::string WayPoint::ToString() const {
  return "(" + FloatText(m_Position.x) + "," + FloatText(m_Position.z) + ")";
}

void WayPoint::set_building(bool v) {
  m_Building = v;
  Bump();
}
void WayPoint::set_rect(bool v) {
  m_Rect = v;
  Bump();
}

void WayPoint::Bump() {
  g_Generation.fetch_add(1, std::memory_order_relaxed);
}
std::uint64_t WayPoint::Generation() {
  return g_Generation.load(std::memory_order_relaxed);
}
std::size_t WayPoint::LiveCount() {
  return Registry().size();
}

std::size_t WayPoint::Collect() {
  // Trial deletion: a node is held from outside when it has more owners than links from
  // other waypoints; everything reachable from such a node lives. Nodes are numbered by
  // their registry slot, and the buffers are kept: this runs every frame.
  std::vector<WayPoint*>& live = Registry();
  if (live.empty()) return 0;
  static std::vector<long> internal;
  static std::vector<char> marked;
  static std::vector<std::size_t> stack;
  const std::size_t count = live.size();
  internal.assign(count, 0);
  marked.assign(count, 0);
  auto slotOf = [](const NodePtr& n) { return static_cast<const WayPoint*>(n.get())->m_Slot; };
  for (WayPoint* w : live) {
    for (const NodePtr& n : w->m_Next) {
      if (n->IsNative()) ++internal[slotOf(n)];
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Two waypoints linked only to each other have one owner and one internal link each, so
    // neither is marked. If a script holds one, its two owners exceed one link, and the walk below
    // saves the other through it. Zero owners means no `shared_ptr` manages the node, so it is
    // kept.
    const long owners = live[i]->weak_from_this().use_count();
    if (owners > internal[i] || owners == 0) {
      marked[i] = 1;
      stack.push_back(i);
    }
  }
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    for (const NodePtr& n : live[i]->m_Next) {
      if (!n->IsNative()) continue;
      const std::size_t k = slotOf(n);
      if (!marked[k]) {
        marked[k] = 1;
        stack.push_back(k);
      }
    }
  }
  std::vector<NodeList> garbage;
  for (std::size_t i = 0; i < count; ++i) {
    if (!marked[i]) {
      // An unmarked node is owned only by links of other unmarked nodes, so dropping these lists
      // destroys exactly those nodes.
      garbage.push_back(std::move(live[i]->m_Next));
      live[i]->m_Next.clear();
    }
  }
  const std::size_t freed = garbage.size();
  if (freed) Bump();
  garbage.clear();  // the destructors edit the registry: after the walk
  return freed;
}

}  // namespace fv::pathfinding
