#pragma once
// The A* expansion, shared by the worker form (over an immutable snapshot of a native
// graph) and the main-thread form (over a live graph that may hold script nodes).
//
// `open` is an indexed binary heap keyed (f, append number): its minimum is exactly the
// node a linear scan with a strict < picks (the earliest appended among the smallest f),
// and a lowered cost is a decrease-key.

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "world/paths/i_node.h"

namespace fv::pathfinding {

struct SearchResult {
  bool found = false;
  std::vector<platform::Vector3> points;  // start to end, both included
  float cost = 0.0f;                      // the end's state cost
  std::uint32_t expanded = 0;             // nodes taken from the open list
};

// An immutable copy of the native graph reachable from one node.
struct GraphSnapshot {
  std::vector<platform::Vector3> position;
  std::vector<std::uint8_t> passable;
  std::vector<std::uint32_t> linkBegin;  // node i's links are links[linkBegin[i], linkBegin[i+1])
  std::vector<std::uint32_t> links;
  std::vector<float> length;          // links[k]'s length, from its node to the linked one
  std::vector<const INode*> node;     // node i (identity only: never read off the main thread)
  std::vector<std::uint32_t> bySlot;  // a waypoint's registry slot -> its index + 1, 0: absent
  std::uint64_t generation = 0;

  std::size_t Count() const { return position.size(); }
  // Nothing when a node that is not native is reachable from `start`.
  static std::shared_ptr<const GraphSnapshot> Build(const INode& start, std::uint64_t generation);
  // -1 when the node is not in the snapshot.
  std::int64_t Find(const INode* n) const;
};

inline float ManhattanDistance(const platform::Vector3& a, const platform::Vector3& b) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// The remaining-cost estimate. The game's searches use Manhattan; Euclidean never
// overestimates a graph whose links are not axis-aligned, so the path found is a shortest.
enum class Estimate { Manhattan, Euclidean };

// Runs the search from `start` to `target` (-1: not in the snapshot) on one thread.
SearchResult SearchSnapshot(const GraphSnapshot& graph, std::uint32_t start, std::int64_t target,
                            const platform::Vector3& targetPosition, float maxVerticalDist,
                            Estimate estimate = Estimate::Manhattan);

// The same search over live nodes, read as it expands (main thread: nodes may be scripts).
// A node that fails to read (`Healthy` false) ends the search as a failure.
SearchResult SearchLive(const NodePtr& start, const NodePtr& target, float maxVerticalDist);

}  // namespace fv::pathfinding
