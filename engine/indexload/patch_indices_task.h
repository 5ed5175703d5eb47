#pragma once
// Merging downloaded entries into the hot-update file index after a start-up content
// update. `FileManager::PatchFileIndices` starts a `PatchIndicesTask`; its worker
// `PatchFileIndicesTask` reads, merges and rewrites the index on a pool thread.
//
// Merge: each entry, in order, replaces the last current entry of exactly its file name in
// place, or is appended. A missing index starts empty (after a warning); an index that
// exists but cannot be read fails the patch and writes nothing, so a read error never drops
// entries. The merged list is written by `FileUtil::SafeReplace` (no version field, which the
// writer never writes), so the index, or its ".bak", always holds the old or the new list.
//
// Threads: the tasks are made, run and read on the main thread; the worker body touches only
// its own fields and the index file.

#include <string>

#include "engine/tasks/action_sysobject.h"
#include "engine/tasks/asyn_task.h"
#include "engine/tasks/coroutine_task.h"
#include "engine/files/file_index.h"

namespace fv {

class PatchFileIndicesTask : public AsynTask {
 public:
  // `indices` null: nothing to merge, the body succeeds without touching the file.
  PatchFileIndicesTask(std::string fileName, FileIndicesPtr indices);

  // Read after `IsDone()`.
  bool Success() const { return m_Success; }
  // The failure text ("" on success); read after `IsDone()`.
  const std::string& Error() const { return m_Error; }

 protected:
  void ThreadFunc() override;

 private:
  void Fail(std::string text);

  FileIndicesPtr m_FileIndices;
  std::string m_FileName;
  std::string m_Error;
  bool m_Success = false;  // published by the done flag
};

class PatchIndicesTask : public CoroutineTask {
 public:
  // Raised with the task when it finishes.
  SysObjectEvent FinishedEvent;

  PatchIndicesTask(std::string mainFile, FileIndicesPtr indices);

  bool Success() const { return m_Success; }
  // "PatchIndicesTask Write Failed To " + the index path on failure; "" otherwise.
  const std::string& Error() const { return m_Error; }

 protected:
  TaskRoutine CoroutineMethod() override;
  void OnFinished() override;
  void OnCanceled() override {}

 private:
  std::string m_MainFile;
  FileIndicesPtr m_indices;
  bool m_Success = false;
  std::string m_Error;
};

}  // namespace fv
