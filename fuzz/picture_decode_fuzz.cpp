// Downloaded and cached picture bytes: the PNG and JPEG decoders within the caps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/assets/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  // Small side caps keep each run quick while still reaching the size checks.
  const fv::platform::PictureCaps caps{.maxBytes = std::size_t{1} << 20, .maxSide = 512};
  auto picture = fv::platform::DecodePicture(std::string_view(reinterpret_cast<const char*>(data), size), caps, error);
  if (picture && picture->pixels.size() != static_cast<std::size_t>(picture->width) * picture->height) __builtin_trap();
  return 0;
}
