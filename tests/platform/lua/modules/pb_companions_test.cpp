/*
 * Runs Lua chunks against the helper modules around pb and turns each outcome into a gtest result.
 * Most chunks assert in Lua, and the comparison of Run's result with an empty string carries the
 * whole check; Eval hands a value back for C++ to examine. The fixture's constructor leaves the
 * modules and the fails helper in Lua globals, which the test chunks rely on, and test data enters
 * through further globals set just before a chunk runs. The modules also check one another: slices
 * read what buffers wrote, and schema text that protoc compiles becomes types pb can encode.
 */
#include <string>
#include <vector>

#include "tests/platform/lua/modules/module_state.h"
#include "tests/support/temp_dir.h"

namespace fv::test {
namespace {

// "protoc", "pb.slice", "pb.buffer", "pb.conv" and "pb.io", each with the public modules'
// documented results.
class PbCompanions : public ModuleState {
 protected:
  // A gtest ASSERT macro returns from its function and cannot be used in a constructor, so a
  // failed setup is recorded here and the test body still runs.
  PbCompanions() {
    // The names are globals because locals would end with this chunk. In fails, the fourth
    // argument of find turns pattern matching off, so messages holding brackets, dots or quotes
    // are compared as plain text.
    EXPECT_EQ(Run(R"(
      pb = require "pb"
      protoc = require "protoc"
      slice = require "pb.slice"
      buffer = require "pb.buffer"
      conv = require "pb.conv"
      pbio = require "pb.io"
      function fails(pattern, f, ...)
        local ok, e = pcall(f, ...)
        assert(not ok, "no error, wanted " .. pattern)
        assert(tostring(e):find(pattern, 1, true), "error " .. tostring(e) .. " lacks " .. pattern)
      end
    )"),
              "");
  }
};

// The README's example, as written: protoc:load, then encode and decode.
TEST_F(PbCompanions, ProtocLoadsSchemaText) {
  // The phone numbers are above 2^32, so a field narrowed to 32 bits would show up in the decoded
  // contact. Person is looked up again after the second load, which must add types without
  // dropping the earlier ones.
  EXPECT_EQ(Run(R"(
    assert(protoc:load [[
       message Phone {
          optional string name        = 1;
          optional int64  phonenumber = 2;
       }
       message Person {
          optional string name     = 1;
          optional int32  age      = 2;
          optional string address  = 3;
          repeated Phone  contacts = 4;
       } ]])
    local data = {name = "ilse", age = 18,
                  contacts = {{name = "alice", phonenumber = 12312341234}, {name = "bob", phonenumber = 45645674567}}}
    local bytes = assert(pb.encode("Person", data))
    local back = assert(pb.decode("Person", bytes))
    assert(back.name == "ilse" and back.age == 18 and back.contacts[2].phonenumber == 45645674567)
    -- A second unnamed chunk in the same VM brings its own types too.
    assert(protoc:load [[ syntax = "proto3"; package game; enum Color { Red = 0; Green = 2; }
                          message Pen { Color color = 1; map<string, int32> marks = 2; } ]])
    assert(pb.enum("game.Color", "Green") == 2 and pb.type("Person"))
    assert(pb.decode("game.Pen", pb.encode("game.Pen", {color = "Green", marks = {a = 1}})).marks.a == 1)
  )"), "");
}

// A schema that does not parse or does not resolve raises protoc's own message.
TEST_F(PbCompanions, ProtocRaisesForBadSchemas) {
  struct Case {
    const char* schema;
    const char* message;
  };
  // The first two entries share a schema: one expects the chunk name and line, the other the
  // parser's complaint, since the text between them is not pinned down.
  const std::vector<Case> cases = {
      {"syntax = \"proto3\"; message A { int32 x = 1 }", "<input>:1:"},
      {"syntax = \"proto3\"; message A { int32 x = 1 }", "Expected \";\"."},
      {"message A { optional Missing m = 1; }", "\"Missing\" is not defined."},
      {"message A { optional int32 x = 1; optional int32 y = 1; }", "has already been used"},
      {"import \"nowhere.proto\"; message A {}", "import 'nowhere.proto' not found"},
      {"syntax = \"proto4\";", "Unrecognized syntax identifier \"proto4\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema);
    // Passing the schema through a global spares its quotes from being escaped a second time
    // inside Lua source.
    lua_pushstring(L, c.schema);
    lua_setglobal(L, "SCHEMA");
    // A schema that wrongly loads yields 'loaded', which lacks the "protoc: " prefix, so both
    // outcomes end in the checks below with the result printed.
    const std::string result = Eval("local ok, e = pcall(protoc.load, protoc, SCHEMA); return ok and 'loaded' or e");
    EXPECT_NE(result.find("protoc: "), std::string::npos) << result;
    EXPECT_NE(result.find(c.message), std::string::npos) << result;
  }
}

// Compiler objects: paths and imports, compile, parse, include_imports, unknown handling,
// proto3_optional.
TEST_F(PbCompanions, ProtocCompilerObjects) {
  TempDir dir;
  dir.Write("shapes/point.proto", "syntax = \"proto3\"; package shapes; message Point { sint32 x = 1; sint32 y = 2; }");
  dir.Write("shapes/line.proto",
            "syntax = \"proto3\"; package shapes; import \"shapes/point.proto\";\n"
            "message Line { Point from = 1; Point to = 2; }");
  lua_pushstring(L, dir.path().string().c_str());
  lua_setglobal(L, "DIR");
  // The order of steps matters. Defaults are off while descriptor sets are decoded, then switched
  // back on for the rest. With include_imports set, the imported file comes first and the
  // importing one second. The message with the unknown type Later still encodes while field x is
  // unset, and raises once x has a value. pb.clear() comes last because it also drops the
  // descriptor types, which reload then has to restore.
  EXPECT_EQ(Run(R"(
    local p = protoc.new()
    p:addpath(DIR)
    assert(p:loadfile("shapes/line.proto"))
    local line = pb.decode("shapes.Line", pb.encode("shapes.Line", {from = {x = 1}, to = {y = -2}}))
    assert(line.from.x == 1 and line.to.y == -2)
    -- compile gives a descriptor set: the file alone, or with its imports.
    local set = p:compile('syntax = "proto3"; import "shapes/point.proto"; message Dot { shapes.Point at = 1; }', "dot.proto")
    pb.option "no_default_values"
    local files = pb.decode("google.protobuf.FileDescriptorSet", set).file
    assert(#files == 1 and files[1].name == "dot.proto" and files[1].dependency[1] == "shapes/point.proto")
    assert(files[1].message_type[1].field[1].type_name == ".shapes.Point")
    p.include_imports = true
    files = pb.decode("google.protobuf.FileDescriptorSet", p:compile('import "shapes/point.proto";', "x.proto")).file
    assert(#files == 2 and files[1].name == "shapes/point.proto")
    pb.option "auto_default_values"
    -- parse gives the FileDescriptorProto as a table (names resolved) and records it.
    local t = p:parse("syntax = 'proto3'; package a.b; message M { repeated int32 v = 3; }", "m.proto")
    assert(t.package == "a.b" and t.message_type[1].name == "M" and t.message_type[1].field[1].number == 3)
    assert(p.loaded["m.proto"] == t)
    -- Earlier named chunks can be imported by later ones.
    assert(p:load('syntax = "proto3"; package lib; message Id { uint64 v = 1; }', "lib.proto"))
    assert(p:load('syntax = "proto3"; import "lib.proto"; message User { lib.Id id = 1; }', "user.proto"))
    assert(pb.decode("User", pb.encode("User", {id = {v = 7}})).id.v == 7)
    -- Unknown imports and types are errors unless the handlers say otherwise.
    local q = protoc.new()
    fails("not defined", q.load, q, "message A { optional Later x = 1; }")
    q.unknown_type = true
    q.unknown_import = true
    assert(q:load('import "gone.proto"; message A { optional Later x = 1; optional int32 n = 2; }'))
    assert(pb.decode("A", pb.encode("A", {n = 3})).n == 3)
    fails("type 'Later' of field 'x' is not loaded", pb.encode, "A", {x = {}})
    q.proto3_optional = false
    fails("proto3 disallow 'optional' label", q.load, q, 'syntax = "proto3"; message O { optional int32 x = 1; }')
    fails("cannot open 'none.proto'", p.loadfile, p, "none.proto")
    -- reload puts descriptor.proto's types back after pb.clear().
    pb.clear()
    assert(pb.type("google.protobuf.FileDescriptorSet") == nil)
    assert(protoc.reload() and pb.type("google.protobuf.FileDescriptorSet"))
  )"), "");
}

// pb.slice reads the wire format by the documented format characters, within its views.
TEST_F(PbCompanions, SliceReadsWireFormat) {
  // The 17 format characters pair up one to one with the 17 values, and 1.5 and 2.25 are exact in
  // binary, so plain equality works. The packed "v(vv)v" is 01 02 02 03 04: after the first 1,
  // enter takes the length 2 and narrows the view to 02 03, and leave resumes at 4. In "v@*v" the
  // cursor reads 1, reports position 2, goes back to 1 and reads 1 again; "+v" then skips the 2
  // and reads 3.
  EXPECT_EQ(Run(R"(
    local b = buffer.new()
    b:pack("vdqsbfFijuxyIJUXY", 300, 7, 8, "str", true, 1.5, 2.25, -1, -2, 3, 4, -5, -6, -7, -8, 9, -10)
    local s = slice.new(b:result())
    local values = {s:unpack("vdqsbfFijuxyIJUXY")}
    local expected = {300, 7, 8, "str", true, 1.5, 2.25, -1, -2, 3, 4, -5, -6, -7, -8, 9, -10}
    for i, v in ipairs(expected) do assert(values[i] == v, i .. ": " .. tostring(values[i])) end
    assert(#s == 0)
    -- Views: enter a length-delimited value, read inside, leave.
    s = slice.new(buffer.new():pack("v(vv)v", 1, 2, 3, 4):result())
    assert(s:unpack("v") == 1)
    assert(s:enter() == s and s:level() == 2 and #s == 2)
    assert(select("#", s:unpack("vv")) == 2 and #s == 0)
    local _, level = s:leave()
    assert(level == 1 and s:unpack("v") == 4)
    -- "@" reports, "*" and "+" move the cursor.
    s = slice.new("\1\2\3")
    local a, at, again = s:unpack("v@*v", 1)
    assert(a == 1 and at == 2 and again == 1)
    assert(s:unpack("+v", 1) == 3)
    assert(slice.new("abcdef", 2, 4):result() == "bcd")
    assert(s:reset("\5"):unpack("v") == 5)
    -- Reads past the view raise, naming the position.
    fails("truncated or overlong varint at position 1", slice.new("\255").unpack, slice.new("\255"), "v")
    fails("length past the end at position 1", slice.new("\5ab").unpack, slice.new("\5ab"), "s")
    fails("truncated fixed32", slice.new("\1\2").unpack, slice.new("\1\2"), "d")
    fails("byte count past the end", slice.new("ab").unpack, slice.new("ab"), "c", 3)
    fails("outside the view", slice.new("ab").unpack, slice.new("ab"), "*", 9)
    fails("unknown format character 'z'", slice.new("ab").unpack, slice.new("ab"), "z")
    local nested = slice.new("\9\1")
    fails("length past the end", nested.enter, nested)
  )"), "");
}

// pb.buffer writes it: nested "()" lengths, "#" inserted lengths, hex and ranges.
TEST_F(PbCompanions, BufferWritesWireFormat) {
  // In '(v(v))' the value 150 takes two bytes, 96 01, and the inner group is 01 02, so the outer
  // length is 4. "#" with 3 measures from position 3 to the end and inserts that length there:
  // "abcd" becomes "ab", 2, "cd". In the handmade descriptor a tag is the field number times 8
  // plus the wire type, so 10 is field 1 with a length and 34 is field 4 with a length. An
  // unsigned value of 64 one bits fills nine bytes of 255 and leaves one bit for a tenth.
  EXPECT_EQ(Run(R"(
    local b = buffer.new("\1")
    assert(#b == 1 and tostring(b):find("pb.Buffer"))
    b:pack('(v(v))', 150, 2)
    assert(b:result() == "\1\4\150\1\1\2", pb.tohex(b:result()))
    assert(b:tohex() == "01 04 96 01 01 02" and b:tohex(2, 3) == "04 96" and b:result(-1) == "\2")
    b:reset("ab"):pack("c", "cd")
    b:pack("#", 3)
    assert(b:result() == "ab\2cd", pb.tohex(b:result()))
    -- The result is what libprotobuf writes for the same message.
    -- A FileDescriptorSet by hand: file { name, message_type { name, field { name number label type } } }.
    assert(pb.load(buffer.new():pack('v(vsv(vsv(vsvvvvvv)))', 10, 10, "m.proto", 34, 10, "M", 18,
                                     10, "x", 24, 1, 32, 1, 40, 5)))
    assert(pb.encode("M", {x = 150}) == buffer.new():pack("vv", 8, 150):result())
    fails("number out of range", b.pack, b, "i", 2^31)
    fails("number out of range", b.pack, b, "u", -1)
    fails("')' without '('", b.pack, b, ')')
    fails("'(' without ')'", b.pack, b, "(v", 1)
    fails("number has no integer representation", b.pack, b, "v", 1.5)
    assert(buffer.new():pack("v", "#0xFFFFFFFFFFFFFFFF"):result() == ("\255"):rep(9) .. "\1")
  )"), "");
}

// pb.conv converts between Lua numbers and the integers the wire format carries.
TEST_F(PbCompanions, ConvConvertsIntegers) {
  // Each row is a function, its argument and the wanted result. Zigzag maps 1 to 2, -1 to 1 and -2
  // to 3, so the smallest 64-bit integer maps to 64 one bits, which Lua shows as -1. Equality in
  // Lua ignores the integer or float subtype, so the rows check values alone.
  EXPECT_EQ(Run(R"(
    local cases = {
      {conv.encode_sint32, -1, 1}, {conv.encode_sint32, 1, 2}, {conv.decode_sint32, 3, -2},
      {conv.encode_sint64, math.mininteger, -1}, {conv.decode_sint64, -1, math.mininteger},
      {conv.encode_uint32, 4294967295, 4294967295}, {conv.decode_uint32, -1, 4294967295},
      {conv.encode_int32, -5, -5}, {conv.decode_int32, 4294967295, -1},
      {conv.encode_float, 1.0, 0x3f800000}, {conv.decode_float, 0x3f800000, 1.0},
      {conv.encode_double, 1.0, 0x3ff0000000000000}, {conv.decode_double, 0x3ff0000000000000, 1.0},
    }
    for i, c in ipairs(cases) do
      local got = c[1](c[2])
      assert(got == c[3], i .. ": " .. tostring(got))
    end
    fails("number out of range", conv.encode_int32, 2^31)
    fails("number out of range", conv.encode_uint32, -1)
    fails("number out of range", conv.encode_float, 1e300)
  )"), "");
}

// pb.io reads and writes files in binary; failures are nil and a message.
TEST_F(PbCompanions, IoReadsAndWritesBinaryFiles) {
  TempDir dir;
  lua_pushstring(L, (dir.path() / "blob.bin").string().c_str());
  lua_setglobal(L, "FILE");
  // dump joins its arguments in order and accepts a buffer among them. The leading zero byte would
  // expose code that treats the data as a C string.
  EXPECT_EQ(Run(R"(
    assert(pbio.dump(FILE, "\0\1", buffer.new("\2")) == true)
    assert(pbio.read(FILE) == "\0\1\2")
    local v, e = pbio.read(FILE .. ".missing")
    assert(v == nil and e:find("missing"), e)
    v, e = pbio.dump("/no/such/dir/x", "a")
    assert(v == nil and type(e) == "string")
  )"), "");
}

}  // namespace
}  // namespace fv::test
