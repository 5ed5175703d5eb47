// The "pb" module's companions for the raw wire format, with the public modules' API:
// "pb.slice" (reading), "pb.buffer" (writing), "pb.conv" (integer conversions) and "pb.io"
// (binary file and standard stream access). Every read is bounded by its view: a value
// that runs past the end raises, it is never read past.
#include "platform/lua/native_modules.h"
#include "platform/lua/pb_wire.h"

#include <lauxlib.h>
#include <lua.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace fv::platform::pb {
namespace {

// Nesting of "(...)" that buffer.pack follows.
constexpr int kMaxPackDepth = 100;

// ---------------------------------------------------------------------------------------------
// Shared helpers

// Bytes of the arguments from..top concatenated (strings, slices, buffers).
std::string Concat(lua_State* L, int from) {
  // The bytes are copied because CheckBytes lends a pointer into the argument itself. With `from`
  // above the stack top the loop does not run and the result is empty.
  std::string all;
  for (int i = from; i <= lua_gettop(L); ++i) {
    size_t n = 0;
    const char* s = CheckBytes(L, i, &n);
    all.append(s, n);
  }
  return all;
}


// The metatable of a companion's userdata (methods, then the metamethods) and its module
// table (the same methods, plus "new" and "tostring").
int OpenWireClass(lua_State* L, const char* metatable, const luaL_Reg* methods, lua_CFunction gc,
                  lua_CFunction toString, lua_CFunction len, lua_CFunction create) {
  // luaL_newmetatable returns 0 when the name is already registered, so the metatable is filled
  // once per Lua state, while the module table below is made anew on each call. Either way the
  // metatable is left on the stack, which is why the pop comes after the branch.
  if (luaL_newmetatable(L, metatable)) {
    luaL_setfuncs(L, methods, 0);
    lua_pushcfunction(L, gc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, toString);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, len);
    lua_setfield(L, -2, "__len");
    // The metatable serves as its own __index, so `s:unpack(...)` finds the method there. "new"
    // goes only into the module table and cannot be reached through an object.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
  lua_newtable(L);
  luaL_setfuncs(L, methods, 0);
  lua_pushcfunction(L, create);
  lua_setfield(L, -2, "new");
  lua_pushcfunction(L, toString);
  lua_setfield(L, -2, "tostring");
  return 1;
}

// The 64 bits of an integer argument (a number with an integer value or a "#" string).
uint64_t CheckBits(lua_State* L, int index, bool* negative) {
  // Only strings starting with '#' are parsed here. Other strings fall through to lua_tointegerx,
  // which converts numeric text, so "12" is accepted like 12.
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    uint64_t bits = 0;
    if (n > 0 && s[0] == '#') {
      if (!ParseHashInteger(s, n, &bits, negative)) luaL_argerror(L, index, "malformed '#' integer string");
      return bits;
    }
  }
  // Floats with an integer value pass, so 3.0 gives 3, while 3.5 raises "no integer
  // representation". Text that does not convert gets the type error instead, since its Lua type is
  // not number.
  int ok = 0;
  const lua_Integer v = lua_tointegerx(L, index, &ok);
  if (!ok) {
    if (lua_type(L, index) == LUA_TNUMBER) luaL_argerror(L, index, "number has no integer representation");
    luaL_typeerror(L, index, "integer");
  }
  *negative = v < 0;
  // Negative values come back as their two's complement bits: -1 becomes 0xFFFFFFFFFFFFFFFF. The
  // caller needs `negative` to tell that from a large unsigned value.
  return static_cast<uint64_t>(v);
}

// Reads an integer through CheckBits and raises unless it lies in [min, max], both ends included.
// Callers can therefore narrow the result to 32 bits without losing anything.
int64_t CheckRange(lua_State* L, int index, int64_t min, int64_t max) {
  bool negative = false;
  const uint64_t bits = CheckBits(L, index, &negative);
  const auto v = static_cast<int64_t>(bits);
  // The first test catches '#' text above INT64_MAX. "#0xFFFFFFFFFFFFFFFF" turns into -1 when cast
  // to signed and would otherwise pass as an int32.
  if ((!negative && bits > static_cast<uint64_t>(INT64_MAX)) || v < min || v > max) {
    luaL_argerror(L, index, "number out of range");
  }
  return v;
}

// ---------------------------------------------------------------------------------------------
// "pb.slice"

