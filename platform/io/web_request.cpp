/*
 * Runs web requests from send to completion on the main thread. SendWebRequest prepares a libcurl
 * transfer, a file read or an early failure, then puts the request in the one queue that shares a
 * multi handle. Once per frame the queue drives libcurl, asks each request to Advance, and
 * completes the operations of those that ended. Settings are frozen at send, and failures found
 * while starting are also reported from the queue, so completion comes from a later poll and not
 * from inside SendWebRequest. While in flight, request and operation hold each other; the queue
 * breaks that cycle at completion.
 */
#include "platform/io/web_request.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/engine_work.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread.h"
#include "platform/io/curl_transfer_private.h"
#include "platform/io/file_url.h"

namespace fv::platform {

using detail::EqualsNoCase;

namespace {

// A frame reads at most this much of a local file per request, so that a large shipped file
// never stalls a frame.
constexpr std::size_t kFileBytesPerFrame = 1024 * 1024;
// A long, since curl_multi_setopt is variadic and reads this option as a long.
constexpr long kMaxConnectionsPerHost = 128;

// Checks without claiming: `MainThread::IsCurrent` would claim an unclaimed main thread,
// and a debug-only check must not change which thread that is.
void AssertMainThread() {
  // Used only by the assert, which is gone when NDEBUG is defined.
  [[maybe_unused]] const std::thread::id main = MainThread::Id();
  // A default id means that no main thread is known yet, which passes.
  assert((main == std::thread::id() || main == std::this_thread::get_id()) && "web requests are main-thread objects");
}

}  // namespace

// The switch has no default, so compilers can warn when a new enumerator is left out; "?" is
// reached only by a value outside the enumeration.
const char* WebRequestResultName(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  return "?";
}

// What a sent request is doing: a libcurl transfer, a local file read, or an end decided
// before anything was sent.
struct WebRequest::Transfer {
  // Null for file reads and early ends, and again once End has run.
  std::unique_ptr<detail::CurlTransfer> curl;
  // True while the easy handle sits in the multi handle. It must leave there before it is
  // destroyed, and Remove relies on this flag to know.
  bool inMulti = false;
  // Virtual clock: the transfer holds the start of each frame until it ends; false once it
  // outlasted the hold limit (see EngineWork).
  bool holdsFrames = true;

  bool isFile = false;
  std::filesystem::path path;
  std::ifstream file;
  // Set by the first Advance, which opens the file; Start only stores the path.
  bool fileOpened = false;

  // The outcome Start decided on; Advance reports it before looking at anything else.
  std::optional<std::pair<WebRequestResult, std::string>> early;
};

// The requests in flight and the one multi handle they share. Main thread only.
class WebRequestQueue {
 public:
  // Built on first use, so libcurl is not set up here until a request or a query needs the queue.
  static WebRequestQueue& Get() {
    static WebRequestQueue queue;
    return queue;
  }

  CURLM* multi() const { return m_Multi; }

  // The first request registers the frame hook and the work source; a non-zero m_Hook keeps later
  // ones from registering again. The request is only queued here, and its first Advance comes with
  // the next Poll.
  void Add(std::shared_ptr<WebRequest> request) {
    if (m_Hook == 0) {
      m_Hook = FrameHooks::Add(FramePhase::AsyncOperations, [this] { Poll(); });
      EngineWork::AddSource({.settle = [this](EngineWork::Clock::time_point deadline) { return Settle(deadline); },
                             .running = [this] { return Holding(); },
                             .letGo = [this] { LetGo(); }});
    }
    m_Active.push_back(std::move(request));
  }

  int count() const { return static_cast<int>(m_Active.size()); }

