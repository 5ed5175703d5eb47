// One drag frame of the map's input manager, against the bare ray cast it makes (the limit):
//
//   BM_InputManagerDragFrame/<layout>: InputManager.Update during a drag (record Reset, touch
//   reading, Check with its 10-hit ray cast and the sort, the inertia step, a native dragging
//   listener) over 1,000 box colliders and the ground.
//   BM_WholeDragFrame/<layout>: the frame around it (touch read, fixed physics step, manager).
//   BM_BareRaycast/<layout>: Physics::RaycastNonAlloc of the same ray into a buffer of 10.
//
// Layouts: 0 "stacked", every collider under the pointer (the buffer fills, the ray meets all
// 1,000); 1 "town", a 40 x 25 grid of houses spread over the map (the ray meets one house and
// the ground). Heap allocations per frame are counted by the global operator new.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/layer_mask.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/event_system.h"
#include "tests/platform/core/alloc/counting_allocator.h"
#include "world/input/input_manager.h"

namespace {

using namespace fv::platform;
using fv::CorvinaGame::CustomInput;
using fv::CorvinaGame::InputManager;

constexpr int kColliders = 1000;
constexpr int kGroundLayer = 8;

// A top-down orthographic camera over a 100 x 100 screen; the pointer drags along y = 50.
struct MapScene {
  explicit MapScene(int layout) {
    Console::SetEcho(false);
    Input::Reset();
    Physics::ResetToDefaults();
    Screen::SetResolution(100, 100);
    LayerMask::SetLayerName(kGroundLayer, "ground");
    SceneObject* cam = SceneObject::Create("TopCamera");
    cam->set_tag("MainCamera");
    cam->transform().set_position({0, 50, 0});
    cam->transform().set_eulerAngles({90, 0, 0});
    camera = cam->AddComponent<Camera>();
    camera->set_orthographic(true);
    SceneObject* ground = SceneObject::Create("ground");
    ground->set_layer(kGroundLayer);
    ground->transform().set_position({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->set_size({400, 0.5f, 400});
    for (int i = 0; i < kColliders; ++i) {
      SceneObject* o = SceneObject::Create("house");
      if (layout == 0) {
        // Wide plates one above the other: the drag line crosses every one.
        o->transform().set_position({0, 0.5f + 0.01f * static_cast<float>(i), 0});
        o->AddComponent<BoxCollider>()->set_size({200, 0.005f, 200});
      } else {
        o->transform().set_position(
            {static_cast<float>(i % 40) * 5 - 100, 1, static_cast<float>(i / 40) * 5 - 60});
        o->AddComponent<BoxCollider>()->set_size({3, 2, 3});
      }
    }
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    Physics::SyncTransforms();
  }
  ~MapScene() {
    Input::Reset();
    Screen::ResetToDefaults();
    LayerMask::SetLayerName(kGroundLayer, "");
  }
  Runtime runtime{RuntimeOptions{.frameSeconds = 1.0 / 60.0}};
  Camera* camera = nullptr;
};

void SetLayoutLabel(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "stacked" : "town");
}

void BM_InputManagerDragFrame(benchmark::State& state) {
  MapScene scene(static_cast<int>(state.range(0)));
  std::shared_ptr<InputManager> mgr = InputManager::Instance();
  mgr->Awake();
  float sink = 0;
  mgr->AddDragListener([&](CustomInput* in) { sink += in->worldDelta().x; }, [](CustomInput*) {},
                       [](CustomInput*) {});
  float x = 30;
  auto touch = [&](TouchPhase phase) {
    Input::QueueTouch(0, phase, {x, 50});
    scene.runtime.Step();
  };
  touch(TouchPhase::Began);
  mgr->Update();
  for (int i = 0; i < 6; ++i) {
    x += 2;
    touch(TouchPhase::Moved);
    mgr->Update();
  }
  if (mgr->state != InputManager::InputState::drag) state.SkipWithError("not dragging");
  long allocations = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Back and forth across the screen so the drag never leaves it.
    x = x >= 70 ? 30 : x + 0.5f;
    touch(TouchPhase::Moved);
    const long before = test::AllocationCount();
    state.ResumeTiming();
    mgr->Update();
    allocations += test::AllocationCount() - before;
    ++frames;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["hits"] = mgr->input->GetHitCount();
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  SetLayoutLabel(state);
  touch(TouchPhase::Ended);
  mgr->Update();
  mgr->Destroy();
}

// The whole frame around it: the touch read, the frame's fixed physics step (the camera
// moved, the town did not) and the manager's step.
void BM_WholeDragFrame(benchmark::State& state) {
  MapScene scene(static_cast<int>(state.range(0)));
  std::shared_ptr<InputManager> mgr = InputManager::Instance();
  mgr->Awake();
  mgr->AddDragListener([](CustomInput*) {}, [](CustomInput*) {}, [](CustomInput*) {});
  float x = 30;
  Input::QueueTouch(0, TouchPhase::Began, {x, 50});
  scene.runtime.Step();
  mgr->Update();
  for (auto _ : state) {
    x = x >= 70 ? 30 : x + 0.5f;
    Input::QueueTouch(0, TouchPhase::Moved, {x, 50});
    scene.runtime.Step();
    mgr->Update();
  }
  SetLayoutLabel(state);
  Input::QueueTouch(0, TouchPhase::Ended, {x, 50});
  scene.runtime.Step();
  mgr->Update();
  mgr->Destroy();
}

void BM_BareRaycast(benchmark::State& state) {
  MapScene scene(static_cast<int>(state.range(0)));
  float x = 30;
  RaycastHit hits[CustomInput::kHitCapacity];
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    x = x >= 70 ? 30 : x + 0.5f;
    const Ray ray = scene.camera->ScreenPointToRay({x, 50, 0});
    state.ResumeTiming();
    count = Physics::RaycastNonAlloc(ray, hits);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = count;
  SetLayoutLabel(state);
}

BENCHMARK(BM_InputManagerDragFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeDragFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRaycast)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
