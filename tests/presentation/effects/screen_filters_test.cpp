// Spotlights, grey, distortion, the colour switch and sepia on the virtual clock.

#include "presentation/effects/screen_filters.h"

#include <gtest/gtest.h>

#include "presentation/effects/effect_extension.h"
#include "tests/presentation/effects/effects_fixture.h"

namespace fv::test {
namespace {

using platform::Object;
using platform::Ref;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using namespace RErived::tools;  // NOLINT(google-build-using-namespace)
using ZOvarov::EffectExtension;

// Spot targets live in a list whose order gives the shader slots. Each slot packs the screen point
// into x and y, the fade into z, and 0 into w.
class SpotlightTest : public EffectsFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because the spot effect is attached to the fixture's
    // cameraObject.
    EffectsFixture::SetUp();
    EffectExtension::ActorSpotEffect(true);
    spot = cameraObject->GetComponent<ActorSpotEffect>();
    ASSERT_NE(spot, nullptr);
  }
  SceneObject* Actor(const char* name, const Vector3& at) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().set_position(at);
    return o;
  }
  // Turns screen pixels into the 0 to 1 fractions the shader receives, for a 1080 by 1920 screen:
  // pixel (540, 480) becomes (0.5, 0.25).
  Vector2 Fraction(const Vector3& at) const {
    const Vector3 p = camera->WorldToScreenPoint(at);
    return {p.x / 1080.0f, p.y / 1920.0f};
  }
  int Count() { return spot->material()->GetInt("_TargetsCount"); }
  Vector4 Slot(std::size_t i) { return spot->material()->GetVectorArray("_Targets").at(i); }
  void ExpectSlot(std::size_t i, const Vector2& point, float fade) {
    SCOPED_TRACE(testing::Message() << "slot " << i);
    const Vector4 s = Slot(i);
    EXPECT_NEAR(s.x, point.x, 1e-5f);
    EXPECT_NEAR(s.y, point.y, 1e-5f);
    EXPECT_FLOAT_EQ(s.z, fade);
    EXPECT_EQ(s.w, 0.0f);
  }
  ActorSpotEffect* spot = nullptr;
};

TEST_F(SpotlightTest, FourTargetsAtMostEachOnce) {
  std::vector<SceneObject*> actors;
  for (int i = 0; i < 5; ++i) actors.push_back(Actor("a", {static_cast<float>(i), 0, 0}));
  // The first four fill the list and the fifth is refused, so actors[4] stays free for the slot
  // that opens later.
  for (SceneObject* a : actors) EffectExtension::ActorSpotEffect_AddTarget(a);
  EffectExtension::ActorSpotEffect_AddTarget(actors[0]);
  EffectExtension::ActorSpotEffect_AddTarget(nullptr);
  ASSERT_EQ(spot->m_targets.size(), 4u);
  EXPECT_EQ(spot->m_targets[3].go.Get(), actors[3]);
  Step();
  EXPECT_EQ(Count(), 4);
  // One step is 0.25 s and a full fade takes 0.5 s, so a new target shows 0.5 after one step and
  // 1.0 after two.
  ExpectSlot(0, Fraction({0, 0, 0}), 0.5f);
  EXPECT_EQ(spot->material()->GetVectorArray("_Targets").size(), 4u);
  // The draw hands the shader the same values.
  const auto draws = DrawsWith(spot->material());
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(std::get<int>(draws[0].values.at("_TargetsCount")), 4);

  // A dead first target frees its slot in the same frame; its place takes a new actor.
  Object::DestroyImmediate(actors[0]);
  Step();
  EXPECT_EQ(Count(), 3);
  // The list closes up when actors[0] dies: actors[1] at x = 1 moves into slot 0 and actors[3] at
  // x = 3 into slot 2. Their fades carry on to 1.0 instead of starting again.
  ExpectSlot(0, Fraction({1, 0, 0}), 1.0f);
  ExpectSlot(2, Fraction({3, 0, 0}), 1.0f);
  EXPECT_EQ(spot->m_targets.size(), 3u);
  EffectExtension::ActorSpotEffect_AddTarget(actors[4]);
  EXPECT_EQ(spot->m_targets.size(), 4u);

  // Removing goes at once; an unknown object does nothing.
  EffectExtension::ActorSpotEffect_RemoveTarget(actors[2]);
  EffectExtension::ActorSpotEffect_RemoveTarget(Actor("stranger", {}));
  EffectExtension::ActorSpotEffect_ResetTarget(Actor("stranger", {}));
  // Left are actors[1], actors[3] and actors[4]. No Step() is needed, since removal acts on the
  // list directly.
  EXPECT_EQ(spot->m_targets.size(), 3u);
  EffectExtension::ActorSpotEffect(false);
  // The component is gone without a step, so spot dangles from here and must not be used again.
  EXPECT_EQ(cameraObject->GetComponent<ActorSpotEffect>(), nullptr);
  EffectExtension::ActorSpotEffect_AddTarget(actors[1]);  // no spot effect: nothing
}

