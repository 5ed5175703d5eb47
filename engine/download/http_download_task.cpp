/*
 * Fetches one file on a pool thread, checks it and swaps it into place. ThreadFunc claims the
 * target, makes its folder and calls DownloadFile until an attempt succeeds or the attempts run
 * out. DownloadFile works on the temporary file in a fixed order: transfer, flush, MD5, bundle
 * check, rename. The target is touched only by that rename, so a failure before it leaves the old
 * file alone. The settings and the set of claimed targets are shared by the process and guarded by
 * mutexes; progress and success reach the owner's thread through atomics.
 */
#include "engine/download/http_download_task.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/core/engine_config.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "platform/assets/bundle_format.h"
#include "platform/core/thread_pool.h"
#include "platform/io/file_io.h"
#include "platform/io/streaming_download.h"

namespace fv {

namespace {

// The process-wide state below is never destroyed: pool threads may still be downloading
// while static destructors run at exit.
std::mutex& SettingsLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
// Hands out a bare reference, so callers must hold SettingsLock for as long as they use it.
HttpDownloadSettings& SettingsStore() {
  static auto* settings = new HttpDownloadSettings;
  return *settings;
}

// Targets of the downloads running in this process, so that two downloads never write one
// file (or one ".tmp") at once.
class TargetsInFlight {
 public:
  static TargetsInFlight& Get() {
    static auto* targets = new TargetsInFlight;
    return *targets;
  }
  bool Claim(const std::string& key) {
    std::lock_guard lock(m_Mutex);
    // The insert tests and claims in one step under the lock; a separate lookup would let two
    // threads both find the key free.
    return m_Targets.insert(key).second;
  }
  void Release(const std::string& key) {
    std::lock_guard lock(m_Mutex);
    m_Targets.erase(key);
  }

 private:
  std::mutex m_Mutex;
  std::set<std::string> m_Targets;  // guarded by m_Mutex
};

// Ties a claim to a scope, so each return path of ThreadFunc gives it back. Copying is off because
// a second copy would release the key while the first still relies on it.
class TargetClaim {
 public:
  explicit TargetClaim(const std::string& path) : m_Key(HttpDownloadTask::TargetKey(path)) {
    m_Held = TargetsInFlight::Get().Claim(m_Key);
  }
  ~TargetClaim() {
    // Only a holder releases; otherwise a refused second download would free the claim of the one
    // still running.
    if (m_Held) TargetsInFlight::Get().Release(m_Key);
  }
  TargetClaim(const TargetClaim&) = delete;
  TargetClaim& operator=(const TargetClaim&) = delete;
  bool held() const { return m_Held; }

