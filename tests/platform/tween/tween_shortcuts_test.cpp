// Shortcut tweens of engine types: paths, jumps, shakes, look-at, move-by and the interface
// values, stepped on the virtual clock.

#include "platform/tween/tween_shortcuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"
#include "tests/support/math_expect.h"

namespace fv::platform {
namespace {

using fv::test::Vector3Near;

class ShortcutTest : public ::testing::Test {
 protected:
  ShortcutTest() : object(SceneObject::Create("mover")), t(&object->transform()) { Console::SetEcho(false); }
  void Frames(int n, double seconds = 0.25) {
    for (int i = 0; i < n; ++i) runtime.Step(seconds);
  }
  ConsoleCapture console;
  Runtime runtime;
  SceneObject* object;
  Transform* t;
};

// Samples the whole path in 256 equal steps and derives three things from the samples: how close
// the path comes to the middle point, when the waypoint callback fires, and how even the speed is.
// The tween ends within the loop, so the second resolution starts with no earlier path still
// writing the position.
TEST_F(ShortcutTest, ACurvedPathMeetsItsMiddlePointAtConstantSpeedAndCountsWaypoints) {
  const Vector3 middle(1, 2.8f, 0), end(2, 4, 0);
  // The resolution is the table's samples per segment: more of them, a more even speed.
  for (const auto& [resolution, evenness] : {std::pair{10, 1.15f}, std::pair{40, 1.03f}}) {
    SCOPED_TRACE(resolution);
    t->set_position(Vector3::zero());
    std::vector<int> reached;
    PathOptions o;
    o.type = PathType::CatmullRom;
    o.resolution = resolution;
    // The callback captures this counter by reference, so the loop below must advance this very
    // variable for the waypoint to be matched with a step.
    int step = 0, stepAtWaypoint = -1, nearestStep = -1;
    TweenPath(t, {middle, end}, 1.0f, o).SetEase(Ease::Linear).OnWaypointChange([&](int i) {
      reached.push_back(i);
      // Index 0 is the middle point and index 1 the end; the starting position gets no index.
      if (i == 0) stepAtWaypoint = step;
    });
    float nearest = 1e9f;
    std::vector<float> steps;
    Vector3 last = t->position();
    for (step = 0; step < 256; ++step) {
      runtime.Step(1.0 / 256);
      const Vector3 p = t->position();
      if (Vector3::Distance(p, middle) < nearest) {
        nearest = Vector3::Distance(p, middle);
        nearestStep = step;
      }
      steps.push_back(Vector3::Distance(p, last));
      last = p;
    }
    // The two chords add up to about 4.5 units, so one of the 256 steps covers roughly 0.018 and a
    // sample should fall within about 0.009 of a point on the curve.
    EXPECT_LT(nearest, 0.012f);  // within half a step of the middle point
    // The crossing lies between two samples and either of them may be the nearer one, hence the
    // tolerance of one step.
    EXPECT_LE(std::abs(stepAtWaypoint - nearestStep), 1);
    EXPECT_EQ(t->position(), end);  // the last step writes the end exactly
    EXPECT_EQ(reached, (std::vector<int>{0, 1}));
    const auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
    // The longest step over the shortest measures the evenness: 1.15 allows 15 percent of
    // variation with 10 samples per segment, 1.03 only 3 percent with 40.
    EXPECT_LT(*hi / *lo, evenness);
  }
}

// Straight paths are used for the turning checks because their direction is the same at each
// point, so the default ease cannot change the expected result. The checks are made at half time,
// while the object is still under way.
TEST_F(ShortcutTest, PathsTurnAlongTheWayWithLocksAndCloseOnTheStart) {
  PathOptions o;
  o.lookAhead = 0.01f;
  TweenPath(t, {Vector3(10, 0, 0)}, 1.0f, o);
  Frames(2);
  EXPECT_TRUE(Vector3Near(t->forward(), Vector3(1, 0, 0), 1e-3f));

  // Climbing towards +x: without a lock the object pitches; locking X keeps it level.
  SceneObject* climber = SceneObject::Create("climber");
  // The options object is reused, so the look-ahead set above still applies. The direction to (10,
  // 10, 0) rises at 45 degrees; with X locked only the heading is left, which is plain +x.
  o.lockRotation = AxisConstraint::X;
  TweenPath(&climber->transform(), {Vector3(10, 10, 0)}, 1.0f, o);
  Frames(2);
  EXPECT_TRUE(Vector3Near(climber->transform().forward(), Vector3(1, 0, 0), 1e-3f));

  SceneObject* looper = SceneObject::Create("looper");
  looper->transform().set_position({1, 1, 1});
  PathOptions closed;
  // Closing adds a last segment from (3, 3, 1) back to (1, 1, 1), so the object must finish where
  // it began although that point is not in the list.
  closed.closed = true;
  int reached = 0;
  TweenPath(&looper->transform(), {Vector3(3, 1, 1), Vector3(3, 3, 1)}, 1.0f, closed).OnWaypointChange([&](int) {
    ++reached;
  });
  Frames(4);
  EXPECT_EQ(looper->transform().position(), Vector3(1, 1, 1));
  EXPECT_EQ(reached, 2);  // the start is no waypoint

  // A local path, and a path without waypoints completing at once.
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().set_position({100, 0, 0});
  SceneObject* child = SceneObject::Create("child");
  child->SetParent(parent);
  // The parent stands at x = 100, so a path wrongly run in world space would show up as a large
  // local offset.
  child->transform().set_localPosition({0, 0, 0});
  TweenLocalPath(&child->transform(), {Vector3(0, 5, 0)}, 0.5f).SetEase(Ease::Linear);
  bool completed = false;
  // With no points the 5 s duration is ignored: one frame of 0.25 s is enough for OnComplete.
  TweenPath(t, {}, 5.0f).OnComplete([&] { completed = true; });
  Frames(1);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(Vector3Near(child->transform().localPosition(), Vector3(0, 2.5f, 0)));
}

// Two jumps share one second, so each lasts 0.5 s: the frames at 0.25 and 0.75 s catch the peaks
// at height 3, those at 0.5 and 1 s the landings. Without a SetEase call x still advances by an
// equal 1 per frame.
TEST_F(ShortcutTest, AJumpArcsUpAndLandsOnTheEnd) {
  TweenJump(t, Vector3(4, 0, 0), 3.0f, 2, 1.0f);
  const std::vector<Vector3> expected = {{1, 3, 0}, {2, 0, 0}, {3, 3, 0}, {4, 0, 0}};
  for (const Vector3& e : expected) {
    Frames(1);
    EXPECT_TRUE(Vector3Near(t->position(), e));
  }
}

// Runs the same shake three times from the same position, changing only the seed. Each run lasts
// 16 steps of 1/16 s, the full second, so the shake is over before the next run resets the
// position.
TEST_F(ShortcutTest, AShakeIsRepeatableStaysInItsStrengthAndEndsAtTheStart) {
  auto run = [this](int seed) {
    // The seed must be set before the tween is made and stepped, or the random state left by the
    // previous run would make equal seeds give different paths.
    Random::InitState(seed);
    t->set_position({5, 5, 5});
    TweenShakePosition(t, 1.0f, Vector3(1, 2, 0), 10.0f, 90.0f, true);
    std::vector<Vector3> path;
    for (int i = 0; i < 16; ++i) {
      runtime.Step(0.0625);
      path.push_back(t->position());
    }
    return path;
  };
  const std::vector<Vector3> a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.back(), Vector3(5, 5, 5));
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Vector3 d = a[i] - Vector3(5, 5, 5);
    // Sample i is taken at (i + 1) / 16 s, so a linear fade would be 1 - (i + 1) / 16; this bound
    // lies 0.1625 above it. It falls from 1.1 at the first sample to 0.1625 at the last.
    const float fade = 1.1f - static_cast<float>(i) / 16.0f;
    EXPECT_LE(std::abs(d.x), 1.0f * fade + 1e-4f);
    EXPECT_LE(std::abs(d.y), 2.0f * fade + 1e-4f);
    // The z strength is 0, so the axis has to stay exactly still, not merely close.
    EXPECT_EQ(d.z, 0.0f);
  }
  // A shake that never moved would pass the bounds above; this sample at a quarter of the time
  // rules that out.
  EXPECT_GT(Vector3::Distance(a[3], Vector3(5, 5, 5)), 0.1f);
}

