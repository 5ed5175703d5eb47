// The per-object script proxy, driven from Lua: lifecycle callbacks, delayed and repeating
// callbacks that end with their object, and the scheduler's ids.

#include "app/timers/lua_mono.h"

#include <gtest/gtest.h>

#include <string>

#include "app/hub/app_bindings.h"
#include "app/timers/scheduler.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/lua/lua_env.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

class LuaMonoTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    BindApp(*env);
    scheduler = root->AddComponent<Scheduler>();
    Scheduler::SetShared(scheduler);
    env->SetGlobal("scheduler", scheduler);
    Run("log = {}");
  }
  void TearDown() override {
    Scheduler::SetShared(nullptr);
    env.reset();
    AppFixture::TearDown();
  }

  LuaMono* MakeMono(const std::string& name, const std::string& global) {
    platform::SceneObject* o = platform::SceneObject::Create(name);
    LuaMono* m = o->AddComponent<LuaMono>();
    env->SetGlobal(global, m);
    return m;
  }
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  std::string Log() {
    Run("joined = table.concat(log, ',')");
    return env->GetGlobal<std::string>("joined").value_or("?");
  }

  std::unique_ptr<platform::LuaEnv> env;
  Scheduler* scheduler = nullptr;
};

TEST_F(LuaMonoTest, ForwardsTheObjectsEventsToScriptCallbacks) {
  LuaMono* mono = MakeMono("hero", "mono");
  Run(R"(
    mono.startCallback = function() log[#log + 1] = 'start' end
    mono.updateCallback = function() log[#log + 1] = 'update' end
    mono.onDestroyCallback = function() log[#log + 1] = 'destroy' end
  )");
  Step(2);
  Run("mono.updateCallback = nil");  // cleared callbacks are skipped
  Step();
  platform::Object::Destroy(&mono->sceneObject());
  Step();
  EXPECT_EQ(Log(), "start,update,update,destroy");
}

TEST_F(LuaMonoTest, DelayedCallbackReceivesTheObjectAndEndsWithIt) {
  MakeMono("hero", "mono");
  LuaMono* doomed = MakeMono("doomed", "doomed");
  Run(R"(
    mono:StartDelayCallback(1, function(o) log[#log + 1] = 'hero:' .. o.name end)
    doomed:StartDelayCallback(1, function(o) log[#log + 1] = 'doomed' end)
  )");
  Step(2);  // 0.5 s in
  platform::Object::Destroy(&doomed->sceneObject());
  Step(4);
  EXPECT_EQ(Log(), "hero:hero");
  EXPECT_EQ(scheduler->Count(), 0u) << "the pending one-shot fired into nothing and left";
}

TEST_F(LuaMonoTest, RepeatingCallbacksStopByIdOnlyForTheirOwnProxy) {
  LuaMono* a = MakeMono("a", "a");
  MakeMono("b", "b");
  Run(R"(
    ida = a:StartRepeatCallback(0, 0.25, function() log[#log + 1] = 'a' end)
    idb = b:StartRepeatCallback(0, 0.25, function() log[#log + 1] = 'b' end)
    a:StopRepeatCallback(idb)   -- started by another proxy: ignored
  )");
  Step();
  EXPECT_EQ(Log(), "a,b");
  Run("log = {}; b:StopRepeatCallback(idb)");
  Step();
  EXPECT_EQ(Log(), "a");
  EXPECT_EQ(a->repeatTimers.size(), 1u);
}

TEST_F(LuaMonoTest, StopZeroCancelsEveryRepeatAndEmptiesTheList) {
  LuaMono* m = MakeMono("m", "m");
  Run(R"(
    m:StartRepeatCallback(0, 0.25, function() log[#log + 1] = 'x' end)
    m:StartRepeatCallback(0, 0.25, function() log[#log + 1] = 'y' end)
  )");
  Step();
  Run("log = {}; m:StopRepeatCallback(0)");
  EXPECT_TRUE(m->repeatTimers.empty());
  Step(2);
  EXPECT_EQ(Log(), "");
}

TEST_F(LuaMonoTest, DestroyingTheProxyStopsItsRepeatingTimers) {
  LuaMono* m = MakeMono("m", "m");
  Run("m:StartRepeatCallback(0, 0.25, function() log[#log + 1] = 'tick' end)");
  Step(2);
  platform::Object::Destroy(&m->sceneObject());  // takes effect at the end of the next frame
  Step(3);
  EXPECT_EQ(Log(), "tick,tick,tick");
  EXPECT_EQ(scheduler->Count(), 0u);
}

TEST_F(LuaMonoTest, ProxyIdsAreTheSchedulersAndAScriptErrorCancelsTheTimer) {
  MakeMono("m", "m");
  Run(R"(
    id = m:StartRepeatCallback(0, 0.25, function() log[#log + 1] = 'r' end)
    scheduler:CancelTimeout(id)
    bad = m:StartRepeatCallback(0, 0.25, function() log[#log + 1] = 'bad'; error('broken') end)
    direct = scheduler:AddRepeat(function(t) log[#log + 1] = 'direct'; error('also') end, 0, 0.25)
  )");
  Step(3);
  EXPECT_EQ(Log(), "bad,direct");
  // Timers fail in silence: nothing reaches the console, so nothing reaches the error-log hook.
  EXPECT_TRUE(console.Messages().empty());
  EXPECT_EQ(scheduler->Count(), 0u);
}

// Script timers among native ones, in passes where timers go (a one-shot that ran leaves a
// gap before them): each is called in list order with its own time, and a failing script
// timer goes without stopping the native ones after it.
TEST_F(LuaMonoTest, ScriptTimersAmongNativeOnesKeepTheirTurnAcrossDrops) {
  const auto native = [this](const char* name) {
    return [this, name](float v) {
      Run(std::string("log[#log + 1] = '") + name + ":" + std::to_string(static_cast<int>(v * 100)) + "'");
    };
  };
  scheduler->AddTimeout(native("n1"), 0, false);
  Run("scheduler:AddRepeat(function(t) log[#log + 1] = 's1:' .. math.floor(t * 100 + 0.5) end, 0, 0.25)");
  scheduler->AddRepeat(native("n2"), 0, 0.25f);
  Run("scheduler:AddTimeout(function(t) log[#log + 1] = 's2:' .. math.floor(t * 100 + 0.5) end, 0.5)");
  Run("scheduler:AddRepeat(function() log[#log + 1] = 'bad'; error('broken') end, 0, 0.25)");
  scheduler->AddRepeat(native("n3"), 0, 0.25f);
  Step(2);
  EXPECT_EQ(Log(), "n1:25,s1:0,n2:0,bad,n3:0,s1:25,n2:25,s2:50,n3:25");
  EXPECT_TRUE(console.Messages().empty());
  EXPECT_EQ(scheduler->Count(), 3u);
}

// The delayed routine waits scaled time once a script starts it, and never starts itself.
TEST_F(LuaMonoTest, DelayCallbackIsARoutineTheScriptStarts) {
  MakeMono("hero", "mono");
  Run(R"(
    unstarted = mono:DelayCallback(0, function() log[#log + 1] = 'never' end)
    r = mono:DelayCallback(1, function(o) log[#log + 1] = 'late:' .. o.name end)
  )");
  Step(2);
  EXPECT_EQ(Log(), "");
  Run("co = mono:StartCoroutine(r)");
  Step(3);  // 0.75 s
  EXPECT_EQ(Log(), "");
  Step();
  EXPECT_EQ(Log(), "late:hero");
  Run("assert(not co.isRunning and r.started and not unstarted.started)");

  // Scaled time: a paused game holds it; unpaused, it goes on where it was.
  Run("log = {}; mono:StartCoroutine(mono:DelayCallback(0.5, function() log[#log + 1] = 'scaled' end))");
  platform::Time::set_timeScale(0.0f);
  Step(8);
  EXPECT_EQ(Log(), "");
  platform::Time::set_timeScale(1.0f);
  Step(2);
  EXPECT_EQ(Log(), "scaled");
}

// Started on another object, the routine outlives the proxy's object but never calls back
// into it; started on the proxy, it ends with it.
TEST_F(LuaMonoTest, DelayCallbackEndsWithItsObject) {
  LuaMono* doomed = MakeMono("doomed", "doomed");
  MakeMono("host", "host");
  Run(R"(
    onHost = host:StartCoroutine(doomed:DelayCallback(1, function() log[#log + 1] = 'on host' end))
    onSelf = doomed:StartCoroutine(doomed:DelayCallback(1, function() log[#log + 1] = 'on self' end))
  )");
  Step(2);  // 0.5 s in
  platform::Object::Destroy(&doomed->sceneObject());
  Step();
  EXPECT_TRUE(env->DoString("assert(IsNull(doomed) and onHost.isRunning and not onSelf.isRunning)", "=test").ok);
  Step(4);
  EXPECT_EQ(Log(), "");
  Run("assert(not onHost.isRunning)");
  // A script that still holds the destroyed proxy gets a Lua error, not a crash.
  platform::LuaStatus s = env->DoString("doomed:DelayCallback(1, function() end)", "=test");
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.message, "test:1: attempt to use a destroyed LuaMono ('LuaMono.DelayCallback'); test it with IsNull");
}

TEST_F(LuaMonoTest, WithoutASharedSchedulerNothingStarts) {
  Scheduler::SetShared(nullptr);
  LuaMono* m = MakeMono("m", "m");
  Run("r = m:StartRepeatCallback(0, 1, function() end); d = m:StartDelayCallback(1, function() end)");
  EXPECT_EQ(env->GetGlobal<int>("r"), 0);
  EXPECT_EQ(env->GetGlobal<int>("d"), 0);
  EXPECT_TRUE(m->repeatTimers.empty());
}

}  // namespace
}  // namespace fv::test
