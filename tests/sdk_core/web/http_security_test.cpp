#include "sdk_core/web/http_security.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/thread_pool.h"
#include "platform/core/time.h"
#include "sdk_core/web/aes_util.h"
#include "sdk_core/util/date_util.h"
#include "sdk_core/util/md5_util.h"
#include "sdk_core/web/rsa_util.h"
#include "sdk_core/util/sdk_log.h"
#include "sdk_core/settings/setting_loader.h"
#include "platform/assets/resources.h"
#include "tests/support/temp_dir.h"
#include "tests/sdk_core/web/key_exchange_helpers.h"

namespace fv::QNSDK::Plugin {
namespace {

using platform::ConsoleCapture;
using platform::LogType;
using test::KeyExchangeServer;
using Reply = KeyExchangeServer::Reply;

constexpr const char* kAppId = "app-7781";
constexpr const char* kToken = "uni-token-55";
constexpr const char* kIV = "0F1E2D3C4B5A6978";
constexpr const char* kMissingKey =
    "网络请求公钥为空，请在（菜单项：Corvina中台SDK->统一配置）统一配置界面点击更新配置按钮拉取最新配置修复";

// A slice of each base64 line of a PEM text: enough to find the key in any log line.
void AddPemSecrets(std::set<std::string>& secrets, const std::string& pem) {
  std::size_t start = 0;
  while (start < pem.size()) {
    std::size_t end = pem.find('\n', start);
    if (end == std::string::npos) end = pem.size();
    const std::string line = pem.substr(start, end - start);
    if (!line.starts_with("-----") && line.size() >= 24) secrets.insert(line.substr(4, 20));
    start = end + 1;
  }
}

class HttpSecurityTest : public ::testing::Test {
 protected:
  explicit HttpSecurityTest(int serverKeyBits = 2048,
                            test::LoopbackServer::Tls tls = test::LoopbackServer::Tls::TestCa)
      : server(serverKeyBits, tls) {}

  void SetUp() override {
    platform::Console::SetEcho(false);
    QNPluginComm::Log().SetLogEnable(true);
    HttpSecurity::ResetForTests();
    QNWebRequest::SetOptions({.caFile = test::LoopbackServer::TestCaFile().string()});
    server.SetExpected(kAppId, kToken, kIV);
    serverKey = server.PublicPem();
    Configure();
  }

  // A fresh run pointed at the test server with its settings.
  void Configure() {
    HttpSecurity::ResetForTests();
    ASSERT_TRUE(HttpSecurity::SetHosts(server.BaseUrl(), server.BaseUrl()));
    ASSERT_TRUE(HttpSecurity::SetSessionIV(kIV));
    HttpSecurity::SetSettingsSource([this]() -> std::optional<HttpSecuritySettings> {
      return HttpSecuritySettings{.appId = kAppId, .uniSdkToken = kToken, .httpPublicKey = serverKey};
    });
  }

  // Every test ends with a scan of every line it wrote (the wrapper's lines included) for key
  // material: the server's keys, the client keys and session keys that the server saw.
  void TearDown() override {
    ScanForKeyMaterial();
    HttpSecurity::ResetForTests();
    QNWebRequest::SetOptions({});
    QNPluginComm::Log().SetLogEnable(false);
    platform::Console::SetEcho(true);
  }

