#include <google/protobuf/descriptor.pb.h>

#include <string>
#include <vector>

#include "tests/platform/lua/modules/module_state.h"
#include "tests/support/temp_dir.h"

namespace fv::test {
namespace {

// The pb module with the test descriptor sets (compiled by protoc at build time) loaded, and
// a deep comparison `same(a, b)` for the chunks.
class PbModule : public ModuleState {
 protected:
  PbModule() {
    SetBytes("TOWN_SET", TempDir::Read(FV_PB_TOWN_SET));
    SetBytes("LEGACY_SET", TempDir::Read(FV_PB_LEGACY_SET));
    const std::string error = Run(R"(
      pb = require "pb"
      assert(#TOWN_SET > 0 and #LEGACY_SET > 0, "descriptor sets missing")
      assert(pb.load(TOWN_SET))
      assert(pb.load(LEGACY_SET))
      function same(a, b)
        if type(a) ~= type(b) then return false end
        if type(a) ~= "table" then return a == b and math.type(a) == math.type(b) end
        for k, v in pairs(a) do if not same(v, b[k]) then return false end end
        for k in pairs(b) do if a[k] == nil then return false end end
        return true
      end
      function roundtrip(type, value)
        local bytes = pb.encode(type, value)
        local back = assert(pb.decode(type, bytes))
        assert(same(value, back), "round trip of " .. type .. " changed the value")
        return bytes
      end
    )");
    EXPECT_EQ(error, "");
  }

  void SetBytes(const char* name, const std::string& bytes) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, name);
  }
};

// Every scalar kind survives encode and decode at its extremes, 64-bit integers exactly.
TEST_F(PbModule, RoundTripsEveryScalarKind) {
  EXPECT_EQ(Run(R"(
    roundtrip("fv.test.Scalars", {
      i32 = -2147483648, i64 = math.mininteger, u32 = 4294967295,
      u64 = -1,  -- 2^64-1: unsigned 64-bit values above the signed range read as negative
      s32 = -5, s64 = math.mininteger, f32 = 4294967295, f64 = math.maxinteger,
      sf32 = -2147483648, sf64 = -9, flt = 0.5, dbl = 0.1, flag = true,
      text = "h\u{e9}llo", blob = "\0\255\1", season = "WINTER", maybe = 0,
    })
    roundtrip("fv.test.Scalars", {flt = math.huge, dbl = -math.huge})
    local nan = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {flt = 0/0, dbl = 0/0}))
    assert(nan.flt ~= nan.flt and nan.dbl ~= nan.dbl)
    roundtrip("fv.test.Scalars", {i32 = 2147483647, i64 = math.maxinteger, u64 = math.maxinteger,
                                  s32 = 2147483647, dbl = -1e300, flt = -2.5, season = "SPRING"})
    -- Integral floats are accepted for integer fields; decoded integers are Lua integers.
    local v = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {i64 = 3.0}))
    assert(v.i64 == 3 and math.type(v.i64) == "integer")
    -- proto3 fields at their default are not on the wire and not in the decoded table;
    -- an explicitly optional field keeps its presence.
    assert(pb.encode("fv.test.Scalars", {i32 = 0, text = "", flag = false}) == "")
    v = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {maybe = 0}))
    assert(v.maybe == 0 and v.i32 == nil)
    assert(next(assert(pb.decode("fv.test.Scalars", ""))) == nil)
    assert(next(assert(pb.decode("fv.test.Scalars"))) == nil)
  )"), "");
}

