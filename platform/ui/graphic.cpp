/*
 * Builds the vertices and picks the material of interface graphics. `Graphic::Rebuild` fills a
 * `VertexHelper`, lets the enabled mesh modifiers on the object edit it, flattens the result into
 * the stored stream, then passes the material through the graphic's own stencil step and the
 * object's material modifiers. Setters such as `set_color` only mark vertices or material dirty,
 * and the work waits for a rebuild. `Mask` and `MaskableGraphic` agree on stencil bits through
 * `MaskDepth`, and both hold one variant from `StencilMaterial` that they release when it is
 * replaced or when they are disabled.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"

namespace fv::platform {

namespace {
// Allocated on first use and never freed, so the list stays usable while static objects are torn
// down at exit.
std::vector<Graphic*>& Live() {
  static auto* l = new std::vector<Graphic*>;
  return *l;
}

// Clamps before scaling, so a channel outside 0 to 1 cannot wrap in the 8-bit result. It rounds to
// nearest: 0.5 gives 127.5, which becomes 128.
Color32 ToColor32(const Color& c) {
  auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return Color32(b(c.r), b(c.g), b(c.b), b(c.a));
}
}  // namespace

// ---- VertexHelper ---------------------------------------------------------------------------------

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector2& uv0) {
  m_Vertices.push_back(UIVertex{position, color, uv0});
}

// Indices are stored unchecked. They have to name existing vertices by the time
// `GetUIVertexStream` runs, since it does not check them either.
void VertexHelper::AddTriangle(int a, int b, int c) {
  m_Indices.push_back(a);
  m_Indices.push_back(b);
  m_Indices.push_back(c);
}

// The two triangles share corners through the indices, so a quad costs 4 vertices and 6 indices.
// With 4 vertices already present, start is 4 and the triangles are 4, 5, 6 and 6, 7, 4.
void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
  const int start = currentVertCount();
  for (const UIVertex& v : quad) m_Vertices.push_back(v);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

// Unrolls the indices, so a shared corner comes out once for each triangle using it: a quad's 4
// vertices become 6. The effects can then copy and reorder whole triangles without caring about
// indices.
void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  stream.reserve(m_Indices.size());
  for (int i : m_Indices) stream.push_back(m_Vertices[static_cast<std::size_t>(i)]);
}

// Appends after whatever the helper already holds, which is why the effects call `Clear` first.
// Shared corners are not merged again: a quad that came out as 6 vertices goes back in as 6.
void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
  const int start = currentVertCount();
  for (std::size_t i = 0; i < stream.size(); ++i) {
    m_Vertices.push_back(stream[i]);
    m_Indices.push_back(start + static_cast<int>(i));
  }
}

// ---- Graphic ---------------------------------------------------------------------------------------

Graphic::Graphic(const Graphic& other)
    : Component(other), m_Color(other.m_Color), m_Material(other.m_Material), m_RaycastTarget(other.m_RaycastTarget) {}

const std::vector<Graphic*>& Graphic::all() { return Live(); }

// The slot records this graphic's place in the live list, so `OnDisable` finds it without a
// search. The canvas order is marked because the set of graphics to be ordered has changed.
void Graphic::OnEnable() {
  m_Slot = Live().size();
  Live().push_back(this);
  SetAllDirty();
  Canvas::MarkOrderDirty();
}

void Graphic::OnDisable() {
  auto& l = Live();
  // An unset slot is the largest `size_t` and fails the bound test, so a disable without a
  // matching enable removes nothing.
  if (m_Slot < l.size() && l[m_Slot] == this) {
    l[m_Slot] = l.back();
    l[m_Slot]->m_Slot = m_Slot;
    l.pop_back();
  }
  m_Slot = static_cast<std::size_t>(-1);
  m_Depth = -1;
  Canvas::MarkOrderDirty();
}

void Graphic::OnDestroy() {}

// The colour is written into the vertices, so a change needs them rebuilt. An equal colour returns
// early and costs no rebuild.
void Graphic::set_color(const Color& color) {
  if (m_Color == color) return;
  m_Color = color;
  SetVerticesDirty();
}

std::shared_ptr<Material> Graphic::material() const {
  return m_Material ? m_Material : Material::defaultInterfaceMaterial();
}

void Graphic::set_material(std::shared_ptr<Material> material) {
  m_Material = std::move(material);
  SetMaterialDirty();
}

// The graphic's own step comes first, then the modifiers in component order, each receiving the
// previous result. This is not a plain getter: the steps can take and release stencil variants.
std::shared_ptr<Material> Graphic::materialForRendering() {
  std::shared_ptr<Material> m = ModifyOwnMaterial(material());
  for (std::size_t i = 0; i < sceneObject().componentCount(); ++i) {
    Component* c = sceneObject().GetComponentAt(i);
    auto* mod = dynamic_cast<IMaterialModifier*>(c);
    // The graphic itself is skipped because `ModifyOwnMaterial` has already applied its own
    // change.
    if (!mod || !c->enabled() || c == this) continue;
    m = mod->GetModifiedMaterial(m);
  }
  return m;
}

RectTransform* Graphic::rectTransform() const {
  return attached() ? dynamic_cast<RectTransform*>(&transform()) : nullptr;
}

// A canvas that is disabled or inactive is passed over and the walk goes on upward. Null means
// that no live canvas encloses the object.
Canvas* Graphic::canvas() const {
  for (const SceneObject* o = &sceneObject(); o; o = o->parent()) {
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
      auto* c = dynamic_cast<Canvas*>(o->GetComponentAt(i));
      if (c && c->isActiveAndEnabled()) return c;
    }
  }
  return nullptr;
}

// Without a `RectTransform`, as on an unattached graphic, the result is a default `Rect`.
Rect Graphic::PixelAdjustedRect() const {
  const RectTransform* rt = rectTransform();
  return rt ? rt->rect() : Rect();
}

// Starts from an empty helper and spans uv 0 to 1 across the rectangle. Only the graphic's own
// colour goes into the vertices; group alpha is left to `ColorWithGroups`.
void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = PixelAdjustedRect();
  const Color32 c = ToColor32(m_Color);
  vh.Clear();
  UIVertex quad[4] = {{Vector3(r.x, r.y, 0), c, Vector2(0, 0)},
                      {Vector3(r.x, r.y + r.height, 0), c, Vector2(0, 1)},
                      {Vector3(r.x + r.width, r.y + r.height, 0), c, Vector2(1, 1)},
                      {Vector3(r.x + r.width, r.y, 0), c, Vector2(1, 0)}};
  vh.AddUIVertexQuad(quad);
}

// Redoes both vertices and material, whichever flag was set. Mesh modifiers see each other's
// edits: with an `Outline` followed by a `Shadow`, one quad grows from 6 to 30 and then to 60
// stream vertices.
void Graphic::Rebuild() {
  VertexHelper vh;
  OnPopulateMesh(vh);
  for (std::size_t i = 0; i < sceneObject().componentCount(); ++i) {
    Component* c = sceneObject().GetComponentAt(i);
    auto* mod = dynamic_cast<IMeshModifier*>(c);
    if (mod && c->enabled()) mod->ModifyMesh(vh);
  }
  vh.GetUIVertexStream(m_Stream);
  m_ForRendering = materialForRendering();
  // The flags are cleared last, so a dirty mark made by a modifier during this build is cleared
  // with them.
  m_VerticesDirty = false;
  m_MaterialDirty = false;
  ++m_RebuildCount;
}

Color Graphic::ColorWithGroups() const {
  Color c = m_Color;
  c.a *= CanvasGroup::AlphaAt(sceneObject());
  return c;
}

// Walks from this object toward the root and returns at the first refusal, so the order of
// components decides which filter is asked first but not the outcome among plain filters.
bool Graphic::Raycast(const Vector2& sp, const Camera* eventCamera) const {
  if (!isActiveAndEnabled()) return false;
  bool ignoreParentGroups = false;
  bool continueTraversal = true;
  for (const SceneObject* o = &sceneObject(); o && continueTraversal; o = o->parent()) {
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
      Component* c = o->GetComponentAt(i);
      // Ends the walk after this object, not at this component: the remaining filters and groups
      // beside the canvas are still asked.
      if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && canvas->enabled() && canvas->overrideSorting()) {
        continueTraversal = false;
      }
      if (!c->isActiveAndEnabled()) continue;
      if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
        if (ignoreParentGroups) continue;
        // A group that ignores its parents still has its own say on the next line. After it,
        // groups met later are skipped, while other filters such as `Mask` go on being asked.
        if (group->ignoreParentGroups()) ignoreParentGroups = true;
        if (!group->blocksRaycasts()) return false;
        continue;
      }
      if (auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c)) {
        if (!filter->IsRaycastLocationValid(sp, eventCamera)) return false;
      }
    }
  }
  return true;
}

// Reading stops at the first bad field. An unknown shader name is an error and leaves the current
// material in place.
bool Graphic::ApplyGraphicFields(const nlohmann::json& fields, std::string& error) {
  if (!ReadOptional(fields, "color", "Graphic", m_Color, ReadColor, error)) return false;
  if (!ReadOptional(fields, "raycastTarget", "Graphic", m_RaycastTarget, ReadBool, error)) return false;
  if (auto it = fields.find("material"); it != fields.end()) {
    std::string shader;
    if (!ReadString(*it, "Graphic.material", shader, error)) return false;
    auto s = Shader::Find(shader);
    if (!s) {
      error = "Graphic.material: no shader \"" + shader + "\"";
      return false;
    }
    // Makes a new `Material` for each call, so two graphics naming the same shader do not share
    // one.
    m_Material = std::make_shared<Material>(std::move(s));
  }
  return true;
}

// ---- MaskableGraphic -------------------------------------------------------------------------------

void MaskableGraphic::set_maskable(bool value) {
  if (m_Maskable == value) return;
  m_Maskable = value;
  SetMaterialDirty();
}

// Masks on an object are counted before the canvas test, so a mask beside the overriding canvas
// still counts. Two enabled masks above with no such canvas give 2.
int MaskableGraphic::MaskDepth(const SceneObject& object) {
  int depth = 0;
  for (const SceneObject* o = object.parent(); o; o = o->parent()) {
    for (Mask* m : o->GetComponents<Mask>()) {
      if (m->MaskEnabled()) ++depth;
    }
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->overrideSorting()) break;
  }
  return depth;
}

// Runs on each material rebuild and keeps `m_MaskMaterial` in step: every path either replaces the
// variant held or releases it.
std::shared_ptr<Material> MaskableGraphic::ModifyOwnMaterial(const std::shared_ptr<Material>& base) {
  m_StencilDepth = m_Maskable ? MaskDepth(sceneObject()) : 0;
  if (m_StencilDepth > 0) {
    if (const Mask* own = GetComponent<Mask>(); own && own->MaskEnabled()) {
      // The object's own mask sets the stencil for it.
      StencilMaterial::Remove(m_MaskMaterial);
      m_MaskMaterial = nullptr;
      return base;
    }
    // One bit per enclosing mask, lowest first. At depth 2 the reference is 3, so a pixel is drawn
    // only where both masks wrote their bits.
    const int ref = (1 << m_StencilDepth) - 1;
    auto variant = StencilMaterial::Add(base, ref, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, ref, 0);
    // The new variant is taken before the old one is released, so a rebuild that ends on the same
    // variant does not let go of it in between.
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = variant;
    return variant;
  }
  StencilMaterial::Remove(m_MaskMaterial);
  m_MaskMaterial = nullptr;
  return base;
}

// The variant is not held while disabled. `OnEnable` marks the material dirty, so the next rebuild
// takes one again.
void MaskableGraphic::OnDisable() {
  StencilMaterial::Remove(m_MaskMaterial);
  m_MaskMaterial = nullptr;
  Graphic::OnDisable();
}

// ---- Mask ------------------------------------------------------------------------------------------

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }
RectTransform* Mask::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }
// The graphic has to be live as well, because it is the graphic's drawing that writes the stencil.
bool Mask::MaskEnabled() const {
  const Graphic* g = graphic();
  return isActiveAndEnabled() && g && g->isActiveAndEnabled();
}

// Only the colour write mask of the mask's own graphic depends on this, so the graphics below need
// no rebuild.
void Mask::set_showMaskGraphic(bool value) {
  if (m_ShowMaskGraphic == value) return;
  m_ShowMaskGraphic = value;
  if (Graphic* g = graphic()) g->SetMaterialDirty();
}

// Graphics below count this mask in their depth, so switching it on or off changes the stencil
// reference they need.
void Mask::MarkBelowDirty() {
  for (Graphic* g : sceneObject().GetComponentsInChildren<Graphic>(true)) g->SetMaterialDirty();
}

void Mask::OnEnable() { MarkBelowDirty(); }
void Mask::OnDisable() {
  StencilMaterial::Remove(m_MaskMaterial);
  m_MaskMaterial = nullptr;
  MarkBelowDirty();
}

std::shared_ptr<Material> Mask::GetModifiedMaterial(const std::shared_ptr<Material>& base) {
  if (!MaskEnabled()) return base;
  const int depth = MaskableGraphic::MaskDepth(sceneObject());
  if (depth >= 8) {
    Console::Warning("Attempting to use a stencil mask with depth > 8 on '" + sceneObject().name() + "'");
    return base;
  }
  // The reference carries this mask's bit and those of the masks around it. At depth 1 the bit is
  // 2: the test reads with mask 1, so it passes only inside the outer mask, and then writes 3,
  // which is what graphics at depth 2 compare with.
  const int bit = 1 << depth;
  const ColorWriteMask colorMask = m_ShowMaskGraphic ? ColorWriteMask::All : ColorWriteMask::None;
  std::shared_ptr<Material> variant;
  // An outermost mask has no earlier bits to test, so it writes unconditionally.
  if (depth == 0) {
    variant = StencilMaterial::Add(base, 1, StencilOp::Replace, CompareFunction::Always, colorMask);
  } else {
    variant = StencilMaterial::Add(base, bit | (bit - 1), StencilOp::Replace, CompareFunction::Equal, colorMask,
                                   bit - 1, bit | (bit - 1));
  }
  StencilMaterial::Remove(m_MaskMaterial);
  m_MaskMaterial = variant;
  return variant;
}

// A mask that is off, or has no `RectTransform`, refuses nothing.
bool Mask::IsRaycastLocationValid(const Vector2& sp, const Camera* eventCamera) {
  if (!isActiveAndEnabled()) return true;
  const RectTransform* rt = rectTransform();
  return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, sp, eventCamera);
}

bool Mask::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return CheckFieldNames(fields, {"showMaskGraphic"}, "Mask", error) &&
         ReadOptional(fields, "showMaskGraphic", "Mask", m_ShowMaskGraphic, ReadBool, error);
}

// The stencil variant is left out on purpose of ownership: a mask releases the one it holds in
// `OnDisable`, so the copy starts with none.
std::unique_ptr<Component> Mask::Clone() const {
  auto copy = std::make_unique<Mask>();
  copy->m_ShowMaskGraphic = m_ShowMaskGraphic;
  copy->set_enabled(enabled());
  return copy;
}

// ---- effects ---------------------------------------------------------------------------------------

void BaseMeshEffect::MarkGraphicDirty() {
  if (Graphic* g = GetComponent<Graphic>()) g->SetVerticesDirty();
}
void BaseMeshEffect::OnEnable() { MarkGraphicDirty(); }
void BaseMeshEffect::OnDisable() { MarkGraphicDirty(); }

void Shadow::set_effectColor(const Color& c) {
  m_EffectColor = c;
  MarkGraphicDirty();
}
void Shadow::set_effectDistance(const Vector2& d) {
  // `std::clamp` lets NaN through, so values that are not finite are refused first and the old
  // distance stays.
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) {
    Console::Error("Shadow.effectDistance: the value is not finite");
    return;
  }
  m_EffectDistance = Vector2(std::clamp(d.x, -600.0f, 600.0f), std::clamp(d.y, -600.0f, 600.0f));
  MarkGraphicDirty();
}
void Shadow::set_useGraphicAlpha(bool value) {
  m_UseGraphicAlpha = value;
  MarkGraphicDirty();
}

// Reads only [start, end), so copies appended by an earlier call are not copied again unless the
// caller widens the range. Reserving first keeps the loop from reallocating.
void Shadow::ApplyShadow(std::vector<UIVertex>& stream, const Color32& color, std::size_t start, std::size_t end,
                         float x, float y) const {
  stream.reserve(stream.size() + (end - start));
  for (std::size_t i = start; i < end; ++i) {
    UIVertex v = stream[i];
    v.position.x += x;
    v.position.y += y;
    Color32 c = color;
    // The product is computed as an int, so it does not wrap: effect alpha 128 over vertex alpha
    // 128 is 16384 / 255, giving 64.
    if (m_UseGraphicAlpha) c.a = static_cast<std::uint8_t>(c.a * stream[i].color.a / 255);
    v.color = c;
    stream.push_back(v);
  }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled()) return;
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  // Taken before the copies are appended, n marks where they start, and the rotate relies on it.
  // For one quad n is 6: entries 6 to 11 move to the front and the original ends up behind them in
  // the stream.
  const std::size_t n = stream.size();
  ApplyShadow(stream, ToColor32(m_EffectColor), 0, n, m_EffectDistance.x, m_EffectDistance.y);
  // The copies draw first, behind the original.
  std::rotate(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n), stream.end());
  vh.Clear();
  vh.AddUIVertexTriangleStream(stream);
}

void Outline::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled()) return;
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  // All four calls copy the same first n vertices, so no copy is made of a copy. With n = 6 the
  // stream reaches 30, and the rotate puts the original at 24 to 29, where it draws last.
  const std::size_t n = stream.size();
  const Color32 c = ToColor32(effectColor());
  const Vector2 d = effectDistance();
  ApplyShadow(stream, c, 0, n, d.x, d.y);
  ApplyShadow(stream, c, 0, n, d.x, -d.y);
  ApplyShadow(stream, c, 0, n, -d.x, d.y);
  ApplyShadow(stream, c, 0, n, -d.x, -d.y);
  std::rotate(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n), stream.end());
  vh.Clear();
  vh.AddUIVertexTriangleStream(stream);
}

bool Shadow::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"effectColor", "effectDistance", "useGraphicAlpha"}, "Shadow", error)) return false;
  return ReadOptional(fields, "effectColor", "Shadow", m_EffectColor, ReadColor, error) &&
         ReadOptional(fields, "effectDistance", "Shadow", m_EffectDistance, ReadVector2, error) &&
         ReadOptional(fields, "useGraphicAlpha", "Shadow", m_UseGraphicAlpha, ReadBool, error);
}

// ---- RawImage --------------------------------------------------------------------------------------

Texture* RawImage::texture() const { return m_Texture.Get(); }
void RawImage::set_texture(Texture* texture) {
  // The vertices depend on the uv rectangle and not on the texture, so only the material is
  // marked.
  m_Texture = texture;
  SetMaterialDirty();
}
void RawImage::set_uvRect(const Rect& r) {
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) {
    Console::Error("RawImage.uvRect: the value is not finite");
    return;
  }
  m_UvRect = r;
  SetVerticesDirty();
}

void RawImage::SetNativeSize() {
  Texture* t = texture();
  RectTransform* rt = rectTransform();
  if (!t || !rt) return;
  // With both anchors at one point, `sizeDelta` is the size itself and not a difference from the
  // parent's. A 256 by 128 texture with a uv rectangle 0.5 wide and 1 high gives 128 by 128.
  rt->set_anchorMax(rt->anchorMin());
  rt->set_sizeDelta(Vector2(t->width() * m_UvRect.width, t->height() * m_UvRect.height));
}

// Differs from the base quad only in its uv, which comes from `m_UvRect`: x 0.25 and width 0.5 run
// from 0.25 to 0.75.
void RawImage::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = PixelAdjustedRect();
  const Color32 c = ToColor32(color());
  const Rect& uv = m_UvRect;
  vh.Clear();
  UIVertex quad[4] = {{Vector3(r.x, r.y, 0), c, Vector2(uv.x, uv.y)},
                      {Vector3(r.x, r.y + r.height, 0), c, Vector2(uv.x, uv.y + uv.height)},
                      {Vector3(r.x + r.width, r.y + r.height, 0), c, Vector2(uv.x + uv.width, uv.y + uv.height)},
                      {Vector3(r.x + r.width, r.y, 0), c, Vector2(uv.x + uv.width, uv.y)}};
  vh.AddUIVertexQuad(quad);
}

bool RawImage::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"color", "raycastTarget", "material", "maskable", "uvRect"}, "RawImage", error)) {
    return false;
  }
  if (!ApplyGraphicFields(fields, error)) return false;
  // Starts from the current value, so a missing field changes nothing, and goes through the setter
  // so that a real change marks the material dirty.
  bool maskable = this->maskable();
  if (!ReadOptional(fields, "maskable", "RawImage", maskable, ReadBool, error)) return false;
  set_maskable(maskable);
  if (auto it = fields.find("uvRect"); it != fields.end()) {
    const auto& v = *it;
    if (!v.is_array() || v.size() != 4) {
      error = "RawImage.uvRect must be [x, y, width, height]";
      return false;
    }
    // All four numbers are checked as floats before any is stored, so a bad entry leaves the old
    // rectangle whole.
    for (const auto& n : v) {
      if (!n.is_number() || !std::isfinite(n.get<float>())) {
        error = "RawImage.uvRect must be four finite numbers";
        return false;
      }
    }
    m_UvRect = Rect(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>());
  }
  return true;
}

}  // namespace fv::platform
