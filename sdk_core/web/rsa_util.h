#pragma once
// RSA over texts with PKCS#1 v1.5 padding, one block per message: `Encrypt` under the public
// key gives base64, `Decrypt` under the private key reads it back. Keys travel as PEM texts
// (public keys as SubjectPublicKeyInfo, private keys as PKCS#1 "RSA PRIVATE KEY"; PKCS#8
// private keys read too). OpenSSL 3 EVP underneath.
//
// Failures inside `Encrypt` and `Decrypt` (no key, a message longer than one block, cipher
// text that does not decrypt) are written as console exception lines and give "".
//
// An instance is used by one thread at a time. The instance caches (`getInstance`) are for
// the main thread only and keep their instances for the process.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sdk_core/web/i_crypt.h"

struct evp_pkey_st;

namespace fv::QNSDK::Plugin {

// An RSA key: public only, or a private key (which holds its public half).
using RsaKey = std::shared_ptr<evp_pkey_st>;

// A generated key pair; both halves live in one key object.
struct RsaKeyPair {
  RsaKey key;
  RsaKey Public() const;
  const RsaKey& Private() const { return key; }
};

class RSAUtil : public ICrypt {
 public:
  RSAUtil() = default;

  // A new key pair from the secure random source: `bits` of modulus (a multiple of 64, at
  // least 512; else std::invalid_argument) with public exponent 65537. Slow for large
  // sizes: call it off the main thread. Throws std::runtime_error when OpenSSL fails.
  static RsaKeyPair GenerateKeyPair(int bits);
  // The largest modulus size in bits (a multiple of 64, never below 512) whose public key
  // PEM text (`KeyToPem`) still fits one PKCS#1 v1.5 block under a key whose modulus has
  // `peerModulusBytes` bytes. 512 also when not even that fits.
  static int LargestKeyBitsFor(std::size_t peerModulusBytes);
  // The length of `KeyToPem` of a public key of `bits` bits with exponent 65537.
  static std::size_t PublicPemLength(int bits);

  // The cached instance for the pair (by identity), holding both halves.
  static RSAUtil& getInstance(const RsaKeyPair& keyPair);
  // The cached instance for the PEM text read as a private (`isPrivate`) or public key;
  // the text and the flag together are the cache key. A text that does not read gives an
  // instance without that key (its operations then fail).
  static RSAUtil& getInstance(std::string_view pem, bool isPrivate);

  // PEM text: "PUBLIC KEY" (SubjectPublicKeyInfo) for a public key, "RSA PRIVATE KEY"
  // (PKCS#1) for a private key; base64 lines of 64 characters, each ended by a line feed.
  // "" for a null key.
  static std::string KeyToPem(const RsaKey& key, bool isPrivate);
  // The key in a PEM text (or its base64 body alone). Null when it does not read as an RSA
  // key of that kind.
  static RsaKey PemToKey(bool isPrivate, std::string_view pem);

  void SetKey(bool isPrivate, std::string_view pem);
  void SetKeyPair(const RsaKeyPair& pair);
  // `SetKey(true, pem)`.
  void Secret(std::string_view pem) override;

  std::string Encrypt(std::string_view data) override;
  std::string Decrypt(std::string_view data) override;

  const RsaKey& publicKey() const { return m_PublicKey; }
  const RsaKey& privateKey() const { return m_PrivateKey; }
  // Bytes of the public key's modulus (0 without a public key); one block carries this
  // many bytes less 11.
  std::size_t ModulusBytes() const;

 private:
  RsaKey m_PublicKey;
  RsaKey m_PrivateKey;
};

}  // namespace fv::QNSDK::Plugin
