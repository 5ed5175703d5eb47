/*
 * Works out what a tutorial mask shows and which touches it lets through. For the drawn holes,
 * callers fill parallel lists and set a change mark; Update then stages at most five holes in the
 * m_Final lists, and Flush copies those to the material and empties the stage. Awake must run
 * first, since it creates the material the later steps write to. For touches, SetClickRegion
 * stores a region, the raycast check tests a point against it, and the click handler reports the
 * result. The two remaining types invert a mask, one for touches and one for drawing.
 */
#include "presentation/tutorial/tutorial_masks.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"

namespace fv {

using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

// ---- ImageMaskHoles ----------------------------------------------------------------------------

void ImageMaskHoles::Awake() {
  m_Img = GetComponent<platform::Image>();
  m_Mat = std::make_shared<platform::Material>(platform::Shader::Find(kShaderName));
  // The image and this component share one material object, so later writes through m_Mat show in
  // the image without setting it again.
  if (platform::Image* img = m_Img.Get()) img->set_material(m_Mat);
  m_FinalHoles.reserve(kMaxHoles);
  m_FinalWidths.reserve(kMaxHoles);
  m_FinalHeights.reserve(kMaxHoles);
  m_FinalHoleTypes.reserve(kMaxHoles);
}

void ImageMaskHoles::Start() {
  // Forces the first Update to rebuild. The screen size is stored just below, so the size
  // comparison alone would see no difference.
  m_PropertyChanged = true;
  m_ScreenWidth = static_cast<float>(platform::Screen::width());
  m_ScreenHeight = static_cast<float>(platform::Screen::height());
  m_Mat->SetFloat("_DesignWidth", DesignScreenWidth);
  m_Mat->SetFloat("_DesignHeight", DesignScreenHeight);
  m_Mat->SetFloat("_Feather", Feather);
}

float ImageMaskHoles::ScaleFactor(float W, float H) {
  // 1.7777778 is 16/9 and 0.5625 is 9/16, so on narrower screens the height cancels out: 1024 ×
  // 768 gives 1.0667 × 0.75 = 0.8, which is 1024 / 1280. A wider 2400 × 1080 takes 1.5 from its
  // height alone. H must not be zero; Update checks that before calling.
  return (H / DesignScreenHeight) * (W / H > 1.7777778f ? 1.0f : (W / H) * 0.5625f);
}

Vector2 ImageMaskHoles::ConvertScreenPointTo1280X720(const Vector2& pos) const {
  // Each axis is scaled on its own, using the stored screen size, which must already be set and
  // non-zero. On 1920 × 1080 the point (960, 540) becomes (640, 360).
  return {pos.x * DesignScreenWidth / m_ScreenWidth, pos.y * DesignScreenHeight / m_ScreenHeight};
}

void ImageMaskHoles::AddHole(float x, float y, float radius) {
  HoleCenters.emplace_back(x, y, 0, 0);
  // The radius goes into both size lists, because the four fixed-hole lists must keep one entry
  // per hole at the same index.
  Widths.push_back(radius);
  Heights.push_back(radius);
  HoleTypes.push_back(Circle);
  m_PropertyChanged = true;
}

void ImageMaskHoles::AddRect(float x, float y, float width, float height) {
  HoleCenters.emplace_back(x, y, 0, 0);
  Widths.push_back(width);
  Heights.push_back(height);
  HoleTypes.push_back(Rect);
  m_PropertyChanged = true;
}

void ImageMaskHoles::AddTransform(platform::Transform* trans, float radius, platform::SceneObject* hand) {
  AddTransformRect(trans, radius, radius, hand);
  // The call above has just added a rectangle as the last entry; only its type needs changing.
  TransformHoleTypes.back() = Circle;
}

void ImageMaskHoles::AddTransformRect(platform::Transform* trans, float width, float height,
                                      platform::SceneObject* hand) {
  // A null object still takes a slot here, and so does a null hand below, which keeps the lists
  // matched by index. Update skips such entries.
  HoleTransforms.emplace_back(trans);
  TransformRadiuses.emplace_back(width, height);
  Hands.emplace_back(hand);
  TransformHoleTypes.push_back(Rect);
  // The hand becomes a child of the mask object; Update then places it on the followed object.
  if (hand) hand->transform().SetParent(&transform(), false);
  m_PropertyChanged = true;
}

void ImageMaskHoles::ClearAll() {
  HoleCenters.clear();
  Widths.clear();
  Heights.clear();
  HoleTypes.clear();
  HoleTransforms.clear();
  TransformRadiuses.clear();
  // Only the references are dropped: a hand object is neither destroyed nor detached from the
  // mask.
  Hands.clear();
  TransformHoleTypes.clear();
  ClearStack();
  m_PropertyChanged = true;
}

void ImageMaskHoles::SetFeather(float feather) {
  Feather = feather;
  m_Mat->SetFloat("_Feather", feather);
}

void ImageMaskHoles::SetMaskOpacity(float opacity) {
  platform::Image* img = m_Img.Get();
  if (!img) return;
  platform::Color c = img->color();
  // Only alpha changes, so the image keeps its tint.
  c.a = opacity;
  img->set_color(c);
}

void ImageMaskHoles::PushStack(const Vector4& hole, int type, float width, float height) {
  m_FinalHoles.push_back(hole);
  // The type is stored as a float because the material receives it in a float array. The four
  // m_Final lists grow together and share one index.
  m_FinalHoleTypes.push_back(static_cast<float>(type));
  m_FinalWidths.push_back(width);
  m_FinalHeights.push_back(height);
}

void ImageMaskHoles::PopStack() {
  if (m_FinalHoles.empty()) return;
  m_FinalHoles.pop_back();
  m_FinalHoleTypes.pop_back();
  m_FinalWidths.pop_back();
  m_FinalHeights.pop_back();
}

void ImageMaskHoles::ClearStack() {
  m_FinalHoles.clear();
  m_FinalHoleTypes.clear();
  m_FinalWidths.clear();
  m_FinalHeights.clear();
}

void ImageMaskHoles::Flush() {
  const auto count = static_cast<int>(m_FinalHoles.size());
  // The count is taken before padding, so it tells real holes from the zero entries added below.
  m_Mat->SetInt("_HasHoles", count);
  // The shader's arrays hold five: pad so the first assignment fixes that length.
  std::vector<Vector4> centers = m_FinalHoles;
  std::vector<float> types = m_FinalHoleTypes, widths = m_FinalWidths, heights = m_FinalHeights;
  // Can only grow the copies, since Update never stages more than kMaxHoles. With two holes
  // staged, entries 2 to 4 are zero.
  centers.resize(kMaxHoles);
  types.resize(kMaxHoles);
  widths.resize(kMaxHoles);
  heights.resize(kMaxHoles);
  m_Mat->SetVectorArray("_Centers", centers);
  m_Mat->SetFloatArray("_Types", types);
  m_Mat->SetFloatArray("_Widths", widths);
  m_Mat->SetFloatArray("_Heights", heights);
  // Without this the next rebuild would add to the old holes and soon run out of its five places.
  ClearStack();
}

void ImageMaskHoles::Update() {
  const std::size_t followed = std::min({HoleTransforms.size(), TransformRadiuses.size(), TransformHoleTypes.size()});
  // Runs before the early return below, so hands follow their objects every frame, even when no
  // hole is rebuilt. Hands may be shorter than the other lists; the extra holes then have no hand.
  for (std::size_t i = 0; i < followed && i < Hands.size(); ++i) {
    platform::Transform* t = HoleTransforms[i].Get();
    platform::SceneObject* hand = Hands[i].Get();
    if (t && hand) hand->transform().set_position(t->position());
  }
  const auto W = static_cast<float>(platform::Screen::width());
  const auto H = static_cast<float>(platform::Screen::height());
  // A frame with no change and the same screen size stops here and leaves the material as it is.
  if (!m_PropertyChanged && W == m_ScreenWidth && H == m_ScreenHeight) return;
  if (W <= 0 || H <= 0) return;  // nothing to scale against; the mark stays for a real screen
  m_PropertyChanged = false;
  // Must be stored before the holes are staged, because ConvertScreenPointTo1280X720 divides by
  // these values.
  m_ScreenWidth = W;
  m_ScreenHeight = H;
  const float f = ScaleFactor(W, H);
  m_Mat->SetFloat("_ScreenScaleFactor", f);
  m_Mat->SetFloat("_DesignWidth", DesignScreenWidth);
  m_Mat->SetFloat("_DesignHeight", DesignScreenHeight);
  // The feather grows with the screen: 10 at a scale of 1.5 is written as 15.
  m_Mat->SetFloat("_Feather", f * Feather);

  const std::size_t fixed = std::min({HoleCenters.size(), Widths.size(), Heights.size(), HoleTypes.size()});
  // The shortest list limits the loops and the longest shows a mismatch: sizes 3, 3 and 2 stage
  // two holes and warn. Hands takes no part in this check.
  const std::size_t followedAll = std::max({HoleTransforms.size(), TransformRadiuses.size(), TransformHoleTypes.size()});
  const std::size_t fixedAll = std::max({HoleCenters.size(), Widths.size(), Heights.size(), HoleTypes.size()});
  if (followed != followedAll || fixed != fixedAll) {
    platform::Console::Warning("ImageMaskHoles '" + sceneObject().name() +
                               "': hole lists of unequal length; staging stops at the shortest");
  }
  platform::Camera* camera = platform::Camera::main();
  // Followed holes are staged first and so have priority for the five places. One that is skipped
  // uses none.
  for (std::size_t i = 0; i < followed && m_FinalHoles.size() < kMaxHoles; ++i) {
    platform::Transform* t = HoleTransforms[i].Get();
    // Without a main camera no followed hole can be placed, but the fixed ones below are still
    // staged.
    if (!t || !camera) continue;
    const Vector3 sp = camera->WorldToScreenPoint(t->position());
    const Vector2 design = ConvertScreenPointTo1280X720(Vector2(sp.x, sp.y));
    // The centre is converted to design space, while the size is multiplied by the screen scale.
    PushStack(Vector4(design.x, design.y, 0, 0), TransformHoleTypes[i], f * TransformRadiuses[i].x,
              f * TransformRadiuses[i].y);
  }
  // Takes the places left over: after three followed holes, only the first two fixed ones fit.
  // Centres and sizes are passed on as given.
  for (std::size_t i = 0; i < fixed && m_FinalHoles.size() < kMaxHoles; ++i) {
    PushStack(HoleCenters[i], HoleTypes[i], Widths[i], Heights[i]);
  }
  // Runs even with nothing staged, so that after ClearAll the material receives a count of 0.
  Flush();
}

bool ImageMaskHoles::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // An unknown field name fails first, and Feather is then not read.
  return platform::CheckFieldNames(fields, {"Feather"}, "ImageMaskHoles", error) &&
         platform::ReadOptional(fields, "Feather", "ImageMaskHoles", Feather, platform::ReadFloat, error);
}

