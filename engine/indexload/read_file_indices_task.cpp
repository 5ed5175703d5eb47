/*
 * Loads a stored index on a pool thread and, when verification is on, keeps only entries whose
 * bundle file is present with the expected MD5. The result stays null when the index is missing,
 * unreadable or empty. The stored root is settled in the constructor, so the worker body need not
 * ask the engine context for it.
 */
#include "engine/indexload/read_file_indices_task.h"

#include <filesystem>
#include <system_error>

#include "engine/core/engine_system.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "engine/download/http_download_queue.h"

namespace fv {

namespace {
std::string PersistentRoot() {
  EngineSystem* engine = EngineSystem::Instance();
  return engine ? engine->PersisDataPath() : std::string();
}
}  // namespace

ReadFileIndicesTask::ReadFileIndicesTask(std::string fileName, bool verify)
    : ReadFileIndicesTask(std::move(fileName), verify, PersistentRoot()) {}

ReadFileIndicesTask::ReadFileIndicesTask(std::string fileName, bool verify, std::string storedRoot)
    : m_FileName(std::move(fileName)), m_Verify(verify), m_StoredRoot(std::move(storedRoot)) {}

bool ReadFileIndicesTask::StoredFileMatches(const BundleFileInfoPtr& entry) const {
  // Null and resource entries are removed without a log line, unlike the cases below.
  if (!entry || entry->IsResourceFile()) return false;
  // A stored bundle that is dropped here is replaced by the shipped one: say which and why,
  // since what the player sees then is older content.
  auto dropped = [&](const std::string& why) {
    Log::LogError("ReadFileIndicesTask: the stored bundle " + PrintableName(entry->FileName()) + " is not used (" +
                  why + "); the shipped one stands in");
    return false;
  };
  // The hash becomes part of the stored file name, so it is checked before any path is built from
  // it. The MD5 comes last because it has to read the whole file.
  if (!IsSafeContentHash(entry->ContentHash())) return dropped("unsafe content hash");
  const std::optional<std::string> stored =
      SafeJoinUnder(m_StoredRoot, StoredFileName(entry->FileName(), entry->ContentHash()));
  if (!stored) return dropped("unsafe file name");
  std::error_code ec;
  // With an error code the query does not throw; a failed lookup returns false and is reported as
  // missing.
  if (!std::filesystem::is_regular_file(*stored, ec)) return dropped("the file " + PrintableName(*stored) + " is missing");
  if (!FileUtil::FileHasMD5(*stored, entry->FileMd5())) {
    return dropped("the file " + PrintableName(*stored) + " does not have the MD5 its index entry names");
  }
  return true;
}

void ReadFileIndicesTask::ThreadFunc() {
  if (m_FileName.empty()) return;
  const FileUtil::ReadResult text = FileUtil::ReadWithBackup(m_FileName);
  if (text.status == FileUtil::ReadStatus::Missing) return;
  if (!text.ok()) {
    Log::LogWarning("ReadFileIndicesTask: can't read " + m_FileName);
    return;
  }
  auto indices = std::make_shared<fv::FileIndices>();
  indices->LoadText(text.bytes);
  if (indices->FileList().empty()) return;

  if (m_Verify) {
    // Survivors keep their order. If none survive, the result is an empty list, not null.
    std::erase_if(indices->FileList(), [this](const BundleFileInfoPtr& entry) { return !StoredFileMatches(entry); });
  }
  m_FileIndices = std::move(indices);
}

}  // namespace fv
