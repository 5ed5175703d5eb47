#include "sdk_core/crypto_text_private.h"

#include <openssl/crypto.h>

#include "sdk_core/qn_comm_util.h"

namespace fv::QNSDK::Plugin::detail {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void NotBase64() {
  throw FormatException("The input is not a valid Base-64 string");
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8) | static_cast<std::uint8_t>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  std::string compact;
  compact.reserve(text.size() + 3);
  for (char c : text) {
    if (!IsBlank(c)) compact += c;
  }
  while (compact.size() % 4 != 0) compact += '=';
  std::string out;
  out.reserve(compact.size() / 4 * 3);
  for (std::size_t i = 0; i < compact.size(); i += 4) {
    const bool last = i + 4 == compact.size();
    int s[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = compact[i + k];
      if (c == '=') {
        // Padding only at the end of the last group, and at most two signs.
        if (!last || k < 2) NotBase64();
        ++pad;
        s[k] = 0;
        continue;
      }
      if (pad > 0) NotBase64();
      s[k] = Sextet(c);
      if (s[k] < 0) NotBase64();
    }
    const std::uint32_t v = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
    out += static_cast<char>((v >> 16) & 0xff);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(v & 0xff);
  }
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
