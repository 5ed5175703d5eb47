/*
 * Opens bundles from files, memory or URLs, keeps the open ones in one table, and decodes their
 * assets on demand. Synchronous and asynchronous opens share the same decode functions and meet in
 * `AssetBundle::Open`, which checks asset types, stores the bundle and registers its scenes. An
 * asynchronous open moves from an optional fetch, through a decode job, to `Open` inside
 * `TryComplete`. Jobs receive copies of their bytes or path and of the limits, so the table is
 * touched only outside them. The table owns the bundles, while a bundle holds its loaded assets
 * only through weak handles.
 */
#include "platform/assets/asset_bundle.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "platform/assets/asset_files.h"
#include "platform/assets/asset_path.h"
#include "platform/assets/asset_types.h"
#include "platform/assets/scene_asset.h"
#include "platform/core/console.h"
#include "platform/core/engine_work.h"
#include "platform/core/scene_manager.h"
#include "platform/core/thread_pool.h"
#include "platform/io/file_url.h"
#include "platform/io/web_request.h"

namespace fv::platform {

namespace {

// Declared ahead of its definition because the initializer of `BundleTable::fetcher` names it.
std::unique_ptr<BundleFetch> DefaultFetch(const BundleFetchParams& params);

struct BundleTable {
  std::vector<std::unique_ptr<AssetBundle>> open;  // opening order
  // Which bundle registered each scene name last; only that bundle unregisters it.
  std::unordered_map<std::string, InstanceId> sceneOwners;
  BundleLimits limits;
  BundleUrlFetcher fetcher = DefaultFetch;
};

// The table is built on first use, so it does not depend on the order in which static objects are
// initialized.
BundleTable& Table() {
  static BundleTable table;
  return table;
}

// Carries a decode's outcome by value, so a worker can hand it over through a future. `ok` starts
// false, so a result nobody filled in counts as a failure; `TryComplete` relies on this when a job
// throws.
struct DecodeResult {
  bool ok = false;
  BundleContent content;
  std::string error;
};

// Works only on its arguments, which lets the synchronous opens and the pool jobs share it.
DecodeResult DecodeBytes(std::string_view bytes, const BundleLimits& limits) {
  DecodeResult result;
  result.ok = DecodeBundle(bytes, limits, result.content, result.error);
  return result;
}

DecodeResult DecodeFile(const std::string& path, const BundleLimits& limits) {
  DecodeResult result;
  std::string bytes;
  // The size cap is passed to the read itself, and a failed read returns before any decoding with
  // `ok` still false.
  if (!ReadWholeFile(path, limits.maxFileBytes, bytes, result.error)) return result;
  result = DecodeBytes(bytes, limits);
  if (!result.ok) result.error = "\"" + path + "\": " + result.error;
  return result;
}

bool IsHttpUrl(std::string_view url) {
  return (url.size() > 7 && AssetPathEquals(url.substr(0, 7), "http://")) ||
         (url.size() > 8 && AssetPathEquals(url.substr(0, 8), "https://"));
}

// The default fetch: a GET through the engine's web requests.
class WebRequestBundleFetch : public BundleFetch {
 public:
  explicit WebRequestBundleFetch(const BundleFetchParams& params) : m_Request(WebRequest::Get(params.url)) {
    // The security settings and the size cap must be in place before the request is sent.
    m_Request->set_security(params.security);
    m_Request->set_maxDownloadBytes(static_cast<std::int64_t>(params.maxBytes));
    m_Request->SendWebRequest();
  }
  ~WebRequestBundleFetch() override { m_Request->Dispose(); }

  bool Poll(std::string& bytes, std::string& error) override {
    if (!m_Request->isDone()) return false;
    if (m_Request->result() == WebRequestResult::Success) {
      // Copies the body, because the bytes must outlive this fetch, whose destructor disposes of
      // the request.
      bytes = std::string(m_Request->downloadHandler()->data());
    } else {
      // The error must not be left empty, since `TryComplete` takes an empty error as success. A
      // failure without a message and with response code 404 therefore becomes "HTTP 404".
      error = m_Request->error().empty() ? "HTTP " + std::to_string(m_Request->responseCode()) : m_Request->error();
    }
    return true;
  }
  void Abort() override { m_Request->Abort(); }

