// The "pb" codec against libprotobuf's own parser and serializer on the same bytes: every
// field kind, both directions, and default values against libprotobuf's defaults.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/lua/modules/module_state.h"
#include "tests/support/temp_dir.h"

namespace fv::test {
namespace {

namespace gp = google::protobuf;

// Holds one schema twice: as descriptors in pool_ for libprotobuf and as loaded types in the Lua
// VM for pb. Tests build a message on one side, pass its bytes to the other and compare through
// Canonical, so a type must come from the same descriptor set on both sides.
class PbAgainstLibprotobuf : public ModuleState {
 protected:
  PbAgainstLibprotobuf() {
    for (const char* path : {FV_PB_TOWN_SET, FV_PB_LEGACY_SET}) {
      gp::FileDescriptorSet set;
      const std::string bytes = TempDir::Read(path);
      EXPECT_TRUE(set.ParseFromString(bytes));
      for (const auto& file : set.file()) {
        // A file that an earlier set already brought is not built again. BuildFile needs a file's
        // imports in the pool first, so the order of files within a set matters.
        if (!pool_.FindFileByName(file.name())) {
          EXPECT_NE(pool_.BuildFile(file), nullptr) << file.name();
        }
      }
      // Serialized descriptors contain zero bytes, so the length is passed along. The second pass
      // overwrites SET, by which time the first set is already loaded.
      lua_pushlstring(L, bytes.data(), bytes.size());
      lua_setglobal(L, "SET");
      EXPECT_EQ(Run("pb = require 'pb'; assert(pb.load(SET))"), "");
    }
  }

  // The type must be in pool_. The factory keeps the prototype, while the instance made from it
  // belongs to the caller and has to be destroyed before factory_.
  std::unique_ptr<gp::Message> New(const std::string& type) {
    const gp::Descriptor* d = pool_.FindMessageTypeByName(type);
    EXPECT_NE(d, nullptr) << type;
    return std::unique_ptr<gp::Message>(factory_.GetPrototype(d)->New());
  }

  std::unique_ptr<gp::Message> FromText(const std::string& type, const std::string& text) {
    auto m = New(type);
    EXPECT_TRUE(gp::TextFormat::ParseFromString(text, m.get())) << text;
    return m;
  }

  // Deterministic bytes (map entries sorted), for comparing messages.
  static std::string Canonical(const gp::Message& m) {
    std::string out;
    gp::io::StringOutputStream stream(&out);
    gp::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    m.SerializeToCodedStream(&coded);
    // The string stream hands out more space than is used, and coded is still alive when out is
    // returned. Trim flushes the data and gives the surplus back; without it out could end in
    // stray bytes.
    coded.Trim();
    return out;
  }

  // pb.decode then pb.encode of `bytes`, in Lua.
  std::string LuaRoundTrip(const std::string& type, const std::string& bytes, const char* option) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, "BYTES");
    // The option covers both the decode and the encode and is put back before b is returned, so
    // later chunks in this VM start from auto_default_values.
    return Eval(std::string("pb.option '") + option + "'; local t = pb.decode('" + type +
                "', BYTES); local b = pb.encode('" + type + "', t); pb.option 'auto_default_values'; return b");
  }

  // Declared before factory_ because the factory takes its address and must be destroyed first;
  // members are destroyed in reverse order.
  gp::DescriptorPool pool_;
  gp::DynamicMessageFactory factory_{&pool_};
};

struct Case {
  const char* type;
  const char* text;
};

