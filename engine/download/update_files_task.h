#pragma once
// The start-up content update's file stage: brings the persistent folder up to a newer file
// index that the update processor has already downloaded.
//
//   auto task = std::make_shared<UpdateFilesTask>(remoteBase, persistPath, remoteIndexPath, proxy, filter);
//   task->FinishedEvent.Add(...); task->ProcessEvent.Add(...); task->ContinueEvent.Add(...);
//   task->Run();
//
// Steps, each on a later frame than the one before:
// 1. the index file is read on the pool by a `ReadFileIndicesTask` without verification (the
//    file, or its ".bak" when the file is missing); no index, or one without entries, ends
//    the task without success;
// 2. the filter chooses the entries (none: all); the "Resources" pseudo-entry has no file
//    and is skipped; an index naming one file twice fails as a whole (`CheckRemoteIndex`);
//    an entry `CheckContentEntry` refuses fails (it is listed in `ErrorList` and makes the
//    update fail);
// 3. on the pool: a stored file already in place with the entry's MD5 is kept; one staged by
//    the in-game prefetch under ".fetch" with that MD5 is moved into place; anything else is
//    to be downloaded (a missing file never counts as in place); the entries are then
//    queued, at most 250 per frame step (an index of tens of thousands stays within the
//    frame budget). Hashing runs off the main
//    thread because a content set of hundreds of files would stall a frame for far longer
//    than one frame lasts;
// 4. `ContinueEvent`, when someone listens, then one frame;
// 5. the downloads run through an `HttpDownloadFilesTask`; `ProcessEvent` follows its
//    progress; each frame step meanwhile holds the main thread for 15 ms (to leave the
//    downloads the device), then waits a frame; the task ends when the queue has.
//
// Stored names: `<localPath>/<name with "." + hash before its last ".">`, always with the
// hash; remote URLs `<url>/<name>`, with the hash inserted when
// `EngineConfig::AssetBundlesNameWithGUID` is on and the hash is not empty.
//
// Threads: main thread; the index read, the hashing and the downloads run on the pool.

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/tasks/action_sysobject.h"
#include "engine/tasks/coroutine_task.h"
#include "engine/files/file_index.h"
#include "engine/indexload/file_manager.h"
#include "engine/download/http_download_files_task.h"
#include "engine/download/update_task_support.h"

namespace fv {

class UpdateFilesTask : public CoroutineTask, public UpdateQueueView {
 public:
  // `fileIndicesName` is the full path of the downloaded remote index.
  UpdateFilesTask(std::string url, std::string localPath, std::string fileIndicesName, std::string internetProxy,
                  FilterDownloadCallback filterCallback);

  SysObjectEvent FinishedEvent;
  SysObjectEvent ProcessEvent;
  SysObjectEvent ContinueEvent;
  // Raised when the task is cancelled; the downloads already running go on.
  SysObjectEvent CancelEvent;

  // The entries the filter chose; null until the index has been read.
  const std::shared_ptr<const std::vector<BundleFileInfoPtr>>& BundleFileInfo() const { return m_BundleFileInfo; }
  // Finished, the downloads ran and every chosen file is in place.
  bool Success() const { return Finished() && m_QueueRan && m_DownLoadFilesTask->Success(); }
  // Files that were moved in from ".fetch" and files already in place (for the caller's log).
  int MovedFromStagingCount() const { return m_MovedCount; }
  int AlreadyInPlaceCount() const { return m_InPlaceCount; }

  // How a frame step holds the main thread while downloads run (15 ms). Tests replace it;
  // null restores the real sleep.
  using MainThreadBlock = std::function<void(std::chrono::milliseconds)>;
  static void SetMainThreadBlockForTest(MainThreadBlock block);

 protected:
  const HttpDownloadQueue& ProgressQueue() const override { return m_DownLoadFilesTask->ProgressQueue(); }
  void OnFinished() override;
  void OnCanceled() override;
  TaskRoutine CoroutineMethod() override;

 private:
  struct Choice;
  struct Plan;
  // Whether the entry's stored file is in place after looking at the staged copy: already
  // there with the right MD5, or moved in from ".fetch". Pool thread; `localName` is the
  // stored file's path.
  static bool FetchFromLocal(const std::string& localPath, const BundleFileInfoPtr& entry, std::string& localName,
                             bool& moved);

  std::string m_Url;
  std::string m_LocalPath;
  std::string m_FileIndicesName;
  std::string m_InternetProxy;
  std::shared_ptr<const std::vector<BundleFileInfoPtr>> m_BundleFileInfo;
  std::shared_ptr<HttpDownloadFilesTask> m_DownLoadFilesTask;
  FilterDownloadCallback m_FilterCallback;
  bool m_QueueRan = false;
  int m_MovedCount = 0;
  int m_InPlaceCount = 0;
};

}  // namespace fv
