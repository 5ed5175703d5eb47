// Text metrics from the default fonts, layout rules and quad counts. The cases assert
// relations (wider, more lines, additive), never a font's pixel widths.

#include <gtest/gtest.h>

#include "platform/ui/font.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"

namespace fv::platform::testing {
namespace {

TextGenerationSettings Settings(float w, float h, int size = 20) {
  TextGenerationSettings s;
  s.font = Font::Default();
  s.fontSize = size;
  s.generationExtents = Vector2(w, h);
  s.pivot = Vector2(0, 1);
  return s;
}

float Width(std::string_view text, int size = 20) {
  return TextGenerator::GetPreferredWidth(text, Settings(0, 0, size));
}

TEST(FontTest, DefaultFontsGiveRealAdvancesAndFallBackForCjk) {
  const auto& font = Font::Default();
  ASSERT_NE(font, nullptr);
  EXPECT_GT(font->Advance(U'W', 20), font->Advance(U'i', 20));
  EXPECT_NEAR(font->Advance(U'M', 40), 2 * font->Advance(U'M', 20), 1.0f);
  EXPECT_GT(font->LineHeight(20), 20 * 0.9f);
  EXPECT_NEAR(font->LineHeight(40), 2 * font->LineHeight(20), 1.0f);
  // CJK comes from the fallback font.
  EXPECT_TRUE(font->HasCharacter(U'\u4e2d'));
  EXPECT_GT(font->Advance(U'\u4e2d', 20), 0);
  // A character no font has adds nothing.
  EXPECT_FALSE(font->HasCharacter(U'\U0010FFFD'));
  EXPECT_EQ(font->Advance(U'\U0010FFFD', 20), 0);
  EXPECT_FLOAT_EQ(Width("a\U0010FFFDb"), Width("ab"));
}

TEST(FontTest, WidthsAddUpWithKerning) {
  const auto& font = Font::Default();
  EXPECT_NEAR(Width("ab"), Width("a") + Width("b") + font->Kerning(U'a', U'b', 20), 1e-3);
  EXPECT_NEAR(Width("AV"), font->Advance(U'A', 20) + font->Advance(U'V', 20) + font->Kerning(U'A', U'V', 20), 1e-3);
  EXPECT_LE(font->Kerning(U'A', U'V', 20), 0.0f);
  EXPECT_GT(Width("WWWW"), Width("iiii"));
  EXPECT_NEAR(Width("hello", 40), 2 * Width("hello", 20), 2.0f);
}

TEST(TextGeneratorTest, OneQuadPerUtf16UnitWithBreaksAndTags) {
  struct Row {
    const char* text;
    int units;
    int lines;
  };
  const Row rows[] = {
      {"abc", 3, 1},
      {"ab\ncd", 5, 2},          // the line break is a unit of its own
      {"a\n\nb", 4, 3},
      {"<b>x</b>", 8, 1},        // tags are empty quads
      {"<color=#ff0000>hi</color>", 25, 1},
      {"\u4e2d\u6587", 2, 1},
      {"\U0001F600!", 3, 1},     // a surrogate pair is two units
      {"", 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    TextGenerator g;
    g.Populate(r.text, Settings(1000, 1000));
    EXPECT_EQ(g.characterCount(), r.units);
    EXPECT_EQ(g.characterCountVisible(), r.units);
    EXPECT_EQ(static_cast<int>(g.verts().size()), 4 * r.units);
    EXPECT_EQ(g.lineCount(), r.lines);
  }
  // Tags take no width; without rich text they are text.
  EXPECT_NEAR(Width("<b>x</b>"), Width("x"), 1e-3);
  TextGenerationSettings plain = Settings(0, 0);
  plain.richText = false;
  EXPECT_GT(TextGenerator::GetPreferredWidth("<b>x</b>", plain), Width("x"));
  // A size tag changes the metrics of what it holds.
  EXPECT_GT(Width("<size=40>x</size>"), Width("x"));
  TextGenerator colored;
  colored.Populate("a<color=red>b</color>", Settings(1000, 1000));
  EXPECT_EQ(colored.colors()[12].r, 1.0f);
  EXPECT_EQ(colored.colors()[12].g, 0.0f);
}

TEST(TextGeneratorTest, WrapsAtSpacesAndCutsLinesThatDoNotFit) {
  const std::string text = "one two three four five six seven eight";
  const float line = Font::Default()->LineHeight(20);
  TextGenerator wide, narrow;
  wide.Populate(text, Settings(Width(text) + 1, 1000));
  narrow.Populate(text, Settings(Width("three four") + 1, 1000));
  EXPECT_EQ(wide.lineCount(), 1);
  EXPECT_GT(narrow.lineCount(), 2);
  // Every line starts a word.
  for (const UILineInfo& l : narrow.lines()) {
    if (l.startCharIdx > 0) {
      EXPECT_EQ(text[static_cast<std::size_t>(l.startCharIdx - 1)], ' ');
    }
  }
  // A word longer than the line breaks by character.
  TextGenerator tight;
  tight.Populate("abcdefghij", Settings(Width("abcd") + 0.5f, 1000));
  EXPECT_GE(tight.lineCount(), 3);
  // Truncation keeps whole lines that fit the height.
  TextGenerator cut;
  cut.Populate(text, Settings(Width("three four") + 1, line * 2 + 0.5f));
  EXPECT_EQ(cut.lineCount(), narrow.lineCount());
  EXPECT_LT(cut.characterCountVisible(), cut.characterCount());
  EXPECT_EQ(cut.characterCountVisible(), narrow.lines()[2].startCharIdx);
  EXPECT_EQ(static_cast<int>(cut.verts().size()), 4 * cut.characterCountVisible());
  // The preferred height is the wrapped lines' height.
  EXPECT_NEAR(TextGenerator::GetPreferredHeight(text, Settings(Width("three four") + 1, 0)),
              line * narrow.lineCount(), 1e-3);
}

TEST(TextGeneratorTest, BestFitTakesTheLargestSizeThatFits) {
  TextGenerationSettings s = Settings(300, 60);
  s.resizeTextForBestFit = true;
  s.resizeTextMinSize = 8;
  s.resizeTextMaxSize = 60;
  TextGenerator g;
  EXPECT_TRUE(g.Populate("Hi", s));
  const int shortSize = g.fontSizeUsedForBestFit();
  g.Populate("A much longer caption that has to shrink to fit its box", s);
  const int longSize = g.fontSizeUsedForBestFit();
  EXPECT_LT(longSize, shortSize);
  EXPECT_GE(longSize, 8);
  // The size used fits, one point more would not.
  TextGenerationSettings fixed = s;
  fixed.resizeTextForBestFit = false;
  fixed.fontSize = longSize;
  TextGenerator check;
  EXPECT_TRUE(check.Populate("A much longer caption that has to shrink to fit its box", fixed));
  fixed.fontSize = longSize + 1;
  EXPECT_FALSE(check.Populate("A much longer caption that has to shrink to fit its box", fixed));
  // Nothing fits: the minimum, with lines cut.
  g.Populate(std::string(2000, 'x'), s);
  EXPECT_EQ(g.fontSizeUsedForBestFit(), 8);
}

TEST(TextGeneratorTest, AlignmentPlacesLinesInTheBox) {
  TextGenerationSettings s = Settings(400, 100);
  s.pivot = Vector2(0.5f, 0.5f);
  const float w = Width("abc");
  const struct {
    TextAnchor anchor;
    float left;
  } rows[] = {{TextAnchor::UpperLeft, -200}, {TextAnchor::MiddleCenter, -w / 2}, {TextAnchor::LowerRight, 200 - w}};
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.anchor));
    s.textAnchor = r.anchor;
    TextGenerator g;
    g.Populate("abc", s);
    EXPECT_NEAR(g.characters()[0].cursorPos.x, r.left, 1e-3);
  }
}

using UiTextTest = UiFixture;

TEST_F(UiTextTest, TextComponentBuildsQuadsForItsRectangle) {
  SceneObject* canvas = MakeCanvas();
  Text* label = MakeRect(canvas, "Label", {0, 0}, {500, 100})->AddComponent<Text>();
  label->set_text("Hello\nWorld");
  label->set_fontSize(24);
  Frames(1);
  EXPECT_EQ(label->quadCount(), 11);
  EXPECT_EQ(label->cachedTextGenerator().lineCount(), 2);
  EXPECT_NEAR(label->preferredWidth(), std::max(Width("Hello", 24), Width("World", 24)), 1e-3);
  label->set_text("x");
  Frames(1);
  EXPECT_EQ(label->quadCount(), 1);
}

}  // namespace
}  // namespace fv::platform::testing
