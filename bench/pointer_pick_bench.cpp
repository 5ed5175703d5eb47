// The pointer pick of the scripts' facade (the topmost interface object under the mouse):
// a pointer event of the current event system at the mouse position, raycast against every
// interface raycaster into one result list kept between calls, the first result's object,
// the list cleared. Over 1,000 graphics (a 40 x 25 grid of overlapping tiles on an overlay
// canvas), beside the plain loop of the same rectangle tests over precomputed screen
// rectangles with the same front-most-first sort. Aims: within 2x of the loop, and no heap
// allocation per pick once the list has grown (counted: every global operator new of this
// program counts one).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/math/rect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "tests/platform/core/alloc/counting_allocator.h"

namespace {

using namespace fv::platform;

constexpr int kColumns = 40;
constexpr int kRows = 25;

struct Scene {
  Scene() {
    Console::SetEcho(false);
    Screen::SetResolution(1920, 1080);
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        SceneObject* o = SceneObject::Create("Tile");
        o->SetParent(canvas);
        RectTransform& rt = RectTransform::Of(*o);
        rt.set_localScale(Vector3::one());
        rt.set_sizeDelta({64, 64});
        rt.set_anchoredPosition({-936.0f + 48.0f * c, -576.0f + 48.0f * r});
        o->AddComponent<Image>();
        const auto corners = rt.GetWorldCorners();
        rects.push_back(Rect::MinMaxRect(corners[0].x, corners[0].y, corners[2].x, corners[2].y));
      }
    }
    runtime.Step();
    for (int i = 0; i < 256; ++i) {
      points.emplace_back(static_cast<float>((i * 7919) % 1920), static_cast<float>((i * 104729) % 1080));
    }
  }
  Runtime runtime;
  std::vector<Rect> rects;
  std::vector<Vector2> points;
};

// The facade's pick, step for step.
SceneObject* PickUnderMouse() {
  static std::vector<RaycastResult> list;  // made on first use, kept
  EventSystem* system = EventSystem::current();
  if (!system) return nullptr;
  PointerEventData data(system);
  const Vector3 mouse = Input::mousePosition();
  data.position = Vector2(mouse.x, mouse.y);
  system->RaycastAll(data, list);
  if (list.empty()) return nullptr;
  SceneObject* top = list.front().sceneObject.Get();
  list.clear();
  return top;
}

void BM_PointerPick(benchmark::State& state) {
  Scene scene;
  std::size_t i = 0, found = 0;
  // Every point once first, so the list has grown to its largest.
  for (const Vector2& p : scene.points) {
    Input::SetMousePosition({p.x, p.y, 0});
    Input::Latch();
    benchmark::DoNotOptimize(PickUnderMouse());
  }
  long allocations = 0;
  for (auto _ : state) {
    const Vector2& p = scene.points[i++ % scene.points.size()];
    Input::SetMousePosition({p.x, p.y, 0});
    Input::Latch();
    const long before = fv::platform::test::AllocationCount();
    SceneObject* top = PickUnderMouse();
    allocations += fv::platform::test::AllocationCount() - before;
    found += top ? 1 : 0;
    benchmark::DoNotOptimize(top);
  }
  state.counters["allocs/pick"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["found/pick"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PointerPick);

void BM_PlainRectangleLoop(benchmark::State& state) {
  Scene scene;
  std::vector<int> results;
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const Vector2 p = scene.points[i++ % scene.points.size()];
    results.clear();
    for (std::size_t k = 0; k < scene.rects.size(); ++k) {
      if (scene.rects[k].Contains(p)) results.push_back(static_cast<int>(k));
    }
    std::sort(results.begin(), results.end(), [](int a, int b) { return a > b; });
    found += results.empty() ? 0 : 1;
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["found/pick"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainRectangleLoop);

}  // namespace

BENCHMARK_MAIN();
