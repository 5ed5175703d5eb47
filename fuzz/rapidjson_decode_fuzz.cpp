// Feeds arbitrary bytes to rapidjson.decode. Whatever decodes must encode again (compact,
// pretty and sorted) and that text must decode: a decoded value is always encodable.
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/lua/native_modules.h"

namespace {

// Closed at exit, so leak checkers see a clean end.
struct Vm {
  lua_State* L;
  ~Vm() { lua_close(L); }
};

lua_State* State() {
  static Vm vm{[] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    luaL_requiref(s, "rapidjson", luaopen_rapidjson, 1);
    lua_pop(s, 1);
    const char* check = R"(
      local json = require "rapidjson"
      return function(text)
        local v, e = json.decode(text)
        if v == nil then
          assert(type(e) == "string")
          return
        end
        for _, options in ipairs({{}, {pretty = true}, {sort_keys = true, empty_table_as_array = true}}) do
          local again = json.encode(v, options)
          assert(json.decode(again) ~= nil, again)
        end
      end
    )";
    if (luaL_dostring(s, check) != LUA_OK) {
      std::fprintf(stderr, "%s\n", lua_tostring(s, -1));
      std::abort();
    }
    return s;
  }()};
  return vm.L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = State();
  lua_pushvalue(L, -1);
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    std::fprintf(stderr, "round trip failed: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  return 0;
}
