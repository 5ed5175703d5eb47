// The Bridge facades as scripts call them: device rows, frame rates, dates, object tests,
// the resource facade's error path, the two tweens and the haptics records.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "app/boot/bridge_core.h"
#include "app/boot/bridge_facades.h"
#include "app/hub/app_bindings.h"
#include "app/config/config_manager.h"
#include "app/hub/recording_delegates.h"
#include "app/logging/crash_manager.h"
#include "platform/core/application.h"
#include "platform/core/haptics.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_env.h"
#include "platform/render/material.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_graphics.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using platform::SceneObject;
using platform::Vector3;

// A subclass of each picture component, to show the tests take derived classes.
class BadgeImage : public platform::Image {};
class PreviewImage : public platform::RawImage {};

// Gives each test a new Lua environment with the app bindings, so script globals never pass from
// one test to the next. Tests act through Run and read script values back as text through Eval, or
// look at the platform statics directly.
class BridgeTest : public AppFixture {
 protected:
  BridgeTest() : AppFixture(0.05) {}
  // The haptics records are static and outlive a test, so they are emptied here as well as in
  // TearDown; the record test compares the whole list.
  void SetUp() override {
    AppFixture::SetUp();
    platform::Haptics::Reset();
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    BindApp(*env);
  }
  // The Lua environment goes before the base fixture is torn down, so it is gone when the base
  // releases what it set up. The time scale is static, and one test ends with it at 0, hence the
  // return to 1.
  void TearDown() override {
    env.reset();
    platform::Haptics::Reset();
    platform::Time::set_timeScale(1.0f);
    AppFixture::TearDown();
  }
  // The ASSERT leaves only Run itself: after a failing chunk the calling test is marked failed but
  // carries on with its next line.
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    ASSERT_TRUE(s.ok) << code << "\n" << s.ToString();
  }
  // Passes the value through the script global r, so test chunks must not keep their own data
  // under that name. tostring makes every result comparable as text: nil becomes "nil", a boolean
  // "true" or "false". The "?" stands for an r that can't be read as a string.
  std::string Eval(const std::string& expr) {
    Run("r = tostring(" + expr + ")");
    return env->GetGlobal<std::string>("r").value_or("?");
  }

  std::unique_ptr<platform::LuaEnv> env;
};

