/*
 * Keeps the state of pictures and labels and turns it into quads for the canvas mesh. Setters
 * store a value and mark the graphic dirty; OnPopulateMesh later rebuilds the geometry from the
 * stored state and the current rectangle. Text has a further step between the two: a cached
 * TextGenerator layout, redone when its dirty flag is set or the rectangle's size has changed.
 * Content arrives through ApplyFields, which checks the field names, reads the values and casts
 * enum numbers only after a range check.
 */
#include "platform/ui/ui_graphics.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/ui/rect_transform.h"

namespace fv::platform {

namespace {
// Two finite numbers, neither negative.
bool ReadSize(const nlohmann::json& value, std::string_view what, Vector2& out, std::string& error) {
  // Kept apart from ReadVector2 because a size also has to refuse negative numbers; zero is
  // allowed and means unknown for a sprite.
  if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
    const float w = value[0].get<float>();
    const float h = value[1].get<float>();
    if (std::isfinite(w) && std::isfinite(h) && w >= 0.0f && h >= 0.0f) {
      out = Vector2(w, h);
      return true;
    }
  }
  error = std::string(what) + " must be two numbers, neither negative";
  return false;
}

Color32 ToColor32(const Color& c) {
  // Clamping comes first so that the cast to a byte can't wrap: 1.5 gives 255, and 0.5 gives
  // 127.5, rounded to 128.
  auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return Color32(b(c.r), b(c.g), b(c.b), b(c.a));
}

void Quad(VertexHelper& vh, float x0, float y0, float x1, float y1, const Color32& c, float u0 = 0, float v0 = 0,
          float u1 = 1, float v1 = 1) {
  // Corners run bottom left, top left, top right, bottom right. The texture coordinates follow the
  // same order, so a partial quad can show just the matching part of the picture.
  UIVertex q[4] = {{Vector3(x0, y0, 0), c, Vector2(u0, v0)},
                   {Vector3(x0, y1, 0), c, Vector2(u0, v1)},
                   {Vector3(x1, y1, 0), c, Vector2(u1, v1)},
                   {Vector3(x1, y0, 0), c, Vector2(u1, v0)}};
  vh.AddUIVertexQuad(q);
}
}  // namespace

bool SpriteRef::FromJson(const nlohmann::json& value, std::string_view what, SpriteRef& out, std::string& error) {
  if (value.is_string()) {
    // The name-only form resets the size to 0 x 0, so no size is carried over from an earlier
    // sprite.
    out = SpriteRef{value.get<std::string>(), {}};
    return true;
  }
  if (value.is_object()) {
    // Read into a local and moved out at the end, so `out` keeps its old sprite when a later field
    // is refused.
    SpriteRef read;
    for (const auto& item : value.items()) {
      // A "name" that isn't a string fails this test and ends in the last branch, which is why
      // that error says "unknown or malformed". Neither field is required: {} reads as an empty
      // sprite.
      if (item.key() == "name" && item.value().is_string()) {
        read.name = item.value().get<std::string>();
      } else if (item.key() == "size") {
        if (!ReadSize(item.value(), std::string(what) + ".size", read.size, error)) return false;
      } else {
        error = std::string(what) + " has an unknown or malformed field \"" + item.key() + "\"";
        return false;
      }
    }
    out = std::move(read);
    return true;
  }
  error = std::string(what) + " must be a sprite name or {\"name\", \"size\"}";
  return false;
}

// ---- Image -------------------------------------------------------------------------------------

void Image::set_fillAmount(float value) {
  // NaN is caught before the clamp, which would let it through. A stored NaN would also never
  // equal itself, so the early return below could not work.
  const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  // Setting the same amount again, as a progress bar may do each frame, causes no mesh rebuild.
  if (v == m_FillAmount) return;
  m_FillAmount = v;
  SetVerticesDirty();
}

void Image::set_type(Type type) {
  m_Type = type;
  SetVerticesDirty();
}
void Image::set_fillMethod(FillMethod method) {
  m_FillMethod = method;
  SetVerticesDirty();
}
void Image::set_fillOrigin(int origin) {
  m_FillOrigin = origin;
  SetVerticesDirty();
}
void Image::set_fillClockwise(bool value) {
  m_FillClockwise = value;
  SetVerticesDirty();
}
void Image::set_preserveAspect(bool value) {
  m_PreserveAspect = value;
  SetVerticesDirty();
}
void Image::set_sprite(SpriteRef sprite) {
  m_Sprite = std::move(sprite);
  // Marks more than the vertices, because the sprite's size is also the image's preferred size and
  // layout may depend on it.
  SetAllDirty();
}

