/*
 * Exercises the pb module's own functions through Lua chunks run in one VM per test, with the
 * descriptor sets loaded by the fixture. Table-driven tests splice or pass one case at a time into
 * Eval and compare the returned text in C++, while the longer chunks assert in Lua and must leave
 * Run with an empty result. Types, options, hooks and defaults live in that VM between chunks, so
 * a chunk that changes an option generally puts it back for the next one. Expected bytes are
 * written out by hand, which ties the encoder to the wire format and not merely to its own
 * decoder.
 */
#include <google/protobuf/descriptor.pb.h>

#include <string>
#include <vector>

#include "tests/platform/lua/modules/module_state.h"
#include "tests/support/temp_dir.h"

namespace fv::test {
namespace {

// The pb module with the test descriptor sets (compiled by protoc at build time) loaded, and
// for the chunks: a deep comparison `same(a, b)`, `roundtrip(type, value [, expected])`
// (decoded without defaults) and `fails(pattern, f, ...)` for errors raised.
class PbModule : public ModuleState {
 protected:
  // The byte strings have to be in their globals before the chunk below runs, because it checks
  // their lengths and loads them.
  PbModule() {
    SetBytes("TOWN_SET", TempDir::Read(FV_PB_TOWN_SET));
    SetBytes("LEGACY_SET", TempDir::Read(FV_PB_LEGACY_SET));
    // same compares number subtypes too, so 0 and 0.0 differ, and its second loop catches keys
    // that b has and a lacks. show sorts the keys, since pairs has no fixed order, which makes its
    // output fit for comparing as text. roundtrip turns defaults off just for the decode, so that
    // unset fields do not appear as extra keys, and puts the option back before it asserts. fails
    // matches plain text, so brackets and dots in a message stand for themselves.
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
      function show(v)
        if type(v) ~= "table" then return type(v) == "string" and string.format("%q", v) or tostring(v) end
        local keys = {}
        for k in pairs(v) do keys[#keys + 1] = k end
        table.sort(keys, function(x, y) return tostring(x) < tostring(y) end)
        local parts = {}
        for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. "=" .. show(v[k]) end
        return "{" .. table.concat(parts, ",") .. "}"
      end
      function roundtrip(type, value, expected)
        local bytes = pb.encode(type, value)
        pb.option "no_default_values"
        local back = pb.decode(type, bytes)
        pb.option "auto_default_values"
        assert(same(expected or value, back), "round trip of " .. type .. " gave " .. show(back))
        return bytes
      end
      function fails(pattern, f, ...)
        local ok, e = pcall(f, ...)
        assert(not ok, "no error, wanted " .. pattern)
        assert(tostring(e):find(pattern, 1, true), "error " .. tostring(e) .. " lacks " .. pattern)
      end
    )");
    EXPECT_EQ(error, "");
  }

  // The explicit length keeps zero bytes, which descriptor sets and wire data contain. Lua makes
  // its own copy, so bytes may go away afterwards.
  void SetBytes(const char* name, const std::string& bytes) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, name);
  }
};

// Every scalar kind survives encode and decode at its extremes, 64-bit integers exactly.
TEST_F(PbModule, RoundTripsEveryScalarKind) {
  // The expected table repeats the input and adds _maybe, because decoding also names the member
  // set in a synthetic oneof. The float values such as 0.5 and -2.5 are exact in 32 bits; 0.1
  // would not come back equal, so it is used for the double. NaN is unequal to itself and is
  // checked that way instead of through same. The optional field at zero is written as 88 01 00:
  // field 17 gives the tag 17 * 8 = 136, which takes two bytes, followed by the value 0.
  EXPECT_EQ(Run(R"(
    roundtrip("fv.test.Scalars", {
      i32 = -2147483648, i64 = math.mininteger, u32 = 4294967295,
      u64 = -1,  -- 2^64-1: unsigned 64-bit values above the signed range read as negative
      s32 = -5, s64 = math.mininteger, f32 = 4294967295, f64 = math.maxinteger,
      sf32 = -2147483648, sf64 = -9, flt = 0.5, dbl = 0.1, flag = true,
      text = "h\u{e9}llo", blob = "\0\255\1", season = "WINTER", maybe = 0,
    }, {
      i32 = -2147483648, i64 = math.mininteger, u32 = 4294967295, u64 = -1,
      s32 = -5, s64 = math.mininteger, f32 = 4294967295, f64 = math.maxinteger,
      sf32 = -2147483648, sf64 = -9, flt = 0.5, dbl = 0.1, flag = true,
      text = "h\u{e9}llo", blob = "\0\255\1", season = "WINTER", maybe = 0, _maybe = "maybe",
    })
    roundtrip("fv.test.Scalars", {flt = math.huge, dbl = -math.huge})
    local nan = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {flt = 0/0, dbl = 0/0}))
    assert(nan.flt ~= nan.flt and nan.dbl ~= nan.dbl)
    roundtrip("fv.test.Scalars", {i32 = 2147483647, i64 = math.maxinteger, u64 = math.maxinteger,
                                  s32 = 2147483647, dbl = -1e300, flt = -2.5, season = "SPRING"})
    -- Integral floats are accepted for integer fields; decoded integers are Lua integers.
    local v = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {i64 = 3.0}))
    assert(v.i64 == 3 and math.type(v.i64) == "integer")
    -- proto3 fields at their zero value are not written; an explicitly optional one is.
    assert(pb.encode("fv.test.Scalars", {i32 = 0, text = "", flag = false}) == "")
    assert(pb.encode("fv.test.Scalars", {maybe = 0}) == "\x88\x01\x00")
  )"), "");
}

