/*
 * Prefetches content bundles into a staging folder as one main-thread coroutine. It fetches and
 * verifies the remote index, lets the filter choose entries, finds out on the pool which are
 * staged already, queues the rest and polls the queue until it is empty. A failure of the index
 * sets m_IndexFailed, adds an error line and ends the coroutine early, while a single bad entry
 * does not stop the others. Long waits are spent suspended, so frames go on during hashing and
 * downloads.
 */
#include "engine/download/in_game_update_task.h"

#include <filesystem>
#include <future>
#include <system_error>

#include "engine/core/engine_config.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "platform/core/console.h"
#include "platform/core/engine_work.h"
#include "platform/io/web_request.h"

namespace fv {

namespace {

// The name the messages give the remote index.
constexpr const char* kRemoteIndexName = ".remote_index";

// One chosen entry with what the main thread worked out for it. When refusal is set, local and
// remote stay empty and must not be used.
struct Candidate {
  BundleFileInfoPtr entry{};
  std::string local{};
  std::string remote{};
  std::string refusal{};  // not "": the entry cannot be stored
};

}  // namespace

InGameUpdateTask::InGameUpdateTask(std::string url, std::string host, std::string md5,
                                   FilterDownloadCallback filterCallback, std::string localPath)
    : m_Url(std::move(url)),
      m_Host(std::move(host)),
      m_LocalPath(std::move(localPath)),
      m_MD5(std::move(md5)),
      m_FilterCallback(std::move(filterCallback)),
      m_Queue(1, true) {}

void InGameUpdateTask::AddFileInfo(const std::string& url, const std::string& fileName, const std::string& md5,
                                   std::int64_t fileSize, const std::string& internetProxy) {
  // No bundle hash is passed, so files added this way skip the bundle check that CoroutineMethod
  // requests for its own entries.
  m_Queue.AddFileInfo(url, fileName, md5, fileSize, internetProxy);
}

void InGameUpdateTask::OnFinished() { FinishedEvent.Raise(this); }

// Staged under the stored name whatever the remote naming, because that is the name the
// start-up update looks for in the staging folder.
std::string InGameUpdateTask::BuildLocal(const BundleFileInfoPtr& entry) const {
  return FileUtil::PathCombine(m_LocalPath, StoredFileName(entry->FileName(), entry->ContentHash()));
}

TaskRoutine InGameUpdateTask::CoroutineMethod() {
  // The index request shares the security rules and background time limits of the file downloads.
  const HttpDownloadSettings settings = HttpDownloadTask::Settings();
  std::shared_ptr<platform::WebRequest> request = platform::WebRequest::Get(m_Url);
  request->set_security(settings.security);
  request->set_timeouts(settings.background);
  request->set_maxDownloadBytes(EngineConfig::Max_Remote_Index_Bytes.load());
  std::shared_ptr<platform::WebRequestAsyncOperation> operation = request->SendWebRequest();
  co_await static_cast<const platform::AsyncOperation&>(*operation);

  if (request->result() != platform::WebRequestResult::Success) {
    platform::Console::Warning(std::string("Bundle ") + kRemoteIndexName + " downloading error...   (" + request->error() +
                               " | responce_code " + std::to_string(request->responseCode()) + ")");
    // Disposed only after the message above has read the error and the response code.
    request->Dispose();
    m_IndexFailed = true;
    // AddError leaves the file totals alone; the error entry is what makes AllSucceeded false.
    m_Queue.AddError(m_Url, kRemoteIndexName);
    co_return;
  }
  // The body is taken into a string of its own before the request is disposed.
  const std::string bytes = request->downloadHandler() != nullptr ? request->downloadHandler()->text() : std::string();
  request->Dispose();
  // The hash covers the raw bytes and is compared before parsing, so an index that differs does
  // not reach LoadText.
  if (!m_MD5.empty() && !FileUtil::SameMD5(FileUtil::StringMD5(std::string_view(bytes)), m_MD5)) {
    m_IndexFailed = true;
    m_Queue.AddError(m_Url, kRemoteIndexName);
    co_return;
  }
  m_RemoteIndices.LoadText(bytes);
  if (const std::string refusal = CheckRemoteIndex(m_RemoteIndices); !refusal.empty()) {
    Log::LogError(std::string("InGameUpdateTask: refused the remote index: ") + refusal);
    // Emptied again so that RemoteIndices() does not hand out entries of a refused index.
    m_RemoteIndices = FileIndices();
    m_IndexFailed = true;
    m_Queue.AddError(m_Url, kRemoteIndexName);
    co_return;
  }
  const std::vector<BundleFileInfoPtr>& all = m_RemoteIndices.FileList();
  // Without a filter all entries are chosen.
  m_BundleFileInfo = m_FilterCallback ? m_FilterCallback(all) : all;

  const bool withHash = EngineConfig::AssetBundlesNameWithGUID.Value();
  // Shared with the pool job, which holds its own reference, so the list stays alive even if this
  // coroutine is gone before the hashing ends.
  auto candidates = std::make_shared<std::vector<Candidate>>();
  for (const BundleFileInfoPtr& entry : m_BundleFileInfo) {
    if (entry == nullptr || entry->IsResourceFile()) continue;
    Candidate c{.entry = entry, .refusal = CheckContentEntry(*entry)};
    // Paths and URLs are formed only from entries that passed the check; refused ones stay in the
    // list so they can be reported below.
    if (c.refusal.empty()) {
      c.local = BuildLocal(entry);
      c.remote = EntryRemoteUrl(m_Host, *entry, withHash);
    }
    candidates->push_back(std::move(c));
  }
  // Which are staged already: hashing may take longer than a frame, so it runs on the pool.
  std::future<std::vector<bool>> staged = platform::EngineWork::Submit("prefetch staging check (hashing)", [candidates] {
    std::vector<bool> result;
    for (const Candidate& c : *candidates) {
      // A refused entry yields false without a file lookup, which keeps one result per candidate
      // and lets index i mean the same entry in both lists.
      result.push_back(c.refusal.empty() && FileUtil::FileHasMD5(c.local, c.entry->FileMd5()));
    }
    return result;
  });
  while (staged.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await nullptr;
  std::vector<bool> already;
  try {
    // Rethrows what the job threw. The failure is only logged, because the staging check saves
    // downloads but is not needed for them.
    already = staged.get();
  } catch (const std::exception& failure) {
    Log::LogException(failure);
  }
  // After a failed check the list is empty and is filled with false: three candidates get three
  // false values and are all downloaded, instead of being read past the end.
  already.resize(candidates->size(), false);
  for (std::size_t i = 0; i < candidates->size(); ++i) {
    // Spread over frames, as the start-up update does, for indices of tens of thousands.
    if (i > 0 && i % 250 == 0) co_await nullptr;
    const Candidate& c = (*candidates)[i];
    if (!c.refusal.empty()) {
      RefuseEntry(m_Queue, "InGameUpdateTask", m_Host, *c.entry, c.refusal);
    } else if (!already[i]) {
      // Passing the content hash switches on the bundle check for this download.
      m_Queue.AddFileInfo(c.remote, c.local, std::string(c.entry->FileMd5()), c.entry->Size(), m_InternetProxy,
                          std::string(c.entry->ContentHash()));
    }
  }

  bool reported = false;
  // The first call already starts a download. With nothing queued it returns true at once, and no
  // progress event is raised.
  while (!m_Queue.LoadProcess()) {
    ProcessEvent.Raise(this);
    reported = true;
    co_await nullptr;
  }
  // Progress shown once means the finished state is shown too: a frame may first see a
  // download when it is already over (on a virtual clock, always).
  if (reported) ProcessEvent.Raise(this);
}

}  // namespace fv
