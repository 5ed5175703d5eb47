#pragma once
// Built-in resources: the assets shipped inside the app, loaded by path from the resources
// folder (the root is set by the runtime; tests point it at a temporary folder).
//
// A resource path is relative, "/"-separated and names a file without its extension:
// "Version/AppVersion" finds "Version/AppVersion.bytes" (or .txt, or any extension);
// "QNSDKCommonSettings" finds "QNSDKCommonSettings.asset". A path naming the file with its
// extension finds it too. Matching ignores ASCII case; when several files fit, the one
// whose type the caller asked for wins, then the first in byte order of name. The type of
// a file comes from its extension (AssetTypes). Loading the same resource twice gives the
// same live asset. Main thread only.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/asset.h"
#include "platform/assets/settings_asset.h"
#include "platform/assets/text_asset.h"

namespace fv::platform {

class Resources {
 public:
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& Root();

  // The resource at `path`, or null when there is none (an unsafe path is none too).
  // A file that is not a valid asset of its type writes a console error and gives null.
  static Ref<Asset> Load(std::string_view path);
  // The resource at `path` of type `T`, or null when there is no such `T`.
  template <class T>
  static Ref<T> Load(std::string_view path) {
    Asset* asset = LoadOfType(path, T::kTypeName).Get();
    return Ref<T>(asset ? asset->As<T>() : nullptr);
  }
  static Ref<TextAsset> LoadText(std::string_view path) { return Load<TextAsset>(path); }
  static Ref<SettingsAsset> LoadSettings(std::string_view path) { return Load<SettingsAsset>(path); }

  // A resource the app carries without a file (built-in textures): `Load` of `path` finds
  // it when no file under the root does, made by `make` on first load and kept like a
  // loaded file. Adds or replaces.
  static void AddBuiltIn(std::string path, std::function<std::unique_ptr<Asset>()> make);

  // Destroys a loaded asset now (it is loaded afresh next time).
  static void UnloadAsset(Asset* asset) { Object::DestroyImmediate(asset); }
  // Destroys every live asset that no `StrongRef` holds, whether it came from a bundle,
  // from here, or was made at run time; returns how many were destroyed.
  static std::size_t UnloadUnusedAssets();

 private:
  static Ref<Asset> LoadOfType(std::string_view path, std::string_view typeName);
  static Ref<Asset> LoadBuiltIn(std::string_view path, std::string_view typeName);
};

}  // namespace fv::platform
