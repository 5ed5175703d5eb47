// Tweens from scripts, as game scripts use them: a value tween with an ease number and a
// completion callback, shortcuts on engine objects, sequences, kills by target, and handles
// that read dead after Kill.

#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform {
namespace {

class TweenLuaTest : public test::LuaTest {
 protected:
  double Number(const char* global) {
    lua_getglobal(env.State(), global);
    const double v = lua_tonumber(env.State(), -1);
    lua_pop(env.State(), 1);
    return v;
  }
  bool Bool(const char* global) {
    lua_getglobal(env.State(), global);
    const bool v = lua_toboolean(env.State(), -1);
    lua_pop(env.State(), 1);
    return v;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step(0.25);
  }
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
  EXPECT_FALSE(Bool("finishedActive"));
  EXPECT_TRUE(Bool("wasPlaying"));
  EXPECT_FALSE(Bool("killedActive"));
  EXPECT_EQ(Number("killedDuration"), 0);
}

TEST_F(TweenLuaTest, ShortcutsSequencesAndKillByTarget) {
  SceneObject* o = SceneObject::Create("box");
  SceneObject* p = SceneObject::Create("path");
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
  Frames(2);
  EXPECT_FLOAT_EQ(o->transform().position().x, 2.0f);
  Run("killed = Tweens.Kill(box.transform)");
  EXPECT_EQ(Number("killed"), 2);
  Frames(6);
  EXPECT_FLOAT_EQ(o->transform().position().x, 2.0f);
  EXPECT_EQ(p->transform().position(), Vector3(0, 0, 4));  // the path starts where the move ended
  Run(R"(
    text = table.concat(log, ",")
    moveActive = move:IsActive()
  )");
  lua_getglobal(env.State(), "text");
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
  Frames(3);
  EXPECT_EQ(Number("calls"), 1);
  EXPECT_TRUE(Bool("killed"));
  EXPECT_EQ(console.Messages(LogType::Exception).size(), 1u);
  Run("active = bad:IsActive()");
  EXPECT_FALSE(Bool("active"));
}

}  // namespace
}  // namespace fv::platform
