// Region unlocks, worst frame, each beside a plain loop over the same objects (the limit):
// - the rectangle repair of 64 x 64 tiles on a 128 x 128 floor (tiles found by name), against
//   a loop that repairs the same 4,096 objects held in hand;
// - an animated unlock of 5,000 objects by six sweeps (one of each kind, with repair
//   animations), against a loop where each of six sweeps tests all 5,000 objects every frame.
// The reported time of an iteration is its worst frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/hub/main_application.h"
#include "app/timers/scheduler.h"
#include "bench/bench_engine.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"
#include "world/region/group_effect.h"
#include "world/region/region_effect.h"
#include "world/region/ruin_repair.h"

namespace fv::bench {
namespace {

using CorvinaGame::AnimatorRefGroup;
using CorvinaGame::UnlockNode;
using CorvinaGame::UnlockType;
using platform::Ref;
using platform::SceneObject;
using platform::Vector3;
using Clock = std::chrono::steady_clock;

// Returns fractional seconds, the unit SetIterationTime expects; the reports then convert to
// milliseconds.
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Parsed on the first call and shared by all the groups built afterwards. The "repair" trigger,
// the same name the groups carry, moves a piece from the looping idle to the 0.25 second play
// clip, which falls back to idle once it has run through.
platform::RuntimeAnimatorController* RepairController() {
  static platform::RuntimeAnimatorController* c = [] {
    std::string error;
    return platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("repair", R"({
      "parameters": [{"name": "repair", "type": "trigger"}],
      "clips": [{"name": "idle", "loop": true, "length": 1}, {"name": "play", "length": 0.25}],
      "layers": [{"states": [{"name": "idle", "clip": "idle"}, {"name": "play", "tag": "repair", "clip": "play"}],
        "transitions": [{"from": "idle", "to": "play", "conditions": [{"parameter": "repair", "mode": "if"}]},
                        {"from": "play", "to": "idle", "hasExitTime": true, "exitTime": 1}]}]})",
                                                                             error));
  }();
  return c;
}

// Makes one object in its ruined state: its own sprite tinted with the ruined colour, a "ruined"
// child left active and a "repaired" child switched off. Both floors and roads are made of these,
// so the two scenes differ in layout and controller, not in the cost of a piece.
SceneObject* Piece(SceneObject* parent, const std::string& name, const Vector3& at) {
  SceneObject* o = SceneObject::Create(name);
  o->SetParent(parent);
  o->transform().set_position(at);
  o->AddComponent<platform::SpriteRenderer>()->set_color(CorvinaGame::kRuinedColor);
  SceneObject::Create("ruined")->SetParent(o);
  SceneObject* r = SceneObject::Create("repaired");
  r->SetParent(o);
  r->SetActive(false);
  return o;
}

// A fresh engine with one loaded region, built anew for each iteration because an unlock changes
// the objects for good. The engine is a member, so it exists before the constructor body creates
// its first object.
struct Region {
  explicit Region(const std::function<void()>& build) {
    auto* root = SceneObject::Create("__Hub__");
    scheduler = root->AddComponent<Scheduler>();
    MainApplication::scheduler = scheduler;
    driver = root->AddComponent<CorvinaGame::RegionEffect>();
    // The scene name "1" pairs with the region id 1 that the unlock calls pass. The builder is
    // captured by value, so the loader's copy doesn't depend on the constructor's argument.
    platform::SceneManager::RegisterScene("1", [build](platform::Scene&) { build(); });
    platform::SceneManager::LoadSceneAsync("1", platform::LoadSceneMode::Additive);
    // Gives the asynchronous load a few frames to run the builder and settle, so that none of it
    // falls into the measured time.
    for (int i = 0; i < 4; ++i) engine.runtime->Step();
  }
  // The destructor body runs before the members are destroyed, so the global pointer is cleared
  // while the engine still exists.
  ~Region() { MainApplication::scheduler = nullptr; }
  BenchEngine engine;
  Scheduler* scheduler = nullptr;
  CorvinaGame::RegionEffect* driver = nullptr;
};

// Lays out 128 * 128 = 16,384 tiles named column, "x", row, such as "32x95", at the matching x and
// z. A non-null rect also collects the tiles that the limit loop repairs.
void BuildFloor(std::vector<SceneObject*>* rect) {
  SceneObject* floors = SceneObject::Create("floors");
  AnimatorRefGroup g;
  g.trigger = "repair";
  g.controller = RepairController();
  for (int c = 0; c < 128; ++c) {
    for (int r = 0; r < 128; ++r) {
      SceneObject* t = Piece(floors, std::to_string(c) + "x" + std::to_string(r), Vector3(float(c), 0, float(r)));
      g.objects.emplace_back(t);
      // Columns and rows 32 to 95 make 64 * 64 = 4,096 tiles, the same square that UnlockRect gets
      // as start 32, 32 and size 64, 64. Change one and the other must follow, or the two
      // benchmarks no longer do the same work.
      if (rect && c >= 32 && c < 96 && r >= 32 && r < 96) rect->push_back(t);
    }
  }
  floors->AddComponent<CorvinaGame::FloorsCtrl>()->groups.push_back(std::move(g));
}

