#include <string>
#include <vector>

#include "tests/platform/lua/modules/module_state.h"
#include "tests/support/temp_dir.h"

namespace fv::test {
namespace {

using RapidjsonModule = ModuleState;

// Every kind of JSON value reads back as the same Lua value, and Lua values encode back to it.
TEST_F(RapidjsonModule, RoundTripsEveryValueKind) {
  EXPECT_EQ(Run(R"(
    local json = require "rapidjson"
    local text = [[{"s":"h\u00e9llo \"q\" \\ \/ \n\t\u0000end","i":42,"neg":-7,"f":0.5,"t":true,]]
              .. [["n":false,"z":null,"arr":[1,"two",[3],{"four":4}],"obj":{"k":{}},"e":[]}]]
    local v = assert(json.decode(text))
    assert(v.s == 'h\u{e9}llo "q" \\ / \n\t\0end', v.s)
    assert(v.i == 42 and math.type(v.i) == "integer")
    assert(v.neg == -7)
    assert(v.f == 0.5 and math.type(v.f) == "float")
    assert(v.t == true and v.n == false and v.z == json.null)
    assert(#v.arr == 4 and v.arr[2] == "two" and v.arr[3][1] == 3 and v.arr[4].four == 4)
    assert(next(v.obj.k) == nil and next(v.e) == nil)
    -- Re-encoding and decoding again gives the same structure, empty containers included.
    local again = assert(json.decode(json.encode(v)))
    assert(again.s == v.s and again.i == 42 and again.f == 0.5 and again.z == json.null)
    assert(json.encode(again.obj) == '{"k":{}}' and json.encode(again.e) == "[]")
    assert(json.encode(again.arr) == '[1,"two",[3],{"four":4}]')
  )"), "");
}

// Integers stay integers over the full 64-bit range; a float with a whole value is written
// as an integer, as the public module writes it.
TEST_F(RapidjsonModule, KeepsIntegersAndFloatsApart) {
  struct Case {
    const char* text;
    const char* type;  // math.type of the decoded value
    const char* encoded;
  };
  const std::vector<Case> cases = {
      {"0", "integer", "0"},
      {"9223372036854775807", "integer", "9223372036854775807"},
      {"-9223372036854775808", "integer", "-9223372036854775808"},
      {"4294967296", "integer", "4294967296"},
      {"1.0", "float", "1"},
      {"1e2", "float", "100"},
      {"-0.0", "float", "0"},
      {"0.1", "float", "0.1"},
      {"1.5e300", "float", "1.5e300"},
      // Beyond the 64-bit integer range the nearest float is kept.
      {"18446744073709551615", "float", "18446744073709553000.0"},
      {"123456789012345678901234567890", "float", "1.2345678901234568e29"},
      {"-0", "integer", "0"},
      {"0E48", "float", "0"},
      {"1e-400", "float", "0"},
      {"5e-324", "float", "5e-324"},
      {"1.7976931348623157e308", "float", "1.7976931348623157e308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Eval(std::string("local json = require 'rapidjson'; local v = json.decode('") + c.text +
                   "'); return math.type(v) .. ' ' .. json.encode(v)"),
              std::string(c.type) + " " + c.encoded);
  }
  EXPECT_EQ(Eval("local json = require 'rapidjson'; return json.encode({10 / 2, 2^53, 2^63, -2^63, 0.5})"),
            "[5,9007199254740992,9223372036854776000.0,-9223372036854775808,0.5]");
}

// Every float survives encode and decode with its value (shortest text, correctly rounded
// read); a whole one comes back as the integer of that value.
TEST_F(RapidjsonModule, FloatsRoundTripExactly) {
  EXPECT_EQ(Run(R"(
    local json = require "rapidjson"
    local values = {0.1 + 0.2, 1 / 3, 2 ^ -1074, 2 ^ -1022, 1.7976931348623157e308, 123456789.12345678,
                    -2.5e-300, 9007199254740993.0, 0.30000000000000004, 1e23, 8.41e21, 5e-324}
    local seed = 7
    for _ = 1, 2000 do
      seed = (seed * 6364136223846793005 + 1442695040888963407)
      local f = string.unpack("d", string.pack("i8", seed))
      if f == f and f ~= math.huge and f ~= -math.huge then values[#values + 1] = f end
    end
    for _, v in ipairs(values) do
      local back = json.decode(json.encode(v))
      assert(back == v and (math.type(back) == "float" or v == math.floor(v)),
             string.format("%.17g -> %s", v, json.encode(v)))
    end
    local v, e = json.decode("[1e309]")
    assert(v == nil and e:find("Number too big"), e)
  )"), "");
}

// The null sentinel encodes as null anywhere and is what null decodes to, keeping array slots.
TEST_F(RapidjsonModule, NullSentinelHoldsPlaces) {
  EXPECT_EQ(Run(R"(
    local json = require "rapidjson"
    assert(type(json.null) == "function")  -- as in the public module
    assert(json.encode(json.null) == "null")
    assert(json.encode({a = json.null}) == '{"a":null}')
    local v = json.decode("[1,null,3]")
    assert(#v == 3 and v[2] == json.null)
    assert(json.encode(v) == "[1,null,3]")
    assert(json.decode("null") == json.null)
  )"), "");
}

// Markers decide how a table encodes, above all an empty one; decoded tables keep their kind.
TEST_F(RapidjsonModule, MarkersChooseArrayOrObject) {
  struct Case {
    const char* expression;
    const char* encoded;
  };
  const std::vector<Case> cases = {
      {"json.encode({})", "{}"},
      {"json.encode({}, {empty_table_as_array = true})", "[]"},
      {"json.encode(json.array())", "[]"},
      {"json.encode(json.object())", "{}"},
      {"json.encode(json.object(), {empty_table_as_array = true})", "{}"},
      {"json.encode(json.array({1, 2}))", "[1,2]"},
      {"json.encode(json.object({[1] = 'a'}))", R"({"1":"a"})"},
      {"json.encode(setmetatable({}, {__jsontype = 'array'}))", "[]"},
      {"json.encode(setmetatable({}, {__jsontype = 'object'}), {empty_table_as_array = true})", "{}"},
      {"json.encode(json.decode('[]'))", "[]"},
      {"json.encode(json.decode('{}'), {empty_table_as_array = true})", "{}"},
      {"json.encode({{}, json.array()}, {empty_table_as_array = true})", "[[],[]]"},
      // An unmarked table is an array only when its keys are exactly 1..n.
      {"json.encode({1, 2, 3})", "[1,2,3]"},
      {"json.encode({[1] = 'a', [3] = 'c'}, {sort_keys = true})", R"({"1":"a","3":"c"})"},
      {"json.encode({1, 2, x = 3}, {sort_keys = true})", R"({"1":1,"2":2,"x":3})"},
      {"json.encode({[0] = 'z'})", R"({"0":"z"})"},
      {"json.encode({[1.5] = true})", R"({"1.5":true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Eval(std::string("local json = require 'rapidjson'; return ") + c.expression), c.encoded);
  }
  EXPECT_EQ(Run(R"(
    local json = require "rapidjson"
    local t = {}
    assert(json.array(t) == t and json.object() ~= nil)
    -- A table with a metatable keeps it: only the marker field is added.
    local mt = {__index = function() return 1 end}
    local u = setmetatable({}, mt)
    assert(json.object(u) == u and getmetatable(u) == mt and mt.__jsontype == "object")
    assert(u.anything == 1 and json.encode(u) == "{}")
    json.array(u)
    assert(mt.__jsontype == "array" and json.encode(u) == "[]")
    assert(getmetatable(json.decode("[]")).__jsontype == "array")
    assert(getmetatable(json.decode("{}")).__jsontype == "object")
  )"), "");
}

// sort_keys orders object members by byte value at every level, compact and pretty.
TEST_F(RapidjsonModule, SortKeysOutputIsExact) {
  const std::string setup =
      "local json = require 'rapidjson'; local v = {b = 1, a = {d = 2, c = {3, 4}}, B = 'x', aa = {}, [7] = true}; ";
  EXPECT_EQ(Eval(setup + "return json.encode(v, {sort_keys = true})"),
            R"({"7":true,"B":"x","a":{"c":[3,4],"d":2},"aa":{},"b":1})");
  EXPECT_EQ(Eval(setup + "return json.encode(v, {sort_keys = true, pretty = true})"),
            "{\n"
            "    \"7\": true,\n"
            "    \"B\": \"x\",\n"
            "    \"a\": {\n"
            "        \"c\": [\n"
            "            3,\n"
            "            4\n"
            "        ],\n"
            "        \"d\": 2\n"
            "    },\n"
            "    \"aa\": {},\n"
            "    \"b\": 1\n"
            "}");
}

// Values JSON cannot hold are refused with a clear error, never written half-way.
TEST_F(RapidjsonModule, EncodeRefusesWhatJsonCannotHold) {
  struct Case {
    const char* value;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"0/0", "NaN or infinity"},
      {"math.huge", "NaN or infinity"},
      {"{x = -math.huge}", "NaN or infinity"},
      {"print", "type function"},
      {"{coroutine.create(print)}", "type thread"},
      {"io.stdout", "type userdata"},
      {"{[true] = 1}", "table key of type boolean"},
      {"(function() local t = {}; t.self = t; return t end)()", "contains itself"},
      {"(function() local a, b = {}, {}; a[1] = b; b[1] = a; return a end)()", "contains itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string result =
        Eval(std::string("local json = require 'rapidjson'; local ok, e = pcall(json.encode, ") + c.value +
             "); return ok and 'encoded' or e");
    EXPECT_NE(result.find(c.message), std::string::npos) << result;
  }
  // The same table twice (not a cycle) is fine.
  EXPECT_EQ(Eval("local json = require 'rapidjson'; local t = {1}; return json.encode({t, t})"), "[[1],[1]]");
}

// Nesting is bounded the same way in both directions: 1000 levels pass, 1001 do not;
// max_depth lowers the bound for either.
TEST_F(RapidjsonModule, NestingDepthIsBounded) {
  EXPECT_EQ(Run(R"(
    local json = require "rapidjson"
    local ok = string.rep("[", 1000) .. string.rep("]", 1000)
    assert(json.encode(assert(json.decode(ok))) == ok)
    local v, e = json.decode(string.rep("[", 1001) .. string.rep("]", 1001))
    assert(v == nil and e:find("nesting deeper than 1000"), e)
    v, e = json.decode(string.rep('{"a":', 100000) .. "1" .. string.rep("}", 100000))
    assert(v == nil and e:find("nesting"), e)
    local deep = {}
    for _ = 1, 1000 do deep = {deep} end
    local sorted = {}
    for _ = 1, 999 do sorted = {b = sorted, a = 1} end
    assert(#json.encode(sorted, {sort_keys = true, pretty = true}) > 0)
    local okEncode, err = pcall(json.encode, deep)
    assert(not okEncode and err:find("nesting deeper than 1000"), err)
    assert(json.encode({{1}}, {max_depth = 2}) == "[[1]]")
    okEncode, err = pcall(json.encode, {{{1}}}, {max_depth = 2})
    assert(not okEncode and err:find("nesting deeper than 2 levels"), err)
    assert(json.decode("[[1]]", {max_depth = 2})[1][1] == 1)
    v, e = json.decode("[[[1]]]", {max_depth = 2})
    assert(v == nil and e:find("nesting deeper than 2 levels at offset 2"), e)
  )"), "");
}

// Malformed text gives nil and a message with the offset; the decoder never raises for it.
TEST_F(RapidjsonModule, DecodeReportsMalformedText) {
  const std::vector<std::string> inputs = {
      "",          " ",         "{",          "[1,",          R"({"a")",     R"({"a":})",
      R"({"a" 1})", "[1 2]",     "tru",        "nul",          "01",          "1.",
      "-",         "\"abc",     "\"\\x\"",    "\"\\u12\"",    "[1,]",        R"({"a":1,})",
      "1 2",       "{} x",      "NaN",        "Infinity",     "'single'",    "// c\n1",
      "1e400",     "\"\\ud800\"", "\"\x01\"", "\"\xed\xa0\x80\"",
      // Lone surrogates written as escapes, high or low, alone or in a bad pair.
      "\"\\udc00\"", "\"a\\ude15b\"", "\"\\ud83d\"", "\"\\ud83dx\"", "\"\\ud83d\\u0041\"",
      "{\"\\udfff\":1}",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    lua_getglobal(L, "require");
    lua_pushliteral(L, "rapidjson");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "decode");
    lua_pushlstring(L, input.data(), input.size());
    ASSERT_EQ(lua_pcall(L, 1, 2, 0), LUA_OK) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_isnil(L, -2));
    ASSERT_TRUE(lua_isstring(L, -1));
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("at offset"), std::string::npos) << lua_tostring(L, -1);
    lua_settop(L, 0);
  }
  // A non-string argument is a usage error, raised.
  EXPECT_NE(Run("require('rapidjson').decode({})"), "");
}

// Strings are bytes: valid UTF-8 of every length decodes to the same bytes, escapes
// included, and invalid bytes pass through both ways, as in the public module (one stray
// byte must not lose a whole reply).
TEST_F(RapidjsonModule, DecodesUnicodeEscapesToUtf8) {
  EXPECT_EQ(Run(R"(
    local json = require "rapidjson"
    assert(json.decode('"\\u00e9\\u20ac\\ud83d\\ude00"') == "\u{e9}\u{20ac}\u{1F600}")
    assert(json.decode('"\u{e9}\u{20ac}\u{1F600}"') == "\u{e9}\u{20ac}\u{1F600}")
    assert(json.encode("\u{1F600}") == '"\u{1F600}"')
    assert(json.encode("\1\31") == '"\\u0001\\u001F"')
    local cases = {'"\xff"', '"\xc3\x28"', '"a\xfeb"', '{"\xff":1}'}
    for _, text in ipairs(cases) do
      local v = assert(json.decode(text), text)
      assert(json.encode(v) == text, json.encode(v))
    end
    assert(json.encode("\xff\xfe") == '"\xff\xfe"')
  )"), "");
}

// dump writes what encode gives (options included) and load reads it back (past a UTF-8
// byte-order mark); a file that cannot be read raises, one that cannot be written is false
// and a message.
TEST_F(RapidjsonModule, DumpAndLoadFiles) {
  TempDir dir;
  const std::string file = (dir / "state.json").string();
  const std::string missing = (dir / "no" / "such" / "dir.json").string();
  EXPECT_EQ(Run("local json = require 'rapidjson'\n"
                "assert(json.dump({b = 2, a = {1.5, 'x'}}, '" + file + "', {sort_keys = true}) == true)\n"
                "local v = assert(json.load('" + file + "'))\n"
                "assert(v.b == 2 and v.a[1] == 1.5 and v.a[2] == 'x')\n"
                "local ok, e = pcall(json.load, '" + missing + "')\n"
                "assert(not ok and e:find('dir.json'), e)\n"
                "ok, e = json.dump({}, '" + missing + "')\n"
                "assert(ok == false and type(e) == 'string', e)\n"
                "assert(not pcall(json.dump, print, '" + file + "'))\n"),
            "");
  EXPECT_EQ(TempDir::Read(file), R"({"a":[1.5,"x"],"b":2})");
  const std::string broken = dir.Write("broken.json", "[1,2").string();
  EXPECT_EQ(Eval("local v, e = require('rapidjson').load('" + broken + "'); return tostring(v) .. ' ' .. e"),
            "nil Missing a comma or ']' after an array element. at offset 4");
  const std::string marked = dir.Write("marked.json", "\xEF\xBB\xBF{\"a\":1}").string();
  EXPECT_EQ(Eval("return require('rapidjson').load('" + marked + "').a"), "1");
}

// Document: parse, get and set by JSON pointer, stringify; on rapidjson's own DOM and pointer.
TEST_F(RapidjsonModule, DocumentByPointer) {
  EXPECT_EQ(Run(R"(
    local json = require "rapidjson"
    local doc = json.Document('{"a":["apple","air"],"n":{"k":1.5}}')
    local cases = {
      {"/a/0", "apple"}, {"/a/1", "air"}, {"/n/k", 1.5}, {"", nil}, {"/missing", nil}, {"/a/9", nil},
    }
    for _, c in ipairs(cases) do
      if c[2] ~= nil then assert(doc:get(c[1]) == c[2], c[1]) end
    end
    assert(doc:get("/missing", "dflt") == "dflt")
    assert(json.encode(doc:get("/a")) == '["apple","air"]')
    doc:set("/n/list", {1, 2, {x = json.null}})
    doc:set("/new/deep/path", "v")
    assert(doc:get("/n/list/2/x") == json.null and doc:get("/new/deep/path") == "v")
    assert(doc:stringify() == '{"a":["apple","air"],"n":{"k":1.5,"list":[1,2,{"x":null}]},"new":{"deep":{"path":"v"}}}',
           doc:stringify())
    assert(doc:stringify({pretty = true}):find('\n    "a": %['))
    local ok, e = doc:parse("[1,")
    assert(ok == false and e:find("at offset"), e)
    assert(doc:get("/a/0") == "apple")  -- a failed parse leaves the document as it was
    assert(doc:parse("[5]") == true and doc:get("/0") == 5)
    local empty = json.Document()
    assert(empty:stringify() == "null")
    assert(json.Document({b = {true}}):get("/b/0") == true)
    ok, e = pcall(doc.get, doc, "no-slash")
    assert(not ok and e:find("invalid JSON pointer"), e)
    ok, e = pcall(json.Document, "{bad")
    assert(not ok and e:find("at offset"), e)
  )"), "");
}

// SchemaDocument and SchemaValidator: rapidjson's JSON-schema validator.
TEST_F(RapidjsonModule, SchemaValidation) {
  EXPECT_EQ(Run(R"(
    local json = require "rapidjson"
    local schemas = {
      json.SchemaDocument('{"type":["string","number"]}'),
      json.SchemaDocument({type = {"string", "number"}}),
      json.SchemaDocument(json.Document('{"type":["string","number"]}')),
    }
    for _, sd in ipairs(schemas) do
      local v = json.SchemaValidator(sd)
      assert(v:validate(json.Document('"text"')) == true)
      assert(v:validate(json.Document("12")) == true)
      local ok, message = v:validate(json.Document("true"))
      assert(ok == false and message:find('invalid "type"'), message)
    end
    local sd = json.SchemaDocument({type = "object", required = {"id"},
                                    properties = {id = {type = "integer", minimum = 1}}})
    local v = json.SchemaValidator(sd)
    local cases = {
      {'{"id":3}', true}, {'{"id":0}', false, "minimum", "#/id"}, {'{}', false, "required", "#"},
      {'{"id":"x"}', false, "type", "#/id"},
    }
    for _, c in ipairs(cases) do
      local ok, message = v:validate(json.Document(c[1]))
      assert(ok == c[2], c[1])
      if not ok then
        assert(message:find('"' .. c[3] .. '"', 1, true) and message:find("'" .. c[4] .. "'", 1, true), message)
      end
    end
    assert(v:validate({id = 5}) == true)  -- a Lua value or text is validated as its JSON
    sd = nil
    collectgarbage()
    assert(v:validate('{"id":7}') == true)  -- the validator keeps its schema alive
  )"), "");
}

}  // namespace
}  // namespace fv::test
