/*
 * Loads assets out of bundles, with a coroutine that makes repeated passes over a queue of units.
 * Init takes the references and sorts the units; a pass then starts or polls the bundles of each
 * unit and, once they have settled, loads its assets and removes it from the queue. Bundles that
 * this task started also sit in m_LoadingSession under a reference of their own, separate from the
 * unit's. EndUnit and OnCanceledClean are the two ways by which a unit's references go back to the
 * cache.
 */
#include "engine/bundles/load_bundle_asset_task_async.h"

#include <functional>
#include <string_view>
#include <utility>

#include "engine/tasks/delay_to_invoke.h"
#include "engine/files/file_util.h"
#include "engine/core/misuse_errors.h"
#include "engine/containers/ordered_string_map.h"
#include "platform/core/routine.h"

namespace fv {

void LoadBundleAssetTaskAsync::Init(const std::vector<std::string>& assetNames, ResBundleIndicesPtr bundleIndicies,
                                    BundleCachePtr cache, std::string relativePath) {
  if (!bundleIndicies) throw ArgumentNullException("bundleIndicies");
  if (!cache) throw ArgumentNullException("cache");
  m_BundleCache = std::move(cache);
  m_ResBundleIndicies = std::move(bundleIndicies);
  m_RelativeAssetPath = std::move(relativePath);
  OrderedStringMap<LoadUnitPtr> units(64);
  int count = 0;
  for (const std::string& name : assetNames) {
    if (name.empty()) continue;
    ++count;
    const AssetInfoPtr asset = m_ResBundleIndicies->GetAssetInfo(name);
    const BundleFileInfoPtr bundle = asset ? m_ResBundleIndicies->GetBundleFileInfo(asset->VirtualPath()) : nullptr;
    // A name that cannot be placed still counts in the total, so loaded and failed names together
    // account for the whole request.
    if (!bundle || bundle->FileName().empty()) {
      AddtoError(name);
      continue;
    }
    // A further name of the same bundle joins its unit and takes no new reference. With a and b in
    // bundle X and c in bundle Y, there are two units, X with main name a and further name b, and
    // Y with main name c, for a count of 3.
    if (LoadUnitPtr* existing = units.find(bundle->FileName())) {
      (*existing)->AssetNames.push_back(name);
      continue;
    }
    auto unit = std::make_shared<LoadUnit>();
    unit->MainBundleProxy = m_BundleCache->CreateProxy(bundle->FileName());
    unit->MainAssetName = name;
    for (const std::string_view dep : bundle->Dependences()) {
      if (BundleProxyPtr proxy = m_BundleCache->CreateProxy(dep)) {
        unit->BundleProxyDeps.push_back(std::move(proxy));
      } else {
        AddtoError(name);
      }
    }
    units.insert_or_assign(bundle->FileName(), std::move(unit));
  }
  SetTotalRequestAssetCount(count);
  // Every reference is taken before any order is computed, so shared bundles count fully.
  m_LoadingQueue.clear();
  for (auto& entry : units) AddUnitToQueue(entry.second);
}

void LoadBundleAssetTaskAsync::ComputerOrderAndHash(LoadUnit& unit) {
  const BundleProxy& main = *unit.MainBundleProxy;
  // Sums the references of the bundles still to be loaded. An unloaded main bundle with 1
  // reference and one unloaded dependency with 3 give 4; if that dependency is already loaded, the
  // order is 1.
  unit.LoadOrder = main.Loaded() ? 0 : main.RefCount();
  if (!unit.BundleProxyDeps.empty()) {
    // Compared for equality only, so narrowing the hash to int can at worst put unrelated units of
    // equal order side by side.
    unit.SortHash = static_cast<int>(std::hash<std::string_view>{}(unit.BundleProxyDeps.front()->Name()));
    for (const BundleProxyPtr& dep : unit.BundleProxyDeps) {
      if (!dep->Loaded()) unit.LoadOrder += dep->RefCount();
    }
  } else if (main.RefCount() <= 1) {
    unit.LoadOrder = INT_MAX;
  }
}

void LoadBundleAssetTaskAsync::AddUnitToQueue(const LoadUnitPtr& unit) {
  ComputerOrderAndHash(*unit);
  if (unit->LoadOrder != INT_MAX) {
    // Inserts before the first unit that is last-class, has a higher order, or matches in both
    // order and hash. With 2, 4 (hash B) and INT_MAX queued, a new 4 with hash B goes in front of
    // the existing 4, while a 4 with another hash passes it and lands before INT_MAX.
    for (auto it = m_LoadingQueue.begin(); it != m_LoadingQueue.end(); ++it) {
      const LoadUnit& queued = **it;
      if (queued.LoadOrder == INT_MAX || unit->LoadOrder < queued.LoadOrder ||
          (unit->LoadOrder == queued.LoadOrder && unit->SortHash == queued.SortHash)) {
        m_LoadingQueue.insert(it, unit);
        return;
      }
    }
  }
  m_LoadingQueue.push_back(unit);
}

void LoadBundleAssetTaskAsync::AddLoadSession(const BundleProxyPtr& proxy) {
  // This extra reference belongs to the session and is returned by ProcessLoadingSession or
  // OnCanceledClean, independently of the unit's own.
  m_LoadingSession.push_back(m_BundleCache->CopyProxy(proxy));
  std::string hash;
  const std::string location = m_ResBundleIndicies->GetBundleURL(proxy->Name(), hash);
  proxy->CreateLoaderWithGUID(location, hash);
}

void LoadBundleAssetTaskAsync::ProcessLoadingSession() {
  for (auto it = m_LoadingSession.begin(); it != m_LoadingSession.end();) {
    const BundleProxyPtr proxy = *it;
    proxy->TryLoadBundleFromLoader();
    // The state is tested rather than the poll's result, because the load may already have been
    // completed by AdvanceDependency, AdvanceMainBundle or another holder.
    if (proxy->Loaded() || proxy->Failed()) {
      m_BundleCache->ReleaseProxy(proxy);
      it = m_LoadingSession.erase(it);
    } else {
      ++it;
    }
  }
}

// The body keeps its state in members and calls plain functions between waits, so that no
// local object lives across a suspension point.
TaskRoutine LoadBundleAssetTaskAsync::CoroutineMethod() {
  if (m_LoadingQueue.empty()) co_return;
  ProcessLoadingSession();
  m_Cursor = m_LoadingQueue.begin();
  for (;;) {
    while (m_Cursor != m_LoadingQueue.end()) {
      // Readiness is worked out anew for each unit on each pass; one unfinished dependency clears
      // it.
      m_Ready = true;
      m_DepIndex = 0;
      while (m_DepIndex < (*m_Cursor)->BundleProxyDeps.size()) {
        if (NeedsSessionWait(*(*m_Cursor)->BundleProxyDeps[m_DepIndex])) co_await nullptr;
        AdvanceDependency();
      }
      if (NeedsSessionWait(*(*m_Cursor)->MainBundleProxy)) co_await nullptr;
      // A unit that is not ready keeps its place and the cursor moves on, so the bundles of later
      // units can start loading in the same pass.
      if (!AdvanceMainBundle()) {
        ++m_Cursor;
        continue;
      }
      BeginUnitAssets();
      while (m_CurNameIndex < m_CurNames.size()) {
        // The wait condition dereferences m_CurRequest, so it may be awaited only when a request
        // exists. Without one, FinishAssetRequest records the failure at once.
        if (StartAssetRequest()) co_await platform::WaitUntil(AssetRequestDone{this});
        FinishAssetRequest();
      }
      EndUnit();
    }
    if (m_LoadingQueue.empty()) co_return;
    co_await nullptr;
    ProcessLoadingSession();
    m_Cursor = m_LoadingQueue.begin();
  }
}

bool LoadBundleAssetTaskAsync::NeedsSessionWait(const BundleProxy& proxy) const {
  // Only this task's session is counted; a bundle that is loaded, failed or already loading needs
  // no slot and so no wait.
  return NotStarted(proxy) && static_cast<int>(m_LoadingSession.size()) >= m_MaxLoadingSession;
}

void LoadBundleAssetTaskAsync::AdvanceDependency() {
  const BundleProxyPtr dep = (*m_Cursor)->BundleProxyDeps[m_DepIndex++];
  if (dep->Loaded() || dep->Failed()) return;
  if (dep->IsLoading()) {
    if (!dep->TryLoadBundleFromLoader()) m_Ready = false;
    return;
  }
  AddLoadSession(dep);  // also after a wait for the session: the bound is soft
  m_Ready = false;
}

bool LoadBundleAssetTaskAsync::AdvanceMainBundle() {
  const BundleProxyPtr main = (*m_Cursor)->MainBundleProxy;
  // A failed main bundle counts as settled too; BeginUnitAssets then turns it into errors.
  if (main->Loaded() || main->Failed()) return m_Ready;
  if (!main->IsLoading()) {
    // Started even while dependencies are pending, so that they load side by side.
    AddLoadSession(main);
    return false;
  }
  // The poll stands before m_Ready so that it runs even when a dependency is still pending;
  // swapping the operands would skip it.
  return main->TryLoadBundleFromLoader() && m_Ready;
}

void LoadBundleAssetTaskAsync::BeginUnitAssets() {
  const LoadUnit& unit = **m_Cursor;
  m_CurNames.clear();
  m_CurNames.push_back(unit.MainAssetName);
  m_CurNames.insert(m_CurNames.end(), unit.AssetNames.begin(), unit.AssetNames.end());
  m_CurNameIndex = 0;
  if (!unit.MainBundleProxy->Loaded()) {
    for (const std::string& name : m_CurNames) AddtoError(name);
    // With no names left, the asset loop is skipped and the body goes straight to EndUnit.
    m_CurNames.clear();
  }
}

bool LoadBundleAssetTaskAsync::StartAssetRequest() {
  m_CurPath = FileUtil::PathCombine(m_RelativeAssetPath, m_CurNames[m_CurNameIndex]);
  m_CurRequest = (*m_Cursor)->MainBundleProxy->LoadAssetAsync(m_CurPath);
  return m_CurRequest != nullptr;
}

void LoadBundleAssetTaskAsync::FinishAssetRequest() {
  const std::string& name = m_CurNames[m_CurNameIndex++];
  platform::Object* asset = m_CurRequest ? m_CurRequest->asset().Get() : nullptr;
  m_CurRequest.reset();
  if (asset == nullptr) {
    AddtoError(StringExtensions::FormatWith("Load Asset {0} in {1}", name, m_CurPath));
  } else {
    AddAssetToContainer(name, asset);
  }
}

void LoadBundleAssetTaskAsync::EndUnit() {
  // The clean-up outlives the task; it holds the unit and the cache, not the task.
  DelayToInvoke::Instance()->StartWait(
      [unit = *m_Cursor, cache = m_BundleCache] { CleanLoadUnit(*cache, *unit); }, kUnitCleanDelay);
  // The unit was copied into the closure above, before its list node goes. The cursor now stands
  // on the next unit, so the body must not advance it again.
  m_Cursor = m_LoadingQueue.erase(m_Cursor);
}

void LoadBundleAssetTaskAsync::CleanLoadUnit(LoadUnit& unit) { CleanLoadUnit(*m_BundleCache, unit); }

void LoadBundleAssetTaskAsync::CleanLoadUnit(BundleCache& cache, LoadUnit& unit) {
  for (const BundleProxyPtr& dep : unit.BundleProxyDeps) cache.ReleaseProxy(dep);
  unit.BundleProxyDeps.clear();
  cache.ReleaseProxy(unit.MainBundleProxy);
  unit.MainBundleProxy = nullptr;
}

void LoadBundleAssetTaskAsync::OnCanceledClean() {
  // Units that EndUnit has already removed are not touched here; their delayed clean-up returns
  // their references.
  for (const LoadUnitPtr& unit : m_LoadingQueue) CleanLoadUnit(*unit);
  m_LoadingQueue.clear();
  for (const BundleProxyPtr& proxy : m_LoadingSession) m_BundleCache->ReleaseProxy(proxy);
  m_LoadingSession.clear();
}

}  // namespace fv
