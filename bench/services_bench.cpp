// Engine services against their limits. The main-thread dispatcher against a bare mutex and
// vector queue of std::function (the least any such queue can cost); the preference
// store's atomic save against writing the same bytes straight over the file with one fsync
// (what giving up crash safety would save).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/main_thread.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/core/player_prefs.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace fv::platform;

constexpr int kActions = 1000;

// The limit: one lock per push, one swap per drain, no logging or re-entrance guard.
struct BareQueue {
  std::mutex lock;
  std::vector<std::function<void()>> queued, batch;
  void Push(std::function<void()> f) {
    std::lock_guard<std::mutex> g(lock);
    queued.push_back(std::move(f));
  }
  void Drain() {
    {
      std::lock_guard<std::mutex> g(lock);
      batch.swap(queued);
    }
    for (auto& f : batch) f();
    batch.clear();
  }
};

// 1000 actions queued, then drained, on the main thread: what a frame pays for the queue
// itself (thread start-up would drown these figures, so no worker thread here).
void BM_Dispatcher_EnqueueThenDrain(benchmark::State& state) {
  MainThread::Claim();
  int sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kActions; ++i) MainThreadDispatcher::Enqueue([&sum, i] { sum += i; });
    MainThreadDispatcher::Drain();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_Dispatcher_EnqueueThenDrain);

void BM_BareQueue_EnqueueThenDrain(benchmark::State& state) {
  BareQueue queue;
  int sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kActions; ++i) queue.Push([&sum, i] { sum += i; });
    queue.Drain();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_BareQueue_EnqueueThenDrain);

// A store of 200 entries (a generous game's worth) saved after one change.
void BM_PlayerPrefs_AtomicSave(benchmark::State& state) {
  fv::test::TempDir dir;
  Application::set_preferencesFile((dir / "prefs.bin").string());
  PlayerPrefs::Reload();
  for (int i = 0; i < 200; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(40, 'v'));
  int n = 0;
  for (auto _ : state) {
    PlayerPrefs::SetInt("counter", ++n);
    if (!PlayerPrefs::Save()) state.SkipWithError("save failed");
  }
  PlayerPrefs::Reload();
  Application::ResetToDefaults();
}
BENCHMARK(BM_PlayerPrefs_AtomicSave)->UseRealTime();

// The same number of bytes written over the file in place, with one fsync.
void BM_InPlaceWriteAndFsync(benchmark::State& state) {
  fv::test::TempDir dir;
  const std::string path = (dir / "prefs.bin").string();
  const std::string bytes(200 * (1 + 4 + 5 + 4 + 40) + 16, 'x');
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
      state.SkipWithError("write failed");
    }
    if (fd >= 0) ::close(fd);
  }
}
BENCHMARK(BM_InPlaceWriteAndFsync)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
