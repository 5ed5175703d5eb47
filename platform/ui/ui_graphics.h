#pragma once
// The interface graphics that the game's code reads and writes. No pixels are drawn here:
// each component keeps the state a renderer would draw, so the shell's logic (a loading
// bar's fill and text, localized labels) runs and can be observed headless.
//
// Content names them "Image" and "Text" (`RegisterUiComponentTypes`, once at start-up).
// Scripts reach them as `Image` and `Text` (docs/scripting.md). Main thread only, like
// every component.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/vector2.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_fields.h"

namespace fv::platform {

class LuaEnv;

// A picture by name, with its size in pixels when the content says it (0 x 0: unknown).
// Content writes either the name alone or {"name": "...", "size": [w, h]}.
struct SpriteRef {
  std::string name;
  Vector2 size;

  bool empty() const { return name.empty(); }
  // Reads a sprite field; false with `error` naming `what` when it has another form.
  static bool FromJson(const nlohmann::json& value, std::string_view what, SpriteRef& out, std::string& error);
};

// A picture. Types: Simple 0, Sliced 1, Tiled 2, Filled 3; a filled image shows
// `fillAmount` (0..1) of itself along its fill method (Horizontal 0, Vertical 1, Radial90 2,
// Radial180 3, Radial360 4) from its fill origin. `size` is the rectangle's size on an
// interface object (the drawn size kept by the image on a plain one).
class Image : public MaskableGraphic, public ICanvasRaycastFilter, public ILayoutElement {
 public:
  enum class Type : int { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  Image() = default;
  Image(const Image& other) = default;

  float fillAmount() const { return m_FillAmount; }
  // Clamped to 0..1, as the engine does.
  void set_fillAmount(float value);
  Type type() const { return m_Type; }
  void set_type(Type type);
  FillMethod fillMethod() const { return m_FillMethod; }
  void set_fillMethod(FillMethod method);
  // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: the starting edge/corner.
  int fillOrigin() const { return m_FillOrigin; }
  void set_fillOrigin(int origin);
  bool fillClockwise() const { return m_FillClockwise; }
  void set_fillClockwise(bool value);
  bool preserveAspect() const { return m_PreserveAspect; }
  void set_preserveAspect(bool value);
  // Kept for scripts that set it; there are no pixels to test, so it changes no hit.
  float alphaHitTestMinimumThreshold() const { return m_AlphaHitThreshold; }
  void set_alphaHitTestMinimumThreshold(float value) { m_AlphaHitThreshold = value; }
  // The sprite's name.
  const std::string& sprite() const { return m_Sprite.name; }
  // A sprite known by name only (its size unknown).
  void set_sprite(std::string name) { set_sprite(SpriteRef{std::move(name), {}}); }
  void set_sprite(SpriteRef sprite);
  const SpriteRef& spriteInfo() const { return m_Sprite; }

  // The size it is drawn at, in pixels.
  Vector2 size() const;
  void set_size(const Vector2& size);
  // Takes the sprite's own size; nothing changes while that size is unknown.
  void SetNativeSize() override;

  bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) override;
  // Layout: the sprite's own size (0 when unknown).
  float preferredWidth() const override { return m_Sprite.size.x; }
  float preferredHeight() const override { return m_Sprite.size.y; }

  // Fields: "fillAmount" (number), "sprite" (a sprite), "size" ([w, h]), "type",
  // "fillMethod", "fillOrigin", "fillClockwise", "preserveAspect", "color", "raycastTarget",
  // "material", "maskable".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  std::unique_ptr<Component> Clone() const override { return CloneAs<Image>(); }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  float m_FillAmount = 1.0f;
  Type m_Type = Type::Simple;
  FillMethod m_FillMethod = FillMethod::Radial360;
  int m_FillOrigin = 0;
  bool m_FillClockwise = true;
  bool m_PreserveAspect = false;
  float m_AlphaHitThreshold = 0.0f;
  SpriteRef m_Sprite;
  Vector2 m_Size{100.0f, 100.0f};
};

// A label laid out by a `TextGenerator` with a `Font` (the default font unless set).
// Subclasses that fill it themselves (localized labels) read their own fields beside
// "text" through `ApplyTextFields`.
class Text : public MaskableGraphic, public ILayoutElement {
 public:
  Text() = default;
  Text(const Text& other) = default;

  const std::string& text() const { return m_Text; }
  void set_text(std::string text);
  const std::shared_ptr<Font>& font() const;
  void set_font(std::shared_ptr<Font> font);
  int fontSize() const { return m_Settings.fontSize; }
  void set_fontSize(int size);
  FontStyle fontStyle() const { return m_FontStyle; }
  void set_fontStyle(FontStyle style) { m_FontStyle = style; }
  float lineSpacing() const { return m_Settings.lineSpacing; }
  void set_lineSpacing(float value);
  bool supportRichText() const { return m_Settings.richText; }
  void set_supportRichText(bool value);
  TextAnchor alignment() const { return m_Settings.textAnchor; }
  void set_alignment(TextAnchor anchor);
  HorizontalWrapMode horizontalOverflow() const { return m_Settings.horizontalOverflow; }
  void set_horizontalOverflow(HorizontalWrapMode mode);
  VerticalWrapMode verticalOverflow() const { return m_Settings.verticalOverflow; }
  void set_verticalOverflow(VerticalWrapMode mode);
  bool resizeTextForBestFit() const { return m_Settings.resizeTextForBestFit; }
  void set_resizeTextForBestFit(bool value);
  int resizeTextMinSize() const { return m_Settings.resizeTextMinSize; }
  void set_resizeTextMinSize(int size);
  int resizeTextMaxSize() const { return m_Settings.resizeTextMaxSize; }
  void set_resizeTextMaxSize(int size);

  // Settings for the current rectangle.
  TextGenerationSettings GetGenerationSettings(const Vector2& extents) const;
  // The generator for the current text and rectangle (laid out when anything changed).
  const TextGenerator& cachedTextGenerator();
  // One line's width; the height wrapped to the rectangle's width.
  float preferredWidth() const override;
  float preferredHeight() const override;

  // Fields: "text", "fontSize", "lineSpacing", "richText", "alignment" (0..8),
  // "horizontalOverflow", "verticalOverflow", "bestFit", "minSize", "maxSize", "color",
  // "raycastTarget", "material", "maskable".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  std::unique_ptr<Component> Clone() const override { return CloneAs<Text>(); }

 protected:
  // Reads "text" only; the caller has checked the field names.
  bool ApplyTextFields(const nlohmann::json& fields, std::string& error);
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  void Changed();
  std::string m_Text;
  std::shared_ptr<Font> m_Font;
  FontStyle m_FontStyle = FontStyle::Normal;
  TextGenerationSettings m_Settings;
  TextGenerator m_Generator;
  std::string m_GeneratedFor;
  Vector2 m_GeneratedExtents{-1, -1};
  bool m_GeneratorDirty = true;
};

// Registers every interface component with the component factory: "RectTransform" (the
// "rect" block), "Canvas", "CanvasScaler", "CanvasGroup", "Image", "RawImage", "Text",
// "Mask", "Shadow", "Outline", the widgets, layout components, event system and raycaster.
void RegisterUiComponentTypes();

// Registers the interface toolkit with a VM (every VM gets it with the engine objects).
void BindUiGraphics(LuaEnv& env);

}  // namespace fv::platform
