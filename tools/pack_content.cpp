/*
 * Turns a content folder into a shippable one: a bundle for each listed folder, loose resource
 * files, a file index and a version file, plus an optional update tree. The bundle list comes from
 * the manifest if there is one and otherwise from the top-level folders; both go through
 * `CheckSpecs` before anything is written. `PackContent` then copies the resources, packs the
 * bundles one by one and builds the index from their hashes and sizes. Bundles are written before
 * the indexes that name them. `RunPackContentCommand` wraps this in a command line, with progress
 * on the error stream and results on the output stream.
 */
#include "tools/pack_content.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <system_error>

#include "engine/files/file_index.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/files/version.h"
#include "platform/assets/asset_files.h"
#include "platform/assets/asset_path.h"
#include "platform/assets/bundle_format.h"
#include "tools/command_help.h"
#include "tools/pack_files.h"

namespace fv::tools {

namespace {

namespace fs = std::filesystem;

constexpr const char* kManifestName = "content.json";
constexpr const char* kResourcesFolder = "Resources";

// One bundle to pack, as read from the manifest or derived from a folder name.
struct BundleSpec {
  std::string name;
  std::string folder;  // relative to the content folder
  std::vector<std::string> dependencies;
};

std::string FirstSegment(std::string_view name) {
  // Without a "/" the search gives `npos` and the whole name is returned: "ui/icons.x" gives "ui",
  // "bin.x" stays "bin.x".
  return std::string(name.substr(0, name.find('/')));
}

// Tested before the conversion to a vector of strings, which would throw on another type. An empty
// array passes.
bool IsStringArray(const nlohmann::json& value) {
  return value.is_array() &&
         std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_string(); });
}

// Checks the shape of the manifest only; duplicate names, missing folders and unknown dependencies
// are left to `CheckSpecs`. Bundles keep the order of the file.
bool ReadManifest(const fs::path& file, std::vector<BundleSpec>& specs, std::string& error) {
  std::string text;
  // The limit is 16 × 1,048,576 = 16,777,216 bytes.
  if (!platform::ReadWholeFile(file.string(), 16u << 20, text, error)) return false;
  // With exceptions switched off, malformed text gives a discarded value, which is tested below.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  const std::string where = std::string(kManifestName) + ": ";
  if (doc.is_discarded() || !doc.is_object()) {
    error = where + "not a JSON object";
    return false;
  }
  for (const auto& [key, value] : doc.items()) {
    if (key != "bundles") {
      // Unknown fields are errors, so a misspelt one is reported instead of silently having no
      // effect.
      error = where + "unknown field \"" + key + "\"";
      return false;
    }
  }
  const auto bundles = doc.find("bundles");
  if (bundles == doc.end() || !bundles->is_array()) {
    error = where + "\"bundles\" must be an array";
    return false;
  }
  for (const nlohmann::json& item : *bundles) {
    if (!item.is_object()) {
      error = where + "each bundle must be an object";
      return false;
    }
    BundleSpec spec;
    for (const auto& [key, value] : item.items()) {
      if (key == "name" && value.is_string()) {
        spec.name = value.get<std::string>();
      } else if (key == "folder" && value.is_string()) {
        spec.folder = value.get<std::string>();
      } else if (key == "dependencies" && IsStringArray(value)) {
        spec.dependencies = value.get<std::vector<std::string>>();
      } else {
        // Reached for a known field with a value of the wrong type as well, for example a number
        // as "name".
        error = where + "bad or unknown bundle field \"" + key + "\"";
        return false;
      }
    }
    if (spec.name.empty() || spec.folder.empty()) {
      error = where + "each bundle needs a \"name\" and a \"folder\"";
      return false;
    }
    specs.push_back(std::move(spec));
  }
  return true;
}

