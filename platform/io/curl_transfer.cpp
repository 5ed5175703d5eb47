/*
 * Carries one HTTP or HTTPS request through a libcurl easy handle, following redirects itself so
 * that every hop passes CheckRedirect before it is requested. Prepare checks the request and sets
 * up the first attempt; while libcurl runs it, OnHeader and OnBody judge the response and feed the
 * sink; OnDone then settles the result or sets up the next hop on the same handle. A callback that
 * wants to stop stores a result and message and returns 0, which makes libcurl abort, and OnDone
 * reports the stored reason instead of libcurl's code.
 */
#include "platform/io/curl_transfer_private.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

#include "platform/io/file_url.h"

namespace fv::platform::detail {

namespace {

// The result is a view into the argument, so it must be copied before libcurl's buffer goes away.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The stable phrase of a libcurl failure; libcurl's own detail follows it.
std::pair<WebRequestResult, const char*> Describe(CURLcode code) {
  using R = WebRequestResult;
  // Aborts requested by the callbacks do not reach this switch, because OnDone reports their
  // stored reason first.
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return {R::ConnectionError, "Cannot resolve destination host"};
    case CURLE_COULDNT_CONNECT: return {R::ConnectionError, "Cannot connect to destination host"};
    case CURLE_OPERATION_TIMEDOUT: return {R::ConnectionError, "Request timeout"};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return {R::ConnectionError, "Unable to complete SSL connection"};
    case CURLE_GOT_NOTHING: return {R::ConnectionError, "Received no data in response"};
    case CURLE_PARTIAL_FILE: return {R::ConnectionError, "Failed to receive data: body truncated"};
    case CURLE_RECV_ERROR: return {R::ConnectionError, "Failed to receive data"};
    case CURLE_SEND_ERROR: return {R::ConnectionError, "Failed to send data"};
    case CURLE_TOO_MANY_REDIRECTS: return {R::ConnectionError, "Redirect limit exceeded"};
    case CURLE_UNSUPPORTED_PROTOCOL: return {R::ConnectionError, "Protocol not allowed"};
    case CURLE_URL_MALFORMAT: return {R::ConnectionError, "Invalid URL"};
    case CURLE_BAD_CONTENT_ENCODING: return {R::ConnectionError, "Failed to decode response body"};
    case CURLE_WEIRD_SERVER_REPLY: return {R::ConnectionError, "Malformed response"};
    case CURLE_OUT_OF_MEMORY: return {R::ConnectionError, "Out of memory"};
    default: return {R::ConnectionError, "Unknown error"};
  }
}

// curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
// expects: long for flags (hence 0L and 1L), curl_off_t for the _LARGE sizes.
template <class T>
void Set(CURL* easy, CURLoption option, T value) {
  // Options set here exist in the libcurl we build against; a failure is a programming error.
  if (curl_easy_setopt(easy, option, value) != CURLE_OK) {
    throw std::logic_error("curl_easy_setopt failed for option " + std::to_string(static_cast<int>(option)));
  }
}

}  // namespace

// The size test comes first because std::equal takes no end for b. The casts matter since tolower
// is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void EnsureCurlGlobalInit() {
  // If the initialisation throws, call_once leaves the flag unset, so the next transfer tries
  // again.
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl_global_init failed");
  });
}

CurlTransfer::CurlTransfer(TransferParams params, TransferSink sink) : m_Params(std::move(params)), m_Sink(std::move(sink)) {
  EnsureCurlGlobalInit();
  m_Easy = curl_easy_init();
  if (m_Easy == nullptr) throw std::runtime_error("curl_easy_init failed");
}

CurlTransfer::~CurlTransfer() {
  // The handle still refers to the header list, so it goes first and the list after it.
  curl_easy_cleanup(m_Easy);
  curl_slist_free_all(m_HeaderList);
}

// Returns true when the handle is ready to run. On false the transfer is already finished with the
// first refusal as its error, and nothing has been sent.
bool CurlTransfer::Prepare() {
  m_Start = Clock::now();
  std::string refused = web_security::CheckMethod(m_Params.method);
  if (refused.empty()) refused = web_security::CheckUrl(m_Params.url, m_Params.security);
  // File URLs are turned away here even if CheckUrl accepts them.
  if (refused.empty() && FileUrl::IsFileUrl(m_Params.url)) refused = "Protocol not allowed: file";
  for (const auto& [name, value] : m_Params.headers) {
    if (!refused.empty()) break;
    refused = web_security::CheckHeader(name, value);
  }
  if (refused.empty()) refused = ConfigureAttempt();
  if (!refused.empty()) {
    Finish(WebRequestResult::ConnectionError, std::move(refused));
    return false;
  }
  return true;
}

