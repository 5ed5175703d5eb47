/*
 * Turns a picture URL into an engine texture in stages: the request fills a size-capped buffer, a
 * pool task decodes it, and a main-thread task builds the texture and calls back. The body is
 * moved from the handler into a shared job, not copied. A failure at any stage reaches the same
 * callback, with a null texture and a reason.
 */
#include "platform/io/download_handler_texture.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/core/engine_work.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/io/web_request.h"

namespace fv::platform {

std::string DownloadHandlerTexture::OnBegin(std::int64_t contentLength) {
  // An unknown length (-1) skips both tests here and leaves the limit to OnReceive. The check
  // precedes the reserve, so a stated length cannot ask for more memory than the cap.
  if (contentLength > 0 && static_cast<std::uint64_t>(contentLength) > m_Caps.maxBytes) {
    return "picture body of " + std::to_string(contentLength) + " bytes exceeds " + std::to_string(m_Caps.maxBytes);
  }
  if (contentLength > 0) m_Bytes.reserve(static_cast<std::size_t>(contentLength));
  return {};
}

std::string DownloadHandlerTexture::OnReceive(std::string_view bytes) {
  // Tested before the append, so the buffer never passes the cap: with a cap of 100 and 90 bytes
  // held, 10 more fit and 11 are refused.
  if (m_Bytes.size() + bytes.size() > m_Caps.maxBytes) {
    return "picture body exceeds " + std::to_string(m_Caps.maxBytes) + " bytes";
  }
  m_Bytes.append(bytes);
  return {};
}

void DecodeTextureAsync(std::string bytes, const PictureCaps& caps,
                        std::function<void(Texture2D* texture, const std::string& error)> done) {
  struct Job {
    std::string bytes;
    PictureCaps caps;
    std::function<void(Texture2D*, const std::string&)> done;
  };
  // Shared by the pool task, the main-thread task and this function, which still needs the
  // callback if the post is refused.
  auto job = std::make_shared<Job>(Job{std::move(bytes), caps, std::move(done)});
  const bool queued = EngineWork::Post("picture decode", [job] {
    auto error = std::make_shared<std::string>();
    auto picture = std::make_shared<std::optional<DecodedPicture>>(DecodePicture(job->bytes, job->caps, *error));
    job->bytes.clear();
    // Textures are engine objects: made on the main thread.
    MainThreadDispatcher::Post([job, error, picture] {
      if (!*picture) {
        job->done(nullptr, *error);
        return;
      }
      auto texture = std::make_unique<Texture2D>(std::string(), 2, 2);
      texture->SetPicture((*picture)->width, (*picture)->height, std::move((*picture)->pixels));
      job->done(Asset::Adopt(std::move(texture)), {});
    });
  });
  // On this path the callback runs on the caller's thread, before this function returns.
  if (!queued) job->done(nullptr, "picture decode not started: the pool has stopped");
}

void DownloadTexture(std::string url, const TextureDownloadOptions& options,
                     std::function<void(TextureDownload)> done) {
  auto request = WebRequest::Create(std::move(url), std::string(WebRequest::kHttpVerbGET));
  request->set_downloadHandler(std::make_unique<DownloadHandlerTexture>(options.caps));
  request->set_maxDownloadBytes(static_cast<std::int64_t>(options.caps.maxBytes));
  // Connecting gets at most 8 seconds and never more than the whole request: 30000 gives 8000,
  // 5000 gives 5000.
  request->set_timeouts({.connectMs = options.timeoutMs < 8000 ? options.timeoutMs : 8000, .totalMs = options.timeoutMs});
  WebRequestSecurity security;
  security.caFile = options.caFile;
  request->set_security(std::move(security));
  auto operation = request->SendWebRequest();
  auto finish = std::make_shared<std::function<void(TextureDownload)>>(std::move(done));
  // Capturing the request keeps it, and the handler read below, alive until it completes.
  operation->AddCompleted([request, finish](AsyncOperation&) {
    TextureDownload outcome;
    outcome.result = request->result();
    outcome.responseCode = request->responseCode();
    if (request->result() != WebRequestResult::Success) {
      outcome.error = request->error();
      (*finish)(std::move(outcome));
      return;
    }
    auto* handler = static_cast<DownloadHandlerTexture*>(request->downloadHandler());
    if (!handler) {
      outcome.result = WebRequestResult::DataProcessingError;
      outcome.error = "no body";
      (*finish)(std::move(outcome));
      return;
    }
    const PictureCaps caps = handler->caps();
    DecodeTextureAsync(handler->TakeBytes(), caps, [outcome, finish](Texture2D* texture, const std::string& error) mutable {
      if (!texture) {
        outcome.result = WebRequestResult::DataProcessingError;
        outcome.error = error;
      }
      outcome.texture = texture;
      (*finish)(std::move(outcome));
    });
  });
}

}  // namespace fv::platform
