// One engine frame with 10,000 components (Update) and 10,000 routines, against the limit:
// a plain loop over 20,000 std::function calls doing the same work.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace fv::platform {
namespace {

constexpr int kCount = 10000;

class Ticker : public Component {
 public:
  explicit Ticker(long* counter) : m_Counter(counter) {}

 protected:
  void Update() override { ++*m_Counter; }

 private:
  long* m_Counter;
};

// Resumed every frame.
Routine EveryFrame(long& counter) {
  for (;;) {
    co_await nullptr;
    ++counter;
  }
}

// Tested every frame, resumed rarely.
Routine Sleeping(long& counter) {
  for (;;) {
    co_await WaitForSeconds(1000.0f);
    ++counter;
  }
}

template <bool kResumeEveryFrame>
void BM_EngineFrame(benchmark::State& state) {
  Console::SetEcho(false);
  Runtime runtime;
  long counter = 0;
  for (int i = 0; i < kCount; ++i) {
    SceneObject* o = SceneObject::Create("o");
    Component* c = o->AddComponent<Ticker>(&counter);
    c->StartCoroutine(kResumeEveryFrame ? EveryFrame(counter) : Sleeping(counter));
  }
  runtime.Step(0.016);  // Start of every component
  for (auto _ : state) {
    runtime.Step(0.016);
  }
  benchmark::DoNotOptimize(counter);
  state.counters["components"] = kCount;
  state.counters["routines"] = kCount;
}
BENCHMARK(BM_EngineFrame<true>)->Name("EngineFrame/routines_resumed_each_frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame<false>)->Name("EngineFrame/routines_waiting_on_time")->Unit(benchmark::kMicrosecond);

// Where the time goes: each pass alone. A component without Update is skipped by the Update
// pass without being read, so the second row is the routine pass and its resumes.
class Idle : public Component {};

template <bool kWithUpdate>
void BM_OnePass(benchmark::State& state) {
  Console::SetEcho(false);
  Runtime runtime;
  long counter = 0;
  for (int i = 0; i < kCount; ++i) {
    SceneObject* o = SceneObject::Create("o");
    if (kWithUpdate) {
      o->AddComponent<Ticker>(&counter);
    } else {
      o->AddComponent<Idle>()->StartCoroutine(EveryFrame(counter));
    }
  }
  runtime.Step(0.016);
  for (auto _ : state) {
    runtime.Step(0.016);
  }
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_OnePass<true>)->Name("Parts/update_pass_10000_no_routines")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePass<false>)->Name("Parts/routine_pass_10000_resumed_no_update")->Unit(benchmark::kMicrosecond);

// The floor of a resume: 10,000 bare coroutines (no scheduler, no waits) resumed from one
// array, their frames made one after another.
struct Bare {
  struct promise_type {
    Bare get_return_object() { return Bare{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
  };
  std::coroutine_handle<promise_type> handle;
};

Bare BareLoop(long& counter) {
  for (;;) {
    co_await std::suspend_always{};
    ++counter;
  }
}

void BM_BareResumes(benchmark::State& state) {
  long counter = 0;
  std::vector<std::coroutine_handle<>> frames;
  for (int i = 0; i < kCount; ++i) frames.push_back(BareLoop(counter).handle);
  for (auto _ : state) {
    for (auto h : frames) h.resume();
    benchmark::ClobberMemory();
  }
  for (auto h : frames) h.destroy();
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_BareResumes)->Name("Floor/bare_coroutine_resumes_10000")->Unit(benchmark::kMicrosecond);

// The limit: the same number of calls through std::function, with nothing else to do.
void BM_StdFunctionLoop(benchmark::State& state) {
  long counter = 0;
  std::vector<std::function<void()>> calls;
  calls.reserve(2 * kCount);
  for (int i = 0; i < 2 * kCount; ++i) calls.emplace_back([&counter] { ++counter; });
  for (auto _ : state) {
    for (auto& f : calls) f();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_StdFunctionLoop)->Name("Limit/std_function_calls_20000")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fv::platform

BENCHMARK_MAIN();
