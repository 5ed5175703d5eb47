/*
 * Packs one folder into one bundle file and runs the `pack` command line. `PackBundle` goes
 * through fixed stages: choose the name, collect the files, decode each as a check, encode, and
 * write last, so an earlier failure leaves no bundle behind. Collecting, checking, atomic writing
 * and `Md5Hex` are separate functions, and the first three also serve the content packer. Failures
 * come back as false with a text in `error`, which `RunPackCommand` prints with exit code 1;
 * mistakes in the arguments give 2.
 */
#include "tools/pack_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <system_error>

#include <openssl/evp.h>

#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "platform/animation/animator_controller.h"
#include "platform/assets/asset_files.h"
#include "platform/assets/asset_path.h"
#include "platform/assets/asset_types.h"
#include "platform/assets/bundle_format.h"
#include "platform/io/file_io.h"
#include "platform/render/material_assets.h"
#include "tools/command_help.h"
#include "tools/pack_content.h"
#include "tools/pack_files.h"

namespace fv::tools {

namespace {

using platform::BundleAsset;
using platform::BundleContent;

std::string LowerAscii(std::string text) { return platform::AssetPathKey(text); }

// A file is typed by the table the program decodes with, so the packer registers the asset
// types the program adds at start-up; one left out packs as plain text and never loads as itself.
void RegisterProgramAssetTypes() {
  // A static initialiser runs once per process, so repeated calls for many bundles register the
  // types a single time.
  static const bool registered = [] {
    platform::RegisterRenderAssetTypes();
    platform::RegisterAnimationAssetTypes();
    return true;
  }();
  (void)registered;
}

}  // namespace

// Appends to `assets` in whatever order the file system lists the files; a caller that needs a
// fixed order has to sort. On false, `assets` may already hold some files.
bool CollectAssets(const std::filesystem::path& folder, std::vector<BundleAsset>& assets,
                   std::string& error) {
  RegisterProgramAssetTypes();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "not a folder: " + folder.string();
    return false;
  }
  const platform::BundleLimits limits;
  // If the folder cannot be opened, the iterator equals `end`, the loop is skipped, and the check
  // of `ec` after it reports the reason.
  std::filesystem::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    if (leaf.starts_with('.')) {
      // Skipping the entry alone is not enough: files inside a folder such as ".git" have ordinary
      // names and would still be visited.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    // The path is taken relative to the packed folder with "/" on every platform:
    // content/ui/icons/a.png, packed from content/ui, becomes "icons/a.png".
    const std::string path = it->path().lexically_relative(folder).generic_string();
    if (!platform::IsSafeAssetPath(path)) {
      error = "unsafe asset path \"" + path + "\"";
      return false;
    }
    BundleAsset asset{path, platform::AssetTypes::ForPath(path).name, {}};
    if (!platform::ReadWholeFile(it->path().string(), limits.maxEntryBytes, asset.bytes, error)) {
      return false;
    }
    assets.push_back(std::move(asset));
  }
  if (ec) {
    error = "reading " + folder.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Decodes each asset only to see whether it loads and discards the result. The types must be
// registered by then, which `CollectAssets` does before it assigns them. Stops at the first bad
// asset.
bool CheckAssets(const std::vector<BundleAsset>& assets, std::string& error) {
  for (const BundleAsset& asset : assets) {
    std::string why;
    if (!platform::AssetTypes::Decode(asset.type, asset.path, asset.bytes, why)) {
      error = "\"" + asset.path + "\" is not a valid " + asset.type + " asset: " + why;
      return false;
    }
  }
  return true;
}

// Adds the target path to the reason; `error` is left alone on success.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
  const platform::AtomicWriteResult written = platform::WriteFileAtomically(target.string(), bytes);
  if (!written) error = "cannot write " + target.string() + ": " + written.error;
  return written.ok;
}

std::string Md5Hex(std::string_view bytes) {
  // Sized for the largest digest the library has; `size` then tells how many bytes were filled, 16
  // for MD5.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: the byte 0x3f becomes "3F".
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0xf]);
  }
  return hex;
}

bool PackBundle(const PackBundleParams& params, PackedBundle& out, std::string& error) {
  // Cleared first, so a failed call leaves no values from an earlier bundle.
  out = {};
  BundleContent content;
  content.name = params.fileName;
  if (content.name.empty()) {
    const std::filesystem::path folder = params.contentFolder.lexically_normal();
    // A trailing separator leaves the last path element empty, so the parent is used:
    // "Content/Bin/" yields "Bin" and then "bin.x".
    std::string leaf = (folder.has_filename() ? folder : folder.parent_path()).filename().string();
    content.name = LowerAscii(leaf) + ".x";
  }
  // The name becomes part of the output path below, whether it was given or derived.
  if (!platform::IsSafeAssetPath(content.name)) {
    error = "unsafe bundle file name \"" + content.name + "\"";
    return false;
  }
  if (!CollectAssets(params.contentFolder, content.assets, error)) return false;
  if (!CheckAssets(content.assets, error)) return false;
  std::string archive;
  if (!platform::EncodeBundle(content, archive, error)) return false;

  // The content hash is read only after encoding, since nothing earlier in this function sets it.
  out.fileName = content.name;
  out.contentHash = content.contentHash;
  out.storedName = params.hashInFileName ? StoredFileName(content.name, content.contentHash) : content.name;
  // Taken over the encoded archive, so it describes the file on disk, as does the size.
  out.md5 = Md5Hex(archive);
  out.size = archive.size();
  for (const BundleAsset& asset : content.assets) out.assetNames.push_back(asset.path);
  return WriteFileAtomically(params.outFolder / out.storedName, archive, error);
}

int RunPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  static constexpr const char* kUsage =
      "usage: fernvale pack bundle <content folder> <out folder> [--name <file name>] [--plain-name]\n"
      "       fernvale pack content <content folder> <out folder> --version <x.y.z> [--platform <name>]\n"
      "                             [--asset-root <path>] [--update-tree <folder>] [--quiet]\n";
  // Passed on before the help check, so that `pack content --help` prints the usage of that
  // command.
  if (!args.empty() && args[0] == "content") {
    return RunPackContentCommand(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  }
  if (AsksForHelp(args)) return PrintHelp(kUsage, out);
  if (args.empty() || args[0] != "bundle") {
    err << kUsage;
    return 2;
  }
  PackBundleParams params;
  std::vector<std::string> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // A "--name" at the very end has no value, fails this test and is reported below as an unknown
    // option.
    if (args[i] == "--name" && i + 1 < args.size()) {
      params.fileName = args[++i];
    } else if (args[i] == "--plain-name") {
      params.hashInFileName = false;
    } else if (args[i].starts_with("--")) {
      err << "fernvale pack: unknown option " << args[i] << "\n" << kUsage;
      return 2;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) {
    err << kUsage;
    return 2;
  }
  params.contentFolder = positional[0];
  params.outFolder = positional[1];
  PackedBundle packed;
  std::string error;
  if (!PackBundle(params, packed, error)) {
    err << "fernvale pack: " << error << "\n";
    return 1;
  }
  // Written to `out` only after success, so a script reading it never sees a line for a failed
  // pack.
  out << packed.fileName << '\t' << packed.contentHash << '\t' << packed.md5 << '\t' << packed.size << '\n';
  return 0;
}

}  // namespace fv::tools
