#pragma once
// A literal form of the search (a list scanned in order with a strict <, membership by a
// linear find) to check the heap form against, and seeded random waypoint graphs.

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "world/paths/path_search.h"
#include "world/paths/way_point.h"

namespace fv::pathfinding::test {

struct RefGraph {
  std::vector<platform::Vector3> pos;
  std::vector<char> passable;
  std::vector<std::vector<std::uint32_t>> next;
};

RefGraph FromSnapshot(const GraphSnapshot& snap);
RefGraph FromWayPoints(const std::vector<std::shared_ptr<WayPoint>>& nodes);

SearchResult ReferenceSearch(const RefGraph& g, std::uint32_t start, std::int64_t target,
                             const platform::Vector3& targetPos, float maxVerticalDist);

// Same outcome, and points and cost bit for bit.
bool SameBits(const SearchResult& a, const SearchResult& b);

struct RandomGraph {
  std::vector<std::shared_ptr<WayPoint>> nodes;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  float maxVertical = 1.0f;
};
RandomGraph MakeRandomGraph(std::mt19937& rng);

}  // namespace fv::pathfinding::test
