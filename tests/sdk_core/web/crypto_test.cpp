#include <gtest/gtest.h>

#include <string>

#include "platform/core/console.h"
#include "sdk_core/web/aes_util.h"
#include "sdk_core/util/qn_comm_util.h"
#include "sdk_core/web/rsa_util.h"
#include "tests/sdk_core/web/key_exchange_helpers.h"

namespace fv::QNSDK::Plugin {
namespace {

using test::KeyExchangeServer;

class CryptoTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Console::SetEcho(false); }
  void TearDown() override { platform::Console::SetEcho(true); }
  platform::ConsoleCapture capture;
};

// Each key size round-trips and matches an independent AES-CBC-PKCS#7 on OpenSSL; cipher
// text whose "=" padding was cut off reads the same.
TEST_F(CryptoTest, AesRoundTripAndPadding) {
  const std::string iv = "0F1E2D3C4B5A6978";
  for (const std::string& key : {std::string(16, 'k'), std::string(24, 'k'), std::string(32, 'k')}) {
    SCOPED_TRACE(key.size());
    AESUtil aes;
    aes.Secret(key);
    aes.SetIV(iv);
    for (const std::string& text : {std::string(), std::string("a"), std::string(16, 'b'), std::string("Grüße 😀")}) {
      const std::string cipher = aes.Encrypt(text);
      EXPECT_EQ(KeyExchangeServer::Base64(KeyExchangeServer::AesCbc(true, key, iv, text)), cipher);
      EXPECT_EQ(aes.Decrypt(cipher), text);
      std::string unpadded = cipher;
      while (unpadded.ends_with('=')) unpadded.pop_back();
      EXPECT_EQ(aes.Decrypt(unpadded), text);
    }
  }
}

// Wrong sizes and cipher text that does not decrypt are errors thrown to the caller.
TEST_F(CryptoTest, AesErrors) {
  AESUtil aes;
  EXPECT_THROW(aes.Decrypt("AAAAAAAAAAAAAAAAAAAAAA=="), CryptographicException);  // no key yet
  EXPECT_THROW(aes.Secret("short"), CryptographicException);
  EXPECT_THROW(aes.Secret(std::string(33, 'k')), CryptographicException);
  aes.Secret(std::string(16, 'k'));
  EXPECT_THROW(aes.SetIV("0123"), CryptographicException);
  EXPECT_THROW(aes.Decrypt("AAAAAAAAAAAAAAAAAAAAAA=="), CryptographicException);  // bad padding
  EXPECT_THROW(aes.Decrypt("AAAAA"), FormatException);  // 4n + 1 characters never decode
  EXPECT_THROW(aes.Decrypt("AA*A"), FormatException);
  // The cache keeps one instance per key text and refuses bad keys without caching them.
  EXPECT_EQ(&AESUtil::getInstance(std::string(24, 'q')), &AESUtil::getInstance(std::string(24, 'q')));
  EXPECT_THROW(AESUtil::getInstance("bad"), CryptographicException);
}

// The PEM length used to size the client key is the length OpenSSL writes; the largest key
// for a 2,048-bit peer is 832 bits.
TEST_F(CryptoTest, RsaSizing) {
  for (int bits : {512, 576, 832, 1024}) {
    SCOPED_TRACE(bits);
    const RsaKeyPair pair = RSAUtil::GenerateKeyPair(bits);
    EXPECT_EQ(RSAUtil::KeyToPem(pair.Public(), false).size(), RSAUtil::PublicPemLength(bits));
  }
  EXPECT_EQ(RSAUtil::LargestKeyBitsFor(256), 832);
  EXPECT_EQ(RSAUtil::LargestKeyBitsFor(128), 512);  // nothing fits: the floor
  EXPECT_GT(RSAUtil::LargestKeyBitsFor(512), 2048);
  EXPECT_THROW(RSAUtil::GenerateKeyPair(500), std::invalid_argument);
  EXPECT_THROW(RSAUtil::GenerateKeyPair(256), std::invalid_argument);
}

