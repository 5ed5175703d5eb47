// The running count of the camera effects: the start-up check on legacy devices, and the
// count going back exactly once however an effect ends.

#include <gtest/gtest.h>

#include "presentation/effects/camera_effects.h"
#include "tests/presentation/effects/effects_fixture.h"

namespace fv::test {
namespace {

using platform::Object;
using platform::SceneObject;
using RErived::tools::PostEffectsBase;

// Effects are counted inside Step(), where the start-up check runs, so the tests add effects first
// and read the count only after stepping.
class RunningCountTest : public EffectsFixture {
 protected:
  static int Count() { return PostEffectsBase::s_RuningCounter; }
  BlurEffectCamera* AddEffect(const char* name = "fx") {
    return SceneObject::Create(name)->AddComponent<BlurEffectCamera>();
  }
};

TEST_F(RunningCountTest, LegacyDeviceRunsTwoAndTheNextAfterOneIsDestroyed) {
  // Set before the first Step(), because the limit of two applies when the start-up check runs,
  // not when the component is added.
  FeatureContext::LegacyDevice = true;
  BlurEffectCamera* a = AddEffect();
  BlurEffectCamera* b = AddEffect();
  BlurEffectCamera* c = AddEffect();
  Step();
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(a->enabled() && a->counted());
  EXPECT_TRUE(b->enabled() && b->counted());
  EXPECT_FALSE(c->enabled());
  EXPECT_FALSE(c->counted());

  // The refused one never held a place: destroying it gives nothing back.
  Object::DestroyImmediate(c);
  EXPECT_EQ(Count(), 2);
  Object::DestroyImmediate(a);
  EXPECT_EQ(Count(), 1);
  // Destroying a brought the count from 2 to 1, so d passes the check that refused c and brings it
  // back to 2.
  BlurEffectCamera* d = AddEffect();
  Step();
  EXPECT_TRUE(d->enabled());
  EXPECT_EQ(Count(), 2);
}

TEST_F(RunningCountTest, FlagOffKeepsTheCountAndDestroyingGivesItBack) {
  FeatureContext::LegacyDevice = true;
  BlurEffectCamera* a = AddEffect();
  BlurEffectCamera* b = AddEffect();
  Step();
  // Clearing the enabled flag keeps the effect's place; only destroying it or deactivating its
  // object gives the place back.
  a->set_enabled(false);
  EXPECT_EQ(Count(), 2);
  Object::DestroyImmediate(a);
  EXPECT_EQ(Count(), 1);
  // Switched off and on again by its flag, then its object deactivated: one count back.
  b->set_enabled(false);
  b->set_enabled(true);
  b->sceneObject().SetActive(false);
  EXPECT_EQ(Count(), 0);
  // A new effect runs on the freed places.
  BlurEffectCamera* c = AddEffect();
  BlurEffectCamera* d = AddEffect();
  Step();
  EXPECT_TRUE(c->enabled() && d->enabled());
  EXPECT_EQ(Count(), 2);
}

TEST_F(RunningCountTest, DeactivateReactivateDestroyGivesBackOnce) {
  BlurEffectCamera* keep = AddEffect("keep");
  BlurEffectCamera* a = AddEffect("a");
  Step();
  ASSERT_EQ(Count(), 2);
  a->sceneObject().SetActive(false);
  EXPECT_EQ(Count(), 1);
  a->sceneObject().SetActive(true);
  Step();
  // Reactivation does not count the effect again, so it runs uncounted from here on. The second
  // deactivation and the destroy therefore have nothing to give back, and the 1 left belongs to
  // keep.
  EXPECT_EQ(Count(), 1);
  a->sceneObject().SetActive(false);
  Object::DestroyImmediate(&a->sceneObject());
  EXPECT_EQ(Count(), 1);
  EXPECT_TRUE(keep->counted());
}

TEST_F(RunningCountTest, DeactivatedBeforeTheStartUpCheckGivesNothingBack) {
  // A counted neighbour is needed here: the count stops at zero, so on an empty count a wrong
  // give-back by early would not show.
  AddEffect("keep");
  Step();
  ASSERT_EQ(Count(), 1);
  BlurEffectCamera* early = AddEffect("early");
  early->sceneObject().SetActive(false);
  Object::DestroyImmediate(&early->sceneObject());
  EXPECT_EQ(Count(), 1);
}

TEST_F(RunningCountTest, StartUpCheckRefusals) {
  struct Row {
    const char* what;
    bool supportsImageEffects;
    bool shaderSupported;
    bool shaderThere;
    bool runs;
  };
  for (const Row& row : {Row{"runs", true, true, true, true}, Row{"no image effects", false, true, true, false},
                         Row{"unsupported shader", true, false, true, false},
                         Row{"missing shader", true, true, false, false}}) {
    SCOPED_TRACE(row.what);
    // Each row starts from zero, so the count afterwards is 1 or 0 for that row's effect alone.
    PostEffectsBase::s_RuningCounter = 0;
    FeatureContext::supportsImageEffects = row.supportsImageEffects;
    // The shader and feature state must be in place before the effect is added and stepped, as
    // both the shader and the check depend on it.
    platform::ShaderRegistry::Register("FernVale/GaussianBlur")->set_supported(row.shaderSupported);
    if (!row.shaderThere) platform::ShaderRegistry::Unregister("FernVale/GaussianBlur");
    BlurEffectCamera* fx = AddEffect();
    Step();
    EXPECT_EQ(fx->enabled(), row.runs);
    EXPECT_EQ(Count(), row.runs ? 1 : 0);
    if (!row.runs) {
      EXPECT_EQ(fx->m_Material, nullptr) << "no material kept by an effect that does not run";
    }
    Object::DestroyImmediate(&fx->sceneObject());
    EXPECT_EQ(Count(), 0);
  }
  EXPECT_TRUE(console.Lines().empty()) << "refusals write nothing";
}

TEST_F(RunningCountTest, EndedDreamGivesItsCountBack) {
  auto* dream = cameraObject->AddComponent<RErived::tools::DreamEffect>();
  Step();
  ASSERT_EQ(Count(), 1);
  dream->Rewind();
  // The handle turns false once the effect is destroyed. It is taken before stepping because the
  // raw pointer dangles after that.
  platform::Ref<RErived::tools::DreamEffect> alive(dream);
  Step(5);
  EXPECT_FALSE(alive);
  EXPECT_EQ(Count(), 0);
}

TEST_F(RunningCountTest, NeverBelowZero) {
  BlurEffectCamera* a = AddEffect();
  Step();
  // Zeroes the count while a still holds a place. Giving that place back would make it -1 without
  // the floor at zero.
  PostEffectsBase::s_RuningCounter = 0;
  Object::DestroyImmediate(a);
  EXPECT_EQ(Count(), 0);
}

TEST_F(RunningCountTest, MaterialIsMadeOnFirstUseAndGoesWithTheDisableStep) {
  BlurEffectCamera* a = AddEffect();
  EXPECT_EQ(a->m_Material, nullptr);
  const auto first = a->material();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->shader(), a->shader);
  EXPECT_EQ(a->material(), first);
  Step();
  // The flag drops the material even though it keeps the count; the next material() call then
  // builds a different one.
  a->set_enabled(false);
  EXPECT_EQ(a->m_Material, nullptr);
  a->set_enabled(true);
  EXPECT_NE(a->material(), first);
}

}  // namespace
}  // namespace fv::test
