#pragma once
// The base of every picture the renderer could sample: a size in pixels, a name and the
// sampling settings. Nothing is decoded; `Texture2D` (platform/assets/sprite_assets.h) is the
// loaded kind, `RenderTexture` (render_texture.h) the kind cameras and blits write, and raw
// interface images (`RawImage`) take any texture.

#include <string>

#include "platform/assets/asset.h"

namespace fv::platform {

// The renderer's numbering.
enum class FilterMode : int { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture : public Asset {
 public:
  int width() const { return m_Width; }
  int height() const { return m_Height; }
  FilterMode filterMode() const { return m_Filter; }
  void set_filterMode(FilterMode mode) { m_Filter = mode; }
  TextureWrapMode wrapMode() const { return m_Wrap; }
  void set_wrapMode(TextureWrapMode mode) { m_Wrap = mode; }
  int anisoLevel() const { return m_Aniso; }
  void set_anisoLevel(int level) { m_Aniso = level; }

 protected:
  Texture(std::string name, int width, int height) : Asset(std::move(name)), m_Width(width), m_Height(height) {}
  void SetSize(int width, int height) {
    m_Width = width;
    m_Height = height;
  }

 private:
  int m_Width;
  int m_Height;
  FilterMode m_Filter = FilterMode::Bilinear;
  TextureWrapMode m_Wrap = TextureWrapMode::Repeat;
  int m_Aniso = 1;
};

}  // namespace fv::platform