 private:
  std::shared_ptr<WebRequest> m_Request;
};

std::unique_ptr<BundleFetch> DefaultFetch(const BundleFetchParams& params) {
  return std::make_unique<WebRequestBundleFetch>(params);
}

void LogOpenFailure(std::string_view error) {
  Console::Error("AssetBundle: cannot open bundle: " + std::string(error));
}

}  // namespace

// ---- AssetBundle ----

AssetBundle::AssetBundle(BundleContent content)
    : Object(content.name),
      m_BundleName(std::move(content.name)),
      m_ContentHash(std::move(content.contentHash)),
      m_Assets(std::move(content.assets)) {
  m_ByKey.reserve(m_Assets.size());
  // `emplace` keeps the first entry when two paths give the same key, so a lookup finds the
  // earlier asset in manifest order.
  for (std::size_t i = 0; i < m_Assets.size(); ++i) m_ByKey.emplace(AssetPathKey(m_Assets[i].path), i);
  // Kept the same length as `m_Assets`, so an index from `FindAsset` fits both vectors.
  m_Loaded.resize(m_Assets.size());
}

AssetBundle::~AssetBundle() = default;

// Checks every asset type before creating anything, so a refused bundle leaves neither a table
// entry nor a registered scene behind.
Ref<AssetBundle> AssetBundle::Open(BundleContent content, std::string* error) {
  for (const BundleAsset& asset : content.assets) {
    if (!AssetTypes::Find(asset.type)) {
      const std::string why = "asset \"" + asset.path + "\" has unknown type \"" + asset.type + "\"";
      LogOpenFailure(why);
      if (error) *error = why;
      return nullptr;
    }
  }
  auto& table = Table();
  table.open.push_back(std::unique_ptr<AssetBundle>(new AssetBundle(std::move(content))));
  // This pointer stays valid when the vector grows, because the vector moves only the owning
  // pointers and not the bundles.
  AssetBundle* bundle = table.open.back().get();
  bundle->RegisterScenes();
  return bundle;
}

void AssetBundle::RegisterScenes() {
  for (const BundleAsset& asset : m_Assets) {
    if (asset.type != SceneAsset::kTypeName) continue;
    std::string sceneName = AssetNameForPath(asset.path);
    // The callback captures a weak handle and its own copy of the path. It can thus detect a
    // closed bundle and still name the scene in the message.
    SceneManager::RegisterScene(sceneName, [bundle = Ref<AssetBundle>(this), path = asset.path](Scene&) {
      if (!bundle) {
        Console::Error("AssetBundle: the bundle of scene \"" + path + "\" was unloaded");
        return;
      }
      // A scene that does not parse was reported by LoadAsset; it builds empty.
      if (Ref<SceneAsset> scene = bundle->LoadAsset<SceneAsset>(path)) scene->Build();
    });
    // The latest registration takes over the name. If bundles A and B both contain "Town", B
    // becomes the owner and closing A leaves B's scene registered. The name is used here before
    // the next line moves it away.
    Table().sceneOwners[sceneName] = GetInstanceID();
    m_SceneNames.push_back(std::move(sceneName));
  }
}

namespace {
// Opens decoded content, or reports why the decode failed.
Ref<AssetBundle> OpenDecoded(DecodeResult result, std::string* error) {
  // Decode failures are logged here and type failures in `Open`, so each failed open gives one
  // console line.
  if (!result.ok) {
    LogOpenFailure(result.error);
    if (error) *error = result.error;
    return nullptr;
  }
  return AssetBundle::Open(std::move(result.content), error);
}
}  // namespace

Ref<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
  return OpenDecoded(DecodeFile(path, Table().limits), error);
}

Ref<AssetBundle> AssetBundle::LoadFromMemory(std::string_view bytes, std::string* error) {
  return OpenDecoded(DecodeBytes(bytes, Table().limits), error);
}

const BundleLimits& AssetBundle::Limits() { return Table().limits; }
void AssetBundle::SetLimits(const BundleLimits& limits) { Table().limits = limits; }

std::vector<Ref<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<Ref<AssetBundle>> bundles;
  for (const auto& bundle : Table().open) bundles.emplace_back(bundle.get());
  return bundles;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllLoadedObjects) {
  // Iterates over a copy of handles because `Unload` erases from the table's vector. The null test
  // skips a bundle that was closed earlier in the loop.
  for (const Ref<AssetBundle>& bundle : GetAllLoadedAssetBundles()) {
    if (bundle) bundle->Unload(unloadAllLoadedObjects);
  }
}

// On a miss the result is null and `index` is left unchanged. The returned pointer refers into
// `m_Assets` and is valid only while the bundle lives.
const BundleAsset* AssetBundle::FindAsset(std::string_view path, std::size_t* index) const {
  const auto it = m_ByKey.find(AssetPathKey(path));
  if (it == m_ByKey.end()) return nullptr;
  if (index) *index = it->second;
  return &m_Assets[it->second];
}

