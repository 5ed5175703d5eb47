// The text widgets on real generated text: letter spacing per line and alignment, the
// circle bend, the shrinking best fit, the fade of a message and the counting number.

#include "presentation/widgets/text_widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/math/mathf.h"
#include "presentation/widgets/fading_msg.h"
#include "tests/presentation/widgets/widgets_fixture.h"

namespace fv::test {
namespace {

using platform::SceneObject;
using platform::TextAnchor;
using platform::UIVertex;
using platform::Vector3;

// Generates real text meshes and compares them with a reference made by the same engine, so the
// expectations hold differences and counts rather than glyph sizes of a certain font. Mesh effects
// are checked by rebuilding the graphic at once or by handing a mesh to the effect directly. The
// fade and the counter depend on time and are stepped frame by frame. At the frame rate used here
// 0.1 seconds are six frames.
class TextWidgetsTest : public WidgetsFixture {
 protected:
  TextWidgetsTest() { canvas = MakeCanvas(); }
  platform::Text* MakeText(const std::string& text, TextAnchor anchor, const platform::Vector2& size = {800, 100}) {
    auto* t = MakeRect(canvas, "Label", {0, 0}, size)->AddComponent<platform::Text>();
    t->set_text(text);
    t->set_alignment(anchor);
    return t;
  }
  SceneObject* canvas = nullptr;
};

TEST_F(TextWidgetsTest, SpacingMovesEveryCharacterOfALineByItsAlignment) {
  struct Row {
    const char* what;
    std::string text;
    TextAnchor anchor;
    std::vector<float> shifts;  // per quad, line breaks included
  };
  // Neighbours move apart by the spacing of 10, around the point the alignment holds still. Four
  // centred characters go to (i - 1.5) * 10, so -15, -5, 5, 15; right-aligned ones keep the last
  // in place, left-aligned ones the first. A line break has a quad of its own that continues its
  // line's steps at 15 but does not count when the line is centred.
  const std::vector<Row> rows = {
      {"centre, 4", "abcd", TextAnchor::MiddleCenter, {-15, -5, 5, 15}},
      {"centre, 3", "abc", TextAnchor::UpperCenter, {-10, 0, 10}},
      {"right, 3", "abc", TextAnchor::LowerRight, {-20, -10, 0}},
      {"left, 3", "abc", TextAnchor::MiddleLeft, {0, 10, 20}},
      {"two lines, the break's quad with the first", "ab\ncd", TextAnchor::MiddleCenter, {-5, 5, 15, -5, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    platform::Text* text = MakeText(row.text, row.anchor);
    auto* spacing = text->sceneObject().AddComponent<TextSpacing>();
    spacing->Spacing = 10;
    // Built once with the effect off to get the reference mesh. It is copied, not referenced,
    // because the second rebuild replaces the stream.
    spacing->set_enabled(false);
    text->Rebuild();
    const std::vector<UIVertex> plain = text->vertexStream();
    spacing->set_enabled(true);
    text->Rebuild();
    const std::vector<UIVertex>& spaced = text->vertexStream();
    ASSERT_EQ(spaced.size(), plain.size());
    // The stream holds two triangles, six vertices, for each quad. That is also why v / 6 below
    // gives the quad a vertex belongs to.
    ASSERT_EQ(spaced.size(), row.shifts.size() * 6);
    for (std::size_t v = 0; v < spaced.size(); ++v) {
      EXPECT_NEAR(spaced[v].position.x - plain[v].position.x, row.shifts[v / 6], 1e-3) << "vertex " << v;
      EXPECT_EQ(spaced[v].position.y, plain[v].position.y);
    }
  }
}

TEST_F(TextWidgetsTest, SpacingWithoutATextSaysSo) {
  platform::Image* image = MakeImage(canvas, "Picture", {0, 0}, {10, 10});
  image->sceneObject().AddComponent<TextSpacing>();
  // The error is raised while the mesh is modified, so it takes a rebuild to see it. An image is a
  // graphic with a mesh but no text.
  image->Rebuild();
  EXPECT_EQ(CountLines(platform::LogType::Error, "Missing Text component"), 1);
}

TEST_F(TextWidgetsTest, CircleTextStandsCharactersOnTheCircle) {
  auto* circle = MakeRect(canvas, "Arc", {0, 0}, {100, 100})->AddComponent<CircleText>();
  // The expected values are for a radius of 100, which the component has before the test sets one.
  // A distance of about 157 along the line is then a quarter turn.
  const float quarter = platform::Mathf::PI / 2 * 100;  // a quarter of the circle along the line
  // Corners go lower left, upper left, upper right, lower right. The checks below depend on this
  // order: indices 0 and 2, or 4 and 6, are opposite corners.
  const auto quad = [](platform::VertexHelper& vh, float cx, float cy) {
    UIVertex q[4];
    q[0].position = {cx - 5, cy - 5, 0};
    q[1].position = {cx - 5, cy + 5, 0};
    q[2].position = {cx + 5, cy + 5, 0};
    q[3].position = {cx + 5, cy - 5, 0};
    vh.AddUIVertexQuad(q);
  };
  platform::VertexHelper vh;
  quad(vh, 0, 5);
  quad(vh, quarter, 5);
  circle->ModifyMesh(vh);
  const auto at = [&vh](int i) { return vh.vertices()[static_cast<std::size_t>(i)].position; };
  // The character at x 0 stays upright on top.
  EXPECT_NEAR(at(0).x, -5, 1e-3);
  EXPECT_NEAR(at(0).y, 0, 1e-3);
  EXPECT_NEAR(at(2).x, 5, 1e-3);
  EXPECT_NEAR(at(2).y, 10, 1e-3);
  // A quarter along, it lies on its side at the circle's right, one radius down.
  const Vector3 centre = (at(4) + at(6)) * 0.5f;
  EXPECT_NEAR(centre.x, 100, 1e-2);
  // The character's own height above the line, 5, is kept as a plain upward shift and not turned
  // with it. The centre therefore lies at -95 and not at -100.
  EXPECT_NEAR(centre.y, 5 - 100, 1e-2);
  // The lower left corner starts at (-5, -5) from the centre. A quarter turn clockwise takes (x,
  // y) to (y, -x), which gives (-5, 5).
  EXPECT_NEAR(at(4).x - centre.x, -5, 1e-2) << "turned a quarter clockwise";
  EXPECT_NEAR(at(4).y - centre.y, 5, 1e-2);

  // A radius of 0 leaves the mesh as it is: the corner stays at 30 - 5 = 25 and 5 - 5 = 0.
  circle->radius = 0;
  platform::VertexHelper same;
  quad(same, 30, 5);
  circle->ModifyMesh(same);
  EXPECT_EQ(same.vertices()[0].position, Vector3(25, 0, 0));
}

TEST_F(TextWidgetsTest, ShrinkTextTakesTheLargestSizeThatShowsEverything) {
  const std::string words = "Shrink me";
  // The height at which the generator fits the text at 32 but not at 33.
  const auto fits = [&](int size, float height) {
    platform::TextGenerationSettings s;
    s.font = platform::Font::Default();
    s.fontSize = size;
    s.generationExtents = {1000, height};
    platform::TextGenerator g;
    g.Populate(words, s);
    return g.characterCountVisible() == static_cast<int>(words.size());
  };
  // Searches for the height in steps of 0.5 because it depends on the font. The limit of 200 ends
  // the search, and the assertion after it stops the test if no such height was found.
  float height = 1;
  while (height < 200 && !(fits(32, height) && !fits(33, height))) height += 0.5f;
  ASSERT_LT(height, 200);

  struct Row {
    const char* what;
    bool bestFit;
    int min, max;
    float height;
    int expected;
  };
  // The best size lies between minimum and maximum, both included. With the minimum at 30 and the
  // maximum at 20 the minimum wins, although 32 would fit too. A height of 2 is too small for any
  // size, and the text is still built at the minimum of 20.
  const Row rows[] = {
      {"fits at 32", true, 20, 40, height, 32},
      {"best fit off: the text's own size", false, 20, 40, height, 14},
      {"maximum below minimum: the minimum", true, 30, 20, height, 30},
      {"nothing fits: the minimum's layout", true, 20, 40, 2, 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto* shrink = MakeRect(canvas, "Shrink", {0, 0}, {1000, row.height})->AddComponent<ShrinkText>();
    shrink->set_text(words);
    shrink->set_fontSize(14);
    shrink->set_resizeTextForBestFit(row.bestFit);
    shrink->set_resizeTextMinSize(row.min);
    shrink->set_resizeTextMaxSize(row.max);
    shrink->Rebuild();
    EXPECT_EQ(shrink->generatedFontSize(), row.expected);
    // Built as a plain text of that size builds it.
    auto* plain = MakeRect(canvas, "Plain", {0, 0}, {1000, row.height})->AddComponent<platform::Text>();
    plain->set_text(words);
    plain->set_fontSize(row.expected);
    plain->Rebuild();
    ASSERT_EQ(shrink->vertexStream().size(), plain->vertexStream().size());
    for (std::size_t v = 0; v < plain->vertexStream().size(); ++v) {
      // Compared exactly: shrinking picks a size and then has to lay the text out as usual,
      // without scaling the finished mesh.
      EXPECT_EQ(shrink->vertexStream()[v].position, plain->vertexStream()[v].position);
    }
    EXPECT_EQ(shrink->VisibleLines(), plain->cachedTextGenerator().lineCount());
  }
}

TEST_F(TextWidgetsTest, FadingMsgRisesHoldsAndFalls) {
  platform::Text* text = MakeText("caption", TextAnchor::MiddleCenter);
  text->set_color({1, 0.5f, 0.25f, 1});
  auto* fade = text->sceneObject().AddComponent<FadingMsg>();
  // Three seconds are 180 frames: 30 to rise from 0.5, a hold, and 30 to fall to 0.
  fade->Reset(3);
  int done = 0;
  // Takes frame numbers counted from Reset and runs just the missing frames, so calls have to come
  // in rising order.
  const auto alphaAfter = [&](int frame) {
    Frames(frame - done);
    done = frame;
    return text->color().a;
  };
  EXPECT_NEAR(alphaAfter(1), 0.5f + 0.5f / 30, 1e-4);
  const float top = alphaAfter(29);
  // The rise adds 0.5 / 30 a frame, so frame 29 gives about 0.983. The hold keeps that value and
  // does not round it up to 1.
  EXPECT_NEAR(top, 0.5f + 0.5f * 29 / 30, 1e-4);
  EXPECT_EQ(alphaAfter(60), top) << "held from the last frame of the rise";
  EXPECT_EQ(alphaAfter(149), top);
  // Halfway through the fall, 15 of its 30 frames before the end.
  EXPECT_NEAR(alphaAfter(165), 0.5f, 1e-3);
  // The engine's colour equality takes the last step's few millionths for 0 already.
  EXPECT_NEAR(alphaAfter(181), 0.0f, 1e-5);
  EXPECT_NEAR(alphaAfter(300), 0.0f, 1e-5);
  // The fade works on alpha alone, so the other channels must keep the values set above.
  EXPECT_EQ(text->color().r, 1);
  EXPECT_EQ(text->color().g, 0.5f);
  EXPECT_EQ(text->color().b, 0.25f);
}

TEST_F(TextWidgetsTest, NumberAnimationCountsUpAndShowsTheStartWhenOff) {
  SceneObject* holder = MakeRect(canvas, "Count", {0, 0}, {100, 50});
  // The object stays inactive while the numbers are filled in. Counting begins when it is enabled,
  // and enabled earlier it would start from the default values.
  holder->SetActive(false);
  auto* text = holder->AddComponent<platform::Text>();
  auto* count = holder->AddComponent<UITextNumberAnimation>();
  count->startNum = 0;
  count->endNum = 3;
  count->deltaNum = 1;
  holder->SetActive(true);
  // Activation alone already shows a number, the first step 0 + 1, so it is recorded as frame 0.
  std::vector<std::string> shown = {text->text()};
  std::vector<int> at = {0};
  for (int frame = 1; frame <= 40; ++frame) {
    // Emptied before each frame so that a write shows even if it repeats the number. Without this
    // the second "3" would go unnoticed.
    text->set_text("");
    Frames(1);
    if (!text->text().empty()) {
      shown.push_back(text->text());
      at.push_back(frame);
    }
  }
  // The end is written twice and then the counter stops: 40 frames leave room for more steps than
  // the four recorded.
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "3"}));
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 6, 1) << "0.1 s apart";
  count->set_enabled(false);
  // Disabling shows the start number at once, without a frame in between.
  EXPECT_EQ(text->text(), "0");

  count->deltaNum = 0;
  count->set_enabled(true);
  EXPECT_EQ(text->text(), "3") << "a step that never counts up shows the end at once";
}

}  // namespace
}  // namespace fv::test