Vector2 Image::size() const {
  // The RectTransform's rectangle wins whenever there is one; m_Size is only the fallback for a
  // plain object.
  if (const RectTransform* rt = rectTransform()) {
    const Rect r = rt->rect();
    return Vector2(r.width, r.height);
  }
  return m_Size;
}

void Image::set_size(const Vector2& size) {
  m_Size = size;
  // The size goes in as sizeDelta, which equals the rectangle's size only while the anchors
  // coincide. With anchors apart it is added to the span between them.
  if (RectTransform* rt = rectTransform()) rt->set_sizeDelta(size);
  SetVerticesDirty();
}

void Image::SetNativeSize() {
  if (m_Sprite.size.x <= 0.0f && m_Sprite.size.y <= 0.0f) return;
  // Anchors are brought together before set_size; otherwise the sprite's size would be added to
  // the stretched span instead of becoming the size.
  if (RectTransform* rt = rectTransform()) rt->set_anchorMax(rt->anchorMin());
  set_size(m_Sprite.size);
}

bool Image::IsRaycastLocationValid(const Vector2&, const Camera*) { return true; }

void Image::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  const RectTransform* rt = rectTransform();
  // Without a RectTransform the rectangle is centred on the origin: the default 100 x 100 runs
  // from -50 to 50 on both axes.
  Rect r = rt ? rt->rect() : Rect(-m_Size.x * 0.5f, -m_Size.y * 0.5f, m_Size.x, m_Size.y);
  // Shrinks the rectangle to the sprite's proportions and centres it. All four sides must be
  // positive, as they are divided by here or below; an unknown sprite size therefore leaves the
  // rectangle as it is.
  if (m_PreserveAspect && m_Sprite.size.x > 0 && m_Sprite.size.y > 0 && r.width > 0 && r.height > 0) {
    const float spriteRatio = m_Sprite.size.x / m_Sprite.size.y;
    const float rectRatio = r.width / r.height;
    if (spriteRatio > rectRatio) {
      // The sprite is relatively wider, so the width stays and the height shrinks: a 200 x 100
      // sprite in a 100 x 100 rectangle gets h = 50 and moves up by 25.
      const float h = r.width / spriteRatio;
      r = Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
    } else {
      // The sprite is relatively taller or equal: 50 x 100 in 100 x 100 gets w = 50 and moves
      // right by 25. With equal ratios nothing changes.
      const float w = r.height * spriteRatio;
      r = Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
    }
  }
  const Color32 c = ToColor32(color());
  // Simple, Sliced and Tiled all give the same single quad stretched over the rectangle.
  if (m_Type != Type::Filled) {
    Quad(vh, r.x, r.y, r.x + r.width, r.y + r.height, c);
    return;
  }
  // A nearly empty fill leaves the mesh cleared rather than adding a sliver.
  if (m_FillAmount <= 0.001f) return;
  const float f = m_FillAmount;
  switch (m_FillMethod) {
    case FillMethod::Horizontal:
      // Any origin other than 1 fills from the left. From the right, f = 0.25 on a width of 100
      // covers x from 75 to 100 with u from 0.75 to 1, so the picture is uncovered, not squeezed.
      if (m_FillOrigin == 1) {
        Quad(vh, r.x + r.width * (1 - f), r.y, r.x + r.width, r.y + r.height, c, 1 - f, 0, 1, 1);
      } else {
        Quad(vh, r.x, r.y, r.x + r.width * f, r.y + r.height, c, 0, 0, f, 1);
      }
      return;
    case FillMethod::Vertical:
      // The same scheme turned upright: origin 1 fills down from the top, any other value up from
      // the bottom, with v cut to match.
      if (m_FillOrigin == 1) {
        Quad(vh, r.x, r.y + r.height * (1 - f), r.x + r.width, r.y + r.height, c, 0, 1 - f, 1, 1);
      } else {
        Quad(vh, r.x, r.y, r.x + r.width, r.y + r.height * f, c, 0, 0, 1, f);
      }
      return;
    default: {
      // Radial fills: one quad per quarter reached, the last one folded to the fill angle
      // about the centre (the quad's far corner walks along the rectangle's edge).
      const int quarters = m_FillMethod == FillMethod::Radial90 ? 1 : m_FillMethod == FillMethod::Radial180 ? 2 : 4;
      const float cx = r.x + r.width * 0.5f;
      const float cy = r.y + r.height * 0.5f;
      // The fill measured in quarter turns. With Radial360, f = 0.375 gives 1.5: quarter 0 is
      // whole and quarter 1 gets part = 0.5, running from 90 to 135 degrees.
      const float total = f * static_cast<float>(quarters);
      // The strict comparison avoids a zero-angle quad when the fill ends exactly on a quarter: at
      // total = 2 only quarters 0 and 1 are drawn.
      for (int q = 0; q < quarters && static_cast<float>(q) < total; ++q) {
        const float part = std::min(1.0f, total - static_cast<float>(q));
        const float a0 = static_cast<float>(q) * 90.0f;
        const float a1 = a0 + 90.0f * part;
        auto edge = [&](float deg) {
          // Degree 0 points straight up because of the added quarter turn; clockwise negates the
          // angle, so 90 degrees then points right.
          const float rad = (m_FillClockwise ? -deg : deg) * 3.14159265f / 180.0f + 1.5707963f;
          const float dx = std::cos(rad), dy = std::sin(rad);
          // Distance from the centre to the rectangle's border along the direction: the nearer of
          // the side and the top or bottom crossing. In a 200 x 100 rectangle at 45 degrees these
          // are about 141 and 71, so the ray stops at 71, on the point (50, 50) from the centre. A
          // direction parallel to an edge never meets it; 1e9 then lets the other crossing win and
          // avoids dividing by almost zero.
          const float s = std::min(std::fabs(dx) > 1e-6f ? (r.width * 0.5f) / std::fabs(dx) : 1e9f,
                                   std::fabs(dy) > 1e-6f ? (r.height * 0.5f) / std::fabs(dy) : 1e9f);
          return Vector3(cx + dx * s, cy + dy * s, 0);
        };
        UIVertex quad[4] = {{Vector3(cx, cy, 0), c, Vector2(0.5f, 0.5f)},
                            {edge(a0), c, Vector2(0, 1)},
                            {edge((a0 + a1) * 0.5f), c, Vector2(1, 1)},
                            {edge(a1), c, Vector2(1, 0)}};
        vh.AddUIVertexQuad(quad);
      }
      return;
    }
  }
}