  // Between frames of a virtual clock: runs the transfers until none that holds frames is
  // still going (each has its reply, its failure or its own time-out), so the next frame's
  // poll completes them. Completion itself stays in the frame.
  bool Settle(EngineWork::Clock::time_point deadline) {
    // Holding is tested before and after Drive, because driving may finish the last transfer and a
    // wait would then be wasted. False means the deadline passed with transfers still holding.
    for (;;) {
      if (Holding().empty()) return true;
      const auto now = EngineWork::Clock::now();
      if (now >= deadline) return false;
      Drive();
      if (Holding().empty()) return true;
      const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
      // The wait is cut to 1 to 100 ms: 0.4 ms left rounds down to 0 and becomes 1, so the loop
      // does not spin, while 5000 ms becomes 100, so time-outs are looked at again regularly.
      curl_multi_poll(m_Multi, nullptr, 0, static_cast<int>(std::clamp<long long>(left, 1, 100)), nullptr);
    }
  }

  // The transfers that hold the next frame: on the network, not ended, not aborted, within
  // their own time-outs, not let go.
  std::vector<std::string> Holding() const {
    std::vector<std::string> names;
    const auto now = detail::CurlTransfer::Clock::now();
    for (const auto& r : m_Active) {
      const WebRequest::Transfer* t = r->m_Transfer.get();
      // File reads and early ends have no curl transfer, so they never hold a frame; the next poll
      // deals with them.
      if (t == nullptr || !t->curl || !t->inMulti || !t->holdsFrames || r->m_AbortAsked) continue;
      // A transfer past its time-out stops holding here, but it is ended only by Advance within
      // the frame.
      if (t->curl->finished() || !t->curl->ExpiredTimeout(now).empty()) continue;
      names.push_back("web request " + r->m_Method + " " + r->m_Url);
    }
    return names;
  }

  // The transfers carry on and complete as usual; they just no longer delay frames. Requests sent
  // afterwards start out holding again.
  void LetGo() {
    for (const auto& r : m_Active) {
      if (r->m_Transfer) r->m_Transfer->holdsFrames = false;
    }
  }

  void Poll() {
    if (m_Active.empty()) return;
    // Drive goes first, so that a transfer libcurl finishes in this poll also completes in it.
    Drive();
    FinishEnded();
  }

  // Moves the transfers on without waiting and takes in those libcurl has finished.
  void Drive() {
    int running = 0;
    curl_multi_perform(m_Multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_Multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      WebRequest* request = nullptr;
      // The raw pointer Start stored in the handle. It is valid because m_Active owns the request
      // for as long as its handle is in the multi handle.
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &request);
      CURL* easy = msg->easy_handle;
      const CURLcode code = msg->data.result;
      // The message is invalid once the handle leaves the multi handle.
      curl_multi_remove_handle(m_Multi, easy);
      request->m_Transfer->inMulti = false;
      // True asks for another round with the same easy handle, which has to be added again to run.
      // Otherwise the transfer stays out and Advance picks up its outcome.
      if (request->m_Transfer->curl->OnDone(code)) {
        request->m_Transfer->inMulti = curl_multi_add_handle(m_Multi, easy) == CURLM_OK;
        // Without this the transfer would be neither running nor finished.
        if (!request->m_Transfer->inMulti) request->m_Transfer->curl->Finish(WebRequestResult::ConnectionError, "Out of memory");
      }
    }
  }

  // Ends the requests that are over and raises their completions.
  void FinishEnded() {
    // Ended requests are moved here first, which keeps them alive after the erase and lets
    // handlers add to m_Active without disturbing the loop over it.
    std::vector<std::shared_ptr<WebRequest>> ended;
    for (auto it = m_Active.begin(); it != m_Active.end();) {
      if ((*it)->Advance()) {
        ++it;
      } else {
        ended.push_back(std::move(*it));
        it = m_Active.erase(it);
      }
    }
    // Completion handlers run last: they may start new requests.
    for (const std::shared_ptr<WebRequest>& request : ended) {
      // Taking the operation out of the request breaks their ownership cycle; the local pointer
      // keeps it alive through Complete.
      std::shared_ptr<WebRequestAsyncOperation> operation = std::move(request->m_Operation);
      if (operation) operation->Complete();
    }
    // Only requests still in flight get progress, including those the handlers above have just
    // started.
    for (const std::shared_ptr<WebRequest>& request : m_Active) {
      if (request->m_Operation) request->m_Operation->SetProgress(request->downloadProgress());
    }
  }

