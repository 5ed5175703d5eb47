/*
 * Plays the server side of an RSA and AES handshake for tests, with keys the tests can read back.
 * The constructor makes the RSA key, keeps it as PEM text too, and then hooks Exchange and Echo to
 * their routes. Exchange records the client's public key and the session key it sends; Echo works
 * with the newest session key, so an exchange and SetExpected must come before an echo can
 * succeed. m_Lock guards this state between the handlers and the tests' calls. A failed RSA, AES
 * or base64 decoding step throws, and the route's handler turns that into a 500 reply.
 */
#include "tests/sdk_core/web/key_exchange_helpers.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace fv::test {
namespace {

EVP_PKEY* Key(void* key) { return static_cast<EVP_PKEY*>(key); }

// The pointer leads into the BIO's own buffer, so the text is copied out here and callers must
// free the BIO only after this returns.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(length));
}

// One RSA operation on one block, with no splitting of longer input. PKCS#1 v1.5 padding takes 11
// bytes, so a 2048-bit key (256 bytes) encrypts at most 245 bytes. Throws when a step fails.
std::string Rsa(bool encrypt, EVP_PKEY* key, const std::string& in) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
  std::string out(static_cast<std::size_t>(EVP_PKEY_get_size(key)), '\0');
  // Goes in as the buffer's capacity and comes back as the length used. Decrypting a 32-character
  // session key with a 2048-bit key starts at 256 and ends at 32, hence the resize below.
  std::size_t written = out.size();
  const auto* src = reinterpret_cast<const unsigned char*>(in.data());
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const bool ok = encrypt ? EVP_PKEY_encrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                                EVP_PKEY_encrypt(ctx, dst, &written, src, in.size()) == 1
                          : EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                                EVP_PKEY_decrypt(ctx, dst, &written, src, in.size()) == 1;
  // Freed before the throw, so the failure path does not leak the context.
  EVP_PKEY_CTX_free(ctx);
  if (!ok) throw std::runtime_error("test server: RSA failed");
  out.resize(written);
  return out;
}

// Two digits come from each random byte: 32 digits need 16 bytes, and byte 0xAF becomes "af". An
// odd count is rounded down, so 5 would give 4 digits.
std::string RandomHex(std::size_t digits) {
  std::string bytes(digits / 2, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// The status is the HTTP one and stays 200 unless given. The "code" values Exchange puts in the
// body are separate from it, so its 400, 401 and 402 travel in a 200 reply.
LoopbackReply Json(const nlohmann::json& body, int status = 200) {
  return {.status = status, .body = body.dump(), .contentType = "application/json"};
}

}  // namespace

KeyExchangeServer::KeyExchangeServer(int serverKeyBits, LoopbackServer::Tls tls) : m_Server(tls) {
  EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(serverKeyBits));
  if (!key) throw std::runtime_error("test server: key generation failed");
  // Stored at once, as the PEM texts below are derived from the same key and Exchange later
  // decrypts with it.
  m_Key = key;
  BIO* pub = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(pub, key);
  m_PublicPem = BioText(pub);
  BIO_free(pub);
  BIO* priv = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
  m_PrivatePem = BioText(priv);
  BIO_free(priv);
  // A fault in the server's own handling answers 500 rather than ending the test run.
  m_Server.ScriptHandler("/v2/secret", [this](const RecordedRequest& r) {
    try {
      return Exchange(r);
    } catch (const std::exception& e) {
      return LoopbackReply{.status = 500, .body = e.what()};
    }
  });
  m_Server.ScriptHandler("/v2/echo", [this](const RecordedRequest& r) {
    try {
      return Echo(r);
    } catch (const std::exception& e) {
      return LoopbackReply{.status = 500, .body = e.what()};
    }
  });
}

KeyExchangeServer::~KeyExchangeServer() {
  // Stop serving before the key goes: the server's destructor joins its threads.
  m_Server.ScriptHandler("/v2/secret", [](const RecordedRequest&) { return LoopbackReply{.status = 503}; });
  m_Server.ScriptHandler("/v2/echo", [](const RecordedRequest&) { return LoopbackReply{.status = 503}; });
  // Exchange uses the key under this lock, so the free waits for a running exchange. The null left
  // behind is what makes Exchange answer 503.
  std::lock_guard lock(m_Lock);
  EVP_PKEY_free(Key(m_Key));
  m_Key = nullptr;
}

// Asks for the root address and cuts its last character, so that tests can append paths such as
// "/v2/echo" without doubling the slash.
std::string KeyExchangeServer::BaseUrl() const {
  std::string url = m_Server.Url("/");
  url.pop_back();
  return url;
}

// Affects exchanges that take the lock after this call; Echo does not look at m_Reply.
void KeyExchangeServer::SetReply(Reply reply) {
  std::lock_guard lock(m_Lock);
  m_Reply = reply;
}

// The IV is used as raw bytes, not decoded from hex or base64, and AES-CBC reads 16 of them.
void KeyExchangeServer::SetExpected(std::string appId, std::string token, std::string iv) {
  std::lock_guard lock(m_Lock);
  m_AppId = std::move(appId);
  m_Token = std::move(token);
  m_IV = std::move(iv);
}

std::vector<std::string> KeyExchangeServer::ClientPems() const {
  std::lock_guard lock(m_Lock);
  return m_ClientPems;
}
std::vector<int> KeyExchangeServer::ClientKeyBits() const {
  std::lock_guard lock(m_Lock);
  return m_ClientBits;
}
std::vector<std::string> KeyExchangeServer::SessionKeys() const {
  std::lock_guard lock(m_Lock);
  return m_SessionKeys;
}
// Counts what the HTTP server recorded, including exchanges answered with a scripted fault or an
// error code, so it can be higher than the number of client keys.
std::size_t KeyExchangeServer::ExchangeCount() const {
  std::size_t count = 0;
  for (const RecordedRequest& r : m_Server.Requests()) count += r.path == "/v2/secret";
  return count;
}
std::size_t KeyExchangeServer::BadSignatures() const {
  std::lock_guard lock(m_Lock);
  return m_BadSignatures;
}

