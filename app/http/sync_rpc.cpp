/*
 * Runs one blocking GET against the configured key-value service and returns the reply as text.
 * Invoke copies the shared settings, lets the download stream into a fresh temporary file, then
 * reads that file back and deletes it. An unset address, a missing temporary file and a failed
 * download all end in an empty string.
 */
#include "app/http/sync_rpc.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>

#include <stdlib.h>
#include <unistd.h>

#include "app/logging/crash_manager.h"
#include "app/logging/x_debug.h"
#include "engine/core/x_exception.h"
#include "platform/io/streaming_download.h"

namespace fv {

namespace {
std::mutex settingsLock;
SyncRpcSettings settings;  // guarded by settingsLock

// A file of our own for the body (the streaming download writes to a file): made with
// mkstemp, so no other user can have placed a file or link under that name.
std::filesystem::path BodyFile() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  std::string pattern = (dir / "fv-kv-XXXXXX").string();
  // mkstemp overwrites the six X's in place, so `pattern` then holds the real path; the download
  // is given that path, not the descriptor.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}
}  // namespace

void SyncRpc::SetSettings(SyncRpcSettings s) {
  std::lock_guard lock(settingsLock);
  settings = std::move(s);
}

SyncRpcSettings SyncRpc::Settings() {
  std::lock_guard lock(settingsLock);
  return settings;
}

std::string SyncRpc::Invoke(std::string_view appId, std::string_view uid) {
  (void)uid;
  // One copy serves the whole call, so the lock is not held during the network wait and a
  // concurrent SetSettings cannot mix old and new values.
  const SyncRpcSettings s = Settings();
  if (s.address.empty()) return {};
  const std::filesystem::path file = BodyFile();
  if (file.empty()) {
    XDebug::LogException(XException("SyncRpc.Invoke: no temporary file for the reply"));
    return {};
  }
  platform::StreamingDownloadOptions options;
  options.url = s.address + ":" + std::to_string(s.port) + "/v1/kv/" + std::string(appId) + "/?recurse";
  options.file = file;
  options.timeouts = platform::WebRequestTimeouts{.connectMs = s.timeoutMs, .totalMs = s.timeoutMs};
  options.security = s.security;
  options.maxBodyBytes = s.maxBodyBytes;
  const platform::StreamingDownloadResult result = platform::StreamingDownload::Run(options);
  std::string body;
  if (result.ok()) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    body = std::move(read).str();
  }
  // Removed before the result is checked, so success and failure both clean up; an error from the
  // removal itself is ignored.
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (!result.ok()) {
    std::string what = result.error;
    if (result.responseCode != 0) what += " (HTTP " + std::to_string(result.responseCode) + ")";
    XDebug::LogException(XException("SyncRpc.Invoke: " + what));
    return {};
  }
  return body;
}

}  // namespace fv