Slice* CheckSlice(lua_State* L, int index) { return static_cast<Slice*>(luaL_checkudata(L, index, kSliceMetatable)); }

// Loads the slice from the arguments at `from` (bytes) and `from + 1`, `from + 2` (optional
// range), dropping every entered level. Without a bytes argument the slice becomes empty.
void ResetSlice(lua_State* L, Slice* s, int from) {
  s->saved.clear();
  if (lua_gettop(L) < from) {
    s->data.clear();
    s->view = {0, 0, 0};
    return;
  }
  size_t n = 0;
  const char* d = CheckBytes(L, from, &n);
  // The copy is taken before `data` is replaced because the source may be this same slice, as in
  // s:reset(s), where `d` points into the old storage.
  std::string copy(d, n);
  size_t i = 0, j = 0;
  Span(L, from + 1, copy.size(), &i, &j);
  s->data = std::move(copy);
  // The view starts at the chosen range, not at the start of the copy. For "abcdef" with range 3,
  // 5 it is {2, 2, 5}, and position 1 as scripts see it is the "c".
  s->view = {i, i, j};
}

int SliceNew(lua_State* L) {
  void* memory = lua_newuserdatauv(L, sizeof(Slice), 0);
  // Lua supplies raw memory, so the object is constructed in place. The metatable is attached only
  // afterwards, so __gc cannot run on an unconstructed Slice, and if ResetSlice raises the object
  // is still destroyed on collection.
  auto* s = new (memory) Slice();
  luaL_setmetatable(L, kSliceMetatable);
  // Moving the new userdata to index 1 shifts the script's arguments up by one, so the bytes are
  // at 2 and their range at 3 and 4, the same layout SliceReset has.
  lua_insert(L, 1);
  ResetSlice(L, s, 2);
  lua_settop(L, 1);
  return 1;
}

int SliceGc(lua_State* L) {
  // Only the destructor runs here, releasing the string and the vector. The memory block of the
  // userdata belongs to Lua, which frees it itself.
  CheckSlice(L, 1)->~Slice();
  return 0;
}

int SliceDelete(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  // The userdata stays a valid, empty slice that s:reset can fill again. The view has to be zeroed
  // together with the data, since every reader adds its offsets to data() without checking them
  // against the string's size.
  s->data.clear();
  s->data.shrink_to_fit();
  s->saved.clear();
  s->view = {0, 0, 0};
  return 0;
}

int SliceToString(lua_State* L) {
  // Shows the userdata's address as an identity, not its content; s:result() gives the bytes.
  lua_pushfstring(L, "pb.Slice: %p", lua_touserdata(L, 1));
  return 1;
}

int SliceLen(lua_State* L) {
  const Slice* s = CheckSlice(L, 1);
  // Counts the unread bytes of the current view, so #s shrinks as s:unpack advances.
  lua_pushinteger(L, static_cast<lua_Integer>(s->view.end - s->view.pos));
  return 1;
}

int SliceResult(lua_State* L) {
  const Slice* s = CheckSlice(L, 1);
  size_t i = 0, j = 0;
  // The range counts from the read position, unlike s:enter(i, j), which counts from the start of
  // the view. Nothing is consumed: calling this twice gives the same bytes.
  Span(L, 2, s->view.end - s->view.pos, &i, &j);
  lua_pushlstring(L, s->data.data() + s->view.pos + i, j - i);
  return 1;
}

int SliceReset(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  ResetSlice(L, s, 2);
  lua_settop(L, 1);
  return 1;
}

// s:level() -> the current level (1 outside any s:enter); s:level(n) -> position, start
// and end (1-based, end inclusive) of level n.
int SliceLevel(lua_State* L) {
  const Slice* s = CheckSlice(L, 1);
  const auto levels = static_cast<lua_Integer>(s->saved.size()) + 1;
  if (lua_isnoneornil(L, 2)) {
    lua_pushinteger(L, levels);
    return 1;
  }
  lua_Integer n = luaL_checkinteger(L, 2);
  // Negative levels count from the innermost: with three levels, -1 is level 3 and -3 is level 1.
  // A level outside the range returns no values instead of raising.
  if (n < 0) n = levels + n + 1;
  if (n < 1 || n > levels) return 0;
  // `saved` holds only the outer levels, so the current one has to come from `view`. With three
  // levels, level 1 is saved[0], level 2 is saved[1] and level 3 is `view`.
  const Slice::View& v = n == levels ? s->view : s->saved[static_cast<size_t>(n - 1)];
  lua_pushinteger(L, static_cast<lua_Integer>(v.pos + 1));
  lua_pushinteger(L, static_cast<lua_Integer>(v.start + 1));
  // An exclusive 0-based end equals an inclusive 1-based end, hence no + 1 here. A view {2, 2, 5}
  // reports 3, 3, 5.
  lua_pushinteger(L, static_cast<lua_Integer>(v.end));
  return 3;
}