void ImageMaskHoles::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(HoleTransforms, Hands, m_Img);
}

// ---- GuideMaskComponent ------------------------------------------------------------------------

namespace CorvinaGame {

void GuideMaskComponent::Awake() {
  // An object already assigned wins over the path from the content data. A path that finds nothing
  // only gives a warning, and the hint is then not shown.
  if (!Text && !m_TextPath.empty()) {
    Text = sceneObject().FindChild(m_TextPath);
    if (!Text) platform::Console::Warning("GuideMaskComponent.Text: nothing at '" + m_TextPath + "'");
  }
}

platform::Routine GuideMaskComponent::StartShowText(float delay) {
  co_await platform::WaitForSeconds(delay);
  // The reference is read after the wait, because the hint object may be replaced or gone by then.
  if (platform::SceneObject* text = Text.Get()) text->SetActive(true);
}

// Each call starts its own wait; an earlier one is not cancelled.
void GuideMaskComponent::ShowText(float delay) { StartCoroutine(StartShowText(delay)); }

void GuideMaskComponent::SetClickRegion(int regionType, const Vector3& pos, const Vector2& region,
                                        platform::ACTION_STRING onCheckRegion) {
  Vector2 size = region;
  const int screenHeight = platform::Screen::height();
  // A screen without height has no scale to apply; the size stays as given.
  if (regionType == 2 && screenHeight > 0) size = size * (720.0f / static_cast<float>(screenHeight));
  // Also selects the mode of IsRaycastLocationValid: an empty callback makes the mask filter
  // touches instead of reporting them.
  m_CheckRegion = std::move(onCheckRegion);
  m_RegionType = regionType;
  m_Center = pos;
  m_Size = size;
}

bool GuideMaskComponent::IsRaycastInRegion(const Vector2& sp, const platform::Camera* eventCamera) const {
  // The type starts at -1, so no point counts as inside until a region is set.
  if (m_RegionType <= 0) return false;
  const platform::RectTransform& rect = platform::RectTransform::Of(sceneObject());
  Vector2 local, center;
  platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, sp, eventCamera, local);
  // m_Center is a screen point too. Converting both points into this object's rectangle lets them
  // be compared in the same local units.
  platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(m_Center.x, m_Center.y),
                                                                     eventCamera, center);
  if (m_RegionType == 2) {
    // m_Size is a half extent here: a size of 100 × 50 around (0, 0) covers -100..100 by -50..50.
    // Points exactly on the edge are outside.
    return local.x > center.x - m_Size.x && local.x < center.x + m_Size.x && local.y > center.y - m_Size.y &&
           local.y < center.y + m_Size.y;
  }
  // For a circle only the x part of the size is used, as the radius.
  if (m_RegionType == 1) return (local - center).magnitude() < m_Size.x;
  return false;
}

