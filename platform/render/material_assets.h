#pragma once
// Shaders and materials as content (docs/content-format.md), and the built-in textures.
//
// - "shader" (".shader"): JSON {"name": "FernVale/Glow", "properties": ["_Color", ...],
//   "passCount": 1, "renderQueue": 2000, "supported": true, "LOD": 0}. Loading it registers
//   the shader under its name (replacing one of that name), so `Shader::Find` finds it.
// - "material" (".mat"): JSON {"shader": "<registered name>", "renderQueue": 3000,
//   "floats": {"_Value": 0.5}, "ints": {...}, "colors": {"_Color": [r, g, b, a]},
//   "vectors": {"_Spot": [x, y, z, w]}, "textures": {"_MaskTex": "<texture resource path>"},
//   "keywords": ["GLOW_ON"]}. A shader that is not registered, a texture that is not found
//   or a non-finite number refuses the whole material.
// Built-in resources (`Resources::Load` finds them without a file): the masks
// "Core/Effect/dissolve", "Core/Effect/dream_mask", "Core/Effect/Distort" and
// "Core/Effect/screen_mask" (256 × 256 textures). Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/asset.h"
#include "platform/render/material.h"

namespace fv::platform {

class ShaderAsset final : public Asset {
 public:
  static constexpr std::string_view kTypeName = "shader";
  ShaderAsset(std::string name, std::shared_ptr<Shader> shader) : Asset(std::move(name)), m_Shader(std::move(shader)) {}
  static std::unique_ptr<ShaderAsset> Parse(std::string name, std::string_view json, std::string& error);
  std::string_view TypeName() const override { return kTypeName; }
  const std::shared_ptr<Shader>& shader() const { return m_Shader; }

 private:
  std::shared_ptr<Shader> m_Shader;
};

class MaterialAsset final : public Asset {
 public:
  static constexpr std::string_view kTypeName = "material";
  MaterialAsset(std::string name, std::shared_ptr<Material> material)
      : Asset(std::move(name)), m_Material(std::move(material)) {}
  static std::unique_ptr<MaterialAsset> Parse(std::string name, std::string_view json, std::string& error);
  std::string_view TypeName() const override { return kTypeName; }
  // The shared material every user of this asset gets.
  const std::shared_ptr<Material>& material() const { return m_Material; }

 private:
  std::shared_ptr<Material> m_Material;
};

// Registers "shader" and "material" with `AssetTypes` and the built-in textures with
// `Resources` (`RegisterRenderComponentTypes` calls it).
void RegisterRenderAssetTypes();

}  // namespace fv::platform
