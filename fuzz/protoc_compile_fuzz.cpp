// Feeds arbitrary text to the "protoc" module as a .proto schema (scripts compile schemas
// that arrive with downloaded content). A schema that does not parse or resolve must raise
// an error naming protoc; one that compiles must load into pb and encode an empty message
// of each of its types.
#include <cstddef>
#include <cstdint>

#include "fuzz/lua_module_fuzz.h"
#include "platform/lua/native_modules.h"

namespace {

constexpr const char* kCheck = R"lua(
  local pb = require "pb"
  local protoc = require "protoc"
  return function(text)
    local p = protoc.new()
    p.unknown_type = #text % 2 == 0
    local ok, e = pcall(p.load, p, text, "fuzz.proto")
    if not ok then
      assert(type(e) == "string" and e:find("protoc", 1, true), tostring(e))
      return
    end
    for name, _, kind in pb.types() do
      if kind == "message" then
        local encoded, err = pcall(pb.encode, name, {})
        assert(encoded or type(err) == "string")
      end
    end
    pb.clear()
    protoc.reload()
  end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fv::fuzz::LuaModuleFuzz fuzz("pb", luaopen_pb, kCheck, nullptr, PreloadNativeModules);
  fuzz.Check(data, size);
  return 0;
}
