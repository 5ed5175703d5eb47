#include "engine/download/http_download_queue.h"

#include <filesystem>

#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"

namespace fv {

std::string CheckContentEntry(const BundleFileInfo& entry) {
  if (!IsSafeContentName(entry.FileName())) return "unsafe file name";
  if (!IsSafeContentHash(entry.ContentHash())) return "unsafe content hash";
  return {};
}

std::string PrintableName(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

HttpDownloadQueue::HttpDownloadQueue(int maxLoadingSession, bool background)
    : m_MaxLoadingSession(maxLoadingSession), m_BackGround(background) {}

void HttpDownloadQueue::AddFileInfo(const std::string& url, const std::string& fileName, const std::string& md5,
                                    std::int64_t fileSize, const std::string& internetProxy) {
  if (url.empty() || fileName.empty()) {
    AddError(url, fileName);
    return;
  }
  const std::string key = HttpDownloadTask::TargetKey(fileName);
  for (auto it = m_LoadingQueue.begin(); it != m_LoadingQueue.end(); ++it) {
    if (HttpDownloadTask::TargetKey((*it)->FileName()) != key) continue;
    m_TotalFileSize -= (*it)->FileSize();
    --m_TotalFileCount;
    m_LoadingQueue.erase(it);
    break;
  }
  m_LoadingQueue.push_back(std::make_shared<HttpDownloadTask>(url, fileName, md5, fileSize, internetProxy, m_BackGround));
  m_TotalFileSize += fileSize;
  ++m_TotalFileCount;
}

void HttpDownloadQueue::AddError(const std::string& url, const std::string& fileName) {
  std::string message = StringExtensions::FormatWith("Failed Download {0} at {1}", fileName, url);
  Log::LogWarning(message);
  m_ErrorList->AddItem(std::move(message));
}

bool HttpDownloadQueue::LoadProcess() {
  m_DownloadSize = m_CompletedSize;
  for (auto it = m_LoadingSession.begin(); it != m_LoadingSession.end();) {
    const std::shared_ptr<HttpDownloadTask>& task = *it;
    const bool done = task->IsDone();  // read first: the byte count is final once done
    const std::int64_t bytes = task->Processbytes();
    m_DownloadSize += bytes;
    if (!done) {
      ++it;
      continue;
    }
    if (task->Success()) {
      m_CompletedSize += bytes;
      ++m_DownloadFileCount;
    } else {
      AddError(task->URL(), task->FileName());
    }
    it = m_LoadingSession.erase(it);
  }
  while (!m_LoadingQueue.empty() && static_cast<int>(m_LoadingSession.size()) < m_MaxLoadingSession) {
    std::shared_ptr<HttpDownloadTask> task = std::move(m_LoadingQueue.front());
    m_LoadingQueue.pop_front();
    task->Run();
    m_LoadingSession.push_back(std::move(task));
  }
  return m_LoadingQueue.empty() && m_LoadingSession.empty();
}

float HttpDownloadQueue::ProcessExact() const {
  if (m_TotalFileSize == 0) return 1.0f;
  return static_cast<float>(static_cast<double>(m_DownloadSize) / static_cast<double>(m_TotalFileSize));
}

}  // namespace fv
