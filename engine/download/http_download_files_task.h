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
#include <optional>
#include <string>

#include "engine/tasks/action_sysobject.h"
#include "engine/tasks/coroutine_task.h"
#include "engine/download/http_download_queue.h"
#include "engine/download/update_task_support.h"

namespace fv {

class HttpDownloadFilesTask : public CoroutineTask, public UpdateQueueView {
 public:
  HttpDownloadFilesTask();

  SysObjectEvent FinishedEvent;
  SysObjectEvent ProcessEvent;

  // See `HttpDownloadQueue::AddFileInfo`: a foreground download.
  void AddFileInfo(const std::string& url, const std::string& fileName, const std::string& md5,
                   std::int64_t fileSize, const std::string& internetProxy,
                   const std::optional<std::string>& bundleHash = std::nullopt);
  // Records a file that failed before it could be queued ("Failed Download {0} at {1}").
  void AddError(const std::string& url, const std::string& fileName) { m_Queue.AddError(url, fileName); }

  bool Success() const { return Finished() && m_Queue.AllSucceeded(); }
  int InFlightCount() const { return m_Queue.InFlightCount(); }
  // The queue itself, for an owner that records refusals (`RefuseEntry`) or reads it.
  HttpDownloadQueue& Queue() { return m_Queue; }
  const HttpDownloadQueue& ProgressQueue() const override { return m_Queue; }

 protected:
  void OnFinished() override;
  void OnCanceled() override {}
  TaskRoutine CoroutineMethod() override;

 private:
  HttpDownloadQueue m_Queue;
};

}  // namespace fv
