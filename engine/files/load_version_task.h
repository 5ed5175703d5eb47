#pragma once
// The content versions: the copy shipped in the streaming folder and the hot-update copy in
// the persistent folder, each one line "major.mid.min\n" (UTF-8, no byte-order mark).
//
// `LoadVersionTask` reads both (the shipped copy through an engine web request, so a
// file:// or http URL), `WriteDynamicVersionFile` rewrites the hot-update copy by
// `FileUtil::SafeReplace`, and `DevLoadVersionTask` reads the shipped version from the
// built-in text resource "Version/AppVersion" in development mode. Whatever is found, the
// task ends with its success flag set and `FinishedEvent` raised; a missing or unreadable
// copy reads as `Version::Empty()`.
//
// Threads: the tasks are main thread only; the two static functions may run anywhere.

#include <string>

#include "engine/tasks/action_sysobject.h"
#include "engine/tasks/coroutine_task.h"
#include "engine/files/version.h"

namespace fv {

class LoadVersionTask : public CoroutineTask {
 public:
  LoadVersionTask(std::string appVersionUrl, std::string dynamicVersionPath);

  // Raised with the task when it finishes.
  SysObjectEvent FinishedEvent;

  // `Version::Empty()` for a copy that is missing or not a version. In development mode
  // the shipped version is null when the resource is missing.
  const VersionPtr& AppBundleVersion() const { return m_AppBundleVersion; }
  const VersionPtr& DynamicUpdateVersion() const { return m_DynamicUpdateVersion; }
  const std::string& AppVersionPath() const { return m_AppVersionPath; }
  const std::string& DynamicVersionPath() const { return m_DynamicVersionPath; }
  // True once the routine ended (whatever it found).
  bool Success() const { return m_Success; }
  // Failures are reported as log lines; this stays "".
  const std::string& Error() const { return m_Error; }

  // The version on the first line of `path`, or of `path` + ".bak" when `path` is missing;
  // `Version::Empty()` when neither exists, there is no line or it is not a version. A read
  // error goes to `Log::LogException`.
  static VersionPtr ReadDynamicVersionFile(const std::string& path);
  // Writes the version text and "\n" by safe replacement. False with the error line "Null
  // Dynamic Version" for no version, "Can't Create Folder For " + path when the folder
  // cannot be made, or "Write DynamicVersionFile Failed " + path (and the error through
  // `Log::LogException`) when writing or replacing fails; the old copy then stays readable.
  static bool WriteDynamicVersionFile(const VersionPtr& version, const std::string& path);

 protected:
  void OnFinished() override;
  TaskRoutine CoroutineMethod() override;

  VersionPtr m_AppBundleVersion;
  VersionPtr m_DynamicUpdateVersion;
  std::string m_AppVersionPath;
  std::string m_DynamicVersionPath;
  bool m_Success = false;
  std::string m_Error;
};

// Development mode: the shipped version from the built-in resource, the hot-update copy
// not read (stays `Version::Empty()`).
class DevLoadVersionTask : public LoadVersionTask {
 public:
  using LoadVersionTask::LoadVersionTask;

 protected:
  TaskRoutine CoroutineMethod() override;
};

}  // namespace fv