// Nested messages, repeated fields, maps, oneofs and enums come back as the same tables.
TEST_F(PbModule, RoundTripsStructuredMessages) {
  // owner is added after the first encode because it belongs to the decoded form. The later
  // roundtrip encodes the table with owner in it, and that key names no field, so it does not
  // reach the bytes. Enum numbers without a name, 42 and 99, must come back as numbers among the
  // names. The map key -1 in by_u64 stands for 2^64-1, and the empty entries in corners and marks
  // check that a message without fields is still counted.
  EXPECT_EQ(Run(R"(
    local town = {
      name = "Fernvale",
      buildings = {
        {id = 1, kind = "mill", at = {x = -3, y = 4}, levels = {1, 2, 300000}, loose = {-1, 0, 1},
         tags = {"old", "", "wooden"}, corners = {{x = 1}, {y = 2}, {}},
         stock = {wheat = 10, flour = math.maxinteger}, marks = {[-1] = {x = 5}, [7] = {}},
         player = "ada", seasons = {"SPRING", "WINTER", 42}},
        {id = 2, npc = -1},
      },
      twin = {name = "Eastvale", twin = {name = "Westvale"}},
    }
    local bytes = pb.encode("fv.test.Town", town)
    -- Decoding names the member set in each oneof under the oneof's name.
    town.buildings[1].owner = "player"
    town.buildings[2].owner = "npc"
    roundtrip("fv.test.Town", town, town)
    roundtrip("fv.test.Lists", {
      i32 = {-1, 0, 2147483647}, i64 = {math.mininteger, math.maxinteger}, u32 = {0, 4294967295},
      u64 = {-1, 0}, s32 = {-2147483648, 5}, s64 = {math.mininteger, -1}, f32 = {4294967295},
      f64 = {-1}, sf32 = {-2147483648}, sf64 = {math.mininteger}, flt = {1.5, -0.25}, dbl = {1e-300},
      flags = {true, false, true}, seasons = {"SUMMER", 99}, blobs = {"", "\0\1"},
      by_flag = {[true] = "yes", [false] = ""}, by_u64 = {[-1] = "AUTUMN", [0] = "SEASON_UNSPECIFIED"},
      by_s32 = {[-7] = "\255"}, by_f64 = {[123] = {x = 1, y = -1}},
    })
  )"), "");
}

// The bytes are protobuf's own: packed where the schema says, field order by number.
TEST_F(PbModule, EncodesStandardWireFormat) {
  // bytes is a std::string so that an entry can give its length and keep a zero byte.
  struct Case {
    const char* table;
    std::string bytes;
  };
  // Tags are the field number times 8 plus the wire type. levels is field 4 and packed: 22, length
  // 2, then 1 and 2. loose is field 5 and unpacked, so its tag 28 is repeated for each element. x
  // = -1 and y = 1 are zigzag numbers and become 1 and 2. npc is field 11, tag 58, and comes after
  // id although the table lists it first. The "a" is a separate literal because \x01a would be
  // read as a single hex escape.
  const std::vector<Case> cases = {
      {"{levels = {1, 2}, loose = {3, 4}}", std::string("\x22\x02\x01\x02\x28\x03\x28\x04", 8)},
      {"{id = 150}", "\x08\x96\x01"},
      {"{at = {x = -1, y = 1}}", "\x1a\x04\x08\x01\x10\x02"},
      {"{npc = 1, id = 1}", std::string("\x08\x01\x58\x01", 4)},
      {"{stock = {a = 1}}", std::string("\x42\x05\x0a\x01" "a" "\x10\x01", 7)},
      {"{levels = {}}", ""},
      {"{player = ''}", std::string("\x52\x00", 2)},  // a oneof member is written even when empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(Eval(std::string("return pb.encode('fv.test.Building', ") + c.table + ")"), c.bytes);
  }
  // Packed and unpacked encodings of a repeated scalar both decode (parsers must accept either).
  EXPECT_EQ(Run(R"(
    pb.option "no_default_values"
    local v = pb.decode("fv.test.Building", "\x20\x01\x20\x02\x2a\x02\x03\x04")
    assert(same(v, {levels = {1, 2}, loose = {3, 4}}), show(v))
  )"), "");
}

// Decoding fills defaults as the public module's default ("auto_default_values") does:
// proto3 fields get their zero values, the first enum name, empty lists and maps; proto2
// fields get none. Each option changes that as documented.
TEST_F(PbModule, DefaultValuesUnderEachOption) {
  // expected is compared as text, so its keys must be in the sorted order that show produces.
  struct Case {
    const char* option;
    const char* type;
    const char* expected;  // show() of pb.decode(type, "")
  };
  // Under auto_default_values a Building gets neither at nor the members of owner: message fields
  // and oneof members stay unset. decode_default_message fills a missing message, but one level
  // deep; the twin inside twin is absent, which also keeps the recursive Town type from expanding
  // forever. For Crate, use_default_values gives declared defaults such as "crate" and plain zero
  // values to fields without one, while decode_default_array adds just the lists.
  const std::vector<Case> cases = {
      {"auto_default_values", "fv.test.Building",
       "{corners={},id=0,kind=\"\",levels={},loose={},marks={},seasons={},stock={},tags={}}"},
      {"auto_default_values", "fv.test.Scalars",
       "{blob=\"\",dbl=0.0,f32=0,f64=0,flag=false,flt=0.0,i32=0,i64=0,s32=0,s64=0,season=\"SEASON_UNSPECIFIED\","
       "sf32=0,sf64=0,text=\"\",u32=0,u64=0}"},
      {"auto_default_values", "fv.test.legacy.Crate", "{}"},
      {"no_default_values", "fv.test.Building", "{}"},
      {"use_default_values", "fv.test.legacy.Crate",
       "{big=-9000000000,color=\"GREEN\",id=0,label=\"crate\",loose={},open=true,plain=0,ratio=0.25,"
       "seal=\"\\1\\2\",sizes={}}"},
      {"decode_default_array", "fv.test.legacy.Crate", "{loose={},sizes={}}"},
      {"decode_default_message", "fv.test.Town", "{buildings={},name=\"\",twin={buildings={},name=\"\"}}"},
      {"enum_as_value", "fv.test.Scalars",
       "{blob=\"\",dbl=0.0,f32=0,f64=0,flag=false,flt=0.0,i32=0,i64=0,s32=0,s64=0,season=0,"
       "sf32=0,sf64=0,text=\"\",u32=0,u64=0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.type);
    // show runs while the option is in force, and its text is returned after the reset. Four
    // options are put back because array, message and enum handling are switched separately from
    // the default mode; leaving one set would alter the cases that follow.
    EXPECT_EQ(Eval(std::string("pb.option '") + c.option + "'; local s = show(pb.decode('" + c.type +
                   "', '')); pb.option 'auto_default_values'; pb.option 'no_decode_default_array';"
                   "pb.option 'no_decode_default_message'; pb.option 'enum_as_name'; return s"),
              c.expected);
  }
  // rawget proves that label is not stored in the decoded table itself, while the ordinary lookup
  // finds it through the metatable. With int64_as_string, 7 fits 32 bits and stays a number,
  // whereas -1 in an unsigned field becomes the full decimal 18446744073709551615. In hex form
  // 5000000000 is 0x12A05F200. The strings are then encoded again and must give the same bytes as
  // the numbers they came from.
  EXPECT_EQ(Run(R"(
    -- use_default_metatable: the defaults stay in pb.defaults' table, seen through __index.
    pb.option "use_default_metatable"
    local v = pb.decode("fv.test.legacy.Crate", "\x08\x05")
    assert(rawget(v, "label") == nil and v.label == "crate" and v.id == 5)
    pb.option "auto_default_values"
    -- encode_default_values writes proto3 fields at their zero value.
    assert(pb.encode("fv.test.Point", {x = 0}) == "")
    pb.option "encode_default_values"
    assert(pb.encode("fv.test.Point", {x = 0}) == "\x08\x00")
    pb.option "no_encode_default_values"
    -- 64-bit values as strings: "#"-prefixed when they do not fit 32 bits.
    local bytes = pb.encode("fv.test.Scalars", {i64 = -5, u64 = -1, s64 = 7, sf64 = 5000000000})
    pb.option "int64_as_string"
    v = pb.decode("fv.test.Scalars", bytes)
    assert(v.i64 == "#-5" and v.u64 == "#18446744073709551615" and v.s64 == 7 and v.sf64 == "#5000000000",
           show(v))
    pb.option "int64_as_hexstring"
    v = pb.decode("fv.test.Scalars", bytes)
    assert(v.u64 == "#0xFFFFFFFFFFFFFFFF" and v.sf64 == "#0x12A05F200", show(v))
    pb.option "int64_as_number"
    -- Strings of either form encode as the numbers they name.
    assert(pb.encode("fv.test.Scalars", {i64 = "#-5", u64 = "#0xFFFFFFFFFFFFFFFF", s64 = "#7",
                                         sf64 = "#5000000000"}) == bytes)
    fails("unknown option 'fast'", pb.option, "fast")
  )"), "");
}

// pb.defaults and the hooks, as documented.
TEST_F(PbModule, DefaultsTablesAndHooks) {
  // Setting a defaults table or a hook returns the previous one, so the first pb.hook gives nil
  // and the later call with nil gives the function. Registered hooks do nothing until their option
  // is on, and decode and encode hooks have separate options. The decode hook sees x = 1 and y = 2
  // and replaces the message with sum = 3. The encode hook turns {3, 4} into named fields, and its
  // nil result for "WINTER" leaves that value as it was. The last hook tries to clear the types in
  // mid-decode, which must raise and leave Point loaded.
  EXPECT_EQ(Run(R"(
    local d = pb.defaults("fv.test.legacy.Crate")
    assert(d.label == "crate" and d.color == "GREEN" and d.big == -9000000000 and d.id == nil, show(d))
    assert(pb.defaults("fv.test.legacy.Crate") == d)
    local mine = {label = "box"}
    assert(pb.defaults("fv.test.legacy.Crate", mine) == d)
    pb.option "use_default_metatable"
    assert(pb.decode("fv.test.legacy.Crate", "").label == "box")
    pb.option "auto_default_values"
    -- "*array" / "*map": metatables of decoded lists and maps.
    local list = {}
    pb.defaults("*array", list)
    assert(getmetatable(pb.decode("fv.test.Building", "\x20\x01").levels) == list)
    pb.defaults("*array", nil)

    -- Decode hooks run after a message is decoded (when enabled); a non-nil result replaces it.
    local seen = {}
    assert(pb.hook("fv.test.Point", function(t) seen[#seen + 1] = t.x; return {sum = t.x + t.y} end) == nil)
    local bytes = pb.encode("fv.test.Building", {at = {x = 1, y = 2}})
    assert(pb.decode("fv.test.Building", bytes).at.x == 1)  -- hooks off by default
    pb.option "enable_hooks"
    assert(pb.decode("fv.test.Building", bytes).at.sum == 3 and seen[1] == 1)
    assert(type(pb.hook("fv.test.Point", nil)) == "function")
    assert(pb.decode("fv.test.Building", bytes).at.x == 1)
    pb.option "disable_hooks"
    -- Encode hooks run before a message or enum value is encoded.
    pb.encode_hook("fv.test.Point", function(t) return {x = t[1], y = t[2]} end)
    pb.encode_hook("fv.test.Season", function(v) return v == "hot" and "SUMMER" or nil end)
    pb.option "enable_enchooks"
    local v = pb.decode("fv.test.Building", pb.encode("fv.test.Building", {at = {3, 4}, seasons = {"hot", "WINTER"}}))
    assert(v.at.x == 3 and v.at.y == 4 and v.seasons[1] == "SUMMER" and v.seasons[2] == "WINTER", show(v))
    pb.option "disable_enchooks"
    -- A hook cannot pull types away from under a running decode.
    pb.hook("fv.test.Point", function() pb.clear() end)
    pb.option "enable_hooks"
    fails("cannot change types", pb.decode, "fv.test.Building", bytes)
    pb.option "disable_hooks"
    assert(pb.type("fv.test.Point"))
  )"), "");
}

// A oneof: decode names the member set (a proto3 optional field its synthetic oneof);
// a table that sets two members is refused; on the wire the last member wins.
TEST_F(PbModule, Oneofs) {
  // A table has no order that could decide between two members, so encoding refuses both. Bytes do
  // have an order: joining two encodings gives one valid message in which npc follows player, so
  // decoding must drop player and name npc as the owner. An unset maybe leaves both itself and
  // _maybe out of the table even though defaults are on.
  EXPECT_EQ(Run(R"(
    fails("oneof 'owner' of 'fv.test.Building': both 'player' and 'npc' are set",
          pb.encode, "fv.test.Building", {player = "ada", npc = 3})
    local both = pb.encode("fv.test.Building", {player = "ada"}) .. pb.encode("fv.test.Building", {npc = 3})
    local v = pb.decode("fv.test.Building", both)
    assert(v.npc == 3 and v.player == nil and v.owner == "npc", show(v))
    v = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {maybe = 4}))
    assert(v.maybe == 4 and v._maybe == "maybe")
    v = pb.decode("fv.test.Scalars", "")
    assert(v.maybe == nil and v._maybe == nil)
  )"), "");
}

// Enums: names both ways; numbers a proto2 (closed) enum does not name pass as numbers,
// as in the public module; extension fields encode and decode like declared ones.
TEST_F(PbModule, EnumsAndExtensions) {
  // Type names work with and without the leading dot. Extension stamp is field 100 with a length,
  // tag 100 * 8 + 2 = 802, written as a2 06; marks is field 101 and unpacked, so its tag a8 06
  // comes before each number. The group lid is field 10: 53 opens it (10 * 8 + 3), 58 03 is
  // weight, field 11, and 54 closes it (10 * 8 + 4). A group has no length, so the end tag is what
  // ends the nested message.
  EXPECT_EQ(Run(R"(
    assert(pb.enum("fv.test.Season", "AUTUMN") == 3)
    assert(pb.enum(".fv.test.Season", 4) == "WINTER")
    assert(pb.enum("fv.test.Season", 99) == nil and pb.enum("fv.test.Season", "FIFTH") == nil)
    assert(pb.enum("fv.test.Nope", 1) == nil)
    local v = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {season = 2}))
    assert(v.season == "SUMMER")
    v = pb.decode("fv.test.Scalars", pb.encode("fv.test.Scalars", {season = 17}))
    assert(v.season == 17)
    fails("'FIFTH' is not a value of enum 'fv.test.Season'", pb.encode, "fv.test.Scalars", {season = "FIFTH"})
    v = pb.decode("fv.test.legacy.Crate", pb.encode("fv.test.legacy.Crate", {id = 1, color = 3}))
    assert(v.color == 3)
    assert(pb.decode("fv.test.legacy.Crate", pb.encode("fv.test.legacy.Crate", {id = 1, color = "RED"})).color == "RED")
    local bytes = pb.encode("fv.test.legacy.Crate", {id = 1, stamp = "x", marks = {5, 6}})
    assert(bytes == "\x08\x01\xa2\x06\x01x\xa8\x06\x05\xa8\x06\x06", pb.tohex(bytes))
    v = pb.decode("fv.test.legacy.Crate", bytes)
    assert(v.stamp == "x" and same(v.marks, {5, 6}))
    -- A proto2 group is a nested message on the wire between start and end tags.
    bytes = pb.encode("fv.test.legacy.Crate", {id = 1, lid = {weight = 3}})
    assert(bytes == "\x08\x01\x53\x58\x03\x54", pb.tohex(bytes))
    assert(pb.decode("fv.test.legacy.Crate", bytes).lid.weight == 3)
  )"), "");
}

// pb.type, pb.types, pb.field and pb.fields return the public module's values.
TEST_F(PbModule, InspectsTypesAndFields) {
  // pack records the number of results in n, because a field without a default returns nil in
  // fourth place and leaves a hole in the table. n is taken out again before the comparison, as
  // same would count it as an extra key. The loop over pb.types gathers names in a table, so the
  // test does not depend on the order in which types are listed. For fields and enum values the
  // order is checked: by number for Town and Season.
  EXPECT_EQ(Run(R"(
    local function pack(...) return {n = select("#", ...), ...} end
    local function row(...) local t = pack(...); t.n = nil; return t end
    assert(same(row(pb.type("fv.test.Point")), {".fv.test.Point", "Point", "message"}))
    assert(same(row(pb.type(".fv.test.Season")), {".fv.test.Season", "Season", "enum"}))
    assert(same(row(pb.type("fv.test.Building.StockEntry")), {".fv.test.Building.StockEntry", "StockEntry", "map"}))
    assert(pb.type("fv.test.Missing") == nil)
    local seen = {}
    for name, basename, kind in pb.types() do seen[name] = kind end
    assert(seen[".fv.test.Town"] == "message" and seen[".fv.test.Point"] == "message")
    assert(seen[".fv.test.Season"] == "enum" and seen[".fv.test.legacy.Color"] == "enum")
    assert(seen[".fv.test.Building.StockEntry"] == "map")

    local cases = {
      {{"fv.test.Building", "levels"}, {"levels", 4, "int32", nil, "packed"}},
      {{"fv.test.Building", 5}, {"loose", 5, "int32", nil, "repeated"}},
      {{"fv.test.Building", "at"}, {"at", 3, ".fv.test.Point", nil, "optional"}},
      {{"fv.test.Building", "npc"}, {"npc", 11, "uint64", nil, "optional", "owner", 0}},
      {{"fv.test.Building", "stock"}, {"stock", 8, ".fv.test.Building.StockEntry", nil, "map"}},
      {{"fv.test.Scalars", "season"}, {"season", 16, ".fv.test.Season", nil, "optional"}},
      {{"fv.test.Scalars", 17}, {"maybe", 17, "int32", nil, "optional", "_maybe", 0}},
      {{"fv.test.legacy.Crate", "id"}, {"id", 1, "int32", nil, "optional"}},
      {{"fv.test.legacy.Crate", "color"}, {"color", 2, ".fv.test.legacy.Color", "GREEN", "optional"}},
      {{"fv.test.legacy.Crate", "label"}, {"label", 3, "string", "crate", "optional"}},
      {{"fv.test.legacy.Crate", 100}, {"stamp", 100, "string", nil, "optional"}},
      {{"fv.test.Season", "SUMMER"}, {"SUMMER", 2}},
      {{"fv.test.Season", 3}, {"AUTUMN", 3}},
    }
    for _, c in ipairs(cases) do
      local got = pack(pb.field(table.unpack(c[1])))
      local n = got.n; got.n = nil
      assert(same(got, c[2]) and n >= #c[2], show(c[1]) .. " gave " .. show(got))
    end
    assert(pb.field("fv.test.Building", "nope") == nil and pb.field("fv.test.Nope", "id") == nil)
    assert(pb.field("fv.test.Building", 99) == nil)

    local names = {}
    for name, number in pb.fields("fv.test.Town") do names[#names + 1] = name .. "=" .. number end
    assert(table.concat(names, ",") == "name=1,buildings=2,twin=3", table.concat(names, ","))
    names = {}
    for name, number in pb.fields("fv.test.Season") do names[#names + 1] = name .. "=" .. number end
    assert(table.concat(names, ",") == "SEASON_UNSPECIFIED=0,SPRING=1,SUMMER=2,AUTUMN=3,WINTER=4")
  )"), "");
}

// pb.decode raises, with what is wrong and where, for malformed bytes of every kind.
TEST_F(PbModule, DecodeRaisesForMalformedBytes) {
  // input is a std::string with explicit lengths, since a zero byte would otherwise cut an entry
  // short.
  struct Case {
    std::string input;
    const char* message;
  };
  // Offsets count from 0 at the start of the whole input, also inside nested messages: in 1a 01 08
  // the inner tag has no value after it, and the error names offset 3. Tags 7f and 7e carry wire
  // types 7 and 6, which do not exist. A varint may take ten bytes, so the entry with eleven is
  // refused. In the last entry the tag is 2^35 + 16, which makes field number 2^32 + 2; kept in 32
  // bits it would pass for field 2.
  const std::vector<Case> cases = {
      {std::string("\x08", 1), "truncated or overlong varint at offset 1"},
      {std::string("\x08\xff\xff\xff", 4), "truncated or overlong varint at offset 1"},
      {std::string("\x32\x05" "ab", 4), "length past the end at offset 1"},
      {std::string("\x00\x01", 2), "bad field number at offset 0"},
      {std::string("\x7f\x01", 2), "bad wire type at offset 1"},
      {std::string("\x7e\x01", 2), "bad wire type at offset 1"},
      {std::string("\x7b", 1), "unterminated group"},
      {std::string("\x0c", 1), "unexpected end-group tag at offset 0"},
      {std::string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12), "truncated or overlong varint"},
      {std::string("\x1a\x02\x08", 3), "length past the end at offset 1"},
      {std::string("\x1a\x01\x08", 3), "truncated or overlong varint at offset 3"},
      {std::string("\x0a\x01\x05", 3), "field 'id' (uint32) sent with wire type 2 at offset 0"},
      {std::string("\x15\x01\x02\x03\x04", 5), "field 'kind' (string) sent with wire type 5 at offset 0"},
      {std::string("\x1d\x00\x00\x00\x00", 5), "field 'at' (message) sent with wire type 5"},
      {std::string("\x42\x03\x0a\x05" "a", 5), "length past the end"},
      {std::string("\x90\x80\x80\x80\x80\x01", 6), "bad field number"},
  };
  for (const Case& c : cases) {
    // PrintToString escapes unprintable bytes, so a failing binary input can be read in the test
    // log.
    SCOPED_TRACE(testing::PrintToString(c.input));
    SetBytes("INPUT", c.input);
    const std::string result = Eval("local ok, e = pcall(pb.decode, 'fv.test.Building', INPUT); return ok and 'decoded' or e");
    // Input that wrongly decodes yields 'decoded', which has no such prefix, so it fails here as
    // well. The prefix also shows that the error names the outermost type passed to pb.decode.
    EXPECT_NE(result.find("pb.decode: malformed bytes for 'fv.test.Building': "), std::string::npos) << result;
    EXPECT_NE(result.find(c.message), std::string::npos) << result;
  }
  // Each pass of the loop wraps the bytes in field 3, twin, with a length written in two bytes;
  // 150 layers exceed the limit of 100, and the data stays far below the 16383 that two length
  // bytes can hold. The groups use field 15, which Town does not have, so skipping unknown data
  // needs a depth limit too. A prefix may end on a field boundary and decode normally, which is
  // why both outcomes are accepted. The unknown fields are numbers 99 to 103, one for each wire
  // type, and x follows them to show that reading resumed in the right place.
  EXPECT_EQ(Run(R"(
    fails("type 'fv.test.Nope' does not exist", pb.decode, "fv.test.Nope", "")
    fails("type 'fv.test.Nope' does not exist", pb.encode, "fv.test.Nope", {})
    -- Invalid UTF-8 in a proto3 string field is refused; in a bytes field it is data.
    fails("field 'text': string is not valid UTF-8", pb.decode, "fv.test.Scalars", "\x72\x01\xff")
    assert(pb.decode("fv.test.Scalars", "\x7a\x01\xff").blob == "\xff")
    -- Nesting beyond the limit, however it is built.
    local bytes = ""
    for _ = 1, 150 do bytes = "\x1a" .. string.char(#bytes % 128 + 128, #bytes // 128) .. bytes end
    fails("nested deeper than 100 levels", pb.decode, "fv.test.Town", bytes)
    local groups = string.rep("\x7b", 200) .. string.rep("\x7c", 200)
    fails("groups nested too deep", pb.decode, "fv.test.Town", groups)
    -- Every prefix of a valid encoding either decodes or raises; never anything else.
    local full = pb.encode("fv.test.Town", {name = "x", buildings = {{id = 1, stock = {a = 1}, tags = {"t"}}},
                                            twin = {name = "y"}})
    for n = 0, #full do
      local ok, t = pcall(pb.decode, "fv.test.Town", full:sub(1, n))
      assert((ok and type(t) == "table") or (not ok and t:find("malformed")), tostring(t))
    end
    -- Unknown fields of every wire type are skipped.
    local v = pb.decode("fv.test.Point", "\x98\x06\x01\xa1\x06" .. ("\0"):rep(8) .. "\xaa\x06\x01z\xb3\x06\xb4\x06\xbd\x06\0\0\0\0\x08\x02")
    assert(v.x == 1, show(v))
  )"), "");
}

// pb.decode's third argument is the table decoded into; data may be a slice or a buffer.
TEST_F(PbModule, DecodeIntoTableAndFromSliceOrBuffer) {
  // Decoding into a given table keeps its other keys, returns that same table and still fills
  // defaults, hence y == 0. The slice starts at position 3 and so skips "zz"; code that read the
  // underlying string from its start would fail. Encoding into a buffer appends: the first byte,
  // 1, stays in front of 10 02, which is field 2 with zigzag 1.
  EXPECT_EQ(Run(R"(
    local t = {keep = true}
    local bytes = pb.encode("fv.test.Point", {x = 3})
    assert(pb.decode("fv.test.Point", bytes, t) == t and t.keep and t.x == 3 and t.y == 0)
    local buffer = require "pb.buffer"
    local slice = require "pb.slice"
    assert(pb.decode("fv.test.Point", buffer.new(bytes)).x == 3)
    assert(pb.decode("fv.test.Point", slice.new("zz" .. bytes, 3)).x == 3)
    local b = buffer.new("\1")
    assert(pb.encode("fv.test.Point", {y = 1}, b) == b and b:result() == "\1\x10\x02")
  )"), "");
}

// Bad values raise, naming the field; a list with holes or odd keys is refused rather
// than cut short.
TEST_F(PbModule, EncodeRefusesBadValues) {
  // table is Lua source placed in the chunk as it stands, so a backslash meant for Lua is doubled
  // in the C++ literal.
  struct Case {
    const char* type;
    const char* table;
    const char* message;
  };
  // The numbers lie just outside their ranges: 2147483648 is 2^31 and '#9223372036854775808' is
  // 2^63, one above the largest signed value. '#99999999999999999999' does not fit even 64
  // unsigned bits and is reported as malformed instead. 1e300 is a valid double but too large for
  // a float field. The Town table contains itself, so encoding it would never finish without the
  // depth limit.
  const std::vector<Case> cases = {
      {"fv.test.Scalars", "{i32 = 'x'}", "field 'i32': integer expected, got string"},
      {"fv.test.Scalars", "{i32 = 2147483648}", "field 'i32': number out of range"},
      {"fv.test.Scalars", "{u32 = -1}", "number out of range"},
      {"fv.test.Scalars", "{i64 = 1.5}", "number has no integer representation"},
      {"fv.test.Scalars", "{i64 = '#99999999999999999999'}", "malformed '#' integer string"},
      {"fv.test.Scalars", "{i64 = '#9223372036854775808'}", "number out of range"},
      {"fv.test.Scalars", "{u64 = '#-1'}", "number out of range"},
      {"fv.test.Scalars", "{dbl = {}}", "number expected, got table"},
      {"fv.test.Scalars", "{flt = 1e300}", "number out of range"},
      {"fv.test.Scalars", "{flag = 1}", "boolean expected, got number"},
      {"fv.test.Scalars", "{text = 5}", "string expected, got number"},
      {"fv.test.Scalars", "{text = '\\xff'}", "not valid UTF-8"},
      {"fv.test.Building", "{at = 5}", "table expected for message 'fv.test.Point', got number"},
      {"fv.test.Building", "{levels = 5}", "field 'levels': table expected, got number"},
      {"fv.test.Building", "{levels = {1, 'x'}}", "integer expected, got string"},
      {"fv.test.Building", "{levels = {1, nil, 3}}", "list has holes"},
      {"fv.test.Building", "{levels = {1, 2, x = 3}}", "key that is not an index"},
      {"fv.test.Building", "{stock = {[1] = 2}}", "field 'key': string expected, got number"},
      {"fv.test.Town", "(function() local t = {}; t.twin = t; return t end)()", "nested deeper than 100 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // pcall catches errors raised by pb.encode. The table expression is evaluated before the call,
    // so it has to be valid Lua in its own right.
    const std::string result = Eval(std::string("local ok, e = pcall(pb.encode, '") + c.type + "', " + c.table +
                                    "); return ok and 'encoded' or e");
    EXPECT_NE(result.find(c.message), std::string::npos) << result;
  }
  // Keys that name no field are not part of the message; bytes fields take any bytes;
  // integer strings are numbers.
  EXPECT_EQ(Eval("return pb.encode('fv.test.Scalars', {nothing = 1, [1] = 2, blob = '\\xff'})"), "\x7a\x01\xff");
  EXPECT_EQ(Eval("return pb.encode('fv.test.Scalars', {i32 = '7'})"), "\x08\x07");
}

// Loading: true and the bytes read, or false and the offset; a file name loaded again
// still brings its new types; clear(type) forgets one type, clear() every one.
TEST_F(PbModule, LoadAndClear) {
  // Both sets hold a file with the same name but different types. Were loading to skip a file name
  // it had seen before, Second would be missing.
  google::protobuf::FileDescriptorSet first, second;
  auto* a = first.add_file();
  a->set_name("<input>");
  a->add_message_type()->set_name("First");
  auto* b = second.add_file();
  b->set_name("<input>");
  auto* m = b->add_message_type();
  m->set_name("Second");
  // One int32 field numbered 1 is enough to show that Second really decodes: 08 05 gives n = 5.
  auto* f = m->add_field();
  f->set_name("n");
  f->set_number(1);
  f->set_type(google::protobuf::FieldDescriptorProto::TYPE_INT32);
  SetBytes("FIRST", first.SerializeAsString());
  SetBytes("SECOND", second.SerializeAsString());
  // The first input announces a file of 5 bytes but holds 2, and the failure is returned as false,
  // an offset and a message instead of being raised. Clearing Point leaves Building loaded with a
  // field whose type is gone, so encoding at raises until the set is loaded again. The iterator is
  // created before the full clear and called after it, where it must end quietly. That clear comes
  // last because it removes the fixture's types as well.
  EXPECT_EQ(Run(R"(
    local ok, offset, message = pb.load("\x0a\x05\x0a\x01")  -- a file cut short
    assert(ok == false and offset == 4 and message:find("not a serialized FileDescriptorSet"), tostring(offset))
    ok, offset = pb.load(TOWN_SET)
    assert(ok == true and offset == #TOWN_SET)
    assert(pb.load(FIRST) and pb.load(SECOND))
    assert(pb.type("First") and pb.type("Second"))
    assert(pb.decode("Second", "\x08\x05").n == 5)
    pb.clear("Second")
    assert(pb.type("Second") == nil and pb.type("First") and pb.type("fv.test.Town"))
    fails("does not exist", pb.decode, "Second", "")
    pb.clear("fv.test.Point")
    fails("type 'fv.test.Point' of field 'at' is not loaded", pb.encode, "fv.test.Building", {at = {}})
    assert(pb.load(TOWN_SET))
    assert(pb.decode("fv.test.Building", pb.encode("fv.test.Building", {at = {x = 1}})).at.x == 1)
    local iter = pb.fields("fv.test.Town")
    pb.clear()
    assert(pb.type("fv.test.Town") == nil and pb.type("First") == nil)
    assert(iter() == nil)  -- an iterator outliving its type ends
  )"), "");
  TempDir dir;
  const std::string path = dir.Write("town.pb", TempDir::Read(FV_PB_TOWN_SET)).string();
  // Clearing first means that Point can come only from the file. The path is placed inside a
  // quoted Lua string, so it must not contain a quote or a backslash. As with pb.load, a failure
  // is returned as false with the message in third place.
  EXPECT_EQ(Run("pb.clear(); assert(pb.loadfile('" + path + "')); assert(pb.type('fv.test.Point'))\n"
                "local ok, at, e = pb.loadfile('" + path + ".missing'); assert(ok == false and e:find('missing'))"),
            "");
}

// The helpers of the public module: pack/unpack by field order, hex, result, typefmt, states.
TEST_F(PbModule, Helpers) {
  // pb.pack takes values in field order, so -1 and 1 become x and y; unpack without selectors
  // returns them the same way, and with a name or number it picks one field. pb.state called with
  // nil installs an empty state and returns the old one, whereas pb.state() without an argument
  // reports the current one. The bytes 80 01 02 are field 16, season, with value 2: the new state
  // has enum_as_value set and gives 2, while the old state still gives "SUMMER". Switching back
  // and forth shows that types and options travel together.
  EXPECT_EQ(Run(R"(
    local bytes = pb.pack("fv.test.Point", -1, 1)
    assert(bytes == pb.encode("fv.test.Point", {x = -1, y = 1}))
    local x, y = pb.unpack(bytes, "fv.test.Point")
    assert(x == -1 and y == 1)
    assert(pb.unpack(bytes, "fv.test.Point", "y") == 1 and pb.unpack(bytes, "fv.test.Point", 1) == -1)
    assert(pb.tohex("\1\171\255") == "01 AB FF")
    assert(pb.fromhex("01 ab FF") == "\1\171\255")
    fails("odd number of hex digits", pb.fromhex, "abc")
    assert(pb.result("hello", 2, 3) == "el" and pb.result("hello") == "hello")
    local cases = {{"int32", "i"}, {"sint64", "J"}, {"double", "F"}, {"string", "s"}, {"fixed32", "x"},
                   {"U", "uint64"}, {"fv.test.Point", "s"}, {"fv.test.Season", "v"}}
    for _, c in ipairs(cases) do assert(pb.typefmt(c[1]) == c[2], c[1]) end
    -- States: pb.state(nil) starts an empty one; the old one comes back whole.
    local old = pb.state(nil)
    assert(tostring(old):find("pb.State") and pb.type("fv.test.Point") == nil)
    pb.option "enum_as_value"  -- options belong to the state
    assert(pb.load(TOWN_SET))
    assert(pb.decode("fv.test.Scalars", "\x80\x01\x02").season == 2)
    local mine = pb.state(old)
    assert(pb.state() == old and pb.decode("fv.test.Scalars", "\x80\x01\x02").season == "SUMMER")
    pb.state(mine)
    assert(pb.decode("fv.test.Scalars", "\x80\x01\x02").season == 2)
    pb.state(old)
  )"), "");
}

}  // namespace
}  // namespace fv::test
