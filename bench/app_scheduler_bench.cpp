// One timer pass with 10,000 timers, against the limit: a plain loop over 10,000
// std::function calls doing the same work. Two shapes: every timer due each frame (each is
// called), and timers that wait (each only accumulates its frame time).
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "app/timers/scheduler.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace fv {
namespace {

constexpr int kTimers = 10000;

class BenchScheduler : public Scheduler {
 public:
  void Pass() { Update(); }
};

void BM_SchedulerPass(benchmark::State& state) {
  const bool due = state.range(0) != 0;
  platform::Console::SetEcho(false);
  platform::Runtime runtime;
  runtime.Step(0.016);
  auto* scheduler = platform::SceneObject::Create("root")->AddComponent<BenchScheduler>();
  scheduler->set_enabled(false);  // passes are run by hand here
  long counter = 0;
  for (int i = 0; i < kTimers; ++i) {
    scheduler->AddRepeat([&counter](float t) { counter += t > 0; }, 0, due ? 0.0f : 1e9f);
  }
  scheduler->Pass();  // start delays over
  for (auto _ : state) scheduler->Pass();
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_SchedulerPass)->Arg(1)->Arg(0)->ArgName("due")->Unit(benchmark::kMicrosecond);

// The limit's loop in a function of its own, aligned, so where the rest of the binary puts
// it does not move its speed between builds (it read 17 or 20 us with identical code).
[[gnu::noinline, gnu::aligned(64)]] void CallAll(std::vector<std::function<void(float)>>& calls, float dt) {
  for (auto& f : calls) f(dt);
}

void BM_PlainFunctionLoop(benchmark::State& state) {
  long counter = 0;
  std::vector<std::function<void(float)>> calls;
  for (int i = 0; i < kTimers; ++i) calls.emplace_back([&counter](float t) { counter += t > 0; });
  float dt = 0.016f;
  for (auto _ : state) {
    CallAll(calls, dt);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_PlainFunctionLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fv

BENCHMARK_MAIN();
