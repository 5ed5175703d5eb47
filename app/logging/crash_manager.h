#pragma once
// The one gate in front of the crash-reporting platform. Breadcrumb lines, custom keys, the
// user id and non-fatal exception reports pass only while `Enabled` is true; the
// crash-reporting delegate switches it on once the platform has started, and nothing
// switches it off. What is sent while it is off is dropped, never queued.
//
//   CrashManager::Instance()->LogException(XException("..."));
//
// The platform itself is an interface (`CrashReportPlatform`) that the crash-reporting
// delegate installs; with none installed the facade forwards nothing even when enabled.
// Main thread only (the flag is atomic so that a delegate callback posted from another
// thread reads it safely).

#include <atomic>
#include <exception>
#include <memory>
#include <string>

#include "engine/core/singleton_not_mono.h"

namespace fv {

class CrashReportPlatform {
 public:
  virtual ~CrashReportPlatform() = default;
  virtual void Log(const std::string& message) = 0;
  virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
  virtual void SetUserId(const std::string& id) = 0;
  virtual void LogException(const std::exception& exception) = 0;
};

class CrashManager : public SingletonNotMono<CrashManager> {
 public:
  bool Enabled() const { return m_Enabled.load(std::memory_order_acquire); }
  void set_Enabled(bool enabled) { m_Enabled.store(enabled, std::memory_order_release); }

  void Log(const std::string& message);
  void SetCustomKey(const std::string& key, const std::string& value);
  void SetUserId(const std::string& id);
  void LogException(const std::exception& exception);

  // The platform the facade forwards to (the crash-reporting delegate installs it).
  static void SetPlatform(std::shared_ptr<CrashReportPlatform> platform);
  static std::shared_ptr<CrashReportPlatform> Platform();

 private:
  friend class SingletonNotMono<CrashManager>;
  CrashManager() = default;
  // Null while off or while no platform is installed.
  std::shared_ptr<CrashReportPlatform> Target() const;

  std::atomic<bool> m_Enabled{false};
};

}  // namespace fv
