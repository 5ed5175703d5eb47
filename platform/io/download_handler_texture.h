#pragma once
// Texture downloads: a download handler that keeps the body within the picture caps, and
// `DownloadTexture`, a GET whose body is decoded on the thread pool (engine work, so frames
// on the virtual clock see the result at a fixed frame) and made into a `Texture2D` on the
// main thread.
//
//   DownloadTexture(url, {.timeoutMs = 30000}, [](TextureDownload result) {
//     if (result.texture) show(result.texture);  // else result.error says why
//   });
//
// The engine's web rules hold (http or https only, plain http only to loopback hosts, https
// verified); a refused URL ends as a ConnectionError without a request. A body over the
// caps, or one that does not decode, ends as DataProcessingError. The callback runs once, on
// the main thread, a frame after the request ended or later. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/assets/picture_codec.h"
#include "platform/assets/sprite_assets.h"
#include "platform/io/download_handler.h"
#include "platform/io/web_request_types.h"

namespace fv::platform {

class DownloadHandlerTexture : public DownloadHandler {
 public:
  explicit DownloadHandlerTexture(PictureCaps caps = {}) : m_Caps(caps) {}
  std::string_view data() const override { return m_Bytes; }
  const PictureCaps& caps() const { return m_Caps; }
  // Hands over the body (for the decode).
  std::string TakeBytes() { return std::move(m_Bytes); }

 protected:
  std::string OnBegin(std::int64_t contentLength) override;
  std::string OnReceive(std::string_view bytes) override;

 private:
  PictureCaps m_Caps;
  std::string m_Bytes;
};

struct TextureDownloadOptions {
  int timeoutMs = 30000;  // the whole request
  std::string caFile{};  // trusted instead of the system's store ("" uses the system's)
  PictureCaps caps{};
};

struct TextureDownload {
  WebRequestResult result = WebRequestResult::InProgress;
  long responseCode = 0;
  std::string error;           // "" on success
  Texture2D* texture = nullptr;  // adopted by the asset table; null on any failure
};

void DownloadTexture(std::string url, const TextureDownloadOptions& options,
                     std::function<void(TextureDownload)> done);

// Decodes `bytes` on the pool; `done` gets the new texture (or null and the reason) on the
// main thread.
void DecodeTextureAsync(std::string bytes, const PictureCaps& caps,
                        std::function<void(Texture2D* texture, const std::string& error)> done);

}  // namespace fv::platform