  // Runs frames (1/60 s of virtual time each) until `done` holds, at most `frames`.
  bool RunUntil(const std::function<bool()>& done, int frames = 3000) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      // Key generation runs on the pool: let it finish before the virtual clock moves on.
      platform::ThreadPool::Shared().WaitIdle();
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
      runtime.Step();
    }
    return done();
  }
  // For exchanges that should succeed: the virtual clock holds still while a web request is
  // in flight, so a loopback exchange slowed by a busy machine never meets the game-time
  // limit of `CheckReady`; gives up after a minute of real time.
  bool RunUntilExchanged(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      platform::ThreadPool::Shared().WaitIdle();
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
      runtime.Step(platform::WebRequest::InFlightCount() > 0 ? 0.0 : 1.0 / 60.0);
    }
    return true;
  }
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) runtime.Step();
  }

  void ScanForKeyMaterial() const {
    std::set<std::string> secrets;
    AddPemSecrets(secrets, server.PublicPem());
    AddPemSecrets(secrets, server.PrivatePem());
    for (const std::string& pem : server.ClientPems()) AddPemSecrets(secrets, pem);
    for (const std::string& key : server.SessionKeys()) secrets.insert(key);
    for (const platform::ConsoleLine& line : capture.Lines()) {
      for (const std::string& secret : secrets) {
        EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
        EXPECT_EQ(line.stack.find(secret), std::string::npos) << line.stack;
      }
      for (const char* marker : {"PRIVATE KEY", "PUBLIC KEY", "pub_secret", "\"data\":\""}) {
        EXPECT_EQ(line.message.find(marker), std::string::npos) << line.message;
      }
    }
  }

  bool ErrorLogged(std::string_view text) const {
    for (const std::string& line : capture.Messages(LogType::Error)) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  platform::Runtime runtime;
  KeyExchangeServer server;
  std::string serverKey;
  ConsoleCapture capture;
};

// A good exchange: ready from then on, the envelope travels both ways through the server, and
// the client key is the largest that fits the server key's block.
TEST_F(HttpSecurityTest, GoodExchangeAndEnvelopeRoundTrip) {
  Task<bool> ready = HttpSecurity::CheckReady(30);
  EXPECT_EQ(HttpSecurity::aesGetState(), AesGetState::running);
  ASSERT_TRUE(RunUntilExchanged([&] { return ready.IsCompleted(); }));
  ASSERT_TRUE(ready.Result());
  EXPECT_TRUE(HttpSecurity::IsReady());
  EXPECT_EQ(HttpSecurity::aesGetState(), AesGetState::completed);
  EXPECT_EQ(server.ExchangeCount(), 1u);
  // A 2,048-bit server key carries 245 bytes: the 832-bit client key's PEM (235) fits, 896 not.
  EXPECT_EQ(server.ClientKeyBits(), std::vector<int>{832});

  // Ready at once from now on.
  Task<bool> again = HttpSecurity::CheckReady(0);
  ASSERT_TRUE(again.IsCompleted());
  EXPECT_TRUE(again.Result());
  bool waited = false;
  HttpSecurity::WaitReady(0, [&](bool ok) { waited = ok; });
  EXPECT_TRUE(waited);

  // The exchange request itself carried the signed headers.
  const test::RecordedRequest exchange = server.http().Requests().at(0);
  EXPECT_EQ(exchange.method, "POST");
  EXPECT_EQ(exchange.Header("Content-Type"), "application/json");
  EXPECT_TRUE(exchange.body.starts_with("{\"pub_secret\":\"")) << exchange.body;
  std::vector<std::string> sent;
  for (const auto& [name, value] : exchange.headers) {
    if (name == "Content-Type" || name.starts_with("Quillon-") || name == "sign" || name == "random" ||
        name == "timestamp") {
      sent.push_back(name);
    }
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"Content-Type", "Quillon-App-ID", "Quillon-App-Version", "Quillon-Sdk-ID",
                                            "Quillon-Sdk-Version", "sign", "random", "timestamp"}));

  // Envelope round trip: our envelope opens on the server, its answer opens here.
  const std::string text = "{\"uid\":42,\"name\":\"Grüße\"}";
  std::optional<std::string> envelope = HttpSecurity::MakeEncryptHttpReqJson(text);
  ASSERT_TRUE(envelope);
  EXPECT_TRUE(envelope->starts_with("{\"data\":\"")) << *envelope;
  const std::string value = envelope->substr(9, envelope->size() - 11);
  EXPECT_EQ(HttpSecurity::DecryptHttpResponse(value), text);

  const QNWebRequest::Headers headers = HttpSecurity::MakeHeaders();
  bool called = false;
  std::string reply;
  QNWebRequest::PostWithCallback(server.BaseUrl() + "/v2/echo", RequestPostType::Json, *envelope,
                                 [&](bool ok, const std::string& body) {
                                   called = true;
                                   EXPECT_TRUE(ok) << body;
                                   reply = body;
                                 },
                                 &headers);
  ASSERT_TRUE(RunUntil([&] { return called; }));
  EXPECT_EQ(server.BadSignatures(), 0u);
  const nlohmann::json answer = nlohmann::json::parse(reply);
  EXPECT_EQ(HttpSecurity::DecryptHttpResponse(answer["data"].get<std::string>()), "echo:" + text);
  // Text with its "=" padding cut off still decrypts.
  std::string unpadded = answer["data"].get<std::string>();
  while (unpadded.ends_with('=')) unpadded.pop_back();
  EXPECT_EQ(HttpSecurity::DecryptHttpResponse(unpadded), "echo:" + text);
  EXPECT_THROW(HttpSecurity::DecryptHttpResponse("AAAAAAAAAAAAAAAAAAAAAA"), CryptographicException);
}

