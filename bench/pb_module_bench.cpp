// "pb" module decode and encode of one saved town, side by side with the limit: protoc's
// generated C++ parsing and serializing the same bytes (which builds no Lua tables at all).
// The module runs with its default options, as scripts get it: decode fills every proto3
// field not on the wire with its default value (the public module's "auto" defaults), and
// encode takes the table decode gave, defaults included.
#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_town.pb.h"
#include "platform/lua/native_modules.h"
#include "tests/support/temp_dir.h"

namespace {

fv::bench::Town MakeTown() {
  fv::bench::Town town;
  town.set_name("Fernvale");
  town.set_owner(0xF00DFACECAFEBEEFull);
  const char* tags[] = {"old", "wooden", "river", "upgraded", "caf\xc3\xa9"};
  for (int i = 0; i < 400; ++i) {
    fv::bench::Building* b = town.add_buildings();
    b->set_id(static_cast<uint32_t>(i + 1));
    b->set_kind(static_cast<fv::bench::Kind>(i % 4 + 1));
    b->set_name("Building number " + std::to_string(i));
    b->mutable_at()->set_x(i * 7 % 500 - 250);
    b->mutable_at()->set_y(i * 13 % 500 - 250);
    for (int l = 0; l < 6; ++l) b->add_levels(i * l % 97);
    (*b->mutable_stock())["wheat"] = i * 3;
    (*b->mutable_stock())["flour"] = i * 5;
    (*b->mutable_stock())["wood"] = 1'000'000'000'000LL + i;
    b->set_progress(i / 400.0);
    b->set_upgrading(i % 3 == 0);
    b->set_built_at(1'700'000'000'000LL + i * 1000);
    b->add_tags(tags[i % 5]);
    b->add_tags(tags[(i + 2) % 5]);
  }
  (*town.mutable_settings())["season"] = "spring";
  (*town.mutable_settings())["weather"] = "rain";
  return town;
}

// One Lua state for all runs: pb loaded, decode/encode at stack slots 1 and 2, the bytes at
// 3, the type name at 4 and the decoded table at 5.
struct Fixture {
  Fixture() : L(luaL_newstate()) {
    luaL_openlibs(L);
    luaL_requiref(L, "pb", luaopen_pb, 1);
    const std::string set = fv::test::TempDir::Read(FV_BENCH_TOWN_SET);
    lua_getfield(L, -1, "load");
    lua_pushlstring(L, set.data(), set.size());
    lua_call(L, 1, 1);
    if (!lua_toboolean(L, -1)) {
      std::fprintf(stderr, "pb.load failed\n");
      std::abort();
    }
    lua_pop(L, 1);
    lua_getfield(L, -1, "decode");
    lua_getfield(L, -2, "encode");
    lua_remove(L, 1);
    bytes = MakeTown().SerializeAsString();
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_pushliteral(L, "fv.bench.Town");
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 1);
  }
  ~Fixture() { lua_close(L); }
  lua_State* L;
  std::string bytes;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void PbDecode_LuaModule(benchmark::State& state) {
  lua_State* L = Shared().L;
  for (auto _ : state) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 1);
    lua_pop(L, 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().bytes.size()));
}

void PbDecode_GeneratedCpp(benchmark::State& state) {
  const std::string& bytes = Shared().bytes;
  fv::bench::Town town;
  for (auto _ : state) {
    if (!town.ParseFromString(bytes)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(town);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void PbEncode_LuaModule(benchmark::State& state) {
  lua_State* L = Shared().L;
  for (auto _ : state) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 5);
    lua_call(L, 2, 1);
    lua_pop(L, 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().bytes.size()));
}

void PbEncode_GeneratedCpp(benchmark::State& state) {
  fv::bench::Town town;
  town.ParseFromString(Shared().bytes);
  std::string out;
  for (auto _ : state) {
    out.clear();
    town.SerializeToString(&out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Shared().bytes.size()));
}

BENCHMARK(PbDecode_LuaModule);
BENCHMARK(PbDecode_GeneratedCpp);
BENCHMARK(PbEncode_LuaModule);
BENCHMARK(PbEncode_GeneratedCpp);

}  // namespace

BENCHMARK_MAIN();
