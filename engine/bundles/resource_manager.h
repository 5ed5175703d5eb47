#pragma once
// The player's resource manager: bundles load asynchronously through its bundle cache
// (`LoadBundleTask`), assets grouped by bundle (`LoadBundleAssetTaskAsync`), each from the
// location its file-index entry carries. See base_resource_manager.h. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundles/base_resource_manager.h"
#include "engine/bundles/bundle_cache.h"

namespace fv {

class ResourceManager : public BaseResourceManager {
 public:
  ResourceManager();
  ~ResourceManager() override;

  // Pins a bundle the index lists ("SetBundlePersist: Can not find file in ResIndices "
  // + name otherwise) and, with `includeDependencies`, each dependency it lists
  // ("SetBundlePersist: Can not find dependence file in ResIndices" + name otherwise).
  void SetBundlePersist(std::string_view bundleName, bool includeDependencies) override;
  // The cached live asset; else a synchronous load from its bundle when that bundle is
  // already loaded (never starts a load), cached weakly only; null otherwise.
  platform::Ref<platform::Object> LoadAssetSync(std::string_view assetName) override;
  BundleCachePtr GetBundleCache() override { return m_BundleCache; }
  // Bind a `TextFileCache` (or `LuaFileCache`) to the bundle cache and index, then store it.
  void AddTextFileCache(ITextFileCachePtr cache) override;
  void AddLuaFileCache(ITextFileCachePtr cache) override;
  // Names the index does not list are dropped silently; with `includeDeps` the listed
  // dependencies join (each bundle once), unlisted ones write
  // "LoadBundles: Can not find dep file in ResIndices" + name.
  void LoadBundles(const std::vector<std::string>* bundleNames, ACTION_SYSOBJECT finishCallback,
                   ACTION_SYSOBJECT processCallback, bool includeDeps) override;
  // Throws `ArgumentNullException` for a null list.
  void LoadAssets(const std::vector<std::string>* objNames, bool needCache, ACTION_SYSOBJECT finishCallback,
                  ACTION_SYSOBJECT processCallback) override;

 private:
  void BindTextCache(const ITextFileCachePtr& cache);

  BundleCachePtr m_BundleCache;
};

}  // namespace fv
