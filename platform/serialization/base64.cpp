#include "platform/serialization/base64.h"

namespace fv::platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Per byte: its value (0-63), or one of these.
constexpr std::uint8_t kPad = 64;
constexpr std::uint8_t kSpace = 65;
constexpr std::uint8_t kInvalid = 255;

struct DecodeTable {
  std::uint8_t value[256] = {};
  constexpr DecodeTable() {
    for (std::uint8_t& v : value) v = kInvalid;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    value[static_cast<unsigned char>('=')] = kPad;
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) value[static_cast<unsigned char>(c)] = kSpace;
  }
};
constexpr DecodeTable kTable;

// Writes the bytes of one group whose last `pads` places were padding.
template <class Byte>
Byte* Emit(Byte* o, const std::uint8_t (&v)[4], int pads) {
  const std::uint32_t group = (std::uint32_t{v[0]} << 18) | (std::uint32_t{v[1]} << 12) | (std::uint32_t{v[2]} << 6) |
                              std::uint32_t{v[3]};
  *o++ = static_cast<Byte>(group >> 16);
  if (pads < 2) *o++ = static_cast<Byte>(group >> 8);
  if (pads < 1) *o++ = static_cast<Byte>(group);
  return o;
}

template <class Bytes>
bool Decode(std::string_view text, Bytes& out, Base64Rules rules) {
  using Byte = typename Bytes::value_type;
  // Every group of four gives at most three bytes; a short last group (padding optional) too.
  out.resize(text.size() / 4 * 3 + 3);
  Byte* const begin = out.data();
  Byte* o = begin;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::uint8_t v[4] = {};
  int n = 0;     // places filled in the current group
  int pads = 0;  // "=" read; once one is, only "=" may follow (and white space if skipped)
  std::size_t i = 0;
  while (i < size) {
    // Whole groups of four letters, the common case, without the per-place checks.
    if (n == 0 && pads == 0) {
      while (i + 4 <= size) {
        const std::uint8_t a = kTable.value[in[i]], b = kTable.value[in[i + 1]], c = kTable.value[in[i + 2]],
                           d = kTable.value[in[i + 3]];
        if ((a | b | c | d) >= 64) break;
        const std::uint32_t group = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
        o[0] = static_cast<Byte>(group >> 16);
        o[1] = static_cast<Byte>(group >> 8);
        o[2] = static_cast<Byte>(group);
        o += 3;
        i += 4;
      }
      if (i == size) break;
    }
    const std::uint8_t k = kTable.value[in[i++]];
    if (k < 64) {
      if (pads > 0) return false;
      v[n++] = k;
    } else if (k == kPad) {
      // Padding fills the third and fourth places only, and ends the text.
      if (n < 2) return false;
      v[n++] = 0;
      ++pads;
    } else if (k != kSpace || !rules.skipWhitespace) {
      return false;
    } else {
      continue;
    }
    if (n == 4) {
      o = Emit(o, v, pads);
      n = 0;
    }
  }
  if (n != 0) {
    if (!rules.paddingOptional || n < 2) return false;
    const int missing = 4 - n;
    while (n < 4) v[n++] = 0;
    o = Emit(o, v, pads + missing);
  }
  out.resize(static_cast<std::size_t>(o - begin));
  return true;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  char* o = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = std::uint32_t{in[i]} << 16;
    if (rest == 2) v |= std::uint32_t{in[i + 1]} << 8;
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::string& out, Base64Rules rules) { return Decode(text, out, rules); }

bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out, Base64Rules rules) {
  return Decode(text, out, rules);
}

std::optional<std::string> DecodeBase64(std::string_view text, Base64Rules rules) {
  std::string out;
  if (!Decode(text, out, rules)) return std::nullopt;
  return out;
}

}  // namespace fv::platform