TEST_F(SpotlightTest, ResetFadesOutInPlaceThenJumpsToTheActor) {
  SceneObject* a = Actor("a", {0, 0, 0});
  spot->AddTarget(a);
  Step(2);
  ExpectSlot(0, Fraction({0, 0, 0}), 1.0f);
  a->transform().set_position({2, 1, 0});
  // The reset freezes the point where the target was last drawn, so the move just made stays
  // hidden until the fade reaches 0.
  spot->ResetTarget(a);
  Step();
  ExpectSlot(0, Fraction({0, 0, 0}), 0.5f);
  Step();
  ExpectSlot(0, Fraction({0, 0, 0}), 0.0f);  // faded out in 0.5 s, still at the old place
  Step();
  // With the fade at 0 the slot takes the actor's present place and fades in again, at 0.5 after
  // its first step.
  ExpectSlot(0, Fraction({2, 1, 0}), 0.5f);
}

// A reset target keeps its frozen point with itself, not by slot number. When a dies, b drops from
// slot 1 to slot 0 and must bring its point (2, 0, 0) along, while its fade goes from 1.0 to 0.5.
TEST_F(SpotlightTest, FrozenPointMovesWithItsTargetWhenSlotsShift) {
  SceneObject* a = Actor("a", {-2, 0, 0});
  SceneObject* b = Actor("b", {2, 0, 0});
  spot->AddTarget(a);
  spot->AddTarget(b);
  Step(2);
  b->transform().set_position({0, 3, 0});
  spot->ResetTarget(b);
  Object::DestroyImmediate(a);
  Step();
  EXPECT_EQ(Count(), 1);
  ExpectSlot(0, Fraction({2, 0, 0}), 0.5f);  // b's own frozen point, not a's old one
}

TEST_F(SpotlightTest, PartyTwinTakesSeven) {
  auto* party = cameraObject->AddComponent<ActorSpotEffectParty>();
  for (int i = 0; i < 8; ++i) party->AddTarget(Actor("p", {static_cast<float>(i) * 0.1f, 0, 0}));
  // The eighth actor is refused. The party effect has its own list and material, so its limit does
  // not depend on the four of the plain spot effect on the same camera.
  EXPECT_EQ(party->m_targets.size(), 7u);
  EXPECT_EQ(party->shader->name(), "Hidden/ActorSpotColor");
  Step();
  EXPECT_EQ(party->material()->GetInt("_TargetsCount"), 7);
  EXPECT_EQ(party->material()->GetVectorArray("_Targets").size(), 7u);
}

class ScreenFiltersTest : public EffectsFixture {};

TEST_F(ScreenFiltersTest, GreyReachesFullAfterFiveSecondsAndHolds) {
  EffectExtension::AddGrayEffect();
  auto* grey = cameraObject->GetComponent<GrayEffect>();
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->boardCamera.Get(), camera);
  Step(20);
  // The material gets the value from before the step's own advance. At 0.05 a step, the 20th step
  // hands over 19 × 0.05 = 0.95, while m_TimeAcc already stands at 1.0.
  EXPECT_NEAR(grey->material()->GetFloat("_Value"), 0.95f, 1e-5f);
  const auto draws = DrawsWith(grey->material());
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].destination, nullptr);
  EXPECT_EQ(draws[0].pass, 0);
  EXPECT_EQ(draws[0].source->width(), 1080);
  EXPECT_EQ(camera->targetTexture(), nullptr);
  EXPECT_NEAR(grey->m_TimeAcc, 1.0f, 1e-5f);
  // Twenty float additions land near 1 rather than surely on it, so two more steps let the
  // accumulator settle before the held value is sampled.
  Step(2);
  const float held = grey->m_TimeAcc;
  EXPECT_GE(grey->material()->GetFloat("_Value"), 0.95f);
  Step(4);
  EXPECT_EQ(grey->m_TimeAcc, held) << "full grey holds";
  EffectExtension::AddGrayEffect();
  // A second add finds the effect already on the camera object and attaches no other.
  EXPECT_EQ(cameraObject->GetComponents<GrayEffect>().size(), 1u);
}

