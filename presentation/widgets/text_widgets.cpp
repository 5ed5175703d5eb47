/*
 * Moves or builds the character quads of interface texts, and counts a number up in a text. The
 * two mesh modifiers read vertices already in the VertexHelper, shift them and write them back in
 * place, so they add no quads and rely on four vertices per character in text order. The shrinking
 * text fills an emptied helper itself, from a layout made at falling font sizes when best fit is
 * on. The number animation leaves the mesh alone; it keeps one coroutine handle, which enabling,
 * restarting and disabling go through, so a new count replaces the running one.
 */
#include "presentation/widgets/text_widgets.h"

#include <cmath>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/utf8_walk.h"
#include "platform/math/mathf.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/quaternion.h"
#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"

namespace fv {

using platform::UIVertex;
using platform::Vector3;
using platform::VertexHelper;

// ---- TextSpacing -----------------------------------------------------------------------------

bool TextSpacing::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // The chain stops at the first call that returns false, so an unknown field name is reported
  // before `Spacing` is touched.
  return platform::CheckFieldNames(fields, {"Spacing"}, "TextSpacing", error) &&
         platform::ReadOptional(fields, "Spacing", "TextSpacing", Spacing, platform::ReadFloat, error);
}

void TextSpacing::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled() || vh.currentVertCount() == 0) return;
  const platform::Text* text = GetComponent<platform::Text>();
  if (!text) {
    platform::Console::Error("Missing Text component");
    return;
  }
  HorizontalAligmentType alignment = HorizontalAligmentType::Left;
  switch (text->alignment()) {
    case platform::TextAnchor::UpperCenter:
    case platform::TextAnchor::MiddleCenter:
    case platform::TextAnchor::LowerCenter:
      alignment = HorizontalAligmentType::Center;
      break;
    case platform::TextAnchor::UpperRight:
    case platform::TextAnchor::MiddleRight:
    case platform::TextAnchor::LowerRight:
      alignment = HorizontalAligmentType::Right;
      break;
    default:
      break;
  }
  std::vector<std::string_view> lines;
  const std::string_view all = text->text();
  // Splitting keeps empty lines, because each line break still owns a quad that has to be counted.
  // A text that ends in a line break gives an empty last line of zero units, whose end index lies
  // before its start, so the vertex loop skips it.
  for (std::size_t from = 0;;) {
    const std::size_t at = all.find('\n', from);
    lines.push_back(all.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  std::vector<UIVertex> stream;
  // The stream is a triangle list with six vertices per quad, while the helper itself stores four.
  // Positions are worked out in the stream and copied back to the helper's corners.
  vh.GetUIVertexStream(stream);
  const int streamSize = static_cast<int>(stream.size());
  const int quadVerts = vh.currentVertCount();
  int start = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    // Every line but the last carries its line break's quad.
    const int units = static_cast<int>(platform::CountUtf16Units(lines[i])) + (last ? 0 : 1);
    const Line line(start, units);
    // The extra 6 makes `e / 6` the number of visible characters on every line. Three characters
    // give 4 × 6 − 1 = 23 with their line break, and 3 × 6 − 1 + 6 = 23 on the last line, so both
    // yield 3.
    const int e = line.EndVertexIndex - line.StartVertexIndex + (last ? 6 : 0);
    // The text can hold more units than the mesh has quads, so the stream size bounds the loop as
    // well as the line's end.
    for (int v = line.StartVertexIndex; v <= line.EndVertexIndex && v < streamSize; ++v) {
      const int c = (v - line.StartVertexIndex) / 6;
      float shift = 0;
      switch (alignment) {
        case HorizontalAligmentType::Left:
          shift = Spacing * static_cast<float>(c);
          break;
        case HorizontalAligmentType::Center:
          // An even count has its centre between two characters, hence the added half. Four
          // characters (e = 29, e / 12 = 2) move by −1.5, −0.5, 0.5 and 1.5 spacings; three (e =
          // 23, e / 12 = 1) move by −1, 0 and 1.
          shift = Spacing * ((e / 6) % 2 == 0 ? static_cast<float>(c - e / 12) + 0.5f : static_cast<float>(c - e / 12));
          break;
        case HorizontalAligmentType::Right:
          // This relies on integer division truncating toward zero. With three characters, e = 23:
          // the first has offsets 0 to 5, giving −23 / 6 to −18 / 6 = −3 and a shift of −2
          // spacings; the next two get −1 and 0.
          shift = Spacing * static_cast<float>((v - line.StartVertexIndex - e) / 6 + 1);
          break;
      }
      UIVertex& sv = stream[static_cast<std::size_t>(v)];
      sv.position.x += shift;
      // Stream vertices 0, 1, 2 and 4 of a character are its quad's corners 0 to 3.
      const int q = v / 6, k = v % 6;
      const int corner = k < 3 ? k : (k == 4 ? 3 : -1);
      if (corner >= 0 && 4 * q + corner < quadVerts) vh.SetUIVertex(sv, 4 * q + corner);
    }
    start = line.EndVertexIndex + 1;
  }
}

