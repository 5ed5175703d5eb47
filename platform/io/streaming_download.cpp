#include "platform/io/streaming_download.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/thread_pool.h"
#include "platform/io/curl_transfer_private.h"

namespace fv::platform {

namespace {

constexpr int kMaxConnectionsPerHost = 128;
// Longest wait for network activity before the abort flag and time limits are read again.
constexpr int kPollMs = 50;
constexpr long kReceiveBufferBytes = 64 * 1024;
constexpr std::size_t kFileBufferBytes = 64 * 1024;

// Downloads running per host, process-wide, so that pool threads together keep the same
// per-host connection limit as the shared multi handle of `WebRequest`.
class HostSlots {
 public:
  // Never destroyed: a worker may still wait here while static destructors run at exit.
  static HostSlots& Get() {
    static auto* slots = new HostSlots;
    return *slots;
  }

  // False when `abort` (or the pool's stop) was raised while waiting.
  bool Acquire(const std::string& host, const std::atomic<bool>* abort);

  void Release(const std::string& host) {
    {
      std::lock_guard lock(m_Mutex);
      if (--m_Counts[host] <= 0) m_Counts.erase(host);
    }
    m_Freed.notify_all();
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Freed;
  std::map<std::string, int> m_Counts;  // guarded by m_Mutex
};

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct MultiFree {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// The caller's flag, or the stop of the pool this download runs on: stopping a pool (the
// shared one at exit) cancels its transfers, so its join ends within a poll slice.
bool Aborted(const std::atomic<bool>* abort) {
  return (abort != nullptr && abort->load()) || ThreadPool::CurrentPoolStopping();
}

constexpr const char* kAborted = "Request aborted";

bool HostSlots::Acquire(const std::string& host, const std::atomic<bool>* abort) {
  std::unique_lock lock(m_Mutex);
  while (m_Counts[host] >= kMaxConnectionsPerHost) {
    if (Aborted(abort)) return false;
    m_Freed.wait_for(lock, std::chrono::milliseconds(kPollMs));
  }
  ++m_Counts[host];
  return true;
}

}  // namespace

StreamingDownloadResult StreamingDownload::Run(const StreamingDownloadOptions& options) {
  StreamingDownloadResult out;
  if (Aborted(options.abort)) {
    out.result = WebRequestResult::ConnectionError;
    out.error = kAborted;
    return out;
  }

  std::unique_ptr<std::FILE, FileClose> file;
  std::string fileError;
  bool discardBody = false;
  bool aborted = false;
  std::int64_t written = 0;
  detail::CurlTransfer* self = nullptr;

  detail::TransferParams params;
  params.url = options.url;
  params.headers = options.headers;
  params.timeouts = options.timeouts;
  params.security = options.security;
  params.security.allowFileUrls = false;
  params.proxy = options.proxy;
  params.keepAlive = options.keepAlive;
  params.maxBodyBytes = options.maxBodyBytes;
  params.receiveBufferBytes = kReceiveBufferBytes;

  detail::TransferSink sink;
  sink.begin = [&](std::int64_t) -> std::string {
    // An error status keeps its body out of the file: the file is for content only.
    discardBody = self->responseCode() >= 400;
    if (discardBody) return {};
    file.reset(std::fopen(options.file.c_str(), "wb"));
    if (!file) {
      fileError = "Cannot create file " + options.file.string() + ": " + std::strerror(errno);
      return fileError;
    }
    // The pieces are small; the stream gathers them into fewer writes to the disk.
    std::setvbuf(file.get(), nullptr, _IOFBF, kFileBufferBytes);
    return {};
  };
  sink.data = [&](std::string_view bytes) -> std::string {
    if (discardBody) return {};
    while (!bytes.empty()) {
      const std::size_t n = std::min(bytes.size(), kChunkBytes);
      if (std::fwrite(bytes.data(), 1, n, file.get()) != n) {
        fileError = "Cannot write file " + options.file.string() + ": " + std::strerror(errno);
        return fileError;
      }
      written += static_cast<std::int64_t>(n);
      if (options.bytesWritten != nullptr) options.bytesWritten->store(written);
      bytes.remove_prefix(n);
      if (Aborted(options.abort)) {
        aborted = true;
        return kAborted;
      }
    }
    return {};
  };

  detail::CurlTransfer transfer(std::move(params), std::move(sink));
  self = &transfer;
  if (transfer.Prepare()) {
    const std::string host = web_security::HostOf(options.url);
    if (!HostSlots::Get().Acquire(host, options.abort)) {
      transfer.Finish(WebRequestResult::ConnectionError, kAborted);
    } else {
      std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
      CURL* easy = transfer.easy();
      bool inMulti = multi != nullptr && curl_multi_add_handle(multi.get(), easy) == CURLM_OK;
      if (!inMulti) transfer.Finish(WebRequestResult::ConnectionError, "Out of memory");
      while (!transfer.finished()) {
        int running = 0;
        curl_multi_perform(multi.get(), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
          if (msg->msg != CURLMSG_DONE) continue;
          const CURLcode code = msg->data.result;
          curl_multi_remove_handle(multi.get(), easy);
          inMulti = false;
          if (transfer.OnDone(code)) inMulti = curl_multi_add_handle(multi.get(), easy) == CURLM_OK;
          if (!inMulti && !transfer.finished()) transfer.Finish(WebRequestResult::ConnectionError, "Out of memory");
          break;
        }
        if (transfer.finished()) break;
        std::string stop = Aborted(options.abort) ? std::string(kAborted)
                                                  : transfer.ExpiredTimeout(detail::CurlTransfer::Clock::now());
        if (!stop.empty()) {
          aborted = Aborted(options.abort);
          transfer.Finish(WebRequestResult::ConnectionError, std::move(stop));
          break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
      }
      if (inMulti) curl_multi_remove_handle(multi.get(), easy);
      HostSlots::Get().Release(host);
    }
  }

  out.result = transfer.result();
  out.error = transfer.error();
  out.responseCode = transfer.responseCode();
  if (aborted) {
    out.result = WebRequestResult::ConnectionError;
    out.error = kAborted;
  }
  if (file) {
    if (std::fflush(file.get()) != 0 && out.result == WebRequestResult::Success) {
      out.result = WebRequestResult::DataProcessingError;
      out.error = "Cannot write file " + options.file.string() + ": " + std::strerror(errno);
    }
    file.reset();
  }
  out.bytesWritten = written;
  return out;
}

}  // namespace fv::platform
