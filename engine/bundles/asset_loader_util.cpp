/*
 * Turns script-style load requests into calls on the engine's current resource manager and
 * reshapes the results for the callbacks. An asset request creates an `AssetLoader`, which hands
 * the manager two handlers; these pass progress records on and finally report the list of loaded
 * names. Lookups and releases go straight to the manager's caches: `HasAsset` and the destroy
 * methods work on the strong cache, `GetAsset` on the weak one.
 */
#include "engine/bundles/asset_loader_util.h"

#include <utility>

#include "engine/bundles/base_resource_manager.h"
#include "engine/core/engine_system.h"
#include "engine/bundles/load_task.h"
#include "engine/core/misuse_errors.h"
#include "engine/core/utils.h"
#include "platform/core/console.h"

namespace fv {

// The object must already be owned by a `shared_ptr`, otherwise `shared_from_this` throws.
// Callbacks and total are stored before the manager is called, so a handler finds them in place
// however early it runs.
void AssetLoader::LoadAssets(const std::vector<std::string>& resNames, ACTION_SYSOBJECT finish,
                             ACTION_SYSOBJECT afterFinish, ACTION_SYSOBJECT process) {
  finishCallback = std::move(finish);
  afterFinishCallback = std::move(afterFinish);
  processCallback = std::move(process);
  totalLoadAssetNum = static_cast<int>(resNames.size());
  BaseResourceManager* manager = EngineSystem::Instance() ? EngineSystem::Instance()->ResourceManager() : nullptr;
  if (manager == nullptr) throw InvalidOperationException("AssetLoader.LoadAssets: no resource manager");
  // The task's handlers keep this job alive until the task is gone.
  auto self = shared_from_this();
  manager->LoadAssets(
      &resNames, true, [self](SysObject* sender) { self->OnFinished(sender); },
      [self](SysObject* sender) { self->OnProcess(sender); });
}

// The record is freed when this method returns, so a callback must copy the numbers it wants and
// not keep the pointer. For a request of five names, `totalNum` is 5 in each record.
void AssetLoader::OnProcess(SysObject* sender) {
  const auto* task = dynamic_cast<LoadAssetTask*>(sender);
  if (task == nullptr || !processCallback) return;
  auto record = std::make_shared<ObjectDictionary>();
  record->SetValue("curNum", task->CurAssetCount());
  record->SetValue("totalNum", totalLoadAssetNum);
  processCallback(record.get());
}

// A sender that is not a `LoadAssetTask` still leads to the callbacks, with an empty list. The
// list passed on is a raw pointer into `loadedAssetList`, valid only while this loader keeps it.
void AssetLoader::OnFinished(SysObject* sender) {
  loadedAssetList = std::make_shared<StringList>();
  if (const auto* task = dynamic_cast<LoadAssetTask*>(sender)) {
    for (const auto& entry : task->LoadedAssetList()) loadedAssetList->AddItem(entry.first);
    for (const std::string& failed : task->ErrorList()) {
      platform::Console::Warning("ResourceManagerLoader:loadFinishedEventHandler ### Asset: '" + failed +
                                 "' is Loaded Failed!");
    }
  }
  // Each callback runs at most once, also if one of them starts another load.
  if (ACTION_SYSOBJECT finish = std::exchange(finishCallback, nullptr)) finish(loadedAssetList.get());
  if (ACTION_SYSOBJECT after = std::exchange(afterFinishCallback, nullptr)) after(nullptr);
  processCallback = nullptr;
}

// Looked up afresh on each call instead of being stored, because the launcher may replace the
// manager.
BaseResourceManager* AssetLoaderUtil::ResMgr() {
  EngineSystem* engine = EngineSystem::Instance();
  return engine != nullptr ? engine->ResourceManager() : nullptr;
}

// In development mode the finish callback runs before this call returns, so callers need their
// state ready beforehand. Without a manager nothing is loaded and neither callback runs.
void AssetLoaderUtil::LoadBundles(const std::vector<std::string>* bundleNames, ACTION_SYSOBJECT finishCallback,
                                  ACTION_SYSOBJECT processCallback, bool includeDeps) {
  EngineSystem* engine = EngineSystem::Instance();
  if (engine != nullptr && engine->DevelopMode()) {
    if (finishCallback) finishCallback(nullptr);
    return;
  }
  if (BaseResourceManager* manager = ResMgr()) {
    manager->LoadBundles(bundleNames, std::move(finishCallback), std::move(processCallback), includeDeps);
  }
}

void AssetLoaderUtil::LoadAssets(const std::vector<std::string>* resNames, ACTION_SYSOBJECT finishCallback,
                                 ACTION_SYSOBJECT afterFinishCallback, ACTION_SYSOBJECT processCallback) {
  if (resNames == nullptr) throw ArgumentNullException("resNames");
  // No owner is kept here: the handlers that the loader registers hold it through their captured
  // `self`.
  std::make_shared<AssetLoader>()->LoadAssets(*resNames, std::move(finishCallback), std::move(afterFinishCallback),
                                              std::move(processCallback));
}

void AssetLoaderUtil::LoadAsset(const std::string& resName, ACTION_SYSOBJECT finishCallback) {
  const std::vector<std::string> names{resName};
  LoadAssets(&names, std::move(finishCallback), nullptr, nullptr);
}

// False does not mean that the asset is gone: one loaded through `LoadAssetSync` is entered in the
// weak cache only, so `GetAsset` can return it while this says false.
bool AssetLoaderUtil::HasAsset(std::string_view key) {
  BaseResourceManager* manager = ResMgr();
  return !key.empty() && manager != nullptr && manager->AssetCache().Contains(key);
}

bool AssetLoaderUtil::AssetExist(std::string_view key) {
  BaseResourceManager* manager = ResMgr();
  return manager != nullptr && manager->AssetExist(key);
}

// Takes away one reference, so the bundle stays loaded while others hold it. Call it once per
// reference owned; an extra call would use up another holder's.
void AssetLoaderUtil::ReleaseBundle(std::string_view name) {
  if (name.empty()) return;
  BaseResourceManager* manager = ResMgr();
  if (manager == nullptr) return;
  if (const BundleCachePtr cache = manager->GetBundleCache()) cache->ReleaseProxyByName(name);
}

void AssetLoaderUtil::SetBundlesPersist(const std::vector<std::string>* bundles) {
  if (BaseResourceManager* manager = ResMgr()) manager->SetBundlesPersist(bundles, true);
}

platform::Object* AssetLoaderUtil::GetAsset(std::string_view key) {
  BaseResourceManager* manager = ResMgr();
  const platform::Ref<platform::Object>* entry = manager != nullptr ? manager->AssetCache2().Find(key) : nullptr;
  // Only a name without an entry is an error. An entry whose asset has died is normal for the weak
  // cache and gives null without a message.
  if (entry == nullptr) {
    platform::Console::Error("AssetLoaderUtil:[" + std::string(key) + "] has not foud in assetcache!");
    return nullptr;
  }
  return entry->Get();
}

// The result is a weak handle and does not keep the asset alive through an unload of unused
// assets.
platform::Ref<platform::Object> AssetLoaderUtil::LoadAssetSync(std::string_view key) {
  if (key.empty()) return nullptr;
  BaseResourceManager* manager = ResMgr();
  return manager != nullptr ? manager->LoadAssetSync(key) : nullptr;
}

// Despite the name, this only drops the strong reference. The weak entry stays, and `GetAsset`
// keeps returning the asset until it is really unloaded.
void AssetLoaderUtil::DestroyAsset(std::string_view key) {
  if (key.empty()) return;
  BaseResourceManager* manager = ResMgr();
  if (manager == nullptr || !manager->AssetCache().Remove(key)) {
    platform::Console::Warning("AssetLoaderUtil:" + std::string(key) + " not in cache,can not remove");
  }
}

void AssetLoaderUtil::DestroyAllAssets() {
  // The strong references must go first; while they exist, the clean-up below would count these
  // assets as used and keep them.
  if (BaseResourceManager* manager = ResMgr()) manager->AssetCache().Clear();
  Utils::MemoryGC();
}

}  // namespace fv