// The effect works through a camera on its own object. Without one its clock stands still, no
// material is made and the fixture's camera is left untouched.
TEST_F(ScreenFiltersTest, GreyWithoutACameraOnItsObjectDoesNothing) {
  auto* grey = SceneObject::Create("board")->AddComponent<GrayEffect>();
  Step(3);
  EXPECT_EQ(grey->m_TimeAcc, 0.0f);
  EXPECT_EQ(grey->m_Material, nullptr);
  EXPECT_EQ(camera->targetTexture(), nullptr);
}

TEST_F(ScreenFiltersTest, DistortionIsPlainAtExactlyZeroAndThenSwings) {
  EffectExtension::AddDistortEffect();
  auto* distort = cameraObject->GetComponent<DistortEffect>();
  ASSERT_NE(distort, nullptr);
  std::vector<bool> drawn;
  std::vector<float> acc;
  for (int i = 0; i < 12; ++i) {
    Step();
    // Whether a frame was distorted is read from the draws: a plain copy does not use the effect's
    // material, so it leaves no draw here.
    drawn.push_back(!DrawsWith(distort->material()).empty());
    acc.push_back(distort->m_TimeAcc);
  }
  // The first step dips below 0, the second is back at exactly 0 (drawn plain), then it
  // rises to 1 in 2 s and turns.
  EXPECT_EQ(drawn, (std::vector<bool>{true, false, true, true, true, true, true, true, true, true, true, true}));
  // Each step moves the accumulator by 0.125. It reads -0.125, then 0, then climbs for eight steps
  // to 1 at index 9 and turns back to 0.875 at index 10.
  EXPECT_FLOAT_EQ(acc[0], -0.125f);
  EXPECT_FLOAT_EQ(acc[1], 0.0f);
  EXPECT_FLOAT_EQ(acc[9], 1.0f);
  EXPECT_FLOAT_EQ(acc[10], 0.875f);
  EXPECT_EQ(distort->material()->GetTexture("_NoiseTex"), distort->noise.Get());
  EXPECT_NE(distort->noise, nullptr);
}

// The samples show FADE_ON set at 0.5 and 1 and cleared at 0, while TWIST_ON is set at 0.5 only
// and cleared at both ends.
TEST_F(ScreenFiltersTest, SwitchingKeywordsFollowTheStrength) {
  auto* sw = cameraObject->AddComponent<Tintora_Color_Switching>();
  struct Row {
    float strength;
    bool twist;
    bool fade;
  };
  for (const Row& row : {Row{1, false, true}, Row{0, false, false}, Row{0.5f, true, true}}) {
    SCOPED_TRACE(row.strength);
    sw->Strength = row.strength;
    Step();
    EXPECT_EQ(sw->twist_on, row.twist);
    EXPECT_EQ(sw->fade_on, row.fade);
    const auto draws = DrawsWith(sw->material());
    // The material draws once at every sampled strength, so strength 0 still goes through the
    // shader, with both keywords off.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(sw->material()->IsKeywordEnabled("TWIST_ON"), row.twist);
    EXPECT_EQ(sw->material()->IsKeywordEnabled("FADE_ON"), row.fade);
    EXPECT_FLOAT_EQ(draws[0].GetFloat("_Strength"), row.strength);
    EXPECT_EQ(draws[0].GetVector("_ScreenResolution"), Vector4(1080, 1920, 0, 0));
  }
  sw->TimeX = 99.9f;
  Step();
  // The clock wraps at 100: 99.9 + 0.25 = 100.15, which leaves 0.15.
  EXPECT_NEAR(sw->TimeX, 0.15f, 1e-4f);
  // Without its shader it copies the image unchanged.
  sw->shader = nullptr;
  Step();
  EXPECT_TRUE(DrawsWith(sw->material()).empty());
}