LoopbackReply KeyExchangeServer::Exchange(const RecordedRequest& request) {
  std::lock_guard lock(m_Lock);
  if (!m_Key) return {.status = 503};
  // These three faults answer before the request is read, so no client key or session key is
  // recorded for them. The two remaining faults need the client's key and are handled further
  // down.
  switch (m_Reply) {
    case Reply::Http500: return {.status = 500, .body = "down"};
    case Reply::NotJson: return {.body = "<html>maintenance</html>", .contentType = "text/html"};
    case Reply::CodeNotZero: return Json({{"code", 1001}, {"message", "bad app"}, {"data", ""}});
    default: break;
  }
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
  // ends in the "no pub_secret" reply.
  const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("pub_secret") || !body["pub_secret"].is_string()) {
    return Json({{"code", 400}, {"message", "no pub_secret"}});
  }
  const std::string secret = body["pub_secret"].get<std::string>();
  if (secret.empty()) return Json({{"code", 401}, {"message", "empty pub_secret"}});
  // The whole client PEM must fit in one RSA block of the server's key, which ties the usable
  // client key size to serverKeyBits. Bad base64 or a failed decryption throws and becomes a 500.
  const std::string clientPem = Rsa(false, Key(m_Key), Unbase64(secret));
  BIO* bio = BIO_new_mem_buf(clientPem.data(), static_cast<int>(clientPem.size()));
  EVP_PKEY* client = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!client) return Json({{"code", 402}, {"message", "unreadable client key"}});
  m_ClientPems.push_back(clientPem);
  m_ClientBits.push_back(EVP_PKEY_get_bits(client));

  std::string sessionKey = RandomHex(32);
  std::string data;
  if (m_Reply == Reply::DataNotDecrypting) {
    // As long as a real RSA block for this client but not made by encrypting anything. No session
    // key is recorded, though the client key already is.
    data = Base64(std::string(static_cast<std::size_t>(EVP_PKEY_get_size(client)), 'z'));
  } else {
    // 20 characters match no AES key length (16, 24 or 32 bytes), while the RSA layer still
    // decrypts normally. The short key is recorded as sent.
    if (m_Reply == Reply::SessionKeyWrongLength) sessionKey = RandomHex(20);
    data = Base64(Rsa(true, client, sessionKey));
    m_SessionKeys.push_back(sessionKey);
  }
  EVP_PKEY_free(client);
  return Json({{"code", 0}, {"message", "ok"}, {"data", data}});
}

LoopbackReply KeyExchangeServer::Echo(const RecordedRequest& request) {
  std::lock_guard lock(m_Lock);
  std::vector<std::string> parts{m_AppId, m_Token, request.Header("Quillon-Sdk-ID"), request.Header("timestamp"),
                                 request.Header("random")};
  // Sorting bytewise makes the signature independent of which value is which. For example "app",
  // "tok", "id1", "1700" and "9f" join as "17009fappid1tok", with no separators, before hashing.
  std::sort(parts.begin(), parts.end());
  std::string joined;
  for (const std::string& p : parts) joined += p;
  // The comparison is exact, so the client must send lower-case hex. An echo before any session
  // key was sent gets the same 403 and is counted too.
  if (Md5Hex(joined) != request.Header("sign") || m_SessionKeys.empty()) {
    ++m_BadSignatures;
    return {.status = 403, .body = "bad signature"};
  }
  const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("data")) return {.status = 400};
  // After several exchanges only the last key sent opens the envelope. Its 32 hex characters are
  // used directly as 32 key bytes, which selects AES-256.
  const std::string& key = m_SessionKeys.back();
  const std::string plain = AesCbc(false, key, m_IV, Unbase64(body["data"].get<std::string>()));
  return Json({{"data", Base64(AesCbc(true, key, m_IV, "echo:" + plain))}});
}

std::string KeyExchangeServer::Base64(const std::string& bytes) {
  // EVP_EncodeBlock writes 4 characters per started group of 3 bytes plus a terminating NUL, hence
  // the extra byte. 16 bytes need 25 here and are cut to 24.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string KeyExchangeServer::Unbase64(const std::string& text) {
  std::string out(3 * (text.size() / 4) + 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) throw std::runtime_error("test server: not base64");
  // EVP_DecodeBlock counts padding as decoded zero bytes, so they are taken off by hand. 24
  // characters ending in "==" decode to 18, and 16 remain.
  std::size_t size = static_cast<std::size_t>(n);
  if (text.ends_with("==")) size -= 2;
  else if (text.ends_with("=")) size -= 1;
  out.resize(size);
  return out;
}

std::string KeyExchangeServer::Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

std::string KeyExchangeServer::AesCbc(bool encrypt, const std::string& key, const std::string& iv,
                                      const std::string& data) {
  const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_cbc()
                             : key.size() == 24 ? EVP_aes_192_cbc()
                                                : EVP_aes_256_cbc();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // Padding adds 1 to 16 bytes when encrypting, so one spare block is enough: 16 bytes of data
  // become 32.
  std::string out(data.size() + 16, '\0');
  int a = 0;
  int b = 0;
  const bool ok =
      EVP_CipherInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                        reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0) == 1 &&
      EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &a,
                       reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) == 1 &&
      EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + a, &b) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) throw std::runtime_error("test server: AES failed");
  out.resize(static_cast<std::size_t>(a + b));
  return out;
}

}  // namespace fv::test
