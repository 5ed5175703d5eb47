/*
 * Copies separate textures into shared render textures and tracks which agents show each copy.
 * TextureAtlasManager finds or makes the atlas for a name, TextureAtlas asks its packer for a
 * rectangle or reuses one already filled, and TextureUtil does the drawing on the GPU. The result
 * goes back through a success callback, and a later release by the agent frees the rectangle once
 * nobody else shows that texture. The clear texture, the draw material and the handle to the
 * current store are function-local statics, shared by all atlases.
 */
#include "presentation/atlas/texture_atlas.h"

#include <algorithm>
#include <utility>

#include "platform/assets/sprite_assets.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/render/graphics.h"
#include "presentation/atlas/sub_texture_agent.h"

namespace fv::RuntimeTextureAtlas {

using platform::Console;
using platform::InstanceId;
using platform::Ref;

namespace {
// The statics in these accessors are built on first call, so their use does not depend on
// initialization order between source files.
Ref<platform::Texture2D>& ClearTexture() {
  static Ref<platform::Texture2D> texture;
  return texture;
}
std::shared_ptr<platform::Material>& DrawMaterial() {
  static std::shared_ptr<platform::Material> material;
  return material;
}
Ref<TextureAtlasManager>& KeptStore() {
  static Ref<TextureAtlasManager> store;
  return store;
}
}  // namespace

// ---- TextureAtlas ------------------------------------------------------------------------------

TextureAtlas::TextureAtlas(int size, platform::RenderTextureFormat format, std::string atlasName)
    : m_Side(std::min(size, kMaxSide)), m_AtlasName(std::move(atlasName)) {
  // Every format this platform knows is a render-texture format; `Make` resolves the defaults.
  platform::RenderTexture* rt = platform::RenderTexture::Make(m_Side, m_Side, 0, format);
  if (rt) {
    rt->set_filterMode(platform::FilterMode::Bilinear);
    rt->set_useMipMap(false);
    rt->set_wrapMode(platform::TextureWrapMode::Clamp);
    rt->set_name("RuntimeTextureAtlas_" + m_AtlasName);
  }
  m_RT = rt;
  // The packer gets the clamped side, so its area matches the texture: a requested 4096 gives both
  // a side of 2048.
  m_Packer = std::make_unique<GreedyPacker>(m_Side, m_Side, kMargin);
}

// Does not destroy the render texture; Destroy() must run for that, as the manager's OnDestroy
// does before it drops its atlases.
TextureAtlas::~TextureAtlas() = default;

platform::Texture2D* TextureAtlas::GetClearTexture() {
  Ref<platform::Texture2D>& texture = ClearTexture();
  if (!texture) {
    auto made = std::make_unique<platform::Texture2D>("RuntimeTextureAtlas_Clear", 2, 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) made->SetPixel(x, y, platform::Color(0, 0, 0, 0));
    }
    // Only a static handle refers to this texture, so the flag is needed to keep an unload of
    // unused assets from removing it.
    made->set_hideFlags(platform::HideFlags::DontUnloadUnusedAsset);
    texture = platform::Asset::Adopt(std::move(made));
  }
  return texture.Get();
}

