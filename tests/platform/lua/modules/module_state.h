#pragma once
// A bare Lua state with the standard libraries and the native modules in package.preload
// (as the game's VM has them), "rapidjson" and "pb" already required, for the module tests.

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/lua/native_modules.h"

namespace fv::test {

class ModuleState : public ::testing::Test {
 protected:
  ModuleState() : L(luaL_newstate()) {
    luaL_openlibs(L);
    PreloadNativeModules(L);
    luaL_requiref(L, "rapidjson", luaopen_rapidjson, 1);
    luaL_requiref(L, "pb", luaopen_pb, 1);
    lua_settop(L, 0);
  }
  ~ModuleState() override { lua_close(L); }

  // Runs a chunk; empty on success, else the error. Checks the chunk left the stack as found.
  std::string Run(const std::string& code) {
    const int top = lua_gettop(L);
    std::string error;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
      error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
      lua_pop(L, 1);
    }
    EXPECT_EQ(lua_gettop(L), top) << "stack not balanced";
    return error;
  }

  // Runs a chunk that returns one string and gives it back (or the error, prefixed "error: ").
  std::string Eval(const std::string& code) {
    const int top = lua_gettop(L);
    std::string result;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
      result = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    } else if (const char* s = lua_tostring(L, -1)) {
      size_t n = 0;
      s = lua_tolstring(L, -1, &n);
      result.assign(s, n);
    } else {
      result = std::string("(") + luaL_typename(L, -1) + ")";
    }
    lua_settop(L, top);
    return result;
  }

  lua_State* L;
};

}  // namespace fv::test
