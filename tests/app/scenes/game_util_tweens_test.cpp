// The tween half of the scripts' facade: the family table (what each animates, what it is
// bound to, completion and kill), the do-nothing tween's timing, what a fade resolves to,
// the parabola, handles to recycled tweens, the kept quirks, and the script binding.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scenes/game_util.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween_shortcuts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"
#include "tests/app/support/app_fixture.h"
#include "tests/support/math_expect.h"

namespace fv::test {
namespace {

using CorvinaGame::GameUtil;
using platform::ACTION;
using platform::CanvasGroup;
using platform::Color;
using platform::Ease;
using platform::Image;
using platform::LogType;
using platform::LoopType;
using platform::Material;
using platform::RectTransform;
using platform::SceneObject;

using platform::SkeletonAnimation;
using platform::SpriteRenderer;
using platform::Transform;
using platform::Tween;
using platform::Tweens;
using platform::Vector2;
using platform::Vector3;

// The fraction the library's default ease has covered after one 0.25 s frame of 1 s.
float FirstFrame() { return platform::EaseValue(Tweens::defaultEase, 0.25f); }

// The static counter gives each call its own shader name, "Test/Tween1", then "Test/Tween2", and
// it keeps counting across tests in one process. Two materials with different property lists
// therefore never register under the same name.
std::shared_ptr<Material> MakeMaterial(std::vector<std::string> properties) {
  static int n = 0;
  return std::make_shared<Material>(platform::ShaderRegistry::Register("Test/Tween" + std::to_string(++n), std::move(properties)));
}

// Quarter-second frames: a tween of 1 s ends on the fourth.
class GameUtilTweensTest : public AppFixture {
 protected:
  // The canvas must exist before a test calls MakeRect, which parents its new object to it.
  void SetUp() override {
    AppFixture::SetUp();
    canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<platform::Canvas>();
  }
  // The 100 by 100 size is a known starting point; a test that tweens the size towards a value
  // with 100 in it has to reset it first, as KeptQuirks does.
  RectTransform* MakeRect(const std::string& name) {
    SceneObject* o = SceneObject::Create(name);
    o->SetParent(canvas);
    RectTransform& rt = RectTransform::Of(*o);
    rt.set_sizeDelta({100, 100});
    return &rt;
  }
  // The data, one animation of 1 s, is set before Initialize. Callers use skeleton() straight
  // after this returns, to colour it or read it back.
  SkeletonAnimation* MakeSkeleton(SceneObject* go) {
    auto* s = go->AddComponent<SkeletonAnimation>();
    s->set_skeletonData(platform::SkeletonData({{"idle", 1.0f}}));
    s->Initialize(true);
    return s;
  }
  // The callback holds a reference to the counter, so the counter has to outlive any tween that
  // may still run the callback.
  ACTION Count(int& calls) {
    return ACTION([&calls] { ++calls; });
  }
  // The list grows over the whole test and keeps its order. Checks either count from an empty
  // start or look at the last entries.
  std::vector<std::string> Errors() const { return console.Messages(LogType::Error); }

