/*
 * Bridges the platform's atlas requests to the resource manager's bundle loading. `Awake`
 * subscribes and `OnDestroy` unsubscribes; in between, a request is either queued or sent to
 * `OnAtlasRequestedBundle`, depending on whether `SetDelegate` has supplied a manager. The bundle
 * callback then takes one of two ways: a finished task leads to a polled asset request on the
 * engine's host component, a null sender to a synchronous lookup. Both ways check the asset's type
 * with `AsAtlas` before the requester's callback runs.
 */
#include "presentation/sprite_atlas_loader.h"

#include <algorithm>
#include <stdexcept>

#include "engine/bundles/base_resource_manager.h"
#include "engine/bundles/bundle_cache.h"
#include "engine/bundles/bundle_proxy.h"
#include "engine/core/engine_system.h"
#include "engine/bundles/load_bundle_task.h"
#include "platform/assets/asset_bundle.h"
#include "platform/assets/asset_path.h"
#include "platform/assets/asset_load_operation.h"
#include "platform/core/console.h"

namespace fv {

namespace {
// Null passes through as null, so a missing asset can still be answered; only an existing asset of
// the wrong type throws.
platform::SpriteAtlas* AsAtlas(platform::Asset* asset) {
  platform::SpriteAtlas* atlas = asset ? asset->As<platform::SpriteAtlas>() : nullptr;
  if (asset && !atlas) {
    throw std::runtime_error("InvalidCastException: the asset '" + asset->path() + "' is a " +
                             std::string(asset->TypeName()) + ", not a sprite atlas");
  }
  return atlas;
}
}  // namespace

// The result is also the key used to find the loaded bundle in the task's list and in the cache,
// so all three must use this same form. Tag "Common" gives "prefab/spriteatlas/common.x".
std::string SpriteAtlasLoader::BundleNameOf(const std::string& tag) {
  return platform::AssetPathKey("prefab/spriteatlas/" + tag + ".x");
}

std::string SpriteAtlasLoader::AssetNameOf(const std::string& tag) {
  return "assets/fernvale/prefab/spriteatlas/" + tag + ".spriteatlas";
}

void SpriteAtlasLoader::Awake() {
  // The handler holds a reference instead of `this`, so a request that arrives once the loader is
  // gone does nothing.
  platform::Ref<SpriteAtlasLoader> self(this);
  m_HandlerId = platform::SpriteAtlasManager::AddAtlasRequested([self](const std::string& tag, AtlasCallback action) {
    if (SpriteAtlasLoader* loader = self.Get()) loader->OnAtlasRequested(tag, std::move(action));
  });
}

void SpriteAtlasLoader::OnDestroy() {
  // Zero stands for "not registered"; resetting the id afterwards makes a second call harmless.
  if (m_HandlerId != 0) platform::SpriteAtlasManager::RemoveAtlasRequested(m_HandlerId);
  m_HandlerId = 0;
}

void SpriteAtlasLoader::SetDelegate(BaseResourceManager* inst) {
  if (!inst) return;
  // Set before the queue is served, because `OnAtlasRequested` would otherwise put each request
  // back into the queue.
  m_delegate = inst;
  // The queue is moved to a local first: a callback may run at once and reach back into the
  // loader, which must not disturb this loop.
  std::vector<std::pair<std::string, AtlasCallback>> pending = std::move(m_pendings);
  m_pendings.clear();
  for (auto& [tag, action] : pending) OnAtlasRequested(tag, std::move(action));
}

void SpriteAtlasLoader::OnAtlasRequested(const std::string& tag, AtlasCallback action) {
  if (m_delegate) {
    OnAtlasRequestedBundle(tag, std::move(action));
    return;
  }
  // Duplicates are dropped only while queued; once a manager is set, each request for a tag goes
  // to the manager.
  const bool queued = std::any_of(m_pendings.begin(), m_pendings.end(), [&](const auto& p) { return p.first == tag; });
  if (!queued) m_pendings.emplace_back(tag, std::move(action));
}

void SpriteAtlasLoader::OnAtlasRequestedBundle(const std::string& tag, AtlasCallback action) {
  if (!m_delegate) return;
  const std::string bundleName = BundleNameOf(tag);
  m_delegate->LoadSingleBundle(
      bundleName,
      [self = platform::Ref<SpriteAtlasLoader>(this), tag, bundleName, action](SysObject* sender) {
        // A null sender and a failed cast mean different things: null takes the synchronous way,
        // while a sender of another type ends the request unanswered. The task branch uses only
        // captured values and static functions, so it completes even if the loader has been
        // destroyed meanwhile.
        auto* task = dynamic_cast<LoadBundleTask*>(sender);
        if (!sender) {
          if (SpriteAtlasLoader* loader = self.Get()) loader->AnswerFromCache(tag, bundleName, action);
          return;
        }
        if (!task) return;
        const BundleProxyPtr* proxy = task->LoadedBundleList().find(bundleName);
        if (!proxy || !*proxy) return;
        std::shared_ptr<platform::AssetBundleRequest> request = (*proxy)->LoadAssetAsync(AssetNameOf(tag));
        const EngineSystem* engine = EngineSystem::Instance();
        platform::Component* host = engine ? engine->Delay() : nullptr;
        if (!request || !host) return;
        // The lambda reads the asset only when the routine calls it, after the request reports
        // done.
        host->StartCoroutine(LoadAsset(request, [request, action] {
          platform::SpriteAtlas* atlas = AsAtlas(request->asset().Get());
          if (action) action(atlas);
        }));
      },
      {}, false);
}


void SpriteAtlasLoader::AnswerFromCache(const std::string& tag, const std::string& bundleName,
                                        const AtlasCallback& action) {
  // The development manager read the bundle (or failed to) before it called back; the atlas
  // is taken from it at once, or from the manager's caches when the bundle is not there.
  if (!m_delegate) return;
  const std::string assetName = AssetNameOf(tag);
  platform::Ref<platform::Asset> asset;
  if (BundleCachePtr cache = m_delegate->GetBundleCache()) {
    if (BundleProxyPtr proxy = cache->Find(bundleName); proxy && proxy->Loaded()) asset = proxy->LoadAsset(assetName);
  }
  // Also reached when the bundle is loaded but does not contain the asset.
  if (!asset) asset = m_delegate->LoadAssetSync(assetName).As<platform::Asset>();
  platform::SpriteAtlas* atlas = nullptr;
  try {
    atlas = AsAtlas(asset.Get());
  } catch (const std::exception& e) {
    // Caught here so that the exception does not travel up into the manager that is calling back.
    // Returning skips the callback, unlike a missing atlas, which is answered with null.
    platform::Console::Exception(e.what());
    return;
  }
  if (action) action(atlas);
}

platform::Routine SpriteAtlasLoader::LoadAsset(std::shared_ptr<platform::AssetBundleRequest> request,
                                               std::function<void()> action) {
  // Bundle asset requests are polled, not engine async operations.
  platform::AssetBundleRequest* pending = request.get();
  co_await platform::WaitUntil([pending] { return pending->isDone(); });
  action();
}

}  // namespace fv