// Without the server key the exchange is given up at once: no request, false, the line.
TEST_F(HttpSecurityTest, MissingServerKey) {
  for (const char* key : {"", "absent"}) {
    SCOPED_TRACE(key);
    Configure();
    if (std::string_view(key) == "absent") {
      HttpSecurity::SetSettingsSource([] { return std::optional<HttpSecuritySettings>(); });
    } else {
      serverKey = key;
    }
    capture.Clear();
    Task<bool> ready = HttpSecurity::CheckReady(3);
    ASSERT_TRUE(ready.IsCompleted());
    EXPECT_FALSE(ready.Result());
    EXPECT_EQ(HttpSecurity::aesGetState(), AesGetState::completed);
    EXPECT_EQ(capture.Messages(LogType::Error), std::vector<std::string>{kMissingKey});
    Frames(400);
    EXPECT_EQ(server.http().RequestCount(), 0u);
    EXPECT_FALSE(HttpSecurity::IsReady());
  }
}

// Every failed exchange is logged, leaves the state idle and is retried 5 s of game time
// later; meanwhile CheckReady times out on the frame clock. A good reply then ends it.
TEST_F(HttpSecurityTest, FailedExchangesRetryInGameTime) {
  struct Row {
    Reply reply;
    const char* line;  // the start of the error line
  };
  const Row rows[] = {
      {Reply::Http500, "[QuilSDK QNPluginComm] 获取的AES请求失败：HTTP/1.1 500 Internal Server Error"},
      {Reply::NotJson, "[QuilSDK QNPluginComm] 获取的AES解析失败：reply is not a JSON object ("},
      {Reply::CodeNotZero, "[QuilSDK QNPluginComm] 获取的AES解析失败：code 1001 ("},
      {Reply::DataNotDecrypting, "[QuilSDK QNPluginComm] 获取的AES解析失败：data does not decrypt ("},
      {Reply::SessionKeyWrongLength, "[QuilSDK QNPluginComm] 获取的AES解析失败：the session key has a wrong length ("},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.reply));
    Configure();
    server.SetReply(row.reply);
    server.http().ClearRequests();
    capture.Clear();

    const double askedAt = platform::Time::realtimeSinceStartup();
    Task<bool> ready = HttpSecurity::CheckReady(1);
    double answeredAt = -1;
    ready.ContinueWith([&](const Task<bool>&) { answeredAt = platform::Time::realtimeSinceStartup(); });
    ASSERT_TRUE(RunUntil([] { return HttpSecurity::aesGetState() == AesGetState::idle; }));
    const double failedAt = platform::Time::time();
    bool lineFound = false;
    for (const std::string& line : capture.Messages(LogType::Error)) lineFound |= line.starts_with(row.line);
    EXPECT_TRUE(lineFound) << (capture.Messages(LogType::Error).empty() ? "" : capture.Messages(LogType::Error)[0]);
    EXPECT_EQ(server.ExchangeCount(), 1u);

    // CheckReady(1) gives up one second after it began, not before.
    ASSERT_TRUE(RunUntil([&] { return ready.IsCompleted(); }, 120));
    EXPECT_FALSE(ready.Result());
    EXPECT_GE(answeredAt - askedAt, 1.0);
    EXPECT_LT(answeredAt - askedAt, 1.1);

    // While the game clock stands still, no retry.
    platform::Time::set_timeScale(0);
    Frames(600);
    EXPECT_EQ(server.ExchangeCount(), 1u);
    platform::Time::set_timeScale(1);
    // Not before 5 s of game time since the failure...
    while (platform::Time::time() < failedAt + 4.9) runtime.Step();
    EXPECT_EQ(server.ExchangeCount(), 1u);
    // ...and then the retry goes out.
    server.SetReply(Reply::Good);
    ASSERT_TRUE(RunUntil([] { return HttpSecurity::IsReady(); }, 600));
    EXPECT_EQ(server.ExchangeCount(), 2u);
    EXPECT_GE(platform::Time::time(), failedAt + 5.0);
    EXPECT_EQ(HttpSecurity::aesGetState(), AesGetState::completed);
  }
}

