// Layout fitters through the frame's layout pass: the tip box that switches between one
// centred line and a wrapping left-aligned block, the width clamp, and the safe-area panel
// on a wide and a plain screen.

#include "presentation/widgets/layout_fitters.h"

#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/ui/layout.h"
#include "tests/presentation/widgets/widgets_fixture.h"

namespace fv::test {
namespace {

using platform::ContentSizeFitter;
using platform::RectTransform;
using platform::SceneObject;
using platform::TextAnchor;
using platform::Vector2;
using Fit = ContentSizeFitter::FitMode;

// Builds small rectangles on a canvas, adds the fitter under test and lets the frame's layout pass
// resize them before anything is read. The fitters take their limits from public fields, which the
// tests fill in after adding the component and before the first frame. Tests with rows build a
// fresh object for each row, so no size or alignment carries over from one to the next.
class LayoutFittersTest : public WidgetsFixture {
 protected:
  LayoutFittersTest() { canvas = MakeCanvas(); }
  SceneObject* canvas = nullptr;
};

TEST_F(LayoutFittersTest, ATipWiderThanTheLimitWrapsLeftAlignedAndGrows) {
  struct Row {
    const char* what;
    int maxWidth;
    TextAnchor alignment;
    Fit horizontal, vertical;
  };
  // The same text is used in both rows and the limit alone decides. Under 1000 the box grows to
  // the text's width on one line; over a limit of 199 the width is left alone and the height
  // follows the wrapped lines.
  const Row rows[] = {
      {"narrower than the limit: one centred line", 1000, TextAnchor::MiddleCenter, Fit::PreferredSize,
       Fit::Unconstrained},
      {"wider: a left-aligned block", 199, TextAnchor::MiddleLeft, Fit::Unconstrained, Fit::PreferredSize},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SceneObject* tip = MakeRect(canvas, "Tip", {0, 0}, {199, 20});
    auto* group = tip->AddComponent<platform::VerticalLayoutGroup>();
    // Keeps the group from handing spare height to the text, so the box's height reflects what the
    // lines need.
    group->set_childForceExpandHeight(false);
    auto* fitter = tip->AddComponent<ContentSizeFitter>();
    auto* text = MakeRect(tip, "Text", {0, 0}, {199, 20})->AddComponent<platform::Text>();
    text->set_text("A tip that is long enough to need more than one line");
    auto* ctrl = tip->AddComponent<CorvinaGame::ContentSizeFitterCtrl>();
    ctrl->m_nMaxWidth = row.maxWidth;
    // The controller picks the fit modes, and the layout has to run with them before the size is
    // right; both are done after two frames.
    Frames(2);
    EXPECT_EQ(text->alignment(), row.alignment);
    EXPECT_EQ(fitter->horizontalFit(), row.horizontal);
    EXPECT_EQ(fitter->verticalFit(), row.vertical);
    const Vector2 size = RectTransform::Of(*tip).sizeDelta();
    if (row.horizontal == Fit::PreferredSize) {
      EXPECT_NEAR(size.x, text->preferredWidth(), 0.5f) << "one line as wide as the text";
    } else {
      // With the horizontal fit unconstrained nothing resizes the width, so it keeps the 199 the
      // box was made with. A height above one and a half line heights can only come from at least
      // two lines.
      EXPECT_EQ(size.x, 199);
      EXPECT_GT(size.y, 1.5f * text->font()->LineHeight(text->fontSize())) << "wrapped onto more lines";
    }
    // Removes the tip at once, so the next row starts on an empty canvas.
    platform::Object::DestroyImmediate(tip);
  }
}

TEST_F(LayoutFittersTest, ATipWithoutItsPartsWarnsOnce) {
  SceneObject* tip = MakeRect(canvas, "Bare", {0, 0}, {100, 20});
  tip->AddComponent<CorvinaGame::ContentSizeFitterCtrl>();
  // Several frames pass, so a warning repeated in each update would be counted more than once.
  Frames(5);
  EXPECT_EQ(CountLines(platform::LogType::Warning, "ContentSizeFitterCtrl"), 1);
}

TEST_F(LayoutFittersTest, TheWidthStaysBetweenMinimumAndMaximum) {
  struct Row {
    float min, max, width, expected;
  };
  // A maximum of 0 means no upper limit: 500 stays 500 in the second row, though it is above 0.
  // With a maximum of 400 it is cut to 400, and 120 is raised to the minimum of 199. The height of
  // 40 stays as it was.
  const Row rows[] = {{199, 0, 120, 199}, {199, 0, 500, 500}, {199, 400, 500, 400}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " in [" + std::to_string(row.min) + ", " + std::to_string(row.max) + "]");
    SceneObject* box = MakeRect(canvas, "Box", {0, 0}, {row.width, 40});
    auto* fitter = box->AddComponent<CorvinaGame::CustomContentSizeFitter>();
    fitter->m_nMinWidth = row.min;
    fitter->m_nMaxWidth = row.max;
    Frames(1);
    EXPECT_EQ(RectTransform::Of(*box).sizeDelta(), Vector2(row.expected, 40));
  }
}

TEST_F(LayoutFittersTest, ThePanelFitsTheSafeArea) {
  struct Row {
    int width, height;
    Vector2 min, max;
  };
  // The wide screen loses 0.036 of its width on each side, 86.4 of 2400 pixels, and nothing in
  // height. At 1920 x 1080 the panel covers everything.
  const Row rows[] = {{2400, 1080, {0.036f, 0}, {0.964f, 1}}, {1920, 1080, {0, 0}, {1, 1}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    // The resolution is set before the component is added, so the panel meets the new screen from
    // its first frame.
    platform::Screen::SetResolution(row.width, row.height);
    SceneObject* panel = MakeRect(canvas, "Panel", {0, 0}, {0, 0});
    RectTransform& rect = RectTransform::Of(*panel);
    // Starting anchors that match neither expected result: a panel the component left untouched
    // would fail in both rows.
    rect.set_anchorMin({0.2f, 0.2f});
    rect.set_anchorMax({0.8f, 0.8f});
    panel->AddComponent<CorvinaGame::SetCanvasBounds>();
    Frames(1);
    EXPECT_NEAR(rect.anchorMin().x, row.min.x, 1e-5);
    EXPECT_NEAR(rect.anchorMin().y, row.min.y, 1e-5);
    EXPECT_NEAR(rect.anchorMax().x, row.max.x, 1e-5);
    EXPECT_NEAR(rect.anchorMax().y, row.max.y, 1e-5);
  }
}

}  // namespace
}  // namespace fv::test
