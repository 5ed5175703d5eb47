// Tweens from scripts, as game scripts use them: a value tween with an ease number and a
// completion callback, shortcuts on engine objects, sequences, kills by target, and handles
// that read dead after Kill.

#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"
#include "platform/tween/tween.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform {
namespace {

// Scripts leave their results in Lua globals, and the helpers read them back from C++. Each helper
// pops what it pushed, so the Lua stack stays level between checks.
class TweenLuaTest : public test::LuaTest {
 protected:
  // lua_tonumber gives 0 for a global that is nil or not a number.
  double Number(const char* global) {
    lua_getglobal(env.State(), global);
    const double v = lua_tonumber(env.State(), -1);
    lua_pop(env.State(), 1);
    return v;
  }
  // A nil global reads as false, so a flag that just a callback sets needs no starting value.
  bool Bool(const char* global) {
    lua_getglobal(env.State(), global);
    const bool v = lua_toboolean(env.State(), -1);
    lua_pop(env.State(), 1);
    return v;
  }
  // Steps of 0.25 s are exact in binary, so tween times add up without rounding and the tests can
  // compare for equality.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step(0.25);
  }
  // As a member of the derived class it is built after the base fixture's Lua environment and
  // destroyed before it.
  Runtime runtime;
};

TEST_F(TweenLuaTest, AScriptTweenEasesCompletesAndItsHandleDiesAfterKill) {
  Run(R"(
    value, done = 0, 0
    t = Tweens.To(function() return value end, function(v) value = v end, 10, 1)
          :SetEase(Ease.Linear):OnComplete(function() done = done + 1 end)
    eased = Tweens.To(function() return 0 end, function(v) quad = v end, 1, 1):SetEase(5)
    forever = Tweens.To(function() return 0 end, function(v) end, 1, 1):SetLoops(-1, LoopType.Yoyo)
  )");
  // Half of the one-second tweens: linear gives 10 * 0.5 = 5, in-quad gives 0.5 * 0.5 = 0.25.
  Frames(2);
  EXPECT_DOUBLE_EQ(Number("value"), 5.0);
  EXPECT_DOUBLE_EQ(Number("quad"), 0.25);  // ease 5 is in-quad
  Frames(2);
  EXPECT_DOUBLE_EQ(Number("value"), 10.0);
  EXPECT_EQ(Number("done"), 1);
  Run(R"(
    finishedActive = t:IsActive()
    wasPlaying = forever:IsPlaying()
    forever:Kill()
    forever:Kill()
    killedActive = forever:IsActive()
    killedDuration = forever:Duration()
  )");
  // `t` was never killed by hand; completing was enough to end it. `forever` is killed twice, and
  // the second call on the dead handle does nothing, as do later queries, which read false and 0.
  EXPECT_FALSE(Bool("finishedActive"));
  EXPECT_TRUE(Bool("wasPlaying"));
  EXPECT_FALSE(Bool("killedActive"));
  EXPECT_EQ(Number("killedDuration"), 0);
}