// A forced refresh runs a new exchange whose key replaces the old one.
TEST_F(HttpSecurityTest, ForcedRefreshReplacesTheSessionKey) {
  Task<bool> first = HttpSecurity::RequestAES(false);
  ASSERT_TRUE(RunUntil([&] { return first.IsCompleted(); }));
  ASSERT_TRUE(first.Result());
  const std::string before = *HttpSecurity::EncryptHttpParam("same text");

  Task<bool> second = HttpSecurity::RequestAES(true);
  EXPECT_FALSE(second == first);
  ASSERT_TRUE(RunUntil([&] { return second.IsCompleted(); }));
  EXPECT_TRUE(second.Result());
  EXPECT_EQ(server.ExchangeCount(), 2u);
  ASSERT_EQ(server.SessionKeys().size(), 2u);
  EXPECT_NE(*HttpSecurity::EncryptHttpParam("same text"), before);
  // The key pair is made once per run: the same client key went out twice.
  EXPECT_EQ(server.ClientPems()[0], server.ClientPems()[1]);
  // One exchange in flight at a time.
  HttpSecurity::RequestAES(true);
  HttpSecurity::RequestAES(false);
  ASSERT_TRUE(RunUntil([] { return HttpSecurity::aesGetState() == AesGetState::completed; }));
  EXPECT_EQ(server.ExchangeCount(), 3u);
}

// By default the settings come from the common settings asset: the server key, the token
// and the current platform's app id sign and secure the exchange; the private key field is
// never read or logged.
TEST_F(HttpSecurityTest, ReadsTheCommonSettingsAsset) {
  test::TempDir dir;
  nlohmann::json fields = {{"UniSdkToken", kToken},
                           {"HttpPublicKey", server.PublicPem()},
                           {"HttpPrivateKey", "PRIVATE-FIELD-VALUE"},
                           {"PlatformData", {{{"Platform", 2}, {"AppID", "ios-app"}}, {{"Platform", 1}, {"AppID", kAppId}}}}};
  dir.Write("Resources/QNSDKCommonSettings.asset",
            nlohmann::json({{"class", "CommonSetting"}, {"fields", fields}}).dump());
  platform::Resources::SetRoot(dir / "Resources");
  SettingLoader::ResetForTests();
  HttpSecurity::SetSettingsSource(nullptr);

  Task<bool> ready = HttpSecurity::CheckReady(30);
  ASSERT_TRUE(RunUntilExchanged([&] { return ready.IsCompleted(); }));
  EXPECT_TRUE(ready.Result());
  const QNWebRequest::Headers headers = HttpSecurity::MakeHeaders();
  EXPECT_EQ(headers[1].second, kAppId);
  bool ok = false;
  QNWebRequest::PostWithCallback(server.BaseUrl() + "/v2/echo", RequestPostType::Json,
                                 *HttpSecurity::MakeEncryptHttpReqJson("{}"),
                                 [&](bool success, const std::string&) { ok = success; }, &headers);
  ASSERT_TRUE(RunUntil([&] { return ok; }));
  EXPECT_EQ(server.BadSignatures(), 0u);
  EXPECT_FALSE(capture.Contains("PRIVATE-FIELD-VALUE"));
  SettingLoader::ResetForTests();
  platform::Resources::UnloadUnusedAssets();
}

