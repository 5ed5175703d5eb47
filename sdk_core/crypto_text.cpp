/*
 * Turns bytes into padded base64 and back, and overwrites buffers before their contents are
 * dropped; decoding is done by QNCommUtil and its intermediate buffer wiped here.
 */
#include "sdk_core/crypto_text_private.h"

#include <openssl/crypto.h>

#include "sdk_core/qn_comm_util.h"

namespace fv::QNSDK::Plugin::detail {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  // Rounds up to whole groups of three: 4 bytes give 6 / 3 * 4 = 8 characters.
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
  // One byte left, "M" (0x4D), gives indices 19 and 16, so "TQ==".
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
  std::vector<std::uint8_t> bytes = QNCommUtil::FromBase64String(text);
  std::string out(bytes.begin(), bytes.end());
  // Only the intermediate copy is wiped; the returned string is the caller's to wipe.
  Wipe(bytes);
  return out;
}

void Wipe(std::string& bytes) {
  // OPENSSL_cleanse is not optimized away as a plain memset may be, and must precede clear(),
  // which sets the size to zero.
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

void Wipe(std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

}  // namespace fv::QNSDK::Plugin::detail
