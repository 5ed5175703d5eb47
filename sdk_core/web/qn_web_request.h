#pragma once
// The SDK core's thin layer over the engine's web requests: GETs of text or an asset
// bundle, POSTs of multipart sections, a form or a text of a declared kind. Each request
// comes in an awaitable form (the engine's send operation; see async_extsion.h) and a
// callback form that reports (success, text) when the request ends. The typed-text POST with
// callback is the one form that writes log lines, through `QNPluginComm::Log()`.
//
// Every request gets the options below: finite time limits (connect 8 s, whole request 60 s
// unless changed) and the engine's security rules (https verified, plain http to loopback
// hosts only). A request is judged failed unless it ended with success: an HTTP error
// status, a transport failure and a body the download handler refused all count.
//
// Main thread only: requests are engine objects; callbacks and completions run in the
// frame's async-operations phase.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset_bundle.h"
#include "platform/assets/sprite_assets.h"
#include "platform/io/multipart_form_section.h"
#include "platform/io/web_form.h"
#include "platform/io/web_request.h"
#include "sdk_core/loom/sdk_task.h"

namespace fv::QNSDK::Plugin {

enum class RequestGetType : int {
  Text = 0,         // the body buffered as bytes and text
  Texture = 1,      // the body decoded into a texture (PNG or JPEG, within the picture caps)
  AssetBundle = 2,  // the body opened as an asset bundle
};

enum class RequestPostType : int {
  urlencoded = 0,  // "application/x-www-form-urlencoded"
  Json = 1,        // "application/json"
  Xml = 2,         // "text/xml"
};

// A request kind outside the enumeration (or one this engine cannot build): "WebRequest
// error, no request instance", thrown before anything is sent or logged.
class WebRequestException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class QNWebRequest {
 public:
  // Header name to value, applied in this order; a null pointer sets no header.
  using Headers = platform::HeaderList;
  // (success, text): the body on success, the engine's error text on failure.
  using Callback = std::function<void(bool ok, const std::string& text)>;
  using Operation = std::shared_ptr<platform::WebRequestAsyncOperation>;

  struct Options {
    platform::WebRequestTimeouts timeouts{.connectMs = 8000, .totalMs = 60000};
    // The CA file to trust instead of the system store (tests point it at their test CA).
    std::string caFile{};
  };
  static Options GetOptions();
  static void SetOptions(const Options& options);

  // What the typed-text POST writes of its body and headers. `Auto` withholds both when the
  // headers carry a request signature ("sign"); `Withheld` always does (lengths only).
  enum class PostLog { Auto, Withheld };

  // The content type a typed-text POST sends; throws WebRequestException outside the kinds.
  static std::string_view ContentType(RequestPostType type);

  // Awaitable forms.
  static Operation Get(std::string url, RequestGetType type, const Headers* headers = nullptr);
  static Operation Post(std::string url, const std::vector<platform::MultipartFormSection>& sections,
                        const Headers* headers = nullptr);
  static Operation Post(std::string url, const platform::WebForm& form, const Headers* headers = nullptr);
  static Operation Post(std::string url, RequestPostType type, std::string_view stringContent,
                        const Headers* headers = nullptr);
  // A POST of the UTF-8 bytes of `data` with `contentType`, buffering the response; not sent.
  static std::shared_ptr<platform::WebRequest> CreatEngineWebRequest(std::string url, std::string_view data,
                                                                     std::string contentType);

  // Callback forms. A null callback hears nothing. For the bundle kind the text is "".
  static void GetWithCallback(std::string url, Callback callback, const Headers* headers = nullptr,
                              RequestGetType type = RequestGetType::Text);
  static void PostWithCallback(std::string url, const std::vector<platform::MultipartFormSection>& sections,
                               Callback callback, const Headers* headers = nullptr);
  static void PostWithCallback(std::string url, const platform::WebForm& form, Callback callback,
                               const Headers* headers = nullptr);
  // Writes "post url ", "post content ", "post headers " (when headers are given), the
  // completion flags and, on failure, "post response error: " lines.
  static void PostWithCallback(std::string url, RequestPostType type, std::string_view stringContent,
                               Callback callback, const Headers* headers = nullptr, PostLog log = PostLog::Auto);

  // The bundle address: `url`, "/" unless it already ends with one, `fileName` in lower
  // case, ".assetbundle".
  static std::string AssetBundleUrl(std::string_view url, std::string_view fileName);
  // The texture address: `url` and `fileName` with exactly the one "/" of `url` between.
  static std::string TextureUrl(std::string_view url, std::string_view fileName);

  // The texture at `TextureUrl(url, fileName)`, decoded on the pool; null on an HTTP or
  // network error and on a body that is no picture within the caps. Completes a frame or
  // more after the request ends. (No texture compression: this engine layer keeps RGBA.)
  static Task<platform::Ref<platform::Texture2D>> GetTexture(std::string_view url, std::string_view fileName);

  // The asset named by `fileName` in lower case, of type T, from the bundle at
  // `AssetBundleUrl(url, fileName)`; null on any failure. Completes in a frame.
  template <class T>
  static Task<platform::Ref<T>> GetAssetBundle(std::string_view url, std::string_view fileName) {
    TaskCompletionSource<platform::Ref<T>> source;
    auto task = source.task();
    try {
      GetBundleAsset(AssetBundleUrl(url, fileName), fileName,
                     [source](platform::Ref<platform::AssetBundle> bundle, const std::string& name) mutable {
                       source.TrySetResult(bundle ? bundle->LoadAsset<T>(name) : platform::Ref<T>());
                     });
    } catch (...) {
      source.TrySetException(std::current_exception());
    }
    return task;
  }

 private:
  static void GetBundleAsset(std::string url, std::string_view fileName,
                             std::function<void(platform::Ref<platform::AssetBundle>, const std::string&)> done);
};

}  // namespace fv::QNSDK::Plugin
