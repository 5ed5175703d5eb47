#pragma once
// The base of every picture the renderer could sample: a size in pixels and a name. Nothing
// is decoded; `Texture2D` (platform/assets/sprite_assets.h) is the loaded kind, and raw
// interface images (`RawImage`) take any texture.

#include <string>

#include "platform/assets/asset.h"

namespace fv::platform {

class Texture : public Asset {
 public:
  int width() const { return m_Width; }
  int height() const { return m_Height; }

 protected:
  Texture(std::string name, int width, int height) : Asset(std::move(name)), m_Width(width), m_Height(height) {}

 private:
  int m_Width;
  int m_Height;
};

}  // namespace fv::platform