  void Wait(std::chrono::milliseconds maxWait) {
    // Waiting makes sense only if every request depends on the network. Two downloads and one file
    // read return at once, since the file read needs the next poll and no socket would wake the
    // wait for it. A transfer that has left the multi handle or was aborted has the same effect.
    bool networkOnly = !m_Active.empty();
    for (const auto& r : m_Active) {
      if (!r->m_Transfer || !r->m_Transfer->inMulti || r->m_AbortAsked) networkOnly = false;
    }
    if (!networkOnly) return;
    curl_multi_poll(m_Multi, nullptr, 0, static_cast<int>(maxWait.count()), nullptr);
  }

  // Detaches the handle without destroying it. Calling it again does nothing, as the flag is
  // cleared.
  void Remove(WebRequest::Transfer& transfer) {
    if (transfer.inMulti) curl_multi_remove_handle(m_Multi, transfer.curl->easy());
    transfer.inMulti = false;
  }

 private:
  WebRequestQueue() {
    // libcurl's global set-up has to come before any handle is created.
    detail::EnsureCurlGlobalInit();
    m_Multi = curl_multi_init();
    if (m_Multi == nullptr) throw std::runtime_error("curl_multi_init failed");
    curl_multi_setopt(m_Multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
  }
  // Handles are detached first, then the requests are released, and the multi handle goes last.
  // Resetting the operation breaks the cycle with its request, which would otherwise keep both
  // alive after the clear.
  ~WebRequestQueue() {
    for (const auto& request : m_Active) {
      if (request->m_Transfer) Remove(*request->m_Transfer);
      request->m_Operation.reset();
    }
    m_Active.clear();
    curl_multi_cleanup(m_Multi);
  }

  CURLM* m_Multi = nullptr;
  int m_Hook = 0;
  // Owns the requests in flight, so a caller may drop its own pointer after sending.
  std::vector<std::shared_ptr<WebRequest>> m_Active;
};

// ---- WebRequestAsyncOperation -----------------------------------------------------------

WebRequestAsyncOperation::WebRequestAsyncOperation(std::shared_ptr<WebRequest> request)
    : m_Request(std::move(request)) {}

// ---- WebRequest -------------------------------------------------------------------------

WebRequest::WebRequest(std::string url, std::string method) : m_Url(std::move(url)), m_Method(std::move(method)) {}

// Defined here because destroying the unique_ptr to Transfer needs the complete type, which the
// header only declares.
WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
  // make_shared cannot reach the private constructor, hence the plain new.
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), std::move(method)));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  auto request = Create(std::move(url), "GET");
  request->set_downloadHandler(std::make_unique<DownloadHandlerBuffer>());
  return request;
}

std::shared_ptr<WebRequest> WebRequest::Head(std::string url) { return Create(std::move(url), "HEAD"); }

// No download handler is set, so a caller who wants the reply's body must add one before sending.
std::shared_ptr<WebRequest> WebRequest::Delete(std::string url) { return Create(std::move(url), "DELETE"); }

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string bytes) {
  auto request = Create(std::move(url), "PUT");
  request->set_uploadHandler(std::make_unique<UploadHandlerRaw>(std::move(bytes)));
  request->set_downloadHandler(std::make_unique<DownloadHandlerBuffer>());
  return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string bytes, std::string contentType) {
  auto request = Create(std::move(url), "POST");
  request->set_uploadHandler(std::make_unique<UploadHandlerRaw>(std::move(bytes), std::move(contentType)));
  request->set_downloadHandler(std::make_unique<DownloadHandlerBuffer>());
  return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
  // The form is encoded now; fields added to it later do not reach this request.
  return Post(std::move(url), form.data(), std::string(WebForm::kContentType));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const std::vector<MultipartFormSection>& sections) {
  std::string contentType;
  // Encode fills in contentType, so it must run before contentType is moved into Post.
  std::string body = MultipartFormSection::Encode(sections, contentType);
  return Post(std::move(url), std::move(body), std::move(contentType));
}

// Setters call this first, so a refused change leaves the request as it was. m_Sent is never
// cleared, so the settings stay frozen after the request has ended too.
void WebRequest::RequireNotSent(const char* what) const {
  if (m_Sent) throw std::logic_error(std::string("WebRequest: cannot change ") + what + " after SendWebRequest");
}