// s:enter() reads a length-delimited value and enters it; s:enter(i [, j]) enters bytes
// i..j of the current view.
int SliceEnter(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  if (s->saved.size() >= 1000) return luaL_error(L, "pb.slice: views nested too deep");
  Slice::View inner{};
  // Changes are prepared in local copies and stored only once every check has passed, so a failed
  // enter leaves the slice as it was.
  Slice::View outer = s->view;
  if (lua_isnoneornil(L, 2)) {
    const auto* base = reinterpret_cast<const uint8_t*>(s->data.data());
    uint64_t length = 0;
    const uint8_t* q = ReadVarint(base + s->view.pos, base + s->view.end, &length);
    if (!q) return luaL_error(L, "pb.slice: truncated length at position %d", static_cast<int>(s->view.pos - s->view.start + 1));
    const auto at = static_cast<size_t>(q - base);
    // Comparing with the bytes left, rather than adding `length` to `at`, keeps a huge length from
    // wrapping around.
    if (length > s->view.end - at) {
      return luaL_error(L, "pb.slice: length past the end at position %d", static_cast<int>(s->view.pos - s->view.start + 1));
    }
    inner = {at, at, at + static_cast<size_t>(length)};
    // The outer view is saved with its read position already past the value, so s:leave()
    // continues with what follows. For bytes 03 61 62 63 08 read from offset 0, inner is {1, 1, 4}
    // and the outer position becomes 4.
    outer.pos = inner.end;
  } else {
    size_t i = 0, j = 0;
    // An explicit range does not consume anything: the outer read position is saved unchanged and
    // is restored by s:leave().
    Span(L, 2, s->view.end - s->view.start, &i, &j);
    inner = {s->view.start + i, s->view.start + i, s->view.start + j};
  }
  s->saved.push_back(outer);
  s->view = inner;
  lua_settop(L, 1);
  return 1;
}

// s:leave([n]) -> s, the level now.
int SliceLeave(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  lua_Integer n = luaL_optinteger(L, 2, 1);
  // A count larger than the nesting stops at the outermost view, and a count of zero or less
  // leaves nothing and just reports the level.
  while (n-- > 0 && !s->saved.empty()) {
    s->view = s->saved.back();
    s->saved.pop_back();
  }
  lua_settop(L, 1);
  lua_pushinteger(L, static_cast<lua_Integer>(s->saved.size()) + 1);
  return 2;
}

// Raises with a 1-based position relative to the current view. luaL_error does not return, but it
// is not declared that way, so the abort() satisfies [[noreturn]].
[[noreturn]] void Truncated(lua_State* L, const Slice* s, size_t at, const char* what) {
  luaL_error(L, "pb.slice: %s at position %d", what, static_cast<int>(at - s->view.start + 1));
  std::abort();
}

