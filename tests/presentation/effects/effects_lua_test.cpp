// The effect facade as game scripts use it: a dream begun, a two-part wipe whose label
// template comes from a packed bundle, spotlights on an actor, a model fade with a callback,
// a shader swap with its out list, the members scripts reach on the effects; frames stepped
// and the draw log read.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/hub/main_application.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/resources.h"
#include "platform/assets/sprite_assets.h"
#include "platform/lua/lua_env.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/effects/camera_effects.h"
#include "presentation/effects/model_effects.h"
#include "presentation/effects/screen_filters.h"
#include "presentation/presentation_services.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"
#include "tests/presentation/effects/effects_fixture.h"

namespace fv::test {
namespace {

using platform::SceneObject;
using namespace RErived::tools;  // NOLINT(google-build-using-namespace)

// The label template. The Text component sits at Canvas/Text under the root, the path the first
// test looks it up by, and the template's own camera is stored disabled.
constexpr const char* kLabel = R"({"root": {"name": "WipeLabel",
  "components": [{"type": "Camera", "enabled": false}],
  "children": [{"name": "Canvas", "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]}})";

// Builds on the asset fixture instead of EffectsFixture because the wipe's label has to come out
// of a packed bundle. The camera, screen and shader set-up is therefore repeated here, and a
// change to one fixture's world does not reach the other.
class EffectsLuaTest : public AssetFacadeFixture {
 protected:
  void SetUp() override {
    AssetFacadeFixture::SetUp();
    platform::RegisterUiComponentTypes();
    platform::RegisterRenderComponentTypes();
    platform::Screen::SetResolution(1080, 1920);
    platform::RenderTexture::ResetPool();
    platform::DrawLog::Clear();
    for (const std::string& name : EffectShaderNames()) platform::ShaderRegistry::Register(name);
    // The outline shader is not in EffectShaderNames, so the shader swap needs it registered here.
    // "No/Such" is registered nowhere, which is what makes the script's second swap fail.
    platform::ShaderRegistry::Register("FernVale/Outline");
    FeatureContext::LegacyDevice = false;
    PostEffectsBase::s_RuningCounter = 0;
    // The bundle lists the template under the same path the script hands to the wipe; the two
    // strings must stay equal or the wipe finds no label.
    PackIndexed("label.x", {{"ui/label.prefab", kLabel}});
    RegisterPresentationServices();
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});

    cameraObject = SceneObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    cameraObject->transform().set_position({0, 0, -10});
    camera = cameraObject->AddComponent<platform::Camera>();
    actor = SceneObject::Create("actor");
    model = SceneObject::Create("model");
    // Two skinned children under a root with no renderer of its own, each with its own material.
    // The counts of 2 for old shader names, materials and fade callbacks in the first test all
    // follow from this.
    for (const char* part : {"body", "cape"}) {
      SceneObject* o = SceneObject::Create(part);
      o->SetParent(model);
      o->AddComponent<platform::SkinnedMeshRenderer>()->set_sharedMaterial(
          std::make_shared<platform::Material>(platform::Shader::Find("Hidden/CircleWipe")));
    }
    env->SetGlobal("actor", actor);
    env->SetGlobal("model", model);
    env->SetGlobal("cam", camera);
  }
  void TearDown() override {
    // The Lua environment goes before the base fixture is torn down, since its globals name scene
    // objects and its closures may still be held as callbacks.
    env.reset();
    MainApplication::RegisterServiceFactories({});
    platform::RenderTexture::ResetPool();
    platform::ShaderRegistry::Reset();
    platform::Screen::ResetToDefaults();
    PostEffectsBase::s_RuningCounter = 0;
    AssetFacadeFixture::TearDown();
  }
  // The ASSERT leaves only this helper, not the test that called it, so a failed chunk is reported
  // with its source and the test runs on.
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    ASSERT_TRUE(s.ok) << code << "\n" << s.ToString();
  }
  // An empty result reads as T{}, which is 0 for int and false for bool. Nil results are therefore
  // checked by an assert inside Lua instead.
  template <class T>
  T Global(const char* name) {
    return env->GetGlobal<T>(name).value_or(T{});
  }

