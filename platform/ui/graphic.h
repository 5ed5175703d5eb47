#pragma once
// Graphics: what an interface object shows, kept as the vertices a renderer would draw.
//
// A graphic builds its quads into a `VertexHelper` (`OnPopulateMesh`), then every enabled
// mesh modifier on its object (`Shadow`, `Outline`, ...) edits them, in component order;
// the result is kept as a 6-vertex-per-quad stream (`vertexStream`). The material drawn is
// the graphic's own (or the default interface material) passed through the material
// modifiers on its object (`Mask` and the graphic's own stencil rule). Rebuilds happen in
// the canvas pass for graphics marked dirty, or at once with `Rebuild`.
//
// Raycasts: a graphic takes a screen point when it is a raycast target, active and enabled,
// the point lies in its rectangle, and every raycast filter on it and its ancestors accepts
// the point (up to the first canvas that overrides sorting). A `Mask` is such a filter: it
// refuses points outside its rectangle. A canvas group that does not block raycasts refuses
// everything below it. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"
#include "platform/render/material.h"

namespace fv::platform {

class Camera;
class Canvas;
class RectTransform;
class Texture;

struct UIVertex {
  Vector3 position;
  Color32 color{255, 255, 255, 255};
  Vector2 uv0;
};

// Vertices and triangles under construction.
class VertexHelper {
 public:
  void Clear() {
    m_Vertices.clear();
    m_Indices.clear();
  }
  int currentVertCount() const { return static_cast<int>(m_Vertices.size()); }
  int currentIndexCount() const { return static_cast<int>(m_Indices.size()); }
  void AddVert(const Vector3& position, const Color32& color, const Vector2& uv0);
  void AddVert(const UIVertex& v) { m_Vertices.push_back(v); }
  void AddTriangle(int a, int b, int c);
  // Four corners (bottom-left, top-left, top-right, bottom-right), two triangles.
  void AddUIVertexQuad(const UIVertex (&quad)[4]);
  void PopulateUIVertex(UIVertex& vertex, int index) const { vertex = m_Vertices.at(index); }
  void SetUIVertex(const UIVertex& vertex, int index) { m_Vertices.at(index) = vertex; }
  // Each triangle's three vertices in order (6 per quad).
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;
  // Replaces the contents with a triangle stream (every 3 vertices one triangle).
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
  const std::vector<UIVertex>& vertices() const { return m_Vertices; }
  const std::vector<int>& indices() const { return m_Indices; }

 private:
  std::vector<UIVertex> m_Vertices;
  std::vector<int> m_Indices;
};

// Implemented by components that edit a graphic's vertices.
class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// Implemented by components that replace the material a graphic draws with.
class IMaterialModifier {
 public:
  virtual ~IMaterialModifier() = default;
  virtual std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& baseMaterial) = 0;
};

// Implemented by components that refuse some raycasts.
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) = 0;
};

class Graphic : public Component {
 public:
  const Color& color() const { return m_Color; }
  void set_color(const Color& color);
  // The material set on this graphic, or the default one.
  std::shared_ptr<Material> material() const;
  void set_material(std::shared_ptr<Material> material);
  // The material the renderer would use (after the material modifiers); up to date after a
  // rebuild.
  std::shared_ptr<Material> materialForRendering();
  bool raycastTarget() const { return m_RaycastTarget; }
  void set_raycastTarget(bool value) { m_RaycastTarget = value; }
  virtual Texture* mainTexture() const { return nullptr; }

  RectTransform* rectTransform() const;
  // The nearest enabled canvas above (or on) its object.
  Canvas* canvas() const;
  // Drawing order within its root canvas (later siblings and children are higher); set by
  // the canvas pass, -1 before.
  int depth() const { return m_Depth; }
  // Called by the canvas pass with the graphic's canvas and drawing order.
  void SetCanvasOrder(Canvas* canvas, int depth, unsigned stamp) {
    m_Canvas = canvas;
    m_Depth = depth;
    m_CanvasStamp = stamp;
  }

  void SetAllDirty() {
    SetVerticesDirty();
    SetMaterialDirty();
  }
  virtual void SetVerticesDirty() { m_VerticesDirty = true; }
  void SetMaterialDirty() { m_MaterialDirty = true; }
  bool dirty() const { return m_VerticesDirty || m_MaterialDirty; }
  // Builds the vertices and picks the material now.
  void Rebuild();
  // Sets the rectangle to the graphic's own size when it has one.
  virtual void SetNativeSize() {}

  // The last built stream: 6 vertices per quad (each triangle's vertices in order).
  const std::vector<UIVertex>& vertexStream() const { return m_Stream; }
  int quadCount() const { return static_cast<int>(m_Stream.size() / 6); }
  int rebuildCount() const { return m_RebuildCount; }

  // Rectangle and filter tests for a screen point (see the header comment).
  virtual bool Raycast(const Vector2& screenPoint, const Camera* eventCamera) const;
  // The colour with the canvas groups' alpha applied.
  Color ColorWithGroups() const;

  // Live graphics (enabled, on active objects), in the order they went live.
  static const std::vector<Graphic*>& all();

  // Shared fields: "color", "raycastTarget"; "material" names a shader.
  bool ApplyGraphicFields(const nlohmann::json& fields, std::string& error);

