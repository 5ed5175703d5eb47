/*
 * Ties a component to a region of a run-time atlas and makes it show that region. `PackTexture`
 * drives the steps: `BeforePackTexture` displays the texture itself, the old region is released,
 * the manager is asked for a new one, and its callback records atlas and position before
 * `AfterPackTexture` switches the display to the atlas. The two agents supply the display: one
 * sets a raw image's UV rectangle, the other rebuilds a quad mesh.
 */
#include "presentation/atlas/sub_texture_agent.h"

#include <stdexcept>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "presentation/atlas/texture_atlas.h"

namespace fv::RuntimeTextureAtlas {

using platform::Rect;
using platform::Texture;
using platform::Vector2;
using platform::Vector3;

void SubTextureAgent::PackTexture(Texture* texture, const std::string& atlasName, int maxAtlasSize) {
  if (!texture) {
    platform::Object::Destroy(this);
    return;
  }
  // The component shows the whole texture from here on, and keeps that picture if there is no
  // manager or the callback does not run.
  BeforePackTexture(texture);
  const int width = texture->width();
  const int height = texture->height();
  Release();
  if (TextureAtlasManager* store = TextureAtlasManager::Instance()) {
    store->NewSubTexture(this, texture, width, height, atlasName, maxAtlasSize,
                         [this, texture](TextureAtlas* atlas, const RectInt& position) {
                           // Both fields must be set before `AfterPackTexture`, which reads them
                           // through `textureAtlas()` and `position()`. The lambda holds `this`
                           // and `texture` as plain pointers, so both must be alive when it runs.
                           m_Atlas = atlas->weak_from_this();  // the store owns it
                           m_Position = position;
                           AfterPackTexture(texture);
                         });
  }
  m_Texture = texture;
}

void SubTextureAgent::Release() {
  // The weak pointer allows for an atlas that is already gone; the reset makes a second call, such
  // as the one from `OnDestroy`, do nothing.
  if (std::shared_ptr<TextureAtlas> atlas = m_Atlas.lock()) atlas->ReleaseSubTexture(this);
  m_Atlas.reset();
}

void SubTextureAgent::OnDestroy() { Release(); }

// ---- RawImageAgent ---------------------------------------------------------------------------

Vector2Int RawImageAgent::GetSize() {
  auto* image = GetComponent<platform::RawImage>();
  platform::RectTransform* rt = image ? image->rectTransform() : nullptr;
  if (!rt) return {};
  // Only the object's own scale counts, not its parents', and fractions are cut off: 150×75 at
  // scale 0.5 gives 75×37.
  const Rect r = rt->rect();
  const Vector3 s = transform().localScale();
  return {static_cast<int>(r.width * s.x), static_cast<int>(r.height * s.y)};
}

void RawImageAgent::BeforePackTexture(Texture* texture) {
  auto* image = GetComponent<platform::RawImage>();
  if (!image) return;
  image->set_texture(texture);
  // A reused image still has the UVs of its last atlas region and would otherwise show just that
  // part of the new texture.
  image->set_uvRect(Rect(0, 0, 1, 1));
}

void RawImageAgent::AfterPackTexture(Texture*) {
  auto* image = GetComponent<platform::RawImage>();
  TextureAtlas* atlas = textureAtlas();
  if (!image || !atlas || !atlas->RT()) return;
  // UVs are fractions of the atlas, so the division must be in floats: a region (256, 128, 64, 32)
  // in a 1024×512 atlas gives (0.25, 0.25, 0.0625, 0.0625).
  const float W = static_cast<float>(atlas->RT()->width()), H = static_cast<float>(atlas->RT()->height());
  const RectInt& p = position();
  image->set_texture(atlas->RT());
  image->set_uvRect(Rect(static_cast<float>(p.x) / W, static_cast<float>(p.y) / H, static_cast<float>(p.width) / W,
                         static_cast<float>(p.height) / H));
}

// ---- MeshRendererAgent -------------------------------------------------------------------------

Vector2Int MeshRendererAgent::GetSize() {
  throw std::logic_error("MeshRendererAgent.GetSize: the method or operation is not implemented.");
}

platform::Renderer* MeshRendererAgent::render() const { return m_Render.Get(); }

void MeshRendererAgent::InitRender() {
  m_Render = GetComponent<platform::Renderer>();
  if (platform::Renderer* r = m_Render.Get()) {
    // A material of its own keeps the texture set in `SetTexture` from reaching other renderers.
    r->set_material(std::make_shared<platform::Material>(platform::Shader::Find(kShaderName)));
  }
}

void MeshRendererAgent::SetTexture(Texture* tex) {
  if (!m_Render) InitRender();
  platform::Renderer* r = m_Render.Get();
  if (!r) return;
  std::shared_ptr<platform::Material> m = r->material();
  if (!m || !m->HasProperty("_MainTex")) {
    platform::Console::Error("Material has No Property: _MainTex!");
    return;
  }
  m->SetTexture("_MainTex", tex);
}

void MeshRendererAgent::SetUvRect(Texture* atlas, const Vector2& texelSize, const Rect& rect) {
  SetTexture(atlas);
  // Stored first because `ReCreateMesh` reads both. `m_TexelSize` holds the quad's width and
  // height in local units.
  m_TexelSize = texelSize;
  m_UvRect = rect;
  ReCreateMesh();
}

Vector2 MeshRendererAgent::GetTextureSize(const Texture* texture) {
  if (!texture) return {};
  // One unit stands for 100 pixels: 256×128 becomes 2.56×1.28.
  return {static_cast<float>(texture->width()) * 0.01f, static_cast<float>(texture->height()) * 0.01f};
}

void MeshRendererAgent::ReCreateMesh() {
  auto* filter = GetComponent<platform::MeshFilter>();
  if (!filter) return;
  platform::Mesh* mesh = filter->mesh();
  if (!mesh) return;
  const float hw = m_TexelSize.x * 0.5f, hh = m_TexelSize.y * 0.5f;
  const Rect& uv = m_UvRect;
  mesh->Clear();
  // Corners run bottom-left, top-left, top-right, bottom-right around the object's origin, and the
  // UVs must keep that order. A 2.56×1.28 quad spans ±1.28 by ±0.64.
  mesh->set_vertices({Vector3(-hw, -hh, 0), Vector3(-hw, hh, 0), Vector3(hw, hh, 0), Vector3(hw, -hh, 0)});
  mesh->set_uv({Vector2(uv.x, uv.y), Vector2(uv.x, uv.y + uv.height), Vector2(uv.x + uv.width, uv.y + uv.height),
                Vector2(uv.x + uv.width, uv.y)});
  mesh->set_triangles({0, 1, 2, 0, 2, 3});
  mesh->RecalculateNormals();
}

void MeshRendererAgent::BeforePackTexture(Texture* texture) {
  if (!GetComponent<platform::Renderer>()) return;
  SetUvRect(texture, GetTextureSize(texture), Rect(0, 0, 1, 1));
}

void MeshRendererAgent::AfterPackTexture(Texture* texture) {
  if (!GetComponent<platform::Renderer>()) return;
  TextureAtlas* atlas = textureAtlas();
  if (!atlas || !atlas->RT()) return;
  const float W = static_cast<float>(atlas->RT()->width()), H = static_cast<float>(atlas->RT()->height());
  const RectInt& p = position();
  // The size comes from the packed texture, not the atlas, so the quad stays as large as
  // `BeforePackTexture` made it and only its texture and UVs change.
  SetUvRect(atlas->RT(), GetTextureSize(texture),
            Rect(static_cast<float>(p.x) / W, static_cast<float>(p.y) / H, static_cast<float>(p.width) / W,
                 static_cast<float>(p.height) / H));
}

}  // namespace fv::RuntimeTextureAtlas
