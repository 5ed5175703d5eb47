// One frame of the tween library with 10,000 running tweens (half float values, half world
// moves of transforms) against the limit: a plain loop doing the same eased interpolation
// into the same setters, with no tween bookkeeping. Then 1,000 recyclable tweens made and
// finished in a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_shortcuts.h"

namespace {

using namespace fv::platform;

constexpr int kFloats = 5000;
constexpr int kMoves = 5000;
constexpr float kDt = 1.0f / 60.0f;

std::vector<Transform*> MakeMovers() {
  std::vector<Transform*> out;
  for (int i = 0; i < kMoves; ++i) out.push_back(&SceneObject::Create("mover")->transform());
  return out;
}

void BM_TweenFrame10k(benchmark::State& state) {
  Console::SetEcho(false);
  Runtime runtime;
  Tweens::SetTweensCapacity(kFloats + kMoves, 64);
  std::vector<float> values(kFloats, 0.0f);
  for (float& v : values) {
    Tweens::To([&v] { return v; }, [&v](float f) { v = f; }, 1.0f, 2.0f).SetLoops(-1, LoopType::Yoyo);
  }
  for (Transform* t : MakeMovers()) TweenMove(t, Vector3(5, 1, 2), 3.0f).SetLoops(-1, LoopType::Yoyo);
  runtime.Step(kDt);  // sets the frame's delta and starts every tween
  for (auto _ : state) FrameHooks::Run(FramePhase::Tweens);
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * (kFloats + kMoves));
}
BENCHMARK(BM_TweenFrame10k)->Unit(benchmark::kMicrosecond);

// The same work without the library: elapsed time, yoyo, the default ease, the same setters.
void BM_PlainEasedLoop10k(benchmark::State& state) {
  Console::SetEcho(false);
  Runtime runtime;
  struct Value {
    float* target;
    float start, end, elapsed;
  };
  struct Move {
    Transform* t;
    Vector3 start, end;
    float elapsed;
  };
  std::vector<float> values(kFloats, 0.0f);
  std::vector<Value> vs;
  for (float& v : values) vs.push_back({&v, 0.0f, 1.0f, 0.0f});
  std::vector<Move> ms;
  for (Transform* t : MakeMovers()) ms.push_back({t, t->position(), Vector3(5, 1, 2), 0.0f});
  auto phase = [](float elapsed, float duration) {
    const float loops = std::floor(elapsed / duration);
    float u = elapsed / duration - loops;
    if (static_cast<int>(loops) % 2 == 1) u = 1.0f - u;
    return EaseValue(Ease::OutQuad, u);
  };
  for (auto _ : state) {
    for (Value& v : vs) {
      v.elapsed += kDt;
      const float e = phase(v.elapsed, 2.0f);
      *v.target = v.start + (v.end - v.start) * e;
    }
    for (Move& m : ms) {
      m.elapsed += kDt;
      const float e = phase(m.elapsed, 3.0f);
      m.t->set_position(m.start + (m.end - m.start) * e);
    }
  }
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * (kFloats + kMoves));
}
BENCHMARK(BM_PlainEasedLoop10k)->Unit(benchmark::kMicrosecond);

// 1,000 recyclable tweens made, stepped once and finished, per frame.
void BM_RecycledTweens1k(benchmark::State& state) {
  Console::SetEcho(false);
  Runtime runtime;
  Tweens::SetTweensCapacity(2000, 64);
  float sink = 0.0f;
  runtime.Step(kDt);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      Tweens::To([&sink] { return sink; }, [&sink](float f) { sink = f; }, 1.0f, 0.001f).SetRecyclable();
    }
    FrameHooks::Run(FramePhase::Tweens);
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RecycledTweens1k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
