// The "pb" Lua module: protocol buffers for scripts, on libprotobuf's descriptor pool and
// dynamic messages. Scripts load compiled descriptor sets (protoc --descriptor_set_out
// --include_imports) at run time and then encode Lua tables as named message types and
// decode bytes back into tables.
//
// Wire parsing and serializing are libprotobuf's (hardened against hostile bytes); this file
// only converts between messages and Lua values through reflection. Messages live on one
// arena per state, emptied after each call, so a message tree costs no allocation or
// destruction per node.
#include "platform/lua/native_modules.h"
#include "platform/lua/utf8_validate.h"

#include <lauxlib.h>
#include <lua.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

namespace gp = google::protobuf;

// Deepest nesting of messages that encode follows (decode is bounded by libprotobuf's own
// recursion limit of the same size). A table that contains itself stops here.
constexpr int kMaxDepth = 100;

constexpr const char* kStateMetatable = "fv.pb.State";

// Everything the module knows, per lua_State. Members are destroyed in reverse order: the
// arena's messages before the factory that made them, the factory before the pool.
struct PbState {
  PbState() { Reset(); }

  void Reset() {
    arena.Reset();
    files.clear();
    factory.reset();
    pool = std::make_unique<gp::DescriptorPool>();
    factory = std::make_unique<gp::DynamicMessageFactory>(pool.get());
  }

  // A new message of `type` on the state's arena. Calls empty the arena when done; emptying
  // it here as well covers a call that a Lua error ended half-way.
  gp::Message* NewMessage(const gp::Descriptor* type) {
    arena.Reset();
    return factory->GetPrototype(type)->New(&arena);
  }

  std::unique_ptr<gp::DescriptorPool> pool;
  std::unique_ptr<gp::DynamicMessageFactory> factory;
  std::vector<const gp::FileDescriptor*> files;  // in load order
  gp::Arena arena;  // declared last: emptied before the factory and pool go
};

PbState& State(lua_State* L) { return *static_cast<PbState*>(lua_touserdata(L, lua_upvalueindex(1))); }

int StateGc(lua_State* L) {
  static_cast<PbState*>(luaL_checkudata(L, 1, kStateMetatable))->~PbState();
  return 0;
}

// Type names are accepted with or without the leading dot that protoc's full names carry
// in descriptor sets ("pkg.Msg" and ".pkg.Msg" are the same type).
std::string TypeKey(std::string_view name) {
  if (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return std::string(name);
}

const gp::Descriptor* FindMessage(lua_State* L, int index) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, index, &length);
  return State(L).pool->FindMessageTypeByName(TypeKey(std::string_view(name, length)));
}

// ---------------------------------------------------------------------------------------------
// Lua table -> message

[[noreturn]] void FieldError(lua_State* L, const gp::FieldDescriptor* field, const char* problem) {
  luaL_error(L, "field '%s': %s", field->full_name().c_str(), problem);
  std::abort();  // luaL_error does not return
}

[[noreturn]] void WrongType(lua_State* L, const gp::FieldDescriptor* field, const char* expected, int index) {
  luaL_error(L, "field '%s': %s expected, got %s", field->full_name().c_str(), expected, luaL_typename(L, index));
  std::abort();
}

lua_Integer CheckInteger(lua_State* L, int index, const gp::FieldDescriptor* field, lua_Integer min, lua_Integer max) {
  int isInteger = 0;
  const lua_Integer v = lua_tointegerx(L, index, &isInteger);
  if (lua_type(L, index) != LUA_TNUMBER || !isInteger) WrongType(L, field, "integer", index);
  if (v < min || v > max) FieldError(L, field, "number out of range");
  return v;
}

double CheckNumber(lua_State* L, int index, const gp::FieldDescriptor* field) {
  if (lua_type(L, index) != LUA_TNUMBER) WrongType(L, field, "number", index);
  return lua_tonumber(L, index);
}

