// Feeds arbitrary bytes to rapidjson.decode. Whatever decodes must encode again (compact,
// pretty and sorted) and that text must decode: a decoded value is always encodable.

#include <cstddef>
#include <cstdint>

#include "fuzz/lua_module_fuzz.h"
#include "platform/lua/native_modules.h"

namespace {

constexpr const char* kCheck = R"(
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fv::fuzz::LuaModuleFuzz fuzz("rapidjson", luaopen_rapidjson, kCheck);
  fuzz.Check(data, size);
  return 0;
}
