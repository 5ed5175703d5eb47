// The "rapidjson" Lua module: JSON text to Lua values and back, on the rapidjson library.
//
// Decoding runs rapidjson's SAX reader (iterative, so hostile nesting cannot overflow the C
// stack) and pushes each value straight onto the Lua stack; no DOM is built. Encoding walks
// the Lua value and feeds a rapidjson Writer that writes into one StringBuffer.
//
// Decoded objects and arrays carry the module's marker metatables, so an empty one encodes
// back as the kind it was read as.
#include "platform/lua/native_modules.h"
#include "platform/lua/utf8_validate.h"

#include <lauxlib.h>
#include <lua.h>

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Deepest nesting of arrays and objects accepted by decode and produced by encode.
constexpr int kMaxDepth = 1000;

// Upvalues shared by every function of the module.
constexpr int kObjectMetatable = 1;
constexpr int kArrayMetatable = 2;
constexpr int kUpvalueCount = 2;

// The address of this object is the `rapidjson.null` light userdata.
const char kNullSentinel = 0;
void* NullSentinel() { return const_cast<char*>(&kNullSentinel); }

// Numbers come to the handler as text and are converted here (see LuaBuilder::RawNumber).
// UTF-8 is checked by the handler, once per string (see LuaBuilder::Utf8).
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

// ---------------------------------------------------------------------------------------------
// Decoding

// SAX handler that builds the value on the Lua stack. Every open container sits on the stack
// (an object also has its pending key above it); a finished value is stored into its parent.
class LuaBuilder {
 public:
  explicit LuaBuilder(lua_State* L) : L_(L) { frames_.reserve(16); }

  bool Null() {
    lua_pushlightuserdata(L_, NullSentinel());
    return Stored();
  }
  bool Bool(bool b) {
    lua_pushboolean(L_, b);
    return Stored();
  }
  // Unused with kParseNumbersAsStringsFlag, but part of the handler interface.
  bool Int(int i) { return Integer(i); }
  bool Uint(unsigned u) { return Integer(u); }
  bool Int64(int64_t i) { return Integer(i); }
  bool Uint64(uint64_t u) { return Number(static_cast<double>(u)); }
  bool Double(double d) { return Number(d); }

