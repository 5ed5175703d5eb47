#pragma once
// Where a video player puts the frames it shows. The player keeps its own `VideoFrameBuffer`
// at the video's size (what tests and tools read); a target handed to it gets every frame
// too, at the size the target asks for. A render texture becomes a target through a small
// adapter that reports its size and copies the pixels in (the render layer owns textures;
// nothing here depends on it). Main thread only.

#include <array>
#include <cstdint>
#include <vector>

namespace fv::platform {

class VideoTarget {
 public:
  virtual ~VideoTarget() = default;
  // The size the target wants its frames at; false takes the video's own size.
  virtual bool TargetSize(int& width, int& height) const {
    (void)width;
    (void)height;
    return false;
  }
  // One frame: `width` × `height` RGBA pixels, rows top first, 4 × width bytes a row.
  virtual void WriteFrame(int width, int height, const std::vector<std::uint8_t>& rgba, std::int64_t frame) = 0;
};

// Plain RGBA pixels of the last frame written.
class VideoFrameBuffer final : public VideoTarget {
 public:
  VideoFrameBuffer() = default;
  // A buffer that asks for frames at this size (both above 0), or the video's size.
  VideoFrameBuffer(int width, int height) : m_WantWidth(width), m_WantHeight(height) {}

  bool TargetSize(int& width, int& height) const override {
    if (m_WantWidth <= 0 || m_WantHeight <= 0) return false;
    width = m_WantWidth;
    height = m_WantHeight;
    return true;
  }
  void WriteFrame(int width, int height, const std::vector<std::uint8_t>& rgba, std::int64_t frame) override {
    m_Width = width;
    m_Height = height;
    m_Pixels = rgba;
    m_Frame = frame;
  }

  int width() const { return m_Width; }
  int height() const { return m_Height; }
  const std::vector<std::uint8_t>& pixels() const { return m_Pixels; }
  // The video frame the pixels show (-1: none yet).
  std::int64_t frame() const { return m_Frame; }
  // RGBA of one pixel (0, 0 is the top left); zeros outside the picture.
  std::array<std::uint8_t, 4> GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {0, 0, 0, 0};
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * 4;
    return {m_Pixels[at], m_Pixels[at + 1], m_Pixels[at + 2], m_Pixels[at + 3]};
  }

 private:
  int m_WantWidth = 0;
  int m_WantHeight = 0;
  int m_Width = 0;
  int m_Height = 0;
  std::vector<std::uint8_t> m_Pixels;
  std::int64_t m_Frame = -1;
};

}  // namespace fv::platform