TEST_F(ShortcutTest, LookAtTurnsTowardsThePointWithAnAxisDropped) {
  TweenLookAt(t, Vector3(10, 0, 0), 0.5f);
  Frames(2);
  EXPECT_TRUE(Vector3Near(t->forward(), Vector3(1, 0, 0), 1e-4f));
  SceneObject* level = SceneObject::Create("level");
  // The point is as far up as it is to the side. Dropping Y removes the height, so the object
  // turns to +x without pitching up.
  TweenLookAt(&level->transform(), Vector3(10, 10, 0), 0.5f, AxisConstraint::Y);
  Frames(2);
  EXPECT_TRUE(Vector3Near(level->transform().forward(), Vector3(1, 0, 0), 1e-4f));
}

// Holds only if each tween adds its own increment to the current position instead of writing an
// absolute one. After one frame the position is (1, 1, 0); the outside change makes it (1, 1, 7),
// the next frame gives (2, 2, 7) and ends the y move, and x goes on to 4.
TEST_F(ShortcutTest, MoveByCombinesWithOtherMovesOfTheSameObject) {
  TweenMoveBy(t, Vector3(4, 0, 0), 1.0f).SetEase(Ease::Linear);
  TweenMoveBy(t, Vector3(0, 2, 0), 0.5f).SetEase(Ease::Linear);
  Frames(1);
  t->set_position(t->position() + Vector3(0, 0, 7));  // moved by other code meanwhile
  Frames(3);
  EXPECT_TRUE(Vector3Near(t->position(), Vector3(4, 2, 7)));
}

