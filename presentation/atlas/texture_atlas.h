#pragma once
// Run-time texture atlases: separate textures that the scripts show are copied into shared
// square render textures, so many interface images and scene quads draw from one texture.
//
// The store (`TextureAtlasManager`, one component at a time, living with its scene) owns the
// atlases by name. Agents (sub_texture_agent.h) hold weak handles to an atlas and the atlas
// holds weak handles to its agents: an agent destroyed after the store gives its region back
// into nothing. A region is shared by texture instance id and freed when the last agent that
// shows that texture releases it; its pixels stay until the area is reused, and a reused
// area is first erased by one small blit of a transparent 2 × 2 texture. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "presentation/atlas/greedy_packer.h"

namespace fv::platform {
class Texture;
class Texture2D;
}  // namespace fv::platform

namespace fv::RuntimeTextureAtlas {

class SubTextureAgent;

class TextureAtlas : public std::enable_shared_from_this<TextureAtlas> {
 public:
  static constexpr int kMargin = 2;
  static constexpr int kMaxSide = 2048;
  static constexpr int kPadding = 2;      // the texture's offset inside its packed rectangle
  static constexpr int kPaddingSize = 4;  // what the packed rectangle has beyond the texture
  using SuccessCallback = std::function<void(TextureAtlas* atlas, const RectInt& position)>;

  // The side is the smaller of `size` and 2048 (callers pass a positive size).
  TextureAtlas(int size, platform::RenderTextureFormat format, std::string atlasName);
  ~TextureAtlas();
  TextureAtlas(const TextureAtlas&) = delete;
  TextureAtlas& operator=(const TextureAtlas&) = delete;

  // Places `subTexture` (width × height pixels) for `agent`, or shares the region of a
  // texture already here; `onSuccess` gets the texture's rectangle. A full atlas ends
  // without calling back.
  void NewSubTexture(SubTextureAgent* agent, platform::Texture* subTexture, int width, int height,
                     const SuccessCallback& onSuccess);
  void ReleaseSubTexture(SubTextureAgent* agent);
  // The referrer key of the agent (its texture's instance id), or -1.
  platform::InstanceId GetId(SubTextureAgent* agent) const;
  // Destroys the render texture.
  void Destroy();
  // The transparent 2 × 2 texture every atlas erases with (made on first use).
  static platform::Texture2D* GetClearTexture();

  platform::RenderTexture* RT() const { return m_RT.Get(); }
  const std::string& atlasName() const { return m_AtlasName; }
  int size() const { return m_Side; }
  bool inited() const { return m_Inited; }
  IBinaryPacker& packer() { return *m_Packer; }
  // Agents showing the texture of `id` (dead handles included until they release).
  std::size_t ReferrerCount(platform::InstanceId id) const;

 private:
  int m_Side;
  std::unique_ptr<IBinaryPacker> m_Packer;
  bool m_Inited = false;
  std::string m_AtlasName;
  std::map<platform::InstanceId, std::vector<platform::Ref<SubTextureAgent>>> m_Referrers;
  platform::Ref<platform::RenderTexture> m_RT;
};

// The store of atlases by name.
class TextureAtlasManager : public platform::Component {
 public:
  // The kept store; else one found in the loaded scenes; else one added to the object
  // "TextureAtlasManager" (made when missing).
  static TextureAtlasManager* Instance();
  // The kept store without making one (tests, the agents' release).
  static TextureAtlasManager* Existing();

  // The atlas of that name, made with `maxAtlasSize` when missing (an existing atlas keeps
  // its size). A size of 0 or less is refused with a warning: null.
  std::shared_ptr<TextureAtlas> GetAtlas(const std::string& name, int maxAtlasSize);
  void NewSubTexture(SubTextureAgent* agent, platform::Texture* texture, int width, int height,
                     const std::string& atlasName, int maxAtlasSize, const TextureAtlas::SuccessCallback& onSuccess);

  platform::RenderTextureFormat textureFormat = platform::RenderTextureFormat::Default;
  std::size_t atlasCount() const { return m_Atlases.size(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::map<std::string, std::shared_ptr<TextureAtlas>, std::less<>> m_Atlases;
};

class TextureUtil {
 public:
  static constexpr std::string_view kShaderName = "Hidden/RuntimeTextureAtlas/DrawTexture";
  // Draws `source` stretched over `position` of `target` through the draw shader; nothing
  // when either is missing, the target has no area or the shader is not there.
  static void DrawTexture(platform::Texture* source, platform::RenderTexture* target, const RectInt& position);
  // The unit-square-to-clip matrix of `position` in a W × H target, before the platform's
  // render-into-texture adjustment.
  static platform::Matrix4x4 RectMatrix(const RectInt& position, int W, int H);
  // Forgets the material (tests that register the shader after a miss need not: a miss is
  // retried every time).
  static void ResetMaterial();
};

}  // namespace fv::RuntimeTextureAtlas
