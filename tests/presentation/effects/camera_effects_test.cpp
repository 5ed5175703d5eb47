// The wipes, the dream and the blurs on the virtual clock, read from the draw log: the
// properties each frame hands the shader, the passes and the sizes of the blur textures.

#include "presentation/effects/camera_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/assets/resources.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/effects/effect_extension.h"
#include "presentation/effects/model_effects.h"
#include "tests/presentation/effects/effects_fixture.h"

namespace fv::test {
namespace {

using platform::DrawLogEntry;
using platform::Object;
using platform::Ref;
using platform::SceneObject;
using platform::Vector2;
using namespace RErived::tools;  // NOLINT(google-build-using-namespace)
using ZOvarov::EffectExtension;

// Runs screen effects attached to the main camera and checks them through the draws they leave
// behind. A test adds an effect, directly or through EffectExtension, steps the clock and picks
// out the draws made with that effect's material, which carry the shader values of that frame.
// Most effects remove themselves when finished, so tests hold them in a Ref and ask it before
// touching the object again. Frames last a quarter of a second here, which keeps the expected
// values exact, while the two-part wipe uses a fixture with finer steps.
class CameraEffectsTest : public EffectsFixture {
 protected:
  // A wipe's value each frame, read from its blit, until it is gone.
  template <class Wipe>
  std::vector<float> ValuesUntilGone(Wipe* wipe, const char* property, int limit = 40) {
    std::vector<float> values;
    const Ref<Wipe> alive(wipe);
    for (int i = 0; i < limit && alive; ++i) {
      // Fetched before the step, because the wipe may destroy itself during it.
      const auto material = wipe->material();
      runtime->Step();
      // Temporary textures taken during a frame must be back by its end.
      EXPECT_EQ(platform::RenderTexture::temporaryCount(), 0);
      if (!alive) break;
      const auto draws = DrawsWith(material);
      if (draws.size() == 1) values.push_back(draws[0].GetFloat(property));
    }
    return values;
  }
};

TEST_F(CameraEffectsTest, CircleWipeRunsAtOneUnitPerSecondForAScaleOfZeroOrLess) {
  struct Row {
    float duration;
    std::vector<float> values;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The rate behaves as one over the duration: 0.5 s gives 2 per second, so 0.5 per frame. A
  // duration of -1 or minus infinity gives a rate of zero or less, which becomes 1. Zero and NaN
  // give an endless rate, and the wipe is gone after drawing once at 0. The first draw comes
  // before time is added, so the lists start at 0.
  for (const Row& row : {Row{1.0f, {0, 0.25f, 0.5f, 0.75f, 1}}, Row{-1.0f, {0, 0.25f, 0.5f, 0.75f, 1}},
                         Row{-inf, {0, 0.25f, 0.5f, 0.75f, 1}}, Row{0.5f, {0, 0.5f, 1}}, Row{0.0f, {0}},
                         Row{std::nanf(""), {0}}}) {
    SCOPED_TRACE(row.duration);
    EffectExtension::AddCircleWipe(row.duration);
    auto* wipe = cameraObject->GetComponent<CircleWipe>();
    ASSERT_NE(wipe, nullptr);
    EXPECT_EQ(wipe->m_focus, Vector2(0.5f, 0.5f));
    EXPECT_EQ(wipe->material()->GetVector("_Spot"), platform::Vector4(0.5f, 0.5f, 0, 0));
    EXPECT_EQ(ValuesUntilGone(wipe, "_Value"), row.values);
    // Each row must leave the camera without a wipe, or the next row would find the old one.
    EXPECT_EQ(cameraObject->GetComponent<CircleWipe>(), nullptr);
  }
}

TEST_F(CameraEffectsTest, TimeScaleStoresOneForZeroOrLessAndInfinityForNonFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  // Both wipe types follow the same rule. NaN is not caught by the test for zero or less and is
  // stored as infinity, so later steps never see it.
  for (auto [given, stored] : {std::pair{0.0f, 1.0f}, {-2.0f, 1.0f}, {-inf, 1.0f}, {0.5f, 0.5f}, {inf, inf},
                               {std::nanf(""), inf}}) {
    SCOPED_TRACE(given);
    CircleWipe wipe;
    wipe.set_TimeScale(given);
    EXPECT_EQ(wipe.TimeScale(), stored);
    CircleWipeCircle circle;
    circle.set_TimeScale(given);
    EXPECT_EQ(circle.TimeScale(), stored);
  }
}

TEST_F(CameraEffectsTest, EndlessWipeEndsOnAPausedClockWithoutNaN) {
  // With the clock paused each frame lasts 0 s, and 0 times an infinite rate would be NaN. The
  // wipe has to end all the same.
  platform::Time::set_timeScale(0.0f);
  EffectExtension::AddCircleWipe(0.0f);
  auto* wipe = cameraObject->GetComponent<CircleWipe>();
  ASSERT_NE(wipe, nullptr);
  EXPECT_EQ(ValuesUntilGone(wipe, "_Value"), std::vector<float>{0});
  // The time scale is static, so it is set back for whatever runs next.
  platform::Time::set_timeScale(1.0f);
}

TEST_F(CameraEffectsTest, CircleWipeWithPositionFocusesOnTheScreenPoint) {
  EffectExtension::AddCircleWipeWithPosition(1.0f, {0, 0, 0});
  auto* wipe = cameraObject->GetComponent<CircleWipe>();
  ASSERT_NE(wipe, nullptr);
  // The world origin appears at the middle of the screen, and the focus is given in fractions of
  // it.
  EXPECT_NEAR(wipe->m_focus.x, 0.5f, 1e-5f);
  EXPECT_NEAR(wipe->m_focus.y, 0.5f, 1e-5f);
  // Removed by hand, so that a wipe found at the end could only come from the two calls without a
  // main camera.
  Object::DestroyImmediate(wipe);
  // Without a main camera nothing is added.
  cameraObject->set_tag("Untagged");
  EffectExtension::AddCircleWipeWithPosition(1.0f, {3, 3, 0});
  EffectExtension::AddCircleWipe(1.0f);
  EXPECT_EQ(cameraObject->GetComponent<CircleWipe>(), nullptr);
}

TEST_F(CameraEffectsTest, DissolveRevertStartsFromOneAndRemovesItself) {
  auto* wipe = EffectExtension::AddDissolveWipe(platform::Resources::Load<platform::Texture2D>("Core/Effect/dream_mask").Get());
  ASSERT_NE(wipe, nullptr);
  // The mask is the effect's own dissolve texture, not the texture passed to the call.
  EXPECT_EQ(wipe->material()->GetTexture("_MaskTex")->name(),
            platform::Resources::Load<platform::Texture2D>("Core/Effect/dissolve")->name());
  EXPECT_EQ(wipe->material()->GetTexture("_TargetTex"), wipe->TargetTex.Get());
  Step(2);
  EXPECT_FLOAT_EQ(wipe->m_TimeAcc, 0.5f);
  wipe->Revert();
  // Reverting jumps to 1, not back from the 0.5 reached, and falls by 0.25 a frame. There is no
  // draw at 0, because the wipe is removed on getting there.
  EXPECT_EQ(ValuesUntilGone(wipe, "_Value"), (std::vector<float>{1, 0.75f, 0.5f, 0.25f}));
  EXPECT_EQ(cameraObject->GetComponent<DissolveWipe>(), nullptr);

  // Without a target texture nothing is added and null comes back.
  EXPECT_EQ(EffectExtension::AddDissolveWipe(nullptr), nullptr);
  EXPECT_EQ(cameraObject->GetComponent<DissolveWipe>(), nullptr);
}

TEST_F(CameraEffectsTest, DissolveIsInAnimationOnlyStrictlyBetweenZeroAndOne) {
  auto* wipe = cameraObject->AddComponent<DissolveWipe>();
  for (auto [value, expect] : {std::pair{0.0f, false}, {0.5f, true}, {1.0f, false}, {-0.1f, false}, {1.5f, false}}) {
    SCOPED_TRACE(value);
    // The progress is set directly and no frame runs, so this checks the bounds alone; both ends
    // count as not moving.
    wipe->m_TimeAcc = value;
    EXPECT_EQ(wipe->IsInAnimation(), expect);
  }
}

TEST_F(CameraEffectsTest, DreamRisesHoldsRestartsItsTwistAndGoesWhenRewound) {
  SceneObject* player = SceneObject::Create("hero");
  player->set_tag("Player");
  player->AddComponent<platform::SkinnedMeshRenderer>();
  EffectExtension::BeginDreamEffect();
  auto* dream = cameraObject->GetComponent<DreamEffect>();
  ASSERT_NE(dream, nullptr);
  // Starting the dream also puts a component on the object tagged Player, which has to go again
  // when the dream ends.
  EXPECT_NE(player->GetComponent<RenderAfterPostEffect>(), nullptr);
  EXPECT_NE(dream->material()->GetTexture("_MaskTex"), nullptr);
  EXPECT_NE(dream->material()->GetTexture("_DistortTex"), nullptr);

  // 0.35 per second in quarter-second frames: past 1 after 12 frames, then held.
  Step(12);
  // Each frame adds 0.35 * 0.25 = 0.0875. Eleven frames give 0.9625, and the twelfth passes 1 and
  // stops the rise at 1.05, without clamping it to 1.
  EXPECT_NEAR(dream->m_TimeAcc, 1.05f, 1e-4f);
  Step(3);
  EXPECT_NEAR(dream->m_TimeAcc, 1.05f, 1e-4f);
  EXPECT_NEAR(dream->material()->GetFloat("_TwistProgress"), 1.05f, 1e-4f);

  // The image hook: pass 0 and pass 1 at full size, then the blur at half size.
  const auto draws = DrawsWith(dream->material());
  // Two draws by the effect itself and four by the blur, which alternates between a vertical and a
  // horizontal offset twice.
  ASSERT_EQ(draws.size(), 6u);
  EXPECT_EQ(draws[0].pass, 0);
  EXPECT_EQ(draws[1].pass, 1);
  EXPECT_EQ(draws[0].destination->width(), 1080);
  EXPECT_EQ(draws[0].destination->filterMode(), platform::FilterMode::Bilinear);
  for (std::size_t i = 2; i < 6; ++i) {
    EXPECT_EQ(draws[i].pass, 0);
    EXPECT_EQ(draws[i].destination->width(), 540);
    EXPECT_EQ(draws[i].destination->height(), 960);
  }
  EXPECT_EQ(draws[2].GetVector("_offsets"), platform::Vector4(0, 1, 0, 0));
  EXPECT_EQ(draws[3].GetVector("_offsets"), platform::Vector4(1, 0, 0, 0));
  EXPECT_EQ(LastFrame().back().destination, nullptr) << "the last copy reaches the screen";

  // Begin again: only the twist starts over.
  EffectExtension::BeginDreamEffect();
  // The second call finds the running effect and adds no other.
  EXPECT_EQ(cameraObject->GetComponents<DreamEffect>().size(), 1u);
  Step();
  // One frame after the restart the twist has taken a single step of 0.0875, while the overall
  // progress stays where it was.
  EXPECT_NEAR(dream->m_twistStrength, 0.0875f, 1e-4f);
  EXPECT_NEAR(dream->m_TimeAcc, 1.05f, 1e-4f);

  // Rewind twice is forward again.
  dream->Rewind();
  dream->Rewind();
  EXPECT_FLOAT_EQ(dream->m_timeScale, 0.35f);

  // Ending runs the effect backwards. The twist is only one step above 0, so it drops below within
  // a few frames, long before the overall progress could fall from 1.05.
  EffectExtension::EndDreamEffect();
  const Ref<DreamEffect> alive(dream);
  int frames = 0;
  while (alive && frames < 40) {
    Step();
    ++frames;
  }
  EXPECT_FALSE(alive);
  EXPECT_LE(frames, 3) << "the twist drops below 0 first";
  // The player's component is checked one frame after the dream itself has gone.
  Step();
  EXPECT_EQ(player->GetComponent<RenderAfterPostEffect>(), nullptr);
  EXPECT_EQ(camera->commandBufferCount(), 0);
}

TEST_F(CameraEffectsTest, BlurDownSamplesAndClampsTheShift) {
  struct Row {
    int downSample;
    int iteration;
    int width;
    int height;
    int materialPasses;
  };
  // One component serves all the rows, with one step each, so its percentage adds up over the
  // table: seven steps of 0.25 s at 0.3 per second give 0.525.
  auto* blur = cameraObject->AddComponent<BlurEffectCamera>();
  // Sizes are the 1080 by 1920 screen shifted right by downSample: 2 gives 270 by 480. Negative
  // shifts count as 0, and 40 is held to a valid shift with sides of at least 1. Each iteration
  // draws twice, and zero or negative iterations draw nothing with the material.
  for (const Row& row : {Row{2, 2, 270, 480, 4}, Row{1, 3, 540, 960, 6}, Row{0, 1, 1080, 1920, 2},
                         Row{-4, 1, 1080, 1920, 2}, Row{40, 1, 1, 1, 2}, Row{2, 0, 270, 480, 0},
                         Row{2, -3, 270, 480, 0}}) {
    SCOPED_TRACE(testing::Message() << row.downSample << " / " << row.iteration);
    blur->downSample = row.downSample;
    blur->iteration = row.iteration;
    Step();
    const auto mine = DrawsWith(blur->material());
    EXPECT_EQ(static_cast<int>(mine.size()), row.materialPasses);
    for (const DrawLogEntry& e : mine) {
      EXPECT_EQ(e.pass, -1);
      EXPECT_EQ(e.destination->width(), row.width);
      EXPECT_EQ(e.destination->height(), row.height);
    }
    const auto all = LastFrame();
    // Even without iterations there is a copy down and a copy to the screen, and the last one
    // reads the reduced texture.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.back().destination, nullptr);
    EXPECT_EQ(all.back().source->width(), row.width);
  }
  // It keeps rising.
  EXPECT_NEAR(blur->material()->GetFloat("_percent"), 7 * 0.25f * 0.3f, 1e-5f);
}

TEST_F(CameraEffectsTest, TwoBlurEffectsSwellIndependently) {
  EffectExtension::AddBlurEffect();
  Step(3);
  // The second call adds a second component instead of restarting the first, which is three frames
  // ahead by now.
  EffectExtension::AddBlurEffect();
  const auto blurs = cameraObject->GetComponents<BlurEffect>();
  ASSERT_EQ(blurs.size(), 2u);
  const Ref<BlurEffect> first(blurs[0]);
  const Ref<BlurEffect> second(blurs[1]);
  float peak = 0.0f;
  int firstGone = -1;
  int secondGone = -1;
  for (int frame = 1; frame <= 40 && (first || second); ++frame) {
    Step();
    if (first) peak = std::max(peak, first->m_TimeAcc);
    if (!first && firstGone < 0) firstGone = frame;
    if (!second && secondGone < 0) secondGone = frame;
    if (first && second) {
      // The lag of three frames is odd, so the values pass without meeting when the first falls
      // and the second rises: 0.45 against 0.375, then 0.375 against 0.45. An even lag would make
      // them equal once.
      EXPECT_NE(first->m_TimeAcc, second->m_TimeAcc);
    }
  }
  // 0.3 per second: turns after passing 0.5, falls back, and each goes on its own.
  EXPECT_NEAR(peak, 0.525f, 1e-4f);
  EXPECT_GT(firstGone, 0);
  // Both live equally long, so they disappear as far apart as they were added.
  EXPECT_EQ(secondGone - firstGone, 3);
}

// The two-part wipe in 50 frames a second: close, pause, open, a label rendered once.
class CircleWipeCircleTest : public EffectsFixture {
 protected:
  // A step of 0.02 s gives the 50 frames a second on which the frame counts below rest.
  CircleWipeCircleTest() : EffectsFixture(0.02) {}

  SceneObject* MakeLabelTemplate() {
    SceneObject* label = SceneObject::Create("LabelTemplate");
    auto* cam = label->AddComponent<platform::Camera>();
    cam->set_enabled(false);  // rendered by hand only
    // The child names matter: the label's text is looked up as Canvas/Text.
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->SetParent(label);
    SceneObject* text = SceneObject::Create("Text");
    text->SetParent(canvas);
    text->AddComponent<platform::Text>();
    return label;
  }
};

TEST_F(CircleWipeCircleTest, ClosesPausesOpensAndRendersItsLabelOnce) {
  SceneObject* label = MakeLabelTemplate();
  const Ref<SceneObject> labelAlive(label);
  auto* wipe = cameraObject->AddComponent<CircleWipeCircle>();
  wipe->set_TimeScale(1.0f);
  // The first point is where the circle closes and the second where it opens again; the spot in
  // the material changes from one to the other by the time the pause begins.
  wipe->SetFocus({0.2f, 0.3f}, {0.6f, 0.7f});
  wipe->SetColor(platform::Color(1, 0, 0, 0.5f));
  wipe->SetContent(label, "Day 2");
  EXPECT_EQ(wipe->material()->GetVector("_Spot"), platform::Vector4(0.2f, 0.3f, 0, 0));
  EXPECT_FLOAT_EQ(wipe->m_TimeAcc, 0.68f);

  const Ref<CircleWipeCircle> alive(wipe);
  int closeFrames = 0;
  while (alive && !wipe->m_bDelayStart) {
    Step(1, 1);
    ++closeFrames;
  }
  ASSERT_TRUE(alive);
  // At 0.02 s a frame, 0.68 s takes 34 frames, and the pause shows on the 35th.
  EXPECT_NEAR(closeFrames, 35, 1) << "0.68 s to close, the pause begins the frame after";
  ASSERT_NE(wipe->m_lbTex, nullptr);
  EXPECT_EQ(wipe->m_lbTex->width(), 620);
  EXPECT_EQ(wipe->m_lbTex->height(), 64);
  EXPECT_EQ(wipe->m_lbTex->depth(), 0);
  EXPECT_EQ(label->GetComponent<platform::Camera>()->targetTexture(), wipe->m_lbTex.Get());
  EXPECT_EQ(label->FindChild("Canvas/Text")->GetComponent<platform::Text>()->text(), "Day 2");
  EXPECT_EQ(wipe->material()->GetTexture("_Label"), wipe->m_lbTex.Get());
  const auto spot = wipe->material()->GetVector("_Spot");
  EXPECT_FLOAT_EQ(spot.x, 0.6f);
  EXPECT_FLOAT_EQ(spot.y, 0.7f);
  EXPECT_NEAR(spot.z, 2.0f, 1e-5f);

  int pauseFrames = 0;
  // The scale stays positive through the closing and the pause and turns negative when the opening
  // starts, which ends this loop.
  while (alive && wipe->m_timeScale > 0) {
    Step(1, 1);
    ++pauseFrames;
  }
  // A pause of 100 frames is 2 s.
  EXPECT_NEAR(pauseFrames, 100, 1);
  int openFrames = 0;
  platform::RenderTexture* labelTex = wipe->m_lbTex.Get();
  // Taken after the pause, so an unchanged count at the end shows that the opening did not render
  // the label again.
  const auto written = labelTex->writeCount();
  while (alive && openFrames < 200) {
    // The wipe may be gone after the step, so its material is held beforehand to find the draw.
    const auto material = wipe->material();
    runtime->Step();
    ++openFrames;
    if (alive) {
      const auto draws = DrawsWith(material);
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(std::get<platform::Color>(draws[0].values.at("_Color")), platform::Color(1, 0, 0, 0.5f));
    }
  }
  EXPECT_FALSE(alive);
  EXPECT_NEAR(openFrames, 51, 2) << "1 s to open";
  EXPECT_EQ(labelTex->writeCount(), written) << "the label is rendered once";
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 0);
  // The template is checked one frame after the wipe has gone.
  Step();
  EXPECT_FALSE(labelAlive) << "the template copy goes with the wipe";
}

TEST_F(CircleWipeCircleTest, EndlessScaleEndsEachHalfAtItsNextStep) {
  auto* wipe = cameraObject->AddComponent<CircleWipeCircle>();
  wipe->set_TimeScale(1.0f / 0.0f);
  // The pause is cut to two frames, so nearly all the frames allowed below are left for the two
  // endless halves.
  wipe->m_gapTime = 0.04f;
  const Ref<CircleWipeCircle> alive(wipe);
  int frames = 0;
  while (alive && frames < 20) {
    Step();
    ++frames;
    if (alive) {
      EXPECT_FALSE(std::isnan(wipe->m_TimeAcc));
    }
  }
  EXPECT_FALSE(alive);
  EXPECT_LE(frames, 6);
}

TEST_F(CircleWipeCircleTest, NoLabelWithoutTemplateAndTheTextureGoesBackOnDestroy) {
  auto* wipe = cameraObject->AddComponent<CircleWipeCircle>();
  Step(2);
  // A wipe that was given no content takes no label texture.
  EXPECT_EQ(wipe->m_lbTex, nullptr);
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 0);
  // Destroyed after its label was taken but before the wipe drew with it.
  SceneObject* label = MakeLabelTemplate();
  auto* second = cameraObject->AddComponent<CircleWipeCircle>();
  second->SetContent(label, "x");
  // Rendering by hand lets the label be taken without advancing the clock by a frame.
  camera->Render();
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 1);
  Object::DestroyImmediate(second);
  // Destroying the wipe has to hand back the label texture it still holds.
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 0);
}

}  // namespace
}  // namespace fv::test