int CheckEnum(lua_State* L, int index, const gp::FieldDescriptor* field) {
  const gp::EnumDescriptor* type = field->enum_type();
  if (lua_type(L, index) == LUA_TSTRING) {
    const gp::EnumValueDescriptor* value = type->FindValueByName(lua_tostring(L, index));
    if (!value) FieldError(L, field, "unknown enum name");
    return value->number();
  }
  const int number = static_cast<int>(CheckInteger(L, index, field, INT32_MIN, INT32_MAX));
  // A proto3 enum is open (any number is kept); a proto2 enum holds only its own values.
  if (type->file()->syntax() != gp::FileDescriptor::SYNTAX_PROTO3 && !type->FindValueByNumber(number)) {
    FieldError(L, field, "unknown enum number");
  }
  return number;
}

std::string CheckString(lua_State* L, int index, const gp::FieldDescriptor* field) {
  if (lua_type(L, index) != LUA_TSTRING) WrongType(L, field, "string", index);
  size_t length = 0;
  const char* s = lua_tolstring(L, index, &length);
  if (field->type() == gp::FieldDescriptor::TYPE_STRING &&
      field->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3 && !fv::platform::IsValidUtf8(s, length)) {
    FieldError(L, field, "string is not valid UTF-8 (use a bytes field for raw bytes)");
  }
  return std::string(s, length);
}

void FillMessage(lua_State* L, int index, gp::Message* message, int depth);

// Stores the Lua value at `index` into `field` of `message`: appended when `add`, else set.
void StoreValue(lua_State* L, int index, gp::Message* message, const gp::FieldDescriptor* field, bool add, int depth) {
  const gp::Reflection* r = message->GetReflection();
  using F = gp::FieldDescriptor;
  switch (field->cpp_type()) {
    case F::CPPTYPE_INT32: {
      const auto v = static_cast<int32_t>(CheckInteger(L, index, field, INT32_MIN, INT32_MAX));
      add ? r->AddInt32(message, field, v) : r->SetInt32(message, field, v);
      break;
    }
    case F::CPPTYPE_INT64: {
      const auto v = static_cast<int64_t>(CheckInteger(L, index, field, LUA_MININTEGER, LUA_MAXINTEGER));
      add ? r->AddInt64(message, field, v) : r->SetInt64(message, field, v);
      break;
    }
    case F::CPPTYPE_UINT32: {
      const auto v = static_cast<uint32_t>(CheckInteger(L, index, field, 0, UINT32_MAX));
      add ? r->AddUInt32(message, field, v) : r->SetUInt32(message, field, v);
      break;
    }
    case F::CPPTYPE_UINT64: {
      // Values above the signed range arrive as negative Lua integers (the same 64 bits).
      const auto v = static_cast<uint64_t>(CheckInteger(L, index, field, LUA_MININTEGER, LUA_MAXINTEGER));
      add ? r->AddUInt64(message, field, v) : r->SetUInt64(message, field, v);
      break;
    }
    case F::CPPTYPE_DOUBLE: {
      const double v = CheckNumber(L, index, field);
      add ? r->AddDouble(message, field, v) : r->SetDouble(message, field, v);
      break;
    }
    case F::CPPTYPE_FLOAT: {
      const double d = CheckNumber(L, index, field);
      // NaN and infinities are floats too; a finite double beyond the float range is not.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) FieldError(L, field, "number out of range");
      const auto v = static_cast<float>(d);
      add ? r->AddFloat(message, field, v) : r->SetFloat(message, field, v);
      break;
    }
    case F::CPPTYPE_BOOL: {
      if (lua_type(L, index) != LUA_TBOOLEAN) WrongType(L, field, "boolean", index);
      const bool v = lua_toboolean(L, index) != 0;
      add ? r->AddBool(message, field, v) : r->SetBool(message, field, v);
      break;
    }
    case F::CPPTYPE_ENUM: {
      const int v = CheckEnum(L, index, field);
      add ? r->AddEnumValue(message, field, v) : r->SetEnumValue(message, field, v);
      break;
    }
    case F::CPPTYPE_STRING: {
      std::string v = CheckString(L, index, field);
      add ? r->AddString(message, field, std::move(v)) : r->SetString(message, field, std::move(v));
      break;
    }
    case F::CPPTYPE_MESSAGE: {
      if (lua_type(L, index) != LUA_TTABLE) WrongType(L, field, "table", index);
      gp::Message* sub = add ? r->AddMessage(message, field) : r->MutableMessage(message, field);
      FillMessage(L, index, sub, depth + 1);
      break;
    }
  }
}

