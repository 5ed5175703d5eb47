#pragma once
// AES in CBC mode with PKCS#7 padding over texts: the key and the IV are the UTF-8 bytes of
// texts (a key of 16, 24 or 32 bytes picks AES-128, -192 or -256; the IV has 16 bytes);
// cipher text travels as base64. OpenSSL EVP underneath.
//
// An instance is used by one thread at a time. Key and IV bytes are wiped when replaced and
// when the instance goes. `getInstance` keeps one instance per key text for the process
// (main thread only); code that must be able to forget a key makes its own instance.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sdk_core/web/i_crypt.h"

namespace fv::QNSDK::Plugin {

// A key or IV of the wrong size, or cipher text that does not decrypt.
class CryptographicException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AESUtil : public ICrypt {
 public:
  AESUtil() = default;
  ~AESUtil() override;
  AESUtil(const AESUtil&) = delete;
  AESUtil& operator=(const AESUtil&) = delete;

  // The cached instance for `key` (made with `Secret(key)` on first use). Throws
  // CryptographicException for a key of the wrong size (nothing is cached then).
  static AESUtil& getInstance(std::string_view key);

  // The key becomes the bytes of `key`: 16, 24 or 32 of them, else CryptographicException.
  void Secret(std::string_view key) override;
  // The IV becomes the bytes of `iv`: 16 of them, else CryptographicException.
  void SetIV(std::string_view iv);

  // Base64 of the AES-CBC-PKCS#7 cipher text of the bytes.
  std::string Encrypt(std::string_view text) override;
  std::string Encrypt(std::span<const std::uint8_t> bytes);
  // The plain text of base64 cipher text whose "=" padding may be missing. Throws
  // FormatException for text that is not base64 and CryptographicException for cipher text
  // that does not decrypt under this key and IV (or before a key is set).
  std::string Decrypt(std::string_view text) override;
  std::string Decrypt(std::span<const std::uint8_t> bytes);

 private:
  std::vector<std::uint8_t> m_Key;
  std::vector<std::uint8_t> m_IV = std::vector<std::uint8_t>(16, 0);
};

}  // namespace fv::QNSDK::Plugin
