#include "world/paths/astar.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/core/console.h"
#include "platform/core/engine_work.h"
#include "platform/core/thread_pool.h"
#include "platform/core/time.h"
#include "world/paths/event_processor.h"
#include "world/paths/way_point.h"

namespace fv::pathfinding {
namespace {

struct Pending {
  Astar::Success success;
  Astar::Failure failure;
};

// Main thread only: the callbacks (which may hold script functions) never leave it.
struct Requests {
  std::uint64_t next = 1;
  std::unordered_map<std::uint64_t, Pending> waiting;
  std::shared_ptr<const GraphSnapshot> snapshot;
};
Requests& TheRequests() {
  static Requests r;
  return r;
}

std::mutex g_PoolLock;
std::unique_ptr<platform::ThreadPool>& PoolSlot() {
  // The result queue is made first so that it outlives the pool at exit: a job still
  // running while the pool joins posts into it.
  (void)EventProcessor::QueuedCount();
  static std::unique_ptr<platform::ThreadPool> pool;
  return pool;
}
bool g_Stopped = false;  // under g_PoolLock

void Deliver(std::uint64_t id, const SearchResult& result) {
  auto& waiting = TheRequests().waiting;
  auto it = waiting.find(id);
  if (it == waiting.end()) return;
  Pending p = std::move(it->second);
  waiting.erase(it);
  if (result.found) {
    if (p.success) p.success(result.points);
  } else if (p.failure) {
    p.failure();
  }
}

// A result reaches its callbacks at the first drain of a frame after the one that asked:
// never sooner, however fast the worker, so (with the frame held while the worker runs)
// it lands at the same frame on every run of the virtual clock.
void DeliverAfter(std::uint64_t id, std::shared_ptr<const SearchResult> result, int askedInFrame) {
  if (platform::Time::frameCount() <= askedInFrame) {
    EventProcessor::QueueEvent([id, result, askedInFrame] { DeliverAfter(id, result, askedInFrame); });
    return;
  }
  Deliver(id, *result);
}

void Post(std::uint64_t id, SearchResult result, int askedInFrame) {
  auto shared = std::make_shared<const SearchResult>(std::move(result));
  EventProcessor::QueueEvent([id, shared, askedInFrame] { DeliverAfter(id, shared, askedInFrame); });
}

}  // namespace

int Astar::WorkerCount() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, std::min(4, cores - 1));
}

Astar::Astar(std::shared_ptr<const Heuristic> heuristic)
    : m_Heuristic(heuristic ? std::move(heuristic) : ManhattanHeuristic()),
      m_EventProcessor(EventProcessor::Instance()) {}

std::shared_ptr<const Astar::Heuristic> Astar::ManhattanHeuristic() {
  static const auto shared = std::make_shared<const Heuristic>();
  return shared;
}

void Astar::SearchPath(const NodePtr& startNode, const NodePtr& endNode, float maxVerticalDistance,
                       Success success, Failure failure) {
  if (!startNode) throw std::invalid_argument("SearchPath: startNode is missing");
  if (!endNode) throw std::invalid_argument("SearchPath: endNode is missing");
  Requests& req = TheRequests();
  const std::uint64_t id = req.next++;
  const int frame = platform::Time::frameCount();
  req.waiting.emplace(id, Pending{std::move(success), std::move(failure)});

  const std::uint64_t generation = WayPoint::Generation();
  std::shared_ptr<const GraphSnapshot> snap = req.snapshot;
  if (!snap || snap->generation != generation || snap->Find(startNode.get()) < 0) {
    snap = startNode->IsNative() ? GraphSnapshot::Build(*startNode, generation) : nullptr;
    if (snap) req.snapshot = snap;
  }
  if (!snap) {
    // Script nodes are read on the main thread only.
    Post(id, SearchLive(startNode, endNode, maxVerticalDistance), frame);
    return;
  }
  const auto start = static_cast<std::uint32_t>(snap->Find(startNode.get()));
  const std::int64_t target = snap->Find(endNode.get());
  const platform::Vector3 targetPos = endNode->Position();
  if (!endNode->Healthy()) {
    Post(id, SearchResult{}, frame);
    return;
  }
  // The virtual clock begins no frame while the search runs.
  auto job = [snap, start, target, targetPos, maxVerticalDistance, id, frame,
              hold = std::shared_ptr<platform::EngineWork::Token>(
                  std::make_shared<platform::EngineWork::Token>(platform::EngineWork::Begin("A* search")))] {
    SearchResult r;
    try {
      r = SearchSnapshot(*snap, start, target, targetPos, maxVerticalDistance);
    } catch (const std::exception& e) {
      r = SearchResult{};  // reported as a failure
    }
    Post(id, std::move(r), frame);
    hold->reset();
  };
  {
    std::lock_guard<std::mutex> guard(g_PoolLock);
    if (!g_Stopped) {
      auto& pool = PoolSlot();
      if (!pool) pool = std::make_unique<platform::ThreadPool>(WorkerCount(), "astar");
      if (pool->Post(job)) return;
    }
  }
  job();
}

void Astar::WaitForWorkers() {
  platform::ThreadPool* pool = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_PoolLock);
    pool = PoolSlot().get();
  }
  if (pool) pool->WaitIdle();
}

std::shared_ptr<const GraphSnapshot> Astar::LastSnapshot() {
  return TheRequests().snapshot;
}
std::size_t Astar::PendingCount() {
  return TheRequests().waiting.size();
}

void Astar::StopWorkers() {
  std::unique_ptr<platform::ThreadPool> pool;
  {
    std::lock_guard<std::mutex> guard(g_PoolLock);
    g_Stopped = true;
    pool = std::move(PoolSlot());
  }
  if (pool) pool->Stop();
  TheRequests().waiting.clear();
  TheRequests().snapshot.reset();
}

}  // namespace fv::pathfinding
