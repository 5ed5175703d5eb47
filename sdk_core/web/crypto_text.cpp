#include "sdk_core/web/crypto_text_private.h"

#include <openssl/crypto.h>

#include "sdk_core/util/qn_comm_util.h"

namespace fv::QNSDK::Plugin::detail {

void ThrowInvalidBase64() { throw FormatException("The input is not a valid Base-64 string."); }

std::string Base64Decode(std::string_view text) {
  std::string out;
  if (!platform::DecodeBase64(text, out, kSdkBase64)) ThrowInvalidBase64();
  return out;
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
