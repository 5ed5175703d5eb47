// Feeds arbitrary bytes to pb.decode for a message with every field kind, and to pb.slice.
// Whatever decodes must encode again, and those bytes must decode to a table that encodes
// to bytes of the same size.
#include <google/protobuf/descriptor.pb.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/lua_module_fuzz.h"
#include "platform/lua/native_modules.h"

namespace {

using google::protobuf::FieldDescriptorProto;

void AddField(google::protobuf::DescriptorProto* message, const char* name, int number, FieldDescriptorProto::Type type,
              FieldDescriptorProto::Label label = FieldDescriptorProto::LABEL_OPTIONAL, const char* typeName = nullptr) {
  FieldDescriptorProto* f = message->add_field();
  f->set_name(name);
  f->set_number(number);
  f->set_type(type);
  f->set_label(label);
  if (typeName) f->set_type_name(typeName);
}

void AddMapEntry(google::protobuf::DescriptorProto* message, const char* name, FieldDescriptorProto::Type key,
                 FieldDescriptorProto::Type value, const char* valueType = nullptr) {
  google::protobuf::DescriptorProto* entry = message->add_nested_type();
  entry->set_name(name);
  entry->mutable_options()->set_map_entry(true);
  AddField(entry, "key", 1, key);
  AddField(entry, "value", 2, value, FieldDescriptorProto::LABEL_OPTIONAL, valueType);
}

// A proto3 file "fuzz.proto": enum fuzz.Kind and message fuzz.Node with every field kind
// (scalars, enum, nested and repeated messages, packed and string lists, maps, a oneof).
std::string SchemaSet() {
  using F = FieldDescriptorProto;
  google::protobuf::FileDescriptorSet set;
  google::protobuf::FileDescriptorProto* file = set.add_file();
  file->set_name("fuzz.proto");
  file->set_package("fuzz");
  file->set_syntax("proto3");
  google::protobuf::EnumDescriptorProto* kind = file->add_enum_type();
  kind->set_name("Kind");
  const char* kinds[] = {"KIND_NONE", "KIND_A", "KIND_B"};
  for (int i = 0; i < 3; ++i) {
    auto* v = kind->add_value();
    v->set_name(kinds[i]);
    v->set_number(i);
  }
  google::protobuf::DescriptorProto* node = file->add_message_type();
  node->set_name("Node");
  const F::Type scalars[] = {F::TYPE_INT32,   F::TYPE_INT64,   F::TYPE_UINT32,   F::TYPE_UINT64, F::TYPE_SINT32,
                             F::TYPE_SINT64,  F::TYPE_FIXED32, F::TYPE_FIXED64,  F::TYPE_SFIXED32,
                             F::TYPE_SFIXED64, F::TYPE_FLOAT,  F::TYPE_DOUBLE,   F::TYPE_BOOL,   F::TYPE_STRING,
                             F::TYPE_BYTES};
  for (int i = 0; i < 15; ++i) AddField(node, ("s" + std::to_string(i + 1)).c_str(), i + 1, scalars[i]);
  AddField(node, "kind", 16, F::TYPE_ENUM, F::LABEL_OPTIONAL, ".fuzz.Kind");
  AddField(node, "child", 17, F::TYPE_MESSAGE, F::LABEL_OPTIONAL, ".fuzz.Node");
  AddField(node, "children", 18, F::TYPE_MESSAGE, F::LABEL_REPEATED, ".fuzz.Node");
  AddField(node, "packed", 19, F::TYPE_INT32, F::LABEL_REPEATED);
  AddField(node, "names", 20, F::TYPE_STRING, F::LABEL_REPEATED);
  AddMapEntry(node, "CountsEntry", F::TYPE_STRING, F::TYPE_INT32);
  AddField(node, "counts", 21, F::TYPE_MESSAGE, F::LABEL_REPEATED, ".fuzz.Node.CountsEntry");
  AddMapEntry(node, "NodesEntry", F::TYPE_INT64, F::TYPE_MESSAGE, ".fuzz.Node");
  AddField(node, "nodes", 22, F::TYPE_MESSAGE, F::LABEL_REPEATED, ".fuzz.Node.NodesEntry");
  node->add_oneof_decl()->set_name("choice");
  AddField(node, "word", 23, F::TYPE_STRING);
  node->mutable_field(node->field_size() - 1)->set_oneof_index(0);
  AddField(node, "number", 24, F::TYPE_INT64);
  node->mutable_field(node->field_size() - 1)->set_oneof_index(0);
  AddField(node, "kinds", 25, F::TYPE_ENUM, F::LABEL_REPEATED, ".fuzz.Kind");
  return set.SerializeAsString();
}

void SetSchema(lua_State* L) {
  const std::string set = SchemaSet();
  lua_pushlstring(L, set.data(), set.size());
  lua_setglobal(L, "SCHEMA");
}

// Each input is decoded under one of four option sets (picked by its length), so the
// default filling, enum and 64-bit conversions all see hostile bytes. Bad bytes must raise
// an error that names pb.decode; what decodes must encode, and decode again to the same size.
// The same bytes are then walked field by field with pb.slice, which must raise or read.
constexpr const char* kCheck = R"lua(
  local pb = require "pb"
  local slice = require "pb.slice"
  assert(pb.load(SCHEMA))
  -- Every mode sets every option it depends on: options outlive one input.
  local modes = {
    {"auto_default_values", "enum_as_name", "int64_as_number", "no_decode_default_array", "no_decode_default_message"},
    {"no_default_values", "enum_as_value", "int64_as_string", "decode_default_array", "no_decode_default_message"},
    {"use_default_values", "enum_as_name", "int64_as_hexstring", "no_decode_default_array", "decode_default_message"},
    {"use_default_metatable", "enum_as_value", "int64_as_number", "no_decode_default_array", "no_decode_default_message"},
  }
  local function walk(s, depth)
    while #s > 0 do
      local tag = s:unpack("v")
      local wire = tag % 8
      if wire == 0 then s:unpack("v")
      elseif wire == 1 then s:unpack("q")
      elseif wire == 5 then s:unpack("d")
      elseif wire == 2 then
        if depth < 8 and pcall(s.enter, s) then
          pcall(walk, s, depth + 1)
          s:leave()
        else
          s:unpack("s")
        end
      else
        error("wire type " .. wire)
      end
    end
  end
  return function(bytes)
    local mode = #bytes % 4 + 1
    for _, option in ipairs(modes[mode]) do pb.option(option) end
    local ok, v = pcall(pb.decode, "fuzz.Node", bytes)
    if not ok then
      assert(type(v) == "string" and v:find("pb.decode: ", 1, true), v)
    else
      local again = pb.encode("fuzz.Node", v)
      local back = pb.decode("fuzz.Node", again)
      -- Map order may differ between encodings; the sizes must not (except where defaults
      -- made sub-messages present: each round then adds a level).
      assert(mode == 3 or #pb.encode("fuzz.Node", back) == #again)
    end
    local walked, e = pcall(walk, slice.new(bytes), 0)
    assert(walked or type(e) == "string")
  end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fv::fuzz::LuaModuleFuzz fuzz("pb", luaopen_pb, kCheck, SetSchema, PreloadNativeModules);
  fuzz.Check(data, size);
  return 0;
}