const std::vector<Case>& Cases() {
  // The values sit at the edges of each kind. Unsigned numbers from 2^63 up read as negative Lua
  // integers, 1e-45 and 5e-324 round to the smallest float and double, and -0.0 must keep its
  // sign. The Crate case sets fields to values unlike their declared defaults, such as an empty
  // label and open: false, so under use_default_values a lost zero value would come back as the
  // default.
  static const std::vector<Case> cases = {
      {"fv.test.Scalars",
       "i32: -2147483648 i64: -9223372036854775808 u32: 4294967295 u64: 18446744073709551615 "
       "s32: -2147483648 s64: -9223372036854775808 f32: 4294967295 f64: 18446744073709551615 "
       "sf32: -2147483648 sf64: -9223372036854775808 flt: -1.5e38 dbl: 2.2250738585072014e-308 flag: true "
       "text: 'h\\303\\251llo' blob: '\\000\\377' season: WINTER maybe: 0"},
      {"fv.test.Scalars",
       "i32: 2147483647 i64: 9223372036854775807 u64: 9223372036854775808 s32: 2147483647 "
       "s64: 9223372036854775807 sf64: 9223372036854775807 flt: inf dbl: -inf season: SPRING"},
      {"fv.test.Scalars", "i32: -1 s32: -1 s64: -1 sf32: -1 flt: 1e-45 dbl: 5e-324"},
      {"fv.test.Building",
       "id: 7 kind: 'mill' at { x: -3 y: 4 } levels: [1, 2, 300000] loose: [-1, 0, 1] tags: ['a', ''] "
       "corners { x: 1 } corners { } stock { key: 'wheat' value: 10 } stock { key: 'flour' value: -1 } "
       "marks { key: -1 value { x: 5 } } marks { key: 7 value { } } player: 'ada' seasons: [SPRING, WINTER]"},
      {"fv.test.Building", "npc: 18446744073709551615"},
      {"fv.test.Town", "name: 'x' buildings { id: 1 } buildings { id: 2 npc: 3 } twin { name: 'y' twin { } }"},
      {"fv.test.Lists",
       "i32: [-1, 0, 2147483647] i64: [-9223372036854775808, 9223372036854775807] u32: [0, 4294967295] "
       "u64: [18446744073709551615] s32: [-2147483648, 2147483647] s64: [-9223372036854775808] "
       "f32: [4294967295] f64: [18446744073709551615] sf32: [-2147483648] sf64: [-9223372036854775808] "
       "flt: [0.5, -0.0] dbl: [1e300, -0.0] flags: [true, false] seasons: [SUMMER, AUTUMN] blobs: ['', '\\001'] "
       "by_flag { key: true value: 'y' } by_flag { key: false value: '' } "
       "by_u64 { key: 18446744073709551615 value: AUTUMN } by_s32 { key: -7 value: '\\377' } "
       "by_f64 { key: 123 value { x: 1 } }"},
      {"fv.test.legacy.Crate",
       "id: 0 color: RED label: '' sizes: [1, 2] big: 0 ratio: 0 open: false seal: '' plain: 0 Lid { weight: -1 } "
       "loose: [3] [fv.test.legacy.stamp]: 's' [fv.test.legacy.marks]: [1, 2]"},
  };
  return cases;
}

// libprotobuf's bytes decode and encode again to bytes libprotobuf reads as the same message,
// with and without default values filled in.
TEST_F(PbAgainstLibprotobuf, RoundTripsLibprotobufBytes) {
  for (const char* option : {"auto_default_values", "no_default_values", "use_default_values"}) {
    for (const Case& c : Cases()) {
      SCOPED_TRACE(std::string(option) + " " + c.type + " " + c.text);
      const auto original = FromText(c.type, c.text);
      const std::string bytes = original->SerializeAsString();
      const std::string again = LuaRoundTrip(c.type, bytes, option);
      // With start position 0, rfind can match only at the front, so the same text further inside
      // binary output does not count as a failure.
      ASSERT_EQ(again.rfind("error: ", 0), std::string::npos) << again;
      auto back = New(c.type);
      ASSERT_TRUE(back->ParseFromString(again));
      // The raw bytes may differ in the order of map entries, so both messages are serialized
      // again with sorted keys.
      EXPECT_EQ(Canonical(*back), Canonical(*original))
          << "libprotobuf: " << original->ShortDebugString() << "\nafter pb: " << back->ShortDebugString();
    }
  }
}

