#pragma once
// The resource manager's two asset caches, keyed by asset name without regard to ASCII case
// (asset paths compare that way everywhere, see platform/assets/asset_path.h).
//
// `WeakAssetCache` holds weak handles: an entry whose asset was destroyed (or unloaded as
// unused) reads as null and is never handed out. `StrongAssetCache` holds `StrongRef`s, which
// keep their assets alive through `Resources::UnloadUnusedAssets` until removed by name.
// Main thread only.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "engine/containers/string_key_map.h"
#include "platform/assets/asset.h"
#include "platform/assets/asset_path.h"
#include "platform/core/object.h"

namespace fv {

template <class V>
class AssetNameMap {
 public:
  explicit AssetNameMap(std::size_t capacity = 0) { m_Map.reserve(capacity); }

  const V* Find(std::string_view name) const {
    const auto it = m_Map.find(platform::AssetPathKey(name));
    return it == m_Map.end() ? nullptr : &it->second;
  }
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  // Adds or overwrites.
  void Set(std::string_view name, V value) { m_Map.insert_or_assign(platform::AssetPathKey(name), std::move(value)); }
  // False when the name was not there.
  bool Remove(std::string_view name) { return m_Map.erase(platform::AssetPathKey(name)) > 0; }
  void Clear() { m_Map.clear(); }
  std::size_t size() const { return m_Map.size(); }
  bool empty() const { return m_Map.empty(); }

 private:
  StringKeyMap<V> m_Map;  // by AssetPathKey
};

using WeakAssetCache = AssetNameMap<platform::Ref<platform::Object>>;
using StrongAssetCache = AssetNameMap<platform::StrongRef<platform::Asset>>;

}  // namespace fv