// ---- CircleText ------------------------------------------------------------------------------

bool CircleText::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"radius", "spaceCoff"}, "CircleText", error) &&
         platform::ReadOptional(fields, "radius", "CircleText", radius, platform::ReadInt, error) &&
         platform::ReadOptional(fields, "spaceCoff", "CircleText", spaceCoff, platform::ReadFloat, error);
}

// Each quad is moved as a rigid piece, so characters are turned but not distorted. A radius of 0
// leaves the mesh as it is, since the angle divides by it; a negative radius bends the line the
// other way, with its ends rising.
void CircleText::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled() || radius == 0) return;
  const float r = static_cast<float>(radius);
  const int quads = vh.currentVertCount() / 4;
  UIVertex v;
  for (int q = 0; q < quads; ++q) {
    UIVertex corner0, corner2;
    vh.PopulateUIVertex(corner0, 4 * q);
    vh.PopulateUIVertex(corner2, 4 * q + 2);
    // Corners 0 and 2 are diagonal, so their midpoint is the quad's centre. It is taken before any
    // corner is rewritten, because all four must use the same centre.
    const Vector3 m = (corner0.position + corner2.position) * 0.5f;
    // The x of the centre is used as arc length. With radius 100, `spaceCoff` 1 and x = 50, the
    // angle is 0.5 radians short of the top, which puts the centre at about (47.9, 87.8) and turns
    // the quad by about −28.6 degrees.
    const float a = platform::Mathf::PI / 2 - spaceCoff * m.x / r;
    // The factors apply from right to left: the quad is brought to the origin, turned there about
    // its own centre, then carried out to the circle. Another order would swing it about the wrong
    // point.
    const platform::Matrix4x4 matrix = platform::Matrix4x4::Translate({std::cos(a) * r, std::sin(a) * r, 0}) *
                                       platform::Matrix4x4::Rotate(platform::Quaternion::Euler(
                                           0, 0, a * 180.0f / platform::Mathf::PI - 90.0f)) *
                                       platform::Matrix4x4::Translate(-m);
    for (int k = 0; k < 4; ++k) {
      vh.PopulateUIVertex(v, 4 * q + k);
      Vector3 p = matrix.MultiplyPoint(v.position);
      // Subtracting the radius puts the circle's top at height 0, and adding the centre's height
      // restores the text line. The centre from the example above ends 12.2 below its old height.
      p.y = m.y + (p.y - r);
      v.position = p;
      vh.SetUIVertex(v, 4 * q + k);
    }
  }
}

// ---- ShrinkText ------------------------------------------------------------------------------

