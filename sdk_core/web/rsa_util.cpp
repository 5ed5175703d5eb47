/*
 * Moves RSA keys between OpenSSL objects and PEM texts, and encrypts or decrypts single blocks
 * with them. Keys are generated or parsed into shared handles that an instance holds; encryption
 * needs the public handle, decryption the private one. A text that does not parse becomes a null
 * key without a log line, while failed encryption or decryption is logged and gives an empty
 * string. The size arithmetic predicts a public key's PEM length without creating a key, so a
 * caller can choose a size that fits one block.
 */
#include "sdk_core/web/rsa_util.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <map>
#include <stdexcept>
#include <utility>

#include "platform/core/console.h"
#include "sdk_core/web/crypto_text_private.h"
#include "sdk_core/util/qn_comm_util.h"

namespace fv::QNSDK::Plugin {
namespace {

RsaKey Own(EVP_PKEY* key) { return RsaKey(key, EVP_PKEY_free); }

// Reports the oldest queued error and drops the rest, so that a later failure does not show stale
// entries. With an empty queue the text is `what` alone.
std::string OpenSslError(std::string_view what) {
  std::string text(what);
  if (const unsigned long code = ERR_get_error(); code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  ERR_clear_error();
  return text;
}

// The engine's exception log for a failure the caller only sees as "".
void LogFailure(std::string_view message) {
  platform::Console::Exception("CryptographicException: " + std::string(message), "RSAUtil");
}

// A length below 0x80 takes one byte; a larger one takes a count byte plus its own bytes, so 140
// needs 2 and 300 needs 3.
std::size_t DerLengthBytes(std::size_t length) {
  if (length < 0x80) return 1;
  std::size_t bytes = 1;
  for (std::size_t l = length; l > 0; l >>= 8) ++bytes;
  return bytes;
}

std::size_t DerElement(std::size_t contentBytes) { return 1 + DerLengthBytes(contentBytes) + contentBytes; }

// Frees the context on every way out, including the throw in GenerateKeyPair and the early returns
// in Encrypt and Decrypt.
struct PkeyCtx {
  explicit PkeyCtx(EVP_PKEY_CTX* c) : ctx(c) {}
  ~PkeyCtx() { EVP_PKEY_CTX_free(ctx); }
  EVP_PKEY_CTX* ctx;
};

struct Bio {
  Bio() : bio(BIO_new(BIO_s_mem())) {}
  ~Bio() { BIO_free(bio); }
  std::string Text() const {
    char* data = nullptr;
    // The pointer refers to memory the BIO owns, so the text is copied before the destructor frees
    // it.
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
  }
  BIO* bio;
};

bool IsRsa(const RsaKey& key) { return key && EVP_PKEY_is_a(key.get(), "RSA"); }

}  // namespace

RsaKey RsaKeyPair::Public() const {
  if (!key) return nullptr;
  // Only the public half: written and read back as SubjectPublicKeyInfo.
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key.get(), &der);
  if (length <= 0) return nullptr;
  // d2i_PUBKEY advances the pointer it is given; parsing through a copy leaves `der` at the start
  // for OPENSSL_free.
  const unsigned char* p = der;
  RsaKey pub = Own(d2i_PUBKEY(nullptr, &p, length));
  OPENSSL_free(der);
  return pub;
}

RsaKeyPair RSAUtil::GenerateKeyPair(int bits) {
  if (bits < 512 || bits % 64 != 0) throw std::invalid_argument("RSA key size must be a multiple of 64, at least 512");
  PkeyCtx c(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  BIGNUM* e = BN_new();
  const bool ok = c.ctx && e && BN_set_word(e, RSA_F4) == 1 && EVP_PKEY_keygen_init(c.ctx) == 1 &&
                  EVP_PKEY_CTX_set_rsa_keygen_bits(c.ctx, bits) == 1 &&
                  EVP_PKEY_CTX_set1_rsa_keygen_pubexp(c.ctx, e) == 1;
  // The set1 call copies the exponent, so it can be freed here whether or not the chain succeeded.
  BN_free(e);
  EVP_PKEY* key = nullptr;
  if (!ok || EVP_PKEY_generate(c.ctx, &key) != 1) throw std::runtime_error(OpenSslError("RSA key generation failed"));
  return RsaKeyPair{Own(key)};
}

std::size_t RSAUtil::PublicPemLength(int bits) {
  // SubjectPublicKeyInfo { AlgorithmIdentifier { rsaEncryption, NULL }, BIT STRING {
  // RSAPublicKey { INTEGER n, INTEGER 65537 } } }; a generated modulus has its top bit set,
  // so its INTEGER carries a leading zero byte.
  const std::size_t modulus = DerElement(static_cast<std::size_t>(bits) / 8 + 1);
  const std::size_t exponent = DerElement(3);
  const std::size_t rsaKey = DerElement(modulus + exponent);
  const std::size_t bitString = DerElement(1 + rsaKey);
  const std::size_t algorithm = DerElement(DerElement(9) + DerElement(0));
  const std::size_t der = DerElement(algorithm + bitString);
  const std::size_t base64 = (der + 2) / 3 * 4;
  const std::size_t lines = (base64 + 63) / 64;
  return std::string_view("-----BEGIN PUBLIC KEY-----\n").size() + base64 + lines +
         std::string_view("-----END PUBLIC KEY-----\n").size();
}

int RSAUtil::LargestKeyBitsFor(std::size_t peerModulusBytes) {
  int best = 512;
  // Also keeps the unsigned subtraction below from wrapping.
  if (peerModulusBytes <= 11) return best;
  // The PEM length never shrinks as bits grow, so the first size that does not fit ends the
  // search. A 256-byte peer modulus leaves 245 bytes: 832 bits need 235 and fit, 896 need 247 and
  // do not, so the result is 832.
  for (int bits = 512; PublicPemLength(bits) <= peerModulusBytes - 11; bits += 64) best = bits;
  return best;
}

RSAUtil& RSAUtil::getInstance(const RsaKeyPair& keyPair) {
  static std::map<const evp_pkey_st*, std::unique_ptr<RSAUtil>> instances;
  // The address is the cache key. The instance shares ownership of the key object, so while it
  // holds that key the address cannot be reused for another one.
  auto& slot = instances[keyPair.key.get()];
  if (!slot) {
    slot = std::make_unique<RSAUtil>();
    slot->SetKeyPair(keyPair);
  }
  return *slot;
}

RSAUtil& RSAUtil::getInstance(std::string_view pem, bool isPrivate) {
  static std::map<std::pair<std::string, bool>, std::unique_ptr<RSAUtil>> instances;
  auto& slot = instances[{std::string(pem), isPrivate}];
  if (!slot) {
    slot = std::make_unique<RSAUtil>();
    slot->SetKey(isPrivate, pem);
  }
  return *slot;
}

std::string RSAUtil::KeyToPem(const RsaKey& key, bool isPrivate) {
  if (!key) return {};
  Bio out;
  const int ok = isPrivate
                     ? PEM_write_bio_PrivateKey_traditional(out.bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr)
                     : PEM_write_bio_PUBKEY(out.bio, key.get());
  if (ok != 1) {
    ERR_clear_error();
    return {};
  }
  return out.Text();
}

RsaKey RSAUtil::PemToKey(bool isPrivate, std::string_view pem) {
  std::string der;
  try {
    der = detail::Base64Decode(QNCommUtil::ParsePemContent(pem));
  } catch (const std::exception&) {
    return nullptr;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  const long length = static_cast<long>(der.size());
  // A private key reads as PKCS#8 or as PKCS#1, so that `KeyToPem`'s own output reads back.
  RsaKey key = Own(isPrivate ? d2i_AutoPrivateKey(nullptr, &p, length) : d2i_PUBKEY(nullptr, &p, length));
  // The bytes may be a private key, so they are wiped whether or not the parse succeeded.
  detail::Wipe(der);
  ERR_clear_error();
  // The parsers also accept other key types, such as EC; those end as null here.
  return IsRsa(key) ? key : nullptr;
}

void RSAUtil::SetKey(bool isPrivate, std::string_view pem) {
  RsaKey key = PemToKey(isPrivate, pem);
  // A private text replaces both halves, and one that does not read clears both. A public text
  // leaves the private half as it was.
  if (isPrivate) {
    m_PrivateKey = key;
    // A private key carries its public half.
    m_PublicKey = key ? RsaKeyPair{key}.Public() : nullptr;
  } else {
    m_PublicKey = std::move(key);
  }
}

void RSAUtil::SetKeyPair(const RsaKeyPair& pair) {
  m_PrivateKey = pair.Private();
  m_PublicKey = pair.Public();
}

void RSAUtil::Secret(std::string_view pem) { SetKey(true, pem); }

std::size_t RSAUtil::ModulusBytes() const { return m_PublicKey ? static_cast<std::size_t>(EVP_PKEY_get_size(m_PublicKey.get())) : 0; }

std::string RSAUtil::Encrypt(std::string_view data) {
  if (!m_PublicKey) {
    LogFailure("no public key to encrypt with");
    return {};
  }
  const std::size_t block = ModulusBytes();
  // The padding takes at least 11 bytes, so a 2048-bit key with its 256-byte block carries up to
  // 245 bytes.
  if (data.size() + 11 > block) {
    LogFailure("message of " + std::to_string(data.size()) + " bytes is longer than one block of a " +
               std::to_string(block * 8) + "-bit key allows");
    return {};
  }
  PkeyCtx c(EVP_PKEY_CTX_new_from_pkey(nullptr, m_PublicKey.get(), nullptr));
  std::string out(block, '\0');
  std::size_t written = out.size();
  if (!c.ctx || EVP_PKEY_encrypt_init(c.ctx) != 1 || EVP_PKEY_CTX_set_rsa_padding(c.ctx, RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_encrypt(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    LogFailure(OpenSslError("RSA encryption failed"));
    return {};
  }
  out.resize(written);
  return detail::Base64Encode(out);
}

std::string RSAUtil::Decrypt(std::string_view data) {
  if (!m_PrivateKey) {
    LogFailure("no private key to decrypt with");
    return {};
  }
  std::string cipher;
  try {
    cipher = detail::Base64Decode(data);
  } catch (const std::exception& e) {
    LogFailure(e.what());
    return {};
  }
  PkeyCtx c(EVP_PKEY_CTX_new_from_pkey(nullptr, m_PrivateKey.get(), nullptr));
  // The plain text's length is known only after decryption, so the buffer starts at the key's full
  // size and is cut to `written` on success.
  std::string out(static_cast<std::size_t>(EVP_PKEY_get_size(m_PrivateKey.get())), '\0');
  std::size_t written = out.size();
  if (!c.ctx || EVP_PKEY_decrypt_init(c.ctx) != 1 || EVP_PKEY_CTX_set_rsa_padding(c.ctx, RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_decrypt(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
                       reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size()) != 1) {
    detail::Wipe(out);
    LogFailure(OpenSslError("RSA decryption failed"));
    return {};
  }
  out.resize(written);
  return out;
}

}  // namespace fv::QNSDK::Plugin