// Starts nine tweens at once, several on the same object, to show that each writes only its own
// value: world x and local y, for instance, share one transform.
TEST_F(ShortcutTest, TransformAndInterfaceValuesReachTheirEnds) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().set_position({10, 0, 0});
  object->SetParent(parent);
  t->set_localPosition({0, 0, 0});
  SceneObject* ui = SceneObject::Create("ui");
  RectTransform& rect = RectTransform::Of(*ui);
  Image* image = ui->AddComponent<Image>();
  CanvasGroup* group = ui->AddComponent<CanvasGroup>();
  Slider* slider = SceneObject::Create("slider")->AddComponent<Slider>();
  image->set_fillAmount(0.0f);
  rect.set_sizeDelta({0, 0});
  // The object begins at world x 10, so reaching world 3 means local x -7; a tween that wrote the
  // local value would end at world 13.
  TweenMoveX(t, 3.0f, 0.5f);  // world x, under a moved parent
  TweenLocalMoveY(t, 2.0f, 0.5f);
  TweenScale(t, 2.0f, 0.5f);
  TweenAnchorPos(&rect, Vector2(5, 6), 0.5f);
  TweenSizeDelta(&rect, Vector2(30, 40), 0.5f).SetEase(Ease::InQuad);
  TweenFade(static_cast<Graphic*>(image), 0.25f, 0.5f);
  TweenFade(group, 0.5f, 0.5f);
  TweenFillAmount(image, 0.75f, 0.5f);
  TweenValue(slider, 0.5f, 0.5f);
  Frames(1);
  // A quarter of 30 is 7.5, below the limit of 15. The default out-quad would already be at 22.5
  // and fail.
  EXPECT_LT(rect.sizeDelta().x, 30 * 0.5f);  // in-quad: a quarter of the way at half time
  Frames(1);
  EXPECT_FLOAT_EQ(t->position().x, 3.0f);
  EXPECT_FLOAT_EQ(t->localPosition().y, 2.0f);
  EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
  EXPECT_NEAR(rect.anchoredPosition().x, 5.0f, 1e-4);
  EXPECT_NEAR(rect.anchoredPosition().y, 6.0f, 1e-4);
  EXPECT_EQ(rect.sizeDelta(), Vector2(30, 40));
  EXPECT_FLOAT_EQ(image->color().a, 0.25f);
  EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.75f);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);

  TweenJumpAnchorPos(&rect, Vector2(0, 0), 10.0f, 1, 1.0f);
  Frames(2);
  // The anchor starts at (5, 6): at half time the straight way down to 0 has reached y 3, and the
  // single jump is at its peak of 10 above that.
  EXPECT_NEAR(rect.anchoredPosition().y, 3.0f + 10.0f, 1e-4);
  Frames(2);
  EXPECT_NEAR(rect.anchoredPosition().x, 0.0f, 1e-4);
  EXPECT_NEAR(rect.anchoredPosition().y, 0.0f, 1e-4);
}

