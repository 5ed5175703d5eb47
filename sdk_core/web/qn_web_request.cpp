/*
 * Builds GET and POST requests on the platform's WebRequest, sends them, and hands back the
 * outcome as an operation, a callback or a task. Each sending path builds the request, lets
 * Prepare apply the options and headers, and only then calls SendWebRequest. Completion handlers
 * judge the result through Succeeded, so a body that its download handler refused counts as a
 * failure. The options are the one piece of shared mutable state; they are copied under a lock,
 * and a change affects only requests prepared afterwards.
 */
#include "sdk_core/web/qn_web_request.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/assets/asset_path.h"
#include "platform/io/download_handler_texture.h"
#include "sdk_core/util/sdk_log.h"

namespace fv::QNSDK::Plugin {
namespace {

constexpr const char* kNoRequestInstance = "WebRequest error, no request instance";

std::mutex g_OptionsLock;
QNWebRequest::Options g_Options;  // guarded by g_OptionsLock

// Keeps the body and opens it as a bundle once complete; a body that is not a bundle is
// refused, so the request ends with DataProcessingError.
class BundleDownloadHandler : public platform::DownloadHandlerBuffer {
 public:
  const platform::Ref<platform::AssetBundle>& bundle() const { return m_Bundle; }

 protected:
  // An empty return accepts the body, while a text refuses it and becomes the reason. The bundle
  // stays null in that case, and also until the download is complete.
  std::string OnComplete() override {
    std::string error;
    m_Bundle = platform::AssetBundle::LoadFromMemory(data(), &error);
    return m_Bundle ? std::string() : "not an asset bundle: " + error;
  }

 private:
  platform::Ref<platform::AssetBundle> m_Bundle;
};

void Prepare(platform::WebRequest& request, const QNWebRequest::Headers* headers) {
  // Works on a copy, so the lock is not held while the request is configured and one request never
  // mixes two sets of options.
  const QNWebRequest::Options options = QNWebRequest::GetOptions();
  request.set_timeouts(options.timeouts);
  request.set_security({.caFile = options.caFile});
  if (headers) {
    for (const auto& [name, value] : *headers) request.SetRequestHeader(name, value);
  }
}

// Only the text kind keeps a text body; the others report "".
bool IsBundleKind(RequestGetType type) { return type != RequestGetType::Text; }

std::shared_ptr<platform::WebRequest> BuildGet(std::string url, RequestGetType type) {
  switch (type) {
    case RequestGetType::Text: return platform::WebRequest::Get(std::move(url));
    case RequestGetType::AssetBundle: {
      auto request = platform::WebRequest::Create(std::move(url), "GET");
      request->set_downloadHandler(std::make_unique<BundleDownloadHandler>());
      // The cap is the bundle loader's own file limit, so a body too large to be opened is not
      // downloaded in full.
      request->set_maxDownloadBytes(static_cast<std::int64_t>(platform::AssetBundle::Limits().maxFileBytes));
      return request;
    }
    case RequestGetType::Texture: {
      auto request = platform::WebRequest::Create(std::move(url), "GET");
      // One set of caps serves the handler and the download limit; GetTexture later reads it back
      // from the handler for decoding.
      const platform::PictureCaps caps;
      request->set_downloadHandler(std::make_unique<platform::DownloadHandlerTexture>(caps));
      request->set_maxDownloadBytes(static_cast<std::int64_t>(caps.maxBytes));
      return request;
    }
  }
  // Reached only by a value outside the enumeration, such as a cast integer.
  throw WebRequestException(kNoRequestInstance);
}

// Only a request that ended with success succeeded: a refused body is no success either.
bool Succeeded(const platform::WebRequest& request) {
  return request.isDone() && request.result() == platform::WebRequestResult::Success;
}

// Calls `callback` with the judged outcome once the operation completes.
void Report(const QNWebRequest::Operation& operation, QNWebRequest::Callback callback, bool bodyIsText) {
  // Without a callback nothing is registered, but the request has already been sent by the caller.
  if (!callback) return;
  // The handler holds the request itself, because the result, body and error are read from it
  // after the sending function has returned.
  operation->AddCompleted([request = operation->webRequest(), callback = std::move(callback),
                           bodyIsText](platform::AsyncOperation&) {
    if (Succeeded(*request)) {
      callback(true, bodyIsText ? request->downloadHandler()->text() : std::string());
    } else {
      callback(false, request->error());
    }
  });
}

const char* Flag(bool value) { return value ? "True" : "False"; }

// Only the header's side is lowered, so name must be given in lower case: "Sign" in the headers
// matches "sign". The four-iterator form of equal also compares lengths, so a mere prefix does not
// match.
bool HasHeader(const QNWebRequest::Headers& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
    return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  });
}