TEST_F(TweenLuaTest, ShortcutsSequencesAndKillByTarget) {
  SceneObject* o = SceneObject::Create("box");
  SceneObject* p = SceneObject::Create("path");
  // The objects become globals, so the script works on the same instances the test inspects.
  env.SetGlobal("box", o);
  env.SetGlobal("walker", p);
  Run(R"(
    log = {}
    move = Tweens.Move(box.transform, Vector3(4, 0, 0), 1):SetEase(Ease.Linear)
    Tweens.Scale(box.transform, 2, 1)
    seq = Tweens.Sequence()
    seq:Append(Tweens.LocalMoveY(walker.transform, 3, 0.5):SetEase(Ease.Linear))
       :AppendInterval(0.25)
       :OnComplete(function() log[#log + 1] = "sequence" end)
       :OnKill(function() log[#log + 1] = "sequence killed" end)
    pts = { Vector3(0, 0, 2), Vector3(0, 0, 4) }
    path = Tweens.Path(walker.transform, pts, 1, PathType.CatmullRom, 10)
             :SetDelay(0.75):OnWaypointChange(function(i) log[#log + 1] = "waypoint " .. i end)
  )");
  // The linear move is half-way, at x = 2. The sequence lasts 0.5 + 0.25 = 0.75 s, and the path is
  // delayed by the same 0.75 s so that it starts as the sequence ends.
  Frames(2);
  EXPECT_FLOAT_EQ(o->transform().position().x, 2.0f);
  Run("killed = Tweens.Kill(box.transform)");
  // Move and Scale were made separately but share the transform as target, so one call ends both.
  // The move stays where it was, at x = 2, and does not jump to its end.
  EXPECT_EQ(Number("killed"), 2);
  // Brings the total to 2 s, past the path's end at 0.75 + 1 = 1.75 s.
  Frames(6);
  EXPECT_FLOAT_EQ(o->transform().position().x, 2.0f);
  EXPECT_EQ(p->transform().position(), Vector3(0, 0, 4));  // the path starts where the move ended
  Run(R"(
    text = table.concat(log, ",")
    moveActive = move:IsActive()
  )");
  lua_getglobal(env.State(), "text");
  // Completion is reported before the kill that follows it, and waypoints count from 0. The text
  // from lua_tostring belongs to Lua, so it is compared before the value is popped.
  EXPECT_STREQ(lua_tostring(env.State(), -1), "sequence,sequence killed,waypoint 0,waypoint 1");
  lua_pop(env.State(), 1);
  EXPECT_FALSE(Bool("moveActive"));
}

TEST_F(TweenLuaTest, AFailingScriptSetterEndsItsTweenWithOneExceptionLine) {
  Run(R"(
    calls = 0
    bad = Tweens.To(function() return 0 end, function(v) calls = calls + 1; error("no setter") end, 1, 1)
          :OnKill(function() killed = true end)
  )");
  // The tween lasts four frames, so without the error its setter would have been called in each of
  // these three. The first failure ends it, OnKill still runs, and one exception is logged.
  Frames(3);
  EXPECT_EQ(Number("calls"), 1);
  EXPECT_TRUE(Bool("killed"));
  EXPECT_EQ(console.Messages(LogType::Exception).size(), 1u);
  Run("active = bad:IsActive()");
  EXPECT_FALSE(Bool("active"));
}


TEST_F(TweenLuaTest, SettingsControlsAndTheRestOfTheFacadeFromAScript) {
  SceneObject* o = SceneObject::Create("box");
  env.SetGlobal("box", o);
  // Separates the two clocks: `ta` asks for unscaled time with SetUpdate(true), while the other
  // tweens run at half speed.
  Time::set_timeScale(0.5f);
  Run(R"(
    Tweens.SetTweensCapacity(500, 64)
    log = {}
    local function add(s) log[#log + 1] = s end
    a, b, c, d = 0, 0, 0, Vector3(0, 0, 0)
    ta = Tweens.To(function() return a end, function(v) a = v end, 2, 1):SetEase(Ease.Linear)
           :SetRelative():ChangeStartValue(1):SetUpdate(true):SetId("a")
           :OnStart(function() add("start") end):OnUpdate(function() updates = (updates or 0) + 1 end)
    tb = Tweens.To(function() return b end, function(v) b = v end, 10, 5):SetEase(Ease.Linear)
           :SetSpeedBased():SetTarget(box):SetAutoKill(false):SetRecyclable()
    tc = Tweens.To(function() return c end, function(v) c = v end, 1, 0.25):SetEase(Ease.Linear)
           :SetLoops(3, LoopType.Incremental):OnStepComplete(function() add("step") end):SetId(42)
    tc.timeScale = 2
    td = Tweens.To(function() return d end, function(v) d = v end, Vector3(1, 2, 3), 1)
    td:Pause()
  )");
  Frames(2);  // 0.5 s unscaled, 0.25 s scaled
  Run(R"(
    elapsed = ta:ElapsedPercentage()
    loops = tc:CompletedLoops()
    paused = td:IsPlaying()
    td:Play()
    completedById = Tweens.Complete("a")
    tbDuration = tb:Duration()
    Tweens.Jump(box.transform, Vector3(1, 0, 0), 2, 1, 1)
    Tweens.LookAt(box.transform, Vector3(0, 0, 5), 1, AxisConstraint.Y)
    Tweens.MoveBy(box.transform, Vector3(0, 0, 1), 1)
    Tweens.ShakePosition(box.transform, 1, 0.5)
    count = Tweens.ActiveCount()
  )");
  EXPECT_DOUBLE_EQ(Number("elapsed"), 0.5);
  EXPECT_EQ(Number("loops"), 2);  // 0.25 s scaled at its own double speed: two loops of 0.25
  // Despite its name, `paused` holds what IsPlaying returned, so false means the tween was paused.
  EXPECT_FALSE(Bool("paused"));
  EXPECT_EQ(Number("completedById"), 1);
  EXPECT_DOUBLE_EQ(Number("a"), 3.0);  // from the changed start 1, relative 2
  // When speed-based, the last number is units per second: a distance of 10 at 5 per second takes
  // 2 s.
  EXPECT_DOUBLE_EQ(Number("tbDuration"), 2.0);
  // `ta` went when it was completed by id, which leaves `tb`, `tc` and the paused `td`, plus the
  // four shortcuts just made.
  EXPECT_EQ(Number("count"), 3 + 4);
  Frames(14);  // 2 s scaled in all: the speed-based tween's duration
  Run(R"(
    bDone = tb:IsComplete() and tb:IsActive()
    cValue = c
    text = table.concat(log, ",")
    Tweens.Kill(42)
    killedAll = Tweens.KillAll()
    tb:Complete()
  )");
  EXPECT_TRUE(Bool("bDone"));  // auto-kill off: complete and still there
  // Each incremental loop starts where the last one ended, so three loops of 1 add up to 3.
  EXPECT_DOUBLE_EQ(Number("cValue"), 3.0);
  EXPECT_DOUBLE_EQ(Number("b"), 10.0);
  lua_getglobal(env.State(), "text");
  EXPECT_STREQ(lua_tostring(env.State(), -1), "start,step,step,step");
  lua_pop(env.State(), 1);
  // `tc` had finished, so Kill(42) found nothing to take away. The later Complete on the killed
  // `tb` changes nothing, and `b` stays at 10.
  EXPECT_EQ(Number("killedAll"), 1);  // only `tb` was left
  EXPECT_GT(Number("updates"), 0);
}

TEST_F(TweenLuaTest, InterfaceShortcutsFromAScript) {
  SceneObject* ui = SceneObject::Create("ui");
  RectTransform& rect = RectTransform::Of(*ui);
  Image* image = ui->AddComponent<Image>();
  CanvasGroup* group = ui->AddComponent<CanvasGroup>();
  Slider* slider = SceneObject::Create("slider")->AddComponent<Slider>();
  env.SetGlobal("rect", &rect);
  env.SetGlobal("image", image);
  env.SetGlobal("group", group);
  env.SetGlobal("slider", slider);
  Run(R"(
    Tweens.AnchorPos(rect, Vector2(4, 8), 0.5)
    Tweens.SizeDelta(rect, Vector2(20, 10), 0.5)
    Tweens.Color(image, Color(1, 0, 0, 1), 0.5)
    Tweens.Fade(group, 0.5, 0.5)
    Tweens.FillAmount(image, 0.25, 0.5)
    Tweens.Value(slider, 0.75, 0.5)
  )");
  // Two frames are the full 0.5 s of each tween, so the checks see end values, which do not depend
  // on the ease.
  Frames(2);
  EXPECT_NEAR(rect.anchoredPosition().y, 8.0f, 1e-4);
  EXPECT_EQ(rect.sizeDelta(), Vector2(20, 10));
  EXPECT_EQ(image->color(), Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
}

// A script fades a sprite, tints a skeleton and drives its renderer's own material by
// property name, then kills what is left on the material.
TEST_F(TweenLuaTest, RenderShortcutsFromAScript) {
  SceneObject* go = SceneObject::Create("hero");
  auto* sprite = go->AddComponent<SpriteRenderer>();
  auto* spine = SceneObject::Create("spine")->AddComponent<SkeletonAnimation>();
  env.SetGlobal("sprite", sprite);
  env.SetGlobal("spine", spine);
  // The material is also stored in the global `mat`, because the local `m` is gone when the second
  // script runs.
  Run(R"(
    Tweens.Fade(sprite, 0.25, 0.5)
    Tweens.Color(spine, Color(0, 1, 0, 1), 0.5)
    local m = sprite.material
    m:SetFloat("_Cutoff", 1)
    Tweens.Float(m, 3, "_Cutoff", 0.5)
    Tweens.Color(m, Color(0, 0, 1, 1), "_TintColor", 0.5)
    Tweens.Fade(m, 0.5, 0.5)
    left = Tweens.Color(m, Color(1, 0, 0, 1), 10)
    mat = m
  )");
  Frames(2);
  EXPECT_FLOAT_EQ(sprite->color().a, 0.25f);
  EXPECT_EQ(spine->skeleton().color(), Color(0, 1, 0, 1));
  // Reading the material from C++ gives the same instance the script changed, so its values are
  // visible here.
  const std::shared_ptr<Material> own = sprite->material();
  EXPECT_FLOAT_EQ(own->GetFloat("_Cutoff"), 3.0f);
  EXPECT_EQ(own->GetColor("_TintColor"), Color(0, 0, 1, 1));
  Run("killed = Tweens.Kill(mat); alive = left:IsActive()");
  // The half-second tweens on the material have finished and gone; just the ten-second one is left
  // to kill.
  EXPECT_EQ(Number("killed"), 1);
  EXPECT_FALSE(Bool("alive"));
}

}  // namespace
}  // namespace fv::platform