  // `text` is a number the reader has already checked against the JSON grammar. Integer
  // literals that fit become Lua integers; everything else is the correctly rounded double.
  // (rapidjson 1.1's own full-precision conversion has undefined behaviour on inputs such as
  // "0e48", and its fast one can be off by an ulp, so neither is used.)
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    const char* end = text + length;
    bool integral = true;
    for (const char* p = text; p != end; ++p) {
      if (*p == '.' || *p == 'e' || *p == 'E') {
        integral = false;
        break;
      }
    }
    if (integral) {
      int64_t i = 0;
      const auto [ptr, ec] = std::from_chars(text, end, i);
      if (ec == std::errc() && ptr == end) return Integer(i);
    }
    double d = 0;
    const auto [ptr, ec] = std::from_chars(text, end, d);
    if (ec == std::errc() && ptr == end) return Number(d);
    if (ec == std::errc::result_out_of_range) {
      // Underflow reads as the nearest representable value (zero or a subnormal), as strtod
      // does; overflow is refused.
      const std::string copy(text, length);
      d = strtod_l(copy.c_str(), nullptr, CLocale());
      if (std::isfinite(d)) return Number(d);
    }
    numberTooBig_ = true;
    return false;
  }

  bool String(const char* s, rapidjson::SizeType length, bool) {
    if (!Utf8(s, length)) return false;
    lua_pushlstring(L_, s, length);
    return Stored();
  }
  bool Key(const char* s, rapidjson::SizeType length, bool) {
    if (!Utf8(s, length)) return false;
    lua_pushlstring(L_, s, length);
    return true;
  }
  bool StartObject() { return Open(false); }
  bool EndObject(rapidjson::SizeType members) { return Close(kObjectMetatable, members); }
  bool StartArray() { return Open(true); }
  bool EndArray(rapidjson::SizeType elements) { return Close(kArrayMetatable, elements); }

  bool tooDeep() const { return tooDeep_; }
  bool badString() const { return badString_; }
  bool numberTooBig() const { return numberTooBig_; }

 private:
  struct Frame {
    bool array;
    lua_Integer count;
  };
  struct SizeHint {
    rapidjson::SizeType array = 0;
    rapidjson::SizeType object = 0;
  };
  // A wrong guess costs at most this many unused slots.
  static constexpr rapidjson::SizeType kMaxSizeHint = 256;

  // Strings are checked here rather than by the reader: its check runs per character and
  // misses "\\u" escapes of lone surrogates, which it turns into bytes that are not UTF-8.
  bool Utf8(const char* s, rapidjson::SizeType length) {
    if (fv::platform::IsValidUtf8(s, length)) return true;
    badString_ = true;
    return false;
  }

  bool Integer(lua_Integer i) {
    lua_pushinteger(L_, i);
    return Stored();
  }

  bool Number(double d) {
    lua_pushnumber(L_, d);
    return Stored();
  }

  static locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
  }

  bool Open(bool array) {
    const size_t depth = frames_.size();
    if (depth >= static_cast<size_t>(kMaxDepth)) {
      tooDeep_ = true;
      return false;
    }
    // The container, its key once it is itself stored into an object, and one value.
    luaL_checkstack(L_, 3, "JSON nesting");
    // Documents repeat shapes: the previous container of this kind at this depth tells how
    // big to make this one, which saves the rehashes of growing it one member at a time.
    if (depth >= sizeHints_.size()) sizeHints_.resize(depth + 1);
    const SizeHint& hint = sizeHints_[depth];
    if (array) {
      lua_createtable(L_, static_cast<int>(hint.array), 0);
    } else {
      lua_createtable(L_, 0, static_cast<int>(hint.object));
    }
    frames_.push_back({array, 0});
    return true;
  }

  bool Close(int metatable, rapidjson::SizeType count) {
    lua_pushvalue(L_, lua_upvalueindex(metatable));
    lua_setmetatable(L_, -2);
    frames_.pop_back();
    SizeHint& hint = sizeHints_[frames_.size()];
    (metatable == kArrayMetatable ? hint.array : hint.object) = std::min<rapidjson::SizeType>(count, kMaxSizeHint);
    return Stored();
  }

  // The value on top of the stack is complete: put it into the open container, if any.
  bool Stored() {
    if (frames_.empty()) return true;
    Frame& top = frames_.back();
    if (top.array) {
      lua_rawseti(L_, -2, ++top.count);
    } else {
      lua_rawset(L_, -3);
    }
    return true;
  }

  lua_State* L_;
  std::vector<Frame> frames_;
  std::vector<SizeHint> sizeHints_;
  bool tooDeep_ = false;
  bool badString_ = false;
  bool numberTooBig_ = false;
};

// Decodes `text` and leaves one value on the stack (1), or nil and a message (2).
int DecodeText(lua_State* L, const char* text, size_t length) {
  const int base = lua_gettop(L);
  LuaBuilder builder(L);
  rapidjson::Reader reader;
  rapidjson::MemoryStream stream(text, length);
  const rapidjson::ParseResult ok = reader.Parse<kParseFlags>(stream, builder);
  if (ok) return 1;
  lua_settop(L, base);
  lua_pushnil(L);
  if (builder.tooDeep()) {
    lua_pushfstring(L, "nesting deeper than %d levels at offset %d", kMaxDepth, static_cast<int>(ok.Offset()));
  } else if (builder.numberTooBig()) {
    lua_pushfstring(L, "%s at offset %d", rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig),
                    static_cast<int>(ok.Offset()));
  } else if (builder.badString()) {
    lua_pushfstring(L, "string is not valid UTF-8 (or holds a lone surrogate escape) at offset %d",
                    static_cast<int>(ok.Offset()));
  } else {
    lua_pushfstring(L, "%s at offset %d", rapidjson::GetParseError_En(ok.Code()), static_cast<int>(ok.Offset()));
  }
  return 2;
}

// ---------------------------------------------------------------------------------------------
// Encoding

struct EncodeOptions {
  bool pretty = false;
  bool sortKeys = false;
  bool emptyTableAsArray = false;
};

enum class TableKind { Unmarked, Array, Object };

// Walks a Lua value and feeds a rapidjson writer. On failure `error` says why; the caller
// raises it once the output buffer is gone.
template <typename WriterT>
class Encoder {
 public:
  Encoder(lua_State* L, WriterT& writer, const EncodeOptions& options) : L_(L), w_(writer), options_(options) {}

