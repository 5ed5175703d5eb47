#pragma once
// The HTTP transport through which the scripts talk to the game's servers; the scripts
// compose the messages. GET, PUT and POST of raw bytes and a JSON POST, each a routine on
// this component (the engine root's) over the engine's web requests, so any number may be
// in flight and none blocks a frame. Callbacks come on the main thread in the order the
// requests complete:
//   success: (body bytes)
//   failure: (code, error) with code "2" for a connection failure (time-out included), else
//            the HTTP status as decimal text; error is the transport's description.
// GET and PUT failures are also reported to the analytics sink as "http_error" with the
// parameter "message" (the error text) before the failure callback.
//
// Requests follow the engine's rules: http and https only, plain http only to loopback
// hosts, TLS verified. Header names or values with CR, LF or NUL are refused before
// anything is sent. Each operation checks its arguments first; with bad ones it writes an
// error line, starts nothing and returns false. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/io/web_request.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

namespace platform {
class LuaEnv;
}

class HttpClient : public platform::Component {
 public:
  // The response body.
  using Http_ResponseSuccess = platform::Action<std::string>;
  // (code, error).
  using Http_ResponseFailed = platform::Action<std::string, std::string>;
  using Bytes = std::optional<std::string>;

  // Headers a caller may pass to `HttpPost`; from the first frame on it holds
  // "Content-Type" = "application/octet-stream". The requests never apply it by themselves.
  platform::HeaderList header;

  // Every request's time limit, connection and transfer together (GameConst's 15 s).
  int timeoutMs;
  // Largest response body, in decompressed bytes (16 MiB): a longer one fails the request
  // ("Response body exceeds the limit of … bytes") instead of growing without end.
  std::int64_t maxResponseBytes = std::int64_t{16} << 20;

  HttpClient();

  bool HttpGet(const std::string& url, Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed);
  bool HttpPut(const std::string& url, const Bytes& data, Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed);
  // A raw POST ("application/octet-stream" unless `headers` names another type); every
  // entry of `headers` becomes a request header, in order.
  bool HttpPost(const std::string& url, const Bytes& data, const platform::HeaderList& headers,
                Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed);
  // A POST with "Content-Type" = "application/json;charset=utf-8".
  bool SendWebHttpRequest(const std::string& url, const Bytes& data, Http_ResponseSuccess onSuccess,
                          Http_ResponseFailed onFailed);

  // The SHA-256 digest of the bytes of `text` as 64 upper-case hexadecimal digits.
  static std::string Hash_SHA256(std::string_view text);

  // The security rules of every request (tests point the CA file at their server's).
  platform::WebRequestSecurity security;

  static void Bind(platform::LuaEnv& env);

 protected:
  void Start() override;

 private:
  platform::Routine SendPackageByGet(std::string url, Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed);
  platform::Routine SendPackage(std::string url, std::string data, Http_ResponseSuccess onSuccess,
                                Http_ResponseFailed onFailed);
  platform::Routine SendPackageByPost(std::string url, std::string data, platform::HeaderList headers,
                                      Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed);
  platform::Routine SendLogByPost(std::string url, std::string data, Http_ResponseSuccess onSuccess,
                                  Http_ResponseFailed onFailed);
  // Sends `request`, waits for it, and reports the outcome.
  static platform::Routine Exchange(std::shared_ptr<platform::WebRequest> request, bool reportToAnalytics,
                                    Http_ResponseSuccess onSuccess, Http_ResponseFailed onFailed);
  void Prepare(platform::WebRequest& request) const;
};

}  // namespace fv