 protected:
  Graphic() = default;
  Graphic(const Graphic& other);
  // The quad of the rectangle in the graphic's colour, by default.
  virtual void OnPopulateMesh(VertexHelper& vh);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // The material before the modifiers; maskable graphics add their stencil rule in
  // `GetModifiedMaterial`.
  virtual std::shared_ptr<Material> ModifyOwnMaterial(const std::shared_ptr<Material>& base) { return base; }
  // The rectangle of the graphic in local space.
  Rect PixelAdjustedRect() const;

 private:
  friend class Canvas;
  Color m_Color{1, 1, 1, 1};
  std::shared_ptr<Material> m_Material;
  std::shared_ptr<Material> m_ForRendering;
  bool m_RaycastTarget = true;
  bool m_VerticesDirty = true;
  bool m_MaterialDirty = true;
  int m_Depth = -1;
  int m_RebuildCount = 0;
  mutable Canvas* m_Canvas = nullptr;  // set by the canvas pass
  mutable unsigned m_CanvasStamp = 0;
  std::size_t m_Slot = static_cast<std::size_t>(-1);
  std::vector<UIVertex> m_Stream;
};

// A graphic the enclosing masks clip: its material gets the stencil test of its mask depth
// (the enclosing masks up to a canvas that overrides sorting): reference and read mask
// (1 << depth) − 1, comparison equal, operation keep, write mask 0.
class MaskableGraphic : public Graphic {
 public:
  bool maskable() const { return m_Maskable; }
  void set_maskable(bool value);
  // The depth found at the last material rebuild.
  int stencilDepth() const { return m_StencilDepth; }
  // Enclosing enabled masks of `object` up to the first canvas that overrides sorting (the
  // object's own mask not counted).
  static int MaskDepth(const SceneObject& object);

 protected:
  MaskableGraphic() = default;
  MaskableGraphic(const MaskableGraphic& other) : Graphic(other), m_Maskable(other.m_Maskable) {}
  std::shared_ptr<Material> ModifyOwnMaterial(const std::shared_ptr<Material>& base) override;
  void OnDisable() override;

 private:
  bool m_Maskable = true;
  int m_StencilDepth = 0;
  std::shared_ptr<Material> m_MaskMaterial;
};

// Clips the graphics below it to its graphic's shape (the rectangle here) and refuses
// raycasts outside its rectangle. Its own graphic writes the stencil: at depth d (its
// enclosing masks), bit = 1 << d, reference bit | (bit − 1), operation replace, comparison
// always at depth 0 else equal, read mask bit − 1, write mask bit | (bit − 1); colour writes
// off unless `showMaskGraphic`.
class Mask : public Component, public IMaterialModifier, public ICanvasRaycastFilter {
 public:
  bool showMaskGraphic() const { return m_ShowMaskGraphic; }
  void set_showMaskGraphic(bool value);
  Graphic* graphic() const;
  RectTransform* rectTransform() const;
  bool MaskEnabled() const;

  std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& baseMaterial) override;
  bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) override;
  // The stencil variant last handed to the graphic (null when none).
  const std::shared_ptr<Material>& maskMaterial() const { return m_MaskMaterial; }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void MarkBelowDirty();
  bool m_ShowMaskGraphic = true;
  std::shared_ptr<Material> m_MaskMaterial;
};

// Base of the vertex effects.
class BaseMeshEffect : public Component, public IMeshModifier {
 protected:
  void OnEnable() override;
  void OnDisable() override;
  void MarkGraphicDirty();
};

// A copy of the vertices behind them, moved by `effectDistance`, in `effectColor`.
class Shadow : public BaseMeshEffect {
 public:
  const Color& effectColor() const { return m_EffectColor; }
  void set_effectColor(const Color& c);
  const Vector2& effectDistance() const { return m_EffectDistance; }
  // Each component limited to ±600.
  void set_effectDistance(const Vector2& d);
  // The copy's alpha is the effect's times the vertex's.
  bool useGraphicAlpha() const { return m_UseGraphicAlpha; }
  void set_useGraphicAlpha(bool value);

  void ModifyMesh(VertexHelper& vh) override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<Shadow>(); }

 protected:
  // Appends copies of stream[start, end) moved by (x, y) in the effect colour.
  void ApplyShadow(std::vector<UIVertex>& stream, const Color32& color, std::size_t start, std::size_t end, float x,
                   float y) const;

 private:
  Color m_EffectColor{0, 0, 0, 0.5f};
  Vector2 m_EffectDistance{1, -1};
  bool m_UseGraphicAlpha = true;
};

// Four shadows, one toward each corner: the stream grows five times.
class Outline : public Shadow {
 public:
  void ModifyMesh(VertexHelper& vh) override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<Outline>(); }
};

// A raw texture with a uv rectangle.
class RawImage : public MaskableGraphic {
 public:
  Texture* texture() const;
  void set_texture(Texture* texture);
  const Rect& uvRect() const { return m_UvRect; }
  void set_uvRect(const Rect& r);
  Texture* mainTexture() const override { return texture(); }
  // The texture's size times the uv rectangle's.
  void SetNativeSize() override;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<RawImage>(); }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Ref<Texture> m_Texture;
  Rect m_UvRect{0, 0, 1, 1};
};

}  // namespace fv::platform