  bool Value(int index, int depth) {
    switch (lua_type(L_, index)) {
      case LUA_TNIL:
        return w_.Null();
      case LUA_TBOOLEAN:
        return w_.Bool(lua_toboolean(L_, index) != 0);
      case LUA_TNUMBER:
        return Number(index);
      case LUA_TSTRING: {
        size_t length = 0;
        const char* s = lua_tolstring(L_, index, &length);
        return String(s, length);
      }
      case LUA_TTABLE:
        return Table(index, depth);
      case LUA_TLIGHTUSERDATA:
        if (lua_touserdata(L_, index) == NullSentinel()) return w_.Null();
        [[fallthrough]];
      default:
        return Fail(std::string("cannot encode a value of type ") + luaL_typename(L_, index));
    }
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  bool Number(int index) {
    if (lua_isinteger(L_, index)) return w_.Int64(static_cast<int64_t>(lua_tointeger(L_, index)));
    const double d = lua_tonumber(L_, index);
    if (!std::isfinite(d)) return Fail("cannot encode NaN or infinity");
    return w_.Double(d);
  }

  bool String(const char* s, size_t length) {
    if (length > std::numeric_limits<rapidjson::SizeType>::max()) return Fail("string too long to encode");
    // Checked here rather than by the writer: rapidjson's PrettyWriter cannot take write flags.
    if (!fv::platform::IsValidUtf8(s, length)) return Fail("cannot encode a string that is not valid UTF-8");
    return w_.String(s, static_cast<rapidjson::SizeType>(length));
  }

  TableKind Marker(int index) {
    if (!lua_getmetatable(L_, index)) return TableKind::Unmarked;
    TableKind kind = TableKind::Unmarked;
    if (lua_rawequal(L_, -1, lua_upvalueindex(kArrayMetatable))) {
      kind = TableKind::Array;
    } else if (lua_rawequal(L_, -1, lua_upvalueindex(kObjectMetatable))) {
      kind = TableKind::Object;
    } else {
      lua_pushliteral(L_, "__jsontype");
      lua_rawget(L_, -2);
      if (lua_type(L_, -1) == LUA_TSTRING) {
        const std::string_view type = lua_tostring(L_, -1);
        if (type == "array") kind = TableKind::Array;
        if (type == "object") kind = TableKind::Object;
      }
      lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
    return kind;
  }

  // An unmarked table is an array when its keys are exactly 1..n (n > 0). Returns n, 0 when
  // the table is empty, or -1 when it is an object.
  lua_Integer SequenceLength(int index) {
    lua_Integer count = 0;
    lua_Integer max = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      lua_pop(L_, 1);
      if (!lua_isinteger(L_, -1)) {
        lua_pop(L_, 1);
        return -1;
      }
      const lua_Integer k = lua_tointeger(L_, -1);
      if (k < 1) {
        lua_pop(L_, 1);
        return -1;
      }
      ++count;
      max = std::max(max, k);
    }
    return count == max ? count : -1;
  }

  bool Table(int index, int depth) {
    if (depth >= kMaxDepth) return Fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    const void* self = lua_topointer(L_, index);
    if (std::find(path_.begin(), path_.end(), self) != path_.end()) return Fail("cannot encode a table that contains itself");
    // Per level at most: the names and keys tables of sort_keys, a key, its value, a copy.
    if (!lua_checkstack(L_, 6)) return Fail("out of Lua stack while encoding");
    path_.push_back(self);

    bool ok;
    const TableKind kind = Marker(index);
    if (kind == TableKind::Array) {
      ok = Array(index, static_cast<lua_Integer>(lua_rawlen(L_, index)), depth);
    } else if (kind == TableKind::Object) {
      ok = Object(index, depth);
    } else {
      const lua_Integer n = SequenceLength(index);
      if (n > 0) {
        ok = Array(index, n, depth);
      } else if (n == 0 && options_.emptyTableAsArray) {
        ok = w_.StartArray() && w_.EndArray();
      } else {
        ok = Object(index, depth);
      }
    }
    path_.pop_back();
    return ok;
  }

  bool Array(int index, lua_Integer n, int depth) {
    if (!w_.StartArray()) return false;
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L_, index, i);
      const bool ok = Value(lua_gettop(L_), depth + 1);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    return w_.EndArray();
  }