TEST_F(ScreenFiltersTest, SepiaFadesInAndRemoveFadesOutThenDestroys) {
  EffectExtension::BeginSepiaEffect();
  auto* sepia = cameraObject->GetComponent<Tintora_Color_Sepia>();
  ASSERT_NE(sepia, nullptr);
  Step(2);
  // The fade gains 0.25 a step, so two steps give 0.5.
  EXPECT_FLOAT_EQ(sepia->fade, 0.5f);
  const auto draws = DrawsWith(sepia->material());
  ASSERT_EQ(draws.size(), 1u);
  // The shader gets the fade scaled by 0.55, here 0.5 × 0.55 = 0.275, so sepia->fade and _Fade
  // differ on purpose of the scale.
  EXPECT_FLOAT_EQ(draws[0].GetFloat("_Fade"), 0.5f * 0.55f);
  EXPECT_FLOAT_EQ(draws[0].GetFloat("_Bright"), 0.8f);
  EXPECT_FLOAT_EQ(draws[0].GetFloat("_Contrast"), 1.2f);
  EXPECT_EQ(draws[0].GetVector("_ScreenResolution"), Vector4(1080, 1920, 0, 0));
  EXPECT_EQ(sepia->material()->GetColor("_DotMaskColor"), platform::Color(0.222f, 0.707f, 0.071f, 1.0f));

  // Remove fades from the current value.
  EffectExtension::EndSepiaEffect();
  const Ref<Tintora_Color_Sepia> alive(sepia);
  Step();
  ASSERT_TRUE(alive);
  EXPECT_FLOAT_EQ(sepia->fade, 0.25f);
  Step();
  // From 0.5 the fade falls to 0.25 and then 0, and the effect destroys itself in the step that
  // reaches 0. From here sepia dangles, so the test fetches the component afresh.
  EXPECT_FALSE(alive);

  // Remove right after Rewind: from 0, gone at the next step.
  EffectExtension::BeginSepiaEffect();
  Step(2);
  // A second begin on a live effect rewinds its fade from 0.5 to 0, so the end that follows has
  // nothing left to fade and one step is enough.
  EffectExtension::BeginSepiaEffect();
  EffectExtension::EndSepiaEffect();
  const Ref<Tintora_Color_Sepia> again(cameraObject->GetComponent<Tintora_Color_Sepia>());
  Step();
  EXPECT_FALSE(again);
  EffectExtension::EndSepiaEffect();  // none: nothing
}

TEST_F(ScreenFiltersTest, SepiaWithoutItsShaderCopiesUnchanged) {
  // The shader is taken out before the effect is added, so the effect never finds it and
  // SCMaterial stays null.
  platform::ShaderRegistry::Unregister("Tintora/Color_Sepia");
  EffectExtension::BeginSepiaEffect();
  auto* sepia = cameraObject->GetComponent<Tintora_Color_Sepia>();
  Step(2);
  EXPECT_EQ(sepia->SCMaterial, nullptr);
  const auto frame = LastFrame();
  // The image still has to get through: the frame holds exactly one draw, a copy without a
  // material.
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].material, nullptr);
}

TEST_F(ScreenFiltersTest, ScreenMaskRevealsOverAboutThreeSecondsAndHolds) {
  auto* mask = cameraObject->AddComponent<ScreenMaskEffect>();
  // The mask texture is on the material before the first step, so the first drawn frame already
  // has it.
  EXPECT_NE(mask->material()->GetTexture("_MaskTex"), nullptr);
  Step(12);
  // Twelve steps are 3 s. The reveal ends at 1.05, a little past 1, and the two further steps
  // leave it there.
  EXPECT_NEAR(mask->m_TimeAcc, 1.05f, 1e-4f);
  Step(2);
  EXPECT_NEAR(mask->material()->GetFloat("_Progress"), 1.05f, 1e-4f);
}

}  // namespace
}  // namespace fv::test
