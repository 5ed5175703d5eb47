// The scripts' facade against its floors, each from Lua as the scripts call it:
//
//   GameUtil.WorldToScreen(v) x 1,000 (a loop in Lua), against the same loop over the bound
//   camera call cam:WorldToScreenPoint(v) (the floor). Aim: within 1.3x, and no native
//   allocation per conversion (the result is a Lua value; counted by the global operator new).
//   GameUtil.CurrentRaycastObject() over 1,000 interface graphics (a 40 x 25 grid of
//   overlapping tiles on an overlay canvas), against the event system's own raycast of the
//   same pointer into a kept list. Aim: no allocation after the first call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/scenes/game_util.h"
#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "tests/platform/core/alloc/counting_allocator.h"

namespace {

using namespace fv::platform;
using fv::CorvinaGame::GameUtil;

constexpr int kCalls = 1000;

struct Conversions {
  Conversions() {
    Console::SetEcho(false);
    Screen::SetResolution(1920, 1080);
    SceneObject* o = SceneObject::Create("MapCamera");
    o->set_tag("MainCamera");
    o->transform().set_position({10, 10, -10});
    o->transform().set_eulerAngles({35.26439f, -45, 0});
    camera = o->AddComponent<Camera>();
    camera->set_orthographic(true);
    GameUtil::Bind(env);
    env.SetGlobal("cam", camera);
    (void)env.DoString(R"(
      v = Vector3(3, 0, -2)
      local G = CorvinaGame.GameUtil
      function facade()
        local s
        for i = 1, 1000 do s = G.WorldToScreen(v) end
        return s
      end
      function floor()
        local s
        for i = 1, 1000 do s = cam:WorldToScreenPoint(v) end
        return s
      end
    )");
  }
  Runtime runtime;
  Camera* camera = nullptr;
  LuaEnv env;
};

void RunLoop(benchmark::State& state, const char* fn) {
  Conversions scene;
  (void)scene.env.Call(fn);  // warm: method caches, first userdata
  const long before = fv::platform::test::AllocationCount();
  std::int64_t loops = 0;
  for (auto _ : state) {
    (void)scene.env.Call(fn);
    ++loops;
  }
  state.counters["allocs/conversion"] = static_cast<double>(fv::platform::test::AllocationCount() - before) /
                                        static_cast<double>(loops * kCalls);
}

void BM_LuaWorldToScreenFacade(benchmark::State& state) { RunLoop(state, "facade"); }
BENCHMARK(BM_LuaWorldToScreenFacade)->Unit(benchmark::kMicrosecond);

void BM_LuaWorldToScreenPointFloor(benchmark::State& state) { RunLoop(state, "floor"); }
BENCHMARK(BM_LuaWorldToScreenPointFloor)->Unit(benchmark::kMicrosecond);

constexpr int kColumns = 40;
constexpr int kRows = 25;

struct Tiles {
  Tiles() {
    Console::SetEcho(false);
    Screen::SetResolution(1920, 1080);
    system = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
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
      }
    }
    runtime.Step();
    GameUtil::Bind(env);
    (void)env.DoString(R"(
      local G = CorvinaGame.GameUtil
      function pick() return G.CurrentRaycastObject() end
    )");
    // The mouse is latched by a frame: one point, over the densest part of the grid.
    Input::SetMousePosition(kMouse);
    runtime.Step();
  }
  static constexpr Vector3 kMouse{960.0f, 540.0f, 0.0f};
  Runtime runtime;
  EventSystem* system = nullptr;
  LuaEnv env;
};

void BM_LuaCurrentRaycastObject(benchmark::State& state) {
  Tiles scene;
  (void)scene.env.Call("pick");  // the first call makes the result list
  const long before = fv::platform::test::AllocationCount();
  for (auto _ : state) (void)scene.env.Call("pick");
  state.counters["allocs/call"] =
      static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LuaCurrentRaycastObject)->Unit(benchmark::kMicrosecond);

// The floor: the event system's raycast of the same pointer into a kept list, in native code.
void BM_EventSystemRaycastFloor(benchmark::State& state) {
  Tiles scene;
  PointerEventData data(scene.system);
  data.position = Vector2(Tiles::kMouse.x, Tiles::kMouse.y);
  std::vector<RaycastResult> results;
  scene.system->RaycastAll(data, results);
  const long before = fv::platform::test::AllocationCount();
  for (auto _ : state) {
    scene.system->RaycastAll(data, results);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["allocs/call"] =
      static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EventSystemRaycastFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
