#include "platform/native/native_sdk_host.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/engine_work.h"

namespace fv::platform {
namespace {

struct HostState {
  std::mutex lock;  // guards threads, letGo
  std::vector<std::shared_ptr<NativeThread>> threads;  // in creation order
  // Per thread: jobs up to this posted count stopped holding frames (the hold limit passed).
  std::map<const NativeThread*, std::uint64_t> letGo;
};

// Never freed, so a thread made during exit still finds it.
HostState& State() {
  static HostState* state = new HostState;
  return *state;
}

std::vector<std::shared_ptr<NativeThread>> Snapshot() {
  HostState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.threads;
}

std::uint64_t LetGoMark(const NativeThread* thread) {
  HostState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  auto it = state.letGo.find(thread);
  return it == state.letGo.end() ? 0 : it->second;
}

// Work this thread still owes the frame: posted, unfinished, not let go.
bool Owes(const NativeThread& thread, std::uint64_t& target) {
  target = thread.postedCount();
  return thread.doneCount() < target && target > LetGoMark(&thread);
}

// Until no thread owes the frame: a job may post onto a thread already passed, so passes
// repeat until one finds nothing to wait for.
bool Settle(EngineWork::Clock::time_point deadline) {
  for (;;) {
    bool waited = false;
    for (const auto& thread : Snapshot()) {
      std::uint64_t target = 0;
      if (!Owes(*thread, target)) continue;
      waited = true;
      if (!thread->WaitUntilDone(target, deadline)) return false;
    }
    if (!waited) return true;
  }
}

std::vector<std::string> Running() {
  std::vector<std::string> names;
  for (const auto& thread : Snapshot()) {
    std::uint64_t target = 0;
    if (Owes(*thread, target)) names.push_back("native SDK thread " + thread->name());
  }
  return names;
}

void LetGo() {
  for (const auto& thread : Snapshot()) {
    const std::uint64_t posted = thread->postedCount();
    HostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.letGo[thread.get()] = posted;
  }
}

// The frame loop waits for the native threads as for other engine work (engine_work.h):
// before each virtual-clock frame every thread has run what earlier frames gave it, and what
// the main thread posts during a frame is held until the frame is over. Registered while
// static objects are made, on the main thread, before any frame.
[[maybe_unused]] const int g_EngineWorkSource = EngineWork::AddSource(EngineWork::Source{
    .settle = Settle,
    .running = Running,
    .letGo = LetGo,
    .beginHolding = [] { NativeThread::SetHoldingMainThreadPosts(true); },
    .releaseHeld =
        [] {
          NativeThread::SetHoldingMainThreadPosts(false);
          for (const auto& thread : Snapshot()) thread->ReleaseHeld();
        },
});

}  // namespace

std::shared_ptr<NativeThread> NativeSdkHost::CreateThread(std::string name) {
  auto thread = std::make_shared<NativeThread>(std::move(name));
  HostState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.threads.push_back(thread);
  return thread;
}

void NativeSdkHost::DrainAll() {
  // Outside the lock: a draining job may create a thread.
  for (const auto& thread : Snapshot()) thread->Drain();
}

void NativeSdkHost::Shutdown() {
  std::vector<std::shared_ptr<NativeThread>> threads;
  {
    HostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    threads.swap(state.threads);
    state.letGo.clear();
  }
  // Every thread refuses first, so no job posts onto a thread that has already been drained.
  for (const auto& thread : threads) thread->RefusePosts();
  for (const auto& thread : threads) thread->Drain();
  for (auto it = threads.rbegin(); it != threads.rend(); ++it) (*it)->Join();
}

int NativeSdkHost::ThreadCount() {
  HostState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return static_cast<int>(state.threads.size());
}

int NativeSdkHost::EscapedExceptions() {
  int total = 0;
  for (const auto& thread : Snapshot()) total += thread->escapedExceptions();
  return total;
}

}  // namespace fv::platform
