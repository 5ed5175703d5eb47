/*
 * Measures glyphs through FreeType and turns UTF-8 text into positioned lines, characters and
 * quads. Populate converts the text to UTF-16, settles on a pixel size and runs Layout, which
 * gives tags zero width, breaks lines, cuts them to the height and stores the result. Layout asks
 * Font for advances, kerning and line metrics, and Font passes the advance of a character it lacks
 * down its fallback chain. The face's current pixel size and the advance cache change behind const
 * methods, so the size must be set before metrics are read from the face.
 */
#include "platform/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/core/console.h"

namespace fv::platform {

namespace {
// One FreeType instance, created on first use and kept for the life of the process. A failed start
// is remembered as null, after which CreateFromFile fails for any path.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Size and colour state of rich-text tags.
struct TagState {
  // Stacks of open tags: the last entry is in force, and an empty stack means the settings' own
  // value. Sizes and colours are kept apart, so `<size=20><color=red></size></color>` closes
  // correctly though the tags cross.
  std::vector<int> sizes;
  std::vector<Color> colors;
};

// Accepts an exact lower-case name, #RRGGBB or #RRGGBBAA. `out` is written only on success.
bool ParseColor(std::string_view v, Color& out) {
  static const std::pair<std::string_view, Color> kNamed[] = {
      {"red", Color(1, 0, 0, 1)},    {"green", Color(0, 0.5f, 0, 1)}, {"blue", Color(0, 0, 1, 1)},
      {"white", Color(1, 1, 1, 1)},  {"black", Color(0, 0, 0, 1)},    {"yellow", Color(1, 1, 0, 1)},
      {"orange", Color(1, 0.65f, 0, 1)}, {"grey", Color(0.5f, 0.5f, 0.5f, 1)}, {"lime", Color(0, 1, 0, 1)}};
  for (const auto& [name, c] : kNamed) {
    if (v == name) {
      out = c;
      return true;
    }
  }
  // The length test comes first, so the index below is valid for an empty value too.
  if (v.size() != 7 && v.size() != 9) return false;
  if (v[0] != '#') return false;
  // Alpha starts at 255 for the six-digit form. "#ff8000" gives the bytes 255, 128, 0, 255, which
  // become about (1, 0.502, 0, 1).
  unsigned bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    unsigned b = 0;
    for (std::size_t k = 1; k <= 2; ++k) {
      const char ch = v[i + k];
      b <<= 4;
      if (ch >= '0' && ch <= '9') b |= static_cast<unsigned>(ch - '0');
      else if (ch >= 'a' && ch <= 'f') b |= static_cast<unsigned>(ch - 'a' + 10);
      else if (ch >= 'A' && ch <= 'F') b |= static_cast<unsigned>(ch - 'A' + 10);
      else return false;
    }
    bytes[i / 2] = b;
  }
  out = Color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
  return true;
}

// The length of a known tag starting at `i` (0: not a tag); applies it to `state`.
std::size_t ReadTag(const std::u16string& u, std::size_t i, TagState& state) {
  const std::size_t close = u.find(u'>', i);
  // Limits how far apart the brackets may be, so a stray '<' in long text is not paired with a
  // distant '>'.
  if (close == std::u16string::npos || close - i > 40) return 0;
  std::string tag;
  for (std::size_t k = i + 1; k < close; ++k) {
    if (u[k] > 0x7e) return 0;
    tag.push_back(static_cast<char>(u[k]));
  }
  const std::size_t len = close - i + 1;
  if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") return len;
  if (tag == "/size") {
    // A closing tag with nothing open is still consumed as a tag; it just has no effect.
    if (!state.sizes.empty()) state.sizes.pop_back();
    return len;
  }
  if (tag == "/color") {
    if (!state.colors.empty()) state.colors.pop_back();
    return len;
  }
  if (tag.rfind("size=", 0) == 0) {
    const std::string n = tag.substr(5);
    // At most four digits, and digits only, so std::stoi can neither throw nor overflow. "size=0"
    // passes and is raised to 1 below.
    if (n.empty() || n.size() > 4 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return 0;
    }
    state.sizes.push_back(std::max(1, std::stoi(n)));
    return len;
  }
  if (tag.rfind("color=", 0) == 0) {
    std::string v = tag.substr(6);
    // Both quotes must be present to be stripped, so color="red" and color=red mean the same.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    Color c;
    if (!ParseColor(v, c)) return 0;
    state.colors.push_back(c);
    return len;
  }
  return 0;
}
}  // namespace

