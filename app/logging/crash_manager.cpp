/*
 * Passes crash-report calls on to a single process-wide platform object. Each forwarding method
 * asks Target first and does nothing when it gets null.
 */
#include "app/logging/crash_manager.h"

#include <mutex>
#include <utility>

namespace fv {

namespace {
std::mutex platformLock;
std::shared_ptr<CrashReportPlatform> installed;  // guarded by platformLock
}  // namespace

void CrashManager::SetPlatform(std::shared_ptr<CrashReportPlatform> platform) {
  std::lock_guard lock(platformLock);
  installed = std::move(platform);
}

std::shared_ptr<CrashReportPlatform> CrashManager::Platform() {
  // The caller gets its own shared reference, so the platform outlives the call even if
  // SetPlatform replaces it meanwhile. The lock is released before anything is forwarded.
  std::lock_guard lock(platformLock);
  return installed;
}

std::shared_ptr<CrashReportPlatform> CrashManager::Target() const {
  if (!Enabled()) return nullptr;
  return Platform();
}

void CrashManager::Log(const std::string& message) {
  if (auto p = Target()) p->Log(message);
}

void CrashManager::SetCustomKey(const std::string& key, const std::string& value) {
  if (auto p = Target()) p->SetCustomKey(key, value);
}

void CrashManager::SetUserId(const std::string& id) {
  if (auto p = Target()) p->SetUserId(id);
}

void CrashManager::LogException(const std::exception& exception) {
  if (auto p = Target()) p->LogException(exception);
}

}  // namespace fv
