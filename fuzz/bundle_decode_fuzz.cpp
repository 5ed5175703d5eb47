// Bundle archives are outside input (downloaded, or read from writable storage): decoding
// any bytes must fail cleanly or give content whose every path is safe and whose hash holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/assets/asset_path.h"
#include "platform/assets/bundle_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fv::platform::BundleLimits limits;
  limits.maxEntryBytes = std::size_t{4} << 20;
  limits.maxTotalBytes = std::size_t{16} << 20;
  fv::platform::BundleContent content;
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!fv::platform::DecodeBundle(bytes, limits, content, error)) {
    if (error.empty() || !content.assets.empty()) std::abort();
    return 0;
  }
  for (const auto& asset : content.assets) {
    if (!fv::platform::IsSafeAssetPath(asset.path)) std::abort();
  }
  if (fv::platform::ComputeContentHash(content.assets) != content.contentHash) std::abort();
  return 0;
}
