// A frame of 500 animators (two looping states with position and rotation curves, a bool
// switching them every 60 frames), stepped as the animation phase steps them, against the
// plain loop of the same state updates: a time per object, the same linear keys and the
// same transform writes. Counts heap allocations per frame once steady (aim: none).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "tests/platform/core/alloc/counting_allocator.h"

namespace {

using namespace fv::platform;

constexpr int kAnimators = 500;
constexpr float kFrame = 1.0f / 60.0f;

constexpr const char* kController = R"({
  "parameters": [{"name": "walk", "type": "bool"}],
  "clips": [
    {"name": "idle", "loop": true, "length": 1,
     "curves": [{"path": "", "property": "localPosition.y", "keys": [[0, 0], [0.5, 1], [1, 0]]},
                {"path": "", "property": "localEulerAngles.z", "keys": [[0, 0], [1, 90]]}]},
    {"name": "walk", "loop": true, "length": 2,
     "curves": [{"path": "", "property": "localPosition.y", "keys": [[0, 0], [1, 2], [2, 0]]},
                {"path": "", "property": "localEulerAngles.z", "keys": [[0, 90], [2, 0]]}]}],
  "layers": [{"states": [{"name": "idle", "clip": "idle"}, {"name": "walk", "clip": "walk"}],
    "transitions": [{"from": "idle", "to": "walk", "conditions": [{"parameter": "walk", "mode": "if"}]},
                    {"from": "walk", "to": "idle", "conditions": [{"parameter": "walk", "mode": "ifnot"}]}]}]
})";

struct Scene {
  Scene() {
    Console::SetEcho(false);
    std::string error;
    controller = Asset::Adopt(RuntimeAnimatorController::Parse("Bench", kController, error));
    for (int i = 0; i < kAnimators; ++i) {
      SceneObject* o = SceneObject::Create("npc");
      auto* a = o->AddComponent<Animator>();
      a->set_runtimeAnimatorController(controller);
      animators.push_back(a);
    }
  }
  Runtime runtime;
  RuntimeAnimatorController* controller = nullptr;
  std::vector<Animator*> animators;
};

void BM_AnimatorFrame(benchmark::State& state) {
  Scene scene;
  long frame = 0;
  auto step = [&] {
    if (frame % 60 == 0) {
      const bool walk = (frame / 60) % 2 == 1;
      for (Animator* a : scene.animators) a->SetBool("walk", walk);
    }
    Animator::StepAll(kFrame);
    ++frame;
  };
  for (int i = 0; i < 240; ++i) step();  // steady: every state and cache seen
  const long before = fv::platform::test::AllocationCount();
  for (auto _ : state) step();
  state.counters["allocs/frame"] =
      static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimatorFrame)->Unit(benchmark::kMicrosecond);

// The peer: per object a state and a time, the same keys evaluated by hand, the same writes.
void BM_PlainStateLoop(benchmark::State& state) {
  Scene scene;
  struct Npc {
    Transform* t;
    int state;
    double time;
  };
  std::vector<Npc> npcs;
  for (Animator* a : scene.animators) npcs.push_back({&a->transform(), 0, 0.0});
  auto lerp = [](float a, float b, float x) { return a + (b - a) * x; };
  long frame = 0;
  const long before = fv::platform::test::AllocationCount();
  for (auto _ : state) {
    const bool walk = (frame / 60) % 2 == 1;
    for (Npc& n : npcs) {
      const int want = walk ? 1 : 0;
      if (n.state != want) {
        n.state = want;
        n.time = 0;
      }
      n.time += kFrame;
      const double len = n.state ? 2.0 : 1.0;
      float t = static_cast<float>(std::fmod(n.time, len));
      const float half = static_cast<float>(len / 2);
      const float top = n.state ? 2.0f : 1.0f;
      const float y = t < half ? lerp(0, top, t / half) : lerp(top, 0, (t - half) / half);
      const float z = n.state ? lerp(90, 0, t / 2) : lerp(0, 90, t);
      Vector3 p = n.t->localPosition();
      p.y = y;
      n.t->set_localPosition(p);
      Vector3 e = n.t->localEulerAngles();
      e.z = z;
      n.t->set_localEulerAngles(e);
    }
    ++frame;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainStateLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