// Every top-level folder but "Resources", in byte order: a bundle each.
bool ConventionalBundles(const fs::path& content, std::vector<BundleSpec>& specs,
                         std::string& error) {
  std::error_code ec;
  std::vector<std::string> folders;
  for (fs::directory_iterator it(content, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    // Loose files at the top level are passed over too: only folders become bundles.
    if (leaf.starts_with('.') || leaf == kResourcesFolder || !it->is_directory(ec)) continue;
    folders.push_back(leaf);
  }
  if (ec) {
    error = "reading " + content.string() + ": " + ec.message();
    return false;
  }
  // The file system lists folders in no fixed order; sorting gives the same index, and so the same
  // index MD5, for the same content.
  std::sort(folders.begin(), folders.end());
  for (const std::string& folder : folders) {
    // "Ui" becomes "ui.x" and has no dependencies. Two folders that differ only in case get the
    // same name here, and `CheckSpecs` refuses them.
    specs.push_back({platform::AssetPathKey(folder) + ".x", folder, {}});
  }
  return true;
}

// Names become paths in the shipped folder and on the update server, and a reader refuses
// what is unsafe, so the packer refuses it first.
bool CheckSpecs(const fs::path& content, const std::vector<BundleSpec>& specs, std::string& error) {
  std::set<std::string> keys;
  std::set<std::string> names;
  // All names are gathered first, so a bundle may depend on one listed after it.
  for (const BundleSpec& spec : specs) names.insert(spec.name);
  for (const BundleSpec& spec : specs) {
    // The out folder has its own "Resources" and "Version" folders, and a bundle must not land in
    // them. Only the first segment counts: "Version/a.x" is refused, "version.x" is not.
    const std::string first = platform::AssetPathKey(FirstSegment(spec.name));
    if (!IsSafeContentName(spec.name) || first == "resources" || first == "version") {
      error = "unsafe or reserved bundle file name \"" + spec.name + "\"";
      return false;
    }
    // Names are compared by key, because on a file system that ignores case the second bundle
    // would overwrite the first.
    if (!keys.insert(platform::AssetPathKey(spec.name)).second) {
      error = "two bundles named \"" + spec.name + "\" (names must differ ignoring case)";
      return false;
    }
    std::error_code ec;
    if (!IsSafeContentName(spec.folder) || !fs::is_directory(content / spec.folder, ec)) {
      error =
          "bundle \"" + spec.name + "\": \"" + spec.folder + "\" is not a folder of the content";
      return false;
    }
    for (const std::string& dependency : spec.dependencies) {
      // Dependencies are matched exactly, including case, since the index stores them as they are
      // written here.
      if (dependency == spec.name || names.count(dependency) == 0) {
        error = "bundle \"" + spec.name + "\": dependency \"" + dependency +
                "\" is not another bundle of the pack";
        return false;
      }
    }
  }
  return true;
}

// True when `inner` is `outer` or below it (after resolving what exists of both).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  // The weak form is needed because the out folder may not exist yet; the part that does exist
  // still has its links resolved.
  const fs::path a = fs::weakly_canonical(fs::absolute(inner, ec), ec);
  const fs::path b = fs::weakly_canonical(fs::absolute(outer, ec), ec);
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing separator
    // Whole path elements are compared, so /work/content2 does not count as being inside
    // /work/content.
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// Copies the "Resources" files one by one instead of bundling them, after the same decoding check
// that bundles get. The whole folder is checked before the first file is written.
bool CopyResources(const fs::path& content, const fs::path& outFolder,
                   std::vector<std::string>& names, std::string& error) {
  const fs::path folder = content / kResourcesFolder;
  std::error_code ec;
  // The folder is optional: without it `names` stays empty and the pack goes on.
  if (!fs::is_directory(folder, ec)) return true;
  std::vector<platform::BundleAsset> assets;
  if (!CollectAssets(folder, assets, error) || !CheckAssets(assets, error)) return false;
  // Collected in no fixed order; sorted here so that the index text stays the same from run to
  // run.
  std::sort(assets.begin(), assets.end(),
            [](const auto& a, const auto& b) { return a.path < b.path; });
  for (const platform::BundleAsset& asset : assets) {
    if (!WriteFileAtomically(outFolder / kResourcesFolder / asset.path, asset.bytes, error))
      return false;
    names.push_back(asset.path);
  }
  return true;
}

// Holds the whole file in memory, up to the bundle size limit, so the copy can be written
// atomically.
bool CopyFile(const fs::path& from, const fs::path& to, std::string& error) {
  std::string bytes;
  const platform::BundleLimits limits;
  if (!platform::ReadWholeFile(from.string(), limits.maxFileBytes, bytes, error)) return false;
  return WriteFileAtomically(to, bytes, error);
}

}  // namespace

