// Buttons, faders and progress on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "presentation/controls/buttons.h"
#include "presentation/controls/faders.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"
#include "tests/presentation/screen_lua_fixture.h"

namespace fv {
namespace {

using CorvinaGame::BaseFader;
using CorvinaGame::ButtonComponent;
using CorvinaGame::PanelFader;
using CorvinaGame::ProgressBarTextSetter;
using CorvinaGame::ProgressHandler;
using platform::CanvasGroup;
using platform::Color;
using platform::SceneObject;

// Steps fades, progress bars and button highlights frame by frame and compares what they show with
// the time that has passed. Each test builds its objects under the fixture's canvas, starts an
// animation from C++ or Lua, and then runs a counted number of frames of 1/60 s. Alpha is read
// from the object's canvas group, size from the scrollbar and grey from the image's material. The
// frame counts are part of the checks, because a callback comes one frame after the final value.
class FadersTest : public platform::testing::UiFixture {
 protected:
  FadersTest() { canvas = MakeCanvas(); }
  // Dereferences the group unchecked, so the object needs a fader, which provides the group.
  float Alpha(SceneObject* o) { return o->GetComponent<CanvasGroup>()->alpha(); }
  SceneObject* canvas = nullptr;
};

TEST_F(FadersTest, PanelFadeInScalesWithABounceAndCallsBackAfterFullAlpha) {
  testing::ScreenLua lua;
  SceneObject* panel = MakeRect(canvas, "Panel", {0, 0}, {300, 300});
  panel->AddComponent<PanelFader>();
  Frames(1);
  lua.Run(R"(
    local f = SceneObject.Find("Panel"):GetComponent("CorvinaGame.PanelFader")
    f:FadeIn(0.3, function(v) table.insert(log, string.format("done %g", v)) end)
  )");
  const double t0 = platform::Time::time();
  // The small starting scale is set inside the FadeIn call, before a frame has run.
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 0.1f);
  float maxScale = 0, lastAlpha = 0;
  double fullAt = -1;
  // Forty frames are about 0.67 s, enough for the 0.3 s fade, the bounce and the callback.
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    maxScale = std::max(maxScale, panel->transform().localScale().x);
    const float a = Alpha(panel);
    EXPECT_GE(a, lastAlpha);
    lastAlpha = a;
    // Keeps the first moment of full alpha. It stays at -1 if alpha never reaches 1, and the time
    // check below then fails.
    if (a == 1.0f && fullAt < 0) fullAt = platform::Time::time() - t0;
  }
  EXPECT_NEAR(maxScale, 1.1f, 0.04f);  // frames sample the eased sequence
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.0f);
  // Accepts full alpha from 0.3 s to one thirtieth of a second later, which is 18 to 20 frames
  // after the call.
  EXPECT_NEAR(fullAt, 0.3 + 1.0 / 60, 1.0 / 60 + 1e-6);
  EXPECT_EQ(lua.Log(), "done 0");  // %g of the 0 the fader passes
}

TEST_F(FadersTest, AFadeOutHalfwayStartsFromTheAlphaReachedAndDropsTheFirstCallback) {
  SceneObject* panel = MakeRect(canvas, "Panel", {0, 0}, {300, 300});
  auto* fader = panel->AddComponent<PanelFader>();
  Frames(1);
  std::vector<std::string> calls;
  fader->FadeIn(0.3f, [&](float) { calls.push_back("in"); });
  Frames(10);
  const float reached = Alpha(panel);
  // The fade takes 18 frames, so 9 or 10 steps give 0.5 or 0.556, both within the tolerance.
  EXPECT_NEAR(reached, 0.5f, 0.06f);
  fader->FadeOut(0.3f, [&](float v) { calls.push_back("out " + std::to_string(static_cast<int>(v))); });
  // The new fade must not jump to 1 first: alpha is unchanged by the call itself.
  EXPECT_FLOAT_EQ(Alpha(panel), reached);
  Frames(10);
  // The fade out spends its whole 0.3 s on the way down from the reached alpha, so after about
  // half that time half of it is left.
  EXPECT_NEAR(Alpha(panel), reached * 0.5f, 0.06f);
  EXPECT_TRUE(calls.empty());
  Frames(12);
  EXPECT_FLOAT_EQ(Alpha(panel), 0.0f);
  // The replaced fade's callback is dropped for good, even though its own end time has passed by
  // now.
  EXPECT_EQ(calls, (std::vector<std::string>{"out 0"}));
  // SetAlpha before any fade takes the group.
  SceneObject* other = MakeRect(canvas, "Other", {0, 0}, {10, 10});
  other->AddComponent<PanelFader>()->SetAlpha(0.25f);
  EXPECT_FLOAT_EQ(Alpha(other), 0.25f);
}