// Keys written by KeyToPem read back (PKCS#1 private, SubjectPublicKeyInfo public, PKCS#8
// private from OpenSSL), and what one half encrypts the other decrypts.
TEST_F(CryptoTest, RsaPemRoundTrip) {
  const RsaKeyPair pair = RSAUtil::GenerateKeyPair(1024);
  const std::string privatePem = RSAUtil::KeyToPem(pair.Private(), true);
  const std::string publicPem = RSAUtil::KeyToPem(pair.Public(), false);
  EXPECT_TRUE(privatePem.starts_with("-----BEGIN RSA PRIVATE KEY-----\n")) << privatePem.substr(0, 40);
  EXPECT_TRUE(publicPem.starts_with("-----BEGIN PUBLIC KEY-----\n"));
  EXPECT_TRUE(publicPem.ends_with("-----END PUBLIC KEY-----\n"));

  RSAUtil sender;
  sender.SetKey(false, publicPem);
  RSAUtil receiver;
  receiver.Secret(privatePem);
  const std::string cipher = sender.Encrypt("session-key-text");
  ASSERT_FALSE(cipher.empty());
  EXPECT_EQ(receiver.Decrypt(cipher), "session-key-text");
  // Carriage returns and a body without markers read too.
  std::string crlf;
  for (char c : publicPem) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(RSAUtil::PemToKey(false, crlf));

  KeyExchangeServer server(1024);  // OpenSSL writes PKCS#8 private keys
  ASSERT_TRUE(server.PrivatePem().starts_with("-----BEGIN PRIVATE KEY-----"));
  RSAUtil pkcs8;
  pkcs8.Secret(server.PrivatePem());
  RSAUtil toServer;
  toServer.SetKey(false, server.PublicPem());
  EXPECT_EQ(pkcs8.Decrypt(toServer.Encrypt("abc")), "abc");

  // A public text is no private key, and junk is no key.
  EXPECT_FALSE(RSAUtil::PemToKey(true, publicPem));
  EXPECT_FALSE(RSAUtil::PemToKey(false, "-----BEGIN PUBLIC KEY-----\nnot base64!\n-----END PUBLIC KEY-----\n"));
}

// Failures give "" and go to the exception log: too long for one block, no key, wrong key.
TEST_F(CryptoTest, RsaFailuresAreEmptyAndLogged) {
  const RsaKeyPair pair = RSAUtil::GenerateKeyPair(512);
  RSAUtil rsa;
  rsa.SetKeyPair(pair);
  EXPECT_EQ(rsa.ModulusBytes(), 64u);
  EXPECT_FALSE(rsa.Encrypt(std::string(53, 'x')).empty());
  EXPECT_EQ(rsa.Encrypt(std::string(54, 'x')), "");
  RSAUtil empty;
  EXPECT_EQ(empty.Encrypt("x"), "");
  EXPECT_EQ(empty.Decrypt("eA=="), "");
  const RsaKeyPair other = RSAUtil::GenerateKeyPair(512);
  RSAUtil wrong;
  wrong.SetKeyPair(other);
  EXPECT_EQ(wrong.Decrypt(rsa.Encrypt("secret")), "");
  EXPECT_EQ(capture.Messages(platform::LogType::Exception).size(), 4u);
}

// The text cache keys by the text and the private flag together; the pair cache by pair.
TEST_F(CryptoTest, RsaCaches) {
  const RsaKeyPair pair = RSAUtil::GenerateKeyPair(512);
  const std::string privatePem = RSAUtil::KeyToPem(pair.Private(), true);
  RSAUtil& asPrivate = RSAUtil::getInstance(privatePem, true);
  RSAUtil& asPublic = RSAUtil::getInstance(privatePem, false);
  EXPECT_NE(&asPrivate, &asPublic);
  EXPECT_TRUE(asPrivate.privateKey());
  EXPECT_FALSE(asPublic.publicKey());  // a private text is no public key
  EXPECT_EQ(&RSAUtil::getInstance(privatePem, true), &asPrivate);
  EXPECT_EQ(&RSAUtil::getInstance(pair), &RSAUtil::getInstance(pair));
  EXPECT_TRUE(RSAUtil::getInstance(pair).privateKey());
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
