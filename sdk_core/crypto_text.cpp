#include "sdk_core/crypto_text_private.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>

#include "sdk_core/qn_comm_util.h"

namespace fv::QNSDK::Plugin::detail {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Sextet of each byte; 64 for "=", 0xFF for anything that is not base64.
constexpr std::array<std::uint8_t, 256> kSextets = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(0xFF);
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  table['='] = 64;
  return table;
}();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void NotBase64() { throw FormatException("The input is not a valid Base-64 string"); }

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  char* o = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = in[i] << 16;
    if (rest == 2) v |= in[i + 1] << 8;
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  // White space is skipped; the rest is read in groups of four, the last one padded.
  std::string compact;
  std::string_view view = text;
  if (std::any_of(text.begin(), text.end(), IsBlank)) {
    compact.reserve(text.size());
    for (char c : text) {
      if (!IsBlank(c)) compact += c;
    }
    view = compact;
  }
  const std::size_t length = view.size();
  const std::size_t groups = (length + 3) / 4;
  std::string out(groups * 3, '\0');
  char* o = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(view.data());
  // Whole groups before the last hold no padding: four sextets, each below 64.
  std::size_t g = 0;
  for (; g + 1 < groups; ++g) {
    const unsigned char* p = in + g * 4;
    const std::uint8_t a = kSextets[p[0]], b = kSextets[p[1]], c = kSextets[p[2]], d = kSextets[p[3]];
    if ((a | b | c | d) & 0xC0) NotBase64();
    const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
    *o++ = static_cast<char>(v >> 16);
    *o++ = static_cast<char>((v >> 8) & 0xff);
    *o++ = static_cast<char>(v & 0xff);
  }
  for (; g < groups; ++g) {
    std::uint8_t s[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const std::size_t at = g * 4 + k;
      const std::uint8_t v = at < length ? kSextets[in[at]] : 64;  // missing padding
      if (v == 0xFF) NotBase64();
      if (v == 64) {
        // Padding only at the end of the last group, and at most two signs.
        if (g + 1 != groups || k < 2) NotBase64();
        ++pad;
        s[k] = 0;
      } else {
        if (pad > 0) NotBase64();
        s[k] = v;
      }
    }
    const std::uint32_t v = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
    *o++ = static_cast<char>(v >> 16);
    if (pad < 2) *o++ = static_cast<char>((v >> 8) & 0xff);
    if (pad < 1) *o++ = static_cast<char>(v & 0xff);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string PemBody(std::string_view pem) {
  if (pem.empty()) return {};
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = pem.find('\n', start);
    lines.push_back(pem.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (lines.size() == 1) return std::string(lines[0]);
  std::string body;
  for (std::string_view line : lines) {
    while (!line.empty() && IsBlank(line.front()) && line.front() != '\n') line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back()) && line.back() != '\n') line.remove_suffix(1);
    if (line.empty() || line.starts_with("---")) continue;
    body += line;
  }
  return body;
}

void Wipe(std::string& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

void Wipe(std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

}  // namespace fv::QNSDK::Plugin::detail
