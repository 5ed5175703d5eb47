#pragma once
// Shared scaffolding of the native Lua module fuzz targets: one Lua state per process with
// the standard libraries and one module, and a check function (returned by a chunk) that
// each input is handed to. A check that raises is a finding: the input aborts the run.

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fv::fuzz {

class LuaModuleFuzz {
 public:
  // `before` may set globals the chunk uses; it runs with the module loaded. `preload`, when
  // given, makes the other modules requirable first.
  LuaModuleFuzz(const char* name, lua_CFunction opener, const char* chunk, void (*before)(lua_State*) = nullptr,
                void (*preload)(lua_State*) = nullptr)
      : L(luaL_newstate()) {
    luaL_openlibs(L);
    if (preload) preload(L);
    luaL_requiref(L, name, opener, 1);
    lua_pop(L, 1);
    if (before) before(L);
    if (luaL_dostring(L, chunk) != LUA_OK || !lua_isfunction(L, -1)) {
      std::fprintf(stderr, "fuzz set-up failed: %s\n", lua_tostring(L, -1));
      std::abort();
    }
  }
  // Closed at exit, so leak checkers see a clean end.
  ~LuaModuleFuzz() { lua_close(L); }
  LuaModuleFuzz(const LuaModuleFuzz&) = delete;
  LuaModuleFuzz& operator=(const LuaModuleFuzz&) = delete;

  void Check(const uint8_t* data, size_t size) {
    lua_pushvalue(L, -1);
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
      std::fprintf(stderr, "check failed: %s\n", lua_tostring(L, -1));
      std::abort();
    }
  }

 private:
  lua_State* L;
};

}  // namespace fv::fuzz
