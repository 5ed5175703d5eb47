#include "engine/download/update_files_task.h"

#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/core/engine_config.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/download/http_download_queue.h"
#include "engine/core/log.h"
#include "engine/indexload/read_file_indices_task.h"
#include "platform/core/engine_work.h"

namespace fv {

namespace {

UpdateFilesTask::MainThreadBlock& BlockStore() {
  static UpdateFilesTask::MainThreadBlock block;
  return block;
}

void BlockMainThread(std::chrono::milliseconds span) {
  if (BlockStore()) {
    BlockStore()(span);
  } else {
    std::this_thread::sleep_for(span);
  }
}

// Entries queued per frame step: well under a millisecond of main-thread work in a release
// build, a few even under the sanitizers.
constexpr std::size_t kQueuedPerFrame = 250;

template <class T>
bool Ready(const std::future<T>& future) {
  return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

// What the pool decided for one chosen entry.
struct UpdateFilesTask::Choice {
  BundleFileInfoPtr entry{};
  std::string localName{};
  std::string refusal{};  // not "": the entry cannot be stored
  bool inPlace = false;
  bool moved = false;
};

// The pool's answer: why the index is refused, or what to do with each chosen entry.
struct UpdateFilesTask::Plan {
  std::string refusal{};
  std::vector<Choice> choices{};
};

void UpdateFilesTask::SetMainThreadBlockForTest(MainThreadBlock block) { BlockStore() = std::move(block); }

UpdateFilesTask::UpdateFilesTask(std::string url, std::string localPath, std::string fileIndicesName,
                                 std::string internetProxy, FilterDownloadCallback filterCallback)
    : m_Url(std::move(url)),
      m_LocalPath(std::move(localPath)),
      m_FileIndicesName(std::move(fileIndicesName)),
      m_InternetProxy(std::move(internetProxy)),
      m_DownLoadFilesTask(std::make_shared<HttpDownloadFilesTask>()),
      m_FilterCallback(std::move(filterCallback)) {}

void UpdateFilesTask::OnFinished() { FinishedEvent.Raise(this); }

void UpdateFilesTask::OnCanceled() { CancelEvent.Raise(this); }

bool UpdateFilesTask::FetchFromLocal(const std::string& localPath, const BundleFileInfoPtr& entry,
                                     std::string& localName, bool& moved) {
  moved = false;
  const std::string stored = StoredFileName(entry->FileName(), entry->ContentHash());
  localName = FileUtil::PathCombine(localPath, stored);
  const std::string md5(entry->FileMd5());
  // Without an MD5 nothing can be shown to be in place; the download then puts it there.
  if (FileUtil::FileHasMD5(localName, md5)) return true;
  const std::string staged = FileUtil::PathCombine(FileUtil::PathCombine(localPath, ".fetch"), stored);
  if (!FileUtil::FileHasMD5(staged, md5)) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(localName).parent_path(), ec);
  moved = FileUtil::MoveFile(staged, localName);
  return moved;
}

TaskRoutine UpdateFilesTask::CoroutineMethod() {
  std::weak_ptr<Task> weakSelf = SharedSelf();

  // The index as it stands: its files are what this task checks and fetches.
  auto reader = std::make_shared<ReadFileIndicesTask>(m_FileIndicesName, false, m_LocalPath);
  reader->Run();
  while (!reader->IsDone()) co_await nullptr;
  const FileIndicesPtr indices = reader->FileIndices();
  if (indices == nullptr) {
    Log::LogWarning("UpdateFilesTask: no entries in " + m_FileIndicesName);
    co_return;
  }

  const std::vector<BundleFileInfoPtr>& all = indices->FileList();
  m_BundleFileInfo = std::make_shared<const std::vector<BundleFileInfoPtr>>(m_FilterCallback ? m_FilterCallback(all) : all);

  // The index check runs with the plan on the pool: for tens of thousands of entries it
  // would take a frame's budget.
  std::future<Plan> plan = platform::EngineWork::Submit(
      "update plan (hashing)", [indices, chosen = m_BundleFileInfo, localPath = m_LocalPath] {
        Plan result{.refusal = CheckRemoteIndex(*indices)};
        if (!result.refusal.empty()) return result;
        std::vector<Choice>& choices = result.choices;
        for (const BundleFileInfoPtr& entry : *chosen) {
          if (entry == nullptr || entry->IsResourceFile()) continue;
          Choice choice{.entry = entry};
          choice.refusal = CheckContentEntry(*entry);
          if (choice.refusal.empty()) choice.inPlace = FetchFromLocal(localPath, entry, choice.localName, choice.moved);
          choices.push_back(std::move(choice));
        }
        return result;
      });
  while (!Ready(plan)) co_await nullptr;
  std::vector<Choice> choices;
  try {
    Plan result = plan.get();
    if (!result.refusal.empty()) {
      Log::LogError("UpdateFilesTask: refused the index " + m_FileIndicesName + ": " + result.refusal);
      m_DownLoadFilesTask->AddError(m_Url, "(remote index)");
      co_return;
    }
    choices = std::move(result.choices);
  } catch (const std::exception& failure) {
    Log::LogException(failure);
    m_DownLoadFilesTask->AddError(m_Url, "(update plan)");
  }
  const bool withHash = EngineConfig::AssetBundlesNameWithGUID.Value();
  std::size_t queuedThisFrame = 0;
  for (const Choice& choice : choices) {
    // Tens of thousands of entries are queued over several frames, so none outlasts its budget.
    if (++queuedThisFrame > kQueuedPerFrame) {
      queuedThisFrame = 1;
      co_await nullptr;
    }
    if (!choice.refusal.empty()) {
      RefuseEntry(m_DownLoadFilesTask->Queue(), "UpdateFilesTask", m_Url, *choice.entry, choice.refusal);
    } else if (choice.inPlace) {
      ++(choice.moved ? m_MovedCount : m_InPlaceCount);
    } else {
      m_DownLoadFilesTask->AddFileInfo(EntryRemoteUrl(m_Url, *choice.entry, withHash), choice.localName,
                                       std::string(choice.entry->FileMd5()), choice.entry->Size(), m_InternetProxy,
                                       std::string(choice.entry->ContentHash()));
    }
  }

  if (ContinueEvent.Count() > 0) {
    ContinueEvent.Raise(this);
    co_await nullptr;
  }

  m_DownLoadFilesTask->ProcessEvent.Add([weakSelf](SysObject*) {
    if (auto self = std::static_pointer_cast<UpdateFilesTask>(weakSelf.lock())) self->ProcessEvent.Raise(self.get());
  });
  m_DownLoadFilesTask->Run();
  m_QueueRan = true;
  while (!m_DownLoadFilesTask->Finished()) {
    BlockMainThread(std::chrono::milliseconds(15));
    co_await nullptr;
  }
}

}  // namespace fv
