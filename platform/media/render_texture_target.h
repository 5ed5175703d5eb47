#pragma once
// A render texture as a video player's target: frames come at the texture's size and are
// copied into its RGBA buffer (rows bottom up there, top first in a video frame). A texture
// that is gone takes the video's size and drops the frames.

#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/media/video_target.h"
#include "platform/render/render_texture.h"

namespace fv::platform {

class RenderTextureTarget final : public VideoTarget {
 public:
  explicit RenderTextureTarget(RenderTexture* texture) : m_Texture(texture) {}
  RenderTexture* texture() const { return m_Texture.Get(); }

  bool TargetSize(int& width, int& height) const override;
  void WriteFrame(int width, int height, const std::vector<std::uint8_t>& rgba, std::int64_t frame) override;

 private:
  Ref<RenderTexture> m_Texture;
};

}  // namespace fv::platform
