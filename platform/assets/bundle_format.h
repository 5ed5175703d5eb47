#pragma once
// The bundle file format (docs/content-format.md): a zip archive holding "manifest.json"
// and one entry per asset. Reading is safe on any input: the whole archive is checked and
// every entry read and verified before anything is handed out, so a bad file fails as a
// whole with one clear error. Any thread (touches no engine object).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fv::platform {

inline constexpr std::string_view kBundleManifestEntry = "manifest.json";
// Asset entries live below this folder of the archive, named after their asset path.
inline constexpr std::string_view kBundleDataFolder = "data/";
inline constexpr int kBundleFormatVersion = 1;

// Caps on what a bundle may make us read or allocate.
struct BundleLimits {
  std::size_t maxFileBytes = std::size_t{1} << 30;      // the archive itself
  std::size_t maxEntryBytes = std::size_t{256} << 20;   // one entry, uncompressed
  std::size_t maxTotalBytes = std::size_t{1} << 30;     // all entries, uncompressed
  std::size_t maxEntries = 100000;
  std::size_t maxManifestBytes = std::size_t{16} << 20;
};

// One asset of a bundle: where it is, what type it has, its bytes.
struct BundleAsset {
  std::string path;  // as packed; unique without regard to case
  std::string type;  // an AssetTypes name
  std::string bytes;
};

// A bundle's decoded content.
struct BundleContent {
  std::string name;         // the bundle's file name as packed ("bin.x"); may be empty
  std::string contentHash;  // see ComputeContentHash
  std::vector<BundleAsset> assets;  // in manifest order (sorted by path when packed)
};

// Decodes a whole bundle archive. Returns false with a one-line `error` (and leaves `out`
// empty) when the bytes are not a zip, the manifest is missing or malformed, an entry is
// missing, unsafe, oversized, truncated or fails its checksum, a size or the content hash
// disagrees with the manifest. Asset types are not checked here (the type table belongs to
// the main thread): `AssetBundle::Open` does that.
[[nodiscard]] bool DecodeBundle(std::string_view bytes, const BundleLimits& limits,
                                BundleContent& out, std::string& error);

// Encodes `content` (assets in any order; they are written sorted by path) as a bundle
// archive. The output depends only on the content: fixed timestamps, sorted entries, so
// packing the same folder twice gives the same bytes. `content.contentHash` is computed.
// Returns false with `error` for unsafe or duplicate paths or a libzip failure.
[[nodiscard]] bool EncodeBundle(BundleContent& content, std::string& archive, std::string& error);

// A stable digest of the assets: SHA-256 over, for each asset in byte order of path, the
// lengths (64-bit little-endian) and bytes of its path, type and content; the first 16
// bytes as 32 lower-case hex digits. Independent of archive layout and timestamps.
std::string ComputeContentHash(const std::vector<BundleAsset>& assets);

}  // namespace fv::platform