// Enum numbers an enum does not name survive the trip, open (proto3) and closed (proto2).
TEST_F(PbAgainstLibprotobuf, UnknownEnumNumbers) {
  auto open = New("fv.test.Lists");
  const gp::FieldDescriptor* seasons = open->GetDescriptor()->FindFieldByName("seasons");
  // The reflection call takes a plain integer, which lets 42 and -3 into an open enum. The
  // negative one travels as a ten-byte varint.
  open->GetReflection()->AddEnumValue(open.get(), seasons, 42);
  open->GetReflection()->AddEnumValue(open.get(), seasons, -3);
  const std::string again = LuaRoundTrip("fv.test.Lists", open->SerializeAsString(), "auto_default_values");
  auto back = New("fv.test.Lists");
  ASSERT_TRUE(back->ParseFromString(again));
  EXPECT_EQ(Canonical(*back), Canonical(*open)) << back->ShortDebugString();
  // A closed enum keeps an unknown number as an unknown field in libprotobuf; pb reads it
  // as a number, and writes it back where it was.
  EXPECT_EQ(Eval("return pb.decode('fv.test.legacy.Crate', '\\x08\\x01\\x10\\x05').color"), "5");
  const std::string crate = Eval("return pb.encode('fv.test.legacy.Crate', {id = 1, color = 5})");
  EXPECT_EQ(crate, std::string("\x08\x01\x10\x05", 4));
  auto parsed = New("fv.test.legacy.Crate");
  ASSERT_TRUE(parsed->ParseFromString(crate));
  // libprotobuf writes unknown fields after the known ones. Here color is field 2 and follows id,
  // field 1, so the bytes match exactly; an unknown field with a lower number would move.
  EXPECT_EQ(parsed->SerializeAsString(), crate);  // kept, as an unknown field
}

// Lua tables encode to bytes libprotobuf parses as the message the same text describes.
TEST_F(PbAgainstLibprotobuf, LuaTablesParseInLibprotobuf) {
  struct LuaCase {
    const char* type;
    const char* table;
    const char* text;
  };
  // The tables use the various ways to give a 64-bit number: -1 for 2^64-1, and strings with '#'
  // in decimal or hex. A group is keyed by its lowercase field name, lid, where text format wants
  // Lid, and extensions go by their short names. In seasons, 4 is the number of WINTER.
  const std::vector<LuaCase> cases = {
      {"fv.test.Scalars",
       "{i32 = -7, i64 = math.mininteger, u32 = 4294967295, u64 = -1, s32 = -3, s64 = '#-9', f32 = 1, "
       "f64 = '#0xFFFFFFFFFFFFFFFF', sf32 = -1, sf64 = 2, flt = 0.25, dbl = -0.5, flag = true, text = 'ok', "
       "blob = '\\0', season = 'AUTUMN', maybe = 0}",
       "i32: -7 i64: -9223372036854775808 u32: 4294967295 u64: 18446744073709551615 s32: -3 s64: -9 f32: 1 "
       "f64: 18446744073709551615 sf32: -1 sf64: 2 flt: 0.25 dbl: -0.5 flag: true text: 'ok' blob: '\\000' "
       "season: AUTUMN maybe: 0"},
      {"fv.test.Building",
       "{levels = {1, 2}, loose = {3}, stock = {a = 1, b = 2}, marks = {[5] = {y = 1}}, corners = {{}, {x = 2}}, "
       "npc = 9, seasons = {'SUMMER', 4}}",
       "levels: [1, 2] loose: [3] stock { key: 'a' value: 1 } stock { key: 'b' value: 2 } "
       "marks { key: 5 value { y: 1 } } corners { } corners { x: 2 } npc: 9 seasons: [SUMMER, WINTER]"},
      {"fv.test.legacy.Crate", "{id = 3, sizes = {4, 5}, lid = {weight = 2}, stamp = 'z', marks = {8}}",
       "id: 3 sizes: [4, 5] Lid { weight: 2 } [fv.test.legacy.stamp]: 'z' [fv.test.legacy.marks]: [8]"},
  };
  for (const LuaCase& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string bytes = Eval(std::string("return pb.encode('") + c.type + "', " + c.table + ")");
    ASSERT_EQ(bytes.rfind("error: ", 0), std::string::npos) << bytes;
    auto parsed = New(c.type);
    ASSERT_TRUE(parsed->ParseFromString(bytes));
    auto expected = New(c.type);
    ASSERT_TRUE(gp::TextFormat::ParseFromString(c.text, expected.get())) << c.text;
    EXPECT_EQ(Canonical(*parsed), Canonical(*expected)) << parsed->ShortDebugString();
  }
}

