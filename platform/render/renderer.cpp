/*
 * Holds the state that camera passes read from renderers, and reports back what was drawn. Each
 * renderer enters a process-wide list when constructed and leaves it through `Forget`, which also
 * takes it out of the cameras' draw lists. World boxes come from `bounds()` and are kept by
 * `cachedBounds`, which relies on change counters, so code that alters a local box has to call
 * `BoundsChanged`. A pass marks renderers with a frame number; `UpdateVisibility` compares it with
 * the frame being ended and sends the callbacks. Trails have a second list, stepped by a frame
 * hook.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/assets/resources.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/component_fields.h"
#include "platform/render/material_assets.h"
#include "platform/render/mesh.h"
#include "platform/render/sorting_layer.h"

namespace fv::platform {

namespace {

// Built at first use and never freed, so a renderer destroyed late, while statics are torn down,
// still finds it. A renderer's `m_Slot` is its index here.
std::vector<Renderer*>& Renderers() {
  static auto* all = new std::vector<Renderer*>;
  return *all;
}

std::vector<TrailRenderer*>& Trails() {
  static auto* all = new std::vector<TrailRenderer*>;
  return *all;
}

const int g_TrailHook = FrameHooks::Add(FramePhase::Animation, [] { TrailRenderer::StepAll(Time::deltaTime()); });

// The box around `local` after `m` (its eight corners).
Bounds Transformed(const Matrix4x4& m, const Bounds& local) {
  const Vector3 c = m.MultiplyPoint3x4(local.center);
  // A quarter turn about z has m01 = -1 and m10 = 1, so extents (2, 1, 0) become (1, 2, 0).
  // Without the absolute values the x extent would be -1.
  const Vector3 e = local.extents;
  // Each world extent is the sum of the absolute axis columns scaled by the local extents.
  const Vector3 we{std::fabs(m.m00) * e.x + std::fabs(m.m01) * e.y + std::fabs(m.m02) * e.z,
                   std::fabs(m.m10) * e.x + std::fabs(m.m11) * e.y + std::fabs(m.m12) * e.z,
                   std::fabs(m.m20) * e.x + std::fabs(m.m21) * e.y + std::fabs(m.m22) * e.z};
  Bounds b;
  b.center = c;
  b.extents = we;
  return b;
}

std::shared_ptr<Material> OwnCopy(const std::shared_ptr<Material>& shared) {
  if (!shared) return nullptr;
  auto copy = std::make_shared<Material>(*shared);
  copy->set_name(shared->name() + " (Instance)");
  return copy;
}

}  // namespace

// ---- Renderer ---------------------------------------------------------------------------------

Renderer::Renderer() {
  // Taken before the push, so it is the index this renderer is about to get.
  m_Slot = Renderers().size();
  Renderers().push_back(this);
}

// The drawn frame, visibility and cached box are not taken over: the copy has not been drawn yet
// and works out its own box.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      m_Materials(other.m_Materials),
      m_SortingLayerName(other.m_SortingLayerName),
      m_SortingOrder(other.m_SortingOrder),
      m_Block(other.m_Block) {
  // A copy shares what the original shares and makes its own copies of the original's own.
  m_Own.assign(m_Materials.size(), false);
  for (std::size_t i = 0; i < m_Materials.size() && i < other.m_Own.size(); ++i) {
    if (other.m_Own[i]) {
      m_Materials[i] = OwnCopy(m_Materials[i]);
      // `OwnCopy` adds the suffix again, which would turn "Rock (Instance)" into "Rock (Instance)
      // (Instance)"; the original's name is put back.
      if (m_Materials[i]) m_Materials[i]->set_name(other.m_Materials[i]->name());
      m_Own[i] = true;
    }
  }
  m_Slot = Renderers().size();
  Renderers().push_back(this);
}

Renderer::~Renderer() { Forget(); }

void Renderer::OnDestroy() { Forget(); }

// Runs from `OnDestroy` and again from the destructor. The slot is set to the largest value at the
// end, so the second run fails the slot test and leaves the list alone.
void Renderer::Forget() {
  // A frame of -1 means it was never marked as drawn, so the search through the cameras is
  // skipped.
  if (m_DrawnFrame >= 0) {
    // No camera's last draw list may keep a renderer that is gone.
    for (Camera* c : Camera::registry()) {
      auto& drawn = c->m_Drawn;
      const auto it = std::find(drawn.begin(), drawn.end(), this);
      if (it == drawn.end()) continue;
      // `m_OpaqueDrawn` counts the leading part of the list. With a count of 3, removing index 1
      // makes it 2, while removing index 4 leaves it at 3.
      if (it - drawn.begin() < c->m_OpaqueDrawn) --c->m_OpaqueDrawn;
      drawn.erase(it);
    }
  }
  BoundsChanged();
  auto& all = Renderers();
  if (m_Slot >= all.size() || all[m_Slot] != this) return;
  // Keeps creation order: later renderers move down one slot.
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(m_Slot));
  // Each slot must equal the index again, or a later `Forget` would not find its renderer and
  // would leave a dead pointer in the list.
  for (std::size_t i = m_Slot; i < all.size(); ++i) all[i]->m_Slot = i;
  m_Slot = static_cast<std::size_t>(-1);
}

const std::vector<Renderer*>& Renderer::all() { return Renderers(); }

bool Renderer::drawable() const {
  return isActiveAndEnabled() || (m_DrawnWhileDisabled && sceneObject().activeInHierarchy());
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return m_Materials.empty() ? nullptr : m_Materials.front();
}

// Replaces the first slot only. Clearing its mark makes the next `material()` copy the new
// material instead of handing out the shared one.
void Renderer::set_sharedMaterial(std::shared_ptr<Material> material) {
  if (m_Materials.empty()) {
    m_Materials.push_back(std::move(material));
    m_Own.push_back(false);
  } else {
    m_Materials.front() = std::move(material);
    m_Own.front() = false;
  }
}

void Renderer::set_sharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  m_Materials = std::move(materials);
  m_Own.assign(m_Materials.size(), false);
}

// Marked slots are skipped, so repeated calls do not copy twice. Null slots stay null and
// unmarked. A material used in two slots becomes two separate copies.
void Renderer::MakeOwnCopies() {
  m_Own.resize(m_Materials.size(), false);
  for (std::size_t i = 0; i < m_Materials.size(); ++i) {
    if (!m_Own[i] && m_Materials[i]) {
      m_Materials[i] = OwnCopy(m_Materials[i]);
      m_Own[i] = true;
    }
  }
}

// A read with a lasting effect: every filled slot, not just the first, is replaced by a copy, and
// `sharedMaterial()` returns that copy from then on.
std::shared_ptr<Material> Renderer::material() {
  MakeOwnCopies();
  return sharedMaterial();
}

void Renderer::set_material(std::shared_ptr<Material> material) {
  set_sharedMaterial(std::move(material));
  m_Own.front() = true;  // what a script hands over is used as given, not copied again
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  MakeOwnCopies();
  return m_Materials;
}

void Renderer::set_materials(std::vector<std::shared_ptr<Material>> materials) {
  m_Materials = std::move(materials);
  // The marks make `materials()` return these very objects, while a copied renderer still makes
  // copies of them.
  m_Own.assign(m_Materials.size(), true);
}

int Renderer::sortingLayerID() const { return SortingLayer::GetLayerValueFromName(m_SortingLayerName); }


// One counter for all renderers: a change to one local box makes every cached box stale, so nobody
// has to track which renderer uses which mesh or sprite.
std::uint64_t Renderer::s_BoundsEpoch = 0;

const Bounds& Renderer::cachedBounds() {
  // Nothing moved anywhere: no transform need be read. Something did: only a renderer whose
  // own transform's world pose changed works its box out again.
  const std::uint64_t moved = Transform::changeCount();
  // `s_BoundsEpoch` starts at 0 and its key at the largest value, so the first call computes the
  // box.
  const bool sameLocal = m_BoundsKey[1] == Mesh::changeCount() && m_BoundsKey[2] == s_BoundsEpoch;
  if (sameLocal && moved == m_BoundsMoved) return m_Bounds;
  const Transform& space = BoundsSpace();
  // Noted even when the old box is kept. If another object's move takes the count from 10 to 11,
  // this call compares the stamp once, and later calls return at the test above until the count
  // changes again.
  m_BoundsMoved = moved;
  if (sameLocal && &space == m_BoundsSpace && space.worldStamp() == m_BoundsKey[0]) return m_Bounds;
  m_Bounds = bounds();
  m_BoundsSpace = &space;
  m_BoundsKey[0] = space.worldStamp();
  m_BoundsKey[1] = Mesh::changeCount();
  m_BoundsKey[2] = s_BoundsEpoch;
  return m_Bounds;
}

// Must pick the same transform as `bounds()`, or `cachedBounds` would watch the wrong stamp. When
// the root bone is gone the address changes too, which makes the cached box stale.
const Transform& SkinnedMeshRenderer::BoundsSpace() const {
  const Transform* root = m_RootBone.Get();
  return root ? *root : transform();
}

Bounds Renderer::bounds() const { return Transformed(transform().localToWorldMatrix(), LocalBounds()); }

void Renderer::UpdateVisibility(int frame) {
  auto& all = Renderers();
  for (std::size_t i = 0; i < all.size(); ++i) {
    Renderer* r = all[i];
    const bool now = r->m_DrawnFrame == frame;
    if (now == r->m_Visible) continue;
    // Stored before the callbacks run, so they read the new state, and meeting this renderer again
    // in the same walk sends nothing twice.
    r->m_Visible = now;
    const Ref<Renderer> alive(r);
    const SceneObject& o = r->sceneObject();
    for (std::size_t c = 0; c < o.componentCount() && alive; ++c) {
      auto* events = dynamic_cast<RenderEvents*>(o.GetComponentAt(c));
      if (!events) continue;
      if (now) {
        events->OnBecameVisible();
      } else {
        events->OnBecameInvisible();
      }
    }
    // A callback may have destroyed renderers: find this one's place again.
    if (!alive) {
      i = 0;
      continue;
    }
    // Callbacks may have removed earlier renderers. If this one moved from slot 5 to 4, the walk
    // goes on at 5, where its old neighbour now stands.
    i = r->m_Slot;
  }
}

bool Renderer::ApplyRendererFields(const nlohmann::json& f, std::string& error) {
  constexpr std::string_view T = "Renderer";
  bool enabled = true;
  if (!fields::Read(f, T, "enabled", enabled, error) || !fields::Read(f, T, "sortingLayerName", m_SortingLayerName, error) ||
      !fields::Read(f, T, "sortingOrder", m_SortingOrder, error)) {
    return false;
  }
  set_enabled(enabled);
  if (auto it = f.find("materials"); it != f.end()) {
    if (!it->is_array()) {
      error = "Renderer.materials must be a list of material resource paths";
      return false;
    }
    // Filled completely before it is handed over, so a bad path leaves the present materials as
    // they are. An empty list in content removes them all.
    std::vector<std::shared_ptr<Material>> list;
    for (const auto& path : *it) {
      if (!path.is_string()) {
        error = "Renderer.materials must be a list of material resource paths";
        return false;
      }
      Ref<MaterialAsset> asset = Resources::Load<MaterialAsset>(path.get<std::string>());
      if (!asset) {
        error = "Renderer.materials: no material \"" + path.get<std::string>() + "\"";
        return false;
      }
      list.push_back(asset->material());
    }
    set_sharedMaterials(std::move(list));
  }
  return true;
}

namespace {
// Accepts the four shared fields plus the names in `own`. Callers run it before they apply
// anything, so a misspelt name is refused with the renderer unchanged.
bool CheckRendererNames(const nlohmann::json& f, std::initializer_list<std::string_view> own, std::string_view type,
                        std::string& error) {
  if (!f.is_object()) {
    error = std::string(type) + " fields must be an object";
    return false;
  }
  for (auto it = f.begin(); it != f.end(); ++it) {
    const std::string& k = it.key();
    if (k == "enabled" || k == "materials" || k == "sortingLayerName" || k == "sortingOrder") continue;
    if (std::find(own.begin(), own.end(), k) == own.end()) {
      error = std::string(type) + " has no field \"" + k + "\"";
      return false;
    }
  }
  return true;
}
}  // namespace

// ---- MeshFilter / MeshRenderer ----------------------------------------------------------------

MeshFilter::MeshFilter(const MeshFilter& other) : Component(other), m_Shared(other.m_Shared) {
  // An own mesh is duplicated, since each filter destroys its own; sharing it would leave the
  // other filter without a mesh. A merely shared mesh stays shared.
  if (Mesh* own = other.m_Own.Get()) {
    auto copy = std::make_unique<Mesh>(own->name());
    copy->set_vertices(own->vertices());
    copy->set_triangles(own->triangles());
    m_Own = Asset::Adopt(std::move(copy));
    m_Shared = m_Own;
  }
}

MeshFilter::~MeshFilter() {
  Renderer::BoundsChanged();
  // Only the own copy is destroyed; a shared mesh may have other users.
  if (Mesh* own = m_Own.Get()) Object::DestroyImmediate(own);
}

void MeshFilter::set_sharedMesh(Mesh* mesh) {
  Renderer::BoundsChanged();
  // The test against `mesh` keeps a filter from destroying the very mesh it is being given, as in
  // `set_mesh(mesh())`.
  if (Mesh* own = m_Own.Get(); own && own != mesh) Object::DestroyImmediate(own);
  m_Own = nullptr;
  m_Shared = mesh;
}

Mesh* MeshFilter::mesh() {
  if (Mesh* own = m_Own.Get()) return own;
  Mesh* shared = m_Shared.Get();
  // "Cube" gives "Cube Instance". With no shared mesh the filter still gets an empty mesh, so the
  // result can be filled at once.
  auto copy = std::make_unique<Mesh>(shared ? shared->name() + " Instance" : std::string("Mesh Instance"));
  if (shared) {
    copy->set_vertices(shared->vertices());
    copy->set_triangles(shared->triangles());
  }
  m_Own = Asset::Adopt(std::move(copy));
  // `sharedMesh()` now returns the copy too, so `MeshRenderer::LocalBounds` measures the mesh the
  // script is editing.
  m_Shared = m_Own;
  Renderer::BoundsChanged();
  return m_Own.Get();
}

void MeshFilter::set_mesh(Mesh* mesh) { set_sharedMesh(mesh); }

Bounds MeshRenderer::LocalBounds() const {
  // Looked up on each call, so no pointer to the filter can go stale. Without a filter or mesh the
  // box has zero size.
  const auto* filter = sceneObject().GetComponent<MeshFilter>();
  const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  return mesh ? mesh->bounds() : Bounds();
}

// ---- SkinnedMeshRenderer ----------------------------------------------------------------------

Bounds SkinnedMeshRenderer::localBounds() const {
  // A box that was set wins over the mesh's, even after the mesh is replaced.
  if (m_LocalBoundsSet) return m_LocalBounds;
  const Mesh* mesh = m_Mesh.Get();
  return mesh ? mesh->bounds() : Bounds();
}

Bounds SkinnedMeshRenderer::LocalBounds() const { return localBounds(); }

Bounds SkinnedMeshRenderer::bounds() const {
  const Transform* root = m_RootBone.Get();
  return Transformed((root ? *root : transform()).localToWorldMatrix(), localBounds());
}

bool SkinnedMeshRenderer::ApplyFields(const nlohmann::json& f, std::string& error) {
  constexpr std::string_view T = "SkinnedMeshRenderer";
  if (!CheckRendererNames(f, {"localBounds", "updateWhenOffscreen"}, T, error) || !ApplyRendererFields(f, error) ||
      !fields::Read(f, T, "updateWhenOffscreen", m_UpdateWhenOffscreen, error)) {
    return false;
  }
  if (auto it = f.find("localBounds"); it != f.end()) {
    Vector3 center;
    Vector3 size;
    if (!it->is_object() || !fields::Read(*it, "SkinnedMeshRenderer.localBounds", "center", center, error) ||
        !fields::Read(*it, "SkinnedMeshRenderer.localBounds", "size", size, error)) {
      // A value that is not an object leaves `error` empty, while a failed `Read` may have put a
      // more exact message there, which is kept.
      if (error.empty()) error = "SkinnedMeshRenderer.localBounds must be {\"center\": [x, y, z], \"size\": [x, y, z]}";
      return false;
    }
    set_localBounds(Bounds(center, size));
  }
  return true;
}

// ---- SpriteRenderer ---------------------------------------------------------------------------

const std::shared_ptr<Material>& SpriteRenderer::defaultMaterial() {
  // One material for all sprite renderers, made when first asked for and never freed.
  static auto* m = new std::shared_ptr<Material>([] {
    auto made = std::make_shared<Material>(Shader::Find("Sprites/Default"));
    made->set_name("Sprites-Default");
    return made;
  }());
  return *m;
}

// Set as shared, so `material()` gives a sprite its own copy and edits there do not reach other
// sprites.
SpriteRenderer::SpriteRenderer() { set_sharedMaterial(defaultMaterial()); }

Bounds SpriteRenderer::LocalBounds() const {
  Sprite* s = m_Sprite.Get();
  if (!s) return Bounds();
  // Guards the division: zero or negative values count as 100. A 200 by 50 rectangle at 100 per
  // unit gives a box of 2 by 0.5 with no depth.
  const float ppu = s->pixelsPerUnit() > 0.0f ? s->pixelsPerUnit() : 100.0f;
  return Bounds(Vector3::zero(), Vector3(s->rect().width / ppu, s->rect().height / ppu, 0.0f));
}

bool SpriteRenderer::ApplyFields(const nlohmann::json& f, std::string& error) {
  constexpr std::string_view T = "SpriteRenderer";
  if (!CheckRendererNames(f, {"sprite", "color", "flipX", "flipY", "maskInteraction"}, T, error) ||
      !ApplyRendererFields(f, error)) {
    return false;
  }
  // Read as a plain number and range-checked before the cast, so `m_Mask` is not given a value
  // outside the enum here.
  int mask = static_cast<int>(m_Mask);
  std::string sprite;
  if (!fields::Read(f, T, "color", m_Color, error) || !fields::Read(f, T, "flipX", m_FlipX, error) ||
      !fields::Read(f, T, "flipY", m_FlipY, error) || !fields::Read(f, T, "maskInteraction", mask, error) ||
      !fields::Read(f, T, "sprite", sprite, error)) {
    return false;
  }
  if (mask < 0 || mask > 2) {
    error = "SpriteRenderer.maskInteraction must be 0, 1 or 2";
    return false;
  }
  m_Mask = static_cast<SpriteMaskInteraction>(mask);
  if (!sprite.empty()) {
    Ref<Sprite> s = Resources::Load<Sprite>(sprite);
    if (!s) {
      error = "SpriteRenderer.sprite: no sprite \"" + sprite + "\"";
      return false;
    }
    m_Sprite = s;
  }
  return true;
}

// ---- TrailRenderer ----------------------------------------------------------------------------

TrailRenderer::TrailRenderer() {
  (void)g_TrailHook;
  Trails().push_back(this);
}

// The points are not copied: the new trail starts empty and samples its own positions.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Renderer(other), m_Time(other.m_Time), m_MinDistance(other.m_MinDistance), m_Emitting(other.m_Emitting) {
  Trails().push_back(this);
}

TrailRenderer::~TrailRenderer() {
  auto& all = Trails();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void TrailRenderer::set_time(float seconds) {
  // `isfinite` is needed beside the sign test, because NaN is not below 0 and would pass it. A
  // refused value leaves the old time.
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    Console::Error("TrailRenderer.time must be a finite number of seconds, 0 or more.");
    return;
  }
  m_Time = seconds;
}

void TrailRenderer::set_minVertexDistance(float distance) {
  if (!std::isfinite(distance) || distance < 0.0f) {
    Console::Error("TrailRenderer.minVertexDistance must be a finite distance, 0 or more.");
    return;
  }
  m_MinDistance = distance;
}

Vector3 TrailRenderer::GetPosition(int index) const {
  // An index out of range gives the origin without an error line, so callers should check
  // `positionCount()` first.
  if (index < 0 || index >= positionCount()) return Vector3::zero();
  return m_Points[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::Step(float seconds) {
  const std::size_t before = m_Points.size();
  // Ageing and dropping go on when the trail is disabled or not emitting, so an old trail still
  // runs out. A point goes when its age exceeds `m_Time`; at exactly 5 of 5 seconds it stays.
  for (Point& p : m_Points) p.age += seconds;
  m_Points.erase(std::remove_if(m_Points.begin(), m_Points.end(), [this](const Point& p) { return p.age > m_Time; }),
                 m_Points.end());
  // Compared before a point is added; otherwise one dropped and one added would look like no
  // change.
  bool changed = m_Points.size() != before;
  if (m_Emitting && isActiveAndEnabled()) {
    const Vector3 here = transform().position();
    // Measured from the last kept point, not the last step: at 0.04 per step with a minimum of
    // 0.1, the third step (0.12) adds a point. New points go at the end, so `back()` is the
    // newest.
    if (m_Points.empty() || Vector3::Distance(m_Points.back().position, here) >= m_MinDistance) {
      m_Points.push_back(Point{here, 0.0f});
      changed = true;
    }
  }
  // Called only on a change, because it makes the cached box of every renderer stale.
  if (changed) BoundsChanged();
}

void TrailRenderer::StepAll(float seconds) {
  auto& all = Trails();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Trails without an object, or already destroyed but still listed, are skipped, since `Step`
    // reads the transform.
    if (all[i]->attached() && !all[i]->IsDestroyed()) all[i]->Step(seconds);
  }
}

Bounds TrailRenderer::bounds() const {
  if (m_Points.empty()) return Bounds(transform().position(), Vector3::zero());
  // The points are world positions already, so no matrix is applied, unlike in `Renderer::bounds`.
  // Points (0, 0, 0) and (4, 2, 0) give centre (2, 1, 0) and size (4, 2, 0).
  Vector3 lo = m_Points.front().position;
  Vector3 hi = lo;
  for (const Point& p : m_Points) {
    lo = Vector3::Min(lo, p.position);
    hi = Vector3::Max(hi, p.position);
  }
  return Bounds((lo + hi) * 0.5f, hi - lo);
}

bool TrailRenderer::ApplyFields(const nlohmann::json& f, std::string& error) {
  constexpr std::string_view T = "TrailRenderer";
  // The chain stops at the first failure, so `error` keeps that step's message and later fields
  // are not read.
  return CheckRendererNames(f, {"time", "minVertexDistance", "emitting"}, T, error) && ApplyRendererFields(f, error) &&
         fields::Read(f, T, "time", m_Time, error) && fields::Read(f, T, "minVertexDistance", m_MinDistance, error) &&
         fields::Read(f, T, "emitting", m_Emitting, error);
}

}  // namespace fv::platform
