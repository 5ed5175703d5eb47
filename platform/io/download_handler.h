#pragma once
// Where a web request's response body goes. `DownloadHandlerBuffer` (the default) keeps the
// whole body in memory; other handlers (bundles, textures) derive from `DownloadHandler` and
// build their result as bytes arrive or once the body is complete. Main thread only: the
// request calls the handler from the frame's async-operations phase.

#include <cstdint>
#include <string>
#include <string_view>

namespace fv::platform {

class DownloadHandler {
 public:
  virtual ~DownloadHandler() = default;

  // The body's bytes as kept by the handler ("" for handlers that keep none).
  virtual std::string_view data() const { return {}; }
  // `data()` as text (bytes unchanged: the servers send UTF-8).
  std::string text() const { return std::string(data()); }

  // True once the whole body arrived and the handler accepted it.
  bool isDone() const { return m_Done; }
  // Why the handler refused the body, or "".
  const std::string& error() const { return m_Error; }

  // Called by the request. Each returns "" to go on, or the reason to refuse the body (the
  // request then ends with DataProcessingError and that error).
  // Before the first byte; `contentLength` is -1 when unknown.
  std::string Begin(std::int64_t contentLength);
  std::string Receive(std::string_view bytes);
  std::string Complete();

 protected:
  virtual std::string OnBegin(std::int64_t /*contentLength*/) { return {}; }
  virtual std::string OnReceive(std::string_view bytes) = 0;
  // The body is complete.
  virtual std::string OnComplete() { return {}; }

 private:
  bool m_Done = false;
  std::string m_Error;
};

// Keeps the whole body.
class DownloadHandlerBuffer : public DownloadHandler {
 public:
  std::string_view data() const override { return m_Bytes; }

 protected:
  std::string OnBegin(std::int64_t contentLength) override;
  std::string OnReceive(std::string_view bytes) override;

 private:
  std::string m_Bytes;
};

}  // namespace fv::platform
