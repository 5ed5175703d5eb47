/*
 * Keeps a texture's pixels in one flat Color32 array and converts them to and from compressed
 * picture bytes. The array can be empty while the texture has a size; reading and PNG writing
 * handle that case without filling it, and the first SetPixel inside the bounds allocates it.
 * LoadImage decodes first and hands the result to SetPicture, which sets the size and the pixels
 * together.
 */
#include <png.h>

#include <cstddef>

#include "platform/assets/picture_codec.h"
#include "platform/assets/sprite_assets.h"

static_assert(sizeof(fv::platform::Color32) == 4, "PNG rows are packed RGBA bytes");

namespace fv::platform {

void Texture2D::SetPixel(int x, int y, const Color& color) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  if (m_Pixels.empty()) m_Pixels.resize(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()));
  // Rows lie one after another: in a texture 4 wide, (1, 2) is index 2 * 4 + 1 = 9.
  m_Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)] = color;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (m_Pixels.empty() || x < 0 || y < 0 || x >= width() || y >= height()) return Color(0, 0, 0, 0);
  return m_Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)];
}

std::vector<unsigned char> Texture2D::EncodeToPNG() const {
  const int w = width();
  const int h = height();
  if (w <= 0 || h <= 0) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  std::vector<Color32> pixels = m_Pixels;
  if (pixels.empty()) pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // A negative row stride hands libpng the bottom-up rows top row first.
  const png_int_32 stride = -static_cast<png_int_32>(w) * 4;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size it needs; the second call writes into a buffer
  // of that size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr)) return {};
  std::vector<unsigned char> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), stride, nullptr)) return {};
  out.resize(size);
  return out;
}

bool Texture2D::LoadImage(std::string_view bytes, std::string* error) {
  std::string why;
  // A failed decode returns before SetPicture, so the texture keeps its old size and pixels.
  std::optional<DecodedPicture> picture = DecodePicture(bytes, PictureCaps{}, why);
  if (!picture) {
    if (error) *error = std::move(why);
    return false;
  }
  SetPicture(picture->width, picture->height, std::move(picture->pixels));
  return true;
}

void Texture2D::SetPicture(int width, int height, std::vector<Color32> pixels) {
  SetSize(width, height);
  m_Pixels = std::move(pixels);
  // A count that does not fit the size would break the index arithmetic, so 15 pixels for a 4 by 4
  // texture leave the array empty, which GetPixel reads as (0, 0, 0, 0).
  if (m_Pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) m_Pixels.clear();
}

}  // namespace fv::platform