  std::unique_ptr<platform::LuaEnv> env;
  SceneObject* cameraObject = nullptr;
  platform::Camera* camera = nullptr;
  SceneObject* actor = nullptr;
  SceneObject* model = nullptr;
};

TEST_F(EffectsLuaTest, ScriptDrivesTheFacade) {
  // The whole chunk runs between two frames. Names assigned without `local` become globals that
  // later chunks and Global() can read. The nil target, the nil material list and the unknown
  // shader are there to show that scripts may pass them without raising an error.
  Run(R"(
    local E = ZOvarov.EffectExtension
    E.BeginDreamEffect()
    E.AddCircleWipeCircleWithPosition('ui/label.prefab', 1, Vector3(0, 0, 0), Vector3(1, 1, 0), 'Day 2', 'nonsense')
    E.ActorSpotEffect(true)
    E.ActorSpotEffect_AddTarget(actor)
    E.ActorSpotEffect_AddTarget(nil)
    calls = 0
    E.FbxFadeOut(model, 0.25, function() calls = calls + 1 end)
    old, mats = E.SetMaterialShaderForCharacter(model, 'FernVale/Outline', 3100)
    oldCount, matCount = #old, #mats
    E.SetShaderParams(mats, '_RimColor', Color(1, 0.5, 0, 1))
    E.SetShaderParams(mats[1], '_Rim', 0.75)
    E.SetShaderParams(nil, '_RimColor', Color(1, 1, 1, 1))
    missing, none = E.SetMaterialShaderForCharacter(model, 'No/Such', 3000)
    E.AddGrayEffect()
    E.AddScreenTwistEffect()
    noWipe = E.AddDissolveWipe(nil)
    sceneCam = E.GetSceneCamera()
  )");
  // The test never calls RegisterEffectComponents itself, so these types must already be known to
  // the factory from the set-up or from the script's calls.
  for (const char* type : {"BlurEffectCamera", "ActorSpotEffectParty", "ScreenMaskEffect", "Tintora_Color_Switching",
                           "UVScroll", "RTAdditiveShader"}) {
    EXPECT_TRUE(platform::ComponentFactory::IsRegistered(type)) << type;
  }
  EXPECT_EQ(Global<int>("oldCount"), 2);
  EXPECT_EQ(Global<int>("matCount"), 2);
  EXPECT_TRUE(env->DoString("assert(missing == nil and none == nil and noWipe == nil and sceneCam == cam)", "=t").ok);

  // The label template arrives from its bundle; the wipe follows it.
  ASSERT_TRUE(StepUntil([&] { return cameraObject->GetComponent<CircleWipeCircle>() != nullptr; }));
  // The wipe was asked for in the script but joins the camera only once the bundle has delivered
  // its template, hence the wait above instead of a fixed number of frames.
  auto* wipe = cameraObject->GetComponent<CircleWipeCircle>();
  EXPECT_EQ(wipe->material()->GetColor("_Color"), platform::Color(0, 0, 0, 0)) << "a bad colour is all zero";
  ASSERT_NE(wipe->m_ContentGo, nullptr);
  EXPECT_EQ(wipe->m_ContentGo->name(), "WipeLabel");
  // One more frame is stepped before the label's texture and text are read.
  Step();
  ASSERT_NE(wipe->m_lbTex, nullptr);
  EXPECT_EQ(wipe->m_ContentGo->FindChild("Canvas/Text")->GetComponent<platform::Text>()->text(), "Day 2");

  // Both renderers faded and called back once each, then the model went dark.
  EXPECT_EQ(Global<int>("calls"), 2);
  // The colour was set through the list the swap returned, and it shows on the renderer's
  // material: the list holds the materials in use, not copies.
  auto* body = model->FindChild("body")->GetComponent<platform::SkinnedMeshRenderer>();
  EXPECT_EQ(body->materials()[0]->GetColor("_RimColor"), platform::Color(1, 0.5f, 0, 1));
  // Lua lists start at 1, so mats[1] is the first material, which belongs to "body", the child
  // parented first.
  EXPECT_FLOAT_EQ(body->materials()[0]->GetFloat("_Rim"), 0.75f);

  // The frame's draw log: the dream, the wipe, the spot and grey all drew through their materials.
  auto* dream = cameraObject->GetComponent<DreamEffect>();
  auto* spot = cameraObject->GetComponent<ActorSpotEffect>();
  ASSERT_NE(dream, nullptr);
  ASSERT_NE(spot, nullptr);
  // Two targets were offered, the actor and nil; the nil one adds no entry, and the shader's
  // _TargetsCount below agrees.
  EXPECT_EQ(spot->m_targets.size(), 1u);
  EXPECT_NE(cameraObject->GetComponent<GrayEffect>(), nullptr);
  const auto frame = LastFrameDraws();
  // Matches by material identity, so a draw through another material with the same shader does not
  // count.
  auto drewWith = [&](const std::shared_ptr<platform::Material>& m) {
    for (const auto& e : frame) {
      if (e.material == m) return true;
    }
    return false;
  };
  EXPECT_TRUE(drewWith(dream->material()));
  EXPECT_TRUE(drewWith(wipe->material()));
  EXPECT_TRUE(drewWith(spot->material()));
  EXPECT_EQ(spot->material()->GetInt("_TargetsCount"), 1);
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 1) << "only the wipe's label is kept";
}