bool GuideMaskComponent::IsRaycastLocationValid(const Vector2& sp, const platform::Camera* eventCamera) {
  // Without a callback the mask lets touches through inside the region and stops them outside it.
  // With no region set it stops them all.
  if (!m_CheckRegion) return !IsRaycastInRegion(sp, eventCamera);
  // With a callback the mask takes each touch itself and remembers whether the latest tested point
  // was inside, for OnPointerClick to report.
  m_ClickValid = IsRaycastInRegion(sp, eventCamera);
  return true;
}

void GuideMaskComponent::OnPointerClick(platform::PointerEventData&) {
  // The click position is not tested again; the answer comes from the last raycast check.
  if (m_CheckRegion) m_CheckRegion(m_ClickValid ? "valid" : "invalid");
}

bool GuideMaskComponent::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // Only the path is stored here; Awake looks up the object.
  return platform::CheckFieldNames(fields, {"Text"}, "GuideMaskComponent", error) &&
         platform::ReadOptional(fields, "Text", "GuideMaskComponent", m_TextPath, platform::ReadString, error);
}

void GuideMaskComponent::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(Text);
}

}  // namespace CorvinaGame

// ---- Hole, HoleImage ---------------------------------------------------------------------------

bool Hole::IsRaycastLocationValid(const Vector2& sp, const platform::Camera* eventCamera) {
  // An inactive or disabled hole refuses no point.
  if (!isActiveAndEnabled()) return true;
  return !platform::RectTransformUtility::RectangleContainsScreenPoint(platform::RectTransform::Of(sceneObject()), sp,
                                                                      eventCamera);
}

