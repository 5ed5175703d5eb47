#pragma once
// The player build's asset loader: the resource manager makes one per `LoadAssets` call.
//
// `Init` looks each requested asset up in the file index and groups the names by the bundle
// that holds them into load units (one per bundle, first requested name first), taking one
// reference on each unit's bundle and on each of its dependencies. Units are queued by
// ascending `LoadOrder`: units whose bundle is loaded come first (order 0), units sharing
// their first dependency and order stand together, units whose only bundle nobody else
// holds come last. The body then walks the queue once per frame: it starts bundle loads
// (waiting one frame when 6 or more are in flight, then starting anyway), and once a unit's
// bundle and every dependency are loaded or failed it loads the unit's assets one after the
// other, each completing on a later frame. A done unit keeps its references for 10 s of game
// time (`CleanLoadUnit` through `DelayToInvoke`), so a follow-up request finds its bundles
// loaded.
//
// Failures go to the error list: a name the index does not know, every name of a unit whose
// bundle failed, and "Load Asset {name} in {path}" for an asset the bundle does not yield. A
// failed dependency does not hold its unit back. Main thread only.

#include <climits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/bundles/bundle_cache.h"
#include "engine/files/file_index.h"
#include "engine/bundles/load_task.h"

namespace fv {

class LoadBundleAssetTaskAsync : public LoadAssetTask {
 public:
  struct LoadUnit {
    BundleProxyPtr MainBundleProxy;                 // one reference; null after clean-up
    std::vector<BundleProxyPtr> BundleProxyDeps;    // one reference each; empty when none
    std::string MainAssetName;                      // the first requested name of the bundle
    std::vector<std::string> AssetNames;            // the further names, in request order
    int SortHash = -1;                              // hash of the first dependency's name
    int LoadOrder = INT_MAX;
  };
  using LoadUnitPtr = std::shared_ptr<LoadUnit>;

  // Seconds a done unit keeps its bundles referenced.
  static constexpr float kUnitCleanDelay = 10.0f;

  LoadBundleAssetTaskAsync() = default;

  // Builds the units. Throws `ArgumentNullException` for a null index or cache. Empty
  // names are skipped and not counted; every other name counts, duplicates included.
  void Init(const std::vector<std::string>& assetNames, ResBundleIndicesPtr bundleIndicies, BundleCachePtr cache,
            std::string relativePath);

  // The queue in load order (for diagnostics and tests).
  const std::list<LoadUnitPtr>& LoadingQueue() const { return m_LoadingQueue; }
  int LoadingSessionCount() const { return static_cast<int>(m_LoadingSession.size()); }

  // Releases the unit's dependency and main references (its bundles unload when nothing
  // else holds them).
  void CleanLoadUnit(LoadUnit& unit);
  static void CleanLoadUnit(BundleCache& cache, LoadUnit& unit);

 protected:
  TaskRoutine CoroutineMethod() override;
  void OnCanceledClean() override;

 private:
  void AddUnitToQueue(const LoadUnitPtr& unit);
  static void ComputerOrderAndHash(LoadUnit& unit);
  void AddLoadSession(const BundleProxyPtr& proxy);
  void ProcessLoadingSession();
  static bool NotStarted(const BundleProxy& proxy) {
    return !proxy.Loaded() && !proxy.Failed() && !proxy.IsLoading();
  }
  // Steps of the body at the cursor's unit.
  bool NeedsSessionWait(const BundleProxy& proxy) const;
  void AdvanceDependency();
  bool AdvanceMainBundle();  // true when the unit is done waiting
  void BeginUnitAssets();
  bool StartAssetRequest();  // false when the bundle gives no request
  void FinishAssetRequest();
  void EndUnit();
  struct AssetRequestDone {
    const LoadBundleAssetTaskAsync* task;
    bool operator()() const { return task->m_CurRequest->isDone(); }
  };

  ResBundleIndicesPtr m_ResBundleIndicies;
  BundleCachePtr m_BundleCache;
  std::list<LoadUnitPtr> m_LoadingQueue;
  std::list<BundleProxyPtr> m_LoadingSession;
  std::string m_RelativeAssetPath;

  // The body's position: the unit at the cursor, its dependency being looked at, and the
  // asset request in flight.
  std::list<LoadUnitPtr>::iterator m_Cursor;
  std::size_t m_DepIndex = 0;
  bool m_Ready = true;
  std::vector<std::string> m_CurNames;
  std::size_t m_CurNameIndex = 0;
  std::string m_CurPath;
  std::shared_ptr<platform::AssetBundleRequest> m_CurRequest;
};

}  // namespace fv
