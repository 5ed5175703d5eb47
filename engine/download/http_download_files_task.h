#pragma once
// A queue of content downloads driven from the main thread, at most
// `EngineConfig::Web_Max_Session_Count` (4) in flight, with byte and file counters for a
// progress bar. The start-up update (`UpdateFilesTask`) fills and runs one.
//
//   auto queue = std::make_shared<HttpDownloadFilesTask>();
//   queue->AddFileInfo(url, path, md5, size, proxy);   // before Run
//   queue->ProcessEvent.Add(...);                       // once per frame while it runs
//   queue->FinishedEvent.Add(...);
//   queue->Run();
//
// Each frame step folds the finished downloads into the counters and starts waiting ones;
// when every file has been tried the task ends. `Success` holds only when every queued file
// is in place and no file failed (an entry refused by `AddFileInfo` counts as failed).
//
// Threads: main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/tasks/action_sysobject.h"
#include "engine/tasks/coroutine_task.h"
#include "engine/download/http_download_queue.h"

namespace fv {

class HttpDownloadFilesTask : public CoroutineTask {
 public:
  HttpDownloadFilesTask();

  SysObjectEvent FinishedEvent;
  SysObjectEvent ProcessEvent;

  // See `HttpDownloadQueue::AddFileInfo`: a foreground download.
  void AddFileInfo(const std::string& url, const std::string& fileName, const std::string& md5,
                   std::int64_t fileSize, const std::string& internetProxy);
  // Records a file that failed before it could be queued ("Failed Download {0} at {1}").
  void AddError(const std::string& url, const std::string& fileName) { m_Queue.AddError(url, fileName); }

  std::int64_t TotalFileSize() const { return m_Queue.TotalFileSize(); }
  int ProcessFileCount() const { return m_Queue.DownloadFileCount(); }
  bool Success() const { return Finished() && m_Queue.AllSucceeded(); }
  float ProcessExact() const { return m_Queue.ProcessExact(); }
  // Bytes of the files that succeeded.
  std::int64_t Processbytes() const { return m_Queue.CompletedSize(); }
  // Bytes of the files that succeeded plus those of the downloads in flight.
  std::int64_t ProcessbytesExact() const { return m_Queue.DownloadSize(); }
  const std::shared_ptr<StringList>& ErrorList() const { return m_Queue.ErrorList(); }
  int MaxLoadingSession() const { return m_Queue.MaxLoadingSession(); }
  int TotalFileCount() const { return m_Queue.TotalFileCount(); }
  int InFlightCount() const { return m_Queue.InFlightCount(); }

 protected:
  void OnFinished() override;
  void OnCanceled() override {}
  TaskRoutine CoroutineMethod() override;

 private:
  HttpDownloadQueue m_Queue;
};

}  // namespace fv