void ShrinkText::OnPopulateMesh(VertexHelper& vh) {
  // Clearing comes before the font check, so a text without a font ends up with an empty mesh
  // rather than its previous one. The stored size and line count keep their old values in that
  // case.
  vh.Clear();
  if (!font()) return;
  m_DisableFontTextureRebuiltCallback = true;
  const platform::RectTransform* rt = rectTransform();
  const platform::Rect r = rt ? rt->rect() : platform::Rect(0, 0, 160, 30);
  platform::TextGenerationSettings settings = GetGenerationSettings({r.width, r.height});
  // The generator's own fitting is switched off because the loop below chooses the size.
  settings.resizeTextForBestFit = false;
  platform::TextGenerator generator;
  if (!resizeTextForBestFit()) {
    generator.Populate(text(), settings);
  } else {
    // Counted in UTF-16 units to match the generator's visible character count; a byte count would
    // be too high for non-ASCII text and no size would seem to fit.
    const int length = static_cast<int>(platform::CountUtf16Units(text()));
    const int minSize = resizeTextMinSize();
    // A maximum below the minimum leaves one try, at the minimum.
    const int maxSize = resizeTextMaxSize() < minSize ? minSize : resizeTextMaxSize();
    // Sizes are tried one by one, each with a full layout: limits of 10 and 14 cost up to five.
    // The generator keeps its latest result, so when nothing fits the layout at the minimum is
    // what gets copied below.
    for (int size = maxSize; size >= minSize; --size) {
      settings.fontSize = size;
      generator.Populate(text(), settings);
      if (generator.characterCountVisible() == length) break;
    }
  }
  m_GeneratedSize = settings.fontSize;
  const auto& verts = generator.verts();
  const platform::Color32 base(color());
  for (std::size_t q = 0; q + 3 < verts.size(); q += 4) {
    const std::size_t unit = q / 4;
    platform::Color32 c = base;
    // A colour given by the generator replaces the text's own red, green and blue, but its alpha
    // is multiplied by the text's, so fading the whole text also fades its coloured parts.
    if (unit < generator.colors().size()) {
      platform::Color tinted = generator.colors()[unit];
      tinted.a *= color().a;
      c = platform::Color32(tinted);
    }
    for (int k = 0; k < 4; ++k) {
      _tmpVerts[k] = verts[q + static_cast<std::size_t>(k)];
      _tmpVerts[k].color = c;
    }
    vh.AddUIVertexQuad(_tmpVerts);
  }
  m_VisibleLines = generator.lineCount();
  m_DisableFontTextureRebuiltCallback = false;
}

// ---- UITextNumberAnimation -------------------------------------------------------------------

bool UITextNumberAnimation::ApplyFields(const nlohmann::json& fields, std::string& error) {
  constexpr const char* kType = "UITextNumberAnimation";
  return platform::CheckFieldNames(fields, {"duration", "startNum", "endNum", "deltaNum"}, kType, error) &&
         platform::ReadOptional(fields, "duration", kType, duration, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "startNum", kType, startNum, platform::ReadInt, error) &&
         platform::ReadOptional(fields, "endNum", kType, endNum, platform::ReadInt, error) &&
         platform::ReadOptional(fields, "deltaNum", kType, deltaNum, platform::ReadFloat, error);
}

void UITextNumberAnimation::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_text);
}

void UITextNumberAnimation::Awake() { m_text = platform::Ref<platform::Text>(GetComponent<platform::Text>()); }

void UITextNumberAnimation::ShowNumber(long long n) {
  if (platform::Text* t = m_text.Get()) t->set_text(std::to_string(n));
}

void UITextNumberAnimation::OnEnable() { PlayAddAnimation(); }

void UITextNumberAnimation::OnDisable() {
  // The count is stopped before the start value is shown, so that no later step writes over it.
  if (curEnumerator) StopCoroutine(curEnumerator);
  curEnumerator = {};
  ShowNumber(startNum);
}

void UITextNumberAnimation::PlayAddAnimation() {
  if (curEnumerator) StopCoroutine(curEnumerator);
  curEnumerator = {};
  // The value is rewound even when the object is inactive and no coroutine is started; enabling
  // the object comes back through here.
  curNum = static_cast<float>(startNum);
  if (!sceneObject().activeInHierarchy()) return;
  curEnumerator = StartCoroutine(Count(this));
}

platform::Routine UITextNumberAnimation::Count(UITextNumberAnimation* self) {
  // A step that does not count up would never reach the end.
  if (self->deltaNum > 0) {
    // The value is raised before it is shown, so the start number is not displayed by the loop.
    // From 0 to 3 in steps of 1.5 it shows 1, then 3. An end at or below the start skips the loop.
    while (self->curNum < static_cast<float>(self->endNum)) {
      self->curNum += self->deltaNum;
      self->ShowNumber(static_cast<long long>(std::floor(self->curNum)));
      co_await platform::WaitForSeconds(self->duration);
    }
  }
  // Written from the integer, so the final text is exact whatever the float sum came to.
  self->ShowNumber(self->endNum);
}

}  // namespace fv