void FillMap(lua_State* L, int index, gp::Message* message, const gp::FieldDescriptor* field, int depth) {
  const gp::Reflection* r = message->GetReflection();
  const gp::FieldDescriptor* keyField = field->message_type()->map_key();
  const gp::FieldDescriptor* valueField = field->message_type()->map_value();
  lua_pushnil(L);
  while (lua_next(L, index)) {
    gp::Message* entry = r->AddMessage(message, field);
    const int top = lua_gettop(L);
    StoreValue(L, top - 1, entry, keyField, false, depth);
    StoreValue(L, top, entry, valueField, false, depth);
    lua_pop(L, 1);
  }
}

void FillMessage(lua_State* L, int index, gp::Message* message, int depth) {
  if (depth > kMaxDepth) luaL_error(L, "message nesting deeper than %d levels", kMaxDepth);
  luaL_checkstack(L, 6, "pb.encode");  // key, value, element, and room to spare
  const gp::Descriptor* type = message->GetDescriptor();
  const gp::Reflection* r = message->GetReflection();
  std::string name;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    const int value = lua_gettop(L);
    // Keys that name no field (and non-string keys) are not part of the message.
    if (lua_type(L, value - 1) == LUA_TSTRING) {
      size_t length = 0;
      const char* key = lua_tolstring(L, value - 1, &length);
      name.assign(key, length);
      if (const gp::FieldDescriptor* field = type->FindFieldByName(name)) {
        if (field->is_map()) {
          if (lua_type(L, value) != LUA_TTABLE) WrongType(L, field, "table", value);
          FillMap(L, value, message, field, depth);
        } else if (field->is_repeated()) {
          if (lua_type(L, value) != LUA_TTABLE) WrongType(L, field, "table", value);
          const auto n = static_cast<lua_Integer>(lua_rawlen(L, value));
          for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, value, i);
            StoreValue(L, value + 1, message, field, true, depth);
            lua_pop(L, 1);
          }
        } else {
          if (const gp::OneofDescriptor* oneof = field->real_containing_oneof()) {
            if (r->HasOneof(*message, oneof)) {
              luaL_error(L, "oneof '%s': more than one of its fields is set", oneof->full_name().c_str());
            }
          }
          StoreValue(L, value, message, field, false, depth);
        }
      }
    }
    lua_pop(L, 1);
  }
}

// ---------------------------------------------------------------------------------------------
// message -> Lua table

void PushMessage(lua_State* L, const gp::Message& message);

void PushEnum(lua_State* L, const gp::FieldDescriptor* field, int number) {
  // Known values read as their names; numbers an open enum does not name stay numbers.
  if (const gp::EnumValueDescriptor* value = field->enum_type()->FindValueByNumber(number)) {
    lua_pushlstring(L, value->name().data(), value->name().size());
  } else {
    lua_pushinteger(L, number);
  }
}