  // Converts the key on top of the stack to its JSON name in place; false for key types
  // that have no JSON spelling.
  bool KeyName(const char** name, size_t* length) {
    const int type = lua_type(L_, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
      return Fail(std::string("cannot encode a table key of type ") + luaL_typename(L_, -1));
    }
    if (type == LUA_TNUMBER && !lua_isinteger(L_, -1) && !std::isfinite(lua_tonumber(L_, -1))) {
      return Fail("cannot encode NaN or infinity");
    }
    *name = lua_tolstring(L_, -1, length);  // converts a number key in place (the copy)
    return true;
  }

  bool Key(const char* name, size_t length) {
    if (length > std::numeric_limits<rapidjson::SizeType>::max()) return Fail("string too long to encode");
    if (!fv::platform::IsValidUtf8(name, length)) return Fail("cannot encode a string that is not valid UTF-8");
    return w_.Key(name, static_cast<rapidjson::SizeType>(length));
  }

  bool Object(int index, int depth) {
    if (options_.sortKeys) return SortedObject(index, depth);
    if (!w_.StartObject()) return false;
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      // Stack: key, value. Name a copy of the key: converting the key itself would break lua_next.
      lua_pushvalue(L_, -2);
      const char* name = nullptr;
      size_t length = 0;
      const bool ok = KeyName(&name, &length) && Key(name, length) && Value(lua_gettop(L_) - 1, depth + 1);
      lua_pop(L_, 2);
      if (!ok) {
        lua_pop(L_, 1);
        return false;
      }
    }
    return w_.EndObject();
  }

  bool SortedObject(int index, int depth) {
    // names[i] is the JSON name of keys[i]; both tables keep the strings alive while sorted.
    lua_newtable(L_);
    const int names = lua_gettop(L_);
    lua_newtable(L_);
    const int keys = lua_gettop(L_);
    struct Entry {
      std::string_view name;
      lua_Integer slot;
    };
    std::vector<Entry> entries;
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      lua_pop(L_, 1);
      lua_pushvalue(L_, -1);
      const char* name = nullptr;
      size_t length = 0;
      if (!KeyName(&name, &length)) {
        lua_settop(L_, names - 1);
        return false;
      }
      const lua_Integer slot = static_cast<lua_Integer>(entries.size()) + 1;
      entries.push_back({std::string_view(name, length), slot});
      lua_rawseti(L_, names, slot);
      lua_pushvalue(L_, -1);
      lua_rawseti(L_, keys, slot);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    bool ok = w_.StartObject();
    for (const Entry& e : entries) {
      if (!ok) break;
      lua_rawgeti(L_, keys, e.slot);
      lua_rawget(L_, index);
      ok = Key(e.name.data(), e.name.size()) && Value(lua_gettop(L_), depth + 1);
      lua_pop(L_, 1);
    }
    lua_settop(L_, names - 1);
    return ok && w_.EndObject();
  }

  lua_State* L_;
  WriterT& w_;
  const EncodeOptions& options_;
  std::vector<const void*> path_;  // tables being encoded, outermost first
  std::string error_;
};

bool BoolOption(lua_State* L, int options, const char* name) {
  lua_getfield(L, options, name);
  const bool value = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return value;
}

EncodeOptions ReadOptions(lua_State* L, int index) {
  EncodeOptions options;
  if (lua_isnoneornil(L, index)) return options;
  luaL_checktype(L, index, LUA_TTABLE);
  options.pretty = BoolOption(L, index, "pretty");
  options.sortKeys = BoolOption(L, index, "sort_keys");
  options.emptyTableAsArray = BoolOption(L, index, "empty_table_as_array");
  return options;
}

template <typename WriterT>
bool EncodeWith(lua_State* L, int index, const EncodeOptions& options, WriterT& writer, std::string* error) {
  Encoder<WriterT> encoder(L, writer, options);
  const int top = lua_gettop(L);
  const bool ok = encoder.Value(index, 0);
  lua_settop(L, top);
  if (!ok) *error = encoder.error().empty() ? "cannot encode value" : encoder.error();
  return ok;
}

