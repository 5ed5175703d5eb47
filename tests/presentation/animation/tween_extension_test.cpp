// The ready-made tweens on the virtual clock: the grey and normal looks (tweened and
// instant, on an image, an object's descendant image and a skeleton graphic), the missing
// graphic lines, `DoMove` replacing a move, `FadeIn` coming back, and the camera shake.

#include "presentation/animation/tween_extension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/scenes/game_util.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/ui_graphics.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/math_expect.h"

namespace fv::test {
namespace {

using platform::Color;
using platform::Image;
using platform::LogType;
using platform::SceneObject;
using platform::Vector3;
using ZOvarov::TweenExtension;

// Runs the tween helpers on a clock that the tests advance by hand, a quarter second per frame,
// and compares colours, scales, positions and callback counts at chosen moments. A test starts a
// helper, steps to a point before its end where that matters, then past the end. Running tweens
// and the world camera are shared beyond one test body, so the fixture clears both before the base
// teardown.
constexpr float kGrey = 126.0f / 255.0f;

class TweenExtensionTest : public EngineFixture {
 protected:
  static SceneObject* Ui(const std::string& name, SceneObject* parent = nullptr) {
    SceneObject* go = SceneObject::Create(name);
    platform::RectTransform::Of(*go);
    if (parent) go->SetParent(parent);
    return go;
  }
  // One value covers red, green and blue because both looks end on an even tone, 126/255 or 1.
  // Alpha has to come out as 1.
  static void ExpectColor(const Color& c, float rgb) {
    EXPECT_NEAR(c.r, rgb, 1e-4f);
    EXPECT_NEAR(c.g, rgb, 1e-4f);
    EXPECT_NEAR(c.b, rgb, 1e-4f);
    EXPECT_NEAR(c.a, 1.0f, 1e-4f);
  }
  static void ExpectScale(const platform::Transform& t, float s) {
    EXPECT_NEAR(t.localScale().x, s, 1e-4f);
    EXPECT_NEAR(t.localScale().y, s, 1e-4f);
    EXPECT_NEAR(t.localScale().z, s, 1e-4f);
  }
  // Callbacks here capture test locals by reference, so a tween that is still running must not
  // survive into a later step.
  void TearDown() override {
    platform::Tweens::KillAll();
    CorvinaGame::GameUtil::set_WorldCamera(nullptr);
    EngineFixture::TearDown();
  }
  platform::ConsoleCapture console;
};

TEST_F(TweenExtensionTest, TheLooksTweenOrSetColourAndScale) {
  struct Row {
    const char* label;
    bool grey;
    bool instant;
    int frames;      // 0.25 s each, before looking
    float rgb;       // expected colour channel
    float scale;     // expected, given scale 2
  };
  // Frame counts round a tween up to whole quarter seconds: 0.35 s ends inside the second frame,
  // 0.25 s exactly on the first. Grey takes 0.8 of the given scale, so 2 becomes 1.6.
  const std::vector<Row> rows = {
      {"grey at once", true, true, 0, kGrey, 1.6f},
      {"grey after 0.35 s", true, false, 2, kGrey, 1.6f},
      {"normal at once", false, true, 0, 1.0f, 2.0f},
      {"normal after 0.25 s", false, false, 1, 1.0f, 2.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SceneObject* go = Ui("screen");
    auto* image = go->AddComponent<Image>();
    image->set_color(Color(0.5f, 0.2f, 0.1f, 1));
    const Vector3 given(2, 2, 2);
    if (row.grey) {
      TweenExtension::ScreenPlayGrey(image, given, row.instant);
    } else {
      TweenExtension::ScreenPlayNormal(image, given, row.instant);
    }
    if (!row.instant) {
      EXPECT_NEAR(image->color().r, 0.5f, 1e-4f) << "tweened, not set";
      // For the normal look this is Step(0), so the next check sees the starting colour; for grey
      // it is 0.25 s of 0.35 s. Green is compared because it has about 0.29 to travel to grey,
      // where red has less than 0.01.
      Step(row.frames - 1);
      EXPECT_GT(std::abs(image->color().g - row.rgb), 1e-3f) << "still under way a frame before its end";
    }
    // Instant rows take no frame at all, so their values must be in place when the call returns.
    Step(row.frames == 0 ? 0 : 1);
    ExpectColor(image->color(), row.rgb);
    ExpectScale(go->transform(), row.scale);
  }
}

TEST_F(TweenExtensionTest, ObjectFormsFindTheirGraphicOnTheObjectOrBelowIt) {
  // An image on a descendant: its colour changes, the object's own scale does.
  SceneObject* button = Ui("button");
  SceneObject* icon = Ui("icon", button);
  auto* image = icon->AddComponent<Image>();
  TweenExtension::ScreenPlayGreySceneObject(button, Vector3(1, 1, 1), false);
  Step(2);
  ExpectColor(image->color(), kGrey);
  ExpectScale(button->transform(), 0.8f);
  // localScale leaves out the parent's scale, so 1 here shows that the shrink was applied to the
  // button and not repeated on the icon.
  ExpectScale(icon->transform(), 1.0f);
  TweenExtension::ScreenPlayNormalSceneObject(button, Vector3(1, 1, 1), true);
  ExpectColor(image->color(), 1.0f);

  SceneObject* hero = Ui("hero");
  auto* skeleton = Ui("body", hero)->AddComponent<platform::SkeletonGraphic>();
  TweenExtension::ScreenPlayGreySpine(hero, Vector3(1, 1, 1), true);
  ExpectColor(skeleton->color(), kGrey);
  ExpectScale(hero->transform(), 0.8f);
  TweenExtension::ScreenPlayNormalSpine(hero, Vector3(1, 1, 1), false);
  Step(1);
  ExpectColor(skeleton->color(), 1.0f);

  // Names are data: format characters come out as they are.
  SceneObject* bare = Ui("{0}%d plate");
  // Clearing first lets the comparison below demand exactly these two lines, in call order.
  console.Clear();
  TweenExtension::ScreenPlayGreySceneObject(bare, Vector3(1, 1, 1), true);
  TweenExtension::ScreenPlayGreySpine(bare, Vector3(1, 1, 1), true);
  EXPECT_EQ(console.Messages(LogType::Error),
            (std::vector<std::string>{"{0}%d plate身上找不到Image组件",
                                      "{0}%d plate身上找不到SkeletonGraphic组件"}));
  // Had the grey look gone ahead, this would read 0.8; without a graphic the object is left
  // untouched.
  ExpectScale(bare->transform(), 1.0f);
  // Null targets only have to return; no check follows.
  TweenExtension::ScreenPlayGreySceneObject(nullptr, Vector3(1, 1, 1), true);
  TweenExtension::ScreenPlayGrey(nullptr, Vector3(1, 1, 1), true);
}

TEST_F(TweenExtensionTest, DoMoveReplacesARunningMoveAndItsCallback) {
  SceneObject* cart = SceneObject::Create("cart");
  int first = 0;
  int second = 0;
  TweenExtension::DoMove(&cart->transform(), Vector3(15, 0, 0), [&] { ++first; });
  Step(8);  // 2 s
  // The reached x is reused in the second target, so that move runs purely along z, which the
  // forward check relies on.
  const float x = cart->transform().position().x;
  EXPECT_NEAR(x, 2.0f, 0.01f) << "linear, 1 unit a second";
  TweenExtension::DoMove(&cart->transform(), Vector3(x, 0, 15), [&] { ++second; });
  // 15 units at 1 unit a second take 60 frames, plus one to spare. With the 8 before, 17.25 s have
  // passed, long enough for the first move to have called back had it lived.
  Step(4 * 15 + 1);
  EXPECT_EQ(first, 0) << "the killed move never calls back";
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(Vector3Near(cart->transform().position(), Vector3(x, 0, 15), 1e-3f));
  // It looked along its path (the world z axis).
  EXPECT_TRUE(Vector3Near(cart->transform().forward(), Vector3(0, 0, 1), 1e-3f));
}

// The steps add up to 4, 16 and 20 frames. The slide is relative to where the object stood: x goes
// from 10 to 310 and back while y stays at 5.
TEST_F(TweenExtensionTest, FadeInSlidesOutAndBackInFiveSeconds) {
  SceneObject* notice = SceneObject::Create("notice");
  notice->transform().set_position(Vector3(10, 5, 0));
  TweenExtension::FadeIn(notice);
  Step(4);  // 1 s
  EXPECT_TRUE(Vector3Near(notice->transform().position(), Vector3(310, 5, 0), 1e-3f));
  Step(12);  // 4 s: still out
  EXPECT_NEAR(notice->transform().position().x, 310.0f, 1e-3f);
  Step(4);  // 5 s
  EXPECT_TRUE(Vector3Near(notice->transform().position(), Vector3(10, 5, 0), 1e-3f));
}

TEST_F(TweenExtensionTest, TheCameraShakeEndsWhereItStartedAndCallsBack) {
  SceneObject* eye = SceneObject::Create("eye");
  auto* camera = eye->AddComponent<platform::Camera>();
  eye->transform().set_position(Vector3(0, 10, -5));
  // DoShakeCamera is given no camera, so the world camera has to be set before the call.
  CorvinaGame::GameUtil::set_WorldCamera(camera);
  int done = 0;
  TweenExtension::DoShakeCamera(1.0f, 2.0f, 10, 90.0f, true, [&] { ++done; });
  Step(2);
  // Checked at 0.5 s, because a shake that never moved the camera would also pass the final
  // position check at 1.25 s.
  EXPECT_GT(platform::Vector3::Distance(eye->transform().position(), Vector3(0, 10, -5)), 1e-4f);
  Step(3);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(Vector3Near(eye->transform().position(), Vector3(0, 10, -5), 1e-4f));
}

}  // namespace
}  // namespace fv::test
