#pragma once
// Pictures for the cache's tests: PNG and JPEG bytes of a plain colour, and damaged forms.

#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/sprite_assets.h"

namespace fv::services::test {

inline std::string Png(int width, int height, platform::Color32 colour) {
  platform::Texture2D texture("png", width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) texture.SetPixel(x, y, colour);
  }
  const std::vector<unsigned char> png = texture.EncodeToPNG();
  return std::string(png.begin(), png.end());
}

// A PNG whose header (with a valid checksum) claims `width` × `height`.
inline std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::string png = Png(1, 1, {1, 2, 3, 255});
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
  };
  put(16, width);
  put(20, height);
  // The IHDR checksum covers the chunk type and data: bytes 12 to 28.
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  put(29, static_cast<std::uint32_t>(crc));
  return png;
}

inline std::string Jpeg(int width, int height, unsigned char grey) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width), grey);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&info);
  free(out);
  return bytes;
}

}  // namespace fv::services::test