// Nested messages, repeated fields, maps, oneofs and enums come back as the same tables.
TEST_F(PbModule, RoundTripsStructuredMessages) {
  EXPECT_EQ(Run(R"(
    roundtrip("fv.test.Town", {
      name = "Fernvale",
      buildings = {
        {id = 1, kind = "mill", at = {x = -3, y = 4}, levels = {1, 2, 300000}, loose = {-1, 0, 1},
         tags = {"old", "", "wooden"}, corners = {{x = 1}, {y = 2}, {}},
         stock = {wheat = 10, flour = math.maxinteger}, marks = {[-1] = {x = 5}, [7] = {}},
         player = "ada", seasons = {"SPRING", "WINTER", 42}},
        {id = 2, npc = -1},
      },
      twin = {name = "Eastvale", twin = {name = "Westvale"}},
    })
  )"), "");
}

// The bytes are protobuf's own: packed where the schema says, field order by number.
TEST_F(PbModule, EncodesStandardWireFormat) {
  struct Case {
    const char* table;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"{levels = {1, 2}, loose = {3, 4}}", std::string("\x22\x02\x01\x02\x28\x03\x28\x04", 8)},
      {"{id = 150}", "\x08\x96\x01"},
      {"{at = {x = -1, y = 1}}", "\x1a\x04\x08\x01\x10\x02"},
      {"{npc = 1, id = 1}", std::string("\x08\x01\x58\x01", 4)},
      {"{stock = {a = 1}}", std::string("\x42\x05\x0a\x01" "a" "\x10\x01", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(Eval(std::string("return pb.encode('fv.test.Building', ") + c.table + ")"), c.bytes);
  }
  // Packed and unpacked encodings of a repeated scalar both decode (parsers must accept either).
  EXPECT_EQ(Run(R"(
    local v = assert(pb.decode("fv.test.Building", "\x20\x01\x20\x02\x2a\x02\x03\x04"))
    assert(same(v, {levels = {1, 2}, loose = {3, 4}}))
  )"), "");
}

// Enums read as names, numbers for values an open enum does not name; lookups both ways.
TEST_F(PbModule, EnumsByNameAndNumber) {
  EXPECT_EQ(Run(R"(
    assert(pb.enum("fv.test.Season", "AUTUMN") == 3)
    assert(pb.enum(".fv.test.Season", 4) == "WINTER")
    assert(pb.enum("fv.test.Season", 99) == nil and pb.enum("fv.test.Season", "FIFTH") == nil)
    assert(pb.enum("fv.test.Nope", 1) == nil)
    local v = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {season = 2}))
    assert(v.season == "SUMMER")
    v = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {season = 17}))
    assert(v.season == 17)
    local ok, e = pcall(pb.encode, "fv.test.Scalars", {season = "FIFTH"})
    assert(not ok and e:find("unknown enum name"), e)
    -- A proto2 enum is closed: numbers it does not name are refused.
    ok, e = pcall(pb.encode, "fv.test.legacy.Crate", {id = 1, color = 3})
    assert(not ok and e:find("unknown enum number"), e)
    assert(pb.decode("fv.test.legacy.Crate", pb.encode("fv.test.legacy.Crate", {id = 1, color = "RED"})).color == "RED")
  )"), "");
}

