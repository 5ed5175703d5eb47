#pragma once
// The asset types the engine can load, by the type name that bundle manifests write.
//
// Each type says which file extensions the packer gives it and how to build the asset
// from an entry's bytes. Built in: "text" (any file), "settings" (".asset"), "template"
// (".prefab"), "scene" (".scene"), "texture" (".png"), "sprite" (".sprite"), "spriteatlas"
// (".spriteatlas"), "audioclip" (".wav", ".ogg", ".flac"), "videoclip" (".mp4", ".m4v", ".mov",
// ".webm", ".mkv", ".avi"); the later types (controllers, materials) register themselves here. A file whose extension no type claims is a text asset. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"

namespace fv::platform {

// Builds an asset named `name` from the bytes stored at `path`; on failure returns null
// and sets `error` (the caller adds the path).
using AssetDecoder = std::function<std::unique_ptr<Asset>(
    const std::string& name, std::string_view path, std::string_view bytes, std::string& error)>;

struct AssetTypeInfo {
  std::string name;                     // as manifests write it: "text", "settings", ...
  std::vector<std::string> extensions;  // lower case, with the dot: ".asset"
  AssetDecoder decode;
};

class AssetTypes {
 public:
  // Adds a type, or replaces the one of the same name.
  static void Register(AssetTypeInfo info);
  // The type of that name, or null.
  static const AssetTypeInfo* Find(std::string_view name);
  // The type the packer gives a file at `path`: by extension, else "text".
  static const AssetTypeInfo& ForPath(std::string_view path);

  // Builds the asset of `typeName` from `bytes`, named after the last segment of `path`
  // without its extension and remembering `path`. Null with `error` set when the type is
  // unknown or the bytes are not a valid asset of it.
  static std::unique_ptr<Asset> Decode(std::string_view typeName, std::string_view path,
                                       std::string_view bytes, std::string& error);
};

// The asset name for a path: its last segment without the extension ("ui/Main.bytes" → "Main").
std::string AssetNameForPath(std::string_view path);

}  // namespace fv::platform
