#pragma once
// The table of bundle proxies by file name, and the only place where bundle references are
// taken and released. A proxy is in the table exactly while its count is above zero (or it
// is pinned); the release that brings the count to zero closes it, which unloads its bundle
// without destroying the assets already loaded from it.
//
// Who holds references (each released exactly once by its holder):
//   a pin (`SetPersist`)                      once per pin, never released
//   a text or script cache                    when bound, never released
//   a bundle load task, per requested bundle  until it leaves the task's queue, or cancel/Clean
//   a bundle load task's loaded table         until the task's Clean or ReleaseBundle by name
//   a load in flight (a task's session)       until the load ends or is cancelled
//   the grouped asset loader, per unit        10 s after the unit's assets were loaded
//   a synchronous asset load                  for the duration of the call
//
// Bundle file names compare exactly (they are file names of the index). Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/bundles/bundle_proxy.h"
#include "engine/containers/string_key_map.h"

namespace fv {

class BundleCache {
 public:
  BundleCache() = default;
  BundleCache(const BundleCache&) = delete;
  BundleCache& operator=(const BundleCache&) = delete;

  // The table's proxy for `name` (made and entered when absent) with one more reference;
  // null for an empty name.
  BundleProxyPtr CreateProxy(std::string_view name);
  // The same proxy with one more reference; null stays null.
  BundleProxyPtr CopyProxy(const BundleProxyPtr& proxy);
  // One reference less; at zero the proxy leaves the table and is closed. A pinned proxy
  // keeps its pin's reference ("Close a Persist AssetsBundle: " is written and it stays). A
  // proxy that is already closed only writes a warning. Null does nothing.
  void ReleaseProxy(const BundleProxyPtr& proxy);
  // `ReleaseProxy` of the table's proxy; nothing for an empty or unknown name.
  void ReleaseProxyByName(std::string_view name);
  // The table holds `name` and its bundle is loaded.
  bool IsLoaded(std::string_view name) const;
  // Pins a bundle: net one reference that nobody releases, and the persist flag. An empty
  // name does nothing.
  void SetPersist(std::string_view bundleName);
  // The proxy holds more than one reference.
  static bool IsShared(const BundleProxyPtr& proxy);

  // The table's proxy, without a reference; null when absent.
  BundleProxyPtr Find(std::string_view name) const;
  std::size_t Count() const { return m_BundleProxyCache.size(); }
  // The table itself, for diagnostics and tests.
  const StringKeyMap<BundleProxyPtr>& Proxies() const { return m_BundleProxyCache; }

 private:
  StringKeyMap<BundleProxyPtr> m_BundleProxyCache;
};
// Tasks and their delayed clean-ups share the cache with the resource manager that owns it,
// so a clean-up that outlives a replaced manager still finds its cache.
using BundleCachePtr = std::shared_ptr<BundleCache>;

}  // namespace fv
