// Feeds arbitrary bytes to pb.load as a descriptor set (scripts load sets that arrive with
// downloaded content). Whatever loads is then used: every type is inspected, decodes the
// input bytes and encodes what that gave, before pb.clear() forgets it again.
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
    luaL_requiref(s, "pb", luaopen_pb, 1);
    lua_pop(s, 1);
    const char* check = R"(
      local pb = require "pb"
      return function(bytes)
        local ok, e = pb.load(bytes)
        assert(ok == true or type(e) == "string")
        for name, _, kind in pb.types() do
          assert(pb.type(name))
          if kind == "message" then
            for field in pb.fields(name) do assert(pb.field(name, field)) end
            local v = pb.decode(name, bytes)
            if v then pb.decode(name, pb.encode(name, v)) end
          end
        end
        pb.clear()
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
    std::fprintf(stderr, "load check failed: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  return 0;
}
