#pragma once
// The worker that reads one file index from disk, and, when asked, verifies every entry
// against its stored bundle file: the start-up index load reads the hot-update index with
// verification, the start-up file update reads the downloaded remote index without.
//
// Reading: the file at the path, or the path with ".bak" appended when the file is missing
// (a replacement cut short leaves the old index there). Verification walks the entries from
// the last to the first and drops each whose stored file (under the root folder, named by
// `StoredFileName`) is missing, has another MD5 (compared without regard to letter case),
// or whose name or hash cannot name a file under the root; the "Resources" pseudo-entry
// names no stored file and is always dropped.
//
// Threads: construct and `Run` on the main thread; the body runs on a pool thread and
// touches only this object and the file system; read `FileIndices()` after `IsDone()`.

#include <string>

#include "engine/tasks/asyn_task.h"
#include "engine/files/file_index.h"

namespace fv {

class ReadFileIndicesTask : public AsynTask {
 public:
  // The root of stored bundle files is the engine context's persistent path, read here on
  // the constructing thread so that the body never touches the context.
  ReadFileIndicesTask(std::string fileName, bool verify);
  // As above with an explicit root for the stored files.
  ReadFileIndicesTask(std::string fileName, bool verify, std::string storedRoot);

  // The index read; null when the file (and its backup) is missing, cannot be read, or
  // holds no entries. Read after `IsDone()` only. After verification it may be empty.
  FileIndicesPtr FileIndices() const { return m_FileIndices; }

 protected:
  void ThreadFunc() override;

 private:
  bool StoredFileMatches(const BundleFileInfoPtr& entry) const;

  FileIndicesPtr m_FileIndices;  // written once by the body, before the done flag
  std::string m_FileName;
  bool m_Verify;
  std::string m_StoredRoot;
};

}  // namespace fv
