/*
 * Screens index entries and runs a limited number of downloads side by side while counting files
 * and bytes. AddFileInfo puts a task in the waiting list and its target key in a map; each
 * LoadProcess call settles finished tasks, then moves waiting ones from the front of the list into
 * the in-flight list. The list and the map must change together, because the map holds iterators
 * into the list. A failed download adds an error line and is not queued again here.
 */
#include "engine/download/http_download_queue.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>

#include "engine/core/engine_config.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"

namespace fv {

std::string CheckContentEntry(const BundleFileInfo& entry) {
  if (!IsSafeContentName(entry.FileName())) return "unsafe file name";
  if (!IsSafeContentHash(entry.ContentHash())) return "unsafe content hash";
  // Without a real MD5 nothing shows the stored file is the one the index names.
  if (!FileUtil::IsMd5Text(entry.FileMd5())) return "no well-formed MD5";
  const std::int64_t cap = EngineConfig::Max_Content_File_Bytes.load();
  if (entry.Size() < 0 || entry.Size() > cap) {
    return "size " + std::to_string(entry.Size()) + " outside 0.." + std::to_string(cap);
  }
  // The joined name is tested because a name and a hash that each pass on their own can still
  // combine into a reserved one.
  if (IsUpdateOwnFile(StoredFileName(entry.FileName(), entry.ContentHash()))) return "stored name is the update's own file";
  return {};
}

std::string PrintableName(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Where char is signed, bytes from 0x80 up are negative, and without the cast they would count
    // as below 0x20 and UTF-8 names would turn into question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

HttpDownloadQueue::HttpDownloadQueue(int maxLoadingSession, bool background)
    : m_MaxLoadingSession(maxLoadingSession), m_BackGround(background) {}

void HttpDownloadQueue::AddFileInfo(const std::string& url, const std::string& fileName, const std::string& md5,
                                    std::int64_t fileSize, const std::string& internetProxy,
                                    const std::optional<std::string>& bundleHash) {
  if (url.empty() || fileName.empty()) {
    AddError(url, fileName);
    return;
  }
  std::string key = HttpDownloadTask::TargetKey(fileName);
  if (const auto known = m_WaitingByKey.find(key); known != m_WaitingByKey.end()) {
    // The replaced entry's size leaves the total, clamped as it was when added, so an unknown size
    // of -1 takes nothing off. Replacing a 100 byte entry by one of 40 in a total of 300 gives
    // 240.
    m_TotalFileSize -= std::max<std::int64_t>(0, (*known->second)->FileSize());
    --m_TotalFileCount;
    // The list entry goes first, since the map entry holds the iterator needed to erase it.
    m_LoadingQueue.erase(known->second);
    m_WaitingByKey.erase(known);
  }
  auto task = std::make_shared<HttpDownloadTask>(url, fileName, md5, fileSize, internetProxy, m_BackGround);
  if (bundleHash) task->SetBundleCheck(*bundleHash);
  m_LoadingQueue.push_back(std::move(task));
  // List iterators stay valid while other entries come and go, so they can be kept in the map.
  m_WaitingByKey.emplace(std::move(key), std::prev(m_LoadingQueue.end()));
  // Saturating: sizes come from a remote index, and a total must never wrap.
  const std::int64_t size = std::max<std::int64_t>(0, fileSize);
  // The room left is compared instead of the sum, as the sum itself could overflow. With 10 bytes
  // of room, a size of 25 sets the total to the maximum.
  m_TotalFileSize = size > std::numeric_limits<std::int64_t>::max() - m_TotalFileSize
                        ? std::numeric_limits<std::int64_t>::max()
                        : m_TotalFileSize + size;
  ++m_TotalFileCount;
}

void HttpDownloadQueue::AddError(const std::string& url, const std::string& fileName) {
  std::string message = StringExtensions::FormatWith("Failed Download {0} at {1}", fileName, url);
  Log::LogWarning(message);
  m_ErrorList->AddItem(std::move(message));
}

bool HttpDownloadQueue::LoadProcess() {
  // Rebuilt on each call from the completed bytes plus those in flight. With 100 completed and 30
  // and 20 in flight it is 150; if the 20 belong to a failed download, they drop out on the next
  // call.
  m_DownloadSize = m_CompletedSize;
  const auto add = [](std::int64_t& total, std::int64_t bytes) {
    total = bytes > std::numeric_limits<std::int64_t>::max() - total ? std::numeric_limits<std::int64_t>::max()
                                                                      : total + bytes;
  };
  for (auto it = m_LoadingSession.begin(); it != m_LoadingSession.end();) {
    const std::shared_ptr<HttpDownloadTask>& task = *it;
    const bool done = task->IsDone();  // read first: the byte count is final once done
    const std::int64_t bytes = task->Processbytes();
    add(m_DownloadSize, bytes);
    if (!done) {
      ++it;
      continue;
    }
    if (task->Success()) {
      add(m_CompletedSize, bytes);
      ++m_DownloadFileCount;
    } else {
      AddError(task->URL(), task->FileName());
    }
    it = m_LoadingSession.erase(it);
  }
  while (!m_LoadingQueue.empty() && static_cast<int>(m_LoadingSession.size()) < m_MaxLoadingSession) {
    std::shared_ptr<HttpDownloadTask> task = std::move(m_LoadingQueue.front());
    // The key goes before the task starts, so the map holds waiting entries only and a later
    // AddFileInfo cannot replace a running download.
    m_WaitingByKey.erase(HttpDownloadTask::TargetKey(task->FileName()));
    m_LoadingQueue.pop_front();
    task->Run();
    m_LoadingSession.push_back(std::move(task));
  }
  // Tasks started just above count as in flight, so the result stays false until a later call has
  // seen them finish.
  return m_LoadingQueue.empty() && m_LoadingSession.empty();
}

float HttpDownloadQueue::ProcessExact() const {
  if (m_TotalFileSize == 0) return 1.0f;
  return static_cast<float>(static_cast<double>(m_DownloadSize) / static_cast<double>(m_TotalFileSize));
}

}  // namespace fv
