#pragma once
// The engine's web requests: asynchronous HTTP(S) requests (and reads of local file:// URLs
// where allowed), polled once per frame on the main thread and never blocking a frame.
//
//   auto request = WebRequest::Get("https://example.com/version.txt");
//   request->SetRequestHeader("Accept", "text/plain");
//   auto operation = request->SendWebRequest();
//   ... each frame: operation->isDone() ...
//   if (request->result() == WebRequestResult::Success) use(request->downloadHandler()->text());
//
// Every request in flight shares one libcurl multi handle (at most 128 connections per
// host); the frame's `FramePhase::AsyncOperations` phase advances them without waiting and
// completes those that are done, raising their operation's `completed` event there. A
// request ends exactly once, with a result kind, the HTTP status (0 when none came), an
// error text ("" on success) and the body in its download handler. The security rules of
// `web_request_security.h` hold for every request; one that breaks them ends with
// ConnectionError at the next frame and sends nothing.
//
// Main thread only. A request is owned through `std::shared_ptr`; its operation keeps it
// alive, and it stays alive while in flight even when the caller lets go of it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/async_operation.h"
#include "platform/io/download_handler.h"
#include "platform/io/multipart_form_section.h"
#include "platform/io/upload_handler.h"
#include "platform/io/web_form.h"
#include "platform/io/web_request_security.h"
#include "platform/io/web_request_types.h"

namespace fv::platform {

class WebRequest;
class WebRequestQueue;

// The handle `SendWebRequest` returns: an engine async operation, done when the request
// has ended. Its `completed` handlers (`AddCompleted`) run in the frame's async-operations
// phase; routines can wait for it (`co_await operation`). Progress is the download's.
class WebRequestAsyncOperation : public AsyncOperation {
 public:
  explicit WebRequestAsyncOperation(std::shared_ptr<WebRequest> request);

  // The request this operation belongs to.
  const std::shared_ptr<WebRequest>& webRequest() const { return m_Request; }

 private:
  friend class WebRequestQueue;
  std::shared_ptr<WebRequest> m_Request;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  static constexpr std::string_view kHttpVerbGET = "GET";
  static constexpr std::string_view kHttpVerbHEAD = "HEAD";
  static constexpr std::string_view kHttpVerbPOST = "POST";
  static constexpr std::string_view kHttpVerbPUT = "PUT";
  static constexpr std::string_view kHttpVerbDELETE = "DELETE";

  // A request with no handlers: the body is counted and dropped unless a download handler
  // is set.
  static std::shared_ptr<WebRequest> Create(std::string url = {}, std::string method = "GET");
  // GET with a buffer download handler.
  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> Head(std::string url);
  static std::shared_ptr<WebRequest> Delete(std::string url);
  // PUT of `bytes` ("application/octet-stream") with a buffer download handler.
  static std::shared_ptr<WebRequest> Put(std::string url, std::string bytes);
  // POST of `bytes` with `contentType`, with a buffer download handler.
  static std::shared_ptr<WebRequest> Post(std::string url, std::string bytes, std::string contentType);
  // POST of a form, form-encoded; an empty form posts an empty body.
  static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);
  // POST of multipart/form-data sections, in order.
  static std::shared_ptr<WebRequest> Post(std::string url, const std::vector<MultipartFormSection>& sections);

  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Settings. Changing them after `SendWebRequest` is misuse (std::logic_error).
  const std::string& url() const { return m_Url; }
  void set_url(std::string url);
  const std::string& method() const { return m_Method; }
  void set_method(std::string method);
  // The whole request's time limit in seconds; 0: none. Same as `timeouts().totalMs`.
  int timeout() const { return m_Timeouts.totalMs / 1000; }
  void set_timeout(int seconds);
  const WebRequestTimeouts& timeouts() const { return m_Timeouts; }
  void set_timeouts(const WebRequestTimeouts& timeouts);
  const WebRequestSecurity& security() const { return m_Security; }
  void set_security(WebRequestSecurity security);
  // Redirects followed at most (default 32); 0 returns a redirect response as it is.
  int redirectLimit() const { return m_RedirectLimit; }
  void set_redirectLimit(int limit);
  // Largest body accepted in bytes; 0: no limit. A larger body aborts the request with
  // DataProcessingError.
  std::int64_t maxDownloadBytes() const { return m_MaxDownloadBytes; }
  void set_maxDownloadBytes(std::int64_t bytes);

