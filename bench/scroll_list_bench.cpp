// The recycling list's render pass on vertical lists of 100, 10,000 and 100,000 entries
// (1 and 4 cells a row), scrolled every frame, against the limit: a plain loop testing the
// same rectangles against the same view into a reused vector. Aim: under 100 µs a frame at
// 10,000, within 2x of the limit, no allocation per frame. Also the data changes, which
// rebuild every record: `InitList(100000)` and `AddItem(10000)` onto 90,000 against one pass
// building as many records, and 10,000 × `AddItem(1)`, reported as they are.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/rect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "presentation/scroll/scroll_list_renderer.h"
#include "tests/platform/core/alloc/counting_allocator.h"

namespace {

using fv::CorvinaGame::UI::ScrollListItem;
using fv::CorvinaGame::UI::ScrollListItemRect;
using fv::CorvinaGame::UI::ScrollListRenderer;
using namespace fv::platform;

constexpr float kViewHeight = 600.0f;
constexpr float kRow = 60.0f;

struct ListScene {
  explicit ListScene(int columns) : columns(columns) {
    SceneObject* o = SceneObject::Create("Scroll");
    RectTransform::Of(*o).set_sizeDelta({300, kViewHeight});
    ScrollRect* scroll = o->AddComponent<ScrollRect>();
    scroll->set_horizontal(false);
    list = o->AddComponent<ScrollListRenderer>();
    list->multipleCount = columns;
  }
  void Init(int entries) {
    const float width = 300.0f / static_cast<float>(columns);
    list->InitList(
        entries,
        [width](int key) {
          SceneObject* cell = SceneObject::Create("cell" + std::to_string(key));
          RectTransform::Of(*cell).set_sizeDelta({width, kRow});
          cell->AddComponent<ScrollListItem>();
          return cell;
        },
        [](int, int) {}, {}, 0, 0.0f, {});
  }
  fv::bench::BenchEngine engine;
  int columns;
  ScrollListRenderer* list = nullptr;
};

// One frame: the content moves on by 7 units (wrapping at the end), then the pass.
void BM_UpdateRender(benchmark::State& state) {
  ListScene scene(static_cast<int>(state.range(1)));
  scene.Init(static_cast<int>(state.range(0)));
  RectTransform& content = *scene.list->rectTransformContainer;
  const float end = content.sizeDelta().y - kViewHeight;
  float y = 0;
  auto frame = [&] {
    y += 7.0f;
    if (y > end) y = 0;
    content.set_anchoredPosition({0, y});
    scene.list->UpdateRender();
  };
  for (int i = 0; i < 200; ++i) frame();  // lists grown, every cell bound once
  const long before = fv::platform::test::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["in view"] = static_cast<double>(scene.list->inOverlapsList.size());
}
BENCHMARK(BM_UpdateRender)->ArgsProduct({{100, 10000, 100000}, {1, 4}})->Unit(benchmark::kMicrosecond);

// The limit: the same rectangles, the same moving view, the hits into a reused vector.
void BM_PlainOverlapLoop(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const int columns = static_cast<int>(state.range(1));
  const float width = 300.0f / static_cast<float>(columns);
  std::vector<Rect> rects(static_cast<std::size_t>(entries));
  for (int p = 0; p < entries; ++p) {
    rects[static_cast<std::size_t>(p)] =
        Rect(static_cast<float>(p % columns) * width, -static_cast<float>(p / columns) * kRow - kRow, width, kRow);
  }
  const float end = static_cast<float>((entries + columns - 1) / columns) * kRow - kViewHeight;
  std::vector<const Rect*> hits;
  hits.reserve(64);
  float y = 0;
  for (auto _ : state) {
    y += 7.0f;
    if (y > end) y = 0;
    const Rect view(0, -kViewHeight - y, 300, kViewHeight);
    hits.clear();
    for (const Rect& r : rects) {
      if (r.Overlaps(view)) hits.push_back(&r);
    }
    benchmark::DoNotOptimize(hits.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainOverlapLoop)->ArgsProduct({{100, 10000, 100000}, {1, 4}})->Unit(benchmark::kMicrosecond);

void BM_InitList(benchmark::State& state) {
  ListScene scene(1);
  for (auto _ : state) {
    scene.Init(static_cast<int>(state.range(0)));
    state.PauseTiming();
    scene.engine.runtime->Step();  // the replaced cells go at the end of the frame
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InitList)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AddItemOnto90000(benchmark::State& state) {
  ListScene scene(1);
  for (auto _ : state) {
    state.PauseTiming();
    scene.Init(90000);
    scene.engine.runtime->Step();
    state.ResumeTiming();
    scene.list->AddItem(static_cast<int>(state.range(0)));
  }
}
BENCHMARK(BM_AddItemOnto90000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer of both: one pass building as many records, in one block.
void BM_OnePassOfRecords(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto block = std::make_shared<std::vector<ScrollListItemRect>>(static_cast<std::size_t>(entries));
    for (int p = 0; p < entries; ++p) {
      (*block)[static_cast<std::size_t>(p)] =
          ScrollListItemRect(0, -static_cast<float>(p) * kRow - kRow, 300, kRow, p + 1, p);
    }
    benchmark::DoNotOptimize(block->data());
  }
}
BENCHMARK(BM_OnePassOfRecords)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each AddItem rebuilds every record: 10,000 single adds cost the sum of the lengths.
void BM_TenThousandSingleAdds(benchmark::State& state) {
  ListScene scene(1);
  for (auto _ : state) {
    state.PauseTiming();
    scene.Init(1);
    scene.engine.runtime->Step();
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i) scene.list->AddItem(1);
  }
}
BENCHMARK(BM_TenThousandSingleAdds)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
