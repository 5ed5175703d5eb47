#pragma once
// Helpers of the web request tests: running frames until a request is done, and a local
// port that refuses connections.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/core/frame_hooks.h"
#include "platform/io/web_request.h"

namespace fv::platform::testing {

// Runs the async-operations phase of frames until `operation` is done, waiting for network
// activity between frames. False when it did not finish within `maxFrames`.
inline bool RunFramesUntilDone(const WebRequestAsyncOperation& operation, int maxFrames = 3000) {
  for (int i = 0; i < maxFrames && !operation.isDone(); ++i) {
    WebRequest::WaitForActivity(std::chrono::milliseconds(10));
    FrameHooks::Run(FramePhase::AsyncOperations);
  }
  return operation.isDone();
}

// A port on 127.0.0.1 that is bound but not listening: connecting to it is refused.
class RefusingPort {
 public:
  RefusingPort() {
    m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(m_Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_Port = ntohs(addr.sin_port);
  }
  ~RefusingPort() { ::close(m_Fd); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return m_Port; }

 private:
  int m_Fd = -1;
  int m_Port = 0;
};

}  // namespace fv::platform::testing
