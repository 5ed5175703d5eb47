/*
 * Reads one index file, merges new entries into it and writes it back on a pool thread.
 * PatchIndicesTask waits by polling the worker and then takes over its outcome: the worker's error
 * names the cause, the outer one only the index that failed.
 */
#include "engine/indexload/patch_indices_task.h"

#include <filesystem>
#include <system_error>

#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "engine/containers/string_key_map.h"

namespace fv {

PatchFileIndicesTask::PatchFileIndicesTask(std::string fileName, FileIndicesPtr indices)
    : m_FileIndices(std::move(indices)), m_FileName(std::move(fileName)) {}

void PatchFileIndicesTask::Fail(std::string text) {
  m_Error = std::move(text);
  Log::LogError(m_Error);
}

void PatchFileIndicesTask::ThreadFunc() {
  if (!m_FileIndices) {
    m_Success = true;
    return;
  }
  if (!FileUtil::CreateDirectory(m_FileName)) {
    Fail("Can't Create Folder For " + m_FileName);
    return;
  }

  fv::FileIndices current;
  const FileUtil::ReadResult text = FileUtil::ReadWithBackup(m_FileName);
  if (text.status == FileUtil::ReadStatus::Missing) {
    Log::LogWarning("PatchFileIndicesTask: no index at " + m_FileName + ", starting an empty one");
  } else if (!text.ok()) {
    // Going on would rewrite the index without the entries that could not be read.
    Fail("PatchFileIndicesTask: can't read " + m_FileName);
    return;
  } else {
    current.LoadText(text.bytes);
  }

  auto& list = current.FileList();
  StringKeyMap<std::size_t> lastByName;  // file name -> position of its last entry
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Later positions overwrite earlier ones, so a duplicated name maps to its last entry. With
    // current [A, B, A] and patch [A2, C, C2], where the digit marks a newer entry of the same
    // name, A maps to 2 and A2 goes there; C is appended at 3 and C2 then replaces it, giving [A,
    // B, A2, C2].
    if (list[i]) lastByName[std::string(list[i]->FileName())] = i;
  }
  for (const BundleFileInfoPtr& entry : m_FileIndices->FileList()) {
    if (!entry) continue;
    const auto found = lastByName.find(entry->FileName());
    if (found != lastByName.end()) {
      list[found->second] = entry;
    } else {
      // list.size() is taken before the push and so equals the index the entry is about to get.
      // Without this record a repeated name in the patch would be appended twice.
      lastByName.emplace(std::string(entry->FileName()), list.size());
      list.push_back(entry);
    }
  }

  const FileUtil::ReplaceResult result = FileUtil::SafeReplace(m_FileName, current.ToText());
  if (!result.ok) {
    Fail("Failed Write AssetFileIndices " + m_FileName + ".tmp: " + result.error);
    return;
  }
  m_Success = true;
}

PatchIndicesTask::PatchIndicesTask(std::string mainFile, FileIndicesPtr indices)
    : m_MainFile(std::move(mainFile)), m_indices(std::move(indices)) {}

TaskRoutine PatchIndicesTask::CoroutineMethod() {
  // Nothing to merge counts as success, and no worker is started, so the index file is not
  // rewritten.
  if (!m_indices || m_indices->FileList().empty()) {
    m_Success = true;
    co_return;
  }
  auto worker = std::make_shared<PatchFileIndicesTask>(m_MainFile, m_indices);
  worker->Run();
  while (!worker->IsDone()) co_await nullptr;
  if (worker->Success()) {
    Log::LogInfo("Success MergeIndices");
    m_Success = true;
  } else {
    m_Error = "PatchIndicesTask Write Failed To " + m_MainFile;
    Log::LogError(m_Error);
  }
}

void PatchIndicesTask::OnFinished() { FinishedEvent.Raise(this); }

}  // namespace fv