std::string HeadersJson(const QNWebRequest::Headers& headers) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // Assignment by name keeps the first position and the last value when a name occurs twice.
  for (const auto& [name, value] : headers) object[name] = value;
  // Bytes that are not UTF-8 are replaced, since the default handler would throw and a log line
  // would then stop the request.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The bundle's path for an asset name: the path itself, else the first asset whose file
// name without extension is the name (the engine finds bundle assets by either).
std::string ResolveAssetPath(const platform::AssetBundle& bundle, const std::string& name) {
  // An exact path wins over a file name match, so the scan below runs only for names the bundle
  // does not know.
  if (bundle.Contains(name)) return name;
  const std::string key = platform::AssetPathKey(name);
  for (const std::string& path : bundle.GetAllAssetNames()) {
    std::string_view stem = path;
    if (auto slash = stem.rfind('/'); slash != std::string_view::npos) stem.remove_prefix(slash + 1);
    // Only the last extension is cut: "ui/hero.v2.prefab" gives "hero.v2". A leading dot is kept,
    // so ".cfg" does not become an empty stem.
    if (auto dot = stem.rfind('.'); dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
    if (platform::AssetPathKey(stem) == key) return path;
  }
  // With no match the name comes back unchanged, so a returned text is no proof that the asset
  // exists.
  return name;
}

}  // namespace

QNWebRequest::Options QNWebRequest::GetOptions() {
  std::lock_guard lock(g_OptionsLock);
  return g_Options;
}

void QNWebRequest::SetOptions(const Options& options) {
  std::lock_guard lock(g_OptionsLock);
  g_Options = options;
}

std::string_view QNWebRequest::ContentType(RequestPostType type) {
  switch (type) {
    case RequestPostType::urlencoded: return "application/x-www-form-urlencoded";
    case RequestPostType::Json: return "application/json";
    case RequestPostType::Xml: return "text/xml";
  }
  throw WebRequestException(kNoRequestInstance);
}

QNWebRequest::Operation QNWebRequest::Get(std::string url, RequestGetType type, const Headers* headers) {
  auto request = BuildGet(std::move(url), type);
  Prepare(*request, headers);
  return request->SendWebRequest();
}

QNWebRequest::Operation QNWebRequest::Post(std::string url,
                                           const std::vector<platform::MultipartFormSection>& sections,
                                           const Headers* headers) {
  auto request = platform::WebRequest::Post(std::move(url), sections);
  Prepare(*request, headers);
  return request->SendWebRequest();
}

QNWebRequest::Operation QNWebRequest::Post(std::string url, const platform::WebForm& form, const Headers* headers) {
  auto request = platform::WebRequest::Post(std::move(url), form);
  Prepare(*request, headers);
  return request->SendWebRequest();
}

QNWebRequest::Operation QNWebRequest::Post(std::string url, RequestPostType type, std::string_view stringContent,
                                           const Headers* headers) {
  auto request = CreatEngineWebRequest(std::move(url), stringContent, std::string(ContentType(type)));
  Prepare(*request, headers);
  return request->SendWebRequest();
}

std::shared_ptr<platform::WebRequest> QNWebRequest::CreatEngineWebRequest(std::string url, std::string_view data,
                                                                          std::string contentType) {
  return platform::WebRequest::Post(std::move(url), std::string(data), std::move(contentType));
}

void QNWebRequest::GetWithCallback(std::string url, Callback callback, const Headers* headers, RequestGetType type) {
  // Text is the only kind whose body reaches the callback. For a bundle or a texture the callback
  // learns of success with an empty string, and the content has to be taken from the handler.
  Report(Get(std::move(url), type, headers), std::move(callback), !IsBundleKind(type));
}

void QNWebRequest::PostWithCallback(std::string url, const std::vector<platform::MultipartFormSection>& sections,
                                    Callback callback, const Headers* headers) {
  Report(Post(std::move(url), sections, headers), std::move(callback), true);
}

void QNWebRequest::PostWithCallback(std::string url, const platform::WebForm& form, Callback callback,
                                    const Headers* headers) {
  Report(Post(std::move(url), form, headers), std::move(callback), true);
}

