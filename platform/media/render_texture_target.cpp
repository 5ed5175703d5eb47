#include "platform/media/render_texture_target.h"

#include <algorithm>
#include <cstddef>

namespace fv::platform {

bool RenderTextureTarget::TargetSize(int& width, int& height) const {
  const RenderTexture* t = m_Texture.Get();
  if (!t) return false;
  width = t->width();
  height = t->height();
  return true;
}

void RenderTextureTarget::WriteFrame(int width, int height, const std::vector<std::uint8_t>& rgba,
                                     std::int64_t frame) {
  (void)frame;
  RenderTexture* t = m_Texture.Get();
  // A frame of another size (the texture changed between the size query and now) is dropped
  // rather than cut or stretched.
  if (!t || width != t->width() || height != t->height() || width <= 0 || height <= 0) return;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  if (rgba.size() < row * static_cast<std::size_t>(height)) return;
  std::vector<std::uint8_t>& out = t->WritablePixels();
  for (int y = 0; y < height; ++y) {
    const auto from = rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
    std::copy(from, from + static_cast<std::ptrdiff_t>(row),
              out.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)));
  }
}

}  // namespace fv::platform