void PushSingular(lua_State* L, const gp::Message& m, const gp::FieldDescriptor* f) {
  const gp::Reflection* r = m.GetReflection();
  using F = gp::FieldDescriptor;
  switch (f->cpp_type()) {
    case F::CPPTYPE_INT32: lua_pushinteger(L, r->GetInt32(m, f)); break;
    case F::CPPTYPE_INT64: lua_pushinteger(L, r->GetInt64(m, f)); break;
    case F::CPPTYPE_UINT32: lua_pushinteger(L, r->GetUInt32(m, f)); break;
    case F::CPPTYPE_UINT64: lua_pushinteger(L, static_cast<lua_Integer>(r->GetUInt64(m, f))); break;
    case F::CPPTYPE_DOUBLE: lua_pushnumber(L, r->GetDouble(m, f)); break;
    case F::CPPTYPE_FLOAT: lua_pushnumber(L, r->GetFloat(m, f)); break;
    case F::CPPTYPE_BOOL: lua_pushboolean(L, r->GetBool(m, f)); break;
    case F::CPPTYPE_ENUM: PushEnum(L, f, r->GetEnumValue(m, f)); break;
    case F::CPPTYPE_STRING: {
      std::string scratch;
      const std::string& s = r->GetStringReference(m, f, &scratch);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case F::CPPTYPE_MESSAGE: PushMessage(L, r->GetMessage(m, f)); break;
  }
}

void PushElement(lua_State* L, const gp::Message& m, const gp::FieldDescriptor* f, int i) {
  const gp::Reflection* r = m.GetReflection();
  using F = gp::FieldDescriptor;
  switch (f->cpp_type()) {
    case F::CPPTYPE_INT32: lua_pushinteger(L, r->GetRepeatedInt32(m, f, i)); break;
    case F::CPPTYPE_INT64: lua_pushinteger(L, r->GetRepeatedInt64(m, f, i)); break;
    case F::CPPTYPE_UINT32: lua_pushinteger(L, r->GetRepeatedUInt32(m, f, i)); break;
    case F::CPPTYPE_UINT64: lua_pushinteger(L, static_cast<lua_Integer>(r->GetRepeatedUInt64(m, f, i))); break;
    case F::CPPTYPE_DOUBLE: lua_pushnumber(L, r->GetRepeatedDouble(m, f, i)); break;
    case F::CPPTYPE_FLOAT: lua_pushnumber(L, r->GetRepeatedFloat(m, f, i)); break;
    case F::CPPTYPE_BOOL: lua_pushboolean(L, r->GetRepeatedBool(m, f, i)); break;
    case F::CPPTYPE_ENUM: PushEnum(L, f, r->GetRepeatedEnumValue(m, f, i)); break;
    case F::CPPTYPE_STRING: {
      std::string scratch;
      const std::string& s = r->GetRepeatedStringReference(m, f, i, &scratch);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case F::CPPTYPE_MESSAGE: PushMessage(L, r->GetRepeatedMessage(m, f, i)); break;
  }
}

void PushMessage(lua_State* L, const gp::Message& message) {
  luaL_checkstack(L, 6, "pb.decode");  // table, name, list or map, key, value
  const gp::Reflection* r = message.GetReflection();
  std::vector<const gp::FieldDescriptor*> fields;
  r->ListFields(message, &fields);
  lua_createtable(L, 0, static_cast<int>(fields.size()));
  for (const gp::FieldDescriptor* f : fields) {
    lua_pushlstring(L, f->name().data(), f->name().size());
    if (f->is_map()) {
      const int n = r->FieldSize(message, f);
      lua_createtable(L, 0, n);
      const gp::FieldDescriptor* keyField = f->message_type()->map_key();
      const gp::FieldDescriptor* valueField = f->message_type()->map_value();
      for (int i = 0; i < n; ++i) {
        const gp::Message& entry = r->GetRepeatedMessage(message, f, i);
        PushSingular(L, entry, keyField);
        PushSingular(L, entry, valueField);
        lua_rawset(L, -3);  // a later duplicate key wins, as in the wire format
      }
    } else if (f->is_repeated()) {
      const int n = r->FieldSize(message, f);
      lua_createtable(L, n, 0);
      for (int i = 0; i < n; ++i) {
        PushElement(L, message, f, i);
        lua_rawseti(L, -2, i + 1);
      }
    } else {
      PushSingular(L, message, f);
    }
    lua_rawset(L, -3);
  }
}

// ---------------------------------------------------------------------------------------------
// Loading descriptor sets

class FirstError : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                const std::string& message) override {
    if (text.empty()) text = filename + ": " + (element.empty() ? "" : element + ": ") + message;
  }
  std::string text;
};

