// The audio manager's frame step (the reaper) with 64 and 256 registered voices, a third
// each looping, paused and finishing; between steps the finished ones, reaped into the pool,
// are played again and a frame ends them (not timed). The limit: a plain loop over as many
// playing/paused flags in one array, collecting the finished ones into a reused vector.
// Aim: within 3x of the limit, no allocation per step.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "tests/platform/core/alloc/counting_allocator.h"
#include "tests/presentation/alloc/audio_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_AudioFrameStep(benchmark::State& state) {
  fv::test::AudioScene scene(static_cast<int>(state.range(0)));
  for (int i = 0; i < 5; ++i) {
    scene.Replay();
    scene.manager->FrameStep();
  }
  long allocations = 0;
  long steps = 0;
  for (auto _ : state) {
    scene.Replay();
    const long before = fv::platform::test::AllocationCount();
    const auto start = Clock::now();
    scene.manager->FrameStep();
    const auto end = Clock::now();
    allocations += fv::platform::test::AllocationCount() - before;
    ++steps;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(BM_AudioFrameStep)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The walk alone: the same voices once the finished ones are reaped and not replayed, so a
// step finds nothing to hand back.
void BM_AudioFrameStepNothingFinished(benchmark::State& state) {
  fv::test::AudioScene scene(static_cast<int>(state.range(0)));
  scene.Replay();
  scene.manager->FrameStep();
  for (auto _ : state) scene.manager->FrameStep();
}
BENCHMARK(BM_AudioFrameStepNothingFinished)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// The limit: the same number of voices as flags in one array.
void BM_PlainFlagLoop(benchmark::State& state) {
  struct Flags {
    bool playing;
    bool paused;
  };
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<Flags> flags(n);
  std::vector<std::size_t> finished;
  finished.reserve(n);
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) flags[i] = {i % 3 != 2, i % 3 == 1};
    benchmark::ClobberMemory();
    const auto start = Clock::now();
    finished.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (!flags[i].playing && !flags[i].paused) finished.push_back(i);
    }
    for (std::size_t i : finished) flags[i].paused = true;  // handed back
    benchmark::DoNotOptimize(finished.data());
    benchmark::ClobberMemory();
    const auto end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_PlainFlagLoop)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
