// The binding layer against the floor: the same three operations written directly on the
// plain Lua C API. Each benchmark runs a Lua loop of kCalls calls; the figure to compare is
// the time per iteration (kCalls calls) between a "Binding" row and its "Floor" row.
//
//   static call:   Add(i, 2) on a static function taking two numbers
//   method call:   c:Add(1) on a userdata (the binding: a shared native instance)
//   property read: c.value on the same userdata
//
//   script callback: native code calling a script function through a delegate, with a
//   number (pushed straight) or a Vector3 (pushed inside a protected call, as every argument
//   that could raise is), against the hand-written call that pushes the Vector3 unprotected
//
// The floor's userdata is what one would write by hand for a class with methods and
// properties: a metatable whose __index function looks the key up in a methods table and
// otherwise reads the property, and methods that check self with luaL_checkudata.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/core/console.h"
#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_env.h"
#include "platform/math/vector3.h"

namespace fv::platform {
namespace {

constexpr int kCalls = 1000;

struct Counter {
  lua_Integer value = 0;
  lua_Integer Add(lua_Integer n) { return value += n; }
};

// ---- the floor: plain C API ---------------------------------------------------------------

constexpr const char* kRawMeta = "bench.RawCounter";

int RawAdd(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
  return 1;
}

int RawCounterAdd(lua_State* L) {
  auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, kRawMeta));
  lua_pushinteger(L, c->Add(luaL_checkinteger(L, 2)));
  return 1;
}

int RawCounterIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, kRawMeta));
  const char* key = lua_tostring(L, 2);
  if (key && std::strcmp(key, "value") == 0) {
    lua_pushinteger(L, c->value);
    return 1;
  }
  return 0;
}

int RawCounterNew(lua_State* L) {
  new (lua_newuserdatauv(L, sizeof(Counter), 0)) Counter();
  luaL_setmetatable(L, kRawMeta);
  return 1;
}

void InstallFloor(lua_State* L) {
  lua_pushcfunction(L, RawAdd);
  lua_setglobal(L, "RawAdd");
  luaL_newmetatable(L, kRawMeta);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, RawCounterAdd);
  lua_setfield(L, -2, "Add");
  lua_pushcclosure(L, RawCounterIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  lua_pushcfunction(L, RawCounterNew);
  lua_setglobal(L, "RawCounter");
}

// ---- the binding --------------------------------------------------------------------------

void InstallBinding(LuaEnv& env) {
  LuaNamespace(env, "Bench").Function("Add", [](double a, double b) { return a + b; });
  LuaClass<Counter>(env, "Counter").Constructor<>().Method("Add", &Counter::Add).Field("value", &Counter::value);
}

// Runs `loop` (a chunk returning a function that does kCalls operations) once per iteration.
void RunLoop(benchmark::State& state, const char* setup) {
  Console::SetEcho(false);
  LuaEnv env;
  InstallFloor(env.State());
  InstallBinding(env);
  if (!env.DoString(setup, "=bench", 1)) {
    state.SkipWithError("setup failed");
    return;
  }
  lua_State* L = env.State();
  const int fn = lua_gettop(L);
  for (auto _ : state) {
    lua_pushvalue(L, fn);
    lua_call(L, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
  lua_settop(L, fn - 1);
}

#define FV_LOOP(body) "return function() for i = 1, 1000 do " body " end end"

void BM_StaticCall_Floor(benchmark::State& s) { RunLoop(s, "local f = RawAdd " FV_LOOP("f(i, 2)")); }
void BM_StaticCall_Binding(benchmark::State& s) { RunLoop(s, "local f = Bench.Add " FV_LOOP("f(i, 2)")); }
void BM_MethodCall_Floor(benchmark::State& s) { RunLoop(s, "local c = RawCounter() " FV_LOOP("c:Add(1)")); }
void BM_MethodCall_Binding(benchmark::State& s) { RunLoop(s, "local c = Counter() " FV_LOOP("c:Add(1)")); }
void BM_PropertyRead_Floor(benchmark::State& s) { RunLoop(s, "local c = RawCounter() " FV_LOOP("local v = c.value")); }
void BM_PropertyRead_Binding(benchmark::State& s) { RunLoop(s, "local c = Counter() " FV_LOOP("local v = c.value")); }

// ---- script callbacks: native code calling a script function -------------------------------

constexpr const char* kSink = "hits = 0 function sink(v) hits = hits + 1 end";

template <class Call>
void RunCallbacks(benchmark::State& state, Call&& call) {
  Console::SetEcho(false);
  LuaEnv env;
  if (!env.DoString(kSink, "=bench")) {
    state.SkipWithError("setup failed");
    return;
  }
  call(env, state);
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_ScriptCallback_Vector3_Floor(benchmark::State& state) {
  RunCallbacks(state, [](LuaEnv& env, benchmark::State& s) {
    lua_State* L = env.State();
    lua_getglobal(L, "sink");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    const Vector3 v(1, 2, 3);
    for (auto _ : s) {
      for (int i = 0; i < kCalls; ++i) {
        const int top = lua_gettop(L);
        lua_pushcfunction(L, LuaMessageHandler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        LuaStack<Vector3>::Push(L, v);
        if (lua_pcall(L, 1, 0, top + 1) != LUA_OK) s.SkipWithError("call failed");
        lua_settop(L, top);
      }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
  });
}
void BM_ScriptCallback_Vector3_Binding(benchmark::State& state) {
  RunCallbacks(state, [](LuaEnv& env, benchmark::State& s) {
    auto sink = env.GetFunction<Action<Vector3>>("sink");
    const Vector3 v(1, 2, 3);
    for (auto _ : s) {
      for (int i = 0; i < kCalls; ++i) sink(v);
    }
  });
}
void BM_ScriptCallback_Number_Binding(benchmark::State& state) {
  RunCallbacks(state, [](LuaEnv& env, benchmark::State& s) {
    auto sink = env.GetFunction<Action<int>>("sink");
    for (auto _ : s) {
      for (int i = 0; i < kCalls; ++i) sink(i);
    }
  });
}

BENCHMARK(BM_ScriptCallback_Vector3_Floor);
BENCHMARK(BM_ScriptCallback_Vector3_Binding);
BENCHMARK(BM_ScriptCallback_Number_Binding);
BENCHMARK(BM_StaticCall_Floor);
BENCHMARK(BM_StaticCall_Binding);
BENCHMARK(BM_MethodCall_Floor);
BENCHMARK(BM_MethodCall_Binding);
BENCHMARK(BM_PropertyRead_Floor);
BENCHMARK(BM_PropertyRead_Binding);

}  // namespace
}  // namespace fv::platform

BENCHMARK_MAIN();
