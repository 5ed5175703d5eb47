// "rapidjson" module decode and encode of a ~1 MB generated document, side by side with
// lua-cjson (the Debian C module) on the same text in the same VM. Debian's C++ build of Lua
// keeps the C names of the API, so the C module binds to it like to any Lua 5.4.
#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdio>
#include <cstdlib>

#include "platform/lua/native_modules.h"

namespace {

// Builds the document in Lua (a town of 4000 buildings: integers, floats, strings with
// escapes and non-ASCII text, nested objects and arrays, nulls) and encodes it once.
constexpr const char* kSetup = R"(
  package.cpath = "/usr/lib/x86_64-linux-gnu/lua/5.4/?.so"
  local json = require "rapidjson"
  local cjson = require "cjson"
  local seed = 12345
  local function rnd(n) seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n end
  local words = {"mill", "farm", "river", "stone", "oak", "market", "bridge", "well", "barn",
                 "tower", "caf\u{e9}", "\u{1F33E} field", "line\nbreak", "tab\there", "quote\"d"}
  local doc = {version = 3, town = "Fernvale", buildings = {}}
  for i = 1, 4000 do
    doc.buildings[i] = {
      id = i, kind = words[rnd(#words) + 1], name = "Building " .. i,
      at = {x = rnd(1000) - 500, y = rnd(1000) - 500},
      progress = rnd(100000) / 1000 + 0.0005, upgrading = rnd(2) == 1,
      levels = {rnd(10), rnd(100), rnd(1000), rnd(10000)},
      stock = {wheat = rnd(500), flour = rnd(500), wood = rnd(5000000)},
      tags = {words[rnd(#words) + 1], words[rnd(#words) + 1]},
      owner = (i % 7 == 0) and json.null or ("player" .. rnd(100)),
    }
  end
  local text = json.encode(doc)
  return json.decode, json.encode, cjson.decode, cjson.encode, text,
         json.decode(text), cjson.decode(text)
)";

// Stack slots of the shared state.
enum Slot { kRapidDecode = 1, kRapidEncode, kCjsonDecode, kCjsonEncode, kText, kRapidValue, kCjsonValue };

struct Fixture {
  Fixture() : L(luaL_newstate()) {
    luaL_openlibs(L);
    luaL_requiref(L, "rapidjson", luaopen_rapidjson, 1);
    lua_pop(L, 1);
    if (luaL_loadstring(L, kSetup) != LUA_OK || lua_pcall(L, 0, 7, 0) != LUA_OK) {
      std::fprintf(stderr, "setup failed: %s\n", lua_tostring(L, -1));
      std::abort();
    }
    size = lua_rawlen(L, kText);
  }
  ~Fixture() { lua_close(L); }
  lua_State* L;
  size_t size = 0;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void Run(benchmark::State& state, int function, int argument) {
  lua_State* L = Shared().L;
  for (auto _ : state) {
    lua_pushvalue(L, function);
    lua_pushvalue(L, argument);
    lua_call(L, 1, 1);
    lua_pop(L, 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().size));
  state.counters["doc_bytes"] = static_cast<double>(Shared().size);
}

void JsonDecode_Rapidjson(benchmark::State& state) { Run(state, kRapidDecode, kText); }
void JsonDecode_Cjson(benchmark::State& state) { Run(state, kCjsonDecode, kText); }
void JsonEncode_Rapidjson(benchmark::State& state) { Run(state, kRapidEncode, kRapidValue); }
void JsonEncode_Cjson(benchmark::State& state) { Run(state, kCjsonEncode, kCjsonValue); }

BENCHMARK(JsonDecode_Rapidjson)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonDecode_Cjson)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonEncode_Rapidjson)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonEncode_Cjson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
