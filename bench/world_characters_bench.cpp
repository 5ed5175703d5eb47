// One frame of the town's movers (500 walkers and 100 birds on long paths) against its
// limit, a plain loop of the same 600 curve reads, with heap allocations per frame; and the
// draw order of 1,000 buildings against its 4,000 box sweeps alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/assets/asset.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "tests/platform/core/alloc/counting_allocator.h"
#include "world/buildings/building_sort.h"
#include "world/movers/crow_fly.h"
#include "world/movers/npc_path_move.h"
#include "world/movers/path_curve.h"

namespace {

using namespace fv::CorvinaGame;
using fv::platform::SceneObject;
using fv::platform::Vector3;

constexpr int kWalkers = 500;
constexpr int kBirds = 100;

// A winding path of 12 points, long enough that nobody arrives during a run.
template <class Config>
std::shared_ptr<Config> LongPath(float shift) {
  auto c = std::make_shared<Config>();
  for (int i = 0; i < 12; ++i) {
    c->WayPoints.emplace_back(static_cast<float>(i) * 10.0f + shift, static_cast<float>(i % 3), (i % 2) * 7.0f);
    c->WayPointProgress.push_back(static_cast<float>(i) / 11.0f);
  }
  c->TotalDistance = 1.0e6f;
  c->Speed = 1.0f;
  return c;
}

// range(0): 0 walkers only, 1 birds only, 2 both.
void BM_FrameOfMovers(benchmark::State& state) {
  fv::platform::Console::SetEcho(false);
  fv::platform::Runtime runtime;
  const bool walkers = state.range(0) != 1;
  const bool birds = state.range(0) != 0;
  for (int i = 0; walkers && i < kWalkers; ++i) {
    SceneObject::Create("walker")->AddComponent<NpcPathMove>()->StartWithPath(
        LongPath<BasicPathConfig>(static_cast<float>(i)), {}, {});
  }
  // Birds carry the states their flight plays, as content does (a missing animator would
  // cost a warning line per state asked for).
  std::string error;
  auto* controller = fv::platform::Asset::Adopt(fv::platform::RuntimeAnimatorController::Parse(
      "Crow", R"({"clips": [{"name": "loop", "loop": true, "length": 1}],
                  "layers": [{"states": [{"name": "fly", "clip": "loop"}, {"name": "glide", "clip": "loop"}]}]})",
      error));
  for (int i = 0; birds && i < kBirds; ++i) {
    auto flight = LongPath<CrowPathConfig>(static_cast<float>(i));
    flight->SkipLookAt = true;
    SceneObject* crow = SceneObject::Create("crow");
    crow->AddComponent<fv::platform::Animator>()->set_runtimeAnimatorController(controller);
    crow->AddComponent<CrowFly>()->StartWithPath(flight, {}, {});
  }
  for (int i = 0; i < 10; ++i) runtime.Step();  // birds in the air, buffers warm
  const long before = fv::platform::test::AllocationCount();
  long long frames = 0;
  for (auto _ : state) {
    runtime.Step();
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["movers"] = (walkers ? kWalkers : 0) + (birds ? kBirds : 0);
}
BENCHMARK(BM_FrameOfMovers)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The limit: the 600 curve reads alone.
void BM_PlainGetPointLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<CatmullRom>> curves;
  for (int i = 0; i < kWalkers + kBirds; ++i) {
    auto c = LongPath<BasicPathConfig>(static_cast<float>(i));
    curves.push_back(CatmullRom::CreateFromConfig(c->WayPoints, c->WayPointProgress, c->TotalDistance));
  }
  float u = 0.1f;
  for (auto _ : state) {
    for (const auto& c : curves) benchmark::DoNotOptimize(c->GetPoint(u));
    u = u > 0.9f ? 0.1f : u + 0.0001f;
  }
}
BENCHMARK(BM_PlainGetPointLoop)->Unit(benchmark::kMicrosecond);

// 1,000 boxes on a grid with small gaps, so the sweeps find neighbours.
struct Town {
  Town() {
    fv::platform::Console::SetEcho(false);
    for (int x = 0; x < 32; ++x) {
      for (int z = 0; z < 32 && static_cast<int>(list.items.size()) < 1000; ++z) {
        SceneObject* o = SceneObject::Create("house");
        o->transform().set_position({x * 1.5f, 0, z * 1.5f});
        auto* box = o->AddComponent<fv::platform::BoxCollider>();
        box->set_size({1, 2, 1});
        list.Add(box);
        map.SetValue(box, x * 100 + z);
      }
    }
    fv::platform::Physics::SyncTransforms();
  }
  fv::platform::Runtime runtime;
  ColliderList list;
  ColliderIntDictionary map;
  const Vector3 view = Vector3(-1, -1, 1).normalized();
};

void BM_Sort1000Buildings(benchmark::State& state) {
  Town town;
  BuildingSort sorter;
  std::vector<int> uids, orders;
  for (auto _ : state) {
    sorter.Sort(town.view, town.list, town.map, uids, orders);
    benchmark::DoNotOptimize(orders.data());
  }
  state.counters["buildings"] = static_cast<double>(uids.size());
}
BENCHMARK(BM_Sort1000Buildings)->Unit(benchmark::kMillisecond);

// The peer: the same 4,000 sweeps, nothing else.
void BM_Sweeps4000(benchmark::State& state) {
  Town town;
  using fv::platform::Physics;
  using fv::platform::Quaternion;
  const Vector3 d = town.view;
  for (auto _ : state) {
    std::size_t hits = 0;
    for (const auto& ref : town.list.items) {
      const Vector3 k = ref.Get()->bounds().center;
      const Vector3 h(0.5f, 1.0f, 0.5f);
      hits += Physics::BoxCastAll({k.x - h.x - 0.01f, k.y, k.z}, {0, 0.95f * h.y, 0.95f * h.z}, d,
                                  Quaternion::identity(), 5.0f).size();
      hits += Physics::BoxCastAll({k.x, k.y, k.z + h.z + 0.01f}, {0.95f * h.x, 0.95f * h.y, 0}, d,
                                  Quaternion::identity(), 5.0f).size();
      hits += Physics::BoxCastAll({k.x, k.y, k.z - h.z - 0.01f}, {0.95f * h.x, 0.95f * h.y, 0}, -d,
                                  Quaternion::identity(), 5.0f).size();
      hits += Physics::BoxCastAll({k.x + h.x + 0.01f, k.y, k.z}, {0, 0.95f * h.y, 0.95f * h.z}, -d,
                                  Quaternion::identity(), 5.0f).size();
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_Sweeps4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
