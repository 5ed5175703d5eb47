/*
 * Counts references on bundle proxies and closes a proxy when its last one is released.
 * `CreateProxy` and `CopyProxy` add a reference that the caller must give back through a release,
 * while `Find` adds none. Pinned proxies are kept out of the closing path.
 */
#include "engine/bundles/bundle_cache.h"

#include <memory>
#include <string>

#include "engine/core/log.h"

namespace fv {

BundleProxyPtr BundleCache::CreateProxy(std::string_view name) {
  if (name.empty()) return nullptr;
  auto it = m_BundleProxyCache.find(name);
  if (it == m_BundleProxyCache.end()) {
    it = m_BundleProxyCache.emplace(std::string(name), std::make_shared<BundleProxy>(std::string(name))).first;
  }
  it->second->IncRefCount();
  return it->second;
}

BundleProxyPtr BundleCache::CopyProxy(const BundleProxyPtr& proxy) {
  if (proxy) proxy->IncRefCount();
  return proxy;
}

// `proxy` must not refer to the table's own slot: the erase destroys that slot, and `Close` is
// still called through the parameter afterwards.
void BundleCache::ReleaseProxy(const BundleProxyPtr& proxy) {
  if (!proxy) return;
  if (proxy->Closed()) {
    Log::LogWarning("Release a closed AssetsBundle: " + proxy->Name());
    return;
  }
  proxy->DecRefCount();
  if (proxy->RefCount() > 0) return;
  if (proxy->Persist()) {
    // The pin's own reference is never taken away: the bundle stays loaded and listed.
    Log::LogError("Close a Persist AssetsBundle: " + proxy->Name());
    proxy->m_RefCount = 1;
    return;
  }
  const auto it = m_BundleProxyCache.find(proxy->Name());
  // The identity check protects a different proxy entered under the same name. Erasing before
  // `Close` means that a lookup made during closing cannot find the dying proxy.
  if (it != m_BundleProxyCache.end() && it->second == proxy) m_BundleProxyCache.erase(it);
  proxy->Close();
}

void BundleCache::ReleaseProxyByName(std::string_view name) {
  if (name.empty()) return;
  const auto it = m_BundleProxyCache.find(name);
  if (it == m_BundleProxyCache.end()) return;
  const BundleProxyPtr proxy = it->second;  // the erase inside must not free it under us
  ReleaseProxy(proxy);
}

bool BundleCache::IsLoaded(std::string_view name) const {
  if (name.empty()) return false;
  const auto it = m_BundleProxyCache.find(name);
  // Being listed is not enough, since a proxy enters the table before its bundle is loaded.
  return it != m_BundleProxyCache.end() && it->second->Loaded();
}

void BundleCache::SetPersist(std::string_view bundleName) {
  const BundleProxyPtr proxy = CreateProxy(bundleName);
  if (!proxy) return;
  proxy->SetPersist();
  // Gives back the reference from `CreateProxy`; the pin's own remains. A count of 2 goes to 3,
  // then 4, and ends at 3.
  proxy->DecRefCount();
}

bool BundleCache::IsShared(const BundleProxyPtr& proxy) { return proxy && proxy->RefCount() > 1; }

// The returned pointer keeps the proxy object alive but not its bundle open: a release elsewhere
// can still close it.
BundleProxyPtr BundleCache::Find(std::string_view name) const {
  const auto it = m_BundleProxyCache.find(name);
  return it == m_BundleProxyCache.end() ? nullptr : it->second;
}

}  // namespace fv
