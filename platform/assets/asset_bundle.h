#pragma once
// Asset bundles: zip files of assets with a manifest (bundle_format.h), opened from a
// file, from bytes, or asynchronously from a path or URL.
//
// A bundle is an engine object owned by the engine's bundle table from the moment it
// opens until `Unload`; callers hold `Ref<AssetBundle>`. Opening decodes and checks the
// whole file, so a bad bundle fails as a whole (console error, null result) and a good one
// never fails later for reasons of the file. Asset paths compare without regard to case.
// Loading the same asset twice gives the same live asset for as long as it lives; once it
// was destroyed (`Resources::UnloadUnusedAssets`, `Object::DestroyImmediate`), the next
// load builds a fresh one from the bundle. Each scene asset of an open bundle is registered
// with the scene manager under its asset name ("Scenes/Town.scene" → "Town"). Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/assets/asset_load_operation.h"
#include "platform/assets/bundle_format.h"
#include "platform/io/web_request_security.h"

namespace fv::platform {

class AssetBundleRequest;
class AssetBundleCreateRequest;

class AssetBundle : public Object {
 public:
  ~AssetBundle() override;

  // Opens the bundle file at `path`. Null (with a console error, and `error` set when
  // given) when the file cannot be read or is not a valid bundle.
  static Ref<AssetBundle> LoadFromFile(const std::string& path, std::string* error = nullptr);
  // Opens a bundle held in memory.
  static Ref<AssetBundle> LoadFromMemory(std::string_view bytes, std::string* error = nullptr);
  // Opens already decoded content (for loaders that decode on a worker thread). Null (with
  // a console error, and `error` set when given) when an asset's type is unknown.
  static Ref<AssetBundle> Open(BundleContent content, std::string* error = nullptr);

  // Asynchronous opens: the read and decode run on the shared thread pool; the request completes
  // on a later frame with the bundle or an error.
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::string bytes);
  // The engine's bundle request: a bundle from a file path, a file URL (the forms of
  // FileUrl, "file:////abs" included) or an http(s) URL, fetched with a web request under
  // `security` (see AssetBundleCreateRequest::SetUrlFetcher) and capped at
  // `Limits().maxFileBytes`.
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromUrlAsync(const std::string& url,
                                                                    const WebRequestSecurity& security = {});

  // The caps every open applies; tests lower them.
  static const BundleLimits& Limits();
  static void SetLimits(const BundleLimits& limits);

  // Every bundle that is open, in opening order.
  static std::vector<Ref<AssetBundle>> GetAllLoadedAssetBundles();
  // Unloads every open bundle (see Unload).
  static void UnloadAllAssetBundles(bool unloadAllLoadedObjects);

  // The name the packer gave the bundle ("bin.x"); may be empty.
  const std::string& bundleName() const { return m_BundleName; }
  const std::string& contentHash() const { return m_ContentHash; }

  bool Contains(std::string_view path) const;
  // Asset paths as the bundle spells them, in manifest order.
  std::vector<std::string> GetAllAssetNames() const;
  // The type name of the asset at `path`, or "" when the bundle has none there.
  std::string_view GetAssetType(std::string_view path) const;

  // The asset at `path`, loaded now; null (with a console error) when the bundle has no
  // such asset or its bytes are not a valid asset of its type.
  Ref<Asset> LoadAsset(std::string_view path);
  // Same, and null when the asset is not a `T` (no error line: the type test is the caller's).
  template <class T>
  Ref<T> LoadAsset(std::string_view path) {
    Asset* asset = LoadAsset(path).Get();
    return Ref<T>(asset ? asset->As<T>() : nullptr);
  }
  // The asset at `path`, on a later frame.
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view path);

  // Closes the bundle: this object is destroyed (handles read null), its assets can no
  // longer be loaded from it and its scenes are no longer registered. With
  // `unloadAllLoadedObjects` false the assets already loaded stay alive and usable; with
  // true they are destroyed at once. (`Object::DestroyImmediate` of a bundle is Unload(false).)
  void Unload(bool unloadAllLoadedObjects);

 protected:
  void DestroyNow() override;

 private:
  explicit AssetBundle(BundleContent content);
  void RegisterScenes();
  const BundleAsset* FindAsset(std::string_view path, std::size_t* index) const;

  std::string m_BundleName;
  std::string m_ContentHash;
  std::vector<BundleAsset> m_Assets;
  std::unordered_map<std::string, std::size_t> m_ByKey;  // AssetPathKey → index
  std::vector<Ref<Asset>> m_Loaded;                       // by index; empty when never loaded
  std::vector<std::string> m_SceneNames;                  // registered with the scene manager
};

// An asynchronous asset load from a bundle (`AssetBundle::LoadAssetAsync`).
class AssetBundleRequest : public AssetLoadOperation {
 public:
  // The loaded asset once done; null when loading failed (see error()).
  const Ref<Asset>& asset() const { return m_Asset; }

 private:
  friend class AssetBundle;
  AssetBundleRequest(Ref<AssetBundle> bundle, std::string path);
  bool TryComplete() override;

  Ref<AssetBundle> m_Bundle;
  std::string m_Path;
  Ref<Asset> m_Asset;
};

// Fetches the bytes behind an http(s) URL for a bundle request; polled once per frame. The
// default goes through `WebRequest`; tests may install another.
class BundleFetch {
 public:
  virtual ~BundleFetch() = default;
  // True once finished; then either `bytes` holds the body or `error` says why not.
  virtual bool Poll(std::string& bytes, std::string& error) = 0;
  // Stops the transfer; Poll is not called again.
  virtual void Abort() {}
};
struct BundleFetchParams {
  std::string url;
  WebRequestSecurity security;
  std::size_t maxBytes = 0;  // refuse a larger body
};
using BundleUrlFetcher = std::function<std::unique_ptr<BundleFetch>(const BundleFetchParams& params)>;

// An asynchronous bundle open (`AssetBundle::LoadFrom...Async`).
class AssetBundleCreateRequest : public AssetLoadOperation {
 public:
  ~AssetBundleCreateRequest() override;

  // The opened bundle once done; null when opening failed (see error()).
  const Ref<AssetBundle>& assetBundle() const { return m_Bundle; }
  const std::string& url() const { return m_Url; }

  // Blocks until the worker thread's read and decode are finished (no wait for a fetch in
  // progress). The request still completes only in a frame; tests use this to make that
  // frame deterministic.
  void WaitForWork() const;

  // Stops the request: a fetch in flight is aborted and the request completes at the next
  // frame without a bundle ("aborted"), also when its decode was already running.
  void Abort();

  // The fetcher for http(s) URLs; null restores the default (WebRequest).
  static void SetUrlFetcher(BundleUrlFetcher fetcher);

 private:
  friend class AssetBundle;
  struct Work;
  explicit AssetBundleCreateRequest(std::string url);
  bool TryComplete() override;

  std::string m_Url;
  std::unique_ptr<Work> m_Work;
  Ref<AssetBundle> m_Bundle;
  bool m_Aborted = false;
};

}  // namespace fv::platform
