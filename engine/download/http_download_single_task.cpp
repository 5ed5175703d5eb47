/*
 * Wraps one pool download in a main-thread coroutine that starts it, polls it and reports progress
 * and the end through events.
 */
#include "engine/download/http_download_single_task.h"

#include "engine/core/engine_config.h"

namespace fv {

HttpDownloadSingleTask::HttpDownloadSingleTask(std::string internelURL, std::string localFilePath, std::string md5,
                                               std::int64_t filesize, std::string internetProxy)
    : m_InnerTask(std::make_shared<HttpDownloadTask>(std::move(internelURL), std::move(localFilePath), std::move(md5),
                                                     filesize, std::move(internetProxy), false)) {
  // Set before Run, and replaces the content-file cap the inner task's constructor chose.
  m_InnerTask->SetMaxBytes(EngineConfig::Max_Remote_Index_Bytes.load());
}

void HttpDownloadSingleTask::OnFinished() { FinishedEvent.Raise(this); }

TaskRoutine HttpDownloadSingleTask::CoroutineMethod() {
  m_InnerTask->Run();
  while (!m_InnerTask->IsDone()) {
    // Raised only while the download is unfinished, so a very quick one may end without it.
    ProcessEvent.Raise(this);
    co_await nullptr;
  }
}

}  // namespace fv
