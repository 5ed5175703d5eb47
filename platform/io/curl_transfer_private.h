#pragma once
// One HTTP(S) transfer on a libcurl easy handle, shared by `WebRequest` (main thread, on the
// shared multi handle) and `StreamingDownload` (a worker thread, on its own). It applies the
// security rules, follows redirects itself (so that each target is checked), keeps the time
// limits that libcurl cannot express, and turns libcurl's outcome into a result kind, status
// and error text. The owner drives the easy handle with a multi handle and reports to it.
// Not thread safe: one owner thread at a time.

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/io/web_request_security.h"
#include "platform/io/web_request_types.h"

namespace fv::platform::detail {

// libcurl's global set-up, done once per process before the first handle is made.
void EnsureCurlGlobalInit();

// ASCII comparison without regard to case, as header names compare.
bool EqualsNoCase(std::string_view a, std::string_view b);

struct TransferParams {
  std::string url{};
  std::string method = "GET";
  HeaderList headers{};
  // Upload body, kept alive by the owner; null sends no body.
  const std::string* body = nullptr;
  // Sent as Content-Type with the body unless `headers` names one.
  std::string contentType{};
  WebRequestTimeouts timeouts{};
  WebRequestSecurity security{};
  // "" connects directly (proxy variables of the environment are ignored); otherwise every
  // host but loopback ones goes through this proxy.
  std::string proxy{};
  bool keepAlive = true;
  // Redirects followed at most; 0 hands the redirect response itself to the owner.
  int redirectLimit = 32;
  // 0: no cap; otherwise a body larger than this is refused (DataProcessingError).
  std::int64_t maxBodyBytes = 0;
  // libcurl's receive buffer; 0 keeps its default.
  long receiveBufferBytes = 0;
};

// The owner's consumer of the final response's body. Each returns "" to go on, or the reason
// to stop (the transfer then ends with DataProcessingError and that text).
struct TransferSink {
  // Once, when the final response's headers are complete; -1 when its length is unknown.
  std::function<std::string(std::int64_t contentLength)> begin{};
  // Body bytes in order, decoded.
  std::function<std::string(std::string_view bytes)> data{};
};

class CurlTransfer {
 public:
  using Clock = std::chrono::steady_clock;

  CurlTransfer(TransferParams params, TransferSink sink);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Checks the request against the security rules and sets up the first attempt. On refusal
  // the transfer is finished (ConnectionError) and false is returned: nothing was sent.
  bool Prepare();
  CURL* easy() const { return m_Easy; }

  // libcurl finished the easy handle with `code`. Returns true when a redirect is to be
  // followed: the owner removes the handle from its multi handle and adds it again.
  bool OnDone(CURLcode code);
  // The text of the time limit that has run out at `now`, or "".
  std::string ExpiredTimeout(Clock::time_point now) const;
  // Ends the transfer (after the owner removed the handle from its multi handle).
  void Finish(WebRequestResult result, std::string error);

  bool finished() const { return m_Result != WebRequestResult::InProgress; }
  WebRequestResult result() const { return m_Result; }
  const std::string& error() const { return m_Error; }
  long responseCode() const { return m_Status; }
  const HeaderList& responseHeaders() const { return m_ResponseHeaders; }
  // Body bytes handed to the sink.
  std::int64_t bodyBytes() const { return m_BodyBytes; }
  // Length of the final body when the server stated it (and did not encode it), else -1.
  std::int64_t contentLength() const { return m_ContentLength; }
  std::int64_t uploadedBytes() const;
  const std::string& url() const { return m_Params.url; }

 private:
  enum class Hop { Pending, Final, Redirect, RedirectLimit };

  std::string ConfigureAttempt();
  void ResetResponse();
  void EndOfHeaders();
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);

  TransferParams m_Params;
  TransferSink m_Sink;
  CURL* m_Easy = nullptr;
  curl_slist* m_HeaderList = nullptr;
  char m_CurlError[CURL_ERROR_SIZE] = {};

  int m_Redirects = 0;
  Clock::time_point m_Start{};
  Clock::time_point m_AttemptStart{};
  Clock::time_point m_LastActivity{};
  bool m_ResponseStarted = false;

  Hop m_Hop = Hop::Pending;
  long m_Status = 0;
  std::string m_StatusLine;
  HeaderList m_ResponseHeaders;
  std::int64_t m_ContentLength = -1;
  std::int64_t m_BodyBytes = 0;
  // Why a callback stopped the transfer (libcurl then reports a write error).
  WebRequestResult m_StopResult = WebRequestResult::InProgress;
  std::string m_StopError;

  WebRequestResult m_Result = WebRequestResult::InProgress;
  std::string m_Error;
};

}  // namespace fv::platform::detail
