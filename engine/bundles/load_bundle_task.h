#pragma once
// Loads a set of bundles with at most `MaxLoadingSession` (6) loads in flight and keeps one
// reference to every bundle that loaded, until `Clean` or a release by name.
//
// References (see bundle_cache.h): `Init` takes one per requested bundle for the queue; a
// bundle leaving the queue hands a new reference to the load session or the loaded table
// and releases the queue's; a finished load hands a new one to the loaded table and
// releases the session's. A bundle already loaded (or failed) by another holder goes
// straight to the loaded table (or the error list) without a request; one whose request
// another holder started is advanced, never requested twice.
//
// Progress (`ProcessEvent`) comes once per bundle that loaded; a failed or duplicate bundle
// goes to the error list. Main thread only.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/bundles/bundle_cache.h"
#include "engine/files/file_index.h"
#include "engine/bundles/load_task.h"
#include "engine/containers/ordered_string_map.h"

namespace fv {

class LoadBundleTask : public LoadTask {
 public:
  LoadBundleTask() = default;
  ~LoadBundleTask() override;

  // Releases what an earlier use held, then queues one reference per non-empty name, in
  // order.
  void Init(const std::vector<std::string>& bundleNames, ResBundleIndicesPtr bundleIndices,
            BundleCachePtr bundleCache);
  // Releases every reference the task holds: queue, session and loaded table.
  void Clean();

  // 1 when nothing was requested, else loaded / requested, at most 1.
  float Process() const;
  int CurBundleCount() const { return static_cast<int>(m_LoadedBundles.size()); }
  int TotalRequestBundleCount() const { return m_TotalRequestBundleCount; }
  const OrderedStringMap<BundleProxyPtr>& LoadedBundleList() const { return m_LoadedBundles; }
  const std::string& CurLoadBundleName() const { return m_CurLoadBundleName; }
  const BundleProxyPtr& CurLoadBundle() const { return m_CurLoadBundle; }

 protected:
  void OnCanceledClean() override;
  bool LoadProcess() override;

 private:
  void AddLoadedBundle(const BundleProxyPtr& proxy);
  void AddLoadSession(const BundleProxyPtr& proxy);

  ResBundleIndicesPtr m_ResBundleIndicies;
  BundleCachePtr m_BundleCache;
  std::list<BundleProxyPtr> m_LoadingQueue;
  std::list<BundleProxyPtr> m_LoadingSession;
  OrderedStringMap<BundleProxyPtr> m_LoadedBundles;
  std::string m_CurLoadBundleName;
  BundleProxyPtr m_CurLoadBundle;
  int m_TotalRequestBundleCount = 0;
};

}  // namespace fv
