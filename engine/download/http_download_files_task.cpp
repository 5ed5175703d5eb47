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
  while (!m_Queue.LoadProcess()) {
    ProcessEvent.Raise(this);
    co_await nullptr;
  }
}

}  // namespace fv