// Adds every file of a serialized FileDescriptorSet to the pool; files already loaded (by
// name) are kept as they are. Dependencies must come first, as protoc writes them.
bool LoadSet(PbState& state, const char* data, size_t size, std::string* error) {
  gp::FileDescriptorSet set;
  if (size > static_cast<size_t>(std::numeric_limits<int>::max()) || !set.ParseFromArray(data, static_cast<int>(size))) {
    *error = "not a serialized FileDescriptorSet";
    return false;
  }
  for (const gp::FileDescriptorProto& file : set.file()) {
    if (state.pool->FindFileByName(file.name())) continue;
    FirstError collector;
    const gp::FileDescriptor* built = state.pool->BuildFileCollectingErrors(file, &collector);
    if (!built) {
      *error = collector.text.empty() ? file.name() + ": cannot be built" : collector.text;
      return false;
    }
    state.files.push_back(built);
  }
  return true;
}

int PushLoadResult(lua_State* L, bool ok, const std::string& error) {
  lua_pushboolean(L, ok);
  if (ok) return 1;
  lua_pushstring(L, error.c_str());
  return 2;
}

// pb.load(bytes) -> true, or false and a message.
int Load(lua_State* L) {
  size_t size = 0;
  const char* data = luaL_checklstring(L, 1, &size);
  std::string error;
  const bool ok = LoadSet(State(L), data, size, &error);
  return PushLoadResult(L, ok, error);
}

// pb.loadfile(path) -> true, or false and a message.
int LoadFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  std::string contents;
  std::string error;
  bool ok = false;
  if (FILE* f = std::fopen(path, "rb")) {
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) contents.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    ok = !failed && LoadSet(State(L), contents.data(), contents.size(), &error);
    if (failed) error = std::string(path) + ": read error";
  } else {
    error = std::string(path) + ": " + std::strerror(errno);
  }
  return PushLoadResult(L, ok, error);
}

