#pragma once
// The resource manager's base: the one object through which the system pins, loads and
// releases bundles, loads assets by name, keeps loaded assets in two caches and reads text
// and script tables. The engine context holds one (`EngineSystem::ResourceManager()`); the
// development launcher replaces it with a `DevResourceManager`.
//
// Caches (asset_cache.h; names compare without regard to case):
// - `AssetCache2()`, the weak cache: every asset of a load that asked for caching and every
//   asset loaded synchronously; entries are overwritten, never removed; an asset that was
//   destroyed or unloaded as unused reads as missing.
// - `AssetCache()`, the strong cache: keeps the assets of cached loads alive until the asset
//   facade destroys them by name (`AssetLoaderUtil::DestroyAsset`, `DestroyAllAssets`).
// A cached load fills both before its caller's finish callback runs (the manager listens to
// `PreFinishedEvent`, which comes first).
//
// Every callback receives the load task as sender, except the development bundle load,
// whose finish callback gets null. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tasks/action_sysobject.h"
#include "engine/bundles/asset_cache.h"
#include "engine/core/base_manager.h"
#include "engine/bundles/bundle_cache.h"
#include "engine/files/file_index.h"
#include "engine/bundles/text_file_cache.h"
#include "platform/core/object.h"

namespace fv {

class BaseResourceManager : public BaseManager {
 public:
  ~BaseResourceManager() override;

  // Pins a bundle (and, when asked, the dependencies the index lists).
  virtual void SetBundlePersist(std::string_view bundleName, bool includeDependencies) = 0;
  // `SetBundlePersist` for each name in order; a null list does nothing.
  virtual void SetBundlesPersist(const std::vector<std::string>* bundleNames, bool includeDependencies);
  // The asset now, or null; see the managers.
  virtual platform::Ref<platform::Object> LoadAssetSync(std::string_view assetName) = 0;
  virtual BundleCachePtr GetBundleCache() = 0;
  // Store the text-table cache of the current language and the script cache.
  virtual void AddTextFileCache(ITextFileCachePtr cache);
  virtual void AddLuaFileCache(ITextFileCachePtr cache);
  // The text cache's bytes for `name`; nullopt when no text cache is set or it has none.
  virtual std::optional<std::string> GetTxtTable(std::string_view name);
  // Loads bundles; a null list does nothing and calls nothing.
  virtual void LoadBundles(const std::vector<std::string>* bundleNames, ACTION_SYSOBJECT finishCallback,
                           ACTION_SYSOBJECT processCallback, bool includeDeps) = 0;
  // Loads assets by name and, with `needCache`, caches them before `finishCallback` runs.
  virtual void LoadAssets(const std::vector<std::string>* objNames, bool needCache, ACTION_SYSOBJECT finishCallback,
                          ACTION_SYSOBJECT processCallback) = 0;
  // Installs the file-index tables that bundles and assets are found by; the file manager
  // calls it each time an index load finishes, before the load's callers hear of it. The
  // tables replace, never merge with, the previous ones; null installs empty tables. Tasks
  // already running keep the tables they started with.
  virtual void SetResBundleIndices(ResBundleIndicesPtr indices);

  const ResBundleIndicesPtr& ResIndices() const { return m_ResBundleIndices; }
  StrongAssetCache& AssetCache() { return m_ObsoleteAssetCache; }
  WeakAssetCache& AssetCache2() { return m_AssetCache; }
  const ITextFileCachePtr& LuaCache() const { return m_LuaCache; }
  const ITextFileCachePtr& TxtCache() const { return m_TxtCache; }

  // `LoadBundles` of a one-name list.
  void LoadSingleBundle(const std::string& name, ACTION_SYSOBJECT finishCallback, ACTION_SYSOBJECT processCallback,
                        bool includeDeps);
  // The file index lists `key` as an asset.
  bool AssetExist(std::string_view key) const;
  // The weak cache's live object for the name, or null.
  platform::Object* GetAssetFromCache(std::string_view assetName) const;
  // Points the weak cache entry at `asset`; a null or destroyed asset does nothing.
  void AddAssetCache(std::string_view assetName, platform::Object* asset);

 protected:
  BaseResourceManager();
  // The pre-finish handler of every asset load task the manager starts: caches what the
  // task loaded when it asked for caching.
  void PreLoadAssetFinished(SysObject* sender);
  // `PreLoadAssetFinished` as a handler that does nothing once this manager is gone (a
  // replaced manager's tasks may still finish).
  ACTION_SYSOBJECT PreFinishHandler() const;

  ITextFileCachePtr m_LuaCache;
  ITextFileCachePtr m_TxtCache;
  ResBundleIndicesPtr m_ResBundleIndices;
  WeakAssetCache m_AssetCache{512};
  StrongAssetCache m_ObsoleteAssetCache{512};

 private:
  std::shared_ptr<BaseResourceManager*> m_Self;
};

}  // namespace fv
