// Cost of one frame with 1,000 frame-stepped tasks running, side by side with the plain
// engine routine runner stepping 1,000 routines that do the same (wait a frame, forever).
// Both run on the same runtime and virtual clock; the difference is the price of the task
// framework's state controller (status and cancel checks, the stepped body).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/tasks/coroutine_task.h"
#include "platform/core/routine.h"

#include "bench/bench_engine.h"

namespace {

constexpr int kCount = 1000;

class Ticker : public fv::CoroutineTask {
 public:
  long long ticks = 0;

 protected:
  fv::TaskRoutine CoroutineMethod() override { return Body(this); }

 private:
  static fv::TaskRoutine Body(Ticker* self) {
    for (;;) {
      ++self->ticks;
      co_await nullptr;
    }
  }
};

fv::platform::Routine PlainTicker(long long* ticks) {
  for (;;) {
    ++*ticks;
    co_await nullptr;
  }
}

using World = fv::bench::BenchEngine;

void BM_FrameWith1000CoroutineTasks(benchmark::State& state) {
  World world;
  std::vector<std::shared_ptr<Ticker>> tasks;
  for (int i = 0; i < kCount; ++i) {
    tasks.push_back(std::make_shared<Ticker>());
    tasks.back()->Run();
  }
  world.runtime->Step();  // every body has taken its first step
  for (auto _ : state) world.runtime->Step();
  state.SetItemsProcessed(state.iterations() * kCount);
  benchmark::DoNotOptimize(tasks.front()->ticks);
}
BENCHMARK(BM_FrameWith1000CoroutineTasks);

void BM_FrameWith1000PlainRoutines(benchmark::State& state) {
  World world;
  std::vector<long long> ticks(kCount);
  for (int i = 0; i < kCount; ++i) world.host->StartCoroutine(PlainTicker(&ticks[i]));
  world.runtime->Step();
  for (auto _ : state) world.runtime->Step();
  state.SetItemsProcessed(state.iterations() * kCount);
  benchmark::DoNotOptimize(ticks.front());
}
BENCHMARK(BM_FrameWith1000PlainRoutines);

// The frame itself with nothing running, to read the two figures above against.
void BM_EmptyFrame(benchmark::State& state) {
  World world;
  for (auto _ : state) world.runtime->Step();
}
BENCHMARK(BM_EmptyFrame);

}  // namespace

BENCHMARK_MAIN();
