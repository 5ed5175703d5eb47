#include "platform/io/download_handler.h"

#include <algorithm>

namespace fv::platform {

std::string DownloadHandler::Begin(std::int64_t contentLength) {
  m_Done = false;
  m_Error = OnBegin(contentLength);
  return m_Error;
}

std::string DownloadHandler::Receive(std::string_view bytes) {
  if (!m_Error.empty()) return m_Error;
  m_Error = OnReceive(bytes);
  return m_Error;
}

std::string DownloadHandler::Complete() {
  if (m_Error.empty()) m_Error = OnComplete();
  m_Done = m_Error.empty();
  return m_Error;
}

std::string DownloadHandlerBuffer::OnBegin(std::int64_t contentLength) {
  m_Bytes.clear();
  // A stated length is only a hint: reserve within reason, the cap is the request's job.
  constexpr std::int64_t kMaxReserve = 64 * 1024 * 1024;
  if (contentLength > 0) m_Bytes.reserve(static_cast<size_t>(std::min(contentLength, kMaxReserve)));
  return {};
}

std::string DownloadHandlerBuffer::OnReceive(std::string_view bytes) {
  m_Bytes.append(bytes);
  return {};
}

}  // namespace fv::platform
