// Feeds arbitrary bytes to rapidjson.decode and Document:parse. Whatever decodes must encode
// again (compact, pretty and sorted) and that text must decode: a decoded value is always
// encodable; the DOM accepts exactly what decode accepts.

#include <cstddef>
#include <cstdint>

#include "fuzz/lua_module_fuzz.h"
#include "platform/lua/native_modules.h"

namespace {

constexpr const char* kCheck = R"lua(
  local json = require "rapidjson"
  return function(text)
    local v, e = json.decode(text)
    if v == nil then
      assert(type(e) == "string")
    else
      for _, options in ipairs({{}, {pretty = true}, {sort_keys = true, empty_table_as_array = true}}) do
        local again = json.encode(v, options)
        assert(json.decode(again) ~= nil, again)
      end
    end
    -- The same text through rapidjson's own DOM: what parses must stringify to JSON.
    local doc = json.Document()
    local parsed, message = doc:parse(text)
    assert(parsed == (v ~= nil), tostring(message))
    if parsed then
      assert(json.decode(doc:stringify()) ~= nil)
      local ok, err = pcall(doc.get, doc, "/0/a")
      assert(ok or type(err) == "string")
    end
  end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fv::fuzz::LuaModuleFuzz fuzz("rapidjson", luaopen_rapidjson, kCheck);
  fuzz.Check(data, size);
  return 0;
}
