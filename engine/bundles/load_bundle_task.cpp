/*
 * Loads a set of bundles and keeps them referenced until Clean. Every proxy carries one reference
 * of this task from m_LoadingQueue through m_LoadingSession, if it has to be loaded here, to
 * m_LoadedBundles or the error list. LoadProcess moves them along and returns true when both
 * waiting lists are empty.
 */
#include "engine/bundles/load_bundle_task.h"

#include <algorithm>
#include <utility>

namespace fv {

LoadBundleTask::~LoadBundleTask() = default;

void LoadBundleTask::Init(const std::vector<std::string>& bundleNames, ResBundleIndicesPtr bundleIndices,
                          BundleCachePtr bundleCache) {
  // Runs before the cache is replaced, so references from an earlier Init go back to the cache
  // that gave them.
  Clean();
  m_BundleCache = std::move(bundleCache);
  m_ResBundleIndicies = std::move(bundleIndices);
  if (m_BundleCache) {
    for (const std::string& name : bundleNames) {
      if (BundleProxyPtr proxy = m_BundleCache->CreateProxy(name)) m_LoadingQueue.push_back(std::move(proxy));
    }
  }
  m_TotalRequestBundleCount = static_cast<int>(m_LoadingQueue.size());
}

void LoadBundleTask::Clean() {
  OnCanceledClean();
  if (m_BundleCache) {
    for (auto& entry : m_LoadedBundles) m_BundleCache->ReleaseProxy(entry.second);
  }
  m_LoadedBundles.clear();
}

float LoadBundleTask::Process() const {
  if (m_TotalRequestBundleCount == 0) return 1.0f;
  // With 4 requested and 3 loaded this gives 0.75. A failed bundle goes to the error list and adds
  // nothing here.
  return std::min(1.0f, static_cast<float>(m_LoadedBundles.size()) / static_cast<float>(m_TotalRequestBundleCount));
}

void LoadBundleTask::OnCanceledClean() {
  // Bundles in m_LoadedBundles stay referenced after a cancel; Clean releases them as well.
  if (m_BundleCache) {
    for (const BundleProxyPtr& proxy : m_LoadingQueue) m_BundleCache->ReleaseProxy(proxy);
    for (const BundleProxyPtr& proxy : m_LoadingSession) m_BundleCache->ReleaseProxy(proxy);
  }
  m_LoadingQueue.clear();
  m_LoadingSession.clear();
}

bool LoadBundleTask::LoadProcess() {
  for (auto it = m_LoadingSession.begin(); it != m_LoadingSession.end();) {
    const BundleProxyPtr proxy = *it;
    proxy->TryLoadBundleFromLoader();
    if (proxy->Loaded() || proxy->Failed()) {
      // The copy comes before the release so that the count cannot reach zero in between, which
      // would close the proxy. The same order is kept at each hand-over below.
      AddLoadedBundle(m_BundleCache->CopyProxy(proxy));
      m_BundleCache->ReleaseProxy(proxy);
      it = m_LoadingSession.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_LoadingQueue.begin(); it != m_LoadingQueue.end();) {
    const BundleProxyPtr proxy = *it;
    if (proxy->Loaded() || proxy->Failed()) {
      AddLoadedBundle(m_BundleCache->CopyProxy(proxy));
      m_BundleCache->ReleaseProxy(proxy);
      it = m_LoadingQueue.erase(it);
    } else if (proxy->IsLoading()) {
      proxy->TryLoadBundleFromLoader();  // another holder's request: taken above once it ends
      ++it;
    } else if (static_cast<int>(m_LoadingSession.size()) >= m_MaxLoadingSession) {
      // Ends the step at the first bundle that finds no free slot; those behind it wait for a
      // later call, even if already loaded.
      return false;
    } else {
      AddLoadSession(m_BundleCache->CopyProxy(proxy));
      m_BundleCache->ReleaseProxy(proxy);
      it = m_LoadingQueue.erase(it);
    }
  }
  return m_LoadingQueue.empty() && m_LoadingSession.empty();
}

void LoadBundleTask::AddLoadedBundle(const BundleProxyPtr& proxy) {
  // Takes over the caller's reference: it is either stored in m_LoadedBundles or released here. A
  // name that is already stored goes to the error list like a failed load.
  if (!proxy->Loaded() || m_LoadedBundles.contains(proxy->Name())) {
    AddtoError(proxy->Name());
    m_BundleCache->ReleaseProxy(proxy);
    return;
  }
  m_LoadedBundles.insert_or_assign(proxy->Name(), proxy);
  // Set before OnProcess, so the current name and bundle already describe this proxy when it runs.
  m_CurLoadBundleName = proxy->Name();
  m_CurLoadBundle = proxy;
  OnProcess();
}

void LoadBundleTask::AddLoadSession(const BundleProxyPtr& proxy) {
  std::string hash;
  std::string location;
  // Without an index the location stays empty, which makes the proxy fail at once; the next
  // LoadProcess then takes it out of the session.
  if (m_ResBundleIndicies) location = m_ResBundleIndicies->GetBundleURL(proxy->Name(), hash);
  proxy->CreateLoaderWithGUID(location, hash);
  m_LoadingSession.push_back(proxy);
}

}  // namespace fv
