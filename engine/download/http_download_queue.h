#pragma once
// The queue behind `HttpDownloadFilesTask` (start-up update) and `InGameUpdateTask`
// (prefetch): downloads waiting, downloads in flight (at most `MaxLoadingSession`), byte and
// file counters for progress, and one error line per failed file.
//
// `LoadProcess` is called once per frame by the owning task: it folds the finished
// downloads into the counters, then starts waiting ones while there is room.
//
// Targets: a second `AddFileInfo` for a target that is still waiting replaces the earlier
// entry (the later one wins), so one queue never runs two downloads of one file. Adding is
// constant time (waiting entries are found by target key), so an index of tens of
// thousands of entries queues within a frame. Totals saturate instead of wrapping.
//
// Threads: main thread; the downloads run on the pool.

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/files/file_index.h"
#include "engine/download/http_download_task.h"
#include "engine/containers/script_containers.h"

namespace fv {

// "" when the entry may be downloaded and stored, else why not: its file name and content
// hash may become a path and a URL (the rules of file_names.h), its MD5 is 32 hex digits,
// its size is within 0..`EngineConfig::Max_Content_File_Bytes`, and its stored name is not
// one of the update's own files (`IsUpdateOwnFile`). Entries come from a remote index, so
// the update tasks check each one before any file or URL is made from it.
std::string CheckContentEntry(const BundleFileInfo& entry);
// `text` with control characters shown as "?", for log lines about names that were refused.
std::string PrintableName(std::string_view text);

class HttpDownloadQueue {
 public:
  HttpDownloadQueue(int maxLoadingSession, bool background);

  // An empty URL or file name is recorded as a failure (`AddError`) and not counted;
  // otherwise a download is queued and the totals grow.
  // `bundleHash` set: the file is a bundle with that content hash (`SetBundleCheck`).
  void AddFileInfo(const std::string& url, const std::string& fileName, const std::string& md5,
                   std::int64_t fileSize, const std::string& internetProxy,
                   const std::optional<std::string>& bundleHash = std::nullopt);
  // "Failed Download {0} at {1}" (file name, URL) as a warning line and an error entry.
  void AddError(const std::string& url, const std::string& fileName);
  // Updates the counters from the downloads in flight, drops the finished ones, starts
  // waiting ones while fewer than `MaxLoadingSession` run. True when nothing is left.
  bool LoadProcess();

  std::int64_t TotalFileSize() const { return m_TotalFileSize; }
  std::int64_t DownloadSize() const { return m_DownloadSize; }
  std::int64_t CompletedSize() const { return m_CompletedSize; }
  int TotalFileCount() const { return m_TotalFileCount; }
  int DownloadFileCount() const { return m_DownloadFileCount; }
  // 1 when nothing is to be downloaded, else the share of the bytes so far.
  float ProcessExact() const;
  const std::shared_ptr<StringList>& ErrorList() const { return m_ErrorList; }
  int MaxLoadingSession() const { return m_MaxLoadingSession; }
  int InFlightCount() const { return static_cast<int>(m_LoadingSession.size()); }
  int WaitingCount() const { return static_cast<int>(m_LoadingQueue.size()); }
  // Every queued file succeeded and nothing failed, the refused ones included.
  bool AllSucceeded() const { return m_TotalFileCount == m_DownloadFileCount && m_ErrorList->empty(); }

 private:
  std::int64_t m_TotalFileSize = 0;
  std::int64_t m_DownloadSize = 0;
  std::int64_t m_CompletedSize = 0;
  int m_TotalFileCount = 0;
  int m_DownloadFileCount = 0;
  std::shared_ptr<StringList> m_ErrorList = std::make_shared<StringList>();
  int m_MaxLoadingSession;
  bool m_BackGround;
  std::list<std::shared_ptr<HttpDownloadTask>> m_LoadingQueue;
  // Waiting entries by target key (`HttpDownloadTask::TargetKey`).
  std::unordered_map<std::string, std::list<std::shared_ptr<HttpDownloadTask>>::iterator> m_WaitingByKey;
  std::list<std::shared_ptr<HttpDownloadTask>> m_LoadingSession;
};

}  // namespace fv
