/*
 * Sends HTTP requests as coroutines and reports each outcome through a success or a failure
 * callback. A public call checks its arguments, a builder creates and configures the request, and
 * Exchange sends it, waits and picks the callback. False from a public call means that nothing was
 * started and no callback will run; true means only that the request is under way. The limits are
 * copied into a request when it is built, so changing them later affects only the requests that
 * follow.
 */
#include "app/http/http_client.h"

#include <openssl/evp.h>

#include <utility>

#include "app/config/game_const.h"
#include "app/hub/platform_delegates.h"
#include "app/logging/x_debug.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

using platform::WebRequest;
using platform::WebRequestResult;

// The constant is in seconds and the request takes milliseconds: 15 becomes 15000.
HttpClient::HttpClient() : timeoutMs(GameConst::Logic_Response_TimeOut * 1000) {}

// Replaces an existing entry or adds one, so calling it again doesn't pile up duplicates. The name
// is compared with exact case.
void HttpClient::Start() {
  for (auto& [name, value] : header) {
    if (name == "Content-Type") {
      value = "application/octet-stream";
      return;
    }
  }
  header.emplace_back("Content-Type", "application/octet-stream");
}

bool HttpClient::HttpGet(const std::string& url, Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed) {
  if (url.empty()) {
    XDebug::LogError("HttpGet: invalid http get, url error!");
    return false;
  }
  StartCoroutine(SendPackageByGet(url, std::move(onSuccess), std::move(onFailed)));
  return true;
}

bool HttpClient::HttpPut(const std::string& url, const Bytes& data, Http_ResponseSuccess onSuccess,
                         Http_ResponseFailed onFailed) {
  if (url.empty() || !data) {
    XDebug::LogError("HttpPut: invalid http put, url or bytes data error!");
    return false;
  }
  StartCoroutine(SendPackage(url, *data, std::move(onSuccess), std::move(onFailed)));
  return true;
}

bool HttpClient::HttpPost(const std::string& url, const Bytes& data, const platform::HeaderList& headers,
                          Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed) {
  if (url.empty() || !data) {
    XDebug::LogError("HttpPost: invalid http post, url or bytes data error!");
    return false;
  }
  // All headers are checked before anything is started, and a single refusal drops the whole
  // request instead of sending it without that header.
  for (const auto& [name, value] : headers) {
    // The value is never written: headers may carry tokens.
    if (std::string refusal = platform::web_security::CheckHeader(name, value); !refusal.empty()) {
      XDebug::LogError("HttpPost: refused header '" + name + "': " + refusal);
      return false;
    }
  }
  StartCoroutine(SendPackageByPost(url, *data, headers, std::move(onSuccess), std::move(onFailed)));
  return true;
}

bool HttpClient::SendWebHttpRequest(const std::string& url, const Bytes& data, Http_ResponseSuccess onSuccess,
                                    Http_ResponseFailed onFailed) {
  if (url.empty() || !data) {
    XDebug::LogError("HttpPost: invalid http post, url or bytes data error!");
    return false;
  }
  StartCoroutine(SendLogByPost(url, *data, std::move(onSuccess), std::move(onFailed)));
  return true;
}

// Every builder must call this before handing the request to Exchange; otherwise it would go out
// without the client's security settings, time limit and download limit.
void HttpClient::Prepare(WebRequest& request) const {
  request.set_security(security);
  request.set_timeouts(platform::WebRequestTimeouts{.totalMs = timeoutMs});
  request.set_maxDownloadBytes(maxResponseBytes);
}

// Not a coroutine itself: the request is built during the call, and only the routine returned by
// Exchange waits.
platform::Routine HttpClient::SendPackageByGet(std::string url, Http_ResponseSuccess onSuccess,
                                               Http_ResponseFailed onFailed) {
  auto request = WebRequest::Get(std::move(url));
  Prepare(*request);
  return Exchange(std::move(request), true, std::move(onSuccess), std::move(onFailed));
}

platform::Routine HttpClient::SendPackage(std::string url, std::string data, Http_ResponseSuccess onSuccess,
                                          Http_ResponseFailed onFailed) {
  auto request = WebRequest::Put(std::move(url), std::move(data));
  Prepare(*request);
  return Exchange(std::move(request), true, std::move(onSuccess), std::move(onFailed));
}

