#pragma once
// File collection and writing shared by the pack commands. Internal to tools/.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/bundle_format.h"

namespace fv::tools {

// Every regular file below `folder` as an asset at its "/"-separated relative path, typed
// by extension the way the program types it (shaders, materials and animation files
// included), with its bytes. Names starting with "." are skipped with their folders.
// False with `error` for a missing folder, an unsafe path or a read error.
[[nodiscard]] bool CollectAssets(const std::filesystem::path& folder, std::vector<platform::BundleAsset>& assets,
                                 std::string& error);

// Loads each asset once, so that a malformed file fails the pack, not the game.
[[nodiscard]] bool CheckAssets(const std::vector<platform::BundleAsset>& assets, std::string& error);

// Writes `bytes` to `target` (folders made) through a temporary file, a flush to the device
// and a rename, so a reader never sees half a file.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                       std::string& error);

}  // namespace fv::tools
