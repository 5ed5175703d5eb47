#pragma once
// A key-exchange server for the request security tests: the loopback HTTPS server answering
// "/v2/secret" as the application server does (RSA-decrypts the client's public key with its
// own private key, sends a session key encrypted under it) and "/v2/echo", which checks the
// signed headers, opens the AES envelope and answers with an envelope of "echo:" + the text.
// Written on OpenSSL directly, not on the classes under test. Scripted faults replace the
// exchange reply.

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

namespace fv::test {

class KeyExchangeServer {
 public:
  enum class Reply {
    Good,
    Http500,
    NotJson,
    CodeNotZero,
    DataNotDecrypting,
    SessionKeyWrongLength,
  };

  explicit KeyExchangeServer(int serverKeyBits = 2048, LoopbackServer::Tls tls = LoopbackServer::Tls::TestCa);
  ~KeyExchangeServer();

  // Base address (no trailing slash).
  std::string BaseUrl() const;
  std::string PublicPem() const { return m_PublicPem; }
  std::string PrivatePem() const { return m_PrivatePem; }
  // What the exchange answers from now on.
  void SetReply(Reply reply);
  // The app id, token and IV that "/v2/echo" checks against.
  void SetExpected(std::string appId, std::string token, std::string iv);

  // What the server learnt: the client public keys received, the session keys sent.
  std::vector<std::string> ClientPems() const;
  std::vector<int> ClientKeyBits() const;
  std::vector<std::string> SessionKeys() const;
  std::size_t ExchangeCount() const;
  // Echo requests whose signature did not match (the reply was 403).
  std::size_t BadSignatures() const;

  LoopbackServer& http() { return m_Server; }

  // Helpers on OpenSSL for the tests.
  static std::string Base64(const std::string& bytes);
  static std::string Unbase64(const std::string& text);
  static std::string Md5Hex(const std::string& text);
  static std::string AesCbc(bool encrypt, const std::string& key, const std::string& iv, const std::string& data);

 private:
  LoopbackReply Exchange(const RecordedRequest& request);
  LoopbackReply Echo(const RecordedRequest& request);

  LoopbackServer m_Server;
  void* m_Key = nullptr;  // EVP_PKEY
  std::string m_PublicPem;
  std::string m_PrivatePem;
  mutable std::mutex m_Lock;  // guards everything below
  Reply m_Reply = Reply::Good;
  std::string m_AppId, m_Token, m_IV;
  std::vector<std::string> m_ClientPems;
  std::vector<int> m_ClientBits;
  std::vector<std::string> m_SessionKeys;
  std::size_t m_BadSignatures = 0;
};

}  // namespace fv::test