// s:unpack(fmt, ...) -> the values the format reads.
int SliceUnpack(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  size_t flen = 0;
  const char* fmt = luaL_checklstring(L, 2, &flen);
  int arg = 3;
  int results = 0;
  const auto* base = reinterpret_cast<const uint8_t*>(s->data.data());
  for (size_t k = 0; k < flen; ++k) {
    // Results pile up on the Lua stack for as long as the format runs, so room is requested on
    // each round; one format character pushes at most one value.
    luaL_checkstack(L, 2, "pb.slice");
    const char ch = fmt[k];
    // Both pointers are derived anew each round because the previous character may have moved the
    // read position.
    const uint8_t* p = base + s->view.pos;
    const uint8_t* end = base + s->view.end;
    uint64_t v = 0;
    uint32_t v32 = 0;
    const uint8_t* q = nullptr;
    switch (ch) {
      case 'v': case 'i': case 'j': case 'u': case 'I': case 'J': case 'U': case 'b':
        q = ReadVarint(p, end, &v);
        if (!q) Truncated(L, s, s->view.pos, "truncated or overlong varint");
        // These formats share the varint reading and differ only in how the 64 bits are presented.
        // 'i' keeps the low 32 bits as signed, so the ten-byte form of -1 reads as -1. The default
        // group pushes all 64 bits, so values from 2^63 up appear as negative Lua integers.
        switch (ch) {
          case 'i': lua_pushinteger(L, static_cast<int32_t>(v)); break;
          case 'j': lua_pushinteger(L, UnZigZag32(static_cast<uint32_t>(v))); break;
          case 'u': lua_pushinteger(L, static_cast<uint32_t>(v)); break;
          case 'J': lua_pushinteger(L, UnZigZag64(v)); break;
          case 'b': lua_pushboolean(L, v != 0); break;
          default: lua_pushinteger(L, static_cast<lua_Integer>(v)); break;
        }
        break;
      case 'd': case 'x': case 'y': case 'f':
        q = ReadFixed32(p, end, &v32);
        if (!q) Truncated(L, s, s->view.pos, "truncated fixed32");
        if (ch == 'y') {
          lua_pushinteger(L, static_cast<int32_t>(v32));
        } else if (ch == 'f') {
          float f;
          // The bits are copied rather than converted, so the pattern 0x3F800000 becomes 1.0.
          std::memcpy(&f, &v32, 4);
          lua_pushnumber(L, f);
        } else {
          lua_pushinteger(L, v32);
        }
        break;
      case 'q': case 'X': case 'Y': case 'F':
        q = ReadFixed64(p, end, &v);
        if (!q) Truncated(L, s, s->view.pos, "truncated fixed64");
        if (ch == 'F') {
          double d;
          std::memcpy(&d, &v, 8);
          lua_pushnumber(L, d);
        } else {
          lua_pushinteger(L, static_cast<lua_Integer>(v));
        }
        break;
      case 's':
        q = ReadVarint(p, end, &v);
        if (!q) Truncated(L, s, s->view.pos, "truncated length");
        // The length is checked against what remains after the length prefix itself, before it is
        // used as a size or added to `q`.
        if (v > static_cast<uint64_t>(end - q)) Truncated(L, s, s->view.pos, "length past the end");
        lua_pushlstring(L, reinterpret_cast<const char*>(q), static_cast<size_t>(v));
        q += v;
        break;
      case 'c': {
        const lua_Integer count = luaL_checkinteger(L, arg++);
        if (count < 0 || static_cast<uint64_t>(count) > static_cast<uint64_t>(end - p)) {
          Truncated(L, s, s->view.pos, "byte count past the end");
        }
        lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<size_t>(count));
        q = p + count;
        break;
      }
      case '@':
        lua_pushinteger(L, static_cast<lua_Integer>(s->view.pos - s->view.start + 1));
        // '@' yields a result without consuming bytes, so the read position is set back to where
        // it was.
        q = p;
        break;
      case '*':
      case '+': {
        const lua_Integer n = luaL_checkinteger(L, arg++);
        // '*' jumps to a 1-based position and '+' moves by a signed distance. At position 3, "+"
        // with -2 gives target 2 - 2 = 0, the first byte. The end of the view itself is a valid
        // target, leaving nothing to read.
        const lua_Integer target = ch == '*' ? n - 1 : static_cast<lua_Integer>(s->view.pos - s->view.start) + n;
        if (target < 0 || target > static_cast<lua_Integer>(s->view.end - s->view.start)) {
          return luaL_error(L, "pb.slice: position %d outside the view", static_cast<int>(target + 1));
        }
        s->view.pos = s->view.start + static_cast<size_t>(target);
        // Moves skip the code after the switch, which would count a result and set the position
        // from `q`, null in this case.
        continue;
      }
      case ' ':
        continue;
      default:
        return luaL_error(L, "pb.slice: unknown format character '%c'", ch);
    }
    // The position advances only after a value was read in full, so an error leaves it at the
    // first byte of the failing value, with earlier values consumed.
    s->view.pos = static_cast<size_t>(q - base);
    ++results;
  }
  return results;
}

int OpenSliceImpl(lua_State* L) {
  static const luaL_Reg methods[] = {
      {"delete", SliceDelete}, {"result", SliceResult}, {"reset", SliceReset}, {"level", SliceLevel},
      {"enter", SliceEnter},   {"leave", SliceLeave},   {"unpack", SliceUnpack}, {nullptr, nullptr},
  };
  return OpenWireClass(L, kSliceMetatable, methods, SliceGc, SliceToString, SliceLen, SliceNew);
}