// pb.clear(): forgets every loaded type.
int Clear(lua_State* L) {
  State(L).Reset();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Encode and decode

// pb.encode(type, table) -> bytes; raises for an unknown type or a value the field cannot hold.
int Encode(lua_State* L) {
  const gp::Descriptor* type = FindMessage(L, 1);
  if (!type) return luaL_error(L, "unknown message type '%s'", lua_tostring(L, 1));
  luaL_checktype(L, 2, LUA_TTABLE);
  gp::Message* message = State(L).NewMessage(type);
  FillMessage(L, 2, message, 0);
  std::string bytes;
  // Missing proto2 required fields are not an encoding error here, as on the decoding side.
  if (!message->SerializePartialToString(&bytes)) return luaL_error(L, "cannot serialize '%s'", type->full_name().c_str());
  State(L).arena.Reset();
  lua_pushlstring(L, bytes.data(), bytes.size());
  return 1;
}

// pb.decode(type [, bytes]) -> table, or nil and a message for an unknown type or bad bytes.
// Without bytes it decodes the empty message.
int Decode(lua_State* L) {
  const gp::Descriptor* type = FindMessage(L, 1);
  size_t size = 0;
  const char* data = luaL_optlstring(L, 2, "", &size);
  if (!type) {
    lua_pushnil(L);
    lua_pushfstring(L, "unknown message type '%s'", lua_tostring(L, 1));
    return 2;
  }
  gp::Message* message = State(L).NewMessage(type);
  if (size > static_cast<size_t>(std::numeric_limits<int>::max()) ||
      !message->ParsePartialFromArray(data, static_cast<int>(size))) {
    State(L).arena.Reset();
    lua_pushnil(L);
    lua_pushfstring(L, "malformed bytes for message type '%s'", type->full_name().c_str());
    return 2;
  }
  PushMessage(L, *message);
  State(L).arena.Reset();
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Inspection

void PushFullName(lua_State* L, const std::string& fullName) {
  lua_pushliteral(L, ".");
  lua_pushlstring(L, fullName.data(), fullName.size());
  lua_concat(L, 2);
}

// Pushes name, number, type, default, label, oneof for `field` (6 values).
int PushFieldInfo(lua_State* L, const gp::FieldDescriptor* f) {
  lua_pushstring(L, f->name().c_str());
  lua_pushinteger(L, f->number());
  if (f->message_type()) {
    PushFullName(L, f->message_type()->full_name());
  } else if (f->enum_type()) {
    PushFullName(L, f->enum_type()->full_name());
  } else {
    lua_pushstring(L, gp::FieldDescriptor::TypeName(f->type()));
  }
  if (f->has_default_value()) {
    using F = gp::FieldDescriptor;
    switch (f->cpp_type()) {
      case F::CPPTYPE_INT32: lua_pushinteger(L, f->default_value_int32()); break;
      case F::CPPTYPE_INT64: lua_pushinteger(L, f->default_value_int64()); break;
      case F::CPPTYPE_UINT32: lua_pushinteger(L, f->default_value_uint32()); break;
      case F::CPPTYPE_UINT64: lua_pushinteger(L, static_cast<lua_Integer>(f->default_value_uint64())); break;
      case F::CPPTYPE_DOUBLE: lua_pushnumber(L, f->default_value_double()); break;
      case F::CPPTYPE_FLOAT: lua_pushnumber(L, f->default_value_float()); break;
      case F::CPPTYPE_BOOL: lua_pushboolean(L, f->default_value_bool()); break;
      case F::CPPTYPE_ENUM: lua_pushstring(L, f->default_value_enum()->name().c_str()); break;
      case F::CPPTYPE_STRING:
        lua_pushlstring(L, f->default_value_string().data(), f->default_value_string().size());
        break;
      case F::CPPTYPE_MESSAGE: lua_pushnil(L); break;
    }
  } else {
    lua_pushnil(L);
  }
  if (f->is_packed()) {
    lua_pushliteral(L, "packed");
  } else if (f->is_repeated()) {
    lua_pushliteral(L, "repeated");
  } else if (f->is_required()) {
    lua_pushliteral(L, "required");
  } else {
    lua_pushliteral(L, "optional");
  }
  if (const gp::OneofDescriptor* oneof = f->real_containing_oneof()) {
    lua_pushstring(L, oneof->name().c_str());
  } else {
    lua_pushnil(L);
  }
  return 6;
}

// pb.type(name) -> full name, short name, "message" or "enum"; nothing for an unknown name.
int Type(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  const std::string key = TypeKey(std::string_view(name, length));
  const PbState& state = State(L);
  if (const gp::Descriptor* m = state.pool->FindMessageTypeByName(key)) {
    PushFullName(L, m->full_name());
    lua_pushstring(L, m->name().c_str());
    lua_pushliteral(L, "message");
    return 3;
  }
  if (const gp::EnumDescriptor* e = state.pool->FindEnumTypeByName(key)) {
    PushFullName(L, e->full_name());
    lua_pushstring(L, e->name().c_str());
    lua_pushliteral(L, "enum");
    return 3;
  }
  return 0;
}

void AddTypeRow(lua_State* L, int list, lua_Integer* n, const std::string& fullName, const std::string& name,
                const char* kind) {
  PushFullName(L, fullName);
  lua_rawseti(L, list, ++*n);
  lua_pushstring(L, name.c_str());
  lua_rawseti(L, list, ++*n);
  lua_pushstring(L, kind);
  lua_rawseti(L, list, ++*n);
}

void AddMessageRows(lua_State* L, int list, lua_Integer* n, const gp::Descriptor* m) {
  AddTypeRow(L, list, n, m->full_name(), m->name(), "message");
  for (int i = 0; i < m->enum_type_count(); ++i) {
    AddTypeRow(L, list, n, m->enum_type(i)->full_name(), m->enum_type(i)->name(), "enum");
  }
  for (int i = 0; i < m->nested_type_count(); ++i) AddMessageRows(L, list, n, m->nested_type(i));
}

// Iterator over rows of three values in upvalue 1; upvalue 2 is the next row's first slot.
int NextTypeRow(lua_State* L) {
  const lua_Integer at = lua_tointeger(L, lua_upvalueindex(2));
  if (lua_rawgeti(L, lua_upvalueindex(1), at) == LUA_TNIL) return 0;
  lua_rawgeti(L, lua_upvalueindex(1), at + 1);
  lua_rawgeti(L, lua_upvalueindex(1), at + 2);
  lua_pushinteger(L, at + 3);
  lua_replace(L, lua_upvalueindex(2));
  return 3;
}

// pb.types() -> iterator of full name, short name, kind over every loaded type.
int Types(lua_State* L) {
  lua_newtable(L);
  const int list = lua_gettop(L);
  lua_Integer n = 0;
  for (const gp::FileDescriptor* file : State(L).files) {
    for (int i = 0; i < file->message_type_count(); ++i) AddMessageRows(L, list, &n, file->message_type(i));
    for (int i = 0; i < file->enum_type_count(); ++i) {
      AddTypeRow(L, list, &n, file->enum_type(i)->full_name(), file->enum_type(i)->name(), "enum");
    }
  }
  lua_pushinteger(L, 1);
  lua_pushcclosure(L, NextTypeRow, 2);
  return 1;
}

// pb.field(type, name) -> name, number, type, default, label, oneof; nothing when unknown.
int Field(lua_State* L) {
  const gp::Descriptor* type = FindMessage(L, 1);
  const char* name = luaL_checkstring(L, 2);
  if (!type) return 0;
  const gp::FieldDescriptor* f = type->FindFieldByName(name);
  return f ? PushFieldInfo(L, f) : 0;
}

// Upvalues: the pb state, the type name, the next field's position. The type is looked up
// again on every step, so an iterator kept across pb.clear() ends instead of dangling.
int NextField(lua_State* L) {
  size_t length = 0;
  const char* name = lua_tolstring(L, lua_upvalueindex(2), &length);
  const gp::Descriptor* type = State(L).pool->FindMessageTypeByName(TypeKey(std::string_view(name, length)));
  const lua_Integer at = lua_tointeger(L, lua_upvalueindex(3));
  if (!type || at >= type->field_count()) return 0;
  lua_pushinteger(L, at + 1);
  lua_replace(L, lua_upvalueindex(3));
  return PushFieldInfo(L, type->field(static_cast<int>(at)));
}

// pb.fields(type) -> iterator of the field rows of pb.field, in declaration order.
int Fields(lua_State* L) {
  luaL_checkstring(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, NextField, 3);
  return 1;
}

// pb.enum(type, name) -> number; pb.enum(type, number) -> name; nothing when unknown.
int Enum(lua_State* L) {
  size_t length = 0;
  const char* typeName = luaL_checklstring(L, 1, &length);
  const gp::EnumDescriptor* type = State(L).pool->FindEnumTypeByName(TypeKey(std::string_view(typeName, length)));
  if (lua_type(L, 2) == LUA_TSTRING) {
    const gp::EnumValueDescriptor* v = type ? type->FindValueByName(lua_tostring(L, 2)) : nullptr;
    if (!v) return 0;
    lua_pushinteger(L, v->number());
    return 1;
  }
  const lua_Integer number = luaL_checkinteger(L, 2);
  if (!type || number < INT32_MIN || number > INT32_MAX) return 0;
  const gp::EnumValueDescriptor* v = type->FindValueByNumber(static_cast<int>(number));
  if (!v) return 0;
  lua_pushstring(L, v->name().c_str());
  return 1;
}

}  // namespace

int luaopen_pb(lua_State* L) {
  static const luaL_Reg functions[] = {
      {"load", Load},   {"loadfile", LoadFile}, {"clear", Clear}, {"encode", Encode},
      {"decode", Decode}, {"type", Type},       {"types", Types}, {"field", Field},
      {"fields", Fields}, {"enum", Enum},       {nullptr, nullptr},
  };
  lua_newtable(L);
  void* memory = lua_newuserdatauv(L, sizeof(PbState), 0);
  new (memory) PbState();
  if (luaL_newmetatable(L, kStateMetatable)) {
    lua_pushcfunction(L, StateGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  luaL_setfuncs(L, functions, 1);
  lua_pushliteral(L, "pb");
  lua_setfield(L, -2, "_NAME");
  return 1;
}
