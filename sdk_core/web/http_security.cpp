/*
 * Trades a fresh RSA key pair for an AES session key from the server, then encrypts and decrypts
 * texts with it, and builds the signed request headers. RequestAES leads through DoAESRequest to
 * key generation on a worker, back on the main thread to an encrypted request body, then to Send
 * and OnExchangeReply, which installs the session cipher. A failed attempt goes to ScheduleRetry,
 * which enters RequestAES again under the same task, so a waiter can still see the later success.
 * The functions share one State without a lock, so it belongs to the main thread; deferred
 * callbacks carry its epoch and stop when that has changed.
 */
#include "sdk_core/web/http_security.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/engine_work.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/core/time.h"
#include "platform/io/web_request_security.h"
#include "sdk_core/web/aes_util.h"
#include "sdk_core/web/crypto_text_private.h"
#include "sdk_core/util/date_util.h"
#include "sdk_core/loom/loom_util.h"
#include "sdk_core/util/md5_util.h"
#include "sdk_core/web/rsa_util.h"
#include "sdk_core/util/sdk_log.h"
#include "sdk_core/web/secure_random.h"
#include "sdk_core/settings/setting_loader.h"

namespace fv::QNSDK::Plugin {
namespace {

// Settings: the server addresses and the IV agreed with the server.
constexpr std::string_view kHostRelease = "https://sdk.fernvale.example";
constexpr std::string_view kHostDebug = "https://sdk-test.fernvale.example";
constexpr std::string_view kSessionIV = "5A3F0C81D2E94B67";

constexpr std::string_view kMissingServerKey =
    "网络请求公钥为空，请在（菜单项：Corvina中台SDK->统一配置）统一配置界面点击更新配置按钮拉取最新配置修复";
constexpr std::string_view kRequestFailed = "获取的AES请求失败：";
constexpr std::string_view kReplyUnreadable = "获取的AES解析失败：";

struct State {
  std::string hostRelease{kHostRelease};
  std::string hostDebug{kHostDebug};
  std::string host{kHostRelease};
  bool debug = false;
  std::string sessionIV{kSessionIV};
  HttpSecurity::SettingsSource settings;

