#pragma once
// One content download on a pool thread: up to `EngineConfig::Web_Retry_Count` (3) attempts
// of a GET into "<target>.tmp", an MD5 check against the file index (letter case ignored),
// then the temporary file is flushed to the device and renamed over the target in one step.
//
//   auto task = std::make_shared<HttpDownloadTask>(url, "/persist/a.H.x", md5, size, "", false);
//   task->Run();
//   ... each frame: task->Processbytes() ... once task->IsDone(): task->Success(), task->Error()
//
// What the target sees: it is replaced only by a complete, verified file, never written in
// place, and left as it was when every attempt fails; no ".tmp" stays behind after the last
// failed attempt. A body that grows past the expected size (when above 0) is cut off. Two
// downloads never write one target at once: while a download runs its target is claimed
// process-wide, and a second download of the same target fails at once.
//
// Transport: `StreamingDownload` (platform/io) under the security rules of web requests
// (TLS 1.2+, peer and host verified, per request), no keep-alive, gzip and deflate accepted.
// Foreground downloads wait 8 s for the response and 60 s of read silence; background ones
// (the in-game prefetch) wait 100 s and 300 s, so a stalled socket never blocks for ever.
//
// Threads: construct, `Run` and read on the owner's thread (the main thread). `Processbytes`
// and `Success` may be read at any time; `Error` only once `IsDone()` is true. The body
// touches only its own fields and files.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/tasks/asyn_task.h"
#include "platform/io/web_request_security.h"
#include "platform/io/web_request_types.h"

namespace fv {

// Process-wide transport settings of content downloads. Tests point them at the loopback
// server's CA and shorten the time limits.
struct HttpDownloadSettings {
  platform::WebRequestSecurity security{};
  platform::WebRequestTimeouts foreground{.responseMs = 8000, .readStallMs = 60000};
  platform::WebRequestTimeouts background{.responseMs = 100000, .readStallMs = 300000};
  // Whether downloads marked with `SetBundleCheck` are opened as bundles before they replace
  // anything. Tests whose content is not bundles turn it off.
  bool checkBundles = true;
};

class HttpDownloadTask : public AsynTask {
 public:
  // `filesize` is the size the index gives (0 or below: unknown, no cap); `md5` "" skips
  // the check; `internetProxy` "" connects directly; `backgroud` picks the background time
  // limits.
  HttpDownloadTask(std::string internelURL, std::string localFilePath, std::string md5, std::int64_t filesize,
                   std::string internetProxy, bool backgroud);

  // What makes two targets the same file: the absolute, normalised path. One writer per key
  // at a time; the queue refuses a second entry with the same key.
  static std::string TargetKey(const std::string& path);

  // The body cap of a download whose size is unknown (`filesize` 0 or below); by default
  // `EngineConfig::Max_Content_File_Bytes`. Counted in decompressed bytes; a body above it
  // fails the attempt and leaves no ".tmp". Before `Run`.
  void SetMaxBytes(std::int64_t bytes) { m_MaxBytes = bytes; }
  // The file is a content bundle: after the MD5 check it must decode as a bundle whose
  // content hash is `contentHash`, or the attempt fails and the target stays as it was
  // (an MD5 only shows the bytes are the server's, not that they are a bundle). Before `Run`.
  void SetBundleCheck(std::string contentHash) {
    m_BundleHash = std::move(contentHash);
    m_CheckBundle = true;
  }

  // Bytes written in the current attempt (back to 0 when an attempt starts again).
  std::int64_t Processbytes() const { return m_DownloadSize.load(std::memory_order_relaxed); }
  // The target is in place and verified. Final once `IsDone()`.
  bool Success() const { return m_Success.load(std::memory_order_acquire); }
  const std::string& FileName() const { return m_FileName; }
  const std::string& URL() const { return m_URL; }
  std::int64_t FileSize() const { return m_FileSize; }
  const std::string& MD5() const { return m_MD5; }
  // Text of the last failure, "" after a success. Read only once `IsDone()`.
  const std::string& Error() const { return m_Error; }

  static HttpDownloadSettings Settings();
  static void SetSettings(const HttpDownloadSettings& settings);

 protected:
  void ThreadFunc() override;

 private:
  bool DownloadFile(const std::string& tempPath);

  std::int64_t m_FileSize;
  std::int64_t m_MaxBytes;
  std::string m_BundleHash;
  bool m_CheckBundle = false;
  std::atomic<std::int64_t> m_DownloadSize{0};
  std::string m_MD5;
  std::string m_FileName;
  std::string m_URL;
  std::string m_Error;
  std::atomic<bool> m_Success{false};
  std::string m_InternetProxy;
  bool m_BackGround;
};

}  // namespace fv