TEST_F(ShortcutTest, AMissingObjectGivesAnInactiveHandleAndKillByTargetStopsShortcuts) {
  // SetEase is chained on purpose: setters have to accept the inactive handle, and the whole chain
  // may log one error only.
  Tweener none = TweenMove(nullptr, Vector3::one(), 1.0f).SetEase(Ease::Linear);
  EXPECT_FALSE(none.IsActive());
  EXPECT_EQ(console.Messages(LogType::Error).size(), 1u);
  TweenMove(t, Vector3(1, 0, 0), 1.0f);
  TweenScale(t, 3.0f, 1.0f);
  // Neither tween was given a target by hand, so the count of 2 shows that the shortcuts bind
  // themselves to the transform.
  EXPECT_EQ(Tweens::Kill(t), 2);
}

// The render types' shortcuts: each row starts one tween to half way, then reads the value
// it drives at half time (linear) and at the end; the values it must not touch stay.
TEST_F(ShortcutTest, RenderTypeShortcutsDriveTheirValuesAndAreBoundToTheirTargets) {
  auto material = std::make_shared<Material>(nullptr);
  auto* sprite = object->AddComponent<SpriteRenderer>();
  auto* spine = SceneObject::Create("spine")->AddComponent<SkeletonAnimation>();
  auto* spineUi = SceneObject::Create("spine ui")->AddComponent<SkeletonGraphic>();
  const Color red(1, 0, 0, 1);
  struct Row {
    const char* what;
    // Starting is deferred to a function so that the tween is made after the shared objects have
    // been reset for its row.
    std::function<Tweener()> start;
    std::function<Color()> read;  // a float reads as its r
    Color half, end;
  };
  const Row rows[] = {
      {"material colour", [&] { return TweenColor(material, red, 1.0f); }, [&] { return material->color(); },
       Color(1, 0.5f, 0.5f, 1), red},
      {"material named colour", [&] { return TweenColor(material, red, "_TintColor", 1.0f); },
       [&] { return material->GetColor("_TintColor"); }, Color(0.5f, 0, 0, 0.5f), red},
      {"material fade", [&] { return TweenFade(material, 0.0f, 1.0f); }, [&] { return material->color(); },
       Color(1, 1, 1, 0.5f), Color(1, 1, 1, 0)},
      {"material named fade", [&] { return TweenFade(material, 1.0f, "_TintColor", 1.0f); },
       [&] { return material->GetColor("_TintColor"); }, Color(0, 0, 0, 0.5f), Color(0, 0, 0, 1)},
      {"material float", [&] { return TweenFloat(material, 3.0f, "_Cutoff", 1.0f); },
       [&] { return Color(material->GetFloat("_Cutoff"), 0, 0, 0); }, Color(2, 0, 0, 0), Color(3, 0, 0, 0)},
      {"sprite colour", [&] { return TweenColor(sprite, red, 1.0f); }, [&] { return sprite->color(); },
       Color(1, 0.5f, 0.5f, 1), red},
      {"sprite fade", [&] { return TweenFade(sprite, 0.0f, 1.0f); }, [&] { return sprite->color(); },
       Color(1, 1, 1, 0.5f), Color(1, 1, 1, 0)},
      {"skeleton colour", [&] { return TweenColor(spine, red, 1.0f); }, [&] { return spine->skeleton().color(); },
       Color(1, 0.5f, 0.5f, 1), red},
      {"skeleton fade", [&] { return TweenFade(spine, 0.0f, 1.0f); }, [&] { return spine->skeleton().color(); },
       Color(1, 1, 1, 0.5f), Color(1, 1, 1, 0)},
      {"interface skeleton colour", [&] { return TweenColor(static_cast<Graphic*>(spineUi), red, 1.0f); },
       [&] { return spineUi->color(); }, Color(1, 0.5f, 0.5f, 1), red},
  };
  auto expectNear = [](const Color& got, const Color& want) {
    EXPECT_NEAR(got.r, want.r, 1e-5);
    EXPECT_NEAR(got.g, want.g, 1e-5);
    EXPECT_NEAR(got.b, want.b, 1e-5);
    EXPECT_NEAR(got.a, want.a, 1e-5);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Rows share these objects, and many leave a value changed, so each row begins from white, a
    // clear tint and a cutoff of 1. The expected halves depend on it: the cutoff goes from 1 to 3
    // and passes 2.
    material->set_color(Color::white());
    material->SetColor("_TintColor", Color(0, 0, 0, 0));
    material->SetFloat("_Cutoff", 1.0f);
    sprite->set_color(Color::white());
    spine->skeleton().set_color(Color::white());
    spineUi->set_color(Color::white());
    Tweener tw = row.start().SetEase(Ease::Linear);
    ASSERT_TRUE(tw.IsActive());
    Frames(2);
    expectNear(row.read(), row.half);
    Frames(2);
    expectNear(row.read(), row.end);
    EXPECT_FALSE(tw.IsActive());
  }
  // The sprite sits on the fixture's object, so its colour tweens must have left that object's
  // transform alone.
  EXPECT_EQ(sprite->transform().position(), Vector3::zero());

  // Each is bound to what it animates: kill by target stops exactly its own.
  TweenColor(material, red, 1.0f);
  TweenFloat(material, 0.0f, "_Cutoff", 1.0f);
  TweenFade(sprite, 0.5f, 1.0f);
  TweenColor(spine, red, 1.0f);
  // The target is the raw pointer inside the shared_ptr, and the colour and the float tween both
  // count under it.
  EXPECT_EQ(Tweens::Kill(material.get()), 2);
  EXPECT_EQ(Tweens::Kill(sprite), 1);
  EXPECT_EQ(Tweens::Kill(spine), 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  // A missing object: an inactive handle and an error line each.
  const std::size_t errors = console.Messages(LogType::Error).size();
  EXPECT_FALSE(TweenColor(std::shared_ptr<Material>(), red, 1.0f).IsActive());
  EXPECT_FALSE(TweenFloat(std::shared_ptr<Material>(), 1.0f, "_Cutoff", 1.0f).IsActive());
  EXPECT_FALSE(TweenFade(static_cast<SpriteRenderer*>(nullptr), 1.0f, 1.0f).IsActive());
  EXPECT_FALSE(TweenColor(static_cast<SkeletonAnimation*>(nullptr), red, 1.0f).IsActive());
  EXPECT_EQ(console.Messages(LogType::Error).size(), errors + 4);
}

// The tween holds its material: dropping every other owner mid-tween is safe, and a
// destroyed sprite renderer ends its tween quietly.
TEST_F(ShortcutTest, AMaterialTweenOutlivesItsOwnersAndADestroyedRendererEndsItsTween) {
  auto material = std::make_shared<Material>(nullptr);
  // A weak_ptr does not keep the material alive, so it shows whether the tween still owns it.
  std::weak_ptr<Material> watch = material;
  Tweener tw = TweenFloat(material, 1.0f, "_Cutoff", 1.0f);
  material.reset();
  Frames(2);
  EXPECT_FALSE(watch.expired());
  Frames(2);
  EXPECT_FALSE(tw.IsActive());
  // The handle is still in scope, so holding a handle to a finished tween does not hold the
  // material.
  EXPECT_TRUE(watch.expired());

  auto* sprite = object->AddComponent<SpriteRenderer>();
  Tweener fade = TweenFade(sprite, 0.0f, 1.0f);
  // Destroyed before the first step, so the tween must notice the loss of its target without
  // reading or writing the colour.
  Object::DestroyImmediate(sprite);
  Frames(1);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
}

}  // namespace
}  // namespace fv::platform
