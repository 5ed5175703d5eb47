// The script-facing containers against their peers.
//
//   map lookup / insert / enumerate: OrderedStringMap (hash index over an entry vector,
//     insertion order) against std::unordered_map with the same transparent hash
//     (StringKeyMap), 1,000 keys of asset-name length;
//   list read from Lua: StringList:GetItemEx(i) over 1,000 names against indexing a plain
//     Lua table of the same names (the floor of any script-side list).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/containers/ordered_string_map.h"
#include "engine/containers/script_containers.h"
#include "engine/containers/script_containers_lua.h"
#include "engine/containers/string_key_map.h"
#include "platform/core/console.h"
#include "platform/lua/lua_env.h"

namespace fv {
namespace {

constexpr int kKeys = 1000;

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (int i = 0; i < kKeys; ++i) v.push_back("assets/fernvale/ui/panel_" + std::to_string(i * 7919) + ".prefab");
    return v;
  }();
  return names;
}

template <class M>
M Filled() {
  M m;
  int i = 0;
  for (const auto& n : Names()) m[n] = i++;
  return m;
}

void BM_Lookup_Ordered(benchmark::State& state) {
  const auto m = Filled<OrderedStringMap<int>>();
  for (auto _ : state) {
    long sum = 0;
    for (const auto& n : Names()) sum += *m.find(n);
    benchmark::DoNotOptimize(sum);
  }
}
void BM_Lookup_UnorderedMap(benchmark::State& state) {
  const auto m = Filled<StringKeyMap<int>>();
  for (auto _ : state) {
    long sum = 0;
    for (const auto& n : Names()) sum += m.find(n)->second;
    benchmark::DoNotOptimize(sum);
  }
}
void BM_Insert_Ordered(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Filled<OrderedStringMap<int>>());
}
void BM_Insert_UnorderedMap(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Filled<StringKeyMap<int>>());
}
void BM_Enumerate_Ordered(benchmark::State& state) {
  StringIntDictionary m;
  int i = 0;
  for (const auto& n : Names()) m.SetValue(n, i++);
  StringList keys;
  for (auto _ : state) {
    m.GetKeys(keys);
    benchmark::DoNotOptimize(keys.data());
  }
}
void BM_Enumerate_UnorderedMap(benchmark::State& state) {
  const auto m = Filled<StringKeyMap<int>>();
  std::vector<std::string> keys;
  for (auto _ : state) {
    keys.clear();
    for (const auto& [k, v] : m) keys.push_back(k);
    benchmark::DoNotOptimize(keys.data());
  }
}

// A Lua loop reading every name; `expr` is how one name is read.
void LuaRead(benchmark::State& state, const char* expr) {
  platform::Console::SetEcho(false);
  platform::LuaEnv env;
  BindScriptContainers(env);
  auto list = std::make_shared<StringList>(StringList(Names().begin(), Names().end()));
  env.SetGlobal("list", list);
  env.SetGlobal("tbl", Names());
  const std::string code = std::string("local list, tbl, n = list, tbl, #tbl\nreturn function()\n  local len = 0\n"
                                       "  for i = 1, n do len = len + #") + expr + " end\n  return len\nend";
  (void)env.DoString(code, "=bench", 1);
  platform::LuaRef fn(env.State(), -1);
  lua_pop(env.State(), 1);
  for (auto _ : state) {
    fn.Push(env.State());
    (void)env.PCall(0, 0);
  }
}
void BM_LuaRead_StringList(benchmark::State& state) { LuaRead(state, "list:GetItemEx(i)"); }
void BM_LuaRead_PlainTable(benchmark::State& state) { LuaRead(state, "tbl[i]"); }

BENCHMARK(BM_Lookup_Ordered);
BENCHMARK(BM_Lookup_UnorderedMap);
BENCHMARK(BM_Insert_Ordered);
BENCHMARK(BM_Insert_UnorderedMap);
BENCHMARK(BM_Enumerate_Ordered);
BENCHMARK(BM_Enumerate_UnorderedMap);
BENCHMARK(BM_LuaRead_StringList);
BENCHMARK(BM_LuaRead_PlainTable);

}  // namespace
}  // namespace fv
BENCHMARK_MAIN();