TEST_F(FadersTest, BaseFaderStartsAtItsStartAlphaAndEndsAFrameBeforeItsCallback) {
  SceneObject* o = MakeRect(canvas, "Plain", {0, 0}, {10, 10});
  auto* fader = o->AddComponent<BaseFader>();
  // Adding the component is enough to set the start alpha of 0; no frame has run yet.
  EXPECT_FLOAT_EQ(Alpha(o), 0.0f);
  int called = 0;
  fader->FadeInFromTo(0.1f, 0.2f, 0.8f, [&](float) { ++called; });
  EXPECT_FLOAT_EQ(Alpha(o), 0.2f);
  int framesToFull = 0;
  // Counts up to full alpha instead of assuming a frame number. The limit of 20 stops the loop if
  // the fade never gets there.
  while (Alpha(o) < 0.8f && framesToFull < 20) {
    Frames(1);
    ++framesToFull;
  }
  EXPECT_EQ(called, 0);
  Frames(1);
  EXPECT_EQ(called, 1);
  // A fade without a callback is allowed.
  fader->FadeOut(0.1f, nullptr);
  Frames(8);
  EXPECT_FLOAT_EQ(Alpha(o), 0.0f);
}

TEST_F(FadersTest, ProgressStepsByFramesAndCallsBackOnTheFrameAfterTheLast) {
  SceneObject* o = MakeRect(canvas, "Bar", {0, 0}, {100, 10});
  auto* bar = o->AddComponent<platform::Scrollbar>();
  auto* progress = o->AddComponent<ProgressHandler>();
  int called = 0;
  progress->AnimateToPercent(0, 1, [&] { ++called; });
  // The default duration gives 15 steps. The call takes the first, 13 frames bring 14/15, the 14th
  // fills the bar and the 15th runs the callback.
  EXPECT_FLOAT_EQ(bar->size(), 1.0f / 15);  // the call's own frame holds the first step
  Frames(13);
  EXPECT_FLOAT_EQ(bar->size(), 14.0f / 15);
  Frames(1);
  EXPECT_FLOAT_EQ(bar->size(), 1.0f);
  EXPECT_EQ(called, 0);
  Frames(1);
  EXPECT_EQ(called, 1);
  // No steps: the callback runs during the call.
  progress->duration = 0;
  progress->AnimateToPercent(0, 1, [&] { ++called; });
  EXPECT_EQ(called, 2);
}

