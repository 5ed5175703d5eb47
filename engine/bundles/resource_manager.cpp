/*
 * Resolves bundle and asset names through the file index, then either uses a bundle already loaded
 * or starts a task that loads it over several frames. One bundle cache is shared by the tasks, the
 * text caches and the synchronous path, so a bundle loaded through one is found by the others. The
 * index must be set before names are looked up, since the lookups read it directly.
 */
#include "engine/bundles/resource_manager.h"

#include <utility>

#include "engine/core/engine_system.h"
#include "engine/files/file_util.h"
#include "engine/bundles/load_bundle_asset_task_async.h"
#include "engine/bundles/load_bundle_task.h"
#include "engine/core/log.h"
#include "engine/core/misuse_errors.h"

namespace fv {

namespace {

std::string RelativeAssetPathOf(const EngineSystem* engine) {
  return engine != nullptr ? engine->RelativeAssetPath() : std::string();
}

}  // namespace

ResourceManager::ResourceManager() : m_BundleCache(std::make_shared<BundleCache>()) {}

ResourceManager::~ResourceManager() = default;

// Follows only the dependencies listed in this bundle's own entry, not theirs in turn. A missing
// dependency is logged and skipped; the bundle and its other dependencies stay pinned.
void ResourceManager::SetBundlePersist(std::string_view bundleName, bool includeDependencies) {
  const BundleFileInfoPtr entry = m_ResBundleIndices->GetBundleFileInfo(bundleName);
  if (!entry) {
    Log::LogError("SetBundlePersist: Can not find file in ResIndices " + std::string(bundleName));
    return;
  }
  m_BundleCache->SetPersist(bundleName);
  if (!includeDependencies) return;
  for (const std::string_view dep : entry->Dependences()) {
    if (m_ResBundleIndices->HasBundleFileInfo(dep)) {
      m_BundleCache->SetPersist(dep);
    } else {
      Log::LogError("SetBundlePersist: Can not find dependence file in ResIndices" + std::string(dep));
    }
  }
}

platform::Ref<platform::Object> ResourceManager::LoadAssetSync(std::string_view assetName) {
  if (platform::Object* cached = GetAssetFromCache(assetName)) return cached;
  const AssetInfoPtr asset = m_ResBundleIndices->GetAssetInfo(assetName);
  // Two lookups are chained: the asset entry's virtual path finds the bundle entry, whose file
  // name is the key the bundle cache uses below.
  const BundleFileInfoPtr bundle = asset ? m_ResBundleIndices->GetBundleFileInfo(asset->VirtualPath()) : nullptr;
  if (!bundle || bundle->FileName().empty()) return nullptr;
  if (!m_BundleCache->IsLoaded(bundle->FileName())) return nullptr;
  const BundleProxyPtr proxy = m_BundleCache->CreateProxy(bundle->FileName());
  platform::Ref<platform::Asset> loaded =
      proxy->LoadAsset(FileUtil::PathCombine(RelativeAssetPathOf(Engine()), assetName));
  // The reference is needed only while the asset is read. Without this release, each call that
  // misses the asset cache would leave one more reference on the bundle.
  m_BundleCache->ReleaseProxy(proxy);
  AddAssetCache(assetName, loaded.Get());
  return platform::Ref<platform::Object>(loaded.Get());
}

void ResourceManager::BindTextCache(const ITextFileCachePtr& cache) {
  // Caches of other kinds, such as those reading from disk, need no bundle and pass through
  // unchanged; a null pointer also fails the cast and is skipped.
  if (auto* text = dynamic_cast<TextFileCache*>(cache.get())) text->Init(m_BundleCache, m_ResBundleIndices);
}

void ResourceManager::AddTextFileCache(ITextFileCachePtr cache) {
  // Must come before the move below, which leaves `cache` empty.
  BindTextCache(cache);
  BaseResourceManager::AddTextFileCache(std::move(cache));
}

void ResourceManager::AddLuaFileCache(ITextFileCachePtr cache) {
  BindTextCache(cache);
  BaseResourceManager::AddLuaFileCache(std::move(cache));
}

void ResourceManager::LoadBundles(const std::vector<std::string>* bundleNames, ACTION_SYSOBJECT finishCallback,
                                  ACTION_SYSOBJECT processCallback, bool includeDeps) {
  if (bundleNames == nullptr) return;
  auto task = std::make_shared<LoadBundleTask>();
  if (finishCallback) task->FinishedEvent.Add(std::move(finishCallback));
  if (processCallback) task->ProcessEvent.Add(std::move(processCallback));
  task->PostFinishedEvent.Add([](SysObject*) {});
  // A set, because requests and dependencies overlap: if "a" and "b" both depend on "c", it is
  // requested once. When no name is listed in the index, the task still runs, with an empty
  // request.
  OrderedNameSet names;
  for (const std::string& name : *bundleNames) {
    const BundleFileInfoPtr entry = m_ResBundleIndices->GetBundleFileInfo(name);
    if (!entry) continue;
    names.Add(name);
    if (!includeDeps) continue;
    for (const std::string_view dep : entry->Dependences()) {
      if (m_ResBundleIndices->HasBundleFileInfo(dep)) {
        names.Add(std::string(dep));
      } else {
        Log::LogError("LoadBundles: Can not find dep file in ResIndices" + std::string(dep));
      }
    }
  }
  task->Init(std::vector<std::string>(names.begin(), names.end()), m_ResBundleIndices, m_BundleCache);
  // Handlers are added before the start, since an event does not reach a handler added after it
  // was raised.
  task->Run();
}

void ResourceManager::LoadAssets(const std::vector<std::string>* objNames, bool needCache,
                                 ACTION_SYSOBJECT finishCallback, ACTION_SYSOBJECT processCallback) {
  if (objNames == nullptr) throw ArgumentNullException("assetNames");
  auto task = std::make_shared<LoadBundleAssetTaskAsync>();
  task->SetNeedCache(needCache);
  task->Init(*objNames, m_ResBundleIndices, m_BundleCache, RelativeAssetPathOf(Engine()));
  // Sits on the pre-finish event, so it runs before the caller's finish callback. It also runs
  // when the task is cancelled, in which case the finish callback does not.
  task->PreFinishedEvent.Add(PreFinishHandler());
  if (processCallback) task->ProcessEvent.Add(std::move(processCallback));
  if (finishCallback) task->FinishedEvent.Add(std::move(finishCallback));
  task->Run();
}

}  // namespace fv