// Without a session key nothing is encrypted, and no envelope with an empty value is made.
TEST_F(HttpSecurityTest, NothingWithoutASessionKey) {
  EXPECT_FALSE(HttpSecurity::IsReady());
  EXPECT_EQ(HttpSecurity::EncryptHttpParam("x"), std::nullopt);
  EXPECT_EQ(HttpSecurity::DecryptHttpResponse("eA=="), std::nullopt);
  EXPECT_EQ(HttpSecurity::MakeEncryptHttpReqJson("x"), std::nullopt);
}

// Debug mode uses the test server and logs the key lines with their lengths only.
TEST_F(HttpSecurityTest, DebugModeLogsLengthsOnly) {
  HttpSecurity::SetDebug();
  EXPECT_TRUE(HttpSecurity::debug());
  EXPECT_EQ(HttpSecurity::host(), server.BaseUrl());
  Task<bool> ready = HttpSecurity::CheckReady(30);
  ASSERT_TRUE(RunUntilExchanged([&] { return ready.IsCompleted(); }));
  ASSERT_TRUE(ready.Result());
  const std::size_t localPem = RSAUtil::PublicPemLength(832);
  const std::vector<std::string> expected = {
      "本地公钥：(" + std::to_string(localPem) + " bytes)",
      "本地公钥：(" + std::to_string(localPem) + " bytes)",
      "服务器公钥：(" + std::to_string(server.PublicPem().size()) + " bytes)",
  };
  std::vector<std::string> keyLines;
  bool replyLine = false;
  for (const std::string& line : capture.Messages(LogType::Log)) {
    if (line.starts_with("本地公钥：") || line.starts_with("服务器公钥：")) keyLines.push_back(line);
    replyLine |= line.starts_with("交换密钥返回：(") && line.ends_with(" bytes)");
  }
  EXPECT_EQ(keyLines, expected);
  EXPECT_TRUE(replyLine);
}

