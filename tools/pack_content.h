#pragma once
// `fernvale pack content`: a whole content folder into what the game ships, and, for a new
// content version, what the update server offers.
//
//   fernvale pack content <content folder> <out folder> --version <x.y.z>
//                         [--platform <name>] [--update-tree <folder>] [--quiet]
//
// The content folder holds one folder per bundle and, optionally, "Resources" (assets built
// into the application) and "content.json" (bundle names and dependencies):
//
//   { "bundles": [ { "name": "bin.x", "folder": "bin" },
//                  { "name": "prefab/ui.x", "folder": "ui", "dependencies": ["bin.x"] } ] }
//
// Without "content.json" every top-level folder other than "Resources" (names starting with
// "." skipped) is one bundle named after the folder in lower case with ".x", without
// dependencies, in byte order of folder name. Written below the out folder (the shipped
// content folder, what the streaming location points at):
//   - each bundle under its stored name ("bin.x" with hash H: "bin.H.x");
//   - "Resources/": a copy of the content's "Resources" folder;
//   - "Version/FileIndex.bytes": the file index (byte-order mark, TAB-separated fields), the
//     "Resources" pseudo-entry first, then the bundles in pack order;
//   - "Version/Version.bytes": the version and "\n".
// With --update-tree, the update server's tree for that version: the remote index
// "{platform}_{version}_{md5}.bytes" (the same bytes as the shipped index; md5 is its MD5,
// 32 upper-case hex digits, the value the update check replies with) and every bundle under
// its stored name below "{platform}_{version}/".
// Every file is written through a temporary file and a rename. A pack that fails writes no
// index or version file (bundles already written stay: they are named by content).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/pack_command.h"

namespace fv::tools {

struct PackContentParams {
  std::filesystem::path contentFolder;
  std::filesystem::path outFolder;
  std::string version;               // "x.y.z"; written normalised ("1.02.3" → "1.2.3")
  std::string platform = "Android";  // the platform name in remote names
  std::filesystem::path updateTree;  // empty: no update-server tree
  // The game's asset root: the index names the assets below it relative to it, which is how
  // the resource manager asks for them (it puts the engine's relative asset path,
  // "Assets/FernVale", before a name). Compared without regard to case; "" names every asset
  // by its full path.
  std::string assetRoot = "assets/fernvale";
  // Called before each bundle is packed (index from 1) and once with done == total at the
  // end; null for none.
  std::function<void(std::size_t done, std::size_t total, const std::string& fileName)> progress;
};

struct PackedContent {
  std::vector<PackedBundle> bundles;        // in index order
  std::vector<std::string> resourceAssets;  // the "Resources" entry's asset names
  std::string version;                      // normalised
  std::string indexMd5;                     // MD5 of "Version/FileIndex.bytes"
  std::filesystem::path remoteIndex;        // written remote index; empty without a tree
  std::filesystem::path remoteFolder;       // "{platform}_{version}" below the tree; empty without
};

// The name the index gives `assetPath`: relative to `assetRoot` when it lies below it.
std::string IndexAssetName(std::string_view assetPath, std::string_view assetRoot);

// Packs the content folder. False with `error` when the content, its manifest, the version
// or platform, or an output path is refused, or a file cannot be written.
[[nodiscard]] bool PackContent(const PackContentParams& params, PackedContent& out,
                               std::string& error);

// `fernvale pack content <args...>` (args after "content"); the exit code: 0 packed,
// 1 refused content or I/O error, 2 usage.
int RunPackContentCommand(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err);

}  // namespace fv::tools
