#pragma once
// Renderers: what cameras draw. Nothing reaches a device; a renderer is the state a pass
// reads (materials, sorting, world bounds, property block) and what it leaves (visibility).
//
// Materials: `sharedMaterials` are the materials as content or code gave them, shared with
// whoever else uses them. The first read of `material` or `materials` replaces them with
// the renderer's own copies (named "<name> (Instance)"), which later reads return and
// which are the renderer's: they go with it, and a copy of the object makes its own again.
//
// Visibility: a renderer is visible when some camera's pass drew it this frame (frame
// passes and `Camera::Render` alike). At the end of the frame's camera passes each renderer
// whose visibility changed sends `OnBecameVisible` / `OnBecameInvisible` to the components
// of its object that implement `RenderEvents`.
//
// Content names them "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer",
// "TrailRenderer" and "MeshFilter" (`RegisterRenderComponentTypes`). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/assets/sprite_assets.h"
#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace fv::platform {

class Camera;
class RenderTexture;

// Callbacks of the camera pass for components that want them: the camera object's
// components hear `OnPreRender`, `OnRenderImage` (the image hooks, in component order) and
// `OnPostRender`; a renderer's object's components hear the visibility changes.
class RenderEvents {
 public:
  virtual void OnPreRender() {}
  virtual void OnPostRender() {}
  // Whether `OnRenderImage` is an image hook of this component (false skips it).
  virtual bool hasImageHook() const { return false; }
  // Writes `destination` (null: the screen) from `source`.
  virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) {
    (void)source;
    (void)destination;
  }
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}

 protected:
  ~RenderEvents() = default;
};

class Renderer : public Component {
 public:
  ~Renderer() override;

  // Every renderer alive, in creation order.
  static const std::vector<Renderer*>& all();

  bool isVisible() const { return m_Visible; }

  // The first shared material (null when there is none).
  std::shared_ptr<Material> sharedMaterial() const;
  void set_sharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_Materials; }
  void set_sharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // The renderer's own copy of the first material (see above); null when there is none.
  std::shared_ptr<Material> material();
  void set_material(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& materials();
  void set_materials(std::vector<std::shared_ptr<Material>> materials);

  const std::string& sortingLayerName() const { return m_SortingLayerName; }
  // An unknown name is kept but sorts as the default layer.
  void set_sortingLayerName(std::string name) { m_SortingLayerName = std::move(name); }
  int sortingLayerID() const;
  int sortingOrder() const { return m_SortingOrder; }
  void set_sortingOrder(int order) { m_SortingOrder = order; }

  // The world-space box the pass culls against: the local box through the transform.
  virtual Bounds bounds() const;

  void SetPropertyBlock(const MaterialPropertyBlock& block) { m_Block = block; }
  // Copies the renderer's block into `block` (empty when it has none).
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = m_Block; }
  bool HasPropertyBlock() const { return !m_Block.isEmpty(); }
  const MaterialPropertyBlock& propertyBlock() const { return m_Block; }

  // The queue the pass sorts by: the first material's (2000 without one).
  int renderQueue() const {
    const Material* m = m_Materials.empty() ? nullptr : m_Materials.front().get();
    return m ? m->renderQueue() : RenderQueue::Geometry;
  }

  // `bounds()`, kept until its transform's world pose, a mesh or a bounds setting changes.
  const Bounds& cachedBounds();
  // Says that some renderer's local box changed (setters of sprites, meshes, bounds).
  static void BoundsChanged() { ++s_BoundsEpoch; }

  // Whether the pass culls it in: active and enabled, or switched off by its own culling
  // (it must still be seen coming back).
  bool drawable() const;

  // Called by the camera pass when it draws the renderer.
  void MarkDrawn(int frame) { m_DrawnFrame = frame; }
  int drawnFrame() const { return m_DrawnFrame; }
  // Ends a frame's visibility: visible = drawn in `frame`; sends the messages on change.
  static void UpdateVisibility(int frame);

  // Fields shared by every renderer: "enabled", "materials" (material resource paths),
  // "sortingLayerName", "sortingOrder".
  bool ApplyRendererFields(const nlohmann::json& fields, std::string& error);

 protected:
  Renderer();
  Renderer(const Renderer& other);
  // The box in the object's own space, before the transform (zero size at the origin by default).
  virtual Bounds LocalBounds() const { return Bounds(); }
  // The transform the world box follows (the object's; a skinned mesh's root bone's).
  virtual const Transform& BoundsSpace() const { return transform(); }
  void OnDestroy() override;
  void set_drawnWhileDisabled(bool on) { m_DrawnWhileDisabled = on; }

 private:
  void Forget();
  void MakeOwnCopies();

  std::size_t m_Slot = static_cast<std::size_t>(-1);
  std::vector<std::shared_ptr<Material>> m_Materials;
  std::vector<bool> m_Own;  // per slot: the renderer's own copy
  std::string m_SortingLayerName = "Default";
  int m_SortingOrder = 0;
  MaterialPropertyBlock m_Block;
  int m_DrawnFrame = -1;
  bool m_Visible = false;
  bool m_DrawnWhileDisabled = false;
  Bounds m_Bounds;
  const Transform* m_BoundsSpace = nullptr;
  std::uint64_t m_BoundsKey[3] = {~0ull, ~0ull, ~0ull};  // the transform's stamp, meshes, bounds
  std::uint64_t m_BoundsMoved = ~0ull;                   // `Transform::changeCount()` when last checked
  static std::uint64_t s_BoundsEpoch;
};