// Strips the root from an asset path, ignoring case in the comparison but keeping the case of what
// remains. With root "Assets/Game/", "assets/game/ui/a.png" becomes "ui/a.png".
std::string IndexAssetName(std::string_view assetPath, std::string_view assetRoot) {
  while (!assetRoot.empty() && assetRoot.back() == '/') assetRoot.remove_suffix(1);
  // The length test comes first, so the character after the root can be read and the result is
  // never empty. That character must be "/": "Assets/GameX/a" is returned unchanged for root
  // "Assets/Game".
  if (assetRoot.empty() || assetPath.size() <= assetRoot.size() + 1 || assetPath[assetRoot.size()] != '/' ||
      platform::AssetPathKey(assetPath.substr(0, assetRoot.size())) != platform::AssetPathKey(assetRoot)) {
    return std::string(assetPath);
  }
  return std::string(assetPath.substr(assetRoot.size() + 1));
}

bool PackContent(const PackContentParams& params, PackedContent& out, std::string& error) {
  // Cleared first; after a failure `out` may hold the parts finished until then.
  out = {};
  int major = 0;
  int mid = 0;
  int min = 0;
  if (!Version::IsVersion(params.version, major, mid, min)) {
    error = "\"" + params.version + "\" is not a version (three numbers joined by \".\")";
    return false;
  }
  // Rebuilt from the three numbers, so the version file, the remote folder and the remote index
  // all use the same text.
  out.version = Version::ToString(major, mid, min);
  // The platform is one segment of remote names.
  if (!IsSafeContentName(params.platform) || params.platform.find('/') != std::string::npos) {
    error = "unsafe platform name \"" + params.platform + "\"";
    return false;
  }
  std::error_code ec;
  if (!fs::is_directory(params.contentFolder, ec)) {
    error = "not a folder: " + params.contentFolder.string();
    return false;
  }
  // Output inside the content would be packed as content next time.
  if (IsWithin(params.outFolder, params.contentFolder) ||
      (!params.updateTree.empty() && IsWithin(params.updateTree, params.contentFolder))) {
    error = "the out folder and the update tree must lie outside the content folder";
    return false;
  }

  std::vector<BundleSpec> specs;
  const fs::path manifest = params.contentFolder / kManifestName;
  // A manifest that exists but is malformed fails the pack; it does not fall back to the folder
  // names.
  const bool ok = fs::exists(manifest, ec)
                      ? ReadManifest(manifest, specs, error)
                      : ConventionalBundles(params.contentFolder, specs, error);
  if (!ok || !CheckSpecs(params.contentFolder, specs, error)) return false;

  if (!CopyResources(params.contentFolder, params.outFolder, out.resourceAssets, error))
    return false;

  FileIndices indices;
  // The loose resources are the first index entry. It is there even when no resource exists, and
  // it gets no hash, MD5 or size.
  auto resources = std::make_shared<BundleFileInfo>(kResourcesFolder);
  for (const std::string& name : out.resourceAssets) resources->AssetNames().Add(name);
  indices.FileList().push_back(resources);

  for (std::size_t i = 0; i < specs.size(); ++i) {
    const BundleSpec& spec = specs[i];
    // Called before the bundle is packed, so the name shown is the one being worked on, counted
    // from 1.
    if (params.progress) params.progress(i + 1, specs.size(), spec.name);
    PackedBundle packed;
    if (!PackBundle({.contentFolder = params.contentFolder / spec.folder,
                     .outFolder = params.outFolder,
                     .fileName = spec.name,
                     .hashInFileName = true},
                    packed, error)) {
      // `PackBundle` does not know which bundle of the pack it handles, so the name is put in
      // front of its message.
      error = "bundle \"" + spec.name + "\": " + error;
      return false;
    }
    auto entry = std::make_shared<BundleFileInfo>(packed.fileName);
    entry->SetContentHash(packed.contentHash);
    entry->SetFileMd5(packed.md5);
    entry->SetSize(static_cast<std::int64_t>(packed.size));
    for (const std::string& asset : packed.assetNames)
      entry->AssetNames().Add(IndexAssetName(asset, params.assetRoot));
    for (const std::string& dependency : spec.dependencies) entry->Dependences().Add(dependency);
    indices.FileList().push_back(std::move(entry));
    // Moved last, because the index entry above is filled from `packed`.
    out.bundles.push_back(std::move(packed));
  }

  const std::string indexText = indices.ToText();
  // Taken over the same text that is written to both index files, so the MD5 in the remote name
  // matches the content of either.
  out.indexMd5 = FileUtil::StringMD5(indexText);

  if (!params.updateTree.empty()) {
    // Platform "android" and version 1.4.20 give the folder "android_1.4.20" and the index
    // "android_1.4.20_<md5>.bytes", the form `ParseIndexName` in the development server takes
    // apart.
    const std::string base = params.platform + "_" + out.version;
    out.remoteFolder = params.updateTree / base;
    for (const PackedBundle& bundle : out.bundles) {
      // Copies the files just written under their stored names, so both folders hold identical
      // bytes.
      if (!CopyFile(params.outFolder / bundle.storedName, out.remoteFolder / bundle.storedName,
                    error))
        return false;
    }
    out.remoteIndex = params.updateTree / (base + "_" + out.indexMd5 + ".bytes");
    // Written after the bundle copies: the development server finds a version by its index, so a
    // copy that fails leaves no new index offering it.
    if (!WriteFileAtomically(out.remoteIndex, indexText, error)) return false;
  }

  // The index and version last, so that a failed pack never names bundles it did not write.
  if (!WriteFileAtomically(params.outFolder / "Version/FileIndex.bytes", indexText, error))
    return false;
  if (!WriteFileAtomically(params.outFolder / "Version/Version.bytes", out.version + "\n", error))
    return false;
  // An empty name marks the end. It cannot be mistaken for a bundle, since those always have a
  // name.
  if (params.progress) params.progress(specs.size(), specs.size(), "");
  return true;
}