void WebRequest::set_url(std::string url) {
  RequireNotSent("url");
  m_Url = std::move(url);
}

void WebRequest::set_method(std::string method) {
  RequireNotSent("method");
  m_Method = std::move(method);
}

void WebRequest::set_timeout(int seconds) {
  RequireNotSent("timeout");
  // A negative value becomes 0, no limit; 8 becomes 8000 ms. The other time limits keep their
  // values.
  m_Timeouts.totalMs = std::max(0, seconds) * 1000;
}

void WebRequest::set_timeouts(const WebRequestTimeouts& timeouts) {
  RequireNotSent("timeouts");
  // Replaces every limit, including a total set earlier through set_timeout.
  m_Timeouts = timeouts;
}

void WebRequest::set_security(WebRequestSecurity security) {
  RequireNotSent("security");
  m_Security = std::move(security);
}

void WebRequest::set_redirectLimit(int limit) {
  RequireNotSent("redirectLimit");
  // A negative limit counts as 0, which follows no redirects.
  m_RedirectLimit = std::max(0, limit);
}

void WebRequest::set_maxDownloadBytes(std::int64_t bytes) {
  RequireNotSent("maxDownloadBytes");
  m_MaxDownloadBytes = std::max<std::int64_t>(0, bytes);
}

bool WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  RequireNotSent("headers");
  std::string refused = web_security::CheckHeader(name, value);
  if (!refused.empty()) {
    // The value is never written: it may be a secret.
    Console::Error("WebRequest.SetRequestHeader: " + refused);
    // Only the first refusal is kept, and setting a valid header afterwards does not clear it: the
    // request will still fail when sent.
    if (m_RefusedHeader.empty()) m_RefusedHeader = std::move(refused);
    return false;
  }
  for (auto& [n, v] : m_RequestHeaders) {
    if (EqualsNoCase(n, name)) {
      // Only the value changes. Setting "accept" after "Accept" leaves one header, at its old
      // place and with its first spelling.
      v = std::string(value);
      return true;
    }
  }
  m_RequestHeaders.emplace_back(std::string(name), std::string(value));
  return true;
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
  for (const auto& [n, v] : m_RequestHeaders) {
    if (EqualsNoCase(n, name)) return v;
  }
  return {};
}

void WebRequest::set_downloadHandler(std::unique_ptr<DownloadHandler> handler) {
  RequireNotSent("downloadHandler");
  m_DownloadHandler = std::move(handler);
}

void WebRequest::set_uploadHandler(std::unique_ptr<UploadHandler> handler) {
  RequireNotSent("uploadHandler");
  m_UploadHandler = std::move(handler);
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
  AssertMainThread();
  if (m_Sent) throw std::logic_error("WebRequest: SendWebRequest called twice");
  // Set before the work starts, so settings are already locked. The operation must exist before
  // the request is queued, because the queue completes it from there.
  m_Sent = true;
  auto operation = std::make_shared<WebRequestAsyncOperation>(shared_from_this());
  m_Operation = operation;
  // Start never ends the request itself. Even a refusal waits for the next poll, so the caller has
  // time to add completion handlers to the returned operation.
  Start();
  WebRequestQueue::Get().Add(shared_from_this());
  return operation;
}