 private:
  std::string m_Key;
  bool m_Held = false;
};

// A small number per pool thread for the progress lines.
int ThreadNumber() {
  static std::atomic<int> next{1};
  // Initialised at a thread's first call, so threads are numbered from 1 in the order in which
  // they first log a download.
  thread_local const int number = next.fetch_add(1);
  return number;
}

// Call it straight after the failing call, because later library calls may overwrite errno.
std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Flushes a file's data to the device; "" on success.
std::string SyncPath(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return ErrnoText("Cannot open", path);
  std::string error;
  // The message is built before close, which may change errno.
  if (::fsync(fd) != 0) error = ErrnoText("Cannot flush", path);
  ::close(fd);
  return error;
}

void RemoveQuietly(const std::string& path) {
  // With an error code the removal does not throw, and a file that is not there is no error.
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace

HttpDownloadSettings HttpDownloadTask::Settings() {
  std::lock_guard lock(SettingsLock());
  // Returns a copy made under the lock, so the caller can go on using it while another thread
  // changes the settings.
  return SettingsStore();
}

void HttpDownloadTask::SetSettings(const HttpDownloadSettings& settings) {
  std::lock_guard lock(SettingsLock());
  SettingsStore() = settings;
}

std::string HttpDownloadTask::TargetKey(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  // Purely textual: "/persist/x/../a" and "/persist/a" give one key, but symbolic links are not
  // followed. If no absolute path can be formed, the path is normalised as given.
  return (ec ? std::filesystem::path(path) : full).lexically_normal().string();
}

HttpDownloadTask::HttpDownloadTask(std::string internelURL, std::string localFilePath, std::string md5,
                                   std::int64_t filesize, std::string internetProxy, bool backgroud)
    : m_FileSize(filesize),
      m_MaxBytes(EngineConfig::Max_Content_File_Bytes.load()),
      m_MD5(std::move(md5)),
      m_FileName(std::move(localFilePath)),
      m_URL(std::move(internelURL)),
      m_InternetProxy(std::move(internetProxy)),
      m_BackGround(backgroud) {}

void HttpDownloadTask::ThreadFunc() {
  m_Success.store(false, std::memory_order_release);
  TargetClaim claim(m_FileName);
  if (!claim.held()) {
    m_Error = StringExtensions::FormatWith("Download target {0} is already being written", m_FileName);
    Log::LogError(m_Error);
    return;
  }
  // The parent folder, also when the file name has no extension (which the folder helper
  // would take for a folder name).
  std::error_code folderError;
  const std::filesystem::path folder = std::filesystem::path(m_FileName).parent_path();
  // A bare file name has an empty parent, meaning the working directory, so there is nothing to
  // create.
  if (!folder.empty()) std::filesystem::create_directories(folder, folderError);
  // An error from creating the folder ends the test early, so the lookup, which reuses
  // folderError, cannot overwrite the reason before it is logged.
  if (folderError || (!folder.empty() && !std::filesystem::is_directory(folder, folderError))) {
    m_Error = StringExtensions::FormatWith("Can Not Create Directory For {0}", m_FileName);
    Log::LogError(m_Error + (folderError ? ": " + folderError.message() : std::string()));
    return;
  }
  // Kept beside the target because rename cannot move a file across file systems.
  const std::string tempPath = m_FileName + ".tmp";
  // A stopping pool (the exit) ends the attempts: the stop waits for this job.
  for (int attempt = 0; attempt < EngineConfig::Web_Retry_Count && !platform::ThreadPool::CurrentPoolStopping();
       ++attempt) {
    if (DownloadFile(tempPath)) {
      // The text of an earlier failed attempt goes before the release store publishes the success.
      m_Error.clear();
      m_Success.store(true, std::memory_order_release);
      return;
    }
  }
  RemoveQuietly(tempPath);
}

bool HttpDownloadTask::DownloadFile(const std::string& tempPath) {
  m_DownloadSize.store(0, std::memory_order_relaxed);
  Log::LogInfoFormat("T {0} downloading {1}", ThreadNumber(), m_URL);
  // Read once per attempt, so a change of settings takes effect at the next attempt and not in the
  // middle of one.
  const HttpDownloadSettings settings = Settings();

  auto fail = [&](const std::string& why) {
    m_Error = StringExtensions::FormatWith("Http Download {0} Failed [{1}]", m_URL, why);
    Log::LogWarning(m_Error);
    return false;
  };

  // A leftover from an earlier attempt or run could otherwise pass the existence test below when
  // the reply is empty.
  RemoveQuietly(tempPath);
  platform::StreamingDownloadOptions options;
  options.url = m_URL;
  options.file = tempPath;
  options.timeouts = m_BackGround ? settings.background : settings.foreground;
  options.security = settings.security;
  options.proxy = m_InternetProxy;
  options.keepAlive = false;
  // With a size of 500 the cap is 500; with 0 or -1 it is m_MaxBytes. This is a ceiling only: a
  // shorter body is left to the MD5 check, when one is set.
  options.maxBodyBytes = m_FileSize > 0 ? m_FileSize : m_MaxBytes;
  options.bytesWritten = &m_DownloadSize;
  const platform::StreamingDownloadResult result = platform::StreamingDownload::Run(options);
  if (!result.ok()) return fail(result.error);

  if (!std::filesystem::exists(tempPath)) {
    // An empty reply may end before a file was opened; the target is then an empty file.
    std::FILE* empty = std::fopen(tempPath.c_str(), "wb");
    if (empty == nullptr) return fail(ErrnoText("Cannot create file", tempPath));
    std::fclose(empty);
  }
  // The data must reach the device before the rename, or a power loss could leave the target's
  // name on incomplete contents.
  if (std::string error = SyncPath(tempPath, false); !error.empty()) return fail(error);

  if (!m_MD5.empty()) {
    // Hashes the file as stored, not the bytes as received, so a writing error shows up too.
    const std::string actual = FileUtil::GetMD5(tempPath);
    if (!FileUtil::SameMD5(actual, m_MD5)) {
      m_Error = StringExtensions::FormatWith("Check Md5 {0} Failed from {1}", tempPath, m_URL);
      Log::LogWarning(m_Error);
      return false;
    }
  }

  if (m_CheckBundle && settings.checkBundles) {
    const platform::FileReadResult read = platform::ReadWholeFile(tempPath);
    platform::BundleContent content;
    std::string error;
    if (!read.ok()) error = "cannot read it back: " + read.error;
    // Each step runs only while error is empty, so the first failure is the one reported and
    // content is not looked at after a failed decode.
    if (error.empty() && !platform::DecodeBundle(read.bytes, platform::BundleLimits{}, content, error)) {
      error = "not a readable bundle: " + error;
    }
    if (error.empty() && content.contentHash != m_BundleHash) {
      error = "its content hash " + content.contentHash + " is not the index's " + m_BundleHash;
    }
    if (!error.empty()) {
      m_Error = StringExtensions::FormatWith("Check Bundle {0} Failed from {1}: {2}", tempPath, m_URL, error);
      Log::LogWarning(m_Error);
      return false;
    }
  }

  // One step: the target holds the old file or the new one, never nothing.
  if (std::rename(tempPath.c_str(), m_FileName.c_str()) != 0) return fail(ErrnoText("Cannot rename to", m_FileName));
  // Flushing the folder makes the rename itself durable. The result is ignored because the
  // verified file is already in place by then.
  const std::string folder = std::filesystem::path(m_FileName).parent_path().string();
  (void)SyncPath(folder.empty() ? std::string(".") : folder, true);
  return true;
}

}  // namespace fv