int RunPackContentCommand(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  static constexpr const char* kUsage =
      "usage: fernvale pack content <content folder> <out folder> --version <x.y.z> [--platform "
      "<name>]\n"
      "                             [--asset-root <path>] [--update-tree <folder>] [--quiet]\n";
  if (AsksForHelp(args)) return PrintHelp(kUsage, out);
  PackContentParams params;
  bool quiet = false;
  bool haveVersion = false;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option that needs a value but comes last fails its own test and ends in the "--" branch
    // below, with exit code 2.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--version" && hasValue) {
      params.version = args[++i];
      haveVersion = true;
    } else if (arg == "--platform" && hasValue) {
      params.platform = args[++i];
    } else if (arg == "--asset-root" && hasValue) {
      params.assetRoot = args[++i];
    } else if (arg == "--update-tree" && hasValue) {
      params.updateTree = args[++i];
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg.starts_with("--")) {
      err << "fernvale pack: unknown option or missing value " << arg << "\n" << kUsage;
      return 2;
    } else {
      positional.push_back(arg);
    }
  }
  // The version has no default and must be given, unlike the other options.
  if (positional.size() != 2 || !haveVersion) {
    err << kUsage;
    return 2;
  }
  params.contentFolder = positional[0];
  params.outFolder = positional[1];
  if (!quiet) {
    // Progress goes to `err`, so it does not mix with the lines scripts read from `out`. The
    // captured reference stays valid because the callback is used only during the call below.
    params.progress = [&err](std::size_t done, std::size_t total, const std::string& name) {
      if (name.empty()) {
        err << "pack: " << total << " bundles packed\n";
      } else {
        err << "pack: [" << done << "/" << total << "] " << name << "\n";
      }
      // Flushed after each line, so progress shows up at once even if the stream is buffered.
      err.flush();
    };
  }
  PackedContent packed;
  std::string error;
  if (!PackContent(params, packed, error)) {
    err << "fernvale pack: " << error << "\n";
    return 1;
  }
  // One fact a line, TAB-separated, for scripts (the update server needs version and md5).
  out << "version\t" << packed.version << "\n";
  // The last number counts index entries: the bundles plus the one for "Resources", so 3 bundles
  // give 4.
  out << "index\t" << (params.outFolder / "Version/FileIndex.bytes").generic_string() << "\t"
      << packed.indexMd5 << "\t" << packed.bundles.size() + 1 << "\n";
  // Set only when an update tree was asked for, so these two lines are missing otherwise.
  if (!packed.remoteIndex.empty()) {
    out << "remote-index\t" << packed.remoteIndex.generic_string() << "\n";
    out << "remote-folder\t" << packed.remoteFolder.generic_string() << "\n";
  }
  return 0;
}

}  // namespace fv::tools
