/*
 * Fetches the key-value entries under an application id with one blocking HTTP request and returns
 * the raw body. Invoke works on a copy of the shared settings, has the download write to a
 * temporary file, reads that file back and deletes it. An empty result can mean no address, a
 * failed request or an empty body; only the failure is logged.
 */
#include "app/sync_rpc.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "app/crash_manager.h"
#include "app/x_debug.h"
#include "engine/x_exception.h"
#include "platform/io/streaming_download.h"

namespace fv {

namespace {
std::mutex settingsLock;
SyncRpcSettings settings;  // guarded by settingsLock

// A file of our own for the body: the streaming download writes to a file.
std::filesystem::path BodyFile() {
  // The process id separates running processes and the atomic counter separates calls within one:
  // process 41 uses "fv-kv-41-0.body", then "fv-kv-41-1.body".
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = ".";
  return dir / ("fv-kv-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".body");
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
  // Copying keeps the lock short; SetSettings need not wait for a running download.
  const SyncRpcSettings s = Settings();
  if (s.address.empty()) return {};
  const std::filesystem::path file = BodyFile();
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
  std::error_code ec;
  // Done on failure too, as a broken download may leave a partial file; an error in the removal is
  // ignored.
  std::filesystem::remove(file, ec);
  if (!result.ok()) {
    std::string what = result.error;
    // Code 0 means there was no HTTP status to report.
    if (result.responseCode != 0) what += " (HTTP " + std::to_string(result.responseCode) + ")";
    XDebug::LogException(XException("SyncRpc.Invoke: " + what));
    return {};
  }
  return body;
}

}  // namespace fv
