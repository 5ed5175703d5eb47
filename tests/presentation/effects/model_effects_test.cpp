// The model components and the facade's model members: redraw buffers on the camera, the
// particle shader swap, the texture scroll, model fades, shader swaps; the HTML colours;
// and the content types with their fields and reference fields.

#include "presentation/effects/model_effects.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/render/particle_system.h"
#include "presentation/effects/camera_effects.h"
#include "presentation/effects/effect_extension.h"
#include "presentation/effects/effects_register.h"
#include "presentation/effects/html_color.h"
#include "presentation/effects/screen_filters.h"
#include "tests/presentation/effects/effects_fixture.h"

namespace fv::test {
namespace {

using platform::Color;
using platform::Material;
using platform::Object;
using platform::Ref;
using platform::SceneObject;
using platform::Shader;
using platform::SkinnedMeshRenderer;
using ZOvarov::EffectExtension;

// Adds a small character to the effects world. The tests lean on its exact shape: the order of the
// children, the number of slots on each renderer and the split between skinned and plain meshes.
class ModelEffectsTest : public EffectsFixture {
 protected:
  // A model: a root with a skinned mesh, a skinned child with two materials and a plain mesh
  // child.
  SceneObject* Model() {
    // Three renderers and four materials: one slot on the root, two on "body", one on "sword".
    // Calls that deal with skinned meshes see the first three materials, in that order, and leave
    // the sword alone.
    SceneObject* root = SceneObject::Create("hero");
    root->AddComponent<SkinnedMeshRenderer>()->set_sharedMaterial(NewMaterial("Legacy/Skin"));
    SceneObject* body = SceneObject::Create("body");
    body->SetParent(root);
    body->AddComponent<SkinnedMeshRenderer>()->set_sharedMaterials(
        {NewMaterial("Legacy/Skin"), NewMaterial("Legacy/Hair")});
    SceneObject* sword = SceneObject::Create("sword");
    sword->SetParent(root);
    sword->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(NewMaterial("Legacy/Metal"));
    return root;
  }
  static std::shared_ptr<Material> NewMaterial(const std::string& shader) {
    auto s = Shader::Find(shader);
    // Shader names outside the fixture's list are registered on first use, so a test may invent
    // one. Each call still makes a new material, so two with the same shader remain separate
    // objects.
    if (!s) s = platform::ShaderRegistry::Register(shader);
    return std::make_shared<Material>(s);
  }
};

TEST_F(ModelEffectsTest, RedrawBuffersGoOnceAndLeaveTheCameraTheyWentTo) {
  SceneObject* root = Model();
  auto* redraw = root->AddComponent<RenderAfterPostEffect>();
  // The root's and the body's skinned meshes are collected; the sword's plain mesh is not. The
  // buffers are on the camera as soon as the component is added, with no frame stepped.
  ASSERT_EQ(redraw->renders.size(), 2u);
  ASSERT_EQ(camera->commandBufferCount(), 2);
  const auto buffers = camera->GetCommandBuffers(platform::CameraEvent::AfterImageEffectsOpaque);
  ASSERT_EQ(buffers.size(), 2u);
  ASSERT_EQ(buffers[0]->commandCount(), 2);
  // Depth is cleared and colour kept, so the redrawn mesh covers what was drawn before it without
  // wiping the picture.
  EXPECT_TRUE(buffers[0]->commands()[0].clearDepth);
  EXPECT_FALSE(buffers[0]->commands()[0].clearColor);
  EXPECT_EQ(buffers[0]->commands()[1].renderer, redraw->renders[0].Get());
  EXPECT_EQ(buffers[0]->commands()[1].material, redraw->renders[0]->materials()[0]);

  redraw->set_enabled(false);
  EXPECT_EQ(camera->commandBufferCount(), 0);
  redraw->set_enabled(true);
  // Switching on again gives 2 buffers, not 4, because switching off took the earlier pair away.
  EXPECT_EQ(camera->commandBufferCount(), 2);

  // The main camera changes while it is on: the buffers leave the first camera.
  SceneObject* other = SceneObject::Create("Other Camera");
  auto* second = other->AddComponent<platform::Camera>();
  // The first camera loses the tag before the second gains it, so there are never two main cameras
  // at once.
  cameraObject->set_tag("Untagged");
  other->set_tag("MainCamera");
  // At this point the main camera is no longer the one holding the buffers. Removal has to go to
  // the camera that received them; looking up the current main camera would leave two behind on
  // the first.
  redraw->set_enabled(false);
  EXPECT_EQ(camera->commandBufferCount(), 0);
  redraw->set_enabled(true);
  EXPECT_EQ(second->commandBufferCount(), 2);
  EXPECT_EQ(camera->commandBufferCount(), 0);
  // Runs a frame with the buffers on the second camera; the fixture's step also checks that no
  // temporary texture is left over.
  Step();
}

TEST_F(ModelEffectsTest, RedrawWithoutMeshesOrWithoutMainCamera) {
  auto* bare = SceneObject::Create("bare")->AddComponent<RenderAfterPostEffect>();
  EXPECT_TRUE(bare->buffers.empty());
  // With no meshes there is nothing to take off the camera, and switching off must cope with that.
  bare->set_enabled(false);
  EXPECT_EQ(camera->commandBufferCount(), 0);

  cameraObject->set_tag("Untagged");
  SceneObject* root = Model();
  root->AddComponent<RenderAfterPostEffect>();
  EXPECT_EQ(camera->commandBufferCount(), 0);
  // The capture covers the whole test, so a single warning is allowed for the bare object and the
  // missing camera together.
  ASSERT_EQ(console.Messages(platform::LogType::Warning).size(), 1u);
  // The tag comes back before the model is destroyed, so the clean-up meets a main camera that
  // never received its buffers.
  cameraObject->set_tag("MainCamera");
  Object::DestroyImmediate(root);
  EXPECT_EQ(camera->commandBufferCount(), 0);
}

TEST_F(ModelEffectsTest, AdditiveSwapTouchesOnlyTheLegacyAdditiveShader) {
  SceneObject* fx = SceneObject::Create("fx");
  SceneObject* sparks = SceneObject::Create("sparks");
  sparks->SetParent(fx);
  // The swap must reach a renderer below the object carrying the component. "glow" sits deeper
  // still but has another shader, and "outside" has the right shader but belongs to another
  // hierarchy; neither may change.
  sparks->AddComponent<platform::ParticleSystem>();
  auto* additive = sparks->AddComponent<SkinnedMeshRenderer>();
  additive->set_sharedMaterial(NewMaterial("Mobile/Particles/Additive"));
  SceneObject* glow = SceneObject::Create("glow");
  glow->SetParent(sparks);
  auto* other = glow->AddComponent<platform::MeshRenderer>();
  other->set_sharedMaterial(NewMaterial("Mobile/Particles/Alpha"));
  auto* outside = SceneObject::Create("outside")->AddComponent<platform::MeshRenderer>();
  outside->set_sharedMaterial(NewMaterial("Mobile/Particles/Additive"));

  fx->AddComponent<RTAdditiveShader>();
  Step();
  EXPECT_EQ(additive->material()->shader()->name(), "FernVale/Mobile/Particles/AdditiveEx");
  EXPECT_EQ(other->material()->shader()->name(), "Mobile/Particles/Alpha");
  EXPECT_EQ(outside->sharedMaterial()->shader()->name(), "Mobile/Particles/Additive");
}

TEST_F(ModelEffectsTest, TextureScrollFollowsGameTimeSinceTheRunStarted) {
  // 12 frames of 0.25 s make 3 s, so time since the start of the run and time since the component
  // was added differ in what follows.
  Step(12);  // enabled at 3 s of game time
  auto* scroll = SceneObject::Create("water")->AddComponent<UVScroll>();
  auto a = NewMaterial("Water");
  a->set_mainTextureOffset({0.25f, 0.0f});
  auto b = NewMaterial("Water");
  auto c = NewMaterial("Water");
  // Speeds pair with materials by slot. The empty slot uses up the speed 1.0, so b gets -1.0 and
  // c, in the fourth slot, has none.
  scroll->materials = {a, nullptr, b, c};
  scroll->speedsY = {0.5f, 1.0f, -1.0f};
  // 28 more frames bring the clock to 10 s. The offset is speed times that clock: 0.5 * 10 = 5 for
  // a, -1 * 10 = -10 for b. Counting from when the component was added would give 7 s and 3.5 for
  // a. The x offset is left as it was.
  Step(28);
  EXPECT_DOUBLE_EQ(platform::Time::time(), 10.0);
  EXPECT_FLOAT_EQ(a->mainTextureOffset().y, 5.0f);
  EXPECT_FLOAT_EQ(a->mainTextureOffset().x, 0.25f);
  EXPECT_FLOAT_EQ(b->mainTextureOffset().y, -10.0f);
  EXPECT_FLOAT_EQ(c->mainTextureOffset().y, 0.0f) << "no speed for it: it stays";
  // One warning over 28 frames: it is not repeated on each update.
  EXPECT_EQ(console.Messages(platform::LogType::Warning).size(), 1u);
}

TEST_F(ModelEffectsTest, FadeOutDeactivatesAfterHalfASecondAtFullAlpha) {
  auto* r = SceneObject::Create("prop")->AddComponent<platform::MeshRenderer>();
  r->set_sharedMaterials({NewMaterial("Legacy/Metal"), NewMaterial("Legacy/Wood")});
  auto* fade = r->sceneObject().AddComponent<FbxTransparency>();
  int calls = 0;
  fade->FadeOut(0.5f, [&calls] { ++calls; });
  // Both slots change to the fade shader inside the FadeOut call, before any frame.
  for (const auto& m : r->materials()) EXPECT_EQ(m->shader()->name(), "FernVale/FbxTransparency");
  // The first step shows the starting value, so a fade of 0.5 s at 0.25 s a frame takes three
  // steps: alpha 1, then 1 - 0.25 / 0.5 = 0.5, then the end.
  Step();
  EXPECT_FLOAT_EQ(r->materials()[0]->GetFloat("_Alpha"), 1.0f);
  Step();
  EXPECT_FLOAT_EQ(r->materials()[1]->GetFloat("_Alpha"), 0.5f);
  EXPECT_TRUE(r->sceneObject().activeSelf());
  Step();
  EXPECT_FALSE(r->sceneObject().activeSelf());
  EXPECT_EQ(calls, 1);
  // Alpha is back at 1 once the object is inactive, so the faded materials would not be invisible
  // if it were switched on again.
  for (const auto& m : r->materials()) EXPECT_FLOAT_EQ(m->GetFloat("_Alpha"), 1.0f);
  EXPECT_FALSE(fade->started);
}

TEST_F(ModelEffectsTest, FadeInHidesForOneStepAndNaNEndsAtOnce) {
  auto* r = SceneObject::Create("prop")->AddComponent<platform::MeshRenderer>();
  r->set_sharedMaterial(NewMaterial("Legacy/Metal"));
  auto* fade = r->sceneObject().AddComponent<FbxTransparency>();
  fade->FadeIn(0.5f, nullptr);
  // The renderer is off and alpha is 0 from the call until the first step, which switches it on. A
  // null callback is accepted.
  EXPECT_FALSE(r->enabled());
  EXPECT_FLOAT_EQ(r->materials()[0]->GetFloat("_Alpha"), 0.0f);
  Step();
  EXPECT_TRUE(r->enabled());
  Step(2);
  EXPECT_FALSE(fade->started);
  EXPECT_TRUE(r->sceneObject().activeSelf());

  int calls = 0;
  // The same component can be used again after a finished fade. A length that is not a number ends
  // on the next step and still calls back once.
  fade->FadeIn(std::nanf(""), [&calls] { ++calls; });
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fade->started);
}

TEST_F(ModelEffectsTest, ModelFadesCallBackOncePerFadedObject) {
  SceneObject* root = Model();
  const auto renderers = EffectExtension::GetAllProperRenderers(root);
  // The skinned renderers come first (root, body), then the root's again, then the sword's: four
  // entries for three objects.
  ASSERT_EQ(renderers.size(), 4u);
  EXPECT_EQ(renderers[0], renderers[2]) << "the root's renderer is listed twice";
  EXPECT_EQ(renderers[1]->sceneObject().name(), "body");
  EXPECT_EQ(renderers[3]->sceneObject().name(), "sword");

  // Root, body and sword fade: three calls, the root's second fade restarting its first.
  int calls = 0;
  EffectExtension::FbxFadeIn(root, 0.25f, [&calls] { ++calls; });
  // A fade of 0.25 s ends on the second step; the third shows that no late callback follows. Four
  // entries still give three calls, because the root's restarted fade drops its first callback.
  Step(3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_NE(root->FindChild("sword")->GetComponent<FbxTransparency>(), nullptr);

  // A model with no renderers logs an error naming it and never calls back; the count stays at 3
  // below.
  EffectExtension::FbxFadeIn(SceneObject::Create("empty"), 1.0f, [&calls] { ++calls; });
  const auto errors = console.Messages(platform::LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], std::string(EffectExtension::kNoRendererError) + "empty");
  EffectExtension::FbxFadeIn(nullptr, 1.0f, nullptr);
  Step(2);
  EXPECT_EQ(calls, 3);
}

TEST_F(ModelEffectsTest, ShaderSwapForCharacters) {
  SceneObject* root = Model();
  platform::ShaderRegistry::Register("FernVale/Outline");
  std::optional<EffectExtension::MaterialList> mats;
  const auto old = EffectExtension::SetMaterialShaderForCharacter(root, "FernVale/Outline", 3100, mats);
  ASSERT_TRUE(old.has_value());
  // The names are those from before the swap, one per slot: the root's, then the body's two. The
  // sword's "Legacy/Metal" is absent.
  EXPECT_EQ(*old, (std::vector<std::string>{"Legacy/Skin", "Legacy/Skin", "Legacy/Hair"}));
  ASSERT_TRUE(mats.has_value());
  ASSERT_EQ(mats->size(), 3u);
  for (const auto& m : *mats) {
    EXPECT_EQ(m->shader()->name(), "FernVale/Outline");
    EXPECT_EQ(m->renderQueue(), 3100);
  }
  // A second call leaves the first caller's list alone.
  std::optional<EffectExtension::MaterialList> again;
  // The queue also drops from 3100 to 3000 here, the value the checks on the list form below start
  // from.
  EffectExtension::SetMaterialShaderForCharacter(root, "FernVale/Outline", 3000, again);
  EXPECT_EQ(mats->size(), 3u);

  // mats still holds three materials from the first call. A failed swap must empty it as well as
  // return nothing, or the caller would go on using a stale list.
  EXPECT_FALSE(EffectExtension::SetMaterialShaderForCharacter(root, "No/Such", 3000, mats).has_value());
  EXPECT_FALSE(mats.has_value());
  EXPECT_EQ(console.Messages(platform::LogType::Error).back(), "No shader No/Such or no material in SceneObject hero");

  // The list form: the first renderer's slots, given to every skinned renderer.
  auto* first = root->GetComponent<SkinnedMeshRenderer>();
  auto* body = root->FindChild("body")->GetComponent<SkinnedMeshRenderer>();
  const std::vector<std::string> wrongLength{"Legacy/Skin", "Legacy/Hair"};
  // Two names for a renderer with one slot: the lengths differ, so nothing is changed and the
  // queue stays at 3000 instead of 2000.
  EffectExtension::SetMaterialShaderForCharacter(root, &wrongLength, 2000);
  EXPECT_EQ(first->materials()[0]->renderQueue(), 3000);
  const std::vector<std::string> names{"No/Such"};
  // The length fits but the shader is unknown. The slot keeps its shader and its queue of 3000,
  // yet the sharing step still runs: "body" goes from two slots of its own to the root's single
  // material.
  EffectExtension::SetMaterialShaderForCharacter(root, &names, 2450);
  EXPECT_EQ(body->sharedMaterials(), first->sharedMaterials());
  EXPECT_EQ(first->sharedMaterials()[0]->shader()->name(), "FernVale/Outline") << "a missing shader leaves the slot";
  EXPECT_EQ(first->sharedMaterials()[0]->renderQueue(), 3000);
  const std::vector<std::string> hair{"Legacy/Hair"};
  // A known name changes both shader and queue, and "body" shows it because it now takes the
  // root's materials.
  EffectExtension::SetMaterialShaderForCharacter(root, &hair, 2450);
  EXPECT_EQ(body->sharedMaterials()[0]->shader()->name(), "Legacy/Hair");
  EXPECT_EQ(body->sharedMaterials()[0]->renderQueue(), 2450);

  EffectExtension::SetMaterialKeyword(root, "RIM_ON", true);
  EXPECT_TRUE(body->material()->IsKeywordEnabled("RIM_ON"));
  EffectExtension::SetMaterialKeyword(root, "RIM_ON", false);
  EXPECT_FALSE(body->material()->IsKeywordEnabled("RIM_ON"));
  // A null model is accepted without a crash.
  EffectExtension::SetMaterialKeyword(nullptr, "RIM_ON", true);
}

TEST(HtmlColorTest, CodesAndNames) {
  struct Row {
    const char* text;
    bool parses;
    Color color;
  };
  // Eight digits carry alpha last, so 80 in hex is 128 and gives 128 / 255; six digits mean alpha
  // 1. Names ignore case, as "Grey" shows. The three-digit form, seven digits, a missing # and a
  // word that merely starts with a colour name are refused.
  for (const Row& row : {Row{"#FF000080", true, Color(1, 0, 0, 128 / 255.0f)}, Row{"#00ff00", true, Color(0, 1, 0, 1)},
                         Row{"red", true, Color(1, 0, 0, 1)}, Row{"Grey", true, Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1)},
                         Row{"#FFF", false, {}}, Row{"#GG0000", false, {}}, Row{"FF0000", false, {}},
                         Row{"", false, {}}, Row{"#FF00000", false, {}}, Row{"reddish", false, {}}}) {
    SCOPED_TRACE(row.text);
    // Starts from a colour no row expects, so a failed parse that wrote to its output would show.
    Color out(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(HtmlColor::TryParse(row.text, out), row.parses);
    if (row.parses) {
      EXPECT_EQ(out, row.color);
    } else {
      EXPECT_EQ(out, Color(0.1f, 0.2f, 0.3f, 0.4f));
    }
  }
}

// Adds the effect types to the component factory, so components can be made from JSON fields as
// content does it.
class EffectContentTest : public EffectsFixture {
 protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    RegisterEffectComponents();
  }
  // Clears the error first, so a message found afterwards belongs to this call. The field text
  // must be well-formed JSON, since parse throws on anything else; bad values inside it are the
  // factory's to report.
  std::unique_ptr<platform::Component> Make(const char* type, const char* fields) {
    error.clear();
    return platform::ComponentFactory::Create(type, nlohmann::json::parse(fields), error);
  }
  std::string error;
};

