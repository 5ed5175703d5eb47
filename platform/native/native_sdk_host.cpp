#include "platform/native/native_sdk_host.h"

#include <mutex>
#include <utility>
#include <vector>

namespace fv::platform {
namespace {

struct HostState {
  std::mutex lock;  // guards threads
  std::vector<std::shared_ptr<NativeThread>> threads;  // in creation order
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