void QNWebRequest::PostWithCallback(std::string url, RequestPostType type, std::string_view stringContent,
                                    Callback callback, const Headers* headers, PostLog log) {
  const std::string contentType(ContentType(type));  // an unknown kind throws before any line
  const SDKLog& logger = QNPluginComm::Log();
  // Signed requests are withheld even when the caller did not ask for it: a sign header in any
  // letter case is enough. The address, the sizes and the header count are logged all the same.
  const bool withheld = log == PostLog::Withheld || (headers && HasHeader(*headers, "sign"));

  auto request = CreatEngineWebRequest(std::move(url), stringContent, contentType);
  logger.I({"post url ", request->url()});
  if (withheld) {
    logger.I({"post content ", "(withheld, " + std::to_string(stringContent.size()) + " bytes)"});
  } else {
    logger.I({"post content ", stringContent});
  }
  Prepare(*request, headers);
  if (headers) {
    if (withheld) {
      logger.I({"post headers ", "(withheld, " + std::to_string(headers->size()) + " headers)"});
    } else {
      logger.I({"post headers ", HeadersJson(*headers)});
    }
  }
  auto operation = request->SendWebRequest();
  // Registered even without a callback, unlike in Report, because the outcome is logged in any
  // case.
  operation->AddCompleted([request, callback = std::move(callback)](platform::AsyncOperation&) {
    const SDKLog& logger = QNPluginComm::Log();
    logger.I({"post complete ", "isDone=", Flag(request->isDone()), "isHttpError=", Flag(request->isHttpError()),
              "isNetworkError=", Flag(request->isNetworkError())});
    if (Succeeded(*request)) {
      if (callback) callback(true, request->downloadHandler()->text());
      return;
    }
    logger.E({"post response error: ", request->error()});
    if (callback) callback(false, request->error());
  });
}

// The file name is lowered but the base address is not: "Base" and "Hero" give
// "Base/hero.assetbundle". A slash is added only when the base does not end with one.
std::string QNWebRequest::AssetBundleUrl(std::string_view url, std::string_view fileName) {
  std::string address(url);
  if (!address.ends_with('/')) address += '/';
  return address + Lower(fileName) + ".assetbundle";
}

std::string QNWebRequest::TextureUrl(std::string_view url, std::string_view fileName) {
  std::string address(url);
  if (!address.ends_with('/')) address += '/';
  // Unlike in AssetBundleUrl, the file name keeps its case and must bring its own extension.
  return address + std::string(fileName);
}

Task<platform::Ref<platform::Texture2D>> QNWebRequest::GetTexture(std::string_view url, std::string_view fileName) {
  TaskCompletionSource<platform::Ref<platform::Texture2D>> source;
  auto task = source.task();
  try {
    auto operation = Get(TextureUrl(url, fileName), RequestGetType::Texture, nullptr);
    operation->AddCompleted([request = operation->webRequest(), source](platform::AsyncOperation&) mutable {
      if (!Succeeded(*request)) {
        // A failed download yields a null texture and not an exception, so callers have to test
        // the result.
        source.TrySetResult(platform::Ref<platform::Texture2D>());
        return;
      }
      // The cast holds because BuildGet installs this handler type for the Texture kind; the two
      // must change together.
      auto* handler = static_cast<platform::DownloadHandlerTexture*>(request->downloadHandler());
      const platform::PictureCaps caps = handler->caps();
      // The task completes when decoding ends, which is later than the download. The decoder's
      // message is dropped, and the caller sees only the texture.
      platform::DecodeTextureAsync(handler->TakeBytes(), caps,
                                   [source](platform::Texture2D* texture, const std::string&) mutable {
                                     source.TrySetResult(platform::Ref<platform::Texture2D>(texture));
                                   });
    });
  } catch (...) {
    // An exception thrown while the request is built or sent ends up in the task, so the caller
    // meets it there and not at the call.
    source.TrySetException(std::current_exception());
  }
  return task;
}

void QNWebRequest::GetBundleAsset(
    std::string url, std::string_view fileName,
    std::function<void(platform::Ref<platform::AssetBundle>, const std::string&)> done) {
  // Exceptions from building or sending go straight to the caller here, and done is then not
  // called.
  auto operation = Get(std::move(url), RequestGetType::AssetBundle, nullptr);
  operation->AddCompleted([request = operation->webRequest(), name = Lower(fileName),
                           done = std::move(done)](platform::AsyncOperation&) {
    platform::Ref<platform::AssetBundle> bundle;
    if (Succeeded(*request)) {
      // Relies on BuildGet having installed BundleDownloadHandler for this kind. The bundle
      // reference is copied out, so it outlasts the request.
      bundle = static_cast<const BundleDownloadHandler*>(request->downloadHandler())->bundle();
    }
    // done must hold a function, as it is called without a check. On failure it receives a null
    // bundle and the lowered name; on success, the name resolved to a path inside the bundle where
    // one matches.
    done(bundle, bundle ? ResolveAssetPath(*bundle, name) : name);
  });
}

}  // namespace fv::QNSDK::Plugin
