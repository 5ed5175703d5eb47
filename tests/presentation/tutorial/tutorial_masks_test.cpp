// Tutorial masks: staged holes read back from the mask material, touches through the guide
// mask and the hole components injected on the virtual clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/ui/widgets.h"
#include "presentation/tutorial/tutorial_masks.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"
#include "tests/presentation/screen_lua_fixture.h"

namespace fv {
namespace {

using platform::Input;
using platform::LogType;
using platform::SceneObject;
using platform::Screen;
using platform::TouchPhase;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

// Lays a mask over a full 1920 by 1080 screen, where the scale factor is 1.5, and reads the
// results back from the mask's material. Changes to the holes reach the material on the next
// frame, so tests step a frame before they read.
class MaskHolesTest : public platform::testing::UiFixture {
 protected:
  MaskHolesTest() {
    platform::ShaderRegistry::Register(ImageMaskHoles::kShaderName);
    SceneObject* cam = SceneObject::Create("Cam");
    cam->set_tag("MainCamera");
    // From here the world origin falls on the screen centre, (960, 540), which the followed
    // targets rely on.
    cam->transform().set_position({0, 0, -10});
    cam->AddComponent<platform::Camera>();
    canvas = MakeCanvas();
    SceneObject* o = MakeRect(canvas, "Mask", {0, 0}, {1920, 1080});
    o->AddComponent<platform::Image>();
    mask = o->AddComponent<ImageMaskHoles>();
  }
  // The shader registry is static and outlives the fixture, so the registration is taken back
  // here.
  ~MaskHolesTest() override { platform::ShaderRegistry::Unregister(ImageMaskHoles::kShaderName); }
  platform::Material& M() { return *mask->material(); }
  // Despite its name, _HasHoles holds the number of staged holes, not a yes or no.
  int Staged() { return M().GetInt("_HasHoles"); }
  // Throws if the material has no such value or holds it as another type, so holes must have been
  // staged first.
  std::vector<Vector4> Centers() { return std::get<std::vector<Vector4>>(M().values().at("_Centers")); }
  std::vector<float> Floats(const char* name) { return std::get<std::vector<float>>(M().values().at(name)); }
  SceneObject* Target(const Vector3& at) {
    SceneObject* t = SceneObject::Create("Target");
    t->transform().set_position(at);
    return t;
  }