bool AssetBundle::Contains(std::string_view path) const { return FindAsset(path, nullptr) != nullptr; }

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  names.reserve(m_Assets.size());
  for (const BundleAsset& asset : m_Assets) names.push_back(asset.path);
  return names;
}

// The view points into the bundle's own entry, so copy it if it must outlast the bundle.
std::string_view AssetBundle::GetAssetType(std::string_view path) const {
  const BundleAsset* asset = FindAsset(path, nullptr);
  return asset ? std::string_view(asset->type) : std::string_view();
}

Ref<Asset> AssetBundle::LoadAsset(std::string_view path) {
  std::size_t index = 0;
  const BundleAsset* entry = FindAsset(path, &index);
  if (!entry) return nullptr;
  // A weak handle reads as null both when the asset was never loaded and when it has since been
  // destroyed. Both cases fall through to a new decode from the bytes the bundle still holds. A
  // failed decode stores nothing, so the next call tries again.
  if (m_Loaded[index]) return m_Loaded[index];
  std::string error;
  std::unique_ptr<Asset> asset = AssetTypes::Decode(entry->type, entry->path, entry->bytes, error);
  if (!asset) {
    Console::Error("AssetBundle " + m_BundleName + ": cannot load \"" + entry->path + "\": " + error);
    return nullptr;
  }
  // Ownership goes to the asset table and only a weak handle stays here, so the bundle does not
  // keep the asset alive.
  m_Loaded[index] = Asset::Adopt(std::move(asset));
  return m_Loaded[index];
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view path) {
  // Uses `new` because the constructor is private and `make_shared` could not reach it. The asset
  // is decoded later, in the request's `TryComplete`, not on the pool.
  std::shared_ptr<AssetBundleRequest> request(new AssetBundleRequest(this, std::string(path)));
  request->Start();
  return request;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloadAllLoadedObjects) {
    // Must come before the bundle is destroyed, because that frees `m_Loaded`.
    for (const Ref<Asset>& asset : m_Loaded) Object::DestroyImmediate(asset.Get());
  }
  Object::DestroyImmediate(this);  // frees this object
}

void AssetBundle::DestroyNow() {
  MarkDestroyed();
  BundleTable& table = Table();
  for (const std::string& sceneName : m_SceneNames) {
    const auto owner = table.sceneOwners.find(sceneName);
    // Skips names that another bundle has taken over. It also covers two scenes of this bundle
    // sharing a name: the first pass erases the owner entry and the second finds none.
    if (owner == table.sceneOwners.end() || owner->second != GetInstanceID()) continue;
    table.sceneOwners.erase(owner);
    SceneManager::UnregisterScene(sceneName);
  }
  auto& open = table.open;
  const auto it = std::find_if(open.begin(), open.end(),
                               [this](const std::unique_ptr<AssetBundle>& b) { return b.get() == this; });
  if (it == open.end()) return;
  // Moves ownership out first, so the destructor runs after the vector is consistent again and not
  // in the middle of `erase`.
  std::unique_ptr<AssetBundle> self = std::move(*it);
  open.erase(it);
  // `self` deletes this object on return; nothing may touch members after this point.
}

// ---- AssetBundleRequest ----

AssetBundleRequest::AssetBundleRequest(Ref<AssetBundle> bundle, std::string path)
    : m_Bundle(std::move(bundle)), m_Path(std::move(path)) {}

// Finishes on its first call whatever the outcome, because `LoadAsset` does the whole load at
// once. The handle is tested first since the bundle may have been closed after the request was
// made.
bool AssetBundleRequest::TryComplete() {
  if (!m_Bundle) {
    SetError("the bundle was unloaded before \"" + m_Path + "\" loaded");
    return true;
  }
  m_Asset = m_Bundle->LoadAsset(m_Path);
  if (!m_Asset) SetError("no loadable asset \"" + m_Path + "\" in bundle " + m_Bundle->bundleName());
  return true;
}

// ---- AssetBundleCreateRequest ----

struct AssetBundleCreateRequest::Work {
  // `fetch` is used first, then `decode`. When neither is set, `TryComplete` reports `failure`.
  std::string failure;                   // set: the request fails with this
  std::unique_ptr<BundleFetch> fetch;    // http(s): bytes still coming
  std::future<DecodeResult> decode;      // read and decode on the shared pool
};

AssetBundleCreateRequest::AssetBundleCreateRequest(std::string url)
    : m_Url(std::move(url)), m_Work(std::make_unique<Work>()) {}

// A request dropped early leaves its job to finish on the pool; the job owns its inputs.
AssetBundleCreateRequest::~AssetBundleCreateRequest() = default;

