#pragma once
// A node of a path graph. Native nodes are `WayPoint`s; scripts may implement the interface
// with tables (see paths_lua.h), which can only be read on the main thread.

#include <memory>
#include <vector>

#include "platform/math/vector3.h"

namespace fv::pathfinding {

class INode;
using NodePtr = std::shared_ptr<INode>;
// Outgoing links in insertion order: that order decides ties between equal estimates.
using NodeList = std::vector<NodePtr>;

class INode {
 public:
  virtual ~INode() = default;
  virtual platform::Vector3 Position() const = 0;
  virtual NodeList NextNodes() const = 0;
  virtual bool Passable() const = 0;
  virtual void BreakNeighbour(const NodePtr& node) = 0;
  // True for nodes whose state may be copied on the main thread and read on a worker.
  virtual bool IsNative() const { return false; }
  // False when reading the node failed (a script node that raised or answered wrongly);
  // the search that met it fails.
  virtual bool Healthy() const { return true; }
  // Forgets an earlier failure: each search reads afresh.
  virtual void ResetHealth() const {}
};

}  // namespace fv::pathfinding
