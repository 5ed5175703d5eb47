#pragma once
// Development mode's resource manager: bundles are read synchronously from the project
// folder ("Assets/FernVale" below `projectRoot`), assets come from the engine's built-in
// resources one per frame (`DevLoadAssetTask`). Names with an empty, "." or ".." segment, a
// backslash or an absolute path are refused with an error line. Main thread only.

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundles/base_resource_manager.h"
#include "engine/bundles/bundle_cache.h"
#include "engine/files/file_index.h"
#include "engine/bundles/load_task.h"

namespace fv {

// Loads built-in resources by asset name, one per frame step.
class DevLoadAssetTask : public LoadAssetTask {
 public:
  DevLoadAssetTask() = default;
  // Queues every non-empty name in order.
  void Init(const std::vector<std::string>& assetNames, ResBundleIndicesPtr indices, std::string prefixPath);

 protected:
  void OnCanceledClean() override { m_LoadingQueue.clear(); }
  bool LoadProcess() override;

 private:
  std::list<std::string> m_LoadingQueue;
  ResBundleIndicesPtr m_ResBundleIndicies;
  std::string m_PrefixPath;
};

class DevResourceManager : public BaseResourceManager {
 public:
  // `projectRoot`: the folder that holds "Assets" ("" is the working folder).
  explicit DevResourceManager(std::string projectRoot = {});
  ~DevResourceManager() override;

  // Pins nothing in development mode.
  void SetBundlePersist(std::string_view bundleName, bool includeDependencies) override;
  // The weak cache's live object only; never loads.
  platform::Ref<platform::Object> LoadAssetSync(std::string_view assetName) override;
  BundleCachePtr GetBundleCache() override { return m_BundleCache; }
  // Takes a reference on each bundle and reads it now; then `finishCallback(nullptr)`
  // before returning. `includeDeps` and `processCallback` are not used.
  void LoadBundles(const std::vector<std::string>* bundleNames, ACTION_SYSOBJECT finishCallback,
                   ACTION_SYSOBJECT processCallback, bool includeDeps) override;
  // Always caches (`needCache` is not used); a null list does nothing.
  void LoadAssets(const std::vector<std::string>* objNames, bool needCache, ACTION_SYSOBJECT finishCallback,
                  ACTION_SYSOBJECT processCallback) override;

  // Where bundles are read from: "Assets/FernVale" below the project root.
  std::string BundleFolder() const;

 private:
  BundleCachePtr m_BundleCache;
  std::string m_ProjectRoot;
};

}  // namespace fv
