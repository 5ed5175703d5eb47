#pragma once
// The in-game prefetch: while the game runs, fetches the bundle files of a newer content
// version into the staging folder (".fetch" under the persistent folder), one at a time.
// Nothing is installed; the next start-up update (`UpdateFilesTask`) moves each staged file
// whose MD5 matches into place instead of downloading it.
//
//   auto task = std::make_shared<InGameUpdateTask>(indexUrl, bundleBase, indexMd5, filter, persist + "/.fetch");
//   task->FinishedEvent.Add(...);
//   task->Run();
//
// Steps: the remote index is fetched with an engine web request (finite time limits); a
// request that fails, or an index whose MD5 differs from `md5` (letter case ignored; "" skips
// the check), or an index above `EngineConfig::Max_Remote_Index_Bytes` or naming one file
// twice, ends the task without success and with an entry in `ErrorList`. The filter
// chooses the entries; the "Resources" pseudo-entry is skipped; an entry
// `CheckContentEntry` refuses is listed as failed. On the pool, entries already staged with the
// right MD5 are skipped; the rest are downloaded one at a time as background downloads,
// `ProcessEvent` being raised every frame step meanwhile.
//
// Names: staged `<localPath>/<name with "." + hash before its last ".">` always (the name the
// start-up update looks for), remote `<host>/<name>` with the hash inserted the same way when
// `EngineConfig::AssetBundlesNameWithGUID` is on and the hash is not empty.
//
// Threads: main thread; hashing and downloads on the pool.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tasks/action_sysobject.h"
#include "engine/tasks/coroutine_task.h"
#include "engine/files/file_index.h"
#include "engine/indexload/file_manager.h"
#include "engine/download/http_download_queue.h"
#include "engine/download/update_task_support.h"

namespace fv {

class InGameUpdateTask : public CoroutineTask, public UpdateQueueView {
 public:
  InGameUpdateTask(std::string url, std::string host, std::string md5, FilterDownloadCallback filterCallback,
                   std::string localPath);

  SysObjectEvent FinishedEvent;
  SysObjectEvent ProcessEvent;

  // A background download (the long time limits), queued for the task's download step.
  void AddFileInfo(const std::string& url, const std::string& fileName, const std::string& md5, std::int64_t fileSize,
                   const std::string& internetProxy);

  // Finished, the index was fetched and verified, and every chosen file is staged.
  bool Success() const { return Finished() && !m_IndexFailed && m_Queue.AllSucceeded(); }
  // The remote index as fetched; empty until then.
  const FileIndices& RemoteIndices() const { return m_RemoteIndices; }
  // The entries the filter chose.
  const std::vector<BundleFileInfoPtr>& BundleFileInfo() const { return m_BundleFileInfo; }

 protected:
  const HttpDownloadQueue& ProgressQueue() const override { return m_Queue; }
  void OnFinished() override;
  void OnCanceled() override {}
  TaskRoutine CoroutineMethod() override;

 private:
  std::string BuildLocal(const BundleFileInfoPtr& entry) const;

  FileIndices m_RemoteIndices;
  std::string m_Url;
  std::string m_Host;
  std::string m_LocalPath;
  std::string m_InternetProxy;  // nothing sets it: prefetches go direct
  std::string m_MD5;
  std::vector<BundleFileInfoPtr> m_BundleFileInfo;
  FilterDownloadCallback m_FilterCallback;
  HttpDownloadQueue m_Queue;
  bool m_IndexFailed = false;
};

}  // namespace fv