TEST_F(EffectsLuaTest, MembersScriptsReachOnTheEffects) {
  auto* blur = cameraObject->AddComponent<BlurEffectCamera>();
  auto* sw = cameraObject->AddComponent<Tintora_Color_Switching>();
  SceneObject* fx = SceneObject::Create("fx");
  fx->AddComponent<platform::ParticleSystem>();
  auto* r = fx->AddComponent<platform::MeshRenderer>();
  r->set_sharedMaterial(std::make_shared<platform::Material>(platform::Shader::Find("Mobile/Particles/Additive")));
  env->SetGlobal("fx", fx);
  // Scripts get the texture as a global so that the test can check by pointer that the effect
  // holds this very object.
  env->SetGlobal("tex", platform::Resources::Load<platform::Texture2D>("Core/Effect/dream_mask").Get());
  Run(R"(
    local blur = cam.sceneObject:GetComponent('BlurEffectCamera')
    blur.BlurRadius = 3
    blur.downSample = 1
    blur.iteration = 1
    readBack = blur.BlurRadius + blur.downSample + blur.iteration
    local sw = cam.sceneObject:GetComponent('Tintora_Color_Switching')
    sw.Strength = 0.5
    sw.MaskTex = tex
    sw.twist_on = false
  )");
  // 3 + 1 + 1 = 5, read as a double because the radius is a float and makes the Lua sum one too.
  EXPECT_EQ(Global<double>("readBack"), 5.0);
  Step();
  EXPECT_EQ(blur->BlurRadius, 3.0f);
  EXPECT_EQ(sw->MaskTex.Get(), platform::Resources::Load<platform::Texture2D>("Core/Effect/dream_mask").Get());
  Run("twist, fade = cam.sceneObject:GetComponent('Tintora_Color_Switching').twist_on, "
      "cam.sceneObject:GetComponent('Tintora_Color_Switching').fade_on");
  // The script set twist_on to false before the step, yet both flags read true after it: a value
  // written here does not last through a frame.
  EXPECT_TRUE(Global<bool>("twist"));
  EXPECT_TRUE(Global<bool>("fade"));
  for (const auto& e : LastFrameDraws()) {
    if (e.material == blur->material()) {
      // With downSample at 1 the 1080-pixel width is halved, 1080 / 2 = 540, for each target the
      // blur material draws to.
      EXPECT_EQ(e.destination->width(), 540);
    }
  }

  // RTAdditiveShader.Start called by a script swaps at once.
  fx->AddComponent<RTAdditiveShader>();
  // The replacement is taken away before the first frame so that the engine's Start leaves the old
  // shader in place. Only then can the later swap be put down to the script's call.
  platform::ShaderRegistry::Unregister("FernVale/Mobile/Particles/AdditiveEx");
  Step();  // the engine's own Start finds no replacement
  EXPECT_EQ(r->material()->shader()->name(), "Mobile/Particles/Additive");
  platform::ShaderRegistry::Register("FernVale/Mobile/Particles/AdditiveEx");
  // No frame is stepped between this call and the check, so the swap has to happen inside Start
  // itself.
  Run("fx:GetComponent('RTAdditiveShader'):Start()");
  EXPECT_EQ(r->material()->shader()->name(), "FernVale/Mobile/Particles/AdditiveEx");

  // The dissolve wipe the facade returns.
  Run(R"(
    w = ZOvarov.EffectExtension.AddDissolveWipe(tex)
    before = w:IsInAnimation()
  )");
  // The first chunk read IsInAnimation in the same breath as adding the wipe, before any frame had
  // run, and got false; the animation shows as running once frames have passed.
  Step(2);
  Run("during = w:IsInAnimation() w:Revert() ZOvarov.EffectExtension.RemoveDissolveWipe()");
  EXPECT_FALSE(Global<bool>("before"));
  EXPECT_TRUE(Global<bool>("during"));
  // The removal is checked after a further frame, not straight after the script asked for it.
  Step();
  EXPECT_EQ(cameraObject->GetComponent<DissolveWipe>(), nullptr);
}

}  // namespace
}  // namespace fv::test