bool Image::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // A new content field has to be added to this list as well as read below, or it is refused as
  // unknown.
  if (!CheckFieldNames(fields,
                       {"fillAmount", "sprite", "size", "type", "fillMethod", "fillOrigin", "fillClockwise",
                        "preserveAspect", "color", "raycastTarget", "material", "maskable"},
                       "Image", error)) {
    return false;
  }
  if (auto it = fields.find("fillAmount"); it != fields.end()) {
    if (!it->is_number()) {
      error = "Image.fillAmount must be a number";
      return false;
    }
    // Goes through the setter for its clamp, so content may say 1.7 and get 1.
    set_fillAmount(it->get<float>());
  }
  if (auto it = fields.find("sprite"); it != fields.end()) {
    if (!SpriteRef::FromJson(*it, "Image.sprite", m_Sprite, error)) return false;
  }
  if (auto it = fields.find("size"); it != fields.end()) {
    // Stored in m_Size alone, which matters where the object has no RectTransform.
    if (!ReadSize(*it, "Image.size", m_Size, error)) return false;
  }
  // The locals start from the current values, so an absent field keeps its setting and still
  // passes the range check below.
  int type = static_cast<int>(m_Type), method = static_cast<int>(m_FillMethod);
  bool maskable = this->maskable();
  if (!ReadOptional(fields, "type", "Image", type, ReadInt, error) ||
      !ReadOptional(fields, "fillMethod", "Image", method, ReadInt, error) ||
      !ReadOptional(fields, "fillOrigin", "Image", m_FillOrigin, ReadInt, error) ||
      !ReadOptional(fields, "fillClockwise", "Image", m_FillClockwise, ReadBool, error) ||
      !ReadOptional(fields, "preserveAspect", "Image", m_PreserveAspect, ReadBool, error) ||
      !ReadOptional(fields, "maskable", "Image", maskable, ReadBool, error) || !ApplyGraphicFields(fields, error)) {
    return false;
  }
  // Checked before the casts, since casting an int to these enums accepts any number and
  // OnPopulateMesh would treat a stray fill method as radial.
  if (type < 0 || type > 3 || method < 0 || method > 4) {
    error = "Image: type must be 0..3 and fillMethod 0..4";
    return false;
  }
  m_Type = static_cast<Type>(type);
  m_FillMethod = static_cast<FillMethod>(method);
  set_maskable(maskable);
  return true;
}

