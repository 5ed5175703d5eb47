// Feeds arbitrary bytes to pb.load as a descriptor set (scripts load sets that arrive with
// downloaded content). Whatever loads is then used: every type is inspected, decodes the
// input bytes and encodes what that gave; one type is cleared and the rest used again,
// before pb.clear() forgets them all. Failures must be errors raised, never crashes.

#include <cstddef>
#include <cstdint>

#include "fuzz/lua_module_fuzz.h"
#include "platform/lua/native_modules.h"

namespace {

constexpr const char* kCheck = R"lua(
  local pb = require "pb"
  local function refused(ok, e) assert(ok or type(e) == "string", tostring(e)) end
  return function(bytes)
    local ok, offset, e = pb.load(bytes)
    assert(ok == true or (ok == false and math.type(offset) == "integer" and type(e) == "string"))
    local names = {}
    for name, _, kind in pb.types() do
      assert(pb.type(name))
      names[#names + 1] = name
      for field, number in pb.fields(name) do
        assert(pb.field(name, field) and pb.field(name, number))
      end
      if kind ~= "enum" then
        local decoded, v = pcall(pb.decode, name, bytes)
        refused(decoded, v)
        if decoded then refused(pcall(pb.encode, name, v)) end
        refused(pcall(pb.encode, name, {}))
      end
    end
    -- Forgetting one type must leave every other usable (fields that named it fail cleanly).
    if #names > 0 then
      pb.clear(names[#bytes % #names + 1])
      for _, name in ipairs(names) do
        if pb.type(name) and select(3, pb.type(name)) ~= "enum" then
          refused(pcall(pb.decode, name, bytes))
        end
      end
    end
    pb.clear()
  end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fv::fuzz::LuaModuleFuzz fuzz("pb", luaopen_pb, kCheck);
  fuzz.Check(data, size);
  return 0;
}