class MeshFilter final : public Component {
 public:
  MeshFilter() { Renderer::BoundsChanged(); }
  MeshFilter(const MeshFilter& other);
  ~MeshFilter() override;
  Mesh* sharedMesh() const { return m_Shared.Get(); }
  void set_sharedMesh(Mesh* mesh);
  // The filter's own copy of the shared mesh, made at first read (it goes with the filter).
  Mesh* mesh();
  void set_mesh(Mesh* mesh);
  std::unique_ptr<Component> Clone() const override { return CloneAs<MeshFilter>(); }

 private:
  Ref<Mesh> m_Shared;
  Ref<Mesh> m_Own;
};

class MeshRenderer final : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& other) = default;
  bool ApplyFields(const nlohmann::json& fields, std::string& error) { return ApplyRendererFields(fields, error); }
  std::unique_ptr<Component> Clone() const override { return CloneAs<MeshRenderer>(); }

 protected:
  Bounds LocalBounds() const override;
};

class SkinnedMeshRenderer final : public Renderer {
 public:
  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(const SkinnedMeshRenderer& other) = default;
  Mesh* sharedMesh() const { return m_Mesh.Get(); }
  void set_sharedMesh(Mesh* mesh) {
    m_Mesh = mesh;
    BoundsChanged();
  }
  // Bones may be null (a bone destroyed, or left empty in content).
  const std::vector<Ref<Transform>>& bones() const { return m_Bones; }
  void set_bones(std::vector<Ref<Transform>> bones) { m_Bones = std::move(bones); }
  Transform* rootBone() const { return m_RootBone.Get(); }
  void set_rootBone(Transform* bone) {
    m_RootBone = bone;
    BoundsChanged();
  }
  // The box around the skin in the root bone's space (the mesh's bounds until set).
  Bounds localBounds() const;
  void set_localBounds(const Bounds& bounds) {
    m_LocalBounds = bounds;
    m_LocalBoundsSet = true;
    BoundsChanged();
  }
  bool updateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
  void set_updateWhenOffscreen(bool on) { m_UpdateWhenOffscreen = on; }
  // `localBounds` through the root bone (the renderer's own transform without one).
  Bounds bounds() const override;

  // Fields: the renderer's, "localBounds" ({"center": [x, y, z], "size": [x, y, z]}),
  // "updateWhenOffscreen".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<SkinnedMeshRenderer>(); }
  void VisitReferences(ReferenceVisitor& fields) override {
    Renderer::VisitReferences(fields);
    fields(m_Bones, m_RootBone);
  }

 protected:
  Bounds LocalBounds() const override;
  const Transform& BoundsSpace() const override;

 private:
  Ref<Mesh> m_Mesh;
  std::vector<Ref<Transform>> m_Bones;
  Ref<Transform> m_RootBone;
  Bounds m_LocalBounds;
  bool m_LocalBoundsSet = false;
  bool m_UpdateWhenOffscreen = false;
};

// How a sprite renderer meets sprite masks (the renderer's numbering).
enum class SpriteMaskInteraction : int { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

class SpriteRenderer final : public Renderer {
 public:
  // Starts with the built-in material of shader "Sprites/Default" (transparent queue).
  SpriteRenderer();
  SpriteRenderer(const SpriteRenderer& other) = default;
  Sprite* sprite() const { return m_Sprite.Get(); }
  void set_sprite(Sprite* sprite) {
    m_Sprite = sprite;
    BoundsChanged();
  }
  const Color& color() const { return m_Color; }
  void set_color(const Color& color) { m_Color = color; }
  bool flipX() const { return m_FlipX; }
  void set_flipX(bool on) { m_FlipX = on; }
  bool flipY() const { return m_FlipY; }
  void set_flipY(bool on) { m_FlipY = on; }
  SpriteMaskInteraction maskInteraction() const { return m_Mask; }
  void set_maskInteraction(SpriteMaskInteraction mask) { m_Mask = mask; }

  // Fields: the renderer's, "sprite" (resource path), "color", "flipX", "flipY",
  // "maskInteraction" (0, 1, 2).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<SpriteRenderer>(); }

  static const std::shared_ptr<Material>& defaultMaterial();

 protected:
  // The sprite's rectangle in world units (pixelsPerUnit), centred on the object.
  Bounds LocalBounds() const override;

 private:
  Ref<Sprite> m_Sprite;
  Color m_Color = Color::white();
  bool m_FlipX = false;
  bool m_FlipY = false;
  SpriteMaskInteraction m_Mask = SpriteMaskInteraction::None;
};

// A trail behind a moving object: positions sampled each animation step, each kept `time`
// seconds (scaled).
class TrailRenderer final : public Renderer {
 public:
  TrailRenderer();
  TrailRenderer(const TrailRenderer& other);
  ~TrailRenderer() override;
  float time() const { return m_Time; }
  void set_time(float seconds);
  float minVertexDistance() const { return m_MinDistance; }
  void set_minVertexDistance(float distance);
  bool emitting() const { return m_Emitting; }
  void set_emitting(bool on) { m_Emitting = on; }
  int positionCount() const { return static_cast<int>(m_Points.size()); }
  Vector3 GetPosition(int index) const;
  // Forgets every point of the trail.
  void Clear() {
    m_Points.clear();
    BoundsChanged();
  }
  // The box around the points (the object's position when there are none).
  Bounds bounds() const override;
  // One step of `seconds`: ages the points, drops those older than `time`, adds the
  // object's position when it moved far enough.
  void Step(float seconds);
  // Steps every trail (the animation phase does).
  static void StepAll(float seconds);

  // Fields: the renderer's, "time", "minVertexDistance", "emitting".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<TrailRenderer>(); }

 private:
  struct Point {
    Vector3 position;
    float age;
  };
  float m_Time = 5.0f;
  float m_MinDistance = 0.1f;
  bool m_Emitting = true;
  std::vector<Point> m_Points;
};

}  // namespace fv::platform
