/*
 * Reads the shipped version through an awaited web request, then the hot-update version straight
 * from disk. Both results start as the empty instance and are replaced only by a usable one, so
 * the log lines can print them without a null check. A failed request or read is logged and the
 * routine carries on. The development variant replaces the routine and reads a text resource
 * instead, and there the shipped version may end up null.
 */
#include "engine/files/load_version_task.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "platform/assets/resources.h"
#include "platform/io/web_request.h"

namespace fv {

LoadVersionTask::LoadVersionTask(std::string appVersionUrl, std::string dynamicVersionPath)
    : m_AppBundleVersion(Version::Empty()),
      m_DynamicUpdateVersion(Version::Empty()),
      m_AppVersionPath(std::move(appVersionUrl)),
      m_DynamicVersionPath(std::move(dynamicVersionPath)) {}

void LoadVersionTask::OnFinished() { FinishedEvent.Raise(this); }

TaskRoutine LoadVersionTask::CoroutineMethod() {
  std::shared_ptr<platform::WebRequest> request = platform::WebRequest::Get(m_AppVersionPath);
  // The settings are taken out, changed and handed back before the send, so that the request
  // starts with them.
  platform::WebRequestSecurity security = request->security();
  security.allowFileUrls = true;  // the shipped copy is a file:// URL on most platforms
  request->set_security(std::move(security));
  auto operation = request->SendWebRequest();
  co_await operation;

  // Any result but success leaves the body unusable (a cut or refused body is no version).
  if (request->result() != platform::WebRequestResult::Success) {
    Log::LogWarning("Load AppVersion Failed:" + request->error());
  } else if (request->downloadHandler() != nullptr) {
    VersionPtr version = Version::FromString(request->downloadHandler()->text());
    // A text that does not parse gives null; keeping the empty instance then is what makes the
    // `ToString` call below valid.
    if (!Version::IsNullOrEmpty(version)) m_AppBundleVersion = std::move(version);
  }
  // Comes after the last use of the request's error text and body.
  request->Dispose();
  Log::LogInfo("AppBundle Version is " + m_AppBundleVersion->ToString());

  // Read through the backup as well: a copy left only as ".bak" by an interrupted write
  // still names the content that the hot-update index beside it belongs to.
  VersionPtr dynamic = ReadDynamicVersionFile(m_DynamicVersionPath);
  if (!Version::IsNullOrEmpty(dynamic)) m_DynamicUpdateVersion = std::move(dynamic);
  Log::LogInfo("DynamicUpdate Version is " + m_DynamicUpdateVersion->ToString());
  m_Success = true;
}

VersionPtr LoadVersionTask::ReadDynamicVersionFile(const std::string& path) {
  const FileUtil::ReadResult read = FileUtil::ReadWithBackup(path);
  if (!read.ok()) {
    if (read.status == FileUtil::ReadStatus::Unreadable) {
      Log::LogException(std::runtime_error("ReadDynamicVersionFile: cannot read " + path));
    }
    return Version::Empty();
  }
  std::string_view text(read.bytes);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Without a line break `end` is npos and the whole text is taken. Cutting the break off also
  // matters for identity: "0.0.0" finds the empty instance, while "0.0.0\n" would be interned as a
  // separate version.
  const std::size_t end = text.find_first_of("\r\n");
  VersionPtr version = Version::FromString(text.substr(0, end));
  return version != nullptr ? version : Version::Empty();
}

bool LoadVersionTask::WriteDynamicVersionFile(const VersionPtr& version, const std::string& path) {
  if (version == nullptr) {
    Log::LogError("Null Dynamic Version");
    return false;
  }
  const FileUtil::ReplaceResult result = FileUtil::SafeReplace(path, version->ToString() + "\n");
  if (result.ok) return true;
  if (result.failedAt == FileUtil::ReplaceStep::CreateFolder) {
    Log::LogError("Can't Create Folder For " + path);
    return false;
  }
  Log::LogError("Write DynamicVersionFile Failed " + path);
  Log::LogException(std::runtime_error(result.error));
  return false;
}

TaskRoutine DevLoadVersionTask::CoroutineMethod() {
  platform::Ref<platform::TextAsset> text = platform::Resources::LoadText("Version/AppVersion");
  m_AppBundleVersion = text ? Version::FromString(text->text()) : nullptr;
  // The only co_await in this body, and so what makes it a coroutine at all.
  co_await nullptr;
  m_Success = true;
}

}  // namespace fv
