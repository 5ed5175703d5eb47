#pragma once
// Secured requests to the application server. Once per run a fresh RSA key pair is made
// (off the main thread); its public key, encrypted under the server's RSA public key from
// the common settings, goes to the key-exchange endpoint ("/v2/secret"), which answers with
// a session key for AES encrypted under that public key. From then on a request carries the
// eight signed headers of `MakeHeaders` and its JSON body travels in the AES envelope of
// `MakeEncryptHttpReqJson`. `CheckReady` / `WaitReady` tell whether the session key is
// there, starting the exchange when needed and waiting at most a given time.
//
// Key material lives in memory only and is never written to a log: the session key, the
// private key, and (in debug mode too) the public keys and the raw exchange reply, of which
// only lengths are logged. A failed exchange is retried 5 seconds of game time later, for
// the rest of the run; a missing server key gives the exchange up.
//
// Main thread only: every operation, the reply handler (a web request completion) and the
// retry (the SDK's main-thread queue). Tasks complete on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialization/json_members.h"
#include "platform/serialization/json_object_mapper.h"
#include "sdk_core/web/qn_web_request.h"
#include "sdk_core/loom/sdk_task.h"

namespace fv::QNSDK::Plugin {

enum class AesGetState : std::int32_t {
  none = 0,       // never tried
  idle = 1,       // the last attempt failed, a retry is pending
  running = 2,    // key generation or the request in flight
  completed = 3,  // session key received, or given up for want of a server key
};

// The key-exchange reply, read with the JSON object mapper. An absent `code` reads as 0.
struct HttpResponse {
  std::int32_t code = 0;
  std::string message{};
  std::string data{};  // base64 of the session key encrypted under our public key
};
constexpr auto JsonMembersOf(std::type_identity<HttpResponse>) {
  using platform::JsonField;
  return platform::JsonMembers(JsonField("code", &HttpResponse::code), JsonField("message", &HttpResponse::message),
                               JsonField("data", &HttpResponse::data));
}

// The record `JsonArrayToList` reads a JSON array into.
template <class T>
struct Wrapper {
  std::vector<T> array{};
};
template <class T>
constexpr auto JsonMembersOf(std::type_identity<Wrapper<T>>) {
  return platform::JsonMembers(platform::JsonField("array", &Wrapper<T>::array));
}

// What the security layer reads of the common settings asset.
struct HttpSecuritySettings {
  std::string appId{};          // CommSetting.CurPlatformAppId
  std::string uniSdkToken{};    // UniSdkToken
  std::string httpPublicKey{};  // HttpPublicKey: PEM text of the server's RSA public key
};

class HttpSecurity {
 public:
  static constexpr float retryIntervalSeconds = 5.0f;

  // Switches to the test server and debug mode; there is no way back within the run.
  static void SetDebug();
  static bool debug();
  // The base address in use.
  static std::string host();

  // The server addresses (settings). Each must be https, or http to a loopback host; a
  // refused address leaves the hosts as they were (false and an error line).
  static bool SetHosts(std::string_view release, std::string_view debug);
  // The session cipher's fixed IV agreed with the server: 16 upper-case hexadecimal digits
  // (false and nothing changed otherwise).
  static bool SetSessionIV(std::string_view iv);
  // Where the settings come from; null (the default) reads the common settings asset
  // through `SettingLoader::CommSetting()`. Nothing read counts as a missing server key.
  using SettingsSource = std::function<std::optional<HttpSecuritySettings>()>;
  static void SetSettingsSource(SettingsSource source);

  static bool IsReady();
  // This run's SDK id: the whole Unix seconds (UTC) when the class was first used.
  static std::string SDK_ID();
  static AesGetState aesGetState();

  // Starts (or repeats) the key exchange; the task is the current exchange's outcome.
  static Task<bool> RequestAES(bool forceRefresh);
  // True at once when the session key is there; otherwise starts the exchange when none
  // was started and yields its outcome, or false after `timeOutSeconds` of real time
  // (the frame clock, `Time::realtimeSinceStartup`), whichever comes first.
  static Task<bool> CheckReady(int timeOutSeconds);
  // `CheckReady`, then `callback(result)` on the main thread (a null callback is skipped).
  static void WaitReady(int timeOutSeconds, std::function<void(bool)> callback);

  // The signed headers of one request, made fresh: Content-Type, Quillon-App-ID,
  // Quillon-App-Version, Quillon-Sdk-ID, Quillon-Sdk-Version, sign, random, timestamp.
  static QNWebRequest::Headers MakeHeaders();
  // The same, then the entries of `dic` (when given): a header of the same name is replaced
  // in place, new names are appended.
  static QNWebRequest::Headers MakeHeaders(const QNWebRequest::Headers* dic);
  // MD5 (lower-case hex) of the parts sorted by UTF-16 code units and joined; a null part
  // sorts first and counts as empty. Sorts `parts` in place.
  static std::string MakeSign(std::vector<std::optional<std::string>>& parts);

  // The session cipher's base64 cipher text of `data`; null without a session key.
  static std::optional<std::string> EncryptHttpParam(std::string_view data);
  // The plain text of the session cipher text `data`; null without a session key. Throws
  // (FormatException, CryptographicException) for text that does not decrypt.
  static std::optional<std::string> DecryptHttpResponse(std::string_view data);
  // {"data":"<EncryptHttpParam(data)>"}; null without a session key (never an envelope with
  // an empty value).
  static std::optional<std::string> MakeEncryptHttpReqJson(std::string_view data);

  // The elements of a JSON array, read by the JSON object mapper through the wrapper object
  // { "array": ... }. Throws std::invalid_argument (with the mapper's problems) for text that
  // does not read as such an array of T.
  template <class T>
  static std::vector<T> JsonArrayToList(std::string_view json) {
    const std::string wrapped = "{ \"array\": " + std::string(json) + "}";
    Wrapper<T> wrapper;
    std::string error;
    if (!platform::JsonObjectMapper::ReadText(wrapped, wrapper, error)) throw std::invalid_argument(error);
    return std::move(wrapper.array);
  }

  // Forgets the run's state (keys, session, exchange, SDK id, debug mode, hosts, IV and
  // settings source) and drops a pending retry. For tests.
  static void ResetForTests();

 private:
  static void DoAESRequest();
};

}  // namespace fv::QNSDK::Plugin