  SceneObject* canvas = nullptr;
  ImageMaskHoles* mask = nullptr;
};

TEST(ImageMaskHolesScaleTest, TheDesignSpaceScalesByTheSmallerRatio) {
  struct Case {
    float w, h, f;
  };
  // The factor is the smaller of width / 1280 and height / 720. For 2400 by 1080 these are 1.875
  // and 1.5, so height decides; for 1024 by 768 they are 0.8 and about 1.07, so width decides.
  for (const Case& c : {Case{1920, 1080, 1.5f}, Case{2400, 1080, 1.5f}, Case{1024, 768, 0.8f}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_NEAR(ImageMaskHoles::ScaleFactor(c.w, c.h), c.f, 1e-5f);
  }
}

TEST_F(MaskHolesTest, FollowedHolesAreStagedInDesignSpaceBeforeFixedOnesUpToFive) {
  SceneObject* hand = SceneObject::Create("Hand");
  SceneObject* target = Target({0, 0, 0});  // the screen centre
  // Three followed holes and three fixed ones make six, one more than fits, so the last fixed hole
  // at (300, 300) is left out. Only the first followed hole gets a hand.
  for (int i = 0; i < 3; ++i) mask->AddTransform(&target->transform(), 50, i == 0 ? hand : nullptr);
  mask->AddHole(100, 100, 30);
  mask->AddRect(200, 150, 40, 20);
  mask->AddHole(300, 300, 10);
  Frames(1);
  EXPECT_FLOAT_EQ(M().GetFloat("_ScreenScaleFactor"), 1.5f);
  EXPECT_FLOAT_EQ(M().GetFloat("_Feather"), 15.0f);
  ASSERT_EQ(Staged(), 5);
  const std::vector<Vector4> centers = Centers();
  // The screen centre (960, 540) divided by 1.5 is (640, 360). Fixed holes are already in design
  // space and keep their coordinates.
  EXPECT_NEAR(centers[0].x, 640, 1e-3);
  EXPECT_NEAR(centers[0].y, 360, 1e-3);
  EXPECT_EQ(centers[3], Vector4(100, 100, 0, 0));
  EXPECT_EQ(centers[4], Vector4(200, 150, 0, 0));
  // The followed hole was added with 50 and is staged as 50 * 1.5 = 75.
  EXPECT_FLOAT_EQ(Floats("_Widths")[0], 75);
  EXPECT_EQ(Floats("_Types"), (std::vector<float>{1, 1, 1, 1, 2}));
  EXPECT_EQ(hand->parent(), &mask->sceneObject());

  // Between changes nothing is rebuilt; hands follow their objects every frame.
  M().SetInt("_HasHoles", -1);
  // The -1 just written can never be a hole count, so finding it after the frame proves that the
  // material was not rewritten, although the target moved.
  target->transform().set_position({1, 2, 0});
  Frames(1);
  EXPECT_EQ(Staged(), -1);
  EXPECT_EQ(hand->transform().position(), Vector3(1, 2, 0));

  // After ClearAll the mask is whole; a new followed hole brings its own hand.
  mask->ClearAll();
  Frames(1);
  EXPECT_EQ(Staged(), 0);
  SceneObject* hand2 = SceneObject::Create("Hand2");
  // Pairs of hand and target start afresh after ClearAll: hand2 must follow this new target, and
  // the old hand must no longer be moved.
  mask->AddTransform(&Target({0, 0, 0})->transform(), 20, hand2);
  Frames(1);
  EXPECT_EQ(Staged(), 1);
  EXPECT_EQ(hand2->transform().position(), Vector3(0, 0, 0));
  EXPECT_EQ(hand->transform().position(), Vector3(1, 2, 0));  // not destroyed, left where it was
}

TEST_F(MaskHolesTest, ScriptsReplacingListsUnevenlyStageTheShortest) {
  testing::ScreenLua lua;
  Frames(1);
  lua.Run(R"(
    local m = SceneObject.Find("Mask"):GetComponent("ImageMaskHoles")
    m:AddHole(10, 10, 5)
    m:AddHole(20, 20, 5)
    m:AddHole(30, 30, 5)
    m.HoleTypes = {ImageMaskHoles.Circle}
    count = #m.Widths
  )");
  // AddHole extends the lists at once, without waiting for a frame, and replacing HoleTypes leaves
  // the other lists at three entries.
  EXPECT_EQ(lua.Text("count"), "3");
  Frames(1);
  // One type against three of everything else: only the one complete hole is staged, and the
  // mismatch is warned about.
  EXPECT_EQ(Staged(), 1);
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 1u);
  Frames(1);
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 1u);  // once per rebuild, not per frame
  // Adding a hole lengthens every list by one, so they stay uneven at two types against four, and
  // the new rebuild warns again.
  mask->AddHole(40, 40, 5);
  Frames(1);
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 2u);
}

// Places a button of 400 by 400 at the screen centre and a full-screen guide mask above it. A rise
// in below therefore means that the mask let a tap through.
class GuideMaskTest : public platform::testing::UiFixture {
 protected:
  GuideMaskTest() {
    SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    canvas = MakeCanvas();
    MakeImage(canvas, "Below", {0, 0}, {400, 400})->sceneObject().AddComponent<platform::Button>()->onClick()->AddListener(
        [this] { ++below; });
    SceneObject* o = MakeRect(canvas, "Guide", {0, 0}, {1920, 1080});
    o->AddComponent<platform::Image>();
    guide = o->AddComponent<CorvinaGame::GuideMaskComponent>();
    Frames(1);
  }
  // Press and release go into separate frames at the same point, so the button sees a complete
  // click.
  void Tap(const Vector2& at) {
    Input::QueueTouch(0, TouchPhase::Began, at);
    Frames(1);
    Input::QueueTouch(0, TouchPhase::Ended, at);
    Frames(1);
  }
  SceneObject* canvas = nullptr;
  CorvinaGame::GuideMaskComponent* guide = nullptr;
  int below = 0;
};