struct Font::Face {
  FT_Face face = nullptr;
};

// Defined here because Face is only forward-declared in the header. The Font owns both the holder
// and the FreeType face in it, which must be released before the holder is deleted.
Font::~Font() {
  if (m_Face) {
    if (m_Face->face) FT_Done_Face(m_Face->face);
    delete m_Face;
  }
}

std::shared_ptr<Font> Font::CreateFromFile(const std::string& path, std::string name) {
  FT_Face face = nullptr;
  // Index 0 selects the first face in the file. The library is tested first, so FreeType is not
  // called with a null instance.
  if (!Library() || FT_New_Face(Library(), path.c_str(), 0, &face) != 0) {
    Console::Error("Font: cannot read the font file " + path);
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font());
  font->m_Face = new Face{face};
  // An explicit name wins, then the family name from the file, then the path, since FreeType may
  // report no family name.
  font->m_Name = name.empty() ? std::string(face->family_name ? face->family_name : path) : std::move(name);
  return font;
}

const std::shared_ptr<Font>& Font::Default() {
  // The pointer is deliberately left undeleted, so the returned reference stays valid even while
  // other statics are being destroyed at exit.
  static auto* font = [] {
    std::shared_ptr<Font> f = CreateFromFile(kDefaultPath, "Default");
    std::shared_ptr<Font> fallback = CreateFromFile(kFallbackPath, "Fallback");
    if (!f) {
      // Without the Latin font every character comes from the fallback (or adds nothing).
      f = fallback ? fallback : std::shared_ptr<Font>(new Font());
      if (!f->m_Name.size()) f->m_Name = "Default";
    } else {
      f->set_fallback(fallback);
    }
    return new std::shared_ptr<Font>(std::move(f));
  }();
  return *font;
}

// Looks in this font alone. Glyph index 0 means the character is missing. A true result also
// proves that the face exists, which Advance and Kerning rely on before using it.
bool Font::Own(char32_t cp) const { return m_Face && m_Face->face && FT_Get_Char_Index(m_Face->face, cp) != 0; }

// Recurses through the fallbacks, so their chain must not lead back to this font.
bool Font::HasCharacter(char32_t cp) const { return Own(cp) || (m_Fallback && m_Fallback->HasCharacter(cp)); }

// Callers must have checked that the face exists. The face holds one size at a time, and m_Size
// remembers it to skip repeated calls. The width of 0 tells FreeType to use the height for both.
void Font::SetSize(int size) const {
  if (m_Size == size) return;
  FT_Set_Pixel_Sizes(m_Face->face, 0, static_cast<FT_UInt>(std::max(1, size)));
  m_Size = size;
}

