#pragma once
// One A* search over a path graph (Manhattan estimate, a limit on the height step).
//
// `SearchPath` copies the native graph reachable from the start into an immutable snapshot
// (reused while no waypoint changed and it holds the start) and expands it on a bounded
// worker pool; workers read only the snapshot and post (request, points) to the result
// queue, while the callbacks wait in a main-thread table. A search that can reach a script
// node runs on the main thread inside `SearchPath`. Either way the callbacks run in a later
// drain of `EventProcessor`, never inside `SearchPath`.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "world/paths/i_node.h"
#include "world/paths/path_search.h"

namespace fv::pathfinding {

class EventProcessor;

class Astar {
 public:
  // The estimate of the remaining cost. Only the shared Manhattan estimate exists.
  struct Heuristic {
    float operator()(const INode& a, const INode& b) const {
      return ManhattanDistance(a.Position(), b.Position());
    }
  };
  using Success = std::function<void(const std::vector<platform::Vector3>&)>;
  using Failure = std::function<void()>;

  // Takes the result processor's instance (made on first use). Main thread.
  explicit Astar(std::shared_ptr<const Heuristic> heuristic = ManhattanHeuristic());
  static std::shared_ptr<const Heuristic> ManhattanHeuristic();

  // Missing start or end: std::invalid_argument, nothing queued. Main thread.
  void SearchPath(const NodePtr& startNode, const NodePtr& endNode, float maxVerticalDistance,
                  Success success, Failure failure = nullptr);

  // The snapshot the last native search used (tests compare against it).
  static std::shared_ptr<const GraphSnapshot> LastSnapshot();
  // Searches whose callbacks have not run yet.
  static std::size_t PendingCount();
  // Stops the worker pool (flag, wake, join) and drops the waiting callbacks: at exit,
  // before the VM closes. Later searches run on the calling thread.
  static void StopWorkers();
  // Blocks until no search is queued or running on the workers (tests, benches).
  static void WaitForWorkers();
  // The worker count: min(4, cores - 1), at least 1.
  static int WorkerCount();

 private:
  std::shared_ptr<const Heuristic> m_Heuristic;
  EventProcessor* m_EventProcessor = nullptr;
};

}  // namespace fv::pathfinding
