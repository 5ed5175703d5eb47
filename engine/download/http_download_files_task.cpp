#include "engine/download/http_download_files_task.h"

#include "engine/core/engine_config.h"

namespace fv {

HttpDownloadFilesTask::HttpDownloadFilesTask() : m_Queue(EngineConfig::Web_Max_Session_Count, false) {}

void HttpDownloadFilesTask::AddFileInfo(const std::string& url, const std::string& fileName, const std::string& md5,
                                        std::int64_t fileSize, const std::string& internetProxy,
                                        const std::optional<std::string>& bundleHash) {
  m_Queue.AddFileInfo(url, fileName, md5, fileSize, internetProxy, bundleHash);
}

void HttpDownloadFilesTask::OnFinished() { FinishedEvent.Raise(this); }

TaskRoutine HttpDownloadFilesTask::CoroutineMethod() {
  bool reported = false;
  while (!m_Queue.LoadProcess()) {
    ProcessEvent.Raise(this);
    reported = true;
    co_await nullptr;
  }
  // Progress shown once means the finished state is shown too: a frame may first see a
  // download when it is already over (on a virtual clock, always).
  if (reported) ProcessEvent.Raise(this);
}

}  // namespace fv