void WebRequest::Start() {
  m_Transfer = std::make_unique<Transfer>();
  Transfer& t = *m_Transfer;
  // Comes first, so a refused header stops file reads as well as network requests.
  if (!m_RefusedHeader.empty()) {
    t.early.emplace(WebRequestResult::ConnectionError, m_RefusedHeader);
    return;
  }
  // A file URL that is not allowed falls through to the transfer below instead of being read here.
  if (FileUrl::IsFileUrl(m_Url) && m_Security.allowFileUrls) {
    std::string error;
    std::optional<std::filesystem::path> path = FileUrl::ToPath(m_Url, &error);
    if (!path) {
      t.early.emplace(WebRequestResult::ConnectionError, std::move(error));
      return;
    }
    t.isFile = true;
    t.path = std::move(*path);
    return;
  }

  detail::TransferParams params;
  params.url = m_Url;
  params.method = m_Method;
  params.headers = m_RequestHeaders;
  if (m_UploadHandler) {
    // Points into the upload handler, which therefore has to stay until the transfer is gone.
    params.body = &m_UploadHandler->data();
    params.contentType = m_UploadHandler->contentType();
  }
  params.timeouts = m_Timeouts;
  params.security = m_Security;
  params.redirectLimit = m_RedirectLimit;
  params.maxBodyBytes = m_MaxDownloadBytes;
  detail::TransferSink sink;
  // The handler is looked up at each call: `Dispose` may let go of it mid-transfer.
  sink.begin = [this](std::int64_t length) {
    return m_DownloadHandler ? m_DownloadHandler->Begin(length) : std::string();
  };
  sink.data = [this](std::string_view bytes) {
    return m_DownloadHandler ? m_DownloadHandler->Receive(bytes) : std::string();
  };
  t.curl = std::make_unique<detail::CurlTransfer>(std::move(params), std::move(sink));
  // The handle never joins the multi handle in this case; Advance takes the outcome from the
  // transfer.
  if (!t.curl->Prepare()) return;
  // Must be set before the handle is driven, as Drive finds the request through it.
  curl_easy_setopt(t.curl->easy(), CURLOPT_PRIVATE, this);
  t.inMulti = curl_multi_add_handle(WebRequestQueue::Get().multi(), t.curl->easy()) == CURLM_OK;
  if (!t.inMulti) t.curl->Finish(WebRequestResult::ConnectionError, "Out of memory");
}

// One step per poll. The order of the tests decides the outcome: an early failure wins over an
// abort, and an abort wins over a transfer that has finished but is not yet reported.
bool WebRequest::Advance() {
  Transfer& t = *m_Transfer;
  if (t.early) {
    End(t.early->first, std::move(t.early->second));
    return false;
  }
  if (m_AbortAsked) {
    // The handle has to leave the multi handle before End destroys it.
    if (t.curl) WebRequestQueue::Get().Remove(t);
    End(WebRequestResult::ConnectionError, "Request aborted");
    return false;
  }

  if (t.isFile) {
    if (!t.fileOpened) {
      t.fileOpened = true;
      t.file.open(t.path, std::ios::binary);
      // With an error code, a missing file becomes a failed request instead of an exception.
      std::error_code ec;
      const auto size = std::filesystem::file_size(t.path, ec);
      if (!t.file || ec || std::filesystem::is_directory(t.path)) {
        End(WebRequestResult::ConnectionError,
            "Cannot read file " + t.path.string() + ": " + (ec ? ec.message() : std::strerror(ENOENT)));
        return false;
      }
      m_ContentLength = static_cast<std::int64_t>(size);
      // Refuses an oversized file before a byte is read or the handler's Begin is called.
      if (m_MaxDownloadBytes > 0 && m_ContentLength > m_MaxDownloadBytes) {
        End(WebRequestResult::DataProcessingError, "Response body of " + std::to_string(m_ContentLength) +
                                                       " bytes exceeds the limit of " +
                                                       std::to_string(m_MaxDownloadBytes) + " bytes");
        return false;
      }
      if (m_DownloadHandler) {
        if (std::string refused = m_DownloadHandler->Begin(m_ContentLength); !refused.empty()) {
          End(WebRequestResult::DataProcessingError, std::move(refused));
          return false;
        }
      }
    }
    // A file of 2.5 MiB takes three polls, with pieces of 1, 1 and 0.5 MiB; the last hits the end
    // of the file and completes the request.
    std::string chunk(kFileBytesPerFrame, '\0');
    t.file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    chunk.resize(static_cast<std::size_t>(t.file.gcount()));
    m_DownloadedBytes += chunk.size();
    // Checked again while reading, since the file may have grown after its size was taken.
    if (m_MaxDownloadBytes > 0 && static_cast<std::int64_t>(m_DownloadedBytes) > m_MaxDownloadBytes) {
      End(WebRequestResult::DataProcessingError,
          "Response body exceeds the limit of " + std::to_string(m_MaxDownloadBytes) + " bytes");
      return false;
    }
    // A file of exactly 1 MiB fills the first piece without reaching its end, so the next poll
    // reads 0 bytes; that empty piece is not passed on.
    if (m_DownloadHandler && !chunk.empty()) {
      if (std::string refused = m_DownloadHandler->Receive(chunk); !refused.empty()) {
        End(WebRequestResult::DataProcessingError, std::move(refused));
        return false;
      }
    }
    // Tested before the end-of-file check, so a read error cannot count as success.
    if (t.file.bad()) {
      End(WebRequestResult::ConnectionError, "Cannot read file " + t.path.string());
      return false;
    }
    if (!t.file.eof()) return true;
    End(WebRequestResult::Success, {});
    return false;
  }

  detail::CurlTransfer& curl = *t.curl;
  if (!curl.finished()) {
    std::string expired = curl.ExpiredTimeout(detail::CurlTransfer::Clock::now());
    if (!expired.empty()) {
      // The handle is removed before Finish so that libcurl no longer works on a transfer that has
      // timed out.
      WebRequestQueue::Get().Remove(t);
      curl.Finish(WebRequestResult::ConnectionError, std::move(expired));
    }
  }
  // Copied on every poll so that status and progress are current during the transfer; headers and
  // the upload count follow only at the end.
  m_ResponseCode = curl.responseCode();
  m_DownloadedBytes = static_cast<std::uint64_t>(curl.bodyBytes());
  m_ContentLength = curl.contentLength();
  if (!curl.finished()) return true;
  m_ResponseHeaders = curl.responseHeaders();
  m_UploadedBytes = static_cast<std::uint64_t>(curl.uploadedBytes());
  // End takes the text by value, so it survives the destruction of the transfer inside End.
  End(curl.result(), curl.error());
  return false;
}