  RSAUtil* rsaLocal = nullptr;  // this run's pair, made once
  RsaKey localPublicKey;
  std::unique_ptr<AESUtil> aes;  // the one current session cipher
  // The finished request body. Once it is set, DoAESRequest stops reading the settings and resends
  // this text, so a server key that changes later in the run has no effect.
  std::optional<std::string> aesGetJson;
  // Outlives single attempts: a failed one leaves it pending for the retry, and only a received
  // key or a missing server key completes it.
  std::optional<TaskCompletionSource<bool>> aesGetTask;
  std::optional<std::int64_t> startTimeStamp;
  AesGetState aesGetState = AesGetState::none;
  // Bumped by a reset, so that a key generation or a retry of an earlier run is dropped.
  std::uint64_t epoch = 0;
};

State& S() {
  static State state;
  return state;
}

const SDKLog& Log() { return QNPluginComm::Log(); }

std::string Lengths(std::size_t bytes) { return "(" + std::to_string(bytes) + " bytes)"; }

// The common settings asset; nothing when it is missing or of the wrong class. Its private
// key field is never read.
std::optional<HttpSecuritySettings> ReadCommonSettings() {
  std::shared_ptr<CommSettings::CommSetting> setting;
  // Only a wrong asset class is turned into "no settings"; any other exception passes to the
  // caller.
  try {
    setting = SettingLoader::CommSetting();
  } catch (const std::bad_cast&) {
    return std::nullopt;
  }
  if (!setting) return std::nullopt;
  return HttpSecuritySettings{.appId = setting->CurPlatformAppId(),
                              .uniSdkToken = setting->UniSdkToken,
                              .httpPublicKey = setting->HttpPublicKey};
}

std::optional<HttpSecuritySettings> ReadSettings() {
  const State& s = S();
  return s.settings ? s.settings() : ReadCommonSettings();
}

void CompleteTask(bool result) {
  State& s = S();
  // An exchange repeated without forceRefresh finds its task already completed; TrySetResult then
  // leaves the first outcome in place.
  if (s.aesGetTask) s.aesGetTask->TrySetResult(result);
}

void ScheduleRetry() {
  State& s = S();
  // Idle has to replace running here, or DoAESRequest would take the failed attempt for one still
  // in flight and the retry would do nothing.
  s.aesGetState = AesGetState::idle;
  const std::uint64_t epoch = s.epoch;
  Util::LoomUtil::Initialize();
  Util::LoomUtil::QueueOnMainThread(
      [epoch] {
        if (S().epoch == epoch) HttpSecurity::RequestAES(false);
      },
      HttpSecurity::retryIntervalSeconds);
}

// These are the key sizes of AES-128, AES-192 and AES-256.
bool ValidSessionKeyLength(std::size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

// Why the reply gives no session key, or "" with `key` set.
std::string ReadReply(const std::string& text, std::string& key) {
  nlohmann::ordered_json reply;
  std::string error;
  if (!platform::JsonObjectMapper::ParseText(text, reply, error) || !reply.is_object()) {
    return "reply is not a JSON object";
  }
  HttpResponse response;
  if (const platform::JsonReadResult read = platform::JsonObjectMapper::Read(reply, response); !read.ok()) {
    return "reply does not read: " + read.Summary();
  }
  if (response.code != 0) return "code " + std::to_string(response.code);
  // rsaLocal is set by now: a reply needs a sent body, and a body is built only after OnKeyPair
  // has stored the pair.
  key = S().rsaLocal->Decrypt(response.data);
  if (key.empty()) return "data does not decrypt";
  if (!ValidSessionKeyLength(key.size())) {
    // The caller wipes the key only after using it, so a rejected one is wiped here.
    detail::Wipe(key);
    return "the session key has a wrong length";
  }
  return {};
}

void OnExchangeReply(std::uint64_t epoch, bool ok, const std::string& text) {
  State& s = S();
  if (s.epoch != epoch) return;
  if (s.debug) platform::Console::Info("交换密钥返回：" + Lengths(text.size()));
  std::string key;
  // After a failed request, text is the error message and not a reply, so it is not parsed and why
  // stays empty.
  std::string why = ok ? ReadReply(text, key) : std::string();
  if (ok && why.empty()) {
    // The new cipher is fully set up before it replaces the current one, so an earlier session
    // stays usable while a refresh is under way or failing.
    auto cipher = std::make_unique<AESUtil>();
    cipher->Secret(key);
    cipher->SetIV(s.sessionIV);
    detail::Wipe(key);
    s.aes = std::move(cipher);  // the replaced cipher wipes its key as it goes
    s.aesGetState = AesGetState::completed;
    CompleteTask(true);
    return;
  }
  if (!ok) {
    Log().E({kRequestFailed, text});
  } else {
    Log().E({kReplyUnreadable, why + " " + Lengths(text.size())});
  }
  ScheduleRetry();
}

void Send() {
  State& s = S();
  // Set before posting, so that a RequestAES call made meanwhile returns the task without sending
  // again.
  s.aesGetState = AesGetState::running;
  const QNWebRequest::Headers headers = HttpSecurity::MakeHeaders();
  const std::uint64_t epoch = s.epoch;
  // The host is read at each send, so a retry follows SetDebug and SetHosts. PostWithCallback uses
  // the headers only before it returns, which lets them be a local.
  QNWebRequest::PostWithCallback(
      s.host + "/v2/secret", RequestPostType::Json, *s.aesGetJson,
      [epoch](bool ok, const std::string& text) { OnExchangeReply(epoch, ok, text); }, &headers,
      QNWebRequest::PostLog::Withheld);
}

// Builds the exchange body from this run's public key and sends it.
void BuildBodyAndSend(const std::string& serverKey) {
  State& s = S();
  const std::string localPem = RSAUtil::KeyToPem(s.localPublicKey, false);
  const std::string secret = RSAUtil::getInstance(serverKey, false).Encrypt(localPem);
  if (secret.empty()) {
    Log().E({kRequestFailed, "the local public key could not be encrypted under the server key"});
    ScheduleRetry();
    return;
  }
  // The secret is base64, whose characters need no JSON escaping, so it can be joined in directly.
  s.aesGetJson = "{\"pub_secret\":\"" + secret + "\"}";
  if (s.debug) {
    platform::Console::Info("本地公钥：" + Lengths(localPem.size()));
    platform::Console::Info("服务器公钥：" + Lengths(serverKey.size()));
  }
  Send();
}

void OnKeyPair(std::uint64_t epoch, std::shared_ptr<RsaKeyPair> pair, std::string error, std::string serverKey) {
  State& s = S();
  if (s.epoch != epoch) return;
  if (!pair) {
    Log().E({kRequestFailed, error});
    ScheduleRetry();
    return;
  }
  // Kept for the whole run: the reply can be decrypted only with the private half of the pair
  // whose public half was sent, and retries reuse both.
  s.rsaLocal = &RSAUtil::getInstance(*pair);
  s.localPublicKey = s.rsaLocal->publicKey();
  if (s.debug) platform::Console::Info("本地公钥：" + Lengths(RSAUtil::KeyToPem(s.localPublicKey, false).size()));
  BuildBodyAndSend(serverKey);
}

// Makes this run's key pair on the shared pool, sized to fit the server key's block.
void GenerateLocalPair(const std::string& serverKey) {
  State& s = S();
  s.aesGetState = AesGetState::running;
  const int bits = RSAUtil::LargestKeyBitsFor(RSAUtil::getInstance(serverKey, false).ModulusBytes());
  const std::uint64_t epoch = s.epoch;
  // Engine work: on the virtual clock the pair is in the frame after the one that asked,
  // however long the generation takes.
  platform::EngineWork::Post("HttpSecurity key pair", [epoch, bits, serverKey] {
    // The worker uses its captured values and never S(), which has no lock. The result returns
    // through the dispatcher, and OnKeyPair writes it to the state on the main thread.
    std::shared_ptr<RsaKeyPair> pair;
    std::string error;
    // A failure travels as a null pair with its message, which OnKeyPair logs and answers with a
    // retry.
    try {
      pair = std::make_shared<RsaKeyPair>(RSAUtil::GenerateKeyPair(bits));
    } catch (const std::exception& e) {
      error = e.what();
    }
    platform::MainThreadDispatcher::Post(
        [epoch, pair, error, serverKey] { OnKeyPair(epoch, pair, error, serverKey); });
  });
}

bool AllowedHost(std::string_view url) {
  if (url.starts_with("https://")) return !platform::web_security::HostOf(url).empty();
  return url.starts_with("http://") && platform::web_security::IsLoopbackHost(platform::web_security::HostOf(url));
}

// One UTF-16 code unit sequence per text, as the ordinal comparison of the runtime sees it;
// bytes that are not UTF-8 read as U+FFFD.
std::u16string Utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0xFFFD;
    std::size_t n = 1;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b <= 0xF4) {
      n = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For C3 A9,
      // v starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
      std::uint32_t v = b & (0xFF >> (n + 1));
      // A sequence cut off by the end of the text is bad from the start, so the loop never reads
      // past it.
      bool good = i + n <= text.size();
      for (std::size_t k = 1; good && k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        good = (c & 0xC0) == 0x80;
        v = (v << 6) | (c & 0x3F);
      }
      const bool shortest = (n == 2) || (n == 3 && v >= 0x800) || (n == 4 && v >= 0x10000);
      if (good && shortest && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
        cp = v;
      } else {
        // Only the lead byte is consumed, and the bytes after it are examined afresh. The encoded
        // surrogate ED A0 80 therefore gives three U+FFFD.
        n = 1;
      }
    }
    if (cp >= 0x10000) {
      // Splits a code point into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
      // give D83D and whose lower ten bits 0x200 give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

}  // namespace

void HttpSecurity::SetDebug() {
  State& s = S();
  s.host = s.hostDebug;
  s.debug = true;
}

bool HttpSecurity::debug() { return S().debug; }

std::string HttpSecurity::host() { return S().host; }

bool HttpSecurity::SetHosts(std::string_view release, std::string_view debug) {
  // Both addresses are checked before either is stored, so a refusal cannot leave a half-changed
  // pair.
  if (!AllowedHost(release) || !AllowedHost(debug)) {
    platform::Console::Error("HttpSecurity: refused server address (https, or http to a loopback host only)");
    return false;
  }
  State& s = S();
  s.hostRelease = std::string(release);
  s.hostDebug = std::string(debug);
  s.host = s.debug ? s.hostDebug : s.hostRelease;
  return true;
}

bool HttpSecurity::SetSessionIV(std::string_view iv) {
  const bool hex = iv.size() == 16 && std::all_of(iv.begin(), iv.end(), [](char c) {
                     return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
                   });
  // Read when a session cipher is built: a cipher already in use keeps its IV, and the new one
  // applies from the next exchange.
  if (hex) S().sessionIV = std::string(iv);
  return hex;
}

void HttpSecurity::SetSettingsSource(SettingsSource source) { S().settings = std::move(source); }

bool HttpSecurity::IsReady() { return S().aes != nullptr; }

std::string HttpSecurity::SDK_ID() {
  State& s = S();
  if (!s.startTimeStamp) s.startTimeStamp = DateUtil::GetCurrentTimeStamp(true);
  return std::to_string(*s.startTimeStamp);
}

AesGetState HttpSecurity::aesGetState() { return S().aesGetState; }

Task<bool> HttpSecurity::RequestAES(bool forceRefresh) {
  State& s = S();
  SDK_ID();  // the run's id is fixed at first use
  // A forced refresh replaces only a completed task. A pending one is kept, since callers may
  // already be waiting on it.
  if (!s.aesGetTask || (forceRefresh && s.aesGetTask->task().IsCompleted())) s.aesGetTask.emplace();
  const Task<bool> task = s.aesGetTask->task();
  DoAESRequest();
  return task;
}

void HttpSecurity::DoAESRequest() {
  State& s = S();
  if (!s.aesGetJson) {
    const std::optional<HttpSecuritySettings> settings = ReadSettings();
    // Without a server key no retry is scheduled: the task ends with false, and a new attempt
    // needs another RequestAES call.
    if (!settings || settings->httpPublicKey.empty()) {
      platform::Console::Error(kMissingServerKey);
      s.aesGetState = AesGetState::completed;
      CompleteTask(false);
      return;
    }
    if (s.aesGetState == AesGetState::running) return;
    // The pair already exists when an earlier attempt failed at encrypting the body; then only the
    // body is built again.
    if (!s.rsaLocal) {
      GenerateLocalPair(settings->httpPublicKey);
    } else {
      BuildBodyAndSend(settings->httpPublicKey);
    }
    return;
  }
  if (s.aesGetState == AesGetState::running) return;
  Send();
}

Task<bool> HttpSecurity::CheckReady(int timeOutSeconds) {
  State& s = S();
  if (s.aes) return FromResult(true);
  Task<bool> exchange = s.aesGetTask ? s.aesGetTask->task() : RequestAES(false);
  // Success needs the cipher as well as the task's result, so true means EncryptHttpParam will not
  // return null.
  const auto outcome = [](const Task<bool>& t) { return t.Result() && HttpSecurity::IsReady(); };
  if (exchange.IsCompleted()) return FromResult(outcome(exchange));

  TaskCompletionSource<bool> ready;
  // The limit ends this wait and not the exchange. With a limit of 3 seconds and a failed first
  // attempt, the waiter gets false before the retry, due 5 seconds after the failure, has run.
  const double due = platform::Time::realtimeSinceStartup() + timeOutSeconds;
  // Shared because the continuation is registered before the hook exists; it reads the id that is
  // filled in further down.
  auto hookId = std::make_shared<int>(0);
  exchange.ContinueWith([ready, outcome, hookId](const Task<bool>& t) mutable {
    if (ready.TrySetResult(outcome(t))) platform::FrameHooks::Remove(*hookId);
  });
  // The continuation may have run already inside ContinueWith; a hook added after that would have
  // nothing left to wait for.
  if (!ready.task().IsCompleted()) {
    *hookId = platform::FrameHooks::Add(platform::FramePhase::EarlyUpdate, [ready, due, hookId]() mutable {
      if (platform::Time::realtimeSinceStartup() < due) return;
      ready.TrySetResult(false);
      platform::FrameHooks::Remove(*hookId);
    });
  }
  return ready.task();
}

void HttpSecurity::WaitReady(int timeOutSeconds, std::function<void(bool)> callback) {
  CheckReady(timeOutSeconds).ContinueWith([callback = std::move(callback)](const Task<bool>& t) {
    if (callback) callback(t.Result());
  });
}

QNWebRequest::Headers HttpSecurity::MakeHeaders() { return MakeHeaders(nullptr); }

QNWebRequest::Headers HttpSecurity::MakeHeaders(const QNWebRequest::Headers* dic) {
  const std::optional<HttpSecuritySettings> settings = ReadSettings();
  const std::string appId = settings ? settings->appId : std::string();
  const std::string random = SecureRandom::NewGuidHex();
  const std::string timestamp = std::to_string(DateUtil::GetCurrentTimeStamp(true));
  // The token enters the signature only and is not sent as a header. The random and timestamp
  // values signed here are the ones sent below, so each is produced once.
  std::vector<std::optional<std::string>> parts{appId, settings ? settings->uniSdkToken : std::string(), SDK_ID(),
                                                timestamp, random};
  QNWebRequest::Headers headers{
      {"Content-Type", "application/json"},
      {"Quillon-App-ID", appId},
      {"Quillon-App-Version", platform::Application::version()},
      {"Quillon-Sdk-ID", SDK_ID()},
      {"Quillon-Sdk-Version", std::string(QNPluginConst::Version)},
      {"sign", MakeSign(parts)},
      {"random", random},
      {"timestamp", timestamp},
  };
  // These entries are applied after signing, so replacing a signed value such as the timestamp
  // does not change sign. Names are compared byte by byte, case included.
  if (dic) {
    for (const auto& [name, value] : *dic) {
      auto it = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
      if (it != headers.end()) {
        it->second = value;
      } else {
        headers.emplace_back(name, value);
      }
    }
  }
  return headers;
}

std::string HttpSecurity::MakeSign(std::vector<std::optional<std::string>>& parts) {
  std::sort(parts.begin(), parts.end(), [](const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Two nulls compare as equal, which keeps this the strict ordering std::sort requires.
    if (!a || !b) return !a && b;  // null first
    // The order can differ from that of the UTF-8 bytes: U+1F600 starts with D83D and sorts before
    // U+FF5E, although its first byte F0 is greater than EF.
    return Utf16(*a) < Utf16(*b);
  });
  std::string joined;
  for (const auto& part : parts) {
    if (part) joined += *part;
  }
  return MD5Util::StrToMD5(joined);
}

std::optional<std::string> HttpSecurity::EncryptHttpParam(std::string_view data) {
  State& s = S();
  // Null rather than an empty string, so that a missing session cannot be mistaken for a cipher
  // text.
  if (!s.aes) return std::nullopt;
  return s.aes->Encrypt(data);
}

std::optional<std::string> HttpSecurity::DecryptHttpResponse(std::string_view data) {
  State& s = S();
  if (!s.aes) return std::nullopt;
  return s.aes->Decrypt(data);
}

std::optional<std::string> HttpSecurity::MakeEncryptHttpReqJson(std::string_view data) {
  std::optional<std::string> value = EncryptHttpParam(data);
  if (!value) return std::nullopt;
  return "{\"data\":\"" + *value + "\"}";
}

void HttpSecurity::ResetForTests() {
  State& s = S();
  // The count goes on across the reset. If it started again at 0, a callback left from before
  // could match the new state and write into it.
  const std::uint64_t epoch = s.epoch + 1;
  s = State{};
  s.epoch = epoch;
}

}  // namespace fv::QNSDK::Plugin
