// Extension methods against the engine's own members, in one run. Each benchmark runs a Lua
// loop of 1,000 calls; compare the time per iteration between rows.
//
//   SetLocalPosition_Extension: go:SetLocalPosition(x, y, z) (ObjectExtensions on Object,
//                               reached through SceneObject's member table; 4 overloads)
//   SetLocalPosition_Property:  go.transform.localPosition = Vector3(x, y, z) (the peer)
//   OwnMember_*:                go:SetActive(true), an own member that now shares its name
//                               with an extension, with and without the extensions bound
//   PlainMember_*:              go:GetPath(), an own member no extension touches

#include <benchmark/benchmark.h>

#include <memory>

#include "app/hub/app_bindings.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"

namespace fv {
namespace {

void RunLoop(benchmark::State& state, bool withApp, const char* body) {
  platform::Console::SetEcho(false);
  platform::Runtime runtime;
  platform::LuaEnv env;
  if (withApp) BindApp(env);
  platform::SceneObject* go = platform::SceneObject::Create("bench");
  platform::SceneObject::Create("child")->SetParent(go);
  env.SetGlobal("go", go);
  const std::string chunk = std::string("local go = go return function() for i = 1, 1000 do ") + body + " end end";
  if (!env.DoString(chunk, "=bench", 1)) {
    state.SkipWithError("setup failed");
    return;
  }
  lua_State* L = env.State();
  const int fn = lua_gettop(L);
  for (auto _ : state) {
    lua_pushvalue(L, fn);
    lua_call(L, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  lua_settop(L, fn - 1);
}

void BM_SetLocalPosition_Extension(benchmark::State& s) { RunLoop(s, true, "go:SetLocalPosition(i, 2, 3)"); }
void BM_SetLocalPosition_Property(benchmark::State& s) {
  RunLoop(s, true, "go.transform.localPosition = Vector3(i, 2, 3)");
}
void BM_OwnMember_WithoutExtensions(benchmark::State& s) { RunLoop(s, false, "go:SetActive(true)"); }
void BM_OwnMember_WithExtensions(benchmark::State& s) { RunLoop(s, true, "go:SetActive(true)"); }
void BM_PlainMember_WithoutExtensions(benchmark::State& s) { RunLoop(s, false, "local p = go:GetPath()"); }
void BM_PlainMember_WithExtensions(benchmark::State& s) { RunLoop(s, true, "local p = go:GetPath()"); }

BENCHMARK(BM_SetLocalPosition_Extension);
BENCHMARK(BM_SetLocalPosition_Property);
BENCHMARK(BM_OwnMember_WithoutExtensions);
BENCHMARK(BM_OwnMember_WithExtensions);
BENCHMARK(BM_PlainMember_WithoutExtensions);
BENCHMARK(BM_PlainMember_WithExtensions);

}  // namespace
}  // namespace fv

BENCHMARK_MAIN();