TEST_F(BridgeTest, NetworkReachabilitySwapsTheEngineNumbering) {
  using platform::NetworkReachability;
  const struct {
    NetworkReachability engine;
    const char* script;
  } rows[] = {{NetworkReachability::NotReachable, "0"},
              {NetworkReachability::ReachableViaLocalAreaNetwork, "1"},
              {NetworkReachability::ReachableViaCarrierDataNetwork, "2"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    platform::Application::set_internetReachability(row.engine);
    EXPECT_EQ(Eval("Bridge.Core.GetNetworkReachability()"), row.script);
  }
}

TEST_F(BridgeTest, OnlyTheForcedSetterLowersTheFrameRate) {
  // The rows share one state and must run in this order. Each plain setter row starts from the 30
  // left by a forced false, so its 60 is a real change: SetTargetFrameRate(false) raises the rate
  // just as true does.
  const struct {
    const char* call;
    int rate;
    const char* highSpeed;
  } rows[] = {{"Bridge.Core.ForceSetTargetFrameRate(false)", 30, "false"},
              {"Bridge.Core.SetTargetFrameRate(false)", 60, "true"},
              {"Bridge.Core.ForceSetTargetFrameRate(false)", 30, "false"},
              {"Bridge.Core.SetTargetFrameRate(true)", 60, "true"},
              {"Bridge.Core.ForceSetTargetFrameRate(true)", 60, "true"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.call);
    Run(row.call);
    EXPECT_EQ(platform::Application::targetFrameRate(), row.rate);
    EXPECT_EQ(Eval("Bridge.Core.GetTargetFrameRateIsHighSpeed()"), row.highSpeed);
  }
}

TEST_F(BridgeTest, GetDateReadsTheDateUtilFormsAndTheUsFormElseTheSmallestValue) {
  // Slashed dates with the year last are read month first, so 03/05 is 5 March. 13/05 has no month
  // 13 and falls to the smallest value; it is not retried as day first. Time parts missing from
  // the text become zero.
  const struct {
    const char* text;
    const char* date;
  } rows[] = {{"2024-03-05 10:20:30", "2024-03-05 10:20:30"},
              {"2024/03/05", "2024-03-05 00:00:00"},
              {"2024-03-05T10:20", "2024-03-05 10:20:00"},
              {"03/05/2024 10:20:30", "2024-03-05 10:20:30"},
              {"3/5/2024 10:20:30", "2024-03-05 10:20:30"},
              {"13/05/2024 10:20:30", "0001-01-01 00:00:00"},
              {"not a date", "0001-01-01 00:00:00"},
              {"", "0001-01-01 00:00:00"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Eval(std::string("Bridge.Core.GetDate('") + row.text + "')"), row.date);
  }
  EXPECT_EQ(Eval("Bridge.Core.GetDate('2024-03-05').Month"), "3");
  EXPECT_EQ(Eval("Bridge.Core.GetDate('x') == DateTime()"), "true");
  const std::string now = Eval("Bridge.Core.GetDateString()");
  // Must be an ASSERT, because the lines below index into the text. The clock is running, so only
  // the length and three separators can be checked.
  ASSERT_EQ(now.size(), 19u) << now;
  EXPECT_EQ(now[4], '-');
  EXPECT_EQ(now[10], '_');
  EXPECT_EQ(now[13], '-');
}

TEST_F(BridgeTest, ObjectTestsTakeDerivedClassesAndDestroyedObjects) {
  SceneObject* go = SceneObject::Create("pictures");
  // The script is handed a pointer of the base type while the object behind it is a BadgeImage.
  // The raw picture sits on an object of its own, so neither picture test can be answered by a
  // neighbouring component.
  env->SetGlobal("image", static_cast<platform::Image*>(go->AddComponent<BadgeImage>()));
  SceneObject* other = SceneObject::Create("raw");
  env->SetGlobal("raw", static_cast<platform::RawImage*>(other->AddComponent<PreviewImage>()));
  env->SetGlobal("go", go);
  // The script variable still holds its reference after the destroy, so IsNull(dead) has to look
  // past a value that isn't nil. The Step lets the destruction take effect first.
  Run("dead = SceneObject.Create('dead') Object.Destroy(dead)");
  Step();
  const struct {
    const char* expr;
    const char* value;
  } rows[] = {{"Bridge.Core.IsImage(image)", "true"},      {"Bridge.Core.IsRawImage(image)", "false"},
              {"Bridge.Core.IsRawImage(raw)", "true"},     {"Bridge.Core.IsImage(raw)", "false"},
              {"Bridge.Core.IsImage(go)", "false"},        {"Bridge.Core.IsImage(nil)", "false"},
              {"Bridge.Core.IsNull(go)", "false"},         {"Bridge.Core.IsNull(dead)", "true"},
              {"Bridge.Core.IsNull(nil)", "true"},         {"Bridge.Core.IsNull(image)", "false"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expr);
    EXPECT_EQ(Eval(row.expr), row.value);
  }
}

TEST_F(BridgeTest, TimeScaleRefusesNonFiniteValues) {
  // Starts from 2, not the usual 1, so that a refused value can be told from a reset. In Lua 0/0
  // is NaN and math.huge is infinity; each writes one error and leaves the 2. A finite -1 is not
  // refused but becomes 0.
  Run("Bridge.Core.SetTimeScale(2)");
  EXPECT_FLOAT_EQ(platform::Time::timeScale(), 2.0f);
  Run("Bridge.Core.SetTimeScale(0/0)");
  Run("Bridge.Core.SetTimeScale(math.huge)");
  EXPECT_FLOAT_EQ(platform::Time::timeScale(), 2.0f);
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 2u);
  Run("Bridge.Core.SetTimeScale(-1)");
  EXPECT_FLOAT_EQ(platform::Time::timeScale(), 0.0f);
}