// Runs once per hop, so whatever an earlier hop set must be set again or cleared here. Returns an
// empty string on success, otherwise the error text.
std::string CurlTransfer::ConfigureAttempt() {
  CURL* e = m_Easy;
  m_AttemptStart = Clock::now();
  m_LastActivity = m_AttemptStart;
  ResetResponse();
  // libcurl does not fill this buffer for every failure; without the reset OnDone could attach an
  // earlier hop's text to a new error.
  m_CurlError[0] = '\0';

  Set(e, CURLOPT_URL, m_Params.url.c_str());
  Set(e, CURLOPT_PROTOCOLS_STR, "http,https");
  Set(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Off so that a redirect ends the attempt and OnDone can check the target before anything is
  // sent to it.
  Set(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which does not work with several threads.
  Set(e, CURLOPT_NOSIGNAL, 1L);
  Set(e, CURLOPT_ERRORBUFFER, m_CurlError);
  Set(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  Set(e, CURLOPT_HEADERDATA, this);
  Set(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
  Set(e, CURLOPT_WRITEDATA, this);
  // libcurl decodes these before calling OnBody, so the sink and the body limit see decoded bytes.
  Set(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  Set(e, CURLOPT_TCP_NODELAY, 1L);
  // An empty proxy is passed on too: libcurl then connects directly and ignores the proxy
  // environment variables.
  Set(e, CURLOPT_PROXY, m_Params.proxy.c_str());
  if (!m_Params.proxy.empty()) Set(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  // TLS: set on every handle, so no request depends on what another one configured.
  Set(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  Set(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Set(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!m_Params.security.caFile.empty()) {
    // The file replaces the system store rather than adding to it.
    Set(e, CURLOPT_CAINFO, m_Params.security.caFile.c_str());
    // Cleared because libcurl would otherwise also accept authorities from its default certificate
    // directory.
    Set(e, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  if (m_Params.timeouts.connectMs > 0) Set(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_Params.timeouts.connectMs));
  if (m_Params.receiveBufferBytes > 0) Set(e, CURLOPT_BUFFERSIZE, m_Params.receiveBufferBytes);
  Set(e, CURLOPT_FORBID_REUSE, m_Params.keepAlive ? 0L : 1L);

  // Method and body. Resetting through HTTPGET first clears what an earlier attempt set.
  Set(e, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
  Set(e, CURLOPT_NOBODY, 0L);
  Set(e, CURLOPT_HTTPGET, 1L);
  const std::string& method = m_Params.method;
  if (method == "HEAD") {
    Set(e, CURLOPT_NOBODY, 1L);
  } else if (m_Params.body != nullptr) {
    Set(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Params.body->size()));
    // libcurl keeps this pointer and makes no copy, so the body must stay alive and unchanged
    // until the attempt ends.
    Set(e, CURLOPT_POSTFIELDS, m_Params.body->data());
    // POSTFIELDS makes the request a POST; this changes just the verb, so a PUT or PATCH still
    // sends its body the same way.
    if (method != "POST") Set(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "POST" || method == "PUT") {
    // No body: an explicit empty one, so that Content-Length: 0 is sent.
    Set(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    Set(e, CURLOPT_POSTFIELDS, "");
    if (method != "POST") Set(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method != "GET") {
    Set(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  curl_slist_free_all(m_HeaderList);
  m_HeaderList = nullptr;
  bool hasContentType = false;
  auto append = [this](const std::string& line) {
    // A failed append returns null and leaves the old list intact, so m_HeaderList keeps owning it
    // and the destructor can free it.
    curl_slist* next = curl_slist_append(m_HeaderList, line.c_str());
    if (next == nullptr) return false;
    m_HeaderList = next;
    return true;
  };
  bool ok = true;
  for (const auto& [name, value] : m_Params.headers) {
    if (EqualsNoCase(name, "Content-Type")) hasContentType = true;
    // libcurl reads "Name:" as "remove this header"; "Name;" sends it with an empty value.
    ok = ok && append(value.empty() ? name + ";" : name + ": " + value);
  }
  // Must agree with the branches above that set POSTFIELDS. HEAD never sends a body, even when one
  // was given.
  const bool sendsBody = method != "HEAD" && (m_Params.body != nullptr || method == "POST" || method == "PUT");
  if (sendsBody && !hasContentType) {
    // Without this libcurl would label every body as a form.
    ok = ok && append("Content-Type: " + (m_Params.contentType.empty() ? std::string("application/octet-stream") : m_Params.contentType));
  }
  ok = ok && append("Expect:");  // no 100-continue round trip before bodies
  if (!m_Params.keepAlive) ok = ok && append("Connection: close");
  if (!ok) return "Out of memory";
  Set(e, CURLOPT_HTTPHEADER, m_HeaderList);
  return {};
}

// Clears what belongs to one response. The redirect count, the body byte count and a stored stop
// reason are left as they are.
void CurlTransfer::ResetResponse() {
  m_Hop = Hop::Pending;
  m_Status = 0;
  m_StatusLine.clear();
  m_ResponseHeaders.clear();
  m_ContentLength = -1;
  m_ResponseStarted = false;
}

// libcurl calls this once per header line, and the data is not null-terminated. Returning anything
// but n aborts the transfer.
size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const size_t n = size * count;
  const std::string_view line(data, n);
  t->m_LastActivity = Clock::now();
  t->m_ResponseStarted = true;
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a 1xx, or a proxy's CONNECT reply).
    t->ResetResponse();
    // ResetResponse has just cleared this flag, and ExpiredTimeout needs it to switch from the
    // response limit to the stall limit.
    t->m_ResponseStarted = true;
    t->m_StatusLine = std::string(Trim(line));
    const size_t space = t->m_StatusLine.find(' ');
    // For "HTTP/1.1 404 Not Found" the first space is at index 8, and strtol reads 404 and stops
    // at the next space.
    if (space != std::string::npos) t->m_Status = std::strtol(t->m_StatusLine.c_str() + space + 1, nullptr, 10);
    return n;
  }
  if (Trim(line).empty()) {
    // An interim 1xx response also ends in a blank line, but the real answer is still to come.
    if (t->m_Status >= 200) t->EndOfHeaders();
    return t->m_StopResult == WebRequestResult::InProgress ? n : 0;
  }
  // Splitting at the first colon keeps later ones in the value, as in a Location holding a full
  // URL.
  const size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    t->m_ResponseHeaders.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
  }
  return n;
}

void CurlTransfer::EndOfHeaders() {
  const bool hasLocation = std::any_of(m_ResponseHeaders.begin(), m_ResponseHeaders.end(),
                                       [](const auto& h) { return EqualsNoCase(h.first, "Location"); });
  if (IsRedirectStatus(m_Status) && hasLocation && m_Params.redirectLimit > 0) {
    // With a limit of 2, redirects are followed at counts 0 and 1, and the third is refused. A
    // limit of 0 skips this block, so the redirect response itself is delivered as the answer.
    m_Hop = m_Redirects < m_Params.redirectLimit ? Hop::Redirect : Hop::RedirectLimit;
    return;
  }
  m_Hop = Hop::Final;
  bool encoded = false;
  for (const auto& [name, value] : m_ResponseHeaders) {
    if (EqualsNoCase(name, "Content-Encoding") && !EqualsNoCase(value, "identity")) encoded = true;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(m_Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // -1 means unknown. With an encoding the header counts compressed bytes, not those the sink
  // gets, and for HEAD it describes a body that never arrives.
  m_ContentLength = encoded || m_Params.method == "HEAD" ? -1 : static_cast<std::int64_t>(length);
  // Refuses before any body is read. An unknown length passes here and is held to the limit chunk
  // by chunk in OnBody.
  if (m_Params.maxBodyBytes > 0 && m_ContentLength > m_Params.maxBodyBytes) {
    m_StopResult = WebRequestResult::DataProcessingError;
    m_StopError = "Response body of " + std::to_string(m_ContentLength) + " bytes exceeds the limit of " +
                  std::to_string(m_Params.maxBodyBytes) + " bytes";
    return;
  }
  if (m_Sink.begin) {
    std::string refused = m_Sink.begin(m_ContentLength);
    if (!refused.empty()) {
      m_StopResult = WebRequestResult::DataProcessingError;
      m_StopError = std::move(refused);
    }
  }
}

size_t CurlTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const size_t n = size * count;
  t->m_LastActivity = Clock::now();
  if (t->m_StopResult != WebRequestResult::InProgress) return 0;
  if (t->m_Hop != Hop::Final) return n;  // the body of a redirect is not the answer
  // Tested before the sink sees the chunk: with a limit of 100 and 90 bytes delivered, a chunk of
  // 20 is dropped whole.
  if (t->m_Params.maxBodyBytes > 0 && t->m_BodyBytes + static_cast<std::int64_t>(n) > t->m_Params.maxBodyBytes) {
    t->m_StopResult = WebRequestResult::DataProcessingError;
    t->m_StopError = "Response body exceeds the limit of " + std::to_string(t->m_Params.maxBodyBytes) + " bytes";
    return 0;
  }
  if (t->m_Sink.data) {
    std::string refused = t->m_Sink.data(std::string_view(data, n));
    if (!refused.empty()) {
      t->m_StopResult = WebRequestResult::DataProcessingError;
      t->m_StopError = std::move(refused);
      return 0;
    }
  }
  t->m_BodyBytes += static_cast<std::int64_t>(n);
  return n;
}

// Returns true when a further hop has been configured and the handle must be run again, false when
// the result is settled.
bool CurlTransfer::OnDone(CURLcode code) {
  // Comes before the code check because a callback abort also shows up as a libcurl error, which
  // would hide the real reason.
  if (m_StopResult != WebRequestResult::InProgress) {
    Finish(m_StopResult, m_StopError);
    return false;
  }
  if (code != CURLE_OK) {
    const auto [result, phrase] = Describe(code);
    std::string error = phrase;
    if (m_CurlError[0] != '\0') error += std::string(": ") + m_CurlError;
    Finish(result, std::move(error));
    return false;
  }
  if (m_Hop == Hop::RedirectLimit) {
    Finish(WebRequestResult::ConnectionError, "Redirect limit exceeded");
    return false;
  }
  if (m_Hop == Hop::Redirect) {
    char* target = nullptr;
    // With following switched off, libcurl reports here where it would have gone, with a relative
    // Location already resolved. The string belongs to the handle, so it is copied before the
    // handle is set up again.
    curl_easy_getinfo(m_Easy, CURLINFO_REDIRECT_URL, &target);
    if (target == nullptr) {
      Finish(WebRequestResult::ConnectionError, "Redirect refused: unusable Location");
      return false;
    }
    const std::string next = target;
    std::string refused = web_security::CheckRedirect(m_Params.url, next, m_Params.security);
    if (!refused.empty()) {
      Finish(WebRequestResult::ConnectionError, std::move(refused));
      return false;
    }
    ++m_Redirects;
    // Browsers' rules: 303 always, 301 and 302 for POST, continue as a GET without body.
    if (m_Params.method != "HEAD" &&
        (m_Status == 303 || ((m_Status == 301 || m_Status == 302) && m_Params.method == "POST"))) {
      // So a POST answered with 302 goes on as a GET, while a PUT answered with 302, or a POST
      // with 307, keeps its method and body.
      m_Params.method = "GET";
      m_Params.body = nullptr;
      std::erase_if(m_Params.headers, [](const auto& h) { return EqualsNoCase(h.first, "Content-Type"); });
    }
    m_Params.url = next;
    if (std::string error = ConfigureAttempt(); !error.empty()) {
      Finish(WebRequestResult::ConnectionError, std::move(error));
      return false;
    }
    return true;
  }
  // The body of such a response has already gone to the sink. A redirect status that was not
  // followed counts as success.
  if (m_Status >= 400) {
    Finish(WebRequestResult::ProtocolError, m_StatusLine.empty() ? "HTTP " + std::to_string(m_Status) : m_StatusLine);
  } else {
    Finish(WebRequestResult::Success, {});
  }
  return false;
}

// Gives the message for the first limit exceeded, or an empty string, and changes nothing itself.
// A limit of 0 is off. The total runs from Prepare across all hops, the response limit restarts
// with each hop, and the stall limit restarts whenever header or body data arrives.
std::string CurlTransfer::ExpiredTimeout(Clock::time_point now) const {
  using std::chrono::milliseconds;
  const WebRequestTimeouts& t = m_Params.timeouts;
  if (t.totalMs > 0 && now - m_Start >= milliseconds(t.totalMs)) {
    return "Request timeout: not complete within " + std::to_string(t.totalMs) + " ms";
  }
  if (t.responseMs > 0 && !m_ResponseStarted && now - m_AttemptStart >= milliseconds(t.responseMs)) {
    return "Request timeout: no response within " + std::to_string(t.responseMs) + " ms";
  }
  if (t.readStallMs > 0 && m_ResponseStarted && now - m_LastActivity >= milliseconds(t.readStallMs)) {
    return "Request timeout: no data for " + std::to_string(t.readStallMs) + " ms";
  }
  return {};
}

void CurlTransfer::Finish(WebRequestResult result, std::string error) {
  // The first result stands; later calls change nothing.
  if (finished()) return;
  m_Result = result;
  m_Error = std::move(error);
}

// Covers the latest attempt, since libcurl restarts this count for each transfer; a failed query
// reports 0.
std::int64_t CurlTransfer::uploadedBytes() const {
  curl_off_t sent = 0;
  curl_easy_getinfo(m_Easy, CURLINFO_SIZE_UPLOAD_T, &sent);
  return static_cast<std::int64_t>(sent);
}

}  // namespace fv::platform::detail
