#pragma once
// One opened (or opening) asset bundle file: its index name, the request that loads it, the
// loaded bundle, a reference count and the failed and pinned flags.
//
// Proxies are made and released only by `BundleCache` (bundle_cache.h), which owns the
// table of proxies by name and closes a proxy when its last reference goes; callers keep a
// `BundleProxyPtr` while they hold a reference. The count is the logical reference count; the
// shared pointer only keeps the memory valid for a holder that over-released.
//
// Stored names: a bundle "bin.x" with content hash H is loaded as "bin.H.x"
// (`StoredFileName`, file_names.h), also when the hash is empty ("bin..x").
//
// Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/asset.h"
#include "platform/assets/asset_bundle.h"

namespace fv {

class BundleCache;

class BundleProxy {
 public:
  // Throws `ArgumentNullException` for an empty name.
  explicit BundleProxy(std::string name);
  ~BundleProxy();
  BundleProxy(const BundleProxy&) = delete;
  BundleProxy& operator=(const BundleProxy&) = delete;

  const std::string& Name() const { return m_Name; }
  // The bundle is open (it reads as not loaded once something else destroyed it).
  bool Loaded() const { return m_Bundle.Get() != nullptr; }
  // The last load attempt ended without a bundle.
  bool Failed() const { return m_Failed; }
  int RefCount() const { return m_RefCount; }
  // A bundle request is in flight.
  bool IsLoading() const { return m_Loader != nullptr; }
  bool Persist() const { return m_Persist; }
  // Passed to the unload: false, so the assets already loaded stay usable.
  bool UnloadAllLoadedObjects() const { return m_UnloadAllLoadedObjects; }
  // The proxy was closed by its last release; a closed proxy is never used again (the next
  // `CreateProxy` of its name makes a fresh one).
  bool Closed() const { return m_Closed; }
  platform::AssetBundle* Bundle() const { return m_Bundle.Get(); }
  // The request in flight (null when none); tests wait on its work.
  const std::shared_ptr<platform::AssetBundleCreateRequest>& Loader() const { return m_Loader; }

  // One reference more or less, without the cache's release check (the launcher keeps the
  // script and text bundles referenced this way).
  void IncRefCount() { ++m_RefCount; }
  void DecRefCount() { --m_RefCount; }

  // The asset at `name` inside the loaded bundle, now; null when absent or not loaded.
  platform::Ref<platform::Asset> LoadAsset(std::string_view name);
  // The same on a later frame; null when the bundle is not loaded.
  std::shared_ptr<platform::AssetBundleRequest> LoadAssetAsync(std::string_view name);

  // Starts loading the stored name (hash `guidFix` inserted) from the folder URL `url`.
  // An empty `url` (a bundle the index does not list) fails at once: it is never read
  // relative to the working folder.
  void CreateLoaderWithGUID(std::string_view url, std::string_view guidFix);
  // Advances a load; true when the proxy is loaded or failed (see the load tasks).
  bool TryLoadBundleFromLoader();
  // Development mode: reads `url` + "/" + name synchronously from disk. A name that is not a
  // safe relative name counts as a failed read.
  void ImmediatelyLoad(std::string_view url);
  // Pins the bundle: one more reference, the flag, and a loaded bundle survives scene
  // changes (so does one that loads later).
  void SetPersist();

 private:
  friend class BundleCache;

  void CreateLoaderWithName(std::string_view url, std::string_view name);
  // Reached only through `BundleCache::ReleaseProxy`, never for a pinned proxy.
  void Close();
  void DisposeLoader();
  void MarkPersistObject();

  std::string m_Name;
  std::shared_ptr<platform::AssetBundleCreateRequest> m_Loader;
  platform::Ref<platform::AssetBundle> m_Bundle;
  int m_RefCount = 0;
  bool m_Failed = false;
  bool m_Persist = false;
  bool m_UnloadAllLoadedObjects = false;
  bool m_Closed = false;
};
using BundleProxyPtr = std::shared_ptr<BundleProxy>;

}  // namespace fv
