// The event system's raycast over 1,000 interface graphics (a 40 x 25 grid of overlapping
// tiles on an overlay canvas), against the plain loop of the same rectangle tests over
// precomputed screen rectangles, with the same front-most-first sort. Aim: within 2x.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/math/rect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"

namespace {

using namespace fv::platform;

// The start offsets in Scene are worked out for these counts: 40 columns 48 px apart run from x =
// -936 to 936 and 25 rows from y = -576 to 576, both centred on 0. Change a count and the offsets
// must follow.
constexpr int kColumns = 40;
constexpr int kRows = 25;

// Both benchmarks build this same scene, so they test the same tiles with the same points.
struct Scene {
  Scene() {
    Console::SetEcho(false);
    Screen::SetResolution(1920, 1080);
    SceneObject* es = SceneObject::Create("EventSystem");
    system = es->AddComponent<EventSystem>();
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        SceneObject* o = SceneObject::Create("Tile");
        o->SetParent(canvas);
        RectTransform& rt = RectTransform::Of(*o);
        rt.set_localScale(Vector3::one());
        // A 16 px overlap puts a point under at most two columns and two rows, so a ray meets no
        // more than four tiles.
        rt.set_sizeDelta({64, 64});  // 48 px apart: neighbours overlap
        rt.set_anchoredPosition({-936.0f + 48.0f * c, -576.0f + 48.0f * r});
        o->AddComponent<Image>();
        // The peer's precomputed screen rectangle.
        const auto corners = rt.GetWorldCorners();
        // Corners 0 and 2 are opposite ones, taken as minimum and maximum. Tiles are appended in
        // creation order, which lets the plain loop use the index as depth.
        rects.push_back(Rect::MinMaxRect(corners[0].x, corners[0].y, corners[2].x, corners[2].y));
      }
    }
    runtime.Step();
    // Fixed multipliers scatter the points yet repeat them in each run: i = 1 gives (239, 1049).
    for (int i = 0; i < 256; ++i) points.emplace_back(static_cast<float>((i * 7919) % 1920), static_cast<float>((i * 104729) % 1080));
  }
  // Declared first, so it exists before the constructor body creates objects and is destroyed
  // after the other members.
  Runtime runtime;
  EventSystem* system = nullptr;
  std::vector<Rect> rects;
  std::vector<Vector2> points;
};

void BM_EventSystemRaycastAll(benchmark::State& state) {
  Scene scene;
  PointerEventData data(scene.system);
  std::vector<RaycastResult> results;
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    // The index wraps after 256 points, so long runs cycle through the same set.
    data.position = scene.points[i++ % scene.points.size()];
    scene.system->RaycastAll(data, results);
    hits += results.size();
    benchmark::DoNotOptimize(results.data());
  }
  // An average over the iterations; compare it with the plain loop's counter to see whether both
  // find the same tiles.
  state.counters["hits/ray"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EventSystemRaycastAll);

void BM_PlainRectangleLoop(benchmark::State& state) {
  Scene scene;
  struct Hit {
    int depth;
  };
  std::vector<Hit> results;
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Vector2 p = scene.points[i++ % scene.points.size()];
    // Clearing keeps the capacity, so later rays reuse the buffer.
    results.clear();
    for (std::size_t k = 0; k < scene.rects.size(); ++k) {
      if (scene.rects[k].Contains(p)) results.push_back(Hit{static_cast<int>(k)});
    }
    // Hits arrive in ascending index, so tiles 0 and 1 under one point come out as 1, 0: the later
    // tile counts as in front.
    std::sort(results.begin(), results.end(), [](const Hit& a, const Hit& b) { return a.depth > b.depth; });
    hits += results.size();
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["hits/ray"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainRectangleLoop);

}  // namespace

BENCHMARK_MAIN();
