#include "sdk_core/web/aes_util.h"

#include <openssl/evp.h>

#include "sdk_core/web/crypto_text_private.h"

namespace fv::QNSDK::Plugin {
namespace {

struct CipherCtx {
  CipherCtx() : ctx(EVP_CIPHER_CTX_new()) {
    if (!ctx) throw CryptographicException("cannot make a cipher context");
  }
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
  EVP_CIPHER_CTX* ctx;
};

// Fetched once: an implicit fetch on every use costs more than a small envelope.
const EVP_CIPHER* CipherFor(std::size_t keyBytes) {
  static EVP_CIPHER* const aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  static EVP_CIPHER* const aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr);
  static EVP_CIPHER* const aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  switch (keyBytes) {
    case 16: return aes128;
    case 24: return aes192;
    case 32: return aes256;
    default: return nullptr;
  }
}

std::string Run(bool encrypt, const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& iv,
                std::span<const std::uint8_t> input) {
  const EVP_CIPHER* cipher = CipherFor(key.size());
  if (!cipher) throw CryptographicException("no AES key is set");
  CipherCtx c;
  if (EVP_CipherInit_ex(c.ctx, cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    throw CryptographicException("cannot set up the AES cipher");
  }
  std::string out(input.size() + 16, '\0');
  int written = 0;
  int last = 0;
  auto* dest = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(c.ctx, dest, &written, input.data(), static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(c.ctx, dest + written, &last) != 1) {
    detail::Wipe(out);
    throw CryptographicException(encrypt ? "AES encryption failed" : "Padding is invalid and cannot be removed.");
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::map<std::string, std::unique_ptr<AESUtil>, std::less<>>& Instances() {
  static std::map<std::string, std::unique_ptr<AESUtil>, std::less<>> instances;
  return instances;
}

}  // namespace

AESUtil::~AESUtil() {
  detail::Wipe(m_Key);
  detail::Wipe(m_IV);
}

AESUtil& AESUtil::getInstance(std::string_view key) {
  auto& instances = Instances();
  if (auto it = instances.find(key); it != instances.end()) return *it->second;
  auto made = std::make_unique<AESUtil>();
  made->Secret(key);
  return *instances.emplace(std::string(key), std::move(made)).first->second;
}

void AESUtil::Secret(std::string_view key) {
  if (!CipherFor(key.size())) {
    throw CryptographicException("Specified key is not a valid size for this algorithm.");
  }
  detail::Wipe(m_Key);
  m_Key.assign(key.begin(), key.end());
}

void AESUtil::SetIV(std::string_view iv) {
  if (iv.size() != 16) throw CryptographicException("Specified initialization vector (IV) does not match the block size for this algorithm.");
  detail::Wipe(m_IV);
  m_IV.assign(iv.begin(), iv.end());
}

std::string AESUtil::Encrypt(std::string_view text) { return Encrypt(Bytes(text)); }

std::string AESUtil::Encrypt(std::span<const std::uint8_t> bytes) {
  return detail::Base64Encode(Run(true, m_Key, m_IV, bytes));
}

std::string AESUtil::Decrypt(std::string_view text) {
  const std::string cipher = detail::Base64Decode(text);
  return Decrypt(Bytes(cipher));
}

std::string AESUtil::Decrypt(std::span<const std::uint8_t> bytes) { return Run(false, m_Key, m_IV, bytes); }

}  // namespace fv::QNSDK::Plugin
