#include "platform/assets/asset.h"

#include <unordered_map>
#include <vector>

namespace fv::platform {

namespace {
// Owner of every live asset, keyed by address. Main thread only.
std::unordered_map<const Asset*, std::unique_ptr<Asset>>& Table() {
  static std::unordered_map<const Asset*, std::unique_ptr<Asset>> table;
  return table;
}
}  // namespace

Asset::Asset(std::string name) : Object(std::move(name)) {}

Asset::~Asset() = default;

Asset* Asset::Adopt(std::unique_ptr<Asset> asset) {
  Asset* raw = asset.get();
  if (raw) Table().emplace(raw, std::move(asset));
  return raw;
}

void Asset::DestroyNow() {
  MarkDestroyed();
  auto& table = Table();
  const auto it = table.find(this);
  if (it == table.end()) return;  // not adopted: its owner frees it
  // Out of the table before the destructor runs, so a destructor that destroys other
  // assets never sees this one half gone.
  std::unique_ptr<Asset> owned = std::move(it->second);
  table.erase(it);
  owned.reset();  // deletes this object: nothing below may touch members
}

std::size_t Asset::LiveCount() { return Table().size(); }

std::size_t Asset::DestroyUnheld() {
  // Handles, not pointers: destroying one asset may take others with it.
  std::vector<Ref<Asset>> unheld;
  for (const auto& [key, asset] : Table()) {
    if (asset->m_HoldCount <= 0 && !HasFlag(asset->hideFlags(), HideFlags::DontUnloadUnusedAsset)) {
      unheld.emplace_back(asset.get());
    }
  }
  std::size_t destroyed = 0;
  for (const Ref<Asset>& asset : unheld) {
    if (!asset) continue;
    DestroyImmediate(asset.Get());
    ++destroyed;
  }
  return destroyed;
}

}  // namespace fv::platform