void WebRequest::End(WebRequestResult result, std::string error) {
  // A body that arrived whole is handed over last; the handler may still refuse it.
  if (result == WebRequestResult::Success && m_DownloadHandler) {
    // Runs before m_Result is set, so the request does not count as done while the handler
    // completes. After a failure Complete is not called.
    if (std::string refused = m_DownloadHandler->Complete(); !refused.empty()) {
      result = WebRequestResult::DataProcessingError;
      error = std::move(refused);
    }
  }
  m_Result = result;
  m_Error = std::move(error);
  // The easy handle and any open file go now; the outcome stays readable.
  m_Transfer->curl.reset();
  m_Transfer->file.close();
}

void WebRequest::Abort() {
  AssertMainThread();
  // Only a flag, because a download handler may call this while libcurl is running, when handles
  // must not be removed. Advance does the removal.
  if (m_Sent && !isDone()) m_AbortAsked = true;
}

void WebRequest::Dispose() {
  Abort();
  // Calling Dispose again once the request is done also releases the upload handler that the other
  // branch keeps.
  if (!m_Sent || isDone()) {
    m_DownloadHandler.reset();
    m_UploadHandler.reset();
  } else {
    // The transfer still points at the upload body until it is removed at the next frame;
    // the download side checks for a missing handler.
    m_DownloadHandler.reset();
  }
}

float WebRequest::downloadProgress() const {
  if (isDone()) return 1.0f;
  // The length starts at -1 and stays unusable until one is announced, which also avoids a
  // division by zero. With 300 of 1200 bytes the result is 0.25; the cap covers bodies longer than
  // announced.
  if (m_ContentLength <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(m_DownloadedBytes) / static_cast<float>(m_ContentLength));
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
  for (const auto& [n, v] : m_ResponseHeaders) {
    if (EqualsNoCase(n, name)) return v;
  }
  return {};
}

void WebRequest::WaitForActivity(std::chrono::milliseconds maxWait) { WebRequestQueue::Get().Wait(maxWait); }

// A request leaves the list before its completion handlers run, so a handler does not find its own
// request counted.
int WebRequest::InFlightCount() { return WebRequestQueue::Get().count(); }

}  // namespace fv::platform
