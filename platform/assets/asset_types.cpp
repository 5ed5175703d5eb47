/*
 * Keeps the table that ties an asset type's name to its file extensions and its decoder. The table
 * is one shared deque, filled with the built-in types on first use and changed through Register.
 * ForPath goes from a file path to its type, and Decode goes from a type name and bytes to a
 * finished asset that carries its name and path.
 */
#include "platform/assets/asset_types.h"

#include <algorithm>
#include <deque>

#include "platform/assets/asset_path.h"
#include "platform/assets/scene_asset.h"
#include "platform/assets/scene_object_template.h"
#include "platform/assets/settings_asset.h"
#include "platform/assets/sprite_assets.h"
#include "platform/assets/text_asset.h"
#include "platform/audio/audio_clip.h"
#include "platform/media/video_clip.h"

namespace fv::platform {

namespace {
// The order counts: ForPath takes the first type that claims an extension. TextAsset claims none,
// so it is reached by name or as the fallback.
std::deque<AssetTypeInfo> BuiltInTypes() {
  std::deque<AssetTypeInfo> types;
  types.push_back({std::string(TextAsset::kTypeName), {},
                   [](const std::string& name, std::string_view, std::string_view bytes,
                      std::string&) -> std::unique_ptr<Asset> {
                     // Any bytes make a text asset, so this decoder leaves `error` alone and does
                     // not check the content.
                     return std::make_unique<TextAsset>(name, std::string(bytes));
                   }});
  types.push_back({std::string(SettingsAsset::kTypeName), {".asset"},
                   [](const std::string& name, std::string_view, std::string_view bytes,
                      std::string& error) -> std::unique_ptr<Asset> {
                     return SettingsAsset::Parse(name, bytes, error);
                   }});
  types.push_back({std::string(SceneObjectTemplate::kTypeName), {".prefab"},
                   [](const std::string& name, std::string_view, std::string_view bytes,
                      std::string& error) -> std::unique_ptr<Asset> {
                     return SceneObjectTemplate::Parse(name, bytes, error);
                   }});
  types.push_back({std::string(SceneAsset::kTypeName), {".scene"},
                   [](const std::string& name, std::string_view, std::string_view bytes,
                      std::string& error) -> std::unique_ptr<Asset> {
                     return SceneAsset::Parse(name, bytes, error);
                   }});
  types.push_back({std::string(Texture2D::kTypeName), {".png"},
                   [](const std::string& name, std::string_view, std::string_view bytes,
                      std::string& error) -> std::unique_ptr<Asset> {
                     return Texture2D::FromPng(name, bytes, error);
                   }});
  types.push_back({std::string(Sprite::kTypeName), {".sprite"},
                   [](const std::string& name, std::string_view, std::string_view bytes,
                      std::string& error) -> std::unique_ptr<Asset> {
                     return Sprite::Parse(name, bytes, error);
                   }});
  types.push_back({std::string(SpriteAtlas::kTypeName), {".spriteatlas"},
                   [](const std::string& name, std::string_view, std::string_view bytes,
                      std::string& error) -> std::unique_ptr<Asset> {
                     return SpriteAtlas::Parse(name, bytes, error);
                   }});
  // Sound and video files are their own stored form: the facts the clips carry come from them.
  types.push_back({std::string(AudioClip::kTypeName), {".wav", ".ogg", ".flac"},
                   [](const std::string& name, std::string_view, std::string_view bytes,
                      std::string& error) -> std::unique_ptr<Asset> {
                     return AudioClip::FromBytes(name, bytes, error);
                   }});
  types.push_back({std::string(VideoClip::kTypeName), {".mp4", ".m4v", ".mov", ".webm", ".mkv", ".avi"},
                   [](const std::string& name, std::string_view, std::string_view bytes,
                      std::string& error) -> std::unique_ptr<Asset> {
                     return VideoClip::FromBytes(name, std::string(bytes), error);
                   }});
  return types;
}

// A deque, so that registering a type never moves the ones handed out by Find.
std::deque<AssetTypeInfo>& Types() {
  // Built on the first call, so the built-in types are in place before Register adds or replaces
  // anything.
  static std::deque<AssetTypeInfo> types = BuiltInTypes();
  return types;
}
}  // namespace

void AssetTypes::Register(AssetTypeInfo info) {
  auto& types = Types();
  // ForPath looks for a lower-cased extension, so ".PNG" must be stored as ".png" to be found.
  for (std::string& ext : info.extensions) ext = AssetPathKey(ext);
  for (AssetTypeInfo& existing : types) {
    if (existing.name == info.name) {
      // Assigned in place: the type keeps its position in the search order, and a pointer from an
      // earlier Find now shows the new extensions and decoder.
      existing = std::move(info);
      return;
    }
  }
  types.push_back(std::move(info));
}

const AssetTypeInfo* AssetTypes::Find(std::string_view name) {
  for (const AssetTypeInfo& type : Types()) {
    // Type names match exactly, case included, unlike paths and extensions.
    if (type.name == name) return &type;
  }
  return nullptr;
}

const AssetTypeInfo& AssetTypes::ForPath(std::string_view path) {
  const std::string ext = AssetPathExtension(path);
  if (!ext.empty()) {
    // The first match wins, so a new type that also lists ".png" does not take such files from
    // Texture2D, which stands earlier.
    for (const AssetTypeInfo& type : Types()) {
      if (std::find(type.extensions.begin(), type.extensions.end(), ext) != type.extensions.end()) {
        return type;
      }
    }
  }
  // The result can be dereferenced because TextAsset is built in and Register replaces types but
  // does not remove them.
  return *Find(TextAsset::kTypeName);
}

std::unique_ptr<Asset> AssetTypes::Decode(std::string_view typeName, std::string_view path,
                                          std::string_view bytes, std::string& error) {
  const AssetTypeInfo* type = Find(typeName);
  // A type registered without a decoder is reported like an unknown one, since calling an empty
  // std::function would throw.
  if (!type || !type->decode) {
    error = "unknown asset type \"" + std::string(typeName) + "\"";
    return nullptr;
  }
  std::unique_ptr<Asset> asset = type->decode(AssetNameForPath(path), path, bytes, error);
  // The path is set here for each type, so a decoder only has to build the asset under the name it
  // is given.
  if (asset) asset->set_path(std::string(path));
  return asset;
}

std::string AssetNameForPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  // Only the last extension goes: "a/b.tar.gz" gives "b.tar". A dot in first place starts the
  // name, so ".hidden" stays whole, as in AssetPathExtension.
  if (dot != std::string_view::npos && dot > 0) last = last.substr(0, dot);
  return std::string(last);
}

}  // namespace fv::platform
