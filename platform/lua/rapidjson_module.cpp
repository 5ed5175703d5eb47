// The "rapidjson" Lua module: JSON text to Lua values and back, on the rapidjson library,
// with the API of the public Lua module of that name (docs/scripting.md lists where ours
// raises instead of losing data).
//
// Decoding runs rapidjson's SAX reader (iterative, so hostile nesting cannot overflow the C
// stack) and pushes each value straight onto the Lua stack; no DOM is built. Encoding walks
// the Lua value once and writes the text into one buffer (numbers through rapidjson's own
// integer and shortest-double conversions). Document, SchemaDocument and SchemaValidator
// wrap rapidjson's DOM, JSON pointer and schema classes.
#include "platform/lua/module_files.h"
#include "platform/lua/native_modules.h"
#include "platform/io/file_io.h"

#include <lauxlib.h>
#include <lua.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/internal/dtoa.h>
#include <rapidjson/internal/itoa.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/schema.h>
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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Deepest nesting of arrays and objects accepted by decode and produced by encode; the
// max_depth option can lower it.
constexpr int kMaxDepth = 1000;

// Upvalues shared by every function of the module.
constexpr int kObjectMetatable = 1;
constexpr int kArrayMetatable = 2;
constexpr int kUpvalueCount = 2;

constexpr const char* kDocumentMetatable = "rapidjson.Document";
constexpr const char* kSchemaMetatable = "rapidjson.SchemaDocument";
constexpr const char* kValidatorMetatable = "rapidjson.SchemaValidator";

// `rapidjson.null` is this function, as in the public module.
int NullFunction(lua_State* L) {
  lua_pushcfunction(L, NullFunction);
  return 1;
}
bool IsNull(lua_State* L, int index) { return lua_tocfunction(L, index) == NullFunction; }

// Numbers come to the handlers as text and are converted by ConvertNumber.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// `text` is a number the reader has already checked against the JSON grammar. Integer
// literals that fit are integers; everything else is the correctly rounded double.
// (rapidjson 1.1's own full-precision conversion has undefined behaviour on inputs such as
// "0e48", and its fast one can be off by an ulp, so neither is used.) False for overflow.
bool ConvertNumber(const char* text, size_t length, bool* integral, int64_t* i, double* d) {
  const char* end = text + length;
  *integral = true;
  for (const char* p = text; p != end; ++p) {
    if (*p == '.' || *p == 'e' || *p == 'E') {
      *integral = false;
      break;
    }
  }
  if (*integral) {
    const auto [ptr, ec] = std::from_chars(text, end, *i);
    if (ec == std::errc() && ptr == end) return true;
    *integral = false;
  }
  const auto [ptr, ec] = std::from_chars(text, end, *d);
  if (ec == std::errc() && ptr == end) return true;
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as the nearest representable value (zero or a subnormal), as strtod
    // does; overflow is refused.
    const std::string copy(text, length);
    *d = strtod_l(copy.c_str(), nullptr, CLocale());
    if (std::isfinite(*d)) return true;
  }
  return false;
}

// A "\u" escape of a lone UTF-16 surrogate reaches the handler as the three bytes ED A0..BF
// xx (rapidjson 1.1 lets a lone low surrogate through). Any other bytes pass as they are.
bool HasSurrogate(const char* s, size_t n) {
  const char* end = s + n;
  for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, '\xed', static_cast<size_t>(end - p))));) {
    if (end - p >= 2 && (static_cast<unsigned char>(p[1]) & 0xE0) == 0xA0) return true;
    ++p;
  }
  return false;
}

enum class Failure { None, TooDeep, Surrogate, NumberTooBig };