float Font::Advance(char32_t cp, int size) const {
  if (!Own(cp)) return m_Fallback ? m_Fallback->Advance(cp, size) : 0.0f;
  auto key = std::make_pair(cp, size);
  if (auto it = m_Advances.find(key); it != m_Advances.end()) return it->second;
  SetSize(size);
  float adv = 0.0f;
  // Hinting is off so that advances keep their fractions. FreeType gives them in 64ths of a pixel:
  // 608 becomes 9.5. A glyph that fails to load is cached with advance 0 and not tried again.
  if (FT_Load_Glyph(m_Face->face, FT_Get_Char_Index(m_Face->face, cp), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    adv = static_cast<float>(m_Face->face->glyph->advance.x) / 64.0f;
  }
  m_Advances.emplace(key, adv);
  return adv;
}

float Font::Kerning(char32_t left, char32_t right, int size) const {
  // Both characters must be in this font itself. A pair found only in the fallback gets 0 as well,
  // because the fallback is not asked.
  if (!Own(left) || !Own(right) || !FT_HAS_KERNING(m_Face->face)) return 0.0f;
  SetSize(size);
  FT_Vector k{};
  if (FT_Get_Kerning(m_Face->face, FT_Get_Char_Index(m_Face->face, left), FT_Get_Char_Index(m_Face->face, right),
                     FT_KERNING_UNFITTED, &k) != 0) {
    return 0.0f;
  }
  return static_cast<float>(k.x) / 64.0f;
}

float Font::LineHeight(int size) const {
  // The fallback's metrics serve only when this font has no face at all; characters borrowed from
  // the fallback do not change the line height. With neither, the pixel size stands in.
  if (!m_Face || !m_Face->face) return m_Fallback ? m_Fallback->LineHeight(size) : static_cast<float>(size);
  SetSize(size);
  return static_cast<float>(m_Face->face->size->metrics.height) / 64.0f;
}

float Font::Ascent(int size) const {
  if (!m_Face || !m_Face->face) return m_Fallback ? m_Fallback->Ascent(size) : static_cast<float>(size);
  SetSize(size);
  return static_cast<float>(m_Face->face->size->metrics.ascender) / 64.0f;
}

// ---- text ------------------------------------------------------------------------------------------

std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  // The output never has more units than the input has bytes (four bytes give two units), so this
  // is enough room.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t n = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b >> 5) == 6) {
      n = 2;
      cp = b & 0x1f;
    } else if ((b >> 4) == 14) {
      n = 3;
      cp = b & 0x0f;
    } else if ((b >> 3) == 30) {
      n = 4;
      cp = b & 0x07;
    } else {
      n = 0;
    }
    // The lead byte sets the length, which is checked against the end before the following bytes
    // are read. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    bool ok = n > 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 2) ok = false;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (!ok) {
      cp = 0xFFFD;
      // Only one byte is skipped after an error, so decoding resumes at the very next byte and
      // valid text there is kept.
      n = 1;
    }
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and
      // DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3ff)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
  const std::u16string units = ToUtf16(text);
  int size = std::max(1, settings.fontSize);
  // Binary search over whole sizes, taking it that a size below a fitting one fits too. For 10 to
  // 40 it tries 25 first, then 33 if that fits or 17 if not. When nothing fits, the minimum is
  // used and the final layout reports false.
  if (settings.resizeTextForBestFit) {
    int lo = std::max(1, settings.resizeTextMinSize);
    int hi = std::max(lo, settings.resizeTextMaxSize);
    size = lo;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (Layout(units, settings, mid, false)) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  m_SizeUsed = size;
  return Layout(units, settings, size, true);
}