void TextureAtlas::NewSubTexture(SubTextureAgent* agent, platform::Texture* subTexture, int width, int height,
                                 const SuccessCallback& onSuccess) {
  if (!agent || !subTexture) {
    Console::Warning("NewSubTexture参数错误!");
    return;
  }
  platform::RenderTexture* rt = m_RT.Get();
  // The first request wipes the whole target once. The previously active render texture is put
  // back, or later drawing elsewhere would land in the atlas.
  if (!m_Inited) {
    platform::RenderTexture* previous = platform::RenderTexture::active();
    platform::RenderTexture::set_active(rt);
    platform::GL::Clear(true, true, platform::Color(0, 0, 0, 0));
    platform::RenderTexture::set_active(previous);
    m_Inited = true;
  }
  const InstanceId key = subTexture->GetInstanceID();
  auto found = m_Referrers.find(key);
  if (found != m_Referrers.end()) {
    auto& list = found->second;
    // The atlas stores no rectangles itself, so the position is read from a referrer that is still
    // alive. On this path `width` and `height` are ignored and nothing is drawn.
    auto first = std::find_if(list.begin(), list.end(), [](const Ref<SubTextureAgent>& a) { return a.Get(); });
    // An entry whose list was emptied by releases stays in the map; it fails this test and its
    // texture is packed and drawn again below.
    if (first != list.end()) {
      const RectInt position = (*first)->position();
      if (onSuccess) onSuccess(this, position);
      list.emplace_back(agent);
      return;
    }
  } else {
    found = m_Referrers.emplace(key, std::vector<Ref<SubTextureAgent>>{}).first;
  }
  const RectInt packed = m_Packer->Insert(width, height);
  if (packed.x < 0) return;  // full: the agent keeps showing the texture itself
  // The whole packed rectangle is erased, border included: a reused area still holds old pixels,
  // and bilinear filtering would blend them into the edges.
  TextureUtil::DrawTexture(GetClearTexture(), rt, packed);
  // Insets the texture by the padding on each side: a packed (2, 2, 104, 54) gives (4, 4, 100,
  // 50).
  const RectInt position{packed.x + kPadding, packed.y + kPadding, packed.width - kPaddingSize,
                         packed.height - kPaddingSize};
  TextureUtil::DrawTexture(subTexture, rt, position);
  if (onSuccess) onSuccess(this, position);
  found->second.emplace_back(agent);
}

// The texture's id is the quick answer. When the agent's texture handle reads null, the lists are
// searched for the agent itself, so it can still be released.
InstanceId TextureAtlas::GetId(SubTextureAgent* agent) const {
  if (!agent) return -1;
  if (platform::Texture* t = agent->texture()) return t->GetInstanceID();
  for (const auto& [key, list] : m_Referrers) {
    for (const Ref<SubTextureAgent>& a : list) {
      if (a.Get() == agent) return key;
    }
  }
  return -1;
}

void TextureAtlas::ReleaseSubTexture(SubTextureAgent* agent) {
  if (!agent) {
    Console::Error("ReleaseSubTexture参数错误! SubTextureAgent不存在!!");
    return;
  }
  const InstanceId key = GetId(agent);
  if (key == -1) {
    Console::Error("ReleaseSubTexture错误! 获取id失败!!");
    return;
  }
  auto found = m_Referrers.find(key);
  if (found == m_Referrers.end()) {
    Console::Error("ReleaseSubTexture错误! key已经被移除!!");
    return;
  }
  auto& list = found->second;
  auto it = std::find_if(list.begin(), list.end(), [agent](const Ref<SubTextureAgent>& a) { return a.Get() == agent; });
  if (it != list.end()) list.erase(it);
  // Handles of agents destroyed without releasing (none should be) do not hold the region.
  std::erase_if(list, [](const Ref<SubTextureAgent>& a) { return !a.Get(); });
  // Agents sharing a texture were given the same rectangle, so the last one to leave can free it
  // with its own position. With two agents, the first release leaves one referrer and the second
  // frees the area.
  if (list.empty()) m_Packer->Remove(agent->position());
  agent->m_Atlas.reset();
}

std::size_t TextureAtlas::ReferrerCount(InstanceId id) const {
  auto found = m_Referrers.find(id);
  return found == m_Referrers.end() ? 0 : found->second.size();
}

void TextureAtlas::Destroy() {
  if (platform::RenderTexture* rt = m_RT.Get()) platform::Object::DestroyImmediate(rt);
  m_RT = nullptr;
}

// ---- TextureAtlasManager -----------------------------------------------------------------------

TextureAtlasManager* TextureAtlasManager::Existing() { return KeptStore().Get(); }

TextureAtlasManager* TextureAtlasManager::Instance() {
  if (TextureAtlasManager* kept = KeptStore().Get()) return kept;
  if (auto* found = platform::SceneObject::FindObjectOfType<TextureAtlasManager>()) {
    KeptStore() = found;
    return found;
  }
  platform::SceneObject* holder = platform::SceneObject::Find("TextureAtlasManager");
  if (!holder) holder = platform::SceneObject::Create("TextureAtlasManager");
  // The handle is also set after this call, so the store is kept whether or not AddComponent has
  // already run Awake.
  auto* made = holder->AddComponent<TextureAtlasManager>();
  KeptStore() = made;
  return made;
}