  // Adds a header, or replaces the value of one with the same name (names compare without
  // regard to case); headers go out in the order first set. A name or value with CR, LF or
  // NUL (or a name that is not an HTTP token) is refused: false, an error line, and the
  // request will end with ConnectionError without sending anything.
  bool SetRequestHeader(std::string_view name, std::string_view value);
  // The value set for `name`, or "".
  std::string GetRequestHeader(std::string_view name) const;
  const HeaderList& requestHeaders() const { return m_RequestHeaders; }

  DownloadHandler* downloadHandler() const { return m_DownloadHandler.get(); }
  void set_downloadHandler(std::unique_ptr<DownloadHandler> handler);
  UploadHandler* uploadHandler() const { return m_UploadHandler.get(); }
  void set_uploadHandler(std::unique_ptr<UploadHandler> handler);

  // Starts the request. Once per request (a second call is misuse: std::logic_error).
  std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
  // Stops a request in flight: it ends at the next frame with ConnectionError "Request
  // aborted". No effect once done.
  void Abort();
  // Aborts and lets go of the handlers. The request stays readable (result, error).
  void Dispose();

  // Outcome.
  bool isDone() const { return m_Result != WebRequestResult::InProgress; }
  WebRequestResult result() const { return m_Result; }
  const std::string& error() const { return m_Error; }
  // The HTTP status of the final response; 0 when none arrived (and for file:// reads).
  long responseCode() const { return m_ResponseCode; }
  bool isHttpError() const { return m_Result == WebRequestResult::ProtocolError; }
  bool isNetworkError() const { return m_Result == WebRequestResult::ConnectionError; }
  std::uint64_t downloadedBytes() const { return m_DownloadedBytes; }
  std::uint64_t uploadedBytes() const { return m_UploadedBytes; }
  // 0 to 1 while the length is known, 0 while it is not; 1 once done.
  float downloadProgress() const;
  // The first response header called `name` (any case), or "".
  std::string GetResponseHeader(std::string_view name) const;
  const HeaderList& GetResponseHeaders() const { return m_ResponseHeaders; }

  // Waits at most `maxWait` for network activity of the requests in flight, so that a loop
  // outside any frame (tests, real-time pacing) can wait instead of spinning. Returns at once
  // when a request is ready to complete. Never call it inside a frame.
  static void WaitForActivity(std::chrono::milliseconds maxWait);
  // Requests started and not yet completed.
  static int InFlightCount();

 private:
  struct Transfer;
  friend class WebRequestQueue;
  friend class WebRequestAsyncOperation;

  WebRequest(std::string url, std::string method);
  void RequireNotSent(const char* what) const;
  // Called by the queue.
  void Start();
  bool Advance();  // false once the request has ended and may leave the queue
  void End(WebRequestResult result, std::string error);

  std::string m_Url;
  std::string m_Method;
  WebRequestTimeouts m_Timeouts;
  WebRequestSecurity m_Security;
  int m_RedirectLimit = 32;
  std::int64_t m_MaxDownloadBytes = 0;
  HeaderList m_RequestHeaders;
  std::string m_RefusedHeader;  // the first refusal, reported when sent
  std::unique_ptr<DownloadHandler> m_DownloadHandler;
  std::unique_ptr<UploadHandler> m_UploadHandler;

  bool m_Sent = false;
  bool m_AbortAsked = false;
  // Held while in flight (the operation holds the request too); let go of once completed.
  std::shared_ptr<WebRequestAsyncOperation> m_Operation;
  std::unique_ptr<Transfer> m_Transfer;

  WebRequestResult m_Result = WebRequestResult::InProgress;
  std::string m_Error;
  long m_ResponseCode = 0;
  std::uint64_t m_DownloadedBytes = 0;
  std::uint64_t m_UploadedBytes = 0;
  std::int64_t m_ContentLength = -1;
  HeaderList m_ResponseHeaders;
};

}  // namespace fv::platform
