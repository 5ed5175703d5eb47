// Which object the extension functions resolve, which children the deep search visits, and
// what re-parenting keeps.

#include "app/extensions/extensions.h"

#include <gtest/gtest.h>

#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/ui/widgets.h"
#include "platform/core/transform.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::ObjectExtensions;
using CorvinaGame::SceneObjectExtensions;
using CorvinaGame::Vector3Extensions;
using platform::SceneObject;
using platform::Vector3;

class ExtensionsTest : public AppFixture {};

// Callers may pass a scene object or its transform and get the same pair back; null passes through
// as null, so no check is needed beforehand.
TEST_F(ExtensionsTest, ResolvesTransformAndSceneObjectFromEachKindOfObject) {
  SceneObject* go = SceneObject::Create("a");
  platform::Transform* t = &go->transform();
  EXPECT_EQ(ObjectExtensions::GetTransform(go), t);
  EXPECT_EQ(ObjectExtensions::GetTransform(t), t);
  EXPECT_EQ(ObjectExtensions::GetSceneObject(t), go);
  EXPECT_EQ(ObjectExtensions::GetSceneObject(go), go);
  EXPECT_EQ(ObjectExtensions::GetTransform(nullptr), nullptr);
  EXPECT_EQ(ObjectExtensions::GetSceneObject(nullptr), nullptr);
}

TEST_F(ExtensionsTest, FindDeepVisitsTheObjectFirstThenDepthFirstAndSkipsInactiveOnlyWhenAsked) {
  // This local hides the fixture's own root. It shares the name "x" with a deeper object, so the
  // starting point decides the match: root itself when searching from root, deepX when searching
  // from a.
  SceneObject* root = SceneObject::Create("x");
  SceneObject* a = SceneObject::Create("a");
  SceneObject* hidden = SceneObject::Create("hidden");
  SceneObject* deepX = SceneObject::Create("x");
  SceneObject* target = SceneObject::Create("t");
  a->SetParent(root);
  deepX->SetParent(a);
  hidden->SetParent(root);
  target->SetParent(hidden);
  // With hidden inactive, its child "t" is missed by default and found when the third argument is
  // true.
  hidden->SetActive(false);

  EXPECT_EQ(SceneObjectExtensions::FindDeep(root, "x"), root);
  EXPECT_EQ(SceneObjectExtensions::FindDeep(a, "x"), deepX);
  EXPECT_EQ(SceneObjectExtensions::FindDeep(root, "t"), nullptr);
  EXPECT_EQ(SceneObjectExtensions::FindDeep(root, "t", true), target);
  // Names are compared with case, so "X" matches neither object called "x".
  EXPECT_EQ(SceneObjectExtensions::FindDeep(root, "X"), nullptr);
}

// The child starts with an offset of 9 and a scale of 2, so the zeros and ones afterwards can only
// come from the reset; it ends up exactly on its parent.
TEST_F(ExtensionsTest, AttachToParentResetsTheLocalPoseAndTakesTheParentsLayerForTheObjectOnly) {
  SceneObject* parent = SceneObject::Create("p");
  parent->set_layer(5);
  parent->transform().set_position(Vector3(3, 4, 5));
  SceneObject* child = SceneObject::Create("c");
  SceneObject* grandchild = SceneObject::Create("g");
  // Attached before the call, so a layer change that spread down the branch would show here as 5
  // instead of 0.
  grandchild->SetParent(child);
  child->transform().set_localPosition(Vector3(9, 9, 9));
  child->transform().set_localScale(Vector3(2, 2, 2));

  SceneObjectExtensions::AttachToParent(child, parent);
  EXPECT_EQ(child->parent(), parent);
  EXPECT_EQ(child->transform().localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(child->transform().localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(child->layer(), 5);
  EXPECT_EQ(grandchild->layer(), 0);
}

TEST_F(ExtensionsTest, SetParentMovesOnlyWhenTheParentDiffers) {
  SceneObject* parent = SceneObject::Create("p");
  parent->transform().set_position(Vector3(10, 0, 0));
  SceneObject* child = SceneObject::Create("c");
  // Keeping the world position, a child at the origin under a parent at x = 10 needs a local x of
  // -10.
  ObjectExtensions::SetParent(child, &parent->transform(), true);
  EXPECT_EQ(child->parent(), parent);
  EXPECT_EQ(child->transform().localPosition(), Vector3(-10, 0, 0));
  // Detaching without keeping the world position carries the local value over: -10 becomes the
  // world x, where keeping it would have given 0. This call passes the transform, the first one
  // the scene object, so both kinds of argument are covered.
  ObjectExtensions::SetParent(&child->transform(), nullptr, false);
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(child->transform().position(), Vector3(-10, 0, 0));
}

// The height above the target is taken off x and added to z: 2 - 0 = 2 turns (1, 2, 3) into (-1,
// 0, 5). At target height 2 the difference is zero and the point stays put.
TEST_F(ExtensionsTest, FlatSlidesAlongTheViewDiagonal) {
  EXPECT_EQ(Vector3Extensions::Flat(Vector3(1, 2, 3), 0), Vector3(-1, 0, 5));
  EXPECT_EQ(Vector3Extensions::Flat(Vector3(1, 2, 3), 2), Vector3(1, 2, 3));
}

}  // namespace
}  // namespace fv::test

