// Feeds arbitrary bytes to pb.load as a descriptor set (scripts load sets that arrive with
// downloaded content). Whatever loads is then used: every type is inspected, decodes the
// input bytes and encodes what that gave, before pb.clear() forgets it again.

#include <cstddef>
#include <cstdint>

#include "fuzz/lua_module_fuzz.h"
#include "platform/lua/native_modules.h"

namespace {

constexpr const char* kCheck = R"(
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fv::fuzz::LuaModuleFuzz fuzz("pb", luaopen_pb, kCheck);
  fuzz.Check(data, size);
  return 0;
}