// Sets the headers without testing them, so the check in HttpPost has to come first.
platform::Routine HttpClient::SendPackageByPost(std::string url, std::string data, platform::HeaderList headers,
                                                Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed) {
  auto request = WebRequest::Post(std::move(url), std::move(data), "application/octet-stream");
  Prepare(*request);
  for (const auto& [name, value] : headers) request->SetRequestHeader(name, value);
  return Exchange(std::move(request), false, std::move(onSuccess), std::move(onFailed));
}

platform::Routine HttpClient::SendLogByPost(std::string url, std::string data, Http_ResponseSuccess onSuccess,
                                            Http_ResponseFailed onFailed) {
  auto request = WebRequest::Post(std::move(url), std::move(data), "application/json;charset=utf-8");
  Prepare(*request);
  request->SetRequestHeader("Content-Type", "application/json;charset=utf-8");
  return Exchange(std::move(request), false, std::move(onSuccess), std::move(onFailed));
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// and references could dangle across the wait. After the wait no member of the client is read. GET
// and PUT ask for failures to be reported to analytics; both POST builders don't.
platform::Routine HttpClient::Exchange(std::shared_ptr<WebRequest> request, bool reportToAnalytics,
                                       Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed) {
  co_await request->SendWebRequest();
  const WebRequestResult result = request->result();
  if (result == WebRequestResult::ConnectionError || result == WebRequestResult::ProtocolError ||
      result == WebRequestResult::DataProcessingError) {
    if (reportToAnalytics) DcManager::Instance().Log("http_error", {{"message", request->error()}});
    // The callback gets the HTTP status as text when the server answered with an error, such as
    // "404", and a fixed "2" for connection and data processing errors.
    const std::string code =
        result == WebRequestResult::ProtocolError ? std::to_string(request->responseCode()) : std::string("2");
    if (onFailed) onFailed(code, request->error());
    co_return;
  }
  if (onSuccess) {
    // A request without a download handler still counts as a success and gives an empty string.
    onSuccess(request->downloadHandler() ? std::string(request->downloadHandler()->data()) : std::string());
  }
}

// SHA-256 yields 32 bytes and so 64 uppercase hex digits. The high half of each byte comes first
// and small values keep their zero: 0x0A becomes "0A".
std::string HttpClient::Hash_SHA256(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

namespace {
// Script tables have no order; their headers go out sorted by name, so a request is the
// same every time.
platform::HeaderList FromTable(const std::optional<std::map<std::string, std::string>>& headers) {
  platform::HeaderList list;
  if (headers) list.assign(headers->begin(), headers->end());
  return list;
}
}  // namespace

// Scripts may leave out the trailing callbacks, and for HttpPost the headers too; the defaults are
// empty functions, which Exchange tests before calling. The header property hands out a map built
// from the list, so a name that occurs twice shows up once and changes to the map don't reach the
// client.
void HttpClient::Bind(platform::LuaEnv& env) {
  using Success = Http_ResponseSuccess;
  using Failed = Http_ResponseFailed;
  using Headers = std::optional<std::map<std::string, std::string>>;
  platform::LuaClass<HttpClient>(env, "HttpClient")
      .Property("header", [](const HttpClient& c) {
        return std::map<std::string, std::string>(c.header.begin(), c.header.end());
      })
      .Method("HttpGet", &HttpClient::HttpGet, platform::LuaDefaults(Success(), Failed()))
      .Method("HttpPut", &HttpClient::HttpPut, platform::LuaDefaults(Success(), Failed()))
      .Method("HttpPost",
              [](HttpClient& c, const std::string& url, const Bytes& data, const Headers& headers, Success s,
                 Failed f) { return c.HttpPost(url, data, FromTable(headers), std::move(s), std::move(f)); },
              platform::LuaDefaults(Headers(), Success(), Failed()))
      .Method("SendWebHttpRequest", &HttpClient::SendWebHttpRequest, platform::LuaDefaults(Success(), Failed()))
      .Function("Hash_SHA256", [](const std::string& t) { return Hash_SHA256(t); });
}

}  // namespace fv