void AssetBundleCreateRequest::WaitForWork() const {
  EngineWork::ReleaseHeld();  // a job this frame posted would otherwise wait for its end
  // The future has no state during a fetch, after an immediate failure or once its result was
  // taken, and waiting on it then would be undefined.
  if (m_Work->decode.valid()) m_Work->decode.wait();
}

void AssetBundleCreateRequest::SetUrlFetcher(BundleUrlFetcher fetcher) {
  // Affects only later requests; a running one already has its own fetch object.
  Table().fetcher = fetcher ? std::move(fetcher) : BundleUrlFetcher(DefaultFetch);
}

void AssetBundleCreateRequest::Abort() {
  // A finished request keeps its result, and a second call does nothing.
  if (isDone() || m_Aborted) return;
  m_Aborted = true;
  if (m_Work->fetch) {
    m_Work->fetch->Abort();
    m_Work->fetch.reset();
  }
}

// Advances the request without blocking; false means that work is still pending. The abort test
// comes first, so a decode that finishes after `Abort` never opens a bundle.
bool AssetBundleCreateRequest::TryComplete() {
  Work& work = *m_Work;
  if (m_Aborted) {
    // A decode still running finishes on the pool; its result is dropped with the future.
    SetError((m_Url.empty() ? std::string("bundle request") : m_Url) + ": aborted");
    return true;
  }
  if (work.fetch) {
    std::string bytes;
    std::string error;
    if (!work.fetch->Poll(bytes, error)) return false;
    work.fetch.reset();
    if (!error.empty()) {
      work.failure = m_Url + ": " + error;
    } else {
      // The job owns the bytes and a copy of the limits as they are now, so it stays valid if the
      // request is dropped or the limits change.
      work.decode = EngineWork::Submit("bundle decode " + m_Url, [bytes = std::move(bytes), limits = Table().limits] {
        return DecodeBytes(bytes, limits);
      });
      return false;
    }
  }
  if (work.decode.valid()) {
    // A zero timeout only asks whether the job is finished and does not stall the frame.
    if (work.decode.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    DecodeResult result;
    try {
      // `get` rethrows whatever ended the job and leaves the future invalid, so it can be called
      // only once. After an exception `result.ok` is still false and the failure path below runs.
      result = work.decode.get();
    } catch (const std::exception& e) {  // the pool stopped before the job ran
      result.error = m_Url + ": the worker pool stopped (" + e.what() + ")";
    }
    if (result.ok) {
      std::string error;
      m_Bundle = AssetBundle::Open(std::move(result.content), &error);  // logs its own failure
      if (!m_Bundle) SetError(m_Url.empty() ? error : m_Url + ": " + error);
      return true;
    }
    work.failure = result.error;
  }
  // Reached by failed fetches, failed decodes and requests refused before they started.
  LogOpenFailure(work.failure);
  SetError(work.failure);
  return true;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
  std::shared_ptr<AssetBundleCreateRequest> request(new AssetBundleCreateRequest(path));
  request->m_Work->decode = EngineWork::Submit("bundle read " + path, [path, limits = Table().limits] {
    return DecodeFile(path, limits);
  });
  request->Start();
  return request;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::string bytes) {
  std::shared_ptr<AssetBundleCreateRequest> request(new AssetBundleCreateRequest({}));
  request->m_Work->decode = EngineWork::Submit("bundle decode (memory)", [bytes = std::move(bytes), limits = Table().limits] {
    return DecodeBytes(bytes, limits);
  });
  request->Start();
  return request;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromUrlAsync(const std::string& url,
                                                                        const WebRequestSecurity& security) {
  std::string error;
  if (url.empty()) {
    error = "empty bundle URL";
  } else if (FileUrl::IsFileUrl(url)) {
    if (const auto path = FileUrl::ToPath(url, &error)) {
      auto request = LoadFromFileAsync(path->string());
      // The job already has its own copy of the path, so this changes only what `url()` and later
      // messages show.
      request->m_Url = url;
      return request;
    }
    error = url + ": " + error;
  } else if (url.find("://") == std::string::npos) {
    auto request = LoadFromFileAsync(url);  // a plain path
    return request;
  }
  std::shared_ptr<AssetBundleCreateRequest> request(new AssetBundleCreateRequest(url));
  if (error.empty()) {
    const BundleTable& table = Table();
    if (!IsHttpUrl(url)) {
      error = "unsupported bundle URL: " + url;
    } else if (!(request->m_Work->fetch = table.fetcher({url, security, table.limits.maxFileBytes}))) {
      error = "the fetcher refused " + url;
    }
  }
  // Set before `Start`, so the first completion check already finds the reason. It is empty when a
  // fetch was started.
  request->m_Work->failure = error;
  request->Start();
  return request;
}

}  // namespace fv::platform
