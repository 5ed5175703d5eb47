#pragma once
// Protocol-buffer wire format pieces shared by the "pb" module and its companions
// ("pb.slice", "pb.buffer", "pb.conv"): a growable output buffer, bounded varint and fixed
// readers, and the slice and buffer userdata that scripts may pass wherever bytes go.

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fv::platform::pb {

inline constexpr const char* kSliceMetatable = "pb.Slice";
inline constexpr const char* kBufferMetatable = "pb.Buffer";

enum WireType : uint32_t { kWireVarint = 0, kWireFixed64 = 1, kWireBytes = 2, kWireStartGroup = 3, kWireEndGroup = 4, kWireFixed32 = 5 };

inline uint32_t ZigZag32(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
inline uint64_t ZigZag64(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
inline int32_t UnZigZag32(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1)); }
inline int64_t UnZigZag64(uint64_t v) { return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1)); }

inline int VarintSize(uint64_t v) {
  int n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Reads a varint of at most 10 bytes; nullptr when it runs past `end` or is longer.
inline const uint8_t* ReadVarint(const uint8_t* p, const uint8_t* end, uint64_t* out) {
  if (p < end && *p < 0x80) {
    *out = *p;
    return p + 1;
  }
  uint64_t v = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    if (p >= end) return nullptr;
    const uint8_t b = *p++;
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (b < 0x80) {
      *out = v;
      return p;
    }
  }
  return nullptr;
}

inline const uint8_t* ReadFixed32(const uint8_t* p, const uint8_t* end, uint32_t* out) {
  if (end - p < 4) return nullptr;
  std::memcpy(out, p, 4);
  return p + 4;
}

inline const uint8_t* ReadFixed64(const uint8_t* p, const uint8_t* end, uint64_t* out) {
  if (end - p < 8) return nullptr;
  std::memcpy(out, p, 8);
  return p + 8;
}

// Appending writer over one std::string (kept at its capacity; `size` is what is used).
class Out {
 public:
  size_t size() const { return size_; }
  uint8_t* data() { return reinterpret_cast<uint8_t*>(s_.data()); }
  const char* chars() const { return s_.data(); }
  void clear() { size_ = 0; }
  void Truncate(size_t n) { size_ = std::min(size_, n); }
  void reserve(size_t n) {
    if (s_.size() < n) s_.resize(n);
  }

  [[gnu::always_inline]] void Ensure(size_t n) {
    if (s_.size() - size_ < n) [[unlikely]] Grow(n);
  }
  [[gnu::noinline]] void Grow(size_t n) { s_.resize(std::max(s_.size() * 2, size_ + n + 64)); }
  [[gnu::always_inline]] void Varint(uint64_t v) {
    if (v < 0x80 && size_ < s_.size()) {
      data()[size_++] = static_cast<uint8_t>(v);
      return;
    }
    Ensure(10);
    uint8_t* q = data() + size_;
    while (v >= 0x80) {
      *q++ = static_cast<uint8_t>(v) | 0x80;
      v >>= 7;
    }
    *q++ = static_cast<uint8_t>(v);
    size_ = static_cast<size_t>(q - data());
  }
  void Fixed32(uint32_t v) {
    Ensure(4);
    std::memcpy(data() + size_, &v, 4);
    size_ += 4;
  }
  void Fixed64(uint64_t v) {
    Ensure(8);
    std::memcpy(data() + size_, &v, 8);
    size_ += 8;
  }
  void Bytes(const void* p, size_t n) {
    Ensure(n);
    if (n) std::memcpy(data() + size_, p, n);
    size_ += n;
  }
  [[gnu::always_inline]] void Tag(uint32_t number, uint32_t wire) { Varint((static_cast<uint64_t>(number) << 3) | wire); }

  // Length-delimited values: Open() leaves one byte for the length, Close() writes it,
  // moving the body when the length needs more bytes.
  size_t Open() {
    Ensure(1);
    return size_++;
  }
  void Close(size_t mark) {
    const size_t length = size_ - mark - 1;
    const int k = VarintSize(length);
    if (k > 1) {
      Ensure(static_cast<size_t>(k - 1));
      std::memmove(data() + mark + k, data() + mark + 1, length);
      size_ += static_cast<size_t>(k - 1);
    }
    uint8_t* q = data() + mark;
    uint64_t v = length;
    while (v >= 0x80) {
      *q++ = static_cast<uint8_t>(v) | 0x80;
      v >>= 7;
    }
    *q = static_cast<uint8_t>(v);
  }
  // Inserts a varint at `at` (for "#" in buffer.pack).
  void InsertVarint(size_t at, uint64_t v) {
    const int k = VarintSize(v);
    Ensure(static_cast<size_t>(k));
    std::memmove(data() + at + k, data() + at, size_ - at);
    size_ += static_cast<size_t>(k);
    uint8_t* q = data() + at;
    while (v >= 0x80) {
      *q++ = static_cast<uint8_t>(v) | 0x80;
      v >>= 7;
    }
    *q = static_cast<uint8_t>(v);
  }

 private:
  std::string s_;
  size_t size_ = 0;
};

// A "pb.Slice": a copy of some bytes and a stack of views into them. Positions are offsets
// into `data`; a view reads [pos, end).
struct Slice {
  struct View {
    size_t pos, start, end;
  };
  std::string data;
  std::vector<View> saved;  // outer views, innermost last
  View view{0, 0, 0};
};

// A "pb.Buffer": bytes being written.
struct Buffer {
  Out out;
};

// The bytes a script passed at `index`: a string, a pb.Slice (its current view, from the
// read position) or a pb.Buffer (its content). Raises for anything else.
inline const char* CheckBytes(lua_State* L, int index, size_t* size) {
  if (lua_type(L, index) == LUA_TSTRING) return lua_tolstring(L, index, size);
  if (void* s = luaL_testudata(L, index, kSliceMetatable)) {
    auto* slice = static_cast<Slice*>(s);
    *size = slice->view.end - slice->view.pos;
    return slice->data.data() + slice->view.pos;
  }
  if (void* b = luaL_testudata(L, index, kBufferMetatable)) {
    auto* buffer = static_cast<Buffer*>(b);
    *size = buffer->out.size();
    return buffer->out.chars();
  }
  luaL_typeerror(L, index, "string, pb.Slice or pb.Buffer");
  return nullptr;
}

// Byte ranges as string.sub takes them: arguments `first` and `first + 1` are a 1-based
// inclusive [i, j] (negative from the end, defaults 1 and -1) of `size` bytes, returned as
// offsets [from, to), clamped to the bytes.
void Span(lua_State* L, int first, size_t size, size_t* from, size_t* to);

// Pushes bytes [from, to) of `data` as "0A 03 ..." (two upper-case hex digits a byte, spaces
// between).
void PushHex(lua_State* L, const char* data, size_t from, size_t to);

// "#"-prefixed integers ("#-12", "#0x1F"), accepted wherever a 64-bit value is: true with
// the 64 bits and whether the text was negative; false for malformed or out-of-range text.
bool ParseHashInteger(const char* s, size_t n, uint64_t* bits, bool* negative);

// Opens the companion modules.
int OpenSlice(lua_State* L);
int OpenBuffer(lua_State* L);
int OpenConv(lua_State* L);
int OpenIo(lua_State* L);

}  // namespace fv::platform::pb
