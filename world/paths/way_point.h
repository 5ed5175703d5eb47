#pragma once
// The native waypoint. Links are held strongly (a node reachable from a held node lives),
// so two-way links make cycles: `WayPoint::Collect` reclaims nodes that nothing outside
// the graph holds. Every write bumps the graph generation, which tells the search whether
// its last snapshot still holds. Main thread only, except `Generation`.

#include <cstdint>
#include <memory>
#include <string>

#include "world/paths/i_node.h"

namespace fv::pathfinding {

class WayPoint : public INode, public std::enable_shared_from_this<WayPoint> {
 public:
  explicit WayPoint(const platform::Vector3& position = {});
  ~WayPoint() override;
  WayPoint(const WayPoint&) = delete;
  WayPoint& operator=(const WayPoint&) = delete;

  static std::shared_ptr<WayPoint> Create(const platform::Vector3& position);

  platform::Vector3 Position() const override { return m_Position; }
  NodeList NextNodes() const override { return m_Next; }
  bool Passable() const override { return !m_Building && !m_Rect; }
  bool IsNative() const override { return true; }

  // A non-finite position is refused (error line, position kept); false then.
  bool SetPosition(const platform::Vector3& position);
  // Replaces the links; duplicates keep their first place, null entries are refused
  // (std::invalid_argument, links kept).
  void SetNextNodes(const NodeList& nodes);
  const NodeList& next() const { return m_Next; }

  void AddNeighbour(const NodePtr& node);
  void BreakNeighbour(const NodePtr& node) override;
  void ClearNeighbours();
  std::string ToString() const;

  bool building() const { return m_Building; }
  bool rect() const { return m_Rect; }
  void set_building(bool v);
  void set_rect(bool v);

  float Weight = 0.0f;
  bool visited = false;

  // Bumped by every write to any waypoint (and by construction and destruction).
  static std::uint64_t Generation();
  // Live waypoints.
  static std::size_t LiveCount();
  // This waypoint's place among the live ones (0 .. LiveCount() - 1); changes only when a
  // waypoint is destroyed, which bumps the generation.
  std::size_t Slot() const { return m_Slot; }
  // Frees every waypoint that no one outside the graph holds (not reachable from a held
  // node) by clearing its links. Returns how many were cut loose. Main thread.
  static std::size_t Collect();

 private:
  static void Bump();
  platform::Vector3 m_Position;
  NodeList m_Next;
  bool m_Building = false;
  bool m_Rect = false;
  std::size_t m_Slot = 0;  // index in the registry of live waypoints
};

}  // namespace fv::pathfinding
