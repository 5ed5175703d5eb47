#pragma once
// `fernvale pack`: turns content folders into what the game ships and downloads.
//
//   fernvale pack bundle <content folder> <out folder> [--name <file name>] [--plain-name]
//   fernvale pack content ...   (a whole content folder with index and version files:
//                                tools/pack_content.h)
//
// `pack bundle` packs every file below the content folder (names starting with "." are skipped) into one
// bundle, each file an asset at its "/"-separated path relative to the folder, typed by
// its extension (platform/assets/asset_types.h, with the shader, material and animation types
// the program registers). Each asset is loaded once as a check, so
// a malformed settings or template file stops the pack with its path and the reason. The
// bundle is written as `<out folder>/<stored name>` and one line is printed, TAB-separated
// like a file index line: file name, content hash, MD5 (32 upper-case hex digits), size.
// The file name defaults to the folder's name in lower case with ".x"; the stored name is
// `StoredFileName` (engine/files/file_names.h: "bin.x" → "bin.<hash>.x"), or the file name itself
// with --plain-name. Packing the same content again gives the same
// bytes.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace fv::tools {

struct PackBundleParams {
  std::filesystem::path contentFolder;
  std::filesystem::path outFolder;
  std::string fileName;         // "" → the folder's name, lower case, + ".x"
  bool hashInFileName = true;   // store as the stored name (hash inserted)
};

struct PackedBundle {
  std::string fileName;         // the name a file index lists ("bin.x")
  std::string storedName;       // the written file, relative to the out folder
  std::string contentHash;
  std::string md5;              // of the written file, 32 upper-case hex digits
  std::uint64_t size = 0;       // of the written file, in bytes
  std::vector<std::string> assetNames;  // sorted
};

// Packs one bundle. False with `error` (nothing written) when the folder cannot be read,
// holds an unsafe or case-clashing path or a malformed asset, or the file cannot be written.
[[nodiscard]] bool PackBundle(const PackBundleParams& params, PackedBundle& out, std::string& error);

// MD5 of bytes as 32 upper-case hex digits.
std::string Md5Hex(std::string_view bytes);

// Runs `fernvale pack <args...>` (args after "pack"); returns the exit code.
int RunPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fv::tools