// The arrays hold one entry per UTF-16 unit, so an index means the same unit throughout. With
// `commit` false no member changes, which lets Populate try sizes freely.
bool TextGenerator::Layout(const std::u16string& u, const TextGenerationSettings& s, int baseSize, bool commit) {
  const Font* font = s.font ? s.font.get() : Font::Default().get();
  const std::size_t n = u.size();
  enum Kind : unsigned char { Normal, Space, Newline, Tag, Trail };
  std::vector<float> adv(n, 0.0f);
  std::vector<int> sizes(n, baseSize);
  std::vector<unsigned char> kind(n, Normal);
  std::vector<Color> colors(n, s.color);
  TagState tags;
  char32_t prev = 0;
  for (std::size_t i = 0; i < n;) {
    if (s.richText && u[i] == u'<') {
      // Read before ReadTag changes the stack, so the units of a tag carry the size in force
      // before it.
      const int sizeBefore = tags.sizes.empty() ? baseSize : tags.sizes.back();
      if (std::size_t len = ReadTag(u, i, tags); len > 0) {
        for (std::size_t k = i; k < i + len; ++k) {
          kind[k] = Tag;
          sizes[k] = sizeBefore;
        }
        i += len;
        continue;
      }
    }
    const int size = tags.sizes.empty() ? baseSize : tags.sizes.back();
    const Color color = tags.colors.empty() ? s.color : tags.colors.back();
    char32_t cp = u[i];
    std::size_t len = 1;
    // Joins a surrogate pair for measuring. The first unit takes the whole advance and the second
    // stays at 0, so the pair is as wide as one character.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      len = 2;
      kind[i + 1] = Trail;
      sizes[i + 1] = size;
      colors[i + 1] = color;
    }
    sizes[i] = size;
    colors[i] = color;
    if (cp == U'\n') {
      kind[i] = Newline;
      // Kerning must not reach across a line break. Tags leave `prev` alone, so letters with a tag
      // between them are still kerned.
      prev = 0;
    } else {
      kind[i] = cp == U' ' || cp == U'\t' ? Space : Normal;
      // Kerning is added to the right-hand character's advance, so summing advances gives the
      // kerned width.
      adv[i] = font->Advance(cp, size) + (prev ? font->Kerning(prev, cp, size) : 0.0f);
      prev = cp;
    }
    i += len;
  }

  // Lines as [start, end) ranges.
  const float width = s.generationExtents.x;
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t start = 0;
  float x = 0.0f;
  std::size_t lastSpace = static_cast<std::size_t>(-1);
  constexpr float kSlack = 0.001f;
  for (std::size_t i = 0; i < n; ++i) {
    if (kind[i] == Newline) {
      ranges.push_back({start, i + 1});
      start = i + 1;
      x = 0.0f;
      lastSpace = static_cast<std::size_t>(-1);
      continue;
    }
    // Spaces never start a new line and may hang past the edge. Requiring x above 0 keeps a
    // character wider than the rectangle from producing empty lines.
    if (wrap && adv[i] > 0.0f && x + adv[i] > width + kSlack && x > 0.0f && kind[i] != Space) {
      if (lastSpace != static_cast<std::size_t>(-1) && lastSpace >= start) {
        ranges.push_back({start, lastSpace + 1});
        start = lastSpace + 1;
        x = 0.0f;
        // Characters after the space were already passed, so their width is carried over. At width
        // 50 with 10 per unit, "abc defg" breaks at 'e': the first line is "abc ", and x restarts
        // at 10 for the 'd'.
        for (std::size_t k = start; k < i; ++k) x += adv[k];
      } else {
        ranges.push_back({start, i});
        start = i;
        x = 0.0f;
      }
      lastSpace = static_cast<std::size_t>(-1);
    }
    x += adv[i];
    if (kind[i] == Space) lastSpace = i;
  }
  // Runs even when nothing is left, so empty text has one line and text ending in a line break has
  // an empty last line.
  ranges.push_back({start, n});

  // Line sizes and the cut.
  struct LineInfo {
    std::size_t start, end;
    float width, height, ascent;
  };
  std::vector<LineInfo> lines;
  float widest = 0.0f;
  float total = 0.0f;
  for (const auto& [a, b] : ranges) {
    // Starts from the line's first unit, so a line of only a line break or tags still has a
    // height. Larger characters then raise it.
    int size = a < n ? sizes[a] : baseSize;
    float w = 0.0f, trailing = 0.0f;
    for (std::size_t k = a; k < b; ++k) {
      if (kind[k] != Tag && kind[k] != Newline && kind[k] != Trail) size = std::max(size, sizes[k]);
      w += adv[k];
      // A line break keeps the run of spaces before it, so they do not shift centred or
      // right-aligned text. With 10 per unit, "ab  " has w 40, trailing 20 and a final width of
      // 20.
      trailing = kind[k] == Space ? trailing + adv[k] : (kind[k] == Newline ? trailing : 0.0f);
    }
    w -= trailing;
    const float h = font->LineHeight(size) * s.lineSpacing;
    lines.push_back({a, b, w, h, font->Ascent(size)});
    widest = std::max(widest, w);
    total += h;
  }
  std::size_t kept = lines.size();
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    float h = 0.0f;
    kept = 0;
    for (const LineInfo& l : lines) {
      // Whole lines only, and the first that does not fit ends the count, so the kept lines are
      // always the leading ones.
      if (h + l.height > s.generationExtents.y + kSlack) break;
      h += l.height;
      ++kept;
    }
  }
  const bool fits = kept == lines.size() && (wrap || widest <= width + kSlack);
  if (!commit) return fits;

  m_Chars.assign(n, UICharInfo{});
  m_Lines.clear();
  m_Verts.clear();
  m_Colors = std::move(colors);
  m_Content = Vector2(widest, total);
  const float W = s.generationExtents.x;
  const float H = s.generationExtents.y;
  const float left = -s.pivot.x * W;
  // Positions are relative to the pivot with y pointing up: for pivot 0.5 and height 100 the top
  // edge is 50.
  const float top = (1.0f - s.pivot.y) * H;
  // The anchor counts across rows of three, so MiddleRight (5) gives column 2 and row 1.
  const int col = static_cast<int>(s.textAnchor) % 3;
  const int row = static_cast<int>(s.textAnchor) / 3;
  float blockHeight = 0.0f;
  for (std::size_t i = 0; i < kept; ++i) blockHeight += lines[i].height;
  if (kept < lines.size() || s.verticalOverflow == VerticalWrapMode::Overflow) {
    blockHeight = 0.0f;
    for (std::size_t i = 0; i < (s.verticalOverflow == VerticalWrapMode::Overflow ? lines.size() : kept); ++i) {
      blockHeight += lines[i].height;
    }
  }
  // Row 0, 1 or 2 moves the block down by none, half or all of the free height. With height 100, a
  // block of 40 and the middle row, y starts at 50 - 30 = 20.
  float y = top - (H - blockHeight) * static_cast<float>(row) * 0.5f;
  m_Visible = 0;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const LineInfo& l = lines[li];
    m_Lines.push_back(UILineInfo{static_cast<int>(l.start), l.height, y});
    const float baseline = y - l.ascent;
    float cx = left + (W - l.width) * static_cast<float>(col) * 0.5f;
    const bool visible = li < kept;
    for (std::size_t k = l.start; k < l.end; ++k) {
      m_Chars[k] = UICharInfo{Vector2(cx, baseline), adv[k]};
      // Units on cut lines get a position but no quad. As kept lines come first, the quad of unit
      // k still starts at vertex 4 * k.
      if (visible) {
        const float x1 = cx + adv[k];
        const float bottom = baseline - (l.height / s.lineSpacing - l.ascent);
        const float topY = baseline + l.ascent;
        // Vertices stay white; tag colours are found only in m_Colors.
        m_Verts.push_back(UIVertex{Vector3(cx, bottom, 0), Color32(255, 255, 255, 255), Vector2(0, 0)});
        m_Verts.push_back(UIVertex{Vector3(cx, topY, 0), Color32(255, 255, 255, 255), Vector2(0, 1)});
        m_Verts.push_back(UIVertex{Vector3(x1, topY, 0), Color32(255, 255, 255, 255), Vector2(1, 1)});
        m_Verts.push_back(UIVertex{Vector3(x1, bottom, 0), Color32(255, 255, 255, 255), Vector2(1, 0)});
        ++m_Visible;
      }
      cx += adv[k];
    }
    y -= l.height;
  }
  return fits;
}

float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  // Without wrapping only line breaks in the text split it, so the result is the widest of those
  // lines. Best fit is turned off to measure at fontSize.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.resizeTextForBestFit = false;
  TextGenerator g;
  g.Populate(text, s);
  return g.contentSize().x;
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  // The horizontal mode is left as given, so the width in the extents decides the wrapping. A
  // local generator does the work, so no caller's layout is disturbed.
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.resizeTextForBestFit = false;
  TextGenerator g;
  g.Populate(text, s);
  return g.contentSize().y;
}

}  // namespace fv::platform