std::shared_ptr<platform::Material> HoleImage::GetModifiedMaterial(
    const std::shared_ptr<platform::Material>& baseMaterial) {
  const int depth = maskable() ? MaskDepth(sceneObject()) : 0;
  const platform::Mask* own = GetComponent<platform::Mask>();
  // With depth 0 the reference and read mask below would both be 0, and a not-equal test could
  // never pass, so the base material is used. The same goes for an image with its own enabled
  // mask. Any variant from an earlier call is released first.
  if (depth == 0 || (own && own->MaskEnabled())) {
    platform::StencilMaterial::Remove(m_HoleMaterial);
    m_HoleMaterial = nullptr;
    return baseMaterial;
  }
  // One bit per enclosing mask level: depth 1 gives 1, depth 2 gives 3 (binary 11).
  const int ref = (1 << depth) - 1;
  // At depth 2 a pixel is drawn unless both low stencil bits are set. Keep and a write mask of 0
  // leave the stencil unchanged for whatever is drawn later.
  auto variant = platform::StencilMaterial::Add(baseMaterial, ref, platform::StencilOp::Keep,
                                                platform::CompareFunction::NotEqual, platform::ColorWriteMask::All,
                                                ref, 0);
  // The old variant is released only after the new one is obtained, so if both are the same shared
  // entry it stays held throughout.
  platform::StencilMaterial::Remove(m_HoleMaterial);
  m_HoleMaterial = variant;
  return variant;
}

void HoleImage::OnDisable() {
  Image::OnDisable();
  // Gives back the variant this image holds; clearing the pointer keeps it from being released a
  // second time.
  platform::StencilMaterial::Remove(m_HoleMaterial);
  m_HoleMaterial = nullptr;
}

// ---- registration ------------------------------------------------------------------------------

void RegisterTutorialComponents() {
  using platform::ComponentFactory;
  ComponentFactory::Register<ImageMaskHoles>("ImageMaskHoles");
  ComponentFactory::Register<CorvinaGame::GuideMaskComponent>("GuideMaskComponent");
  ComponentFactory::Register<Hole>("Hole");
  ComponentFactory::Register<HoleImage>("HoleImage");
}

