#pragma once
// Fonts and the text generator: real glyph metrics from font files through FreeType, so
// text sizes, wraps and best fits come out as they would on a device.
//
// `Font::Default()` is DejaVu Sans with the phone's fallback (Droid Sans Fallback, CJK
// included) behind it; a character neither has adds no width. Metrics are taken at whole
// pixel sizes: advances and kerning in pixels, the line height from the font's own line
// spacing.
//
// The generator lays out one text for a rectangle: one quad (4 vertices) per UTF-16 unit,
// line breaks and rich-text tags included (they are empty quads, so indices of characters
// and vertices agree); words wrap at spaces (a word longer than the line breaks by
// character); lines that do not fit the height are cut when the vertical overflow
// truncates (`characterCountVisible` counts the units of the lines kept). With best fit the
// largest size in [min, max] whose layout fits is used. Rich text: `<b>`, `<i>`,
// `<color=...>`, `<size=N>` and their closing tags are understood (the size tag changes the
// metrics; the others are recorded only); an unknown tag is text. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/ui/graphic.h"

namespace fv::platform {

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // A font read from a file (null with an error line when FreeType cannot read it).
  static std::shared_ptr<Font> CreateFromFile(const std::string& path, std::string name = {});
  // The built-in font with its fallback; the same object every time.
  static const std::shared_ptr<Font>& Default();
  // The Debian font files the default font uses.
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kFallbackPath = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

  const std::string& name() const { return m_Name; }
  // A font tried for characters this one lacks.
  void set_fallback(std::shared_ptr<Font> fallback) { m_Fallback = std::move(fallback); }
  const std::shared_ptr<Font>& fallback() const { return m_Fallback; }

  // Whether this font (or its fallback) has a glyph for the code point.
  bool HasCharacter(char32_t codePoint) const;
  // Horizontal advance in pixels at `size` (0 for a missing character).
  float Advance(char32_t codePoint, int size) const;
  // Kerning between two characters at `size` (0 when they come from different fonts).
  float Kerning(char32_t left, char32_t right, int size) const;
  // Baseline-to-baseline distance and ascent at `size`, in pixels.
  float LineHeight(int size) const;
  float Ascent(int size) const;

 private:
  Font() = default;
  struct Face;
  bool Own(char32_t codePoint) const;
  void SetSize(int size) const;
  std::string m_Name;
  Face* m_Face = nullptr;
  std::shared_ptr<Font> m_Fallback;
  mutable int m_Size = 0;
  mutable std::map<std::pair<char32_t, int>, float> m_Advances;
};

enum class TextAnchor : int { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                              LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode : int { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int { Truncate = 0, Overflow = 1 };
enum class FontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct TextGenerationSettings {
  std::shared_ptr<Font> font;
  int fontSize = 14;
  float lineSpacing = 1.0f;
  bool richText = true;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  Vector2 generationExtents;
  Vector2 pivot{0.5f, 0.5f};
  Color color{1, 1, 1, 1};
};

struct UICharInfo {
  Vector2 cursorPos;  // left edge and baseline, relative to the rectangle's pivot
  float charWidth = 0.0f;
};
struct UILineInfo {
  int startCharIdx = 0;
  float height = 0.0f;
  float topY = 0.0f;
};

class TextGenerator {
 public:
  // Lays out `text` (UTF-8). False when the text did not fit (some characters cut).
  bool Populate(std::string_view text, const TextGenerationSettings& settings);

  // UTF-16 units laid out (one quad each).
  int characterCount() const { return static_cast<int>(m_Chars.size()); }
  int characterCountVisible() const { return m_Visible; }
  int lineCount() const { return static_cast<int>(m_Lines.size()); }
  int fontSizeUsedForBestFit() const { return m_SizeUsed; }
  const std::vector<UICharInfo>& characters() const { return m_Chars; }
  const std::vector<UILineInfo>& lines() const { return m_Lines; }
  // Four vertices per unit (bottom-left, top-left, top-right, bottom-right).
  const std::vector<UIVertex>& verts() const { return m_Verts; }
  // Width of the widest line and the height of all lines, before any cut.
  const Vector2& contentSize() const { return m_Content; }
  // The rectangle's colour tags produced, one per unit (the settings' colour outside tags).
  const std::vector<Color>& colors() const { return m_Colors; }

  // The width the text needs on one line (no wrap), and its height wrapped to the width of
  // `settings.generationExtents`.
  static float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  static float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

 private:
  bool Layout(const std::u16string& units, const TextGenerationSettings& s, int size, bool commit);

  std::vector<UICharInfo> m_Chars;
  std::vector<UILineInfo> m_Lines;
  std::vector<UIVertex> m_Verts;
  std::vector<Color> m_Colors;
  int m_Visible = 0;
  int m_SizeUsed = 0;
  Vector2 m_Content;
};

// UTF-8 to UTF-16 units (a malformed byte becomes U+FFFD).
std::u16string ToUtf16(std::string_view text);

}  // namespace fv::platform
