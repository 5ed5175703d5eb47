#pragma once
// Decoding of downloaded and cached pictures (PNG with libpng, JPEG with libjpeg) into RGBA
// pixels, within caps: the body's size, and each side's length, checked from the header
// before any pixel buffer is made. Safe from any thread (no engine objects are touched), so
// a decode can run on the thread pool and the texture be made on the main thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"

namespace fv::platform {

struct PictureCaps {
  std::size_t maxBytes = std::size_t{8} << 20;  // 8 MiB
  int maxSide = 4096;
};

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;  // width × height, row by row from the bottom (texture rows)
};

// The picture in `bytes` (told by its signature), or nothing with `error` set: too large,
// a header claiming more than the caps or a zero size, an unknown format, or a damaged file.
std::optional<DecodedPicture> DecodePicture(std::string_view bytes, const PictureCaps& caps, std::string& error);

}  // namespace fv::platform