void BindTutorial(platform::LuaEnv& env) {
  using platform::Component;
  using platform::LuaClass;
  // List setters mark the holes for rebuilding, as an edit in the editor does.
  LuaClass<ImageMaskHoles>(env, "ImageMaskHoles")
      .Base<Component>()
      .Constant("Circle", ImageMaskHoles::Circle)
      .Constant("Rect", ImageMaskHoles::Rect)
      .Method("AddHole", &ImageMaskHoles::AddHole)
      .Method("AddRect", &ImageMaskHoles::AddRect)
      .Method("AddTransform", &ImageMaskHoles::AddTransform)
      .Method("AddTransformRect", &ImageMaskHoles::AddTransformRect)
      .Method("ClearAll", &ImageMaskHoles::ClearAll)
      .Method("SetFeather", &ImageMaskHoles::SetFeather)
      .Method("SetMaskOpacity", &ImageMaskHoles::SetMaskOpacity)
      .Property("Feather", [](const ImageMaskHoles& m) { return m.Feather; },
                [](ImageMaskHoles& m, float v) {
                  // Writes the field and leaves the material to the next Update, which applies the
                  // scale.
                  m.Feather = v;
                  m.MarkChanged();
                })
      .Property("HoleCenters", [](const ImageMaskHoles& m) { return m.HoleCenters; },
                [](ImageMaskHoles& m, std::vector<Vector4> v) {
                  // The getter returns a copy, so a script that edits the list must assign it back
                  // for the change to count. The other list properties work the same way.
                  m.HoleCenters = std::move(v);
                  m.MarkChanged();
                })
      .Property("Widths", [](const ImageMaskHoles& m) { return m.Widths; },
                [](ImageMaskHoles& m, std::vector<float> v) {
                  m.Widths = std::move(v);
                  m.MarkChanged();
                })
      .Property("Heights", [](const ImageMaskHoles& m) { return m.Heights; },
                [](ImageMaskHoles& m, std::vector<float> v) {
                  m.Heights = std::move(v);
                  m.MarkChanged();
                })
      .Property("HoleTypes", [](const ImageMaskHoles& m) { return m.HoleTypes; },
                [](ImageMaskHoles& m, std::vector<int> v) {
                  m.HoleTypes = std::move(v);
                  m.MarkChanged();
                })
      .Property("TransformHoleTypes", [](const ImageMaskHoles& m) { return m.TransformHoleTypes; },
                [](ImageMaskHoles& m, std::vector<int> v) {
                  m.TransformHoleTypes = std::move(v);
                  m.MarkChanged();
                })
      .Property("TransformRadiuses", [](const ImageMaskHoles& m) { return m.TransformRadiuses; },
                [](ImageMaskHoles& m, std::vector<Vector2> v) {
                  m.TransformRadiuses = std::move(v);
                  m.MarkChanged();
                })
      .Property("HoleTransforms",
                [](const ImageMaskHoles& m) {
                  std::vector<platform::Transform*> out;
                  // Empty references come out as null instead of being left out, so indices still
                  // match the size and type lists.
                  for (const auto& r : m.HoleTransforms) out.push_back(r.Get());
                  return out;
                },
                [](ImageMaskHoles& m, std::vector<platform::Transform*> v) {
                  // Hands is not replaced along with this list: existing hands stay at their index
                  // and follow whatever object now stands there.
                  m.HoleTransforms.assign(v.begin(), v.end());
                  m.MarkChanged();
                });
  using CorvinaGame::GuideMaskComponent;
  LuaClass<GuideMaskComponent>(env, "CorvinaGame.GuideMaskComponent")
      .Base<Component>()
      .Method("ShowText", &GuideMaskComponent::ShowText)
      .Method("SetClickRegion", &GuideMaskComponent::SetClickRegion)
      .Method("IsRaycastLocationValid",
              [](GuideMaskComponent& g, const Vector2& sp, platform::Camera* cam) {
                return g.IsRaycastLocationValid(sp, cam);
              })
      .Method("OnPointerClick", [](GuideMaskComponent& g, platform::PointerEventData& e) { g.OnPointerClick(e); })
      .Property("Text", [](const GuideMaskComponent& g) { return g.Text.Get(); },
                [](GuideMaskComponent& g, platform::SceneObject* o) { g.Text = o; });
  // Neither class adds script members; Lua sees what their base types offer.
  LuaClass<Hole>(env, "Hole").Base<platform::Mask>();
  LuaClass<HoleImage>(env, "HoleImage").Base<platform::Image>();
}

}  // namespace fv