TEST_F(GuideMaskTest, ARegionLetsTouchesThroughOrReportsThemToTheScript) {
  testing::ScreenLua lua;
  // A circle of radius 20 around the screen centre: x = 970 is 10 away and inside, x = 985 is 25
  // away and outside. Both points lie over the button, so only the mask decides.
  guide->SetClickRegion(1, {960, 540, 0}, {20, 0}, nullptr);
  Tap({970, 540});
  EXPECT_EQ(below, 1);
  Tap({985, 540});
  EXPECT_EQ(below, 1);
  lua.Run(R"(
    local g = SceneObject.Find("Guide"):GetComponent("CorvinaGame.GuideMaskComponent")
    g:SetClickRegion(1, Vector3(960, 540, 0), Vector2(20, 0), function(r) table.insert(log, r) end)
  )");
  Tap({970, 540});
  Tap({985, 540});
  // With a callback set, even the tap inside the region stays with the mask; the script hears of
  // both taps and the button of neither.
  EXPECT_EQ(below, 1);
  EXPECT_EQ(lua.Log(), "valid,invalid");
}

TEST_F(GuideMaskTest, RectangleSizesFollowTheScreenHeightAndTextShowsNextFrame) {
  Screen::SetResolution(2560, 1440);
  guide->SetClickRegion(2, {0, 0, 0}, {100, 50}, nullptr);
  // At a height of 1440 the factor is 720 / 1440 = 0.5, so 100 by 50 becomes 50 by 25.
  EXPECT_EQ(guide->size(), Vector2(50, 25));
  guide->SetClickRegion(1, {0, 0, 0}, {100, 50}, nullptr);  // a circle's radius as given
  EXPECT_EQ(guide->size(), Vector2(100, 50));
  Screen::SetResolution(1920, 1080);
  // Without a region the mask takes every touch.
  guide->SetClickRegion(-1, {0, 0, 0}, {0, 0}, nullptr);
  Tap({960, 540});
  EXPECT_EQ(below, 0);

  SceneObject* text = MakeRect(canvas, "Hint", {0, 0}, {10, 10});
  text->SetActive(false);
  guide->Text = text;
  // Even a delay of 0 does not show the text within the call; it appears on the next frame.
  guide->ShowText(0);
  EXPECT_FALSE(text->activeSelf());
  Frames(1);
  EXPECT_TRUE(text->activeSelf());
}

TEST_F(GuideMaskTest, HolesPassTouchesAndHoleImagesDrawOutsideTheirMasks) {
  // The guide would otherwise take the taps meant for the hole and its shade.
  guide->sceneObject().SetActive(false);
  SceneObject* holeObject = MakeRect(canvas, "Hole", {0, 0}, {100, 100});
  holeObject->AddComponent<platform::Image>();
  auto* hole = holeObject->AddComponent<Hole>();
  // The shade is a child of the hole yet covers the whole screen, so it blocks taps everywhere but
  // inside the hole.
  auto* shade = MakeRect(holeObject, "Shade", {0, 0}, {1920, 1080})->AddComponent<HoleImage>();
  Frames(1);
  Tap({960, 540});  // inside the hole: the shade below the hole ignores it
  EXPECT_EQ(below, 1);
  // x = 1110 is past the hole's edge at 1010 but still over the button, which ends at 1160, so
  // only the shade can have stopped this tap.
  Tap({960 + 150, 540});
  EXPECT_EQ(below, 1);
  // Without an active hole the shade has no opening, and the same point that passed before is
  // blocked.
  hole->set_enabled(false);
  Tap({960, 540});
  EXPECT_EQ(below, 1);

  hole->set_enabled(true);
  // Brings the material up to date with the re-enabled hole without stepping a frame.
  platform::Canvas::ForceUpdateCanvases();
  const auto m = shade->materialForRendering();
  // The shade draws only where the lowest stencil bit is not set, which leaves the hole's area
  // open. A write mask of 0 and Keep make it test the stencil without changing it.
  EXPECT_EQ(m->GetInt("_StencilComp"), static_cast<int>(platform::CompareFunction::NotEqual));
  EXPECT_EQ(m->GetInt("_Stencil"), 1);
  EXPECT_EQ(m->GetInt("_StencilReadMask"), 1);
  EXPECT_EQ(m->GetInt("_StencilWriteMask"), 0);
  EXPECT_EQ(m->GetInt("_StencilOp"), static_cast<int>(platform::StencilOp::Keep));
}

}  // namespace
}  // namespace fv