// ---- Text --------------------------------------------------------------------------------------

void Text::Changed() {
  // Both marks are needed: the flag makes cachedTextGenerator lay the text out again, and the
  // dirty vertices get OnPopulateMesh called to fetch that layout.
  m_GeneratorDirty = true;
  SetVerticesDirty();
}

void Text::set_text(std::string text) {
  // Writing the same label again costs neither a new layout nor a mesh rebuild.
  if (text == m_Text) return;
  m_Text = std::move(text);
  Changed();
}

// m_Font stays empty while the default is in use, so set_font with a null pointer returns the
// label to the default font.
const std::shared_ptr<Font>& Text::font() const { return m_Font ? m_Font : Font::Default(); }
void Text::set_font(std::shared_ptr<Font> font) {
  m_Font = std::move(font);
  Changed();
}

void Text::set_fontSize(int size) {
  // Negative sizes become 0, as in the two best-fit limits below.
  m_Settings.fontSize = std::max(0, size);
  Changed();
}
void Text::set_lineSpacing(float value) {
  // Refused with the old spacing kept, so a NaN or infinity from a script never enters the layout
  // arithmetic.
  if (!std::isfinite(value)) {
    Console::Error("Text.lineSpacing: the value is not finite");
    return;
  }
  m_Settings.lineSpacing = value;
  Changed();
}
void Text::set_supportRichText(bool value) {
  m_Settings.richText = value;
  Changed();
}
void Text::set_alignment(TextAnchor anchor) {
  m_Settings.textAnchor = anchor;
  Changed();
}
void Text::set_horizontalOverflow(HorizontalWrapMode mode) {
  m_Settings.horizontalOverflow = mode;
  Changed();
}
void Text::set_verticalOverflow(VerticalWrapMode mode) {
  m_Settings.verticalOverflow = mode;
  Changed();
}
void Text::set_resizeTextForBestFit(bool value) {
  m_Settings.resizeTextForBestFit = value;
  Changed();
}
void Text::set_resizeTextMinSize(int size) {
  m_Settings.resizeTextMinSize = std::max(0, size);
  Changed();
}
void Text::set_resizeTextMaxSize(int size) {
  m_Settings.resizeTextMaxSize = std::max(0, size);
  Changed();
}

TextGenerationSettings Text::GetGenerationSettings(const Vector2& extents) const {
  // Works on a copy: font, extents, pivot and colour are filled in from the component's present
  // state on each call, and m_Settings itself isn't changed.
  TextGenerationSettings s = m_Settings;
  s.font = font();
  s.generationExtents = extents;
  const RectTransform* rt = rectTransform();
  s.pivot = rt ? rt->pivot() : Vector2(0.5f, 0.5f);
  s.color = color();
  return s;
}

const TextGenerator& Text::cachedTextGenerator() {
  const RectTransform* rt = rectTransform();
  // A label without a RectTransform is laid out in a 160 x 30 rectangle.
  const Rect r = rt ? rt->rect() : Rect(0, 0, 160, 30);
  const Vector2 extents(r.width, r.height);
  // The size is compared here because a rectangle can be resized without any Text setter being
  // called. The stored extents start at -1 x -1 and the flag starts true, so the first call lays
  // the text out.
  if (m_GeneratorDirty || !(extents.x == m_GeneratedExtents.x && extents.y == m_GeneratedExtents.y)) {
    m_Generator.Populate(m_Text, GetGenerationSettings(extents));
    m_GeneratedExtents = extents;
    m_GeneratorDirty = false;
  }
  return m_Generator;
}

// Measures with zero extents, so the result doesn't depend on the current rectangle.
float Text::preferredWidth() const { return TextGenerator::GetPreferredWidth(m_Text, GetGenerationSettings({0, 0})); }

