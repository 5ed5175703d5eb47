#pragma once
// One download driven from the main thread: the file manager's single-file download (the
// remote file index of the start-up update).
//
//   auto task = std::make_shared<HttpDownloadSingleTask>(url, path, md5, -1, "");
//   task->FinishedEvent.Add([](SysObject* s) { auto* t = dynamic_cast<HttpDownloadSingleTask*>(s); ... });
//   task->Run();
//
// The inner download starts on the pool at the task's first step; `ProcessEvent` is raised
// once per frame until it is done, then the task ends and raises `FinishedEvent`. Without a
// size (0 or below) the body is capped at `EngineConfig::Max_Remote_Index_Bytes`. A cancel
// stops the events, not the pool thread, which runs to its end.
//
// Threads: main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/tasks/action_sysobject.h"
#include "engine/tasks/coroutine_task.h"
#include "engine/download/http_download_task.h"

namespace fv {

class HttpDownloadSingleTask : public CoroutineTask {
 public:
  HttpDownloadSingleTask(std::string internelURL, std::string localFilePath, std::string md5, std::int64_t filesize,
                         std::string internetProxy);

  SysObjectEvent FinishedEvent;
  SysObjectEvent ProcessEvent;

  const std::string& URL() const { return m_InnerTask->URL(); }
  // The task has ended and the file is in place and verified.
  bool Success() const { return Finished() && m_InnerTask->IsDone() && m_InnerTask->Success(); }
  // The inner download's last failure; "" on success or while it runs.
  std::string Error() const { return m_InnerTask->IsDone() ? m_InnerTask->Error() : std::string(); }
  std::int64_t Processbytes() const { return m_InnerTask->Processbytes(); }

 protected:
  void OnFinished() override;
  void OnCanceled() override {}
  TaskRoutine CoroutineMethod() override;

 private:
  std::shared_ptr<HttpDownloadTask> m_InnerTask;
};

}  // namespace fv
