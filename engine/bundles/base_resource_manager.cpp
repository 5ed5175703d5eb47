/*
 * Holds the state that resource managers share: the index tables, the text and script caches, and
 * the weak and strong asset caches. Derived managers do the loading and attach `PreFinishHandler`
 * to their asset tasks, so that a finished task's assets are cached before its caller is told.
 */
#include "engine/bundles/base_resource_manager.h"

#include <utility>

#include "engine/bundles/load_task.h"

namespace fv {

// Starting with empty tables keeps `m_ResBundleIndices` non-null, which `AssetExist` relies on.
// `m_Self` holds this object's address and serves as a sign of life for handlers.
BaseResourceManager::BaseResourceManager()
    : m_ResBundleIndices(std::make_shared<ResBundleIndices>()), m_Self(std::make_shared<BaseResourceManager*>(this)) {}

BaseResourceManager::~BaseResourceManager() = default;

void BaseResourceManager::SetBundlesPersist(const std::vector<std::string>* bundleNames, bool includeDependencies) {
  if (bundleNames == nullptr) return;
  for (const std::string& name : *bundleNames) SetBundlePersist(name, includeDependencies);
}

void BaseResourceManager::AddTextFileCache(ITextFileCachePtr cache) { m_TxtCache = std::move(cache); }

void BaseResourceManager::AddLuaFileCache(ITextFileCachePtr cache) { m_LuaCache = std::move(cache); }

std::optional<std::string> BaseResourceManager::GetTxtTable(std::string_view name) {
  if (!m_TxtCache) return std::nullopt;
  return m_TxtCache->LoadFileContent(name);
}

void BaseResourceManager::SetResBundleIndices(ResBundleIndicesPtr indices) {
  // Only the pointer is swapped, so whoever still shares the old tables can go on reading them.
  m_ResBundleIndices = indices ? std::move(indices) : std::make_shared<ResBundleIndices>();
}

void BaseResourceManager::LoadSingleBundle(const std::string& name, ACTION_SYSOBJECT finishCallback,
                                           ACTION_SYSOBJECT processCallback, bool includeDeps) {
  const std::vector<std::string> names{name};
  LoadBundles(&names, std::move(finishCallback), std::move(processCallback), includeDeps);
}

bool BaseResourceManager::AssetExist(std::string_view key) const {
  return !key.empty() && m_ResBundleIndices->HasAssetInfo(key);
}

platform::Object* BaseResourceManager::GetAssetFromCache(std::string_view assetName) const {
  const platform::Ref<platform::Object>* entry = m_AssetCache.Find(assetName);
  return entry ? entry->Get() : nullptr;
}

void BaseResourceManager::AddAssetCache(std::string_view assetName, platform::Object* asset) {
  if (asset == nullptr) return;
  m_AssetCache.Set(assetName, platform::Ref<platform::Object>(asset));
}

// Tasks that did not ask for caching leave both caches untouched. A name that is already cached is
// overwritten with the newly loaded object.
void BaseResourceManager::PreLoadAssetFinished(SysObject* sender) {
  auto* task = dynamic_cast<LoadAssetTask*>(sender);
  if (task == nullptr || !task->NeedCache()) return;
  for (const auto& [name, handle] : task->LoadedAssetList()) {
    platform::Object* object = handle.Get();
    if (object == nullptr) continue;  // destroyed since it loaded
    AddAssetCache(name, object);
    // The strong cache accepts `platform::Asset` only; other objects get just the weak entry and
    // are not kept alive here.
    if (auto* asset = dynamic_cast<platform::Asset*>(object)) {
      m_ObsoleteAssetCache.Set(name, platform::StrongRef<platform::Asset>(asset));
    }
  }
}

ACTION_SYSOBJECT BaseResourceManager::PreFinishHandler() const {
  // The handler watches `m_Self` instead of capturing `this`, which would dangle in a task that
  // outlives the manager. As the last member, `m_Self` is destroyed before the caches, so no
  // handler reaches them afterwards.
  return [self = std::weak_ptr<BaseResourceManager*>(m_Self)](SysObject* sender) {
    if (const auto manager = self.lock()) (*manager)->PreLoadAssetFinished(sender);
  };
}

}  // namespace fv