float Text::preferredHeight() const {
  const RectTransform* rt = rectTransform();
  // Only the width is taken from the rectangle; the height is what is being asked for, so it goes
  // in as 0.
  const float w = rt ? rt->rect().width : 0.0f;
  return TextGenerator::GetPreferredHeight(m_Text, GetGenerationSettings({w, 0}));
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  // Fetching the generator here redoes the layout if needed, so the vertices match the current
  // text and rectangle.
  const TextGenerator& g = cachedTextGenerator();
  const auto& verts = g.verts();
  const Color32 base = ToColor32(color());
  // Visible units come first in layout order; their colours follow the tags.
  for (std::size_t q = 0; q + 3 < verts.size(); q += 4) {
    const std::size_t unit = q / 4;
    Color32 c = base;
    // Units past the end of the colour list keep the component's own colour.
    if (unit < g.colors().size()) {
      Color tinted = g.colors()[unit];
      // A unit's alpha is scaled by the component's, so fading the label fades tagged text too:
      // 0.8 under 0.5 gives 0.4.
      tinted.a *= color().a;
      c = ToColor32(tinted);
    }
    // The vertices are copied because the generator's list is const and cached; recolouring
    // touches only the copies.
    UIVertex quad[4] = {verts[q], verts[q + 1], verts[q + 2], verts[q + 3]};
    for (UIVertex& v : quad) v.color = c;
    vh.AddUIVertexQuad(quad);
  }
}

bool Text::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // The || chain fixes the order: names are checked first, since ApplyTextFields relies on that,
  // then the text and the shared graphic fields are read.
  if (!CheckFieldNames(fields,
                       {"text", "fontSize", "lineSpacing", "richText", "alignment", "horizontalOverflow",
                        "verticalOverflow", "bestFit", "minSize", "maxSize", "color", "raycastTarget", "material",
                        "maskable"},
                       "Text", error) ||
      !ApplyTextFields(fields, error) || !ApplyGraphicFields(fields, error)) {
    return false;
  }
  TextGenerationSettings& s = m_Settings;
  // The enums are read as ints starting from their current values and cast only after the range
  // check, so a bad number never reaches m_Settings.
  int anchor = static_cast<int>(s.textAnchor), h = static_cast<int>(s.horizontalOverflow),
      v = static_cast<int>(s.verticalOverflow);
  bool maskable = this->maskable();
  if (!ReadOptional(fields, "fontSize", "Text", s.fontSize, ReadInt, error) ||
      !ReadOptional(fields, "lineSpacing", "Text", s.lineSpacing, ReadFloat, error) ||
      !ReadOptional(fields, "richText", "Text", s.richText, ReadBool, error) ||
      !ReadOptional(fields, "alignment", "Text", anchor, ReadInt, error) ||
      !ReadOptional(fields, "horizontalOverflow", "Text", h, ReadInt, error) ||
      !ReadOptional(fields, "verticalOverflow", "Text", v, ReadInt, error) ||
      !ReadOptional(fields, "bestFit", "Text", s.resizeTextForBestFit, ReadBool, error) ||
      !ReadOptional(fields, "minSize", "Text", s.resizeTextMinSize, ReadInt, error) ||
      !ReadOptional(fields, "maxSize", "Text", s.resizeTextMaxSize, ReadInt, error) ||
      !ReadOptional(fields, "maskable", "Text", maskable, ReadBool, error)) {
    return false;
  }
  if (anchor < 0 || anchor > 8 || h < 0 || h > 1 || v < 0 || v > 1) {
    error = "Text: alignment must be 0..8 and the overflows 0 or 1";
    return false;
  }
  s.textAnchor = static_cast<TextAnchor>(anchor);
  s.horizontalOverflow = static_cast<HorizontalWrapMode>(h);
  s.verticalOverflow = static_cast<VerticalWrapMode>(v);
  // Held in a local until here, so a refused block leaves the maskable state alone.
  set_maskable(maskable);
  return true;
}

bool Text::ApplyTextFields(const nlohmann::json& fields, std::string& error) {
  if (auto it = fields.find("text"); it != fields.end()) {
    if (!it->is_string()) {
      error = "Text.text must be a text";
      return false;
    }
    m_Text = it->get<std::string>();
    // Forces a new layout at the next cachedTextGenerator call, even if the rectangle's size
    // hasn't changed.
    m_GeneratorDirty = true;
  }
  return true;
}

}  // namespace fv::platform