void BM_UnlockRect64x64(benchmark::State& state) {
  for (auto _ : state) {
    Region region([] { BuildFloor(nullptr); });
    const auto t0 = Clock::now();
    region.driver->UnlockRect(1, 32, 32, 64, 64, true);
    // The step is inside the measured time, so work that the unlock leaves to the frame is counted
    // too.
    region.engine.runtime->Step();
    state.SetIterationTime(Seconds(t0, Clock::now()));
  }
  state.counters["tiles"] = 64 * 64;
}
// Manual time leaves building the region out of the result, and the fixed count limits how often
// that slow setup is repeated.
BENCHMARK(BM_UnlockRect64x64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LimitRepairSameTilesInHand(benchmark::State& state) {
  for (auto _ : state) {
    // Declared before the region, whose builder fills it through a reference while the scene
    // loads.
    std::vector<SceneObject*> rect;
    Region region([&] { BuildFloor(&rect); });
    const auto t0 = Clock::now();
    for (SceneObject* t : rect) {
      CorvinaGame::RepairObjectNow(t);
      // Plain white replaces the ruined tint that Piece gave the sprite.
      CorvinaGame::OwnSprite(t)->set_color(platform::Color(1, 1, 1, 1));
    }
    region.engine.runtime->Step();
    state.SetIterationTime(Seconds(t0, Clock::now()));
  }
}
BENCHMARK(BM_LimitRepairSameTilesInHand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kObjects = 5000;

// The sweeps are sized to the grid of BuildRoads, where x runs from 0 to 99 and z from 0 to 49, so
// 100 and 50 lie just past the last objects. The farthest corner from the point (50, 0, 25) is
// about 55.9 away, well within 120.
std::vector<UnlockNode> SixNodes() {
  return {{UnlockType::X_Forward, R"({"start": 0, "end": 100, "duration": 2})"},
          {UnlockType::X_Back, R"({"start": 100, "end": 0, "duration": 2})"},
          {UnlockType::Z_Forward, R"({"start": 0, "end": 50, "duration": 2})"},
          {UnlockType::Z_Back, R"({"start": 50, "end": 0, "duration": 2})"},
          {UnlockType::Point_Spread, R"({"start": 0, "end": 120, "duration": 2, "point": {"x": 50, "y": 0, "z": 25}})"},
          {UnlockType::Point_Shrink, R"({"start": 120, "end": 0, "duration": 2, "point": {"x": 50, "y": 0, "z": 25}})"}};
}

void BuildRoads(std::vector<SceneObject*>* out) {
  SceneObject* roads = SceneObject::Create("roads");
  AnimatorRefGroup g;
  g.trigger = "repair";
  g.controller = RepairController();
  for (int i = 0; i < kObjects; ++i) {
    // A grid of 100 columns and 50 rows: object 1234 stands at x = 34, z = 12.
    SceneObject* o = Piece(roads, "road" + std::to_string(i), Vector3(float(i % 100), 0, float(i / 100)));
    g.objects.emplace_back(o);
    if (out) out->push_back(o);
  }
  auto* ctrl = roads->AddComponent<CorvinaGame::RoadsCtrl>();
  ctrl->groups.push_back(std::move(g));
  ctrl->unlockActions = SixNodes();
}

void BM_AnimatedUnlock5000SixNodes(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    Region region([] { BuildRoads(nullptr); });
    bool done = false;
    double worst = 0;
    auto t0 = Clock::now();
    // The first frame is timed from before this call, so the cost of starting the unlock competes
    // for the worst frame along with the steps.
    region.driver->UnlockRegion(1, false, [&] { done = true; });
    region.engine.runtime->Step();
    worst = Seconds(t0, Clock::now());
    frames = 1;
    // The cap keeps the benchmark from running on forever if the completion callback doesn't come.
    while (!done && frames < 1000) {
      t0 = Clock::now();
      region.engine.runtime->Step();
      worst = std::max(worst, Seconds(t0, Clock::now()));
      ++frames;
    }
    state.SetIterationTime(worst);
  }
  // Holds the frame count of the last iteration, since each one starts again from 1.
  state.counters["frames"] = frames;
}
BENCHMARK(BM_AnimatedUnlock5000SixNodes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Each of six sweeps tests every object's position every frame, starting nothing: the bare
// walk a sweep would cost without its step test and selection.
void BM_LimitSixLoopsOverTheObjectsPerFrame(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<SceneObject*> objects;
    Region region([&] { BuildRoads(&objects); });
    double worst = 0;
    for (int frame = 0; frame < 120; ++frame) {
      // The threshold climbs from 0 to about 99.2 over the 120 frames; at frame 60 it is 50, and
      // the objects in columns 0 to 49 pass.
      const float v = frame * (100.0f / 120.0f);
      const auto t0 = Clock::now();
      int passed = 0;
      for (int sweep = 0; sweep < 6; ++sweep) {
        // Six passes over 5,000 objects make 30,000 position reads a frame. The sum is handed to
        // DoNotOptimize so the compiler can't drop them.
        for (SceneObject* o : objects) passed += o->transform().position().x < v ? 1 : 0;
      }
      benchmark::DoNotOptimize(passed);
      // Stepped inside the timing, as in the animated unlock, so both results carry the engine's
      // own cost per frame.
      region.engine.runtime->Step();
      worst = std::max(worst, Seconds(t0, Clock::now()));
    }
    state.SetIterationTime(worst);
  }
}
BENCHMARK(BM_LimitSixLoopsOverTheObjectsPerFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace fv::bench

BENCHMARK_MAIN();