TEST_F(BridgeTest, DestroyWithANegativeDelayIsTheEndOfTheFrame) {
  Run("a = SceneObject.Create('a') Bridge.Core.Destroy(a, -5) Bridge.Core.Destroy(nil, 1)");
  // Still alive right after the call in spite of the delay of -5; one Step later it is gone. The
  // nil in the same chunk must raise no script error, or Run would fail.
  EXPECT_EQ(Eval("Bridge.Core.IsNull(a)"), "false");
  Step();
  EXPECT_EQ(Eval("Bridge.Core.IsNull(a)"), "true");
}

TEST_F(BridgeTest, DeviceAndScreenSettings) {
  Run("Bridge.Core.KeepScreenNeverSleep(true)");
  EXPECT_EQ(platform::Screen::sleepTimeout(), platform::SleepTimeout::NeverSleep);
  Run("Bridge.Core.KeepScreenNeverSleep(false)");
  EXPECT_EQ(platform::Screen::sleepTimeout(), platform::SleepTimeout::SystemSetting);
  // The maximum LOD is static, so the old value is kept and put back for later tests.
  const int lod = platform::Shader::globalMaximumLOD();
  Run("Bridge.Core.SetShaderLOD(150)");
  EXPECT_EQ(platform::Shader::globalMaximumLOD(), 150);
  platform::Shader::set_globalMaximumLOD(lod);
  EXPECT_EQ(Eval("Bridge.Core.LayerToName(0)"), "Default");
  // A switch missing from the configuration counts as off in both questions, and a missing
  // parameter reads as an empty string, not as nil.
  EXPECT_EQ(Eval("Bridge.Core.IsOpen('NoSuchSwitch')"), "false");
  EXPECT_EQ(Eval("Bridge.Core.IsDisable('NoSuchSwitch')"), "true");
  EXPECT_EQ(Eval("Bridge.Core.GetConfigParam('NoSuchParam')"), "");
  Run("Bridge.Core.GC()");
  // The switches are read once per process: let the next test read its own.
  ConfigManager::Instance()->Destroy();
}

TEST_F(BridgeTest, TrackIsDroppedWhileCrashReportsAreOff) {
  auto recorder = std::make_shared<RecordingCrashPlatform>();
  CrashManager::SetPlatform(recorder);
  auto crash = CrashManager::Instance();
  const bool was = crash->Enabled();
  crash->set_Enabled(false);
  Run("Bridge.Core.Track('off') Bridge.Core.TrackCustomEvent('k', 'off')");
  crash->set_Enabled(true);
  Run("Bridge.Core.Track('on') Bridge.Core.TrackCustomEvent('k', 'on')");
  crash->set_Enabled(was);
  CrashManager::SetPlatform(nullptr);
  // The comparison covers the whole list: calls made while reports were off are lost, not held
  // back and sent once they are on. The local shared pointer keeps the recorder readable after the
  // platform has been cleared.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"log:on", "key:k=on"}));
}

