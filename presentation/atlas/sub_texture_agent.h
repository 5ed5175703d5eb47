#pragma once
// Agents: the per-object half of the run-time atlases. An agent packs a texture into a named
// atlas for the component on its object and switches that component between the texture
// itself (while packing, or when the atlas is full) and its atlas region. Destroying an agent
// gives its region back; an agent that outlives the store has nothing to give back.

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "presentation/atlas/greedy_packer.h"

namespace fv::platform {
class Renderer;
class Texture;
}  // namespace fv::platform

namespace fv::RuntimeTextureAtlas {

class TextureAtlas;

struct Vector2Int {
  int x = 0;
  int y = 0;
  bool operator==(const Vector2Int&) const = default;
};

class SubTextureAgent : public platform::Component {
 public:
  // The atlas it shows from, or null (also once the store is gone).
  TextureAtlas* textureAtlas() const { return m_Atlas.lock().get(); }
  platform::Texture* texture() const { return m_Texture.Get(); }
  // Its texture's rectangle inside the atlas, in atlas pixels.
  const RectInt& position() const { return m_Position; }

  // A null texture destroys the agent. Otherwise the component shows the texture itself,
  // any region held is given back, and the texture is packed into `atlasName`.
  void PackTexture(platform::Texture* texture, const std::string& atlasName, int maxAtlasSize);

  virtual Vector2Int GetSize() = 0;

 protected:
  virtual void BeforePackTexture(platform::Texture* texture) { (void)texture; }
  virtual void AfterPackTexture(platform::Texture* texture) { (void)texture; }
  void OnDestroy() override;

 private:
  friend class TextureAtlas;
  void Release();
  std::weak_ptr<TextureAtlas> m_Atlas;
  platform::Ref<platform::Texture> m_Texture;
  RectInt m_Position;
};

// For an interface raw image on the same object.
class RawImageAgent final : public SubTextureAgent {
 public:
  // The raw image's rectangle size times the local scale, truncated; (0, 0) without one.
  Vector2Int GetSize() override;

 protected:
  void BeforePackTexture(platform::Texture* texture) override;
  void AfterPackTexture(platform::Texture* texture) override;
};

// For a mesh renderer on the same object: a quad at 100 pixels per world unit.
class MeshRendererAgent final : public SubTextureAgent {
 public:
  static constexpr const char* kShaderName = "Sprites/Default";

  // Never implemented: a mesh renderer has no interface size. Throws.
  Vector2Int GetSize() override;

  void InitRender();
  void ReCreateMesh();
  void SetTexture(platform::Texture* tex);
  void SetUvRect(platform::Texture* atlas, const platform::Vector2& texelSize, const platform::Rect& rect);
  static platform::Vector2 GetTextureSize(const platform::Texture* texture);

  const platform::Vector2& texelSize() const { return m_TexelSize; }
  const platform::Rect& uvRect() const { return m_UvRect; }
  platform::Renderer* render() const;

 protected:
  void BeforePackTexture(platform::Texture* texture) override;
  void AfterPackTexture(platform::Texture* texture) override;

 private:
  platform::Vector2 m_TexelSize;
  platform::Rect m_UvRect{0, 0, 1, 1};
  platform::Ref<platform::Renderer> m_Render;
};

}  // namespace fv::RuntimeTextureAtlas
