// LoomUtil, the SDK family's main-thread queue, side by side with the engine's
// MainThreadDispatcher: posts per second from 8 producer threads, and the cost of draining
// 10,000 actions in one frame step.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/main_thread.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/core/runtime.h"
#include "sdk_core/loom/loom_util.h"

namespace {

using fv::QNSDK::Util::LoomUtil;
using fv::platform::MainThreadDispatcher;

// Times two queues in the same two ways: filling them from several threads at once, and running a
// filled batch on one thread. In the posting runs the emptying between rounds is untimed, so
// thread start, posting and joining are what counts; in the draining runs the filling is untimed
// instead. The queued actions just add to a counter, which leaves the queue's own cost to
// dominate.
constexpr int kProducers = 8;
constexpr int kPostsPerProducer = 10000;
constexpr int kDrainActions = 10000;

// `post` is called from eight threads at once, so it must tolerate concurrent calls. The threads
// hold it by reference, and the joins before the return keep it alive for them. One call makes 8 ×
// 10,000 = 80,000 posts.
template <class Post>
void ProduceFrom8Threads(Post post) {
  std::vector<std::thread> producers;
  producers.reserve(kProducers);
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&post] {
      for (int i = 0; i < kPostsPerProducer; ++i) post();
    });
  }
  for (std::thread& t : producers) t.join();
}

void BM_Loom_Post8Producers(benchmark::State& state) {
  fv::platform::MainThread::Claim();
  std::atomic<int> sink{0};
  for (auto _ : state) {
    ProduceFrom8Threads([&sink] { LoomUtil::QueueOnMainThread([&sink] { sink.fetch_add(1, std::memory_order_relaxed); }); });
    state.PauseTiming();
    LoomUtil::ClearForTests();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kProducers * kPostsPerProducer);
}
// Wall time, because the posting runs on other threads, whose CPU time the benchmark thread's own
// clock leaves out.
BENCHMARK(BM_Loom_Post8Producers)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Dispatcher_Post8Producers(benchmark::State& state) {
  fv::platform::MainThread::Claim();
  std::atomic<int> sink{0};
  for (auto _ : state) {
    ProduceFrom8Threads([&sink] { MainThreadDispatcher::Post([&sink] { sink.fetch_add(1, std::memory_order_relaxed); }); });
    state.PauseTiming();
    MainThreadDispatcher::Drain();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kProducers * kPostsPerProducer);
}
BENCHMARK(BM_Dispatcher_Post8Producers)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Loom_Drain10k(benchmark::State& state) {
  fv::platform::Console::SetEcho(false);
  fv::platform::Runtime runtime;
  LoomUtil* loom = LoomUtil::Current();
  long sum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The join comes before the timer resumes, so the whole batch is posted and thread start-up
    // stays out of the figure.
    std::thread([&sum] {
      for (int i = 0; i < kDrainActions; ++i) LoomUtil::QueueOnMainThread([&sum, i] { sum += i; });
    }).join();
    state.ResumeTiming();
    loom->Step();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kDrainActions);
}
BENCHMARK(BM_Loom_Drain10k)->Unit(benchmark::kMicrosecond);

void BM_Dispatcher_Drain10k(benchmark::State& state) {
  fv::platform::MainThread::Claim();
  long sum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // `i` is copied since the loop is over when the batch is drained; one batch adds 0 + 1 + ... +
    // 9,999 = 49,995,000.
    for (int i = 0; i < kDrainActions; ++i) MainThreadDispatcher::Enqueue([&sum, i] { sum += i; });
    state.ResumeTiming();
    MainThreadDispatcher::Drain();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kDrainActions);
}
BENCHMARK(BM_Dispatcher_Drain10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