TEST_F(EffectContentTest, TypesAndFields) {
  for (const char* type : {"BlurEffectCamera", "ActorSpotEffectParty", "ScreenMaskEffect", "Tintora_Color_Switching",
                           "UVScroll", "RTAdditiveShader"}) {
    SCOPED_TRACE(type);
    // An empty field set is enough for each type: no field is compulsory.
    EXPECT_NE(Make(type, "{}"), nullptr) << error;
  }
  auto blur = Make("BlurEffectCamera", R"({"BlurRadius": 2.5, "downSample": 1, "iteration": 4})");
  ASSERT_NE(blur, nullptr) << error;
  auto* b = dynamic_cast<BlurEffectCamera*>(blur.get());
  EXPECT_EQ(b->BlurRadius, 2.5f);
  EXPECT_EQ(b->downSample, 1);
  EXPECT_EQ(b->iteration, 4);
  auto sw = Make("Tintora_Color_Switching", R"({"MaskTex": "Core/Effect/screen_mask", "Strength": 0.5})");
  ASSERT_NE(sw, nullptr) << error;
  // Content names a texture by its path, and the factory turns the path into a loaded reference.
  EXPECT_NE(dynamic_cast<Tintora_Color_Switching*>(sw.get())->MaskTex, nullptr);
  auto mask = Make("ScreenMaskEffect", R"({"m_timeScale": 0.7})");
  ASSERT_NE(mask, nullptr) << error;
  EXPECT_EQ(dynamic_cast<RErived::tools::ScreenMaskEffect*>(mask.get())->m_timeScale, 0.7f);
  auto scroll = Make("UVScroll", R"({"materials": [], "speedsY": [0.5, 1]})");
  ASSERT_NE(scroll, nullptr) << error;
  EXPECT_EQ(dynamic_cast<UVScroll*>(scroll.get())->speedsY, (std::vector<float>{0.5f, 1.0f}));

  struct Bad {
    const char* type;
    const char* fields;
  };
  // One row per kind of mistake: text for a number, an unknown field, a missing texture, one bad
  // element in a list, a missing material and null for a number. Each must give no component at
  // all, not one filled in halfway, and leave a message.
  for (const Bad& bad : {Bad{"BlurEffectCamera", R"({"downSample": "two"})"}, Bad{"BlurEffectCamera", R"({"radius": 1})"},
                         Bad{"Tintora_Color_Switching", R"({"MaskTex": "Core/Effect/none"})"},
                         Bad{"UVScroll", R"({"speedsY": [1, "x"]})"}, Bad{"UVScroll", R"({"materials": ["no/such.mat"]})"},
                         Bad{"ScreenMaskEffect", R"({"m_timeScale": null})"}}) {
    SCOPED_TRACE(bad.fields);
    EXPECT_EQ(Make(bad.type, bad.fields), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(EffectContentTest, CopiesPointTheirReferencesIntoTheCopy) {
  SceneObject* rig = SceneObject::Create("rig");
  SceneObject* actor = SceneObject::Create("actor");
  actor->SetParent(rig);
  SceneObject* outsider = SceneObject::Create("outsider");
  auto* party = rig->AddComponent<RErived::tools::ActorSpotEffectParty>();
  // One target lies inside the hierarchy to be copied and one outside it, because the two must be
  // treated differently.
  party->AddTarget(actor);
  party->AddTarget(outsider);
  auto* redraw = actor->AddComponent<RenderAfterPostEffect>();
  (void)redraw;
  SceneObject* copy = SceneObject::Instantiate(*rig);
  auto* copied = copy->GetComponent<RErived::tools::ActorSpotEffectParty>();
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->m_targets.size(), 2u);
  // The inner reference now points at the copy's own actor; the outer one has no counterpart in
  // the copy and keeps naming the same object.
  EXPECT_EQ(copied->m_targets[0].go.Get(), copy->FindChild("actor"));
  EXPECT_EQ(copied->m_targets[1].go.Get(), outsider);
  // The copy must not start out marked as counted, whatever state the source was in.
  EXPECT_FALSE(copied->counted());
}

}  // namespace
}  // namespace fv::test
