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

void Asset::DestroyImmediate(Asset* asset) {
  if (!asset) return;
  auto& table = Table();
  auto it = table.find(asset);
  if (it == table.end()) return;
  // Out of the table before the destructor runs, so a destructor that destroys other
  // assets never sees this one half gone.
  std::unique_ptr<Asset> owned = std::move(it->second);
  table.erase(it);
  owned.reset();
}

std::size_t Asset::LiveCount() { return Table().size(); }

std::size_t Asset::DestroyUnheld() {
  std::vector<Asset*> unheld;
  for (const auto& [key, asset] : Table()) {
    if (asset->m_HoldCount <= 0) unheld.push_back(asset.get());
  }
  for (Asset* asset : unheld) DestroyImmediate(asset);
  return unheld.size();
}

}  // namespace fv::platform