// The first store wins; a second one removes only its own component and leaves the object it sits
// on.
void TextureAtlasManager::Awake() {
  TextureAtlasManager* kept = KeptStore().Get();
  if (kept && kept != this) {
    Console::Warning("TextureAtlasManager已存在，请勿重复创建!");
    platform::Object::Destroy(this);
    return;
  }
  KeptStore() = this;
}

void TextureAtlasManager::OnDestroy() {
  // Others may still hold shared pointers from GetAtlas, so the render textures are destroyed
  // explicitly instead of relying on the map's release.
  for (auto& [name, atlas] : m_Atlases) atlas->Destroy();
  m_Atlases.clear();
  // A rejected duplicate also ends up here and must not clear the handle to the store that stays.
  if (KeptStore().Get() == this) KeptStore() = nullptr;
}

std::shared_ptr<TextureAtlas> TextureAtlasManager::GetAtlas(const std::string& name, int maxAtlasSize) {
  // Checked before the lookup, so a size of 0 is refused even when the named atlas exists.
  if (maxAtlasSize <= 0) {
    Console::Warning("TextureAtlasManager.GetAtlas: maxAtlasSize must be positive, got " +
                     std::to_string(maxAtlasSize) + " for '" + name + "'");
    return nullptr;
  }
  auto found = m_Atlases.find(name);
  if (found != m_Atlases.end()) return found->second;
  auto atlas = std::make_shared<TextureAtlas>(maxAtlasSize, textureFormat, name);
  m_Atlases.emplace(name, atlas);
  return atlas;
}

void TextureAtlasManager::NewSubTexture(SubTextureAgent* agent, platform::Texture* texture, int width, int height,
                                        const std::string& atlasName, int maxAtlasSize,
                                        const TextureAtlas::SuccessCallback& onSuccess) {
  if (auto atlas = GetAtlas(atlasName, maxAtlasSize)) atlas->NewSubTexture(agent, texture, width, height, onSuccess);
}

// ---- TextureUtil -------------------------------------------------------------------------------

platform::Matrix4x4 TextureUtil::RectMatrix(const RectInt& p, int W, int H) {
  const float w = static_cast<float>(W), h = static_cast<float>(H);
  const float l = 2.0f * static_cast<float>(p.x) / w - 1.0f;
  const float r = 2.0f * static_cast<float>(p.x + p.width) / w - 1.0f;
  const float b = 2.0f * static_cast<float>(p.y) / h - 1.0f;
  const float t = 2.0f * static_cast<float>(p.y + p.height) / h - 1.0f;
  platform::Matrix4x4 m;
  // Scale and offset per axis. For (256, 512, 256, 256) in a 1024 × 1024 target, l = -0.5, r = 0,
  // b = 0 and t = 0.5, so x runs from -0.5 to 0 and y from 0 to 0.5.
  m.m00 = r - l;
  m.m03 = l;
  m.m11 = t - b;
  m.m13 = b;
  m.m23 = -1.0f;
  m.m33 = 1.0f;
  return m;
}

void TextureUtil::DrawTexture(platform::Texture* source, platform::RenderTexture* target, const RectInt& position) {
  if (!source || !target) return;
  // RectMatrix divides by both sides, so an empty target must stop here.
  if (target->width() <= 0 || target->height() <= 0) return;
  std::shared_ptr<platform::Material>& material = DrawMaterial();
  if (!material) {
    auto shader = platform::Shader::Find(kShaderName);
    if (!shader) return;  // looked up again next time
    material = std::make_shared<platform::Material>(std::move(shader));
  }
  const platform::Matrix4x4 m = RectMatrix(position, target->width(), target->height());
  // The material is shared by every draw, so the matrix has to be set again before each blit.
  material->SetMatrix("_ImageMVP", platform::GL::GetGPUProjectionMatrix(m, true));
  platform::Graphics::Blit(source, target, material);
}

void TextureUtil::ResetMaterial() { DrawMaterial().reset(); }

}  // namespace fv::RuntimeTextureAtlas
