/*
 * Names an entry's remote file, records a refused entry and rejects an index that lists one file
 * twice, passing entry names through PrintableName before they reach a log line, the error list or
 * a refusal text.
 */
#include "engine/download/update_task_support.h"

#include <unordered_set>

#include "engine/core/log.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"

namespace fv {

std::string EntryRemoteUrl(const std::string& base, const BundleFileInfo& entry, bool withHash) {
  std::string url = FileUtil::PathCombine(base, entry.FileName());
  // An empty hash is skipped because StoredFileName would still add its dot, turning "a.ab" into
  // "a..ab".
  if (withHash && !entry.ContentHash().empty()) url = StoredFileName(url, entry.ContentHash());
  return url;
}

void RefuseEntry(HttpDownloadQueue& queue, std::string_view task, const std::string& base, const BundleFileInfo& entry,
                 const std::string& why) {
  const std::string name = PrintableName(entry.FileName());
  Log::LogWarning(std::string(task) + ": refused entry " + name + ": " + why);
  queue.AddError(PrintableName(FileUtil::PathCombine(base, entry.FileName())), name);
}

std::string CheckRemoteIndex(const FileIndices& index) {
  // The views borrow names from the entries, which the index keeps alive throughout.
  std::unordered_set<std::string_view> seen;
  seen.reserve(index.FileList().size());
  for (const BundleFileInfoPtr& entry : index.FileList()) {
    if (entry == nullptr || entry->IsResourceFile()) continue;
    if (!seen.insert(entry->FileName()).second) return "the file " + PrintableName(entry->FileName()) + " is named twice";
  }
  return {};
}

}  // namespace fv
