// Set-up and first frame step of the grouped asset loader (`LoadBundleAssetTaskAsync`) for
// 5,000 asset names over 500 bundles (10 names a bundle, every bundle with 2 dependencies
// out of 50 shared ones), against the limit of one 60 Hz frame (16.7 ms): a `LoadAssets`
// call of that size must not cost the frame it is made in. Side by side: the same set-up
// for the bundle load task (`LoadBundleTask`, 500 bundles), the smaller peer it builds on.
//
// Set-up is `Init` (index lookups, grouping, references, ordering); the step is the body's
// first pass (six loads started, then the soft bound's wait). The files do not exist, so
// the loads fail on the pool without touching the measurement.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bundles/bundle_cache.h"
#include "engine/files/file_index.h"
#include "engine/bundles/load_bundle_asset_task_async.h"
#include "engine/bundles/load_bundle_task.h"

#include "bench/bench_engine.h"

namespace {

constexpr int kBundles = 500;
constexpr int kAssetsPerBundle = 10;
constexpr int kSharedDeps = 50;

struct World : fv::bench::BenchEngine {
  World() {
    runtime->Step();
    index = std::make_shared<fv::ResBundleIndices>();
    for (int d = 0; d < kSharedDeps; ++d) {
      auto dep = std::make_shared<fv::BundleFileInfo>("dep/d" + std::to_string(d) + ".x");
      dep->SetLocationPath("file:///nonexistent/fernvale-bench");
      index->BuildBoundFileInfo(dep);
    }
    for (int b = 0; b < kBundles; ++b) {
      const std::string bundle = "ui/b" + std::to_string(b);
      auto entry = std::make_shared<fv::BundleFileInfo>(bundle + ".x");
      entry->SetContentHash("0123456789abcdef0123456789abcdef");
      entry->SetLocationPath("file:///nonexistent/fernvale-bench");
      for (int a = 0; a < kAssetsPerBundle; ++a) {
        const std::string name = bundle + "/asset" + std::to_string(a) + ".prefab";
        entry->AssetNames().Add(name);
        names.push_back(name);
      }
      entry->Dependences().Add("dep/d" + std::to_string(b % kSharedDeps) + ".x");
      entry->Dependences().Add("dep/d" + std::to_string((b * 7 + 3) % kSharedDeps) + ".x");
      index->BuildBoundFileInfo(entry);
      bundleNames.push_back(bundle + ".x");
    }
    index->BuildAssetFromFile();
  }
  fv::ResBundleIndicesPtr index;
  std::vector<std::string> names;
  std::vector<std::string> bundleNames;
};

World& TheWorld() {
  static World world;
  return world;
}

template <class T>
void Retire(World& world, const std::shared_ptr<T>& task) {
  task->Cancel();
  world.runtime->Step();
}

void BM_GroupedLoaderSetUp(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    auto cache = std::make_shared<fv::BundleCache>();
    auto task = std::make_shared<fv::LoadBundleAssetTaskAsync>();
    task->Init(world.names, world.index, cache, "Assets/FernVale");
    benchmark::DoNotOptimize(task->LoadingQueue().size());
    state.PauseTiming();
    task->Run();
    Retire(world, task);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(world.names.size()));
}
BENCHMARK(BM_GroupedLoaderSetUp)->Unit(benchmark::kMillisecond);

void BM_GroupedLoaderSetUpAndFirstStep(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    auto cache = std::make_shared<fv::BundleCache>();
    auto task = std::make_shared<fv::LoadBundleAssetTaskAsync>();
    task->Init(world.names, world.index, cache, "Assets/FernVale");
    task->Run();
    world.runtime->Step();  // the body's first pass
    benchmark::DoNotOptimize(task->LoadingSessionCount());
    state.PauseTiming();
    Retire(world, task);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(world.names.size()));
}
BENCHMARK(BM_GroupedLoaderSetUpAndFirstStep)->Unit(benchmark::kMillisecond);

void BM_BundleTaskSetUpAndFirstStep(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    auto cache = std::make_shared<fv::BundleCache>();
    auto task = std::make_shared<fv::LoadBundleTask>();
    task->Init(world.bundleNames, world.index, cache);
    task->Run();
    world.runtime->Step();
    benchmark::DoNotOptimize(task->TotalRequestBundleCount());
    state.PauseTiming();
    Retire(world, task);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BundleTaskSetUpAndFirstStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
