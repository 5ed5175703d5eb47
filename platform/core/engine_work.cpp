#include "platform/core/engine_work.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/main_thread.h"
#include "platform/core/thread_pool.h"

namespace fv::platform {

namespace {

struct Entry {
  std::string what;
  bool holding = true;  // false once let go after the hold limit
};

struct Registry {
  std::mutex lock;                  // guards entries and holding
  std::condition_variable over;     // a holding entry ended
  std::map<std::uint64_t, Entry> entries;
  std::uint64_t nextId = 1;
  int holding = 0;

  // Main thread only, but for holdPosts.
  std::atomic<bool> holdPosts{false};  // read by any poster, written by the main thread
  std::vector<std::function<void()>> held;
  std::map<int, EngineWork::Source> sources;
  int nextSource = 1;

  static Registry& Get() {
    // Never destroyed: a pool worker may end its job's token while statics go at exit.
    static Registry* registry = new Registry;
    return *registry;
  }
};

// The handle `Begin` gives out: ends its entry when the last copy goes.
struct Running {
  explicit Running(std::uint64_t entryId) : id(entryId) {}
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running() {
    Registry& r = Registry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.entries.find(id);
    if (it == r.entries.end()) return;
    if (it->second.holding && --r.holding == 0) r.over.notify_all();
    r.entries.erase(it);
  }
  std::uint64_t id;
};

}  // namespace

EngineWork::Token EngineWork::Begin(std::string what) {
  Registry& r = Registry::Get();
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    id = r.nextId++;
    r.entries.emplace(id, Entry{std::move(what)});
    ++r.holding;
  }
  return std::make_shared<Running>(id);
}

bool EngineWork::Post(std::string what, std::function<void()> job) {
  ThreadPool& pool = ThreadPool::Shared();
  if (pool.stopping()) return false;
  // The token is captured beside the job: the pool drops a job's state after running it,
  // so the work reads as over only once its results are published.
  std::function<void()> wrapped = [token = Begin(std::move(what)), job = std::move(job)] { job(); };
  Registry& r = Registry::Get();
  // Only the main thread's posts are held: a job's own follow-up work is waited for anyway.
  if (r.holdPosts.load() && MainThread::Id() == std::this_thread::get_id()) {
    r.held.push_back(std::move(wrapped));
    return true;
  }
  return pool.Post(std::move(wrapped));
}

int EngineWork::AddSource(Source source) {
  Registry& r = Registry::Get();
  const int id = r.nextSource++;
  r.sources.emplace(id, std::move(source));
  return id;
}

void EngineWork::RemoveSource(int id) { Registry::Get().sources.erase(id); }

void EngineWork::BeginHolding() {
  Registry& r = Registry::Get();
  r.holdPosts.store(true);
  for (auto& [id, source] : r.sources) {
    if (source.beginHolding) source.beginHolding();
  }
}

void EngineWork::ReleaseHeld() {
  Registry& r = Registry::Get();
  r.holdPosts.store(false);
  for (auto& [id, source] : r.sources) {
    if (source.releaseHeld) source.releaseHeld();
  }
  std::vector<std::function<void()>> held;
  held.swap(r.held);
  for (std::function<void()>& job : held) ThreadPool::Shared().Post(std::move(job));
}

std::vector<std::string> EngineWork::WaitUntilOver(Clock::time_point deadline) {
  Registry& r = Registry::Get();
  ReleaseHeld();
  for (;;) {
    // Sources first: pool jobs cannot start web requests, so one pass each is enough, and
    // a source at rest answers at once on a second pass.
    bool sourcesAtRest = true;
    for (auto& [id, source] : r.sources) {
      if (!source.settle(deadline)) sourcesAtRest = false;
    }
    bool jobsOver = false;
    {
      std::unique_lock<std::mutex> guard(r.lock);
      jobsOver = r.over.wait_until(guard, deadline, [&r] { return r.holding == 0; });
    }
    if (jobsOver && sourcesAtRest) return {};
    if (Clock::now() >= deadline) break;
  }
  std::vector<std::string> still;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto& [id, entry] : r.entries) {
      if (!entry.holding) continue;
      still.push_back(entry.what);
      entry.holding = false;
    }
    r.holding = 0;
  }
  for (auto& [id, source] : r.sources) {
    for (std::string& name : source.running()) still.push_back(std::move(name));
    source.letGo();
  }
  return still;
}

int EngineWork::holdingCount() {
  Registry& r = Registry::Get();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.holding;
}

}  // namespace fv::platform