TEST_F(BridgeTest, AnAssetNobodyKnowsWritesItsErrorTwiceAndGivesNil) {
  EXPECT_EQ(Eval("Bridge.Resource.InstantiateFromAssetName('ui/nowhere', nil, false)"), "nil");
  // The asset facade writes its own line first; the facade's comes twice.
  int lines = 0;
  // Compares whole messages, so the line from the asset facade isn't counted.
  for (const std::string& e : console.Messages(platform::LogType::Error)) {
    if (e == "Resource.InstantiateFromAssetName: Can not get asset: ui/nowhere") ++lines;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(Eval("Bridge.Resource.InstantiateFromAsset(nil)"), "nil");
  EXPECT_TRUE(console.Contains("GameUtil.InstantiateFromAsset: Asset object is null !"));
  EXPECT_EQ(Eval("Bridge.Resource.InstantiateFromGO(nil)"), "nil");
  EXPECT_TRUE(console.Contains("GameUtil.InstantiateFromGO: Go is null !"));
}

TEST_F(BridgeTest, CopiesOfSceneObjectsGoUnderTheParent) {
  Run("src = SceneObject.Create('src') p = SceneObject.Create('p') "
      "copy = Bridge.Resource.InstantiateFromAsset(src, p.transform, false) "
      "twin = Bridge.Resource.InstantiateFromGO(src)");
  EXPECT_EQ(Eval("copy.parent.name"), "p");
  EXPECT_EQ(Eval("twin.parent"), "nil");
  Run("Bridge.Resource.DestroySceneObject(twin)");
  // No Step comes between: DestroySceneObject takes effect at once, unlike Bridge.Core.Destroy,
  // which leaves the object alive until the frame ends.
  EXPECT_EQ(Eval("Bridge.Core.IsNull(twin)"), "true");
}

TEST_F(BridgeTest, SpellMoveCurvesThroughTheRaisedMiddle) {
  Run("mover = SceneObject.Create('mover') done = 0 "
      "Bridge.Tweening.DoSpellMove(mover.transform, Vector3(2, 4, 0), 1, function() done = done + 1 end)");
  SceneObject* mover = SceneObject::Find("mover");
  ASSERT_NE(mover, nullptr);
  // The straight middle between the origin and (2, 4, 0) is (1, 2, 0); the curve must pass 0.8
  // above it, at (1, 2.8, 0). The 550 frames of 0.002 make 1.1 seconds, enough for the 1 second
  // move to finish.
  float closest = 1e9f;
  // Out-quart runs fastest early, where the middle is passed: small frames sample it.
  for (int i = 0; i < 550; ++i) {
    StepSeconds(0.002);
    closest = std::min(closest, Vector3::Distance(mover->transform().position(), Vector3(1, 2.8f, 0)));
  }
  EXPECT_LT(closest, 0.03f);
  EXPECT_LT(Vector3::Distance(mover->transform().position(), Vector3(2, 4, 0)), 1e-4f);
  EXPECT_EQ(Eval("done"), "1");
  // From a point to itself: done at once.
  Run("Bridge.Tweening.DoSpellMove(mover.transform, Vector3(2, 4, 0), 1, function() done = done + 1 end)");
  // No frame has been stepped since the call, so the callback ran inside DoSpellMove.
  EXPECT_EQ(Eval("done"), "2");
}

TEST_F(BridgeTest, DoMoveReturnsTheTweenAndCallsBackAtTheEnd) {
  Run("m = SceneObject.Create('m') ended = false "
      "tw = Bridge.Tweening.DoMove(m.transform, Vector3(3, 0, 0), 0.5, function() ended = true end)");
  Step(12);
  EXPECT_EQ(Eval("ended"), "true");
  // Compared as text, so the move must end exactly on its target; a value just short of 3 would
  // fail.
  EXPECT_EQ(Eval("m.transform.position.x"), "3.0");
}

TEST_F(BridgeTest, HapticsRecordsSettingsAndPatternsAndPlaysNothingWhileOff) {
  using K = platform::HapticsRecord::Kind;
  Run("Bridge.Vibration.SetEnable(false) Bridge.Vibration.PlayPreset(1) "
      "Bridge.Vibration.SetEnable(true) Bridge.Vibration.SetOutputLevel(0.5) "
      "Bridge.Vibration.SetFrequencyShift(0.25) Bridge.Vibration.PlayPreset(0) Bridge.Vibration.PlayPreset(9) "
      "Bridge.Vibration.PlayPreset(10)");
  // Order and content must match exactly. Turning haptics off is itself recorded as Enable 0, but
  // the preset 1 played next leaves nothing. Presets 0 and 9 are accepted, while 10 adds no record
  // and only writes the error line.
  EXPECT_EQ(platform::Haptics::records(),
            (std::vector<platform::HapticsRecord>{{K::Enable, 0},
                                                  {K::Enable, 1},
                                                  {K::OutputLevel, 0.5f},
                                                  {K::FrequencyShift, 0.25f},
                                                  {K::Pattern, 0},
                                                  {K::Pattern, 9}}));
  EXPECT_TRUE(console.Contains("Haptics: no preset pattern 10"));
}

}  // namespace
}  // namespace fv::test