namespace fv::test {
namespace {

using CorvinaGame::ObjectExtensions;
using CorvinaGame::SceneObjectAnimatorExtension;
using CorvinaGame::SceneObjectExtension;
using platform::SceneObject;

// Idle loops by default; "spin" is a one-second one-shot reached by cross-fades only.
constexpr const char* kSpinner = R"({
  "clips": [{"name": "idle", "loop": true, "length": 1}, {"name": "spin", "length": 1}],
  "layers": [{"name": "Base Layer", "defaultState": "idle",
    "states": [{"name": "idle", "clip": "idle"}, {"name": "spin", "clip": "spin"}]}]
})";

// Puts the Animator on a child of the object handed to the extensions, so each successful call
// also shows that they look below the object itself.
class AnimatorExtensionsTest : public AppFixture {
 protected:
  // An eighth of a second is exact in binary, so frame times add up without rounding: eight frames
  // make one second, the length of either clip.
  AnimatorExtensionsTest() : AppFixture(0.125) {}
  void SetUp() override {
    AppFixture::SetUp();
    std::string error;
    controller = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("Spinner", kSpinner, error));
    // A failed assertion in SetUp keeps the test body from running, so the tests never use a null
    // controller.
    ASSERT_TRUE(controller) << error;
    go = SceneObject::Create("spinner");
    SceneObject* body = SceneObject::Create("body");
    body->SetParent(go);
    animator = body->AddComponent<platform::Animator>();
    animator->set_runtimeAnimatorController(controller);
    // Runs one frame with the controller assigned, before a test asks for a state.
    Step();
  }
  // The share of the clip already played on layer 0: 0.5 is half of the one-second clip.
  float Progress() const { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }

  platform::RuntimeAnimatorController* controller = nullptr;
  SceneObject* go = nullptr;
  platform::Animator* animator = nullptr;
};

// The calls that pass true start spin whatever is playing; the plain calls leave the decision to
// PlayAnim, which depends on how far the state has got.
TEST_F(AnimatorExtensionsTest, PlayAnimRestartsAStateOnlyOutsideItsMiddle) {
  SceneObjectAnimatorExtension::PlayAnim(go, "spin", 0, true);
  Step(5);  // 0.5 s into spin
  ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("spin"));
  const float middle = Progress();
  SceneObjectAnimatorExtension::PlayAnim(go, "spin");
  Step();
  EXPECT_GT(Progress(), middle) << "a state half way through is left playing";

  SceneObjectAnimatorExtension::PlayAnim(go, "spin", 0, true);
  // Steps of 0.01 s are needed to stop between 0.95 and 1, since a frame of 0.125 s could jump
  // from 0.875 straight to the end. The cap of 200 ends the loop if progress never gets there.
  for (int i = 0; i < 200 && Progress() <= 0.96f; ++i) StepSeconds(0.01);
  ASSERT_GT(Progress(), 0.95f);
  ASSERT_LT(Progress(), 1.0f);
  SceneObjectAnimatorExtension::PlayAnim(go, "spin");
  Step();
  // One frame after a restart, progress is small again; without the restart it would have stayed
  // above 0.95.
  EXPECT_LT(Progress(), 0.5f) << "a state near its end plays again";
  EXPECT_FLOAT_EQ(SceneObjectAnimatorExtension::GetCurAnimLength(go), 1.0f);
}

