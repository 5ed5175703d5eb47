#pragma once
// Answers the engine's late atlas requests from asset bundles. The hub adds it to the
// engine root long before the resource manager is ready; requests that arrive before the
// manager is handed over (`SetDelegate`) wait in a queue, in arrival order, one per tag
// (a second request for a queued tag is dropped: whichever callback runs binds the atlas
// for every sprite that uses it).
//
// An atlas with tag T lives in the bundle "prefab/spriteatlas/T.x" (lower case) as the asset
// "assets/fernvale/prefab/spriteatlas/T.spriteatlas" (T keeps its case). A bundle that is
// not in the index or fails to load leaves the request unanswered, with no line of the
// loader's own; a bundle without the asset answers null; an asset of another kind is a
// content error (an exception line) and leaves the request unanswered. The development
// manager reads bundles at once and reports no task: the atlas is then taken synchronously
// from the bundle it read (or, without one, from the manager's caches) and the request is
// answered at once, with null when it is missing.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/hub/main_application.h"
#include "platform/assets/asset_bundle.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace fv {

class BaseResourceManager;

class SpriteAtlasLoader : public platform::Component, public ISpriteAtlasLoader {
 public:
  using AtlasCallback = platform::SpriteAtlasManager::AtlasCallback;

  // Stores the manager and serves the queued requests in their order. A null manager
  // changes nothing: the requests stay queued for a real one.
  void SetDelegate(BaseResourceManager* inst) override;
  // The engine's request: loaded at once once a manager is set, else queued.
  void OnAtlasRequested(const std::string& tag, AtlasCallback action);
  // Loads the atlas of one request.
  void OnAtlasRequestedBundle(const std::string& tag, AtlasCallback action);
  // Waits for `request`, then calls `action`.
  static platform::Routine LoadAsset(std::shared_ptr<platform::AssetBundleRequest> request,
                                     std::function<void()> action);

  static std::string BundleNameOf(const std::string& tag);
  static std::string AssetNameOf(const std::string& tag);

  // The development manager's answer: no task, the bundle (if any) already read.
  void AnswerFromCache(const std::string& tag, const std::string& bundleName, const AtlasCallback& action);

  std::size_t pendingCount() const { return m_pendings.size(); }
  BaseResourceManager* resourceManager() const { return m_delegate; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  BaseResourceManager* m_delegate = nullptr;
  std::vector<std::pair<std::string, AtlasCallback>> m_pendings;
  int m_HandlerId = 0;
};

}  // namespace fv