// ---------------------------------------------------------------------------------------------
// "pb.buffer"

Buffer* CheckBuffer(lua_State* L, int index) { return static_cast<Buffer*>(luaL_checkudata(L, index, kBufferMetatable)); }

int BufferNew(lua_State* L) {
  // The arguments are joined before the userdata is pushed, because Concat reads up to the stack
  // top and would otherwise take the new buffer for an argument.
  const std::string initial = Concat(L, 1);
  void* memory = lua_newuserdatauv(L, sizeof(Buffer), 0);
  auto* b = new (memory) Buffer();
  luaL_setmetatable(L, kBufferMetatable);
  b->out.Bytes(initial.data(), initial.size());
  return 1;
}

int BufferGc(lua_State* L) {
  CheckBuffer(L, 1)->~Buffer();
  return 0;
}

int BufferToString(lua_State* L) {
  lua_pushfstring(L, "pb.Buffer: %p", lua_touserdata(L, 1));
  return 1;
}

int BufferLen(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(CheckBuffer(L, 1)->out.size()));
  return 1;
}

int BufferReset(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  // The new content is gathered before clearing since the arguments may include this buffer:
  // b:reset(b, "x") appends "x".
  const std::string content = Concat(L, 2);
  b->out.clear();
  b->out.Bytes(content.data(), content.size());
  lua_settop(L, 1);
  return 1;
}

int BufferDelete(lua_State* L) {
  // Only the used size drops to zero. The storage stays with the object until collection, and the
  // buffer can be written again.
  CheckBuffer(L, 1)->out.clear();
  return 0;
}

int BufferResult(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  size_t i = 0, j = 0;
  Span(L, 2, b->out.size(), &i, &j);
  lua_pushlstring(L, b->out.chars() + i, j - i);
  return 1;
}

int BufferToHex(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  size_t i = 0, j = 0;
  Span(L, 2, b->out.size(), &i, &j);
  PushHex(L, b->out.chars(), i, j);
  return 1;
}