// One field of a oneof at a time: a table naming two is refused; on the wire the last wins.
TEST_F(PbModule, OneofHoldsOneField) {
  EXPECT_EQ(Run(R"(
    local ok, e = pcall(pb.encode, "fv.test.Building", {player = "ada", npc = 3})
    assert(not ok and e:find("oneof 'fv.test.Building.owner'"), e)
    local both = pb.encode("fv.test.Building", {player = "ada"}) .. pb.encode("fv.test.Building", {npc = 3})
    local v = assert(pb.decode("fv.test.Building", both))
    assert(v.npc == 3 and v.player == nil)
  )"), "");
}

// Types and fields can be listed and inspected, with protobuf's full names.
TEST_F(PbModule, InspectsTypesAndFields) {
  EXPECT_EQ(Run(R"(
    local function pack(...) return {...} end
    assert(same(pack(pb.type("fv.test.Point")), {".fv.test.Point", "Point", "message"}))
    assert(same(pack(pb.type(".fv.test.Season")), {".fv.test.Season", "Season", "enum"}))
    assert(pb.type("fv.test.Missing") == nil)
    local seen = {}
    for name, basename, kind in pb.types() do seen[name] = kind end
    assert(seen[".fv.test.Town"] == "message" and seen[".fv.test.Point"] == "message")
    assert(seen[".fv.test.Season"] == "enum" and seen[".fv.test.legacy.Color"] == "enum")
    assert(seen[".fv.test.Building.StockEntry"] == "message")

    assert(same(pack(pb.field("fv.test.Building", "levels")), {"levels", 4, "int32", nil, "packed"}))
    assert(same(pack(pb.field("fv.test.Building", "loose")), {"loose", 5, "int32", nil, "repeated"}))
    assert(same(pack(pb.field("fv.test.Building", "at")), {"at", 3, ".fv.test.Point", nil, "optional"}))
    assert(same(pack(pb.field("fv.test.Building", "npc")), {"npc", 11, "uint64", nil, "optional", "owner"}))
    assert(same(pack(pb.field("fv.test.Building", "stock")),
                {"stock", 8, ".fv.test.Building.StockEntry", nil, "repeated"}))
    assert(same(pack(pb.field("fv.test.Scalars", "season")), {"season", 16, ".fv.test.Season", nil, "optional"}))
    assert(same(pack(pb.field("fv.test.legacy.Crate", "id")), {"id", 1, "int32", nil, "required"}))
    assert(same(pack(pb.field("fv.test.legacy.Crate", "color")), {"color", 2, ".fv.test.legacy.Color", "GREEN", "optional"}))
    assert(same(pack(pb.field("fv.test.legacy.Crate", "label")), {"label", 3, "string", "crate", "optional"}))
    assert(pb.field("fv.test.Building", "nope") == nil and pb.field("fv.test.Nope", "id") == nil)

    local names = {}
    for name, number in pb.fields("fv.test.Town") do names[#names + 1] = name .. "=" .. number end
    assert(table.concat(names, ",") == "name=1,buildings=2,twin=3", table.concat(names, ","))
  )"), "");
}

// Malformed bytes give nil and a message, never a crash; any prefix of a valid message is safe.
TEST_F(PbModule, DecodeRefusesMalformedBytes) {
  const std::vector<std::string> inputs = {
      std::string("\x08", 1),                  // tag without its varint
      std::string("\x08\xff\xff\xff", 4),      // unterminated varint
      std::string("\x12\x05" "ab", 4),         // length beyond the end
      std::string("\x00\x01", 2),              // field number 0
      std::string("\x0f\x01", 2),              // wire type 7
      std::string("\x0e\x01", 2),              // wire type 6
      std::string("\x0b\x01", 2),              // group start never ended
      std::string("\x0c", 1),                  // group end with no start
      std::string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12),  // varint over 10 bytes
      std::string("\x1a\x02\x08", 3),          // nested message cut short
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    SetBytes("INPUT", input);
    EXPECT_EQ(Eval("local v, e = pb.decode('fv.test.Building', INPUT); return tostring(v) .. ' ' .. tostring(e)"),
              "nil malformed bytes for message type 'fv.test.Building'");
  }
  EXPECT_EQ(Run(R"(
    -- Invalid UTF-8 in a proto3 string field is malformed; in a bytes field it is data.
    assert(pb.decode("fv.test.Scalars", "\x72\x01\xff") == nil)
    assert(pb.decode("fv.test.Scalars", "\x7a\x01\xff").blob == "\xff")
    -- Nesting beyond protobuf's recursion limit.
    local bytes = ""
    for _ = 1, 150 do bytes = "\x1a" .. string.char(#bytes % 128 + 128, #bytes // 128) .. bytes end
    local v, e = pb.decode("fv.test.Town", bytes)
    assert(v == nil and e:find("malformed"), e)
    -- Every prefix of a valid encoding either decodes or is refused.
    local full = pb.encode("fv.test.Town", {name = "x", buildings = {{id = 1, stock = {a = 1}, tags = {"t"}}},
                                            twin = {name = "y"}})
    for n = 0, #full do
      local t, err = pb.decode("fv.test.Town", full:sub(1, n))
      assert(type(t) == "table" or type(err) == "string")
    end
  )"), "");
}

// A field sent with the wrong wire type is an unknown field, as in every protobuf parser:
// the message decodes and the field reads as absent.
TEST_F(PbModule, WrongWireTypeIsAnUnknownField) {
  EXPECT_EQ(Run(R"(
    local v = assert(pb.decode("fv.test.Scalars", "\x0a\x01\x05\x10\x07"))  -- i32 as length-delimited
    assert(v.i32 == nil and v.i64 == 7)
    v = assert(pb.decode("fv.test.Scalars", "\x75\x01\x02\x03\x04"))  -- text as fixed32
    assert(v.text == nil)
  )"), "");
}

// An unknown type is a decode error value and an encode error; bad table values are refused.
TEST_F(PbModule, RefusesUnknownTypesAndBadValues) {
  EXPECT_EQ(Eval("local v, e = pb.decode('fv.test.Nope', ''); return tostring(v) .. ' ' .. e"),
            "nil unknown message type 'fv.test.Nope'");
  struct Case {
    const char* type;
    const char* table;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"fv.test.Nope", "{}", "unknown message type 'fv.test.Nope'"},
      {"fv.test.Scalars", "{i32 = 'x'}", "field 'fv.test.Scalars.i32': integer expected, got string"},
      {"fv.test.Scalars", "{i32 = 2147483648}", "number out of range"},
      {"fv.test.Scalars", "{u32 = -1}", "number out of range"},
      {"fv.test.Scalars", "{i64 = 1.5}", "integer expected, got number"},
      {"fv.test.Scalars", "{dbl = '1'}", "number expected, got string"},
      {"fv.test.Scalars", "{flt = 1e300}", "number out of range"},
      {"fv.test.Scalars", "{flag = 1}", "boolean expected, got number"},
      {"fv.test.Scalars", "{text = 5}", "string expected, got number"},
      {"fv.test.Scalars", "{text = '\\xff'}", "not valid UTF-8"},
      {"fv.test.Building", "{at = 5}", "table expected, got number"},
      {"fv.test.Building", "{levels = 5}", "table expected, got number"},
      {"fv.test.Building", "{levels = {1, 'x'}}", "integer expected, got string"},
      {"fv.test.Building", "{stock = {[1] = 2}}", "StockEntry.key': string expected, got number"},
      {"fv.test.Town", "(function() local t = {}; t.twin = t; return t end)()", "nesting deeper than 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string result = Eval(std::string("local ok, e = pcall(pb.encode, '") + c.type + "', " + c.table +
                                    "); return ok and 'encoded' or e");
    EXPECT_NE(result.find(c.message), std::string::npos) << result;
  }
  // Keys that name no field are not part of the message; bytes fields take any bytes.
  EXPECT_EQ(Eval("return pb.encode('fv.test.Scalars', {nothing = 1, [1] = 2, blob = '\\xff'})"), "\x7a\x01\xff");
}

// Loading validates the set; reloading is harmless; clear forgets everything.
TEST_F(PbModule, LoadAndClear) {
  google::protobuf::FileDescriptorSet orphan;
  auto* file = orphan.add_file();
  file->set_name("orphan.proto");
  file->add_dependency("missing.proto");
  SetBytes("ORPHAN_SET", orphan.SerializeAsString());
  EXPECT_EQ(Run(R"(
    local ok, e = pb.load("not a descriptor set \255")
    assert(ok == false and type(e) == "string", e)
    ok, e = pb.load(ORPHAN_SET)
    assert(ok == false and e:find("orphan.proto"), e)
    assert(pb.load(TOWN_SET) == true)
    pb.clear()
    assert(pb.type("fv.test.Town") == nil)
    local v, err = pb.decode("fv.test.Town", "")
    assert(v == nil and err:find("unknown"), err)
    assert(pb.load(TOWN_SET))
    assert(pb.decode("fv.test.Town", pb.encode("fv.test.Town", {name = "back"})).name == "back")
    local iter = pb.fields("fv.test.Town")
    pb.clear()
    assert(iter() == nil)  -- an iterator outliving its type ends
  )"), "");
  TempDir dir;
  const std::string path = dir.Write("town.pb", TempDir::Read(FV_PB_TOWN_SET)).string();
  EXPECT_EQ(Run("pb.clear(); assert(pb.loadfile('" + path + "')); assert(pb.type('fv.test.Point'))\n"
                "local ok, e = pb.loadfile('" + path + ".missing'); assert(ok == false and e:find('missing'))"),
            "");
}

}  // namespace
}  // namespace fv::test