  SceneObject* canvas = nullptr;
};

// Every member of the family: what it reaches at the end, whether its callback runs once
// on completion, and whether killing what it is bound to stops it (without the callback).
TEST_F(GameUtilTweensTest, FamilyTable) {
  // Only the DoLookAtCamera row needs this camera. Its object stands at (0, 1.6, 10), so the
  // offset to the camera at height 1.6 is (0, 0, -20). Read as a point and seen from the object,
  // that gives the direction (0, -1.6, -30) the row expects; the camera's own height of 7 plays no
  // part.
  platform::Camera* eye = SceneObject::Create("Eye")->AddComponent<platform::Camera>();
  eye->sceneObject().set_tag("MainCamera");
  eye->transform().set_position({0, 7, -10});
  struct Row {
    const char* name;
    // Starts the tween (with `cb` where the operation takes one); returns what to kill.
    std::function<std::function<void()>(ACTION cb)> start;
    // Reads the target as it is at the moment of the call, so the same function serves both the
    // check in mid-flight and the one at the end.
    std::function<bool()> atEnd;
    // When false, the row's start ignores the counter it is given and the expected count stays 0.
    bool takesCallback;
    // False means the tween runs on to its end although the function returned by start was called.
    bool killStops;
  };
  // The rows capture these variables by reference, so they see whatever the latest call of fresh
  // put there. The rows can thus be built once, while the pointers are still null, as long as
  // fresh runs before a row's start.
  Transform* t = nullptr;
  RectTransform* rt = nullptr;
  SpriteRenderer* sprite = nullptr;
  Image* image = nullptr;
  CanvasGroup* group = nullptr;
  std::shared_ptr<Material> mat;
  SceneObject* withRenderer = nullptr;
  // Runs before both halves of a row. With new objects, a value reached in the completion half
  // cannot make atEnd true in the kill half, and a tween still running on an old object touches
  // nothing that is checked.
  auto fresh = [&] {
    t = &SceneObject::Create("T")->transform();
    rt = MakeRect("R");
    sprite = SceneObject::Create("S")->AddComponent<SpriteRenderer>();
    image = MakeRect("I")->sceneObject().AddComponent<Image>();
    group = MakeRect("G")->sceneObject().AddComponent<CanvasGroup>();
    mat = MakeMaterial({"_Color", "_Glow"});
    withRenderer = SceneObject::Create("M");
    // This renderer's material is separate from mat, so the rows that go through the scene object
    // and those that take a material directly do not share a colour.
    withRenderer->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(MakeMaterial({"_Color", "_Glow"}));
  };
  // Called inside a row's start, after fresh. The inner lambda copies the pointer, so it kills the
  // tweens of the very object the tween was started on, even if t is reassigned later.
  auto killT = [&] { return [t = t] { GameUtil::KillTween(t); }; };
  const Color red(1, 0, 0, 1);
  // Each tween here is set to last 1 s, which the frame counts below rely on. The speed-based move
  // gets there differently: its 4 is a speed, and 4 units at 4 units per second take 1 s.
  const std::vector<Row> rows = {
      {"DoLocalMoveY", [&](ACTION cb) { GameUtil::DoLocalMoveY(t, 5, 1, cb); return killT(); },
       [&] { return t->localPosition().y == 5; }, true, true},
      {"DoLocalMoveX", [&](ACTION cb) { GameUtil::DoLocalMoveX(t, 5, 1, cb); return killT(); },
       [&] { return t->localPosition().x == 5; }, true, true},
      {"DoLocalMove", [&](ACTION cb) { GameUtil::DoLocalMove(t, {1, 2, 3}, 1, cb); return killT(); },
       [&] { return t->localPosition() == Vector3(1, 2, 3); }, true, true},
      {"DoLocalMove speed-based", [&](ACTION cb) { GameUtil::DoLocalMove(t, {4, 0, 0}, 4, cb, Ease::Linear, true); return killT(); },
       [&] { return t->localPosition() == Vector3(4, 0, 0); }, true, true},
      {"DoAnchorPosX", [&](ACTION cb) { GameUtil::DoAnchorPosX(rt, 30, 1, cb); return [rt = rt] { GameUtil::KillTween(rt); }; },
       [&] { return rt->anchoredPosition().x == 30; }, true, true},
      {"DoAnchorPosY", [&](ACTION cb) { GameUtil::DoAnchorPosY(rt, 30, 1, cb); return [rt = rt] { GameUtil::KillTween(rt); }; },
       [&] { return rt->anchoredPosition().y == 30; }, true, true},
      {"DoAnchorPos", [&](ACTION cb) { GameUtil::DoAnchorPos(rt, {30, 40}, 1, cb); return [rt = rt] { GameUtil::KillTween(rt); }; },
       [&] { return rt->anchoredPosition() == Vector2(30, 40); }, true, true},
      {"DoSizeDelta", [&](ACTION cb) { GameUtil::DoSizeDelta(rt, {50, 60}, 1, Ease::Linear, cb); return [rt = rt] { GameUtil::KillTween(rt); }; },
       [&] { return rt->sizeDelta() == Vector2(50, 60); }, true, true},
      {"DoJump", [&](ACTION) { GameUtil::DoJump(t, {4, 0, 4}, 2, 2, 1); return killT(); },
       [&] { return t->position() == Vector3(4, 0, 4); }, false, true},
      {"DoJumpAnchoredPos", [&](ACTION) { GameUtil::DoJumpAnchoredPos(rt, {20, 0}, 2, 2, 1); return [rt = rt] { GameUtil::KillTween(rt); }; },
       [&] { return rt->anchoredPosition() == Vector2(20, 0); }, false, true},
      {"DoScale of a scene object", [&](ACTION cb) { GameUtil::DoScale(&t->sceneObject(), {2, 2, 2}, 1, cb); return killT(); },
       [&] { return t->localScale() == Vector3(2, 2, 2); }, true, true},
      {"ImageDoFade", [&](ACTION) { GameUtil::ImageDoFade(image, 0.25f, 1); return [i = image] { GameUtil::KillTween(i); }; },
       [&] { return image->color().a == 0.25f; }, false, true},
      {"DoSpriteFade", [&](ACTION) { GameUtil::DoSpriteFade(sprite, 0.25f, 1); return [s = sprite] { GameUtil::KillTween(s); }; },
       [&] { return sprite->color().a == 0.25f; }, false, true},
      {"DoSpriteRendererFade", [&](ACTION cb) { GameUtil::DoSpriteRendererFade(sprite, 0.25f, 1, cb); return [s = sprite] { GameUtil::KillTween(s); }; },
       [&] { return sprite->color().a == 0.25f; }, true, true},
      {"DoCanvasGroupFade", [&](ACTION) { GameUtil::DoCanvasGroupFade(group, 0.25f, 1); return [g = group] { GameUtil::KillTween(g); }; },
       [&] { return group->alpha() == 0.25f; }, false, true},
      {"DoFadeCanvasGroup", [&](ACTION cb) { GameUtil::DoFadeCanvasGroup(&group->sceneObject(), 0.25f, 1, cb); return [g = group] { GameUtil::KillTween(g); }; },
       [&] { return group->alpha() == 0.25f; }, true, true},
      {"DoMaterialFade", [&](ACTION cb) { GameUtil::DoMaterialFade(mat, 0.25f, 1, cb); return [m = mat] { GameUtil::KillTween(m); }; },
       [&] { return mat->GetColor("_Color").a == 0.25f; }, true, true},
      {"DoColor of a material", [&](ACTION cb) { GameUtil::DoColor(mat, red, 1, cb); return [m = mat] { GameUtil::KillTween(m); }; },
       [&] { return mat->GetColor("_Color") == red; }, true, true},
      {"DoFloat", [&](ACTION) { GameUtil::DoFloat(withRenderer, "_Glow", 3, 1);
         // The tween is bound to the renderer's material, so the kill has to name that material
         // and not the scene object. The colour tween over an object's renderers, further down, is
         // the opposite case.
         return [m = withRenderer->GetComponent<platform::MeshRenderer>()->material()] { GameUtil::KillTween(m); }; },
       [&] { return withRenderer->GetComponent<platform::MeshRenderer>()->material()->GetFloat("_Glow") == 3; }, false, true},
      {"DoFill", [&](ACTION cb) { GameUtil::DoFill(image, 0.5f, 1, nullptr, cb); return [i = image] { GameUtil::KillTween(i); }; },
       [&] { return image->fillAmount() == 0.5f; }, true, true},
      {"DoLookAt", [&](ACTION cb) { GameUtil::DoLookAt(t, {10, 0, 0}, 1, cb); return killT(); },
       [&] { return Vector3Near(t->forward(), {1, 0, 0}); }, true, true},
      // Towards the camera's offset from the object (at the fixed height 1.6) taken as a point.
      {"DoLookAtCamera", [&](ACTION cb) { t->set_position({0, 1.6f, 10}); GameUtil::DoLookAtCamera(t, 1, cb); return killT(); },
       [&] { return Vector3Near(t->forward(), Vector3(0, -1.6f, -30).normalized(), 1e-3f); }, true, true},
      {"DoColor of a sprite renderer", [&](ACTION) { GameUtil::DoColor(sprite, red, 1, Ease::Linear, 1, LoopType::Restart);
         return [s = sprite] { GameUtil::KillTween(s); }; },
       [&] { return sprite->color() == red; }, false, true},
      {"DoMoveLocalY", [&](ACTION) { GameUtil::DoMoveLocalY(t, 3, 1, Ease::Linear, 1, LoopType::Restart); return killT(); },
       [&] { return t->localPosition().y == 3; }, false, true},
      {"DoMoveLocalX", [&](ACTION) { GameUtil::DoMoveLocalX(t, 3, 1, Ease::Linear, 1, LoopType::Restart); return killT(); },
       [&] { return t->position().x == 3; }, false, true},
      {"DoColor of renderers (id: the object)", [&](ACTION) { GameUtil::DoColor(withRenderer, red, 1);
         // Here the scene object itself is the id, so killing by the object stops the tween
         // although it is the material's colour that changes.
         return [o = withRenderer] { GameUtil::KillTween(o); }; },
       [&] { return withRenderer->GetComponent<platform::MeshRenderer>()->material()->GetColor("_Color") == red; }, false, true},
      {"DoLocalRotateZ (bound to nothing)", [&](ACTION) { GameUtil::DoLocalRotateZ(t, 90, 1); return killT(); },
       [&] { return std::fabs(t->localEulerAngles().z - 90) < 1e-3f; }, false, false},
  };
  // Each row runs twice, once to its end and once with a kill after the first frame.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Completion.
    fresh();
    int calls = 0;
    row.start(Count(calls));
    // Three frames are 0.75 s, short of the 1 s duration, so neither the end value nor the
    // callback may have come yet.
    Step(3);
    EXPECT_FALSE(row.atEnd());
    EXPECT_EQ(calls, 0);
    // Now at 1.25 s, one frame past the end. The extra frame would also show a callback that runs
    // a second time.
    Step(2);
    EXPECT_TRUE(row.atEnd());
    EXPECT_EQ(calls, row.takesCallback ? 1 : 0);
    // Kill after one frame.
    fresh();
    calls = 0;
    // The counter starts again at 0, and this time the returned kill function is kept.
    std::function<void()> kill = row.start(Count(calls));
    Step(1);
    kill();
    // In total six frames, 1.5 s, pass since the start. A tween that survived the kill has had
    // time to finish, so a missing end value means it was really stopped.
    Step(5);
    // The kill must leave the target where it was and not jump it to the end value; only the tween
    // bound to nothing arrives.
    EXPECT_EQ(row.atEnd(), !row.killStops);
    EXPECT_EQ(calls, row.killStops || !row.takesCallback ? 0 : 1);
  }
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Where the object is missing: a number tween of `duration` that completes like any other
// (a caller waiting for it is not left hanging), with none of the operation's callbacks.
TEST_F(GameUtilTweensTest, DoNothingTweenTiming) {
  // Has no canvas group, renderer or graphic, so the operations that search the object for one
  // find nothing.
  SceneObject* bare = SceneObject::Create("Bare");
  // A mesh asset is neither a scene object nor a component, so there is no transform to reach from
  // it.
  platform::Mesh* asset = platform::Asset::Adopt(std::make_unique<platform::Mesh>());
  // One counter for the whole table: a callback run by any of the rows would show in the single
  // check after the loop.
  int calls = 0;
  struct Row {
    const char* name;
    std::function<Tween()> start;
  };
  const std::vector<Row> rows = {
      {"DoSizeDelta without a rectangle", [&] { return GameUtil::DoSizeDelta(nullptr, {1, 1}, 1, Ease::Linear, Count(calls)); }},
      {"DoScale of an asset", [&] { return GameUtil::DoScale(asset, {2, 2, 2}, 1, Count(calls)); }},
      {"DoFadeCanvasGroup without a group", [&] { return GameUtil::DoFadeCanvasGroup(bare, 0, 1, Count(calls)); }},
      {"DoFloat without a renderer", [&] { return GameUtil::DoFloat(bare, "_Glow", 1, 1); }},
      {"DoColor of an empty object", [&] { return GameUtil::DoColor(bare, Color(1, 0, 0, 1), 1); }},
      {"DoFade of nothing", [&] { return GameUtil::DoFade(static_cast<platform::Object*>(nullptr), 0, 1); }},
      {"DoLocalRotateZ of an asset", [&] { return GameUtil::DoLocalRotateZ(asset, 90, 1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tween tw = row.start();
    EXPECT_TRUE(tw.IsActive());
    EXPECT_FLOAT_EQ(tw.Duration(), 1);
    // Still active at 0.75 s and ended by 1.25 s, the same timing the real tweens show in
    // FamilyTable.
    Step(3);
    EXPECT_TRUE(tw.IsActive());
    Step(2);
    EXPECT_FALSE(tw.IsActive());
  }
  EXPECT_EQ(calls, 0);
  // Without a slider the completion runs at once.
  Tween value = GameUtil::DOValue(nullptr, 1, 1, Count(calls));
  // Checked before any frame is stepped, which proves the callback ran inside the call itself. The
  // returned tween is nevertheless alive and runs its time.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(value.IsActive());
  // With one, on completion.
  platform::Slider* slider = MakeRect("Slider")->sceneObject().AddComponent<platform::Slider>();
  GameUtil::DOValue(slider, 0.75f, 1, Count(calls));
  Step(5);
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  // The count of 2 is one call from the missing slider and one from this slider. The first tween
  // also ended during these five frames, so the count shows too that its end did not run the
  // callback again.
  EXPECT_EQ(calls, 2);
}

// What a fade resolves to: each row builds a target with alpha 0.5, fades it to 1 with start
// value 0, and reads the alpha after one frame (the start value shows there when it was
// taken), then kills what the fade should be bound to.
TEST_F(GameUtilTweensTest, FadeResolutionTable) {
  // Either obj or mat is set, never both. The loop takes the material overload of DoFade when mat
  // is set and the object overload otherwise.
  struct Target {
    platform::Object* obj = nullptr;
    std::shared_ptr<Material> mat;
    std::function<float()> alpha;
    std::function<void()> kill;
  };
  struct Row {
    const char* what;
    std::function<Target()> build;
    // Whether the start value passed to DoFade is used. When false, the fade begins at the alpha
    // the target already has.
    bool takesStart;
    // Whether the row's kill function reaches the tween. When false, the fade still arrives at 1
    // after the kill.
    bool bound;
  };
  auto tinted = [](float a) { return Color(1, 1, 1, a); };
  const std::vector<Row> rows = {
      {"an image component", [&] {
         // Given the component itself, the fade ignores the start value; given the object that
         // carries the image, it takes it. The two rows differ in nothing else.
         Image* img = MakeRect("Img")->sceneObject().AddComponent<Image>();
         img->set_color(tinted(0.5f));
         return Target{img, nullptr, [img] { return img->color().a; }, [img] { GameUtil::KillTween(img); }};
       }, false, true},
      {"a sprite renderer component", [&] {
         auto* s = SceneObject::Create("S")->AddComponent<SpriteRenderer>();
         s->set_color(tinted(0.5f));
         return Target{s, nullptr, [s] { return s->color().a; }, [s] { GameUtil::KillTween(s); }};
       }, false, true},
      {"a canvas group component", [&] {
         auto* g = MakeRect("G")->sceneObject().AddComponent<CanvasGroup>();
         g->set_alpha(0.5f);
         return Target{g, nullptr, [g] { return g->alpha(); }, [g] { GameUtil::KillTween(g); }};
       }, true, true},
      {"a skeleton component", [&] {
         // The alpha lives in the skeleton's own colour, and the tween is not bound to the
         // component, so killing by the component has no effect.
         SkeletonAnimation* s = MakeSkeleton(SceneObject::Create("Sk"));
         s->skeleton().set_color(tinted(0.5f));
         return Target{s, nullptr, [s] { return s->skeleton().color().a; }, [s] { GameUtil::KillTween(s); }};
       }, true, false},
      {"a mesh renderer component (its material's _Color)", [&] {
         auto* r = SceneObject::Create("M")->AddComponent<platform::MeshRenderer>();
         r->set_sharedMaterial(MakeMaterial({"_Color"}));
         // The alpha is set on what material() returns, since that is the material the fade
         // changes and is bound to; the kill below names it for the same reason.
         r->material()->SetColor("_Color", tinted(0.5f));
         auto m = r->material();
         return Target{r, nullptr, [m] { return m->GetColor("_Color").a; }, [m] { GameUtil::KillTween(m); }};
       }, false, true},
      {"an object with a canvas group", [&] {
         auto* g = MakeRect("G")->sceneObject().AddComponent<CanvasGroup>();
         g->sceneObject().AddComponent<Image>();  // the group wins
         // Only the group is set to 0.5 and read back, so a fade that went to the image instead
         // would leave this alpha unchanged and fail the row.
         g->set_alpha(0.5f);
         return Target{&g->sceneObject(), nullptr, [g] { return g->alpha(); }, [g] { GameUtil::KillTween(g); }};
       }, true, true},
      {"an object with an image", [&] {
         Image* img = MakeRect("Img")->sceneObject().AddComponent<Image>();
         img->set_color(tinted(0.5f));
         return Target{&img->sceneObject(), nullptr, [img] { return img->color().a; }, [img] { GameUtil::KillTween(img); }};
       }, true, true},
      {"an object with a sprite renderer", [&] {
         auto* s = SceneObject::Create("S")->AddComponent<SpriteRenderer>();
         s->set_color(tinted(0.5f));
         return Target{&s->sceneObject(), nullptr, [s] { return s->color().a; }, [s] { GameUtil::KillTween(s); }};
       }, false, true},
      {"an object with a skeleton", [&] {
         SkeletonAnimation* s = MakeSkeleton(SceneObject::Create("Sk"));
         s->skeleton().set_color(tinted(0.5f));
         return Target{&s->sceneObject(), nullptr, [s] { return s->skeleton().color().a; }, [s] { GameUtil::KillTween(s); }};
       }, true, false},
      {"an object with only a rectangle (a group is added)", [&] {
         SceneObject* o = &MakeRect("R")->sceneObject();
         // The group does not exist until DoFade adds it, so it is looked up at each read and
         // again for the kill. If none was added, the read gives -1, which fails the comparison
         // instead of following a null pointer.
         return Target{o, nullptr, [o] { auto* g = o->GetComponent<CanvasGroup>(); return g ? g->alpha() : -1.0f; },
                       [o] { GameUtil::KillTween(o->GetComponent<CanvasGroup>()); }};
       }, true, true},
      {"an object with a skinned mesh in a child", [&] {
         // The renderer sits on the child while the fade is asked of the parent, so the row passes
         // only if the search goes down the hierarchy.
         SceneObject* o = SceneObject::Create("Body");
         SceneObject* child = SceneObject::Create("Mesh");
         child->SetParent(o);
         auto* r = child->AddComponent<platform::SkinnedMeshRenderer>();
         r->set_sharedMaterial(MakeMaterial({"_Color"}));
         auto m = r->material();
         m->SetColor("_Color", tinted(0.5f));
         return Target{o, nullptr, [m] { return m->GetColor("_Color").a; }, [m] { GameUtil::KillTween(m); }};
       }, false, true},
      {"a material with _Color", [&] {
         // With all three properties present, _Color is the one faded. The next two rows drop them
         // one by one and show the order: _TintColor comes before _Alpha. Only the _Color fade is
         // bound to the material and ignores the start value.
         auto m = MakeMaterial({"_Color", "_TintColor", "_Alpha"});
         m->SetColor("_Color", tinted(0.5f));
         return Target{nullptr, m, [m] { return m->GetColor("_Color").a; }, [m] { GameUtil::KillTween(m); }};
       }, false, true},
      {"a material with _TintColor", [&] {
         auto m = MakeMaterial({"_TintColor", "_Alpha"});
         m->SetColor("_TintColor", Color(0.2f, 0.3f, 0.4f, 0.5f));
         return Target{nullptr, m, [m] { return m->GetColor("_TintColor").a; }, [m] { GameUtil::KillTween(m); }};
       }, true, false},
      {"a material with _Alpha", [&] {
         auto m = MakeMaterial({"_Alpha"});
         m->SetFloat("_Alpha", 0.5f);
         return Target{nullptr, m, [m] { return m->GetFloat("_Alpha"); }, [m] { GameUtil::KillTween(m); }};
       }, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Target target = row.build();
    // Fades to 1 over 1 s with start value 0. Because 0 differs from the prepared 0.5, the first
    // frame tells whether it was taken.
    Tween tw = target.mat ? GameUtil::DoFade(target.mat, 1, 1, 0.0f) : GameUtil::DoFade(target.obj, 1, 1, 0.0f);
    ASSERT_TRUE(tw.IsActive());
    Step(1);
    // With f as the eased fraction of the first frame, a fade that took the start value reads f,
    // and one that kept its own alpha reads 0.5 + 0.5 f.
    const float start = row.takesStart ? 0.0f : 0.5f;
    EXPECT_NEAR(target.alpha(), start + (1 - start) * FirstFrame(), 1e-4);
    target.kill();
    Step(4);
    // After five frames in all, 1.25 s, an alpha of exactly 1 means that the kill did not reach
    // the tween.
    EXPECT_EQ(target.alpha() == 1.0f, !row.bound) << target.alpha();
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();

  // A material whose shader has none of the properties still gets the library's "_Color" fade.
  auto plain = MakeMaterial({"_Other"});
  Tween plainFade = GameUtil::DoFade(plain, 0.25f, 1, 0.0f);
  Step(5);
  // This is no do-nothing tween: it ends on time and also leaves the end value in _Color.
  EXPECT_FALSE(plainFade.IsActive());
  EXPECT_EQ(plain->GetColor("_Color").a, 0.25f);

  // The tint fade keeps the colour it read and writes only the alpha.
  auto tint = MakeMaterial({"_TintColor"});
  tint->SetColor("_TintColor", Color(0.2f, 0.3f, 0.4f, 0.5f));
  GameUtil::DoFade(tint, 0, 1);
  Step(5);
  // Called without a start value, so it begins at the alpha read from the material. Red, green and
  // blue come out exactly as set.
  EXPECT_EQ(tint->GetColor("_TintColor"), Color(0.2f, 0.3f, 0.4f, 0));

  // Nothing to fade: the error line names the object, or its type when it is neither an
  // object nor a component.
  SceneObject* bare = SceneObject::Create("Bare");
  Tween none = GameUtil::DoFade(bare, 0, 1);
  EXPECT_TRUE(none.IsActive());
  // The exact count relies on the table above having logged no error. The fade still returns a
  // live tween, so the log line is the only sign that nothing will be faded.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Graphic or Renderer or Material is required!!! Bare");
  GameUtil::DoFade(platform::Asset::Adopt(std::make_unique<platform::Mesh>()), 0, 1);
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[1], "Graphic or Renderer or Material is required!!! Mesh");
}

// From (0, 5, 0) to (10, 0, 0): already at their heights, 0.5 s (√125 / 25 is less), 3.125
// above the straight line halfway, exactly at the end at the end; the callback gets the
// velocity there, (v + g) / duration.
TEST_F(GameUtilTweensTest, ParabolaMove) {
  SceneObject* ball = SceneObject::Create("Ball");
  std::vector<Vector3> got;
  auto tw = GameUtil::DoParabolaMove(&ball->transform(), {0, 5, 0}, {10, 0, 0},
                                     platform::ACTION_VECTOR3([&](Vector3 v) { got.push_back(v); }));
  ASSERT_TRUE(tw);
  // √125 / 25 is about 0.45 s, so the lower limit of 0.5 s applies.
  EXPECT_FLOAT_EQ(tw->Duration(), 0.5f);
  Step(1);  // halfway
  EXPECT_TRUE(Vector3Near(ball->transform().position(), {5, 2.5f + 3.125f, 0}));
  Step(1);
  EXPECT_TRUE(Vector3Near(ball->transform().position(), {10, 0, 0}, 1e-5f));
  ASSERT_EQ(got.size(), 1u);
  // With s running from 0 to 1, the height is 5 - 5s + 12.5s(1 - s), which at s = 0.5 gives the
  // 2.5 + 3.125 above. Its slope at s = 1 is -5 - 12.5 = -17.5, and divided by 0.5 s that is -35.
  // Sideways it is 10 / 0.5 = 20.
  EXPECT_TRUE(Vector3Near(got[0], {20, -35, 0}));
  EXPECT_FALSE(tw->IsActive());

  // Points off their heights slide along the view diagonal first; long paths take longer.
  auto far = GameUtil::DoParabolaMove(ball, {0, 0, 0}, {40, 2, 0});
  ASSERT_TRUE(far);
  // Sliding along (1, 1, -1) brings the start to height 5 and the end to height 0: (0, 0, 0) moves
  // by 5 to (5, 5, -5), and (40, 2, 0) moves by -2 to (38, 0, 2). The distance between them is
  // √1163, about 34.1, which at 25 units per second takes about 1.36 s.
  EXPECT_NEAR(far->Duration(), Vector3::Distance({5, 5, -5}, {38, 0, 2}) / 25, 1e-4);

  // Neither a scene object nor a component: an error line, the callback with zero, nothing.
  got.clear();
  // The result is empty, so a caller must test it before using the tween. The callback has already
  // run by the time the call returns, as no frame is stepped here.
  EXPECT_FALSE(GameUtil::DoParabolaMove(platform::Asset::Adopt(std::make_unique<platform::Mesh>()), {0, 0, 0}, {1, 0, 0},
                                        platform::ACTION_VECTOR3([&](Vector3 v) { got.push_back(v); })));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(Vector3Near(got[0], Vector3::zero()));
  EXPECT_EQ(console.Messages(LogType::Error).back(), "parameter obj should be SceneObject or Component only!!!");
}

// A recyclable tween's storage goes to the next tween once it ends; the old handle reads
// dead and its controls do not reach the new tween.
TEST_F(GameUtilTweensTest, HandlesToRecycledTweensAreDeadAfterCompletion) {
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B");
  // Both tweens last 0.5 s, the arc because its path is short enough for the lower limit, so three
  // frames end them both.
  Tween jump = GameUtil::DoJump(&a->transform(), {1, 0, 0}, 1, 1, 0.5f);
  auto arc = GameUtil::DoParabolaMove(a, {0, 5, 0}, {1, 0, 0});
  Step(3);
  EXPECT_FALSE(jump.IsActive());
  EXPECT_FALSE(arc->IsActive());
  // Started only after the first pair has ended, when their storage is free to be taken over.
  Tween next = GameUtil::DoJump(&b->transform(), {0, 0, 9}, 1, 1, 1);
  auto nextArc = GameUtil::DoParabolaMove(b, {0, 5, 0}, {9, 0, 0});
  // Called on handles whose tweens are gone, these must do nothing. If a handle went by its
  // storage alone, they would stop or finish the jump and the arc of b.
  jump.Kill();
  arc->Kill();
  jump.Complete();
  EXPECT_TRUE(next.IsActive());
  EXPECT_TRUE(nextArc->IsActive());
  EXPECT_FALSE(jump.IsActive());
}

// The blocks run one after another in the same scene, and the first two share the child: the yoyo
// starts from the local height of 3 that the move before it left behind.
TEST_F(GameUtilTweensTest, KeptQuirks) {
  // DoMoveLocalX moves the world x; DoMoveLocalY the local y.
  SceneObject* parent = SceneObject::Create("Parent");
  // With the parent away from the origin, local and world coordinates differ, so the checks can
  // tell which one was moved. A local x of 3 would read as 13 in the world.
  parent->transform().set_position({10, 10, 0});
  SceneObject* child = SceneObject::Create("Child");
  child->SetParent(parent);
  GameUtil::DoMoveLocalX(&child->transform(), 3, 1, Ease::Linear, 1, LoopType::Restart);
  Step(5);
  EXPECT_FLOAT_EQ(child->transform().position().x, 3);
  GameUtil::DoMoveLocalY(&child->transform(), 3, 1, Ease::Linear, 1, LoopType::Restart);
  Step(5);
  EXPECT_FLOAT_EQ(child->transform().localPosition().y, 3);
  // The local 3 on top of the parent's 10.
  EXPECT_FLOAT_EQ(child->transform().position().y, 13);

  // Loops and ease: a yoyo of two loops comes back.
  GameUtil::DoMoveLocalY(&child->transform(), 5, 1, Ease::Linear, 2, LoopType::Yoyo);
  // At 1.5 s the second loop is half done, on its way back from 5 to 3, hence 4. Three more frames
  // pass the end at 2 s and leave it at 3.
  Step(6);
  EXPECT_NEAR(child->transform().localPosition().y, 4, 1e-4);
  Step(3);
  EXPECT_NEAR(child->transform().localPosition().y, 3, 1e-4);

  // The ones that kill first: a fade of the sprite stops (its callback never runs).
  auto* sprite = SceneObject::Create("S")->AddComponent<SpriteRenderer>();
  int calls = 0;
  GameUtil::DoSpriteRendererFade(sprite, 0, 1, Count(calls));
  // Starts while the fade to 0 is still running. The final alpha of exactly 1 shows that the fade
  // no longer writes to the sprite.
  GameUtil::DoColor(sprite, Color(0, 1, 0, 1), 1, Ease::Linear, 1, LoopType::Restart);
  Step(5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(sprite->color(), Color(0, 1, 0, 1));
  // Nothing is checked afterwards; the call only has to return when there is no sprite.
  GameUtil::DoColor(static_cast<SpriteRenderer*>(nullptr), Color(0, 1, 0, 1), 1, Ease::Linear, 1, LoopType::Restart);

  // DoSizeDelta takes its ease.
  RectTransform* rt = MakeRect("R");
  // MakeRect already made it 100 wide, which is the target, so the tween would otherwise have no
  // width to cover.
  rt->set_sizeDelta({0, 0});
  GameUtil::DoSizeDelta(rt, {100, 0}, 1, Ease::InQuad);
  Step(1);
  // InQuad squares the fraction: 0.25 becomes 0.0625, so the width is 6.25 after one frame, where
  // a linear ease would give 25.
  EXPECT_NEAR(rt->sizeDelta().x, 100 * platform::EaseValue(Ease::InQuad, 0.25f), 1e-3);

  // A canvas group missing: the callback never runs, the tween still completes on time.
  calls = 0;
  Tween tw = GameUtil::DoFadeCanvasGroup(SceneObject::Create("NoGroup"), 0, 1, Count(calls));
  Step(5);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(calls, 0);

  // A skeleton and renderers: only the skeleton's colour, which KillTween leaves alone.
  SceneObject* hero = SceneObject::Create("Hero");
  SkeletonAnimation* skeleton = MakeSkeleton(hero);
  auto* body = hero->AddComponent<platform::MeshRenderer>();
  body->set_sharedMaterial(MakeMaterial({"_Color"}));
  body->material()->SetColor("_Color", Color(1, 1, 1, 1));
  // Switched off first, so that finding it enabled at the end can only come from the tween.
  skeleton->set_enabled(false);
  GameUtil::DoColor(hero, Color(1, 0, 0, 1), 1);
  Step(1);
  // Killing by the object stops the colour tween of plain renderers, but with a skeleton present
  // it does not: the colour still arrives in full, and the body's material stays white.
  GameUtil::KillTween(hero);
  Step(4);
  EXPECT_EQ(skeleton->skeleton().color(), Color(1, 0, 0, 1));
  EXPECT_TRUE(skeleton->enabled());  // each step turns it on
  EXPECT_EQ(body->material()->GetColor("_Color"), Color(1, 1, 1, 1));

  // The z turn runs through the plain numbers: 350 to 10 passes 180.
  SceneObject* wheel = SceneObject::Create("Wheel");
  wheel->transform().set_localEulerAngles({0, 0, 350});
  GameUtil::DoLocalRotateZ(wheel, 10, 1);
  bool passedMiddle = false;
  for (int i = 0; i < 5; ++i) {
    Step(1);
    const float z = wheel->transform().localEulerAngles().z;
    // Turning the short way, through 360, would read only values above 350 or below 10, outside
    // this window. Through the plain numbers a linear ease would read 265, 180 and 95 on the first
    // three frames; the wide window leaves room for other eases.
    if (z > 100 && z < 300) passedMiddle = true;
  }
  EXPECT_TRUE(passedMiddle);
  EXPECT_NEAR(wheel->transform().localEulerAngles().z, 10, 1e-3);

  // A start delay.
  SceneObject* box = SceneObject::Create("Box");
  // The last argument is the delay of 1 s. Four frames use it up with the scale still untouched,
  // and the tween then needs 0.5 s, so three more frames carry it past its end.
  GameUtil::DoScale(box, {3, 3, 3}, 0.5f, nullptr, 1);
  Step(4);
  EXPECT_EQ(box->transform().localScale(), Vector3::one());
  Step(3);
  EXPECT_EQ(box->transform().localScale(), Vector3(3, 3, 3));
}

// A script starts tweens through the binding: an anchored move with a callback over stepped
// frames, the class overloads of DoColor and DoFade, eases as numbers, kills, and the refused
// arguments.
TEST_F(GameUtilTweensTest, ScriptsStartTweens) {
  RectTransform* rt = MakeRect("Panel");
  auto* sprite = SceneObject::Create("S")->AddComponent<SpriteRenderer>();
  auto mat = MakeMaterial({"_Color"});
  SceneObject* withRenderer = SceneObject::Create("M");
  withRenderer->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(MakeMaterial({"_Color"}));
  // The callbacks given to the tweens are functions of this environment, so it has to stay alive
  // while the frames are stepped.
  platform::LuaEnv env;
  // Has to come before the script runs, which looks up CorvinaGame.GameUtil on its first line.
  GameUtil::Bind(env);
  env.SetGlobal("rt", rt);
  env.SetGlobal("sprite", sprite);
  env.SetGlobal("mat", mat);
  env.SetGlobal("go", withRenderer);
  // Names declared without local become globals, which is how the C++ side reads done and killed
  // and how the second script finds anchored again; G is local and has to be fetched anew there.
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    done = 0
    anchored = G.DoAnchorPos(rt, Vector2(30, 40), 1, function() done = done + 1 end, Ease.InQuad)
    G.DoColor(sprite, Color(0, 1, 0, 1), 1, Ease.Linear, 1, LoopType.Restart)
    matTween = G.DoColor(mat, Color(1, 0, 0, 1), 1)
    G.DoColor(go, Color(0, 0, 1, 1), 1)
    killed = 0
    G.DoLocalMoveY(go.transform, 5, 1, function() killed = killed + 1 end)
    G.KillTween(go.transform)
    G.DoFade(mat, 0, 1)
  )")) << "script failed";
  Step(1);
  // 0.0625 of 30, so 1.875: the ease given as the last script argument arrived as InQuad.
  EXPECT_NEAR(rt->anchoredPosition().x, 30 * platform::EaseValue(Ease::InQuad, 0.25f), 1e-3);
  Step(4);
  EXPECT_EQ(rt->anchoredPosition(), Vector2(30, 40));
  EXPECT_EQ(*env.GetGlobal<double>("done"), 1);
  // The move was killed within the script, before any frame ran, so its callback must not run
  // either.
  EXPECT_EQ(*env.GetGlobal<double>("killed"), 0);
  EXPECT_EQ(sprite->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(withRenderer->GetComponent<platform::MeshRenderer>()->material()->GetColor("_Color"), Color(0, 0, 1, 1));
  // Two tweens were started on this material, a colour with alpha 1 and then a fade to 0. The
  // alpha ends at the value of the one started later.
  EXPECT_EQ(mat->GetColor("_Color").a, 0);

  // The handle is the library's: its settings chain and its state reads.
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    endedActive = anchored:IsActive()
    fade = G.DoFade(nil, 1, 1)
    fadeActive = fade:IsActive()
    local got
    arc = G.DoParabolaMove(mat, Vector3(0, 0, 0), Vector3(1, 0, 0), function(v) got = v end)
    arcIsNil = arc == nil
    gotZero = got ~= nil and got.x == 0 and got.y == 0 and got.z == 0
    text = G.DoFade('text', 1, 1)
    textActive = text:IsActive()
    ok, err = pcall(G.DoLocalMoveY, nil, 1, 1)
  )")) << "script failed";
  // The tween ended in the frames stepped above, and its handle can still be asked from a script.
  // Comparing the optional with a value also fails when the global was never set.
  EXPECT_EQ(env.GetGlobal<bool>("endedActive"), false);
  EXPECT_EQ(env.GetGlobal<bool>("fadeActive"), true);
  // The material is neither a scene object nor a component, so the script gets nil where C++ gets
  // an empty optional, and its function has received the zero vector before the call returns.
  EXPECT_EQ(env.GetGlobal<bool>("arcIsNil"), true);
  EXPECT_EQ(env.GetGlobal<bool>("gotZero"), true);
  EXPECT_EQ(env.GetGlobal<bool>("textActive"), true);
  // Unlike DoFade, which accepts nil and even a string and returns a live tween, a move without a
  // transform raises a script error, which pcall catches here.
  EXPECT_EQ(env.GetGlobal<bool>("ok"), false);
  EXPECT_NE(env.GetGlobal<std::string>("err")->find("bad argument"), std::string::npos) << *env.GetGlobal<std::string>("err");
  const auto errors = Errors();
  // Guards the indexing from the end. The check leaves room for earlier lines, and the last two
  // are the parabola's and then the string fade's, in the order the script made the calls.
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(errors[errors.size() - 2], "parameter obj should be SceneObject or Component only!!!");
  EXPECT_EQ(errors.back(), "Graphic or Renderer or Material is required!!! string");
}

}  // namespace
}  // namespace fv::test