// b:pack(fmt, ...) -> b. "(...)" writes what is inside as one length-delimited value;
// "#" takes an offset and inserts there the length of what follows it.
int BufferPack(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  size_t flen = 0;
  const char* fmt = luaL_checklstring(L, 2, &flen);
  int arg = 3;
  // Marks of the unclosed '(' as offsets, innermost last. Pointers would not do, because writing
  // can move the buffer's storage.
  std::vector<size_t> open;
  for (size_t k = 0; k < flen; ++k) {
    const char ch = fmt[k];
    bool negative = false;
    switch (ch) {
      case 'v': case 'U': case 'I': b->out.Varint(CheckBits(L, arg++, &negative)); break;
      // The signed value is widened to 64 bits before it is written, as protobuf requires for
      // int32: -1 takes ten bytes. 'j' uses ZigZag instead, where -1 becomes 1 and takes a single
      // byte.
      case 'i': b->out.Varint(static_cast<uint64_t>(CheckRange(L, arg++, INT32_MIN, INT32_MAX))); break;
      case 'u': b->out.Varint(static_cast<uint64_t>(CheckRange(L, arg++, 0, UINT32_MAX))); break;
      case 'j': b->out.Varint(ZigZag32(static_cast<int32_t>(CheckRange(L, arg++, INT32_MIN, INT32_MAX)))); break;
      case 'J': b->out.Varint(ZigZag64(static_cast<int64_t>(CheckBits(L, arg++, &negative)))); break;
      // Lua truth decides: false, nil and a missing argument write 0, everything else writes 1,
      // including the number 0.
      case 'b': b->out.Varint(lua_toboolean(L, arg++) ? 1 : 0); break;
      // Accepts both signed and unsigned spellings of 32 bits, so -1 and 4294967295 both write FF
      // FF FF FF. 'y' takes the signed range only.
      case 'd': case 'x': b->out.Fixed32(static_cast<uint32_t>(CheckRange(L, arg++, INT32_MIN, UINT32_MAX))); break;
      case 'y': b->out.Fixed32(static_cast<uint32_t>(CheckRange(L, arg++, INT32_MIN, INT32_MAX))); break;
      case 'q': case 'X': case 'Y': b->out.Fixed64(CheckBits(L, arg++, &negative)); break;
      case 'f': {
        const double d = luaL_checknumber(L, arg++);
        // Refuses finite values beyond the range of float, while infinities and NaN pass through.
        // `arg` has already advanced, hence arg - 1 in the message.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) luaL_argerror(L, arg - 1, "number out of range");
        const auto f = static_cast<float>(d);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        b->out.Fixed32(bits);
        break;
      }
      case 'F': {
        const double d = luaL_checknumber(L, arg++);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        b->out.Fixed64(bits);
        break;
      }
      case 's': {
        size_t n = 0;
        const char* s = CheckBytes(L, arg++, &n);
        const std::string copy(s, n);  // the argument may be this very buffer
        b->out.Varint(copy.size());
        b->out.Bytes(copy.data(), copy.size());
        break;
      }
      case 'c': {
        size_t n = 0;
        const char* s = CheckBytes(L, arg++, &n);
        // Copied for the same reason as in 's': appending may move the storage that `s` points
        // into. Unlike 's', no length is written.
        const std::string copy(s, n);
        b->out.Bytes(copy.data(), copy.size());
        break;
      }
      case '(':
        if (open.size() >= kMaxPackDepth) return luaL_error(L, "pb.buffer: '(' nested too deep");
        open.push_back(b->out.Open());
        break;
      case ')':
        if (open.empty()) return luaL_error(L, "pb.buffer: ')' without '('");
        // Groups close innermost first. Closing may shift the group's body, for example by one
        // byte when 200 bytes need a two-byte length, but outer marks lie before it and stay
        // valid.
        b->out.Close(open.back());
        open.pop_back();
        break;
      case '#': {
        const lua_Integer at = luaL_checkinteger(L, arg++);
        if (at < 1 || static_cast<size_t>(at) > b->out.size() + 1) return luaL_error(L, "pb.buffer: offset %d outside the buffer", static_cast<int>(at));
        // The length is measured before the insertion, so it does not count itself. With 08 01 in
        // the buffer, offset 1 gives 02 08 01; offset size + 1 is allowed and appends a zero
        // length.
        b->out.InsertVarint(static_cast<size_t>(at - 1), b->out.size() - static_cast<size_t>(at - 1));
        break;
      }
      case ' ':
        break;
      default:
        return luaL_error(L, "pb.buffer: unknown format character '%c'", ch);
    }
  }
  // Open() only reserves the length byte and Close() fills it in, so an unmatched '(' has to be an
  // error.
  if (!open.empty()) return luaL_error(L, "pb.buffer: '(' without ')'");
  lua_settop(L, 1);
  return 1;
}

int OpenBufferImpl(lua_State* L) {
  static const luaL_Reg methods[] = {
      {"delete", BufferDelete}, {"reset", BufferReset}, {"result", BufferResult},
      {"tohex", BufferToHex},   {"pack", BufferPack},   {nullptr, nullptr},
  };
  return OpenWireClass(L, kBufferMetatable, methods, BufferGc, BufferToString, BufferLen, BufferNew);
}

// ---------------------------------------------------------------------------------------------
// "pb.conv": between Lua numbers and the integers the wire format carries