std::string FailureText(Failure f, int maxDepth, rapidjson::ParseResult r) {
  char text[160];
  const int offset = static_cast<int>(r.Offset());
  switch (f) {
    case Failure::TooDeep: std::snprintf(text, sizeof text, "nesting deeper than %d levels at offset %d", maxDepth, offset); break;
    case Failure::Surrogate:
      std::snprintf(text, sizeof text, "string holds a lone UTF-16 surrogate (bad \\u escape) at offset %d", offset);
      break;
    case Failure::NumberTooBig:
      std::snprintf(text, sizeof text, "%s at offset %d", rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig), offset);
      break;
    case Failure::None: std::snprintf(text, sizeof text, "%s at offset %d", rapidjson::GetParseError_En(r.Code()), offset); break;
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// Decoding

// SAX handler that builds the value on the Lua stack. Every open container sits on the stack
// (an object also has its pending key above it); a finished value is stored into its parent.
class LuaBuilder {
 public:
  LuaBuilder(lua_State* L, int maxDepth) : L_(L), maxDepth_(maxDepth) { frames_.reserve(16); }

  bool Null() {
    lua_pushcfunction(L_, NullFunction);
    return Stored();
  }
  bool Bool(bool b) {
    lua_pushboolean(L_, b);
    return Stored();
  }
  bool Int(int i) { return Integer(i); }
  bool Uint(unsigned u) { return Integer(u); }
  bool Int64(int64_t i) { return Integer(i); }
  bool Uint64(uint64_t u) {
    if (u <= static_cast<uint64_t>(INT64_MAX)) return Integer(static_cast<lua_Integer>(u));
    return Number(static_cast<double>(u));
  }
  bool Double(double d) { return Number(d); }

  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    bool integral = false;
    int64_t i = 0;
    double d = 0;
    if (!ConvertNumber(text, length, &integral, &i, &d)) {
      failure_ = Failure::NumberTooBig;
      return false;
    }
    return integral ? Integer(i) : Number(d);
  }

  bool String(const char* s, rapidjson::SizeType length, bool) {
    if (HasSurrogate(s, length)) return Fail(Failure::Surrogate);
    lua_pushlstring(L_, s, length);
    return Stored();
  }
  bool Key(const char* s, rapidjson::SizeType length, bool) {
    if (HasSurrogate(s, length)) return Fail(Failure::Surrogate);
    lua_pushlstring(L_, s, length);
    return true;
  }
  bool StartObject() { return Open(false); }
  bool EndObject(rapidjson::SizeType members) { return Close(kObjectMetatable, members); }
  bool StartArray() { return Open(true); }
  bool EndArray(rapidjson::SizeType elements) { return Close(kArrayMetatable, elements); }

  Failure failure() const { return failure_; }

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

  bool Fail(Failure f) {
    failure_ = f;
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

  bool Open(bool array) {
    const size_t depth = frames_.size();
    if (depth >= static_cast<size_t>(maxDepth_)) return Fail(Failure::TooDeep);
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
  int maxDepth_;
  std::vector<Frame> frames_;
  std::vector<SizeHint> sizeHints_;
  Failure failure_ = Failure::None;
};

// Decodes `text` and leaves one value on the stack (1), or nil and a message (2).
int DecodeText(lua_State* L, const char* text, size_t length, int maxDepth) {
  const int base = lua_gettop(L);
  LuaBuilder builder(L, maxDepth);
  rapidjson::Reader reader;
  rapidjson::MemoryStream stream(text, length);
  const rapidjson::ParseResult ok = reader.Parse<kParseFlags>(stream, builder);
  if (ok) return 1;
  lua_settop(L, base);
  lua_pushnil(L);
  const std::string message = FailureText(builder.failure(), maxDepth, ok);
  lua_pushlstring(L, message.data(), message.size());
  return 2;
}

// ---------------------------------------------------------------------------------------------
// Encoding

struct EncodeOptions {
  bool pretty = false;
  bool sortKeys = false;
  bool emptyTableAsArray = false;
  int maxDepth = kMaxDepth;
};

// The output text, grown by doubling; `size` is what is used.
class Text {
 public:
  Text() { s_.resize(4096); }
  [[gnu::always_inline]] char* Reserve(size_t n) {
    if (s_.size() - size_ < n) [[unlikely]] Grow(n);
    return s_.data() + size_;
  }
  [[gnu::noinline]] void Grow(size_t n) { s_.resize(std::max(s_.size() * 2, size_ + n)); }
  void Commit(char* end) { size_ = static_cast<size_t>(end - s_.data()); }
  [[gnu::always_inline]] void Put(char c) {
    *Reserve(1) = c;
    ++size_;
  }
  [[gnu::always_inline]] void Append(const char* p, size_t n) {
    std::memcpy(Reserve(n), p, n);
    size_ += n;
  }
  size_t size() const { return size_; }
  void Truncate(size_t n) { size_ = n; }
  const char* data() const { return s_.data(); }

 private:
  std::string s_;
  size_t size_ = 0;
};

// Walks a Lua value and writes its JSON. On failure `error` says why; the caller raises it
// once the output buffer is gone.
template <bool kPretty>
class Encoder {
 public:
  Encoder(lua_State* L, Text& out, const EncodeOptions& options) : L_(L), out_(out), options_(options) {}

  bool Value(int index, int depth) {
    switch (lua_type(L_, index)) {
      case LUA_TNIL:
        out_.Append("null", 4);
        return true;
      case LUA_TBOOLEAN:
        if (lua_toboolean(L_, index)) {
          out_.Append("true", 4);
        } else {
          out_.Append("false", 5);
        }
        return true;
      case LUA_TNUMBER:
        return Number(index);
      case LUA_TSTRING: {
        size_t length = 0;
        const char* s = lua_tolstring(L_, index, &length);
        CachedString(s, length, false);
        return true;
      }
      case LUA_TTABLE:
        return Table(lua_absindex(L_, index), depth);
      case LUA_TFUNCTION:
        if (IsNull(L_, index)) {
          out_.Append("null", 4);
          return true;
        }
        [[fallthrough]];
      default:
        return Fail(std::string("cannot encode a value of type ") + luaL_typename(L_, index));
    }
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  void Integer(int64_t v) {
    char* p = out_.Reserve(24);
    out_.Commit(rapidjson::internal::i64toa(v, p));
  }

  bool Number(int index) {
    // Integers, and floats with a whole value (10/2 is written 5), in one call.
    int whole = 0;
    const lua_Integer i = lua_tointegerx(L_, index, &whole);
    if (whole) {
      Integer(static_cast<int64_t>(i));
      return true;
    }
    const double d = lua_tonumber(L_, index);
    if (!std::isfinite(d)) return Fail("cannot encode NaN or infinity");
    // A float with a whole value is written as an integer (10/2 gives 5).
    if (d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
      Integer(static_cast<int64_t>(d));
      return true;
    }
    char* p = out_.Reserve(32);
    out_.Commit(rapidjson::internal::dtoa(d, p));
    return true;
  }

  // Escapes as rapidjson's writer does: quote, backslash and control characters; every
  // other byte (UTF-8 or not) is written as it is.
  void String(const char* s, size_t n) {
    static const char kHex[] = "0123456789ABCDEF";
    // 0: as is; 'u': \u00XX; else the escape letter.
    static const char kEscape[256] = {
        'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'b', 't', 'n', 'u', 'f', 'r', 'u', 'u',
        'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u',
        0,   0,   '"', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   '\\',
    };
    char* p = out_.Reserve(n * 6 + 2);
    *p++ = '"';
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    for (size_t i = 0; i < n; ++i) {
      const unsigned char c = u[i];
      const char e = kEscape[c];
      if (!e) {
        *p++ = static_cast<char>(c);
      } else if (e == 'u') {
        *p++ = '\\';
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = kHex[c >> 4];
        *p++ = kHex[c & 15];
      } else {
        *p++ = '\\';
        *p++ = e;
      }
    }
    *p++ = '"';
    out_.Commit(p);
  }

  // Documents repeat their keys and many of their strings: the escaped text of a string
  // seen before (the same Lua string, which stays alive while the value is encoded) is
  // copied instead of escaped again. A key's entry holds its ':' as well.
  struct CacheEntry {
    const char* string = nullptr;
    bool key = false;
    uint8_t size = 0;
    char text[62];
  };
  static constexpr size_t kCacheSize = 512;
  static constexpr size_t kCacheable = 24;

  void CachedString(const char* s, size_t n, bool key) {
    if (n > kCacheable) {
      String(s, n);
      if (key) KeyEnd();
      return;
    }
    if (!cache_) cache_ = std::make_unique<CacheEntry[]>(kCacheSize);
    CacheEntry& e = cache_[(reinterpret_cast<uintptr_t>(s) >> 4) & (kCacheSize - 1)];
    if (e.string == s && e.key == key) {
      out_.Append(e.text, e.size);
      return;
    }
    const size_t start = out_.size();
    String(s, n);
    if (key) KeyEnd();
    const size_t written = out_.size() - start;
    if (written <= sizeof e.text) {
      e.string = s;
      e.key = key;
      e.size = static_cast<uint8_t>(written);
      std::memcpy(e.text, out_.data() + start, written);
    }
  }

  void KeyEnd() {
    if (kPretty) {
      out_.Append(": ", 2);
    } else {
      out_.Put(':');
    }
  }

  void Newline(int depth) {
    char* p = out_.Reserve(static_cast<size_t>(depth) * 4 + 1);
    *p++ = '\n';
    std::memset(p, ' ', static_cast<size_t>(depth) * 4);
    out_.Commit(p + depth * 4);
  }

  // Before the element `i` (0-based) of a container at `depth`.
  void Separator(lua_Integer i, int depth) {
    if (i > 0) out_.Put(',');
    if (kPretty) Newline(depth + 1);
  }

  void CloseContainer(char c, bool empty, int depth) {
    if (kPretty && !empty) Newline(depth);
    out_.Put(c);
  }

  enum class Kind { Unmarked, Array, Object };
  static constexpr int kUntrackedLevels = 8;

  Kind Marker(int index) {
    if (!lua_getmetatable(L_, index)) return Kind::Unmarked;
    Kind kind = Kind::Unmarked;
    if (!arrayMarker_) {
      arrayMarker_ = lua_topointer(L_, lua_upvalueindex(kArrayMetatable));
      objectMarker_ = lua_topointer(L_, lua_upvalueindex(kObjectMetatable));
    }
    const void* mt = lua_topointer(L_, -1);
    if (mt == arrayMarker_) {
      kind = Kind::Array;
    } else if (mt == objectMarker_) {
      kind = Kind::Object;
    } else {
      lua_pushliteral(L_, "__jsontype");
      lua_rawget(L_, -2);
      if (lua_type(L_, -1) == LUA_TSTRING) {
        const std::string_view type = lua_tostring(L_, -1);
        if (type == "array") kind = Kind::Array;
        if (type == "object") kind = Kind::Object;
      }
      lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
    return kind;
  }

  bool Table(int index, int depth) {
    // A table that contains itself nests without end: the tables on the path are only
    // recorded past the first levels, where any cycle repeats before the depth limit.
    const bool deep = depth >= kUntrackedLevels;
    if (deep) {
      const void* self = lua_topointer(L_, index);
      if (std::find(path_.begin(), path_.end(), self) != path_.end()) return Fail("cannot encode a table that contains itself");
      path_.push_back(self);
    }
    if (depth >= options_.maxDepth) {
      if (deep) path_.pop_back();
      return Fail("nesting deeper than " + std::to_string(options_.maxDepth) + " levels");
    }
    // Per level at most: the names and keys tables of sort_keys, a key, its value, a copy;
    // Lua leaves room for a few levels at a time.
    if (depth % 2 == 0 && !lua_checkstack(L_, 12)) return Fail("out of Lua stack while encoding");
    bool ok;
    switch (Marker(index)) {
      case Kind::Array: ok = MarkedArray(index, depth); break;
      case Kind::Object: ok = Object(index, depth); break;
      default: ok = Unmarked(index, depth); break;
    }
    if (deep) path_.pop_back();
    return ok;
  }

  bool MarkedArray(int index, int depth) {
    const auto n = static_cast<lua_Integer>(lua_rawlen(L_, index));
    out_.Put('[');
    for (lua_Integer i = 1; i <= n; ++i) {
      Separator(i - 1, depth);
      lua_rawgeti(L_, index, i);
      const bool ok = Value(-1, depth + 1);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    CloseContainer(']', n == 0, depth);
    return true;
  }

  // An unmarked table is an array when its keys are exactly 1..n (n > 0), else an object.
  // Written as an array while the keys come as 1, 2, 3...; if another key turns up, the
  // text so far is dropped and the table written as an object.
  bool Unmarked(int index, int depth) {
    const size_t start = out_.size();
    lua_pushnil(L_);
    if (!lua_next(L_, index)) {
      if (options_.emptyTableAsArray) {
        out_.Append("[]", 2);
      } else {
        out_.Append("{}", 2);
      }
      return true;
    }
    if (!lua_isinteger(L_, -2) || lua_tointeger(L_, -2) != 1) {
      lua_pop(L_, 2);
      return Object(index, depth);
    }
    out_.Put('[');
    lua_Integer i = 0;
    do {
      if (!lua_isinteger(L_, -2) || lua_tointeger(L_, -2) != i + 1) {
        lua_pop(L_, 2);
        out_.Truncate(start);
        return Object(index, depth);
      }
      Separator(i, depth);
      ++i;
      const bool ok = Value(-1, depth + 1);
      lua_pop(L_, 1);
      if (!ok) {
        lua_pop(L_, 1);
        return false;
      }
    } while (lua_next(L_, index));
    CloseContainer(']', false, depth);
    return true;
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

  void Key(const char* name, size_t length) {
    String(name, length);
    KeyEnd();
  }

  bool Object(int index, int depth) {
    if (options_.sortKeys) return SortedObject(index, depth);
    out_.Put('{');
    lua_Integer i = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      Separator(i++, depth);
      const char* name = nullptr;
      size_t length = 0;
      bool ok;
      if (lua_type(L_, -2) == LUA_TSTRING) {
        name = lua_tolstring(L_, -2, &length);
        CachedString(name, length, true);
        ok = Value(-1, depth + 1);
        lua_pop(L_, 1);
      } else {
        // Name a copy of the key: converting the key itself would break lua_next.
        lua_pushvalue(L_, -2);
        ok = KeyName(&name, &length);
        if (ok) Key(name, length);
        ok = ok && Value(-2, depth + 1);
        lua_pop(L_, 2);
      }
      if (!ok) {
        lua_pop(L_, 1);
        return false;
      }
    }
    CloseContainer('}', i == 0, depth);
    return true;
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
    out_.Put('{');
    bool ok = true;
    lua_Integer i = 0;
    for (const Entry& e : entries) {
      Separator(i++, depth);
      lua_rawgeti(L_, keys, e.slot);
      lua_rawget(L_, index);
      Key(e.name.data(), e.name.size());
      ok = Value(-1, depth + 1);
      lua_pop(L_, 1);
      if (!ok) break;
    }
    lua_settop(L_, names - 1);
    if (!ok) return false;
    CloseContainer('}', entries.empty(), depth);
    return true;
  }

  lua_State* L_;
  Text& out_;
  const EncodeOptions& options_;
  std::vector<const void*> path_;  // tables being encoded past kUntrackedLevels, outermost first
  std::string error_;
  std::unique_ptr<CacheEntry[]> cache_;
  const void* arrayMarker_ = nullptr;
  const void* objectMarker_ = nullptr;
};

bool BoolOption(lua_State* L, int options, const char* name) {
  lua_getfield(L, options, name);
  const bool value = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return value;
}

int DepthOption(lua_State* L, int options) {
  lua_getfield(L, options, "max_depth");
  int depth = kMaxDepth;
  if (!lua_isnil(L, -1)) {
    const lua_Integer n = luaL_checkinteger(L, -1);
    if (n < 1) luaL_error(L, "max_depth must be at least 1");
    // Deeper than our own limit is our own limit: it bounds the C stack.
    depth = static_cast<int>(std::min<lua_Integer>(n, kMaxDepth));
  }
  lua_pop(L, 1);
  return depth;
}

EncodeOptions ReadOptions(lua_State* L, int index) {
  EncodeOptions options;
  if (lua_isnoneornil(L, index)) return options;
  luaL_checktype(L, index, LUA_TTABLE);
  options.pretty = BoolOption(L, index, "pretty");
  options.sortKeys = BoolOption(L, index, "sort_keys");
  options.emptyTableAsArray = BoolOption(L, index, "empty_table_as_array");
  options.maxDepth = DepthOption(L, index);
  return options;
}

// Encodes the value at `index` into `out`; false with `error` set on failure.
bool EncodeValue(lua_State* L, int index, const EncodeOptions& options, Text* out, std::string* error) {
  const int top = lua_gettop(L);
  bool ok;
  if (options.pretty) {
    Encoder<true> encoder(L, *out, options);
    ok = encoder.Value(index, 0);
    if (!ok) *error = encoder.error();
  } else {
    Encoder<false> encoder(L, *out, options);
    ok = encoder.Value(index, 0);
    if (!ok) *error = encoder.error();
  }
  lua_settop(L, top);
  if (!ok && error->empty()) *error = "cannot encode value";
  return ok;
}

// Pushes the JSON text of the value at `index`, or raises.
void PushEncoded(lua_State* L, int index, const EncodeOptions& options) {
  std::string error;
  {
    Text text;
    if (EncodeValue(L, index, options, &text, &error)) {
      lua_pushlstring(L, text.data(), text.size());
      return;
    }
  }
  lua_pushstring(L, error.c_str());
  error.clear();
  error.shrink_to_fit();
  lua_error(L);
}

// ---------------------------------------------------------------------------------------------
// Lua functions

// rapidjson.encode(value [, options]) -> text; raises on values JSON cannot hold.
int Encode(lua_State* L) {
  luaL_checkany(L, 1);
  const EncodeOptions options = ReadOptions(L, 2);
  PushEncoded(L, 1, options);
  return 1;
}

// rapidjson.decode(text [, options]) -> value, or nil and a message for malformed text.
int Decode(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  const int maxDepth = lua_isnoneornil(L, 2) ? kMaxDepth : (luaL_checktype(L, 2, LUA_TTABLE), DepthOption(L, 2));
  lua_settop(L, 1);
  return DecodeText(L, text, length, maxDepth);
}


// rapidjson.load(path [, options]) -> value, or nil and a message for malformed text;
// raises when the file cannot be read. A UTF-8 byte-order mark is skipped.
int Load(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  const int maxDepth = lua_isnoneornil(L, 2) ? kMaxDepth : (luaL_checktype(L, 2, LUA_TTABLE), DepthOption(L, 2));
  lua_settop(L, 1);
  std::string contents;
  std::string error;
  if (!fv::platform::ReadModuleFile(path, &contents, &error)) {
    lua_pushstring(L, error.c_str());
    return lua_error(L);
  }
  size_t skip = contents.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  return DecodeText(L, contents.data() + skip, contents.size() - skip, maxDepth);
}

// A failed dump leaves the old file whole; a missing folder is an error, as for any write.
bool WriteFile(const std::string& path, const char* data, size_t size, std::string* error) {
  const fv::platform::AtomicWriteResult written = fv::platform::WriteFileAtomically(
      path, std::string_view(data, size), fv::platform::AtomicWriteOptions{.createFolders = false});
  if (!written) *error = path + ": " + written.error;
  return written.ok;
}

// rapidjson.dump(value, path [, options]) -> true, or false and a message for file errors;
// raises, like encode, on values JSON cannot hold.
int Dump(lua_State* L) {
  luaL_checkany(L, 1);
  const std::string path = luaL_checkstring(L, 2);
  const EncodeOptions options = ReadOptions(L, 3);
  PushEncoded(L, 1, options);
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  std::string error;
  if (WriteFile(path, text, size, &error)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushboolean(L, 0);
  lua_pushstring(L, error.c_str());
  return 2;
}

// rapidjson.object([t]) / rapidjson.array([t]) -> t (or a new table), marked as that kind.
// A table that has a metatable keeps it; only its __jsontype field is set.
int Mark(lua_State* L, int metatable, const char* kind) {
  if (lua_isnoneornil(L, 1)) {
    lua_settop(L, 0);
    lua_newtable(L);
  } else {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
  }
  if (lua_getmetatable(L, 1) && !lua_rawequal(L, -1, lua_upvalueindex(kObjectMetatable)) &&
      !lua_rawequal(L, -1, lua_upvalueindex(kArrayMetatable))) {
    lua_pushstring(L, kind);
    lua_setfield(L, -2, "__jsontype");
    lua_settop(L, 1);
    return 1;
  }
  lua_settop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(metatable));
  lua_setmetatable(L, 1);
  return 1;
}

int MarkObject(lua_State* L) { return Mark(L, kObjectMetatable, "object"); }
int MarkArray(lua_State* L) { return Mark(L, kArrayMetatable, "array"); }

void PushMarkerMetatable(lua_State* L, const char* kind) {
  lua_createtable(L, 0, 1);
  lua_pushstring(L, kind);
  lua_setfield(L, -2, "__jsontype");
}

// ---------------------------------------------------------------------------------------------
// Document, SchemaDocument, SchemaValidator

// Forwards SAX events to a handler (a Document), converting numbers as decode does and
// bounding nesting; used to build documents from text.
template <typename Handler>
class Filter {
 public:
  explicit Filter(Handler& h) : h_(h) {}
  bool Null() { return h_.Null(); }
  bool Bool(bool b) { return h_.Bool(b); }
  bool Int(int i) { return h_.Int(i); }
  bool Uint(unsigned u) { return h_.Uint(u); }
  bool Int64(int64_t i) { return h_.Int64(i); }
  bool Uint64(uint64_t u) { return h_.Uint64(u); }
  bool Double(double d) { return h_.Double(d); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    bool integral = false;
    int64_t i = 0;
    double d = 0;
    if (!ConvertNumber(text, length, &integral, &i, &d)) {
      failure = Failure::NumberTooBig;
      return false;
    }
    return integral ? h_.Int64(i) : h_.Double(d);
  }
  bool String(const char* s, rapidjson::SizeType n, bool copy) {
    if (HasSurrogate(s, n)) {
      failure = Failure::Surrogate;
      return false;
    }
    return h_.String(s, n, copy);
  }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) {
    if (HasSurrogate(s, n)) {
      failure = Failure::Surrogate;
      return false;
    }
    return h_.Key(s, n, copy);
  }
  bool StartObject() { return Open() && h_.StartObject(); }
  bool EndObject(rapidjson::SizeType n) {
    --depth_;
    return h_.EndObject(n);
  }
  bool StartArray() { return Open() && h_.StartArray(); }
  bool EndArray(rapidjson::SizeType n) {
    --depth_;
    return h_.EndArray(n);
  }
  Failure failure = Failure::None;

 private:
  bool Open() {
    if (++depth_ > kMaxDepth) {
      failure = Failure::TooDeep;
      return false;
    }
    return true;
  }
  Handler& h_;
  int depth_ = 0;
};

// Parses `text` into `doc`; empty on success, else the message.
std::string ParseInto(rapidjson::Document* doc, const char* text, size_t length) {
  rapidjson::ParseResult result;
  Failure failure = Failure::None;
  rapidjson::Document parsed;
  bool ok = false;
  auto generator = [&](rapidjson::Document& handler) {
    Filter<rapidjson::Document> filter(handler);
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(text, length);
    result = reader.Parse<kParseFlags>(stream, filter);
    failure = filter.failure;
    ok = !result.IsError();
    return ok;
  };
  parsed.Populate(generator);
  if (!ok) return FailureText(failure, kMaxDepth, result);
  doc->Swap(parsed);
  return std::string();
}

struct LuaDocument {
  rapidjson::Document doc;
};

struct LuaSchema {
  rapidjson::Document source;  // kept for the schema's life
  std::unique_ptr<rapidjson::SchemaDocument> schema;
};

LuaDocument* CheckDocument(lua_State* L, int index) {
  return static_cast<LuaDocument*>(luaL_checkudata(L, index, kDocumentMetatable));
}

// Makes `doc` from the value at `index`: a Document (copied), a JSON string (when
// `stringIsText`), or a Lua value (through encode). Raises for malformed text or
// unencodable values.
void DocumentFrom(lua_State* L, int index, rapidjson::Document* doc, bool stringIsText = true) {
  if (auto* other = static_cast<LuaDocument*>(luaL_testudata(L, index, kDocumentMetatable))) {
    doc->CopyFrom(other->doc, doc->GetAllocator());
    return;
  }
  size_t n = 0;
  const char* text = nullptr;
  if (stringIsText && lua_type(L, index) == LUA_TSTRING) {
    text = lua_tolstring(L, index, &n);
  } else {
    PushEncoded(L, index, EncodeOptions{});
    lua_replace(L, index);
    text = lua_tolstring(L, index, &n);
  }
  const std::string error = ParseInto(doc, text, n);
  if (!error.empty()) luaL_error(L, "rapidjson: %s", error.c_str());
}

// Pushes the Lua value of a DOM value.
void PushValue(lua_State* L, const rapidjson::Value& v) {
  LuaBuilder builder(L, kMaxDepth);
  if (!v.Accept(builder)) luaL_error(L, "rapidjson: value nested deeper than %d levels", kMaxDepth);
}

rapidjson::Pointer CheckPointer(lua_State* L, int index) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, index, &n);
  rapidjson::Pointer pointer(s, n);
  if (!pointer.IsValid()) luaL_error(L, "rapidjson: invalid JSON pointer '%s' (at offset %d)", s, static_cast<int>(pointer.GetParseErrorOffset()));
  if (pointer.GetTokenCount() > static_cast<size_t>(kMaxDepth)) luaL_error(L, "rapidjson: JSON pointer deeper than %d levels", kMaxDepth);
  return pointer;
}

// rapidjson.Document([t | s]) -> a document (null when empty).
int NewDocument(lua_State* L) {
  const bool from = !lua_isnoneornil(L, 1);
  void* memory = lua_newuserdatauv(L, sizeof(LuaDocument), 0);
  auto* d = new (memory) LuaDocument();
  luaL_setmetatable(L, kDocumentMetatable);
  if (from) DocumentFrom(L, 1, &d->doc);
  return 1;
}

int DocumentGc(lua_State* L) {
  CheckDocument(L, 1)->~LuaDocument();
  return 0;
}

// doc:parse(s) -> true, or false and a message (the document is unchanged then).
int DocumentParse(lua_State* L) {
  LuaDocument* d = CheckDocument(L, 1);
  size_t n = 0;
  const char* text = luaL_checklstring(L, 2, &n);
  const std::string error = ParseInto(&d->doc, text, n);
  if (!error.empty()) {
    lua_pushboolean(L, 0);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

// doc:get(pointer [, default]) -> the value there, or default (nil).
int DocumentGet(lua_State* L) {
  LuaDocument* d = CheckDocument(L, 1);
  const rapidjson::Pointer pointer = CheckPointer(L, 2);
  const rapidjson::Value* v = pointer.Get(d->doc);
  if (!v) {
    lua_settop(L, 3);
    return 1;
  }
  PushValue(L, *v);
  return 1;
}

// doc:set(pointer, value): makes the path as needed.
int DocumentSet(lua_State* L) {
  LuaDocument* d = CheckDocument(L, 1);
  const rapidjson::Pointer pointer = CheckPointer(L, 2);
  luaL_checkany(L, 3);
  rapidjson::Document value;
  DocumentFrom(L, 3, &value, false);
  rapidjson::Value copy(value, d->doc.GetAllocator());
  pointer.Set(d->doc, copy);
  return 0;
}

// doc:stringify([options]) -> the document's JSON text (options: pretty).
int DocumentStringify(lua_State* L) {
  LuaDocument* d = CheckDocument(L, 1);
  const bool pretty = lua_istable(L, 2) && BoolOption(L, 2, "pretty");
  rapidjson::StringBuffer buffer;
  bool ok;
  if (pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    ok = d->doc.Accept(writer);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    ok = d->doc.Accept(writer);
  }
  if (!ok) return luaL_error(L, "rapidjson: the document cannot be written (NaN or infinity)");
  lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
  return 1;
}

// rapidjson.SchemaDocument(doc | t | s) -> a compiled JSON schema.
int NewSchema(lua_State* L) {
  luaL_checkany(L, 1);
  void* memory = lua_newuserdatauv(L, sizeof(LuaSchema), 0);
  auto* s = new (memory) LuaSchema();
  luaL_setmetatable(L, kSchemaMetatable);
  DocumentFrom(L, 1, &s->source);
  s->schema = std::make_unique<rapidjson::SchemaDocument>(s->source);
  return 1;
}

int SchemaGc(lua_State* L) {
  static_cast<LuaSchema*>(luaL_checkudata(L, 1, kSchemaMetatable))->~LuaSchema();
  return 0;
}

// rapidjson.SchemaValidator(sd) -> a validator (it keeps sd alive).
int NewValidator(lua_State* L) {
  luaL_checkudata(L, 1, kSchemaMetatable);
  lua_newuserdatauv(L, 1, 1);
  luaL_setmetatable(L, kValidatorMetatable);
  lua_pushvalue(L, 1);
  lua_setiuservalue(L, -2, 1);
  return 1;
}

// validator:validate(d) -> true, or false and what failed (d: a Document, table or text).
int Validate(lua_State* L) {
  luaL_checkudata(L, 1, kValidatorMetatable);
  luaL_checkany(L, 2);
  lua_getiuservalue(L, 1, 1);
  auto* s = static_cast<LuaSchema*>(luaL_checkudata(L, -1, kSchemaMetatable));
  lua_pop(L, 1);
  rapidjson::Document own;
  const rapidjson::Document* doc = &own;
  if (auto* d = static_cast<LuaDocument*>(luaL_testudata(L, 2, kDocumentMetatable))) {
    doc = &d->doc;
  } else {
    DocumentFrom(L, 2, &own);
  }
  std::string message;
  {
    rapidjson::SchemaValidator validator(*s->schema);
    if (doc->Accept(validator)) {
      lua_pushboolean(L, 1);
      return 1;
    }
    rapidjson::StringBuffer schemaAt, documentAt;
    validator.GetInvalidSchemaPointer().StringifyUriFragment(schemaAt);
    validator.GetInvalidDocumentPointer().StringifyUriFragment(documentAt);
    message = std::string("invalid \"") + validator.GetInvalidSchemaKeyword() + "\" in document at '" +
              documentAt.GetString() + "' (schema at '" + schemaAt.GetString() + "')";
  }
  lua_pushboolean(L, 0);
  lua_pushlstring(L, message.data(), message.size());
  return 2;
}

// A class metatable whose methods share the module's upvalues (the two marker metatables,
// at `markers` and `markers` + 1).
void RegisterClass(lua_State* L, const char* name, const luaL_Reg* methods, lua_CFunction gc, int markers) {
  luaL_newmetatable(L, name);
  lua_newtable(L);
  lua_pushvalue(L, markers);
  lua_pushvalue(L, markers + 1);
  luaL_setfuncs(L, methods, kUpvalueCount);
  lua_setfield(L, -2, "__index");
  if (gc) {
    lua_pushcfunction(L, gc);
    lua_setfield(L, -2, "__gc");
  }
  lua_pop(L, 1);
}

}  // namespace

int luaopen_rapidjson(lua_State* L) {
  static const luaL_Reg documentMethods[] = {
      {"parse", DocumentParse}, {"get", DocumentGet}, {"set", DocumentSet}, {"stringify", DocumentStringify},
      {nullptr, nullptr},
  };
  static const luaL_Reg validatorMethods[] = {{"validate", Validate}, {nullptr, nullptr}};
  static const luaL_Reg noMethods[] = {{nullptr, nullptr}};
  static const luaL_Reg functions[] = {
      {"encode", Encode},
      {"decode", Decode},
      {"load", Load},
      {"dump", Dump},
      {"object", MarkObject},
      {"array", MarkArray},
      {"Document", NewDocument},
      {"SchemaDocument", NewSchema},
      {"SchemaValidator", NewValidator},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  const int module = lua_gettop(L);
  PushMarkerMetatable(L, "object");
  PushMarkerMetatable(L, "array");
  RegisterClass(L, kDocumentMetatable, documentMethods, DocumentGc, module + 1);
  RegisterClass(L, kSchemaMetatable, noMethods, SchemaGc, module + 1);
  RegisterClass(L, kValidatorMetatable, validatorMethods, nullptr, module + 1);
  luaL_setfuncs(L, functions, kUpvalueCount);
  lua_pushcfunction(L, NullFunction);
  lua_setfield(L, -2, "null");
  lua_pushliteral(L, "rapidjson");
  lua_setfield(L, -2, "_NAME");
  lua_pushliteral(L, RAPIDJSON_VERSION_STRING);
  lua_setfield(L, -2, "_VERSION");
  return 1;
}
