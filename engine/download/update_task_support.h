#pragma once
// What the start-up update (`UpdateFilesTask`) and the in-game prefetch (`InGameUpdateTask`)
// share: the progress read-outs over their download queue, the remote name of an entry, the
// refusal of one entry and the check of a remote index as a whole.
//
// Threads: main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/containers/script_containers.h"
#include "engine/download/http_download_queue.h"
#include "engine/files/file_index.h"

namespace fv {

// The read-outs a task offers over the queue it runs (`ProgressQueue`).
class UpdateQueueView {
 public:
  std::int64_t TotalFileSize() const { return ProgressQueue().TotalFileSize(); }
  int ProcessFileCount() const { return ProgressQueue().DownloadFileCount(); }
  float ProcessExact() const { return ProgressQueue().ProcessExact(); }
  // Bytes of the files that succeeded.
  std::int64_t Processbytes() const { return ProgressQueue().CompletedSize(); }
  // Bytes of the files that succeeded plus those of the downloads in flight.
  std::int64_t ProcessbytesExact() const { return ProgressQueue().DownloadSize(); }
  const std::shared_ptr<StringList>& ErrorList() const { return ProgressQueue().ErrorList(); }
  int MaxLoadingSession() const { return ProgressQueue().MaxLoadingSession(); }
  int TotalFileCount() const { return ProgressQueue().TotalFileCount(); }

 protected:
  UpdateQueueView() = default;
  ~UpdateQueueView() = default;
  UpdateQueueView(const UpdateQueueView&) = default;
  UpdateQueueView& operator=(const UpdateQueueView&) = default;
  virtual const HttpDownloadQueue& ProgressQueue() const = 0;
};

// `<base>/<name>`, with "." + hash inserted before the last "." of the name (as stored names
// are) when `withHash` holds and the hash is not empty.
std::string EntryRemoteUrl(const std::string& base, const BundleFileInfo& entry, bool withHash);

// An entry that may not be stored (`CheckContentEntry` gave `why`): the warning
// "<task>: refused entry <name>: <why>" and a failed file "<base>/<name>" in `queue`, both
// in printable form.
void RefuseEntry(HttpDownloadQueue& queue, std::string_view task, const std::string& base, const BundleFileInfo& entry,
                 const std::string& why);

// "" when a remote index may be followed, else why not: a file named twice (other than the
// "Resources" pseudo-entry) makes the whole index suspect, so it is refused, not merged.
std::string CheckRemoteIndex(const FileIndices& index);

}  // namespace fv
