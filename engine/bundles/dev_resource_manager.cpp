/*
 * Serves bundles and assets without the player build's asynchronous bundle loading. LoadBundles
 * does all its work inside the call and leaves each accepted bundle referenced in the cache,
 * whether or not its file could be read. LoadAssets instead hands its names to a DevLoadAssetTask,
 * whose LoadProcess takes one name per call and sends it to the container or to the error list.
 */
#include "engine/bundles/dev_resource_manager.h"

#include <utility>

#include "engine/core/engine_system.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "platform/assets/resources.h"

namespace fv {

void DevLoadAssetTask::Init(const std::vector<std::string>& assetNames, ResBundleIndicesPtr indices,
                            std::string prefixPath) {
  m_LoadingQueue.clear();
  for (const std::string& name : assetNames) {
    if (!name.empty()) m_LoadingQueue.push_back(name);
  }
  // Counted after the empty names are dropped: {"a", "", "b"} gives a total of 2.
  SetTotalRequestAssetCount(static_cast<int>(m_LoadingQueue.size()));
  m_PrefixPath = std::move(prefixPath);
  m_ResBundleIndicies = std::move(indices);
}

bool DevLoadAssetTask::LoadProcess() {
  if (m_LoadingQueue.empty()) return true;
  const std::string name = m_LoadingQueue.front();
  m_LoadingQueue.pop_front();
  if (name.empty()) {
    Log::LogWarning("Can't Load Empty Asset in ");
    AddtoError("NoName");
    // True once the name just taken was the last one.
    return m_LoadingQueue.empty();
  }
  // Used for the warning text alone; the load itself goes by the bare name.
  const std::string nativePath =
      m_ResBundleIndicies ? m_ResBundleIndicies->GetNativeAssetPath(name, m_PrefixPath)
                          : FileUtil::PathCombine(m_PrefixPath, name);
  platform::Ref<platform::Asset> asset;
  // A refused name leaves the asset null, so it still reaches the error list below and the queue
  // moves on.
  if (IsSafeContentName(name)) {
    asset = platform::Resources::Load(name);
  } else {
    Log::LogError("DevLoadAssetTask: refused the asset name " + name);
  }
  if (!asset) {
    Log::LogWarning("Can't Load Asset in " + nativePath);
    AddtoError(name);
  } else {
    AddAssetToContainer(name, asset.Get());
  }
  return m_LoadingQueue.empty();
}

DevResourceManager::DevResourceManager(std::string projectRoot)
    : m_BundleCache(std::make_shared<BundleCache>()), m_ProjectRoot(std::move(projectRoot)) {}

DevResourceManager::~DevResourceManager() = default;

void DevResourceManager::SetBundlePersist(std::string_view, bool) {}

platform::Ref<platform::Object> DevResourceManager::LoadAssetSync(std::string_view assetName) {
  return GetAssetFromCache(assetName);
}

std::string DevResourceManager::BundleFolder() const { return FileUtil::PathCombine(m_ProjectRoot, "Assets/FernVale"); }

void DevResourceManager::LoadBundles(const std::vector<std::string>* bundleNames, ACTION_SYSOBJECT finishCallback,
                                     ACTION_SYSOBJECT, bool) {
  // A null list returns without the callback, while an empty list still gets it.
  if (bundleNames == nullptr) return;
  const std::string folder = BundleFolder();
  for (const std::string& name : *bundleNames) {
    if (name.empty()) continue;
    if (!IsSafeContentName(name)) {
      Log::LogError("DevResourceManager.LoadBundles: refused the bundle name " + name);
      continue;
    }
    // Takes a reference even when the bundle is already open, so repeated requests for a name add
    // up and need as many releases.
    const BundleProxyPtr proxy = m_BundleCache->CreateProxy(name);
    if (!proxy->Loaded()) proxy->ImmediatelyLoad(folder);
  }
  if (finishCallback) finishCallback(nullptr);
}

void DevResourceManager::LoadAssets(const std::vector<std::string>* objNames, bool, ACTION_SYSOBJECT finishCallback,
                                    ACTION_SYSOBJECT processCallback) {
  if (objNames == nullptr) return;
  auto task = std::make_shared<DevLoadAssetTask>();
  // The handlers are attached before Run, so a task that ends early still reaches them.
  task->PreFinishedEvent.Add(PreFinishHandler());
  if (finishCallback) task->FinishedEvent.Add(std::move(finishCallback));
  if (processCallback) task->ProcessEvent.Add(std::move(processCallback));
  // Without an engine the prefix is plain "Assets/".
  const std::string relative = Engine() != nullptr ? Engine()->RelativePath() : std::string();
  task->Init(*objNames, m_ResBundleIndices, "Assets/" + relative);
  task->Run();
}

}  // namespace fv