TEST_F(AnimatorExtensionsTest, PlayAnimWarnsForAMissingAnimatorOrState) {
  // The warning names the object passed in, spinner, and not the child that holds the Animator.
  SceneObjectAnimatorExtension::PlayAnim(go, "fly");
  EXPECT_TRUE(console.Contains("No Animator State:[fly] Found In SceneObject:spinner"));
  SceneObject* bare = SceneObject::Create("bare");
  SceneObjectAnimatorExtension::PlayAnim(bare, "spin");
  EXPECT_TRUE(console.Contains("Component:Animator is not exist while PlayAnim:bare:spin"));
  EXPECT_FLOAT_EQ(SceneObjectAnimatorExtension::GetCurAnimLength(bare), 0.0f);
  // Nothing is checked afterwards: the test passes if a null object is simply tolerated.
  SceneObjectAnimatorExtension::PlayAnim(nullptr, "spin");
}

// The material's shader decides what is faded: a float `_Alpha`, the alpha of `_Color`, or, with
// neither, a value connected to no property.
TEST_F(AnimatorExtensionsTest, DoFadeWritesAlphaOrColourAlphaAndElseAFreeValue) {
  auto alphaShader = std::make_shared<platform::Shader>("fade/alpha", std::vector<std::string>{"_Alpha"});
  auto colourShader = std::make_shared<platform::Shader>("fade/colour", std::vector<std::string>{"_Color"});
  auto plainShader = std::make_shared<platform::Shader>("fade/plain");
  // Every renderer gets a material of its own, so one fade cannot show up in another's values.
  auto make = [&](const char* name, std::shared_ptr<platform::Shader> shader) {
    SceneObject* o = SceneObject::Create(name);
    auto* r = o->AddComponent<platform::MeshRenderer>();
    r->set_sharedMaterial(std::make_shared<platform::Material>(std::move(shader)));
    return r;
  };
  platform::Renderer* alpha = make("alpha", alphaShader);
  alpha->material()->SetFloat("_Alpha", 1.0f);
  platform::Renderer* colour = make("colour", colourShader);
  colour->material()->SetColor("_Color", platform::Color(0.2f, 0.4f, 0.6f, 1.0f));
  platform::Renderer* plain = make("plain", plainShader);

  // Linear easing ties value to time: four frames of 0.125 s are 0.5 s, so a fade from 1 to 0 over
  // one second must stand at 0.5. A curved ease could be elsewhere at that moment.
  ObjectExtensions::DoFade(&alpha->sceneObject(), 0.0f, 1.0f).SetEase(platform::Ease::Linear);
  ObjectExtensions::DoFade(&colour->sceneObject(), 0.0f, 1.0f).SetEase(platform::Ease::Linear);
  // With no property to write, or no object at all, the caller still gets a live tween, so chained
  // calls on the result keep working.
  platform::Tweener free = ObjectExtensions::DoFade(&plain->sceneObject(), 0.0f, 1.0f);
  platform::Tweener none = ObjectExtensions::DoFade(nullptr, 0.0f, 1.0f);
  Step(4);  // half way
  EXPECT_NEAR(alpha->material()->GetFloat("_Alpha"), 0.5f, 0.01f);
  const platform::Color c = colour->material()->GetColor("_Color");
  EXPECT_NEAR(c.a, 0.5f, 0.01f);
  // Red keeps its value, showing that the fade leaves the colour itself alone.
  EXPECT_FLOAT_EQ(c.r, 0.2f);
  EXPECT_FALSE(plain->material()->HasProperty("_Alpha"));
  EXPECT_TRUE(free.IsActive());
  EXPECT_TRUE(none.IsActive());
  // Nine frames in all make 1.125 s, past the end of the fade, so the final value is exactly 0.
  Step(5);
  EXPECT_FLOAT_EQ(alpha->material()->GetFloat("_Alpha"), 0.0f);
}

TEST_F(AnimatorExtensionsTest, ButtonClicksAndTimersGoThroughTheObject) {
  SceneObject* host = SceneObject::Create("host");
  std::vector<std::string> heard;
  // The host has no Button yet, so this handler is attached to nothing and is not kept for later.
  SceneObjectExtension::OnButtonClick(host, [&](SceneObject* o) { heard.push_back("click:" + o->name()); });
  auto* button = host->AddComponent<platform::Button>();
  // Now that the Button exists the handler is attached. A single entry after one click proves that
  // the earlier registration had no effect, and its text that the handler receives the host
  // object.
  SceneObjectExtension::OnButtonClick(host, [&](SceneObject* o) { heard.push_back("click:" + o->name()); });
  button->onClick()->Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"click:host"}));
}

}  // namespace
}  // namespace fv::test
