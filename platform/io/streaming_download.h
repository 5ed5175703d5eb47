#pragma once
// A blocking download of one URL into a file, for worker threads (content downloads).
//
// The body is written to `file` (created or truncated) in pieces of at most 4096 bytes as
// it arrives; after each piece the byte count is published and the abort flag read. The
// same security rules, time limits and result kinds as `WebRequest` apply; file:// URLs are
// refused. Any thread; each call uses its own libcurl handles, and at most 128 downloads
// run against one host at a time (further callers wait for a slot). On a pool worker,
// stopping that pool aborts the download as the abort flag does, so the pool's join (at
// exit too) ends within one poll slice.
//
//   std::atomic<bool> stop{false};
//   std::atomic<std::int64_t> written{0};
//   StreamingDownloadResult r = StreamingDownload::Run({
//       .url = url, .file = tmpPath, .timeouts = {.responseMs = 8000, .readStallMs = 60000},
//       .abort = &stop, .bytesWritten = &written});

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/io/web_request_security.h"
#include "platform/io/web_request_types.h"

namespace fv::platform {

struct StreamingDownloadOptions {
  std::string url{};
  // Created or truncated when the response begins; holds exactly the bytes received (also
  // after a failure, up to where it stopped).
  std::filesystem::path file{};
  HeaderList headers{};
  WebRequestTimeouts timeouts{};
  WebRequestSecurity security{};
  // "" connects directly (proxy variables of the environment are ignored); otherwise every
  // host but loopback ones goes through this proxy.
  std::string proxy{};
  // Reuse of connections between downloads; off sends "Connection: close".
  bool keepAlive = false;
  // 0: no cap; otherwise a body larger than this aborts the download (DataProcessingError).
  std::int64_t maxBodyBytes = 0;
  // Read before the transfer and after each piece (and while waiting for data); true stops
  // the download with ConnectionError "Request aborted". May be null.
  const std::atomic<bool>* abort = nullptr;
  // Bytes written to the file so far, stored after each piece. May be null.
  std::atomic<std::int64_t>* bytesWritten = nullptr;
};

struct StreamingDownloadResult {
  WebRequestResult result = WebRequestResult::InProgress;
  long responseCode = 0;
  std::string error{};
  std::int64_t bytesWritten = 0;

  bool ok() const { return result == WebRequestResult::Success; }
};

class StreamingDownload {
 public:
  // The piece size of writes to the file.
  static constexpr std::size_t kChunkBytes = 4096;

  [[nodiscard]] static StreamingDownloadResult Run(const StreamingDownloadOptions& options);
};

}  // namespace fv::platform