// Encodes the value at `index` into `out`; false with `error` set on failure.
bool EncodeValue(lua_State* L, int index, const EncodeOptions& options, rapidjson::StringBuffer* out, std::string* error) {
  if (options.pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(*out);
    return EncodeWith(L, index, options, writer, error);
  }
  rapidjson::Writer<rapidjson::StringBuffer> writer(*out);
  return EncodeWith(L, index, options, writer, error);
}

// ---------------------------------------------------------------------------------------------
// Lua functions

// rapidjson.encode(value [, options]) -> text; raises on values JSON cannot hold.
int Encode(lua_State* L) {
  luaL_checkany(L, 1);
  const EncodeOptions options = ReadOptions(L, 2);
  std::string error;
  {
    rapidjson::StringBuffer buffer;
    if (EncodeValue(L, 1, options, &buffer, &error)) {
      lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
      return 1;
    }
  }
  lua_pushstring(L, error.c_str());
  error.clear();
  error.shrink_to_fit();
  return lua_error(L);
}

// rapidjson.decode(text) -> value, or nil and a message for malformed text.
int Decode(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  return DecodeText(L, text, length);
}

bool ReadFile(const char* path, std::string* contents, std::string* error) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    *error = std::string(path) + ": " + std::strerror(errno);
    return false;
  }
  char chunk[16384];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) contents->append(chunk, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) *error = std::string(path) + ": read error";
  return !failed;
}

// rapidjson.load(path) -> value, or nil and a message.
int Load(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  std::string contents;
  std::string error;
  if (!ReadFile(path, &contents, &error)) {
    lua_pushnil(L);
    lua_pushstring(L, error.c_str());
    return 2;
  }
  return DecodeText(L, contents.data(), contents.size());
}

// Writes through a temporary file and a rename, so a failed dump leaves the old file whole.
bool WriteFile(const std::string& path, const char* data, size_t size, std::string* error) {
  const std::string temp = path + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    *error = temp + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(data, 1, size, f) == size;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    *error = temp + ": write error";
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// rapidjson.dump(value, path [, options]) -> true, or nil and a message for file errors;
// raises, like encode, on values JSON cannot hold.
int Dump(lua_State* L) {
  luaL_checkany(L, 1);
  const std::string path = luaL_checkstring(L, 2);
  const EncodeOptions options = ReadOptions(L, 3);
  std::string error;
  bool encoded = false;
  {
    rapidjson::StringBuffer buffer;
    encoded = EncodeValue(L, 1, options, &buffer, &error);
    if (encoded && WriteFile(path, buffer.GetString(), buffer.GetSize(), &error)) {
      lua_pushboolean(L, 1);
      return 1;
    }
  }
  if (!encoded) {
    lua_pushstring(L, error.c_str());
    return lua_error(L);
  }
  lua_pushnil(L);
  lua_pushstring(L, error.c_str());
  return 2;
}

int Mark(lua_State* L, int metatable) {
  if (lua_isnoneornil(L, 1)) {
    lua_settop(L, 0);
    lua_newtable(L);
  } else {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(metatable));
  lua_setmetatable(L, 1);
  return 1;
}

// rapidjson.object([t]) / rapidjson.array([t]) -> t (or a new table), marked as that kind.
int MarkObject(lua_State* L) { return Mark(L, kObjectMetatable); }
int MarkArray(lua_State* L) { return Mark(L, kArrayMetatable); }

void PushMarkerMetatable(lua_State* L, const char* kind) {
  lua_createtable(L, 0, 1);
  lua_pushstring(L, kind);
  lua_setfield(L, -2, "__jsontype");
}

}  // namespace

int luaopen_rapidjson(lua_State* L) {
  static const luaL_Reg functions[] = {
      {"encode", Encode}, {"decode", Decode},     {"load", Load},         {"dump", Dump},
      {"object", MarkObject}, {"array", MarkArray}, {nullptr, nullptr},
  };
  lua_newtable(L);
  PushMarkerMetatable(L, "object");
  PushMarkerMetatable(L, "array");
  luaL_setfuncs(L, functions, kUpvalueCount);
  lua_pushlightuserdata(L, NullSentinel());
  lua_setfield(L, -2, "null");
  lua_pushliteral(L, "rapidjson");
  lua_setfield(L, -2, "_NAME");
  lua_pushliteral(L, RAPIDJSON_VERSION_STRING);
  lua_setfield(L, -2, "_VERSION");
  return 1;
}