// Addresses must be https, or http to a loopback host.
TEST(HttpSecurityHosts, OnlyVerifiedOrLoopback) {
  platform::Console::SetEcho(false);
  HttpSecurity::ResetForTests();
  struct Row {
    const char* url;
    bool allowed;
  };
  const Row rows[] = {{"https://sdk.example.com", true},  {"http://127.0.0.1:8080", true},
                      {"http://localhost:1", true},        {"http://sdk.example.com", false},
                      {"ftp://sdk.example.com", false},    {"https://", false},
                      {"sdk.example.com", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(HttpSecurity::SetHosts(row.url, "https://test.example.com"), row.allowed);
    EXPECT_EQ(HttpSecurity::SetHosts("https://test.example.com", row.url), row.allowed);
  }
  EXPECT_FALSE(HttpSecurity::SetSessionIV("0f1e2d3c4b5a6978"));
  EXPECT_FALSE(HttpSecurity::SetSessionIV("0F1E2D3C4B5A697"));
  EXPECT_TRUE(HttpSecurity::SetSessionIV("0F1E2D3C4B5A6978"));
  HttpSecurity::ResetForTests();
  platform::Console::SetEcho(true);
}

// The header map: names in their order, a fresh random and signature per map, and the
// signature over app id, token, SDK id, time stamp and random.
TEST(HttpSecurityHeaders, OrderAndSignature) {
  HttpSecurity::ResetForTests();
  DateUtil::SetWallClock([] { return std::int64_t{1767000000123}; });
  platform::Application::set_version("3.4.5");
  HttpSecurity::SetSettingsSource([]() -> std::optional<HttpSecuritySettings> {
    return HttpSecuritySettings{.appId = kAppId, .uniSdkToken = kToken, .httpPublicKey = "x"};
  });
  const QNWebRequest::Headers a = HttpSecurity::MakeHeaders();
  const QNWebRequest::Headers b = HttpSecurity::MakeHeaders();
  const std::vector<std::string> names = {"Content-Type", "Quillon-App-ID", "Quillon-App-Version", "Quillon-Sdk-ID",
                                          "Quillon-Sdk-Version", "sign", "random", "timestamp"};
  ASSERT_EQ(a.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(a[i].first, names[i]);
  EXPECT_EQ(a[0].second, "application/json");
  EXPECT_EQ(a[1].second, kAppId);
  EXPECT_EQ(a[2].second, "3.4.5");
  EXPECT_EQ(a[3].second, "1767000000");
  EXPECT_EQ(a[4].second, "2.1.0");
  EXPECT_EQ(a[7].second, "1767000000");
  EXPECT_EQ(a[6].second.size(), 32u);
  EXPECT_EQ(a[6].second.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Same second: the same SDK id and time stamp, another random and so another signature.
  EXPECT_EQ(b[3].second, a[3].second);
  EXPECT_EQ(b[7].second, a[7].second);
  EXPECT_NE(b[6].second, a[6].second);
  EXPECT_NE(b[5].second, a[5].second);
  std::vector<std::string> parts{kAppId, kToken, a[3].second, a[7].second, a[6].second};
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(a[5].second, MD5Util::StrToMD5(parts[0] + parts[1] + parts[2] + parts[3] + parts[4]));

  // Caller headers replace in place and append new names.
  const QNWebRequest::Headers extra{{"random", "mine"}, {"X-Trace", "1"}};
  const QNWebRequest::Headers c = HttpSecurity::MakeHeaders(&extra);
  ASSERT_EQ(c.size(), 9u);
  EXPECT_EQ(c[6], (std::pair<std::string, std::string>{"random", "mine"}));
  EXPECT_EQ(c[8], (std::pair<std::string, std::string>{"X-Trace", "1"}));
  DateUtil::SetWallClock(nullptr);
  platform::Application::ResetToDefaults();
  HttpSecurity::ResetForTests();
}

// The signature sorts by UTF-16 code units, puts a null part first and counts it as empty.
TEST(HttpSecurityHeaders, MakeSign) {
  struct Row {
    const char* name;
    std::vector<std::optional<std::string>> parts;
    std::string signedText;
  };
  const std::string halfwidth = "\xEF\xBD\xA1";      // U+FF61
  const std::string emoji = "\xF0\x9F\x98\x80";       // U+1F600: D83D DE00 in UTF-16
  const Row rows[] = {
      {"b a c", {"b", "a", "c"}, "abc"},
      {"null part", {"b", std::nullopt, "a"}, "ab"},
      {"empty and null", {"", std::nullopt, "z"}, "z"},
      {"upper before lower", {"b", "B", "a"}, "Bab"},
      {"surrogates before U+FF61", {halfwidth, emoji}, emoji + halfwidth},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::optional<std::string>> parts = row.parts;
    EXPECT_EQ(HttpSecurity::MakeSign(parts), MD5Util::StrToMD5(row.signedText));
  }
  std::vector<std::optional<std::string>> parts{"b", std::nullopt, "a"};
  HttpSecurity::MakeSign(parts);
  EXPECT_EQ(parts, (std::vector<std::optional<std::string>>{std::nullopt, "a", "b"}));
  std::vector<std::optional<std::string>> none;
  EXPECT_EQ(HttpSecurity::MakeSign(none), MD5Util::StrToMD5(""));
}

struct Item {
  int id = 0;
  std::string name;
};
constexpr auto JsonMembersOf(std::type_identity<Item>) {
  using platform::JsonField;
  return platform::JsonMembers(JsonField("id", &Item::id), JsonField("name", &Item::name));
}

// A JSON array reads through its wrapper object.
TEST(HttpSecurityJson, ArrayToList) {
  const std::vector<Item> items = HttpSecurity::JsonArrayToList<Item>(R"([{"id":1,"name":"a"},{"id":2}])");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "a");
  EXPECT_EQ(items[1].id, 2);
  EXPECT_TRUE(HttpSecurity::JsonArrayToList<int>("[]").empty());
  EXPECT_THROW(HttpSecurity::JsonArrayToList<int>("{\"a\":1}"), std::invalid_argument);
  EXPECT_THROW(HttpSecurity::JsonArrayToList<int>("[1,"), std::invalid_argument);
}

// A server key too small for the client's public key PEM: the encryption fails, nothing is
// sent (never an empty "pub_secret"), and the exchange is retried.
class SmallServerKeyTest : public HttpSecurityTest {
 protected:
  SmallServerKeyTest() : HttpSecurityTest(1024) {}
};

TEST_F(SmallServerKeyTest, RefusedAndRetried) {
  Task<bool> ready = HttpSecurity::CheckReady(2);
  ASSERT_TRUE(RunUntil([] { return HttpSecurity::aesGetState() == AesGetState::idle; }));
  EXPECT_TRUE(ErrorLogged("获取的AES请求失败：the local public key could not be encrypted under the server key"));
  bool exceptionLogged = false;
  for (const std::string& line : capture.Messages(LogType::Exception)) {
    exceptionLogged |= line.find("longer than one block") != std::string::npos;
  }
  EXPECT_TRUE(exceptionLogged);
  ASSERT_TRUE(RunUntil([&] { return ready.IsCompleted(); }));
  EXPECT_FALSE(ready.Result());
  while (platform::Time::time() < 12) runtime.Step();
  EXPECT_EQ(server.http().RequestCount(), 0u);
  EXPECT_EQ(HttpSecurity::aesGetState(), AesGetState::idle);
}

// A server whose certificate is not trusted is refused: the exchange fails and retries.
class UntrustedServerTest : public HttpSecurityTest {
 protected:
  UntrustedServerTest() : HttpSecurityTest(2048, test::LoopbackServer::Tls::SelfSigned) {}
};

TEST_F(UntrustedServerTest, Refused) {
  Task<bool> ready = HttpSecurity::CheckReady(30);
  ASSERT_TRUE(RunUntil([] { return HttpSecurity::aesGetState() == AesGetState::idle; }));
  EXPECT_TRUE(ErrorLogged("获取的AES请求失败：Unable to complete SSL connection"));
  EXPECT_FALSE(HttpSecurity::IsReady());
  EXPECT_EQ(server.ExchangeCount(), 0u);
}

// A debug-mode run through a failed and a good exchange and a secured request: the
// fixture's scan then finds no key material in any line, debug lines included.
TEST_F(HttpSecurityTest, DebugRunLogsNoKeyMaterial) {
  HttpSecurity::SetDebug();
  server.SetReply(Reply::CodeNotZero);
  Task<bool> ready = HttpSecurity::RequestAES(false);
  ASSERT_TRUE(RunUntil([] { return HttpSecurity::aesGetState() == AesGetState::idle; }));
  server.SetReply(Reply::Good);
  ASSERT_TRUE(RunUntil([&] { return HttpSecurity::IsReady(); }, 1000));
  const std::string envelope = *HttpSecurity::MakeEncryptHttpReqJson("payload");
  const QNWebRequest::Headers headers = HttpSecurity::MakeHeaders();
  bool called = false;
  QNWebRequest::PostWithCallback(server.BaseUrl() + "/v2/echo", RequestPostType::Json, envelope,
                                 [&](bool ok, const std::string&) { called = ok; }, &headers);
  ASSERT_TRUE(RunUntil([&] { return called; }));
  EXPECT_FALSE(server.SessionKeys().empty());
  EXPECT_GT(capture.Lines().size(), 10u);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
