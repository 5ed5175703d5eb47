/*
 * Finds assets below a root folder by case-insensitive path, decodes them once and hands out
 * shared handles. LoadOfType tries remembered answers first, then searches the disk, and turns to
 * registered built-ins when no file fits. One table holds the root and the caches. Its handles can
 * go null when an asset is destroyed, so a cached entry counts only while its handle is live;
 * otherwise the asset is made again and the entry overwritten.
 */
#include "platform/assets/resources.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_files.h"
#include "platform/assets/asset_path.h"
#include "platform/assets/asset_types.h"
#include "platform/assets/bundle_format.h"
#include "platform/core/console.h"

namespace fv::platform {

namespace {

struct ResourceTable {
  std::filesystem::path root = "Resources";
  std::unordered_map<std::string, Ref<Asset>> loaded;  // key of the file's relative path
  // Answers already given, by key of the asked path and type: a repeated load needs no
  // folder listing.
  std::unordered_map<std::string, Ref<Asset>> answers;
  std::unordered_map<std::string, std::function<std::unique_ptr<Asset>()>> builtIns;  // by path key
  std::unordered_map<std::string, Ref<Asset>> madeBuiltIns;
};

ResourceTable& Table() {
  static ResourceTable table;
  return table;
}

struct FolderItem {
  std::string name;
  bool folder = false;
  bool file = false;
};

// The items of a folder; empty when it cannot be read. Never throws.
std::vector<FolderItem> ListFolder(const std::filesystem::path& folder) {
  std::vector<FolderItem> items;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Separate from ec, so an item whose type cannot be read is listed as neither file nor folder
    // and the walk goes on.
    std::error_code typeEc;
    items.push_back({it->path().filename().string(), it->is_directory(typeEc), it->is_regular_file(typeEc)});
  }
  return items;
}

// The file under the root that `path` names (relative path of the file, "" when none),
// preferring files of `typeName` when it is not empty.
std::string FindFile(std::string_view path, std::string_view typeName) {
  const ResourceTable& table = Table();
  // "Version/AppVersion" splits into folder "Version" and name "AppVersion"; without a slash the
  // root itself is searched.
  const std::size_t slash = path.rfind('/');
  const std::string folderPart(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash));
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);

  // Each folder segment also matches without regard to case.
  std::filesystem::path folder = table.root;
  std::string relativeFolder;
  std::size_t start = 0;
  while (start < folderPart.size()) {
    std::size_t end = folderPart.find('/', start);
    if (end == std::string::npos) end = folderPart.size();
    const std::string_view segment = std::string_view(folderPart).substr(start, end - start);
    std::string match;
    for (const FolderItem& item : ListFolder(folder)) {
      // Where names differ only by case, the smallest in byte order wins whatever the listing
      // order: "Data" beats "data". Only the chosen folder is searched further.
      if (item.folder && AssetPathEquals(item.name, segment) && (match.empty() || item.name < match)) {
        match = item.name;
      }
    }
    if (match.empty()) return {};
    folder /= match;
    // Uses the spelling on disk, not the one asked for.
    relativeFolder += match + "/";
    start = end + 1;
  }

  std::vector<std::string> candidates;
  for (const FolderItem& item : ListFolder(folder)) {
    if (item.file && (AssetPathEquals(item.name, last) || AssetPathEquals(AssetNameForPath(item.name), last))) {
      candidates.push_back(item.name);
    }
  }
  if (candidates.empty()) return {};
  // Directory order is unspecified, so sorting makes the choice repeatable: "a.bytes" is picked
  // over "a.txt" when no type is asked for.
  std::sort(candidates.begin(), candidates.end());
  auto pick = candidates.begin();
  if (!typeName.empty()) {
    const auto typed = std::find_if(candidates.begin(), candidates.end(), [&](const std::string& name) {
      return AssetTypes::ForPath(name).name == typeName;
    });
    // A name match of the wrong type counts as no file, which lets the caller go on to a built-in.
    if (typed == candidates.end()) return {};
    pick = typed;
  }
  return relativeFolder + *pick;
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) {
  ResourceTable& table = Table();
  table.root = std::move(root);
  // Only file-backed caches are dropped; built-ins do not depend on the root and stay.
  table.loaded.clear();
  table.answers.clear();  // handles stay valid; new loads read the new folder
}

const std::filesystem::path& Resources::Root() { return Table().root; }

Ref<Asset> Resources::Load(std::string_view path) { return LoadOfType(path, {}); }

void Resources::AddBuiltIn(std::string path, std::function<std::unique_ptr<Asset>()> make) {
  ResourceTable& table = Table();
  const std::string key = AssetPathKey(path);
  table.builtIns[key] = std::move(make);
  // Forgets the asset made by a replaced maker, so the next load calls the new one.
  table.madeBuiltIns.erase(key);
}

Ref<Asset> Resources::LoadBuiltIn(std::string_view path, std::string_view typeName) {
  ResourceTable& table = Table();
  const std::string key = AssetPathKey(path);
  const auto it = table.builtIns.find(key);
  if (it == table.builtIns.end()) return nullptr;
  // The slot is created null and stays so if the maker fails, so a later load tries again.
  Ref<Asset>& made = table.madeBuiltIns[key];
  if (!made) {
    std::unique_ptr<Asset> asset = it->second();
    if (!asset) return nullptr;
    asset->set_path(std::string(path));
    made = Asset::Adopt(std::move(asset));
  }
  // Checked after making, as the type is known only from the asset; on a mismatch the asset stays
  // cached for a load that fits.
  if (!typeName.empty() && made->TypeName() != typeName) return nullptr;
  return made;
}

Ref<Asset> Resources::LoadOfType(std::string_view path, std::string_view typeName) {
  // Comes before the path is used to reach the disk.
  if (!IsSafeAssetPath(path)) return nullptr;
  ResourceTable& table = Table();
  // The type is part of the key because the same path can pick different files for different
  // types.
  const std::string answerKey = AssetPathKey(path) + '\n' + std::string(typeName);
  if (const auto it = table.answers.find(answerKey); it != table.answers.end() && it->second) {
    return it->second;
  }
  const std::string file = FindFile(path, typeName);
  // Misses and built-ins are not put in answers, so these loads search the disk again and a file
  // added later takes over.
  if (file.empty()) return LoadBuiltIn(path, typeName);
  const std::string key = AssetPathKey(file);
  // "Version/AppVersion" and "Version/AppVersion.bytes" can name one file; keying by the file
  // found makes them share one asset.
  if (const auto it = table.loaded.find(key); it != table.loaded.end() && it->second) {
    table.answers[answerKey] = it->second;
    return it->second;
  }

  std::string bytes;
  std::string error;
  const std::string full = (table.root / file).string();
  std::unique_ptr<Asset> asset;
  if (ReadWholeFile(full, BundleLimits{}.maxEntryBytes, bytes, error)) {
    asset = AssetTypes::Decode(AssetTypes::ForPath(file).name, file, bytes, error);
  }
  // Reached by both read and decode failures. Nothing is cached, so the next load retries and
  // reports again.
  if (!asset) {
    Console::Error("Resources: cannot load \"" + file + "\": " + error);
    return nullptr;
  }
  Ref<Asset> loaded = Asset::Adopt(std::move(asset));
  table.loaded[key] = loaded;
  table.answers[answerKey] = loaded;
  return loaded;
}

// Table entries are left in place; those whose asset was destroyed are refilled by the next load.
std::size_t Resources::UnloadUnusedAssets() { return Asset::DestroyUnheld(); }

}  // namespace fv::platform