// The defaults pb fills in are libprotobuf's: the value an unset field reads as.
TEST_F(PbAgainstLibprotobuf, DefaultsAreLibprotobufDefaults) {
  struct DefaultsCase {
    const char* type;
    const char* option;
  };
  // Crate is proto2, whose fields get no defaults under auto_default_values, so it needs the other
  // option.
  for (const DefaultsCase& c : {DefaultsCase{"fv.test.Scalars", "auto_default_values"},
                                DefaultsCase{"fv.test.Building", "auto_default_values"},
                                DefaultsCase{"fv.test.legacy.Crate", "use_default_values"}}) {
    SCOPED_TRACE(c.type);
    auto empty = New(c.type);
    const gp::Reflection* r = empty->GetReflection();
    std::string expected = "return {";
    for (int i = 0; i < empty->GetDescriptor()->field_count(); ++i) {
      const gp::FieldDescriptor* f = empty->GetDescriptor()->field(i);
      // Lists, messages and groups have no scalar default to compare. An optional proto3 field
      // sits in a synthetic oneof, so this test leaves out maybe as well.
      if (f->is_repeated() || f->message_type() || f->containing_oneof()) continue;
      expected += f->name() + " = ";
      using F = gp::FieldDescriptor;
      switch (f->cpp_type()) {
        case F::CPPTYPE_INT32: expected += std::to_string(r->GetInt32(*empty, f)); break;
        case F::CPPTYPE_INT64: expected += std::to_string(r->GetInt64(*empty, f)); break;
        case F::CPPTYPE_UINT32: expected += std::to_string(r->GetUInt32(*empty, f)); break;
        case F::CPPTYPE_UINT64: expected += std::to_string(r->GetUInt64(*empty, f)); break;
        // to_string prints six decimals, enough for a default such as 0.25 but not for one with a
        // longer fraction.
        case F::CPPTYPE_DOUBLE: expected += "(" + std::to_string(r->GetDouble(*empty, f)) + ")"; break;
        case F::CPPTYPE_FLOAT: expected += "(" + std::to_string(r->GetFloat(*empty, f)) + ")"; break;
        case F::CPPTYPE_BOOL: expected += r->GetBool(*empty, f) ? "true" : "false"; break;
        case F::CPPTYPE_ENUM: expected += "'" + r->GetEnum(*empty, f)->name() + "'"; break;
        case F::CPPTYPE_STRING: {
          std::string escaped;
          // Each byte becomes a decimal Lua escape, so the bytes 1 and 2 give \1\2. As the next
          // character is then a backslash or the closing quote, a short escape cannot swallow a
          // digit that follows. The unsigned type keeps bytes above 127 from turning negative.
          for (unsigned char ch : r->GetString(*empty, f)) escaped += "\\" + std::to_string(ch);
          expected += "'" + escaped + "'";
          break;
        }
        default: break;
      }
      expected += ", ";
    }
    expected += "}";
    lua_pushstring(L, expected.c_str());
    lua_setglobal(L, "EXPECTED");
    // The option is restored before the loop so that a failed assert does not leave it set. The
    // loop walks want, so extra keys in got, such as empty lists, are not compared.
    EXPECT_EQ(Run(std::string("pb.option '") + c.option + "'\n" + R"(
      local want = load(EXPECTED)()
      local got = pb.decode(")" + c.type + R"(", "")
      pb.option "auto_default_values"
      for k, v in pairs(want) do
        assert(got[k] == v, k .. ": pb gives " .. tostring(got[k]) .. ", libprotobuf " .. tostring(v))
      end
    )"),
              "")
        << expected;
  }
}

}  // namespace
}  // namespace fv::test