int EncodeInt32(lua_State* L) {
  lua_pushinteger(L, CheckRange(L, 1, INT32_MIN, INT32_MAX));
  return 1;
}
int DecodeInt32(lua_State* L) {
  bool negative = false;
  // Keeps the low 32 bits and reads them as signed, so 4294967295 gives -1.
  lua_pushinteger(L, static_cast<int32_t>(CheckBits(L, 1, &negative)));
  return 1;
}
int EncodeUInt32(lua_State* L) {
  lua_pushinteger(L, CheckRange(L, 1, 0, UINT32_MAX));
  return 1;
}
int DecodeUInt32(lua_State* L) {
  bool negative = false;
  lua_pushinteger(L, static_cast<uint32_t>(CheckBits(L, 1, &negative)));
  return 1;
}
int EncodeSInt32(lua_State* L) {
  // ZigZag interleaves the signs: 0, -1, 1, -2 become 0, 1, 2, 3. The result is unsigned, so
  // INT32_MIN gives 4294967295 and not a negative number.
  lua_pushinteger(L, ZigZag32(static_cast<int32_t>(CheckRange(L, 1, INT32_MIN, INT32_MAX))));
  return 1;
}
int DecodeSInt32(lua_State* L) {
  bool negative = false;
  lua_pushinteger(L, UnZigZag32(static_cast<uint32_t>(CheckBits(L, 1, &negative))));
  return 1;
}
int EncodeSInt64(lua_State* L) {
  bool negative = false;
  // Lua integers are signed, so large results show as negative: math.mininteger encodes to all
  // ones, which is -1. DecodeSInt64 works on the bits and turns that -1 back into math.mininteger.
  lua_pushinteger(L, static_cast<lua_Integer>(ZigZag64(static_cast<int64_t>(CheckBits(L, 1, &negative)))));
  return 1;
}
int DecodeSInt64(lua_State* L) {
  bool negative = false;
  lua_pushinteger(L, UnZigZag64(CheckBits(L, 1, &negative)));
  return 1;
}
int EncodeFloat(lua_State* L) {
  const double d = luaL_checknumber(L, 1);
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) luaL_argerror(L, 1, "number out of range");
  const auto f = static_cast<float>(d);
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  // The 32 bits are widened as unsigned, so the result is never negative, even for negative
  // floats: 1.0 gives 1065353216 (0x3F800000).
  lua_pushinteger(L, bits);
  return 1;
}
int DecodeFloat(lua_State* L) {
  bool negative = false;
  const auto bits = static_cast<uint32_t>(CheckBits(L, 1, &negative));
  float f;
  std::memcpy(&f, &bits, 4);
  lua_pushnumber(L, f);
  return 1;
}
int EncodeDouble(lua_State* L) {
  const double d = luaL_checknumber(L, 1);
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  // The sign bit of the double becomes the sign of the Lua integer, so -0.0 gives math.mininteger.
  lua_pushinteger(L, static_cast<lua_Integer>(bits));
  return 1;
}
int DecodeDouble(lua_State* L) {
  bool negative = false;
  const uint64_t bits = CheckBits(L, 1, &negative);
  double d;
  std::memcpy(&d, &bits, 8);
  lua_pushnumber(L, d);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// "pb.io": binary reads and writes

int PushIoError(lua_State* L, const char* what) {
  // I/O failures are returned in Lua's usual form of nil plus a message, so callers can return
  // this result directly. Wrong argument types still raise.
  lua_pushnil(L);
  lua_pushfstring(L, "%s: %s", what, std::strerror(errno));
  return 2;
}

bool WriteAll(lua_State* L, FILE* f, int from) {
  for (int i = from; i <= lua_gettop(L); ++i) {
    size_t n = 0;
    const char* s = CheckBytes(L, i, &n);
    // A short write ends the loop, with earlier bytes already handed to the stream. An empty
    // argument passes, since fwrite then returns 0, equal to n.
    if (std::fwrite(s, 1, n, f) != n) return false;
  }
  return true;
}

// io.read([path]) -> the bytes of the file (or of standard input).
int IoRead(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  // Binary mode keeps the bytes of a named file unchanged on platforms that translate line ends.
  // Without a path, standard input is read and later left open.
  FILE* f = path ? std::fopen(path, "rb") : stdin;
  if (!f) return PushIoError(L, path);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  char chunk[16384];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) luaL_addlstring(&b, chunk, n);
  // fread returns 0 both at the end and on an error, so ferror tells them apart. It must be asked
  // before fclose, after which the stream is gone.
  const bool failed = std::ferror(f) != 0;
  if (path) std::fclose(f);
  if (failed) return PushIoError(L, path ? path : "stdin");
  luaL_pushresult(&b);
  return 1;
}

// io.write(...) -> true: the arguments' bytes on standard output.
int IoWrite(lua_State* L) {
  // Output is buffered, so a failure may only show when flushing; without the fflush, true could
  // be returned for bytes that never got out.
  if (!WriteAll(L, stdout, 1) || std::fflush(stdout) != 0) return PushIoError(L, "stdout");
  lua_pushboolean(L, 1);
  return 1;
}