TEST_F(FadersTest, TextStyleMarksReachedNumbers) {
  SceneObject* root = MakeRect(canvas, "Progress", {0, 0}, {100, 10});
  std::vector<platform::Text*> texts;
  for (const char* name : {"text_current", "text_target", "text_symbol"}) {
    SceneObject* child = MakeRect(root, name, {0, 0}, {10, 10});
    texts.push_back(child->AddComponent<platform::Text>());
    // Outlines start disabled, so an enabled one later shows that the label was styled.
    child->AddComponent<platform::Outline>()->set_enabled(false);
  }
  MakeRect(root, "text_missing_is_fine", {0, 0}, {1, 1});
  struct Case {
    int current, target;
    bool styled[3];
  };
  // With 0 of 5 nothing is styled, with 3 of 5 only the current number, and with 5 of 5 the target
  // and the symbol as well.
  const Case cases[] = {{0, 5, {false, false, false}}, {3, 5, {true, false, false}}, {5, 5, {true, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.target));
    // Each case styles a fresh copy, so colours and outlines from one case cannot leak into the
    // next.
    SceneObject* copy = SceneObject::Instantiate(*root, canvas);
    auto* setter = copy->AddComponent<ProgressBarTextSetter>();
    setter->completeColor = Color(1, 0, 0, 1);
    setter->SetTextStyle(c.current, c.target);
    for (int i = 0; i < 3; ++i) {
      auto* t = copy->GetChild(static_cast<std::size_t>(i))->GetComponent<platform::Text>();
      EXPECT_EQ(t->color() == Color(1, 0, 0, 1), c.styled[i]) << i;
      EXPECT_EQ(t->GetComponent<platform::Outline>()->enabled(), c.styled[i]) << i;
    }
    EXPECT_EQ(copy->GetChild(0)->GetComponent<platform::Text>()->text(), std::to_string(c.current));
  }
  // Missing children are skipped.
  MakeRect(canvas, "Bare", {0, 0}, {1, 1})->AddComponent<ProgressBarTextSetter>()->SetTextStyle(5, 5);
}

TEST_F(FadersTest, AButtonThatIsNotInteractableGreysAndStartsNoHighlight) {
  platform::ShaderRegistry::Register("UI/Button", {"_Gray", "_HighLight"});
  testing::ScreenLua lua;
  platform::Image* image = MakeImage(canvas, "Buy", {0, 0}, {200, 80});
  platform::Image* icon = MakeImage(&image->sceneObject(), "Icon", {0, 0}, {20, 20});
  // The icon is inactive on purpose: greying must reach inactive children too.
  icon->sceneObject().SetActive(false);
  image->sceneObject().AddComponent<ButtonComponent>();
  SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
  Frames(1);
  lua.Run(R"(SceneObject.Find("Buy"):GetComponent("CorvinaGame.ButtonComponent").Interactable = false)");
  const auto material = image->material();
  EXPECT_EQ(icon->material(), material);
  EXPECT_FLOAT_EQ(material->GetFloat("_Gray"), 1.0f);
  platform::Input::QueueTouch(0, platform::TouchPhase::Began, {960, 540});
  Frames(10);
  // All four parts are zero, whereas a highlight that has run and faded leaves alpha at 1, as the
  // last colour check shows.
  EXPECT_EQ(image->materialForRendering()->GetColor("_HighLight"), Color(0, 0, 0, 0));
  platform::Input::QueueTouch(0, platform::TouchPhase::Ended, {960, 540});
  Frames(1);
  lua.Run(R"(SceneObject.Find("Buy"):GetComponent("CorvinaGame.ButtonComponent"):SetButtonGray(true))");
  // Making the button interactable clears the grey that SetButtonGray has just asked for, and does
  // so in the material fetched earlier.
  image->sceneObject().GetComponent<ButtonComponent>()->set_interactable(true);
  EXPECT_FLOAT_EQ(material->GetFloat("_Gray"), 0.0f);
  platform::Input::QueueTouch(0, platform::TouchPhase::Began, {960, 540});
  Frames(10);
  EXPECT_EQ(image->materialForRendering()->GetColor("_HighLight"), Color(0.08f, 0.08f, 0.08f, 1));
  platform::Input::QueueTouch(0, platform::TouchPhase::Ended, {960, 540});
  Frames(20);
  EXPECT_EQ(image->materialForRendering()->GetColor("_HighLight"), Color(0, 0, 0, 1));
  EXPECT_TRUE(console.Contains("Button animator controller not loaded!"));
  // Runs at the end of the body, which the EXPECT checks above always let it reach. An ASSERT
  // would return early and leave the shader registered.
  platform::ShaderRegistry::Unregister("UI/Button");
}

}  // namespace
}  // namespace fv