// io.dump(path, ...) -> true: the arguments' bytes as the file's content.
int IoDump(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  // "wb" empties an existing file first, and with no further arguments the result is an empty
  // file.
  FILE* f = std::fopen(path, "wb");
  if (!f) return PushIoError(L, path);
  const bool written = WriteAll(L, f, 2);
  // The file is closed even after a failed write. The result of fclose matters too, because it
  // writes out the last buffered bytes and can fail on a full disk.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) return PushIoError(L, path);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace

int OpenSlice(lua_State* L) { return OpenSliceImpl(L); }
int OpenBuffer(lua_State* L) { return OpenBufferImpl(L); }

int OpenConv(lua_State* L) {
  // The functions keep no state, and luaL_newlib builds a new table from this list, which must end
  // with the null entry.
  static const luaL_Reg functions[] = {
      {"encode_int32", EncodeInt32},   {"decode_int32", DecodeInt32},   {"encode_uint32", EncodeUInt32},
      {"decode_uint32", DecodeUInt32}, {"encode_sint32", EncodeSInt32}, {"decode_sint32", DecodeSInt32},
      {"encode_sint64", EncodeSInt64}, {"decode_sint64", DecodeSInt64}, {"encode_float", EncodeFloat},
      {"decode_float", DecodeFloat},   {"encode_double", EncodeDouble}, {"decode_double", DecodeDouble},
      {nullptr, nullptr},
  };
  luaL_newlib(L, functions);
  return 1;
}

int OpenIo(lua_State* L) {
  static const luaL_Reg functions[] = {
      {"read", IoRead}, {"write", IoWrite}, {"dump", IoDump}, {nullptr, nullptr},
  };
  luaL_newlib(L, functions);
  return 1;
}

void Span(lua_State* L, int first, size_t size, size_t* from, size_t* to) {
  const auto n = static_cast<lua_Integer>(size);
  lua_Integer i = luaL_optinteger(L, first, 1);
  lua_Integer j = luaL_optinteger(L, first + 1, -1);
  // Negative positions count from the end and are then clamped to the first byte: for 5 bytes, -3
  // becomes 3 and -10 becomes 1. `j` is not raised this way, so a far negative `j` stays below `i`
  // and gives an empty range.
  if (i < 0) i = std::max<lua_Integer>(n + i + 1, 1);
  if (i == 0) i = 1;
  if (j < 0) j = n + j + 1;
  if (j > n) j = n;
  *from = static_cast<size_t>(std::min(i - 1, n));
  *to = i > j ? *from : static_cast<size_t>(j);
}

// Pushes one string; an empty range gives an empty string.
void PushHex(lua_State* L, const char* data, size_t from, size_t to) {
  static const char digits[] = "0123456789ABCDEF";
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = from; i < to; ++i) {
    if (i > from) luaL_addchar(&b, ' ');
    // The unsigned cast keeps bytes from 0x80 up from becoming negative indexes where char is
    // signed. Byte 0xAF gives digits[10] and digits[15], "AF".
    const auto byte = static_cast<unsigned char>(data[i]);
    luaL_addchar(&b, digits[byte >> 4]);
    luaL_addchar(&b, digits[byte & 15]);
  }
  luaL_pushresult(&b);
}

}  // namespace fv::platform::pb

// These have external linkage and follow Lua's luaopen_ naming, with the dot of the module name
// turned into an underscore.
int luaopen_pb_slice(lua_State* L) { return fv::platform::pb::OpenSlice(L); }
int luaopen_pb_buffer(lua_State* L) { return fv::platform::pb::OpenBuffer(L); }
int luaopen_pb_conv(lua_State* L) { return fv::platform::pb::OpenConv(L); }
int luaopen_pb_io(lua_State* L) { return fv::platform::pb::OpenIo(L); }

void PreloadNativeModules(lua_State* L) {
  static const luaL_Reg modules[] = {
      {"rapidjson", luaopen_rapidjson}, {"pb", luaopen_pb},           {"pb.slice", luaopen_pb_slice},
      {"pb.buffer", luaopen_pb_buffer}, {"pb.conv", luaopen_pb_conv}, {"pb.io", luaopen_pb_io},
      {"protoc", luaopen_protoc},       {nullptr, nullptr},
  };
  // `require` looks in this registry table first. luaL_getsubtable creates it when absent and
  // leaves it on the stack until the pop below.
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  for (const luaL_Reg* m = modules; m->name; ++m) {
    // Only the opener is stored; a module is built when a script first requires it. Call this on a
    // state before running scripts that need these modules.
    lua_pushcfunction(L, m->func);
    lua_setfield(L, -2, m->name);
  }
  lua_pop(L, 1);
}
