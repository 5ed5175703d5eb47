// The main-loop driver: the contract of global script functions, the order of the calls in
// a frame, and that no script error stops the loop.

#include "app/driver/script.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/logging/crash_manager.h"
#include "engine/lua/lua_script_mgr.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/lua/lua_ref.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/recording_delegates.h"

namespace fv::test {
namespace {

using platform::LogType;

// Every global the driver looks up, each appending its name (and argument) to `log`.
constexpr const char* kAllFunctions = R"(
  log = log or {}
  local function rec(s) log[#log + 1] = s end
  function gameInit(n) rec('init:' .. n) end
  function Start() rec('Start') end
  function gamePause() rec('pause') end
  function gameFocus() rec('focus') end
  function gameRelease() rec('release') end
  function gameKeyEvent(k) rec('key:' .. k) end
  function gameUpdate(dt) rec('update') end
  function gameLateUpdate(dt) rec('late') end
  function I_ShotcutDown(x) rec('shortcut') end
)";

class ScriptTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    mgr = LuaScriptMgr::Instance();
    mgr->SetLoader([this](const std::string& path) -> std::optional<std::string> {
      auto it = modules.find(path);
      if (it == modules.end()) return std::nullopt;
      return it->second;
    });
  }
  void TearDown() override {
    CrashManager::SetPlatform(nullptr);
    CrashManager::Instance()->set_Enabled(false);
    runtime.reset();
    mgr->Destroy();
    mgr.reset();
    AppFixture::TearDown();
  }

  Script* AddDriver() { return root->AddComponent<Script>(); }
  std::string Log() {
    platform::LuaStatus s = mgr->Env().DoString("joined = table.concat(log or {}, ',')", "=test");
    EXPECT_TRUE(s.ok) << s.ToString();
    return mgr->Env().GetGlobal<std::string>("joined").value_or("?");
  }
  void ClearLog() { (void)mgr->Env().DoString("log = {}", "=test"); }

  std::map<std::string, std::string> modules;
  std::shared_ptr<LuaScriptMgr> mgr;
};

// The whole contract: start-up after RuntimeContext, gameInit then Start, the back key
// before the frame's update, the late call, and the application events.
TEST_F(ScriptTest, DrivesTheScriptsThroughTheFixedGlobals) {
  modules["Launcher"] = std::string("assert(RuntimeContext.APP_NAME == 'qvo'); log = {'launcher'}") + kAllFunctions;
  ASSERT_NE(AddDriver(), nullptr);
  EXPECT_EQ(Log(), "launcher,init:50.0,Start");

  ClearLog();
  Step();
  platform::Input::QueueKeyDown(platform::KeyCode::Escape);
  Step();
  EXPECT_EQ(Log(), "update,late,key:27,update,late");

  ClearLog();
  runtime->SetPaused(true);
  runtime->SetPaused(false);
  runtime->Quit();
  EXPECT_EQ(Log(), "pause,focus,release");
}

// "gameInit" gets the whole number of fixed steps per second, truncated in single
// precision: the float nearest 1/60 s gives 59.999996 and so 59 (passed as a float).
TEST_F(ScriptTest, GameInitReceivesTheTruncatedFixedStepsPerSecond) {
  struct Row {
    float step;
    int expected;
  };
  for (const Row& row : {Row{0.02f, 50}, Row{1.0f / 60.0f, 59}, Row{1.0f / 30.0f, 29}}) {
    SCOPED_TRACE(row.step);
    EXPECT_EQ(Script::FixedStepsPerSecond(row.step), row.expected);
  }
  modules["Launcher"] = kAllFunctions;
  platform::Time::set_fixedDeltaTime(1.0f / 60.0f);
  AddDriver();
  EXPECT_EQ(Log(), "init:59.0,Start");
}

// An entry module that throws: a crash report and one error line with the Lua message,
// the driver gone before its first frame, and no script function ever called.
TEST_F(ScriptTest, FailingEntryModuleRemovesTheDriverAndCallsNothing) {
  auto crash = std::make_shared<RecordingCrashPlatform>();
  CrashManager::SetPlatform(crash);
  CrashManager::Instance()->set_Enabled(true);
  modules["Launcher"] = std::string(kAllFunctions) + "\nerror('launcher broke')";

  EXPECT_EQ(AddDriver(), nullptr);
  Step(3);
  runtime->SetPaused(true);
  runtime->Quit();

  EXPECT_EQ(Log(), "");
  EXPECT_EQ(root->GetComponent<Script>(), nullptr);
  std::vector<std::string> errors = console.Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("launcher broke"), std::string::npos) << errors[0];
  ASSERT_EQ(crash->calls.size(), 1u);
  EXPECT_NE(crash->calls[0].find("exception:"), std::string::npos);
  EXPECT_NE(crash->calls[0].find("launcher broke"), std::string::npos);
}

// A missing entry module fails the same way (the require's message names it).
TEST_F(ScriptTest, MissingEntryModuleIsAStartupFailure) {
  EXPECT_EQ(AddDriver(), nullptr);
  std::vector<std::string> errors = console.Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Launcher"), std::string::npos) << errors[0];
}

// One global missing: the error line, neither gameInit nor Start, but the functions that
// exist are still called every frame.
TEST_F(ScriptTest, OneMissingGlobalSkipsInitButKeepsTheFrameCalls) {
  modules["Launcher"] = std::string(kAllFunctions) + "\nI_ShotcutDown = nil";
  ASSERT_NE(AddDriver(), nullptr);
  EXPECT_EQ(console.Messages(LogType::Error), std::vector<std::string>{std::string(Script::kInitFailedLine)});
  Step(2);
  runtime->Quit();
  EXPECT_EQ(Log(), "update,late,update,late,release");
}

// A global that is not a function counts as missing.
TEST_F(ScriptTest, AGlobalThatIsNotAFunctionCountsAsMissing) {
  modules["Launcher"] = std::string(kAllFunctions) + "\ngameKeyEvent = {}";
  AddDriver();
  EXPECT_TRUE(console.Contains(Script::kInitFailedLine));
  EXPECT_EQ(Log(), "");
}

// A script error in any call is one error line (name, message, traceback) through the
// logging facade, and the loop goes on: the same frame's late call and the next frame run.
TEST_F(ScriptTest, AScriptErrorIsLoggedAndTheNextFrameStillRuns) {
  modules["Launcher"] = std::string(kAllFunctions) + R"(
    local n = 0
    function gameInit(x) error('init broke') end
    function gameUpdate(dt) n = n + 1; log[#log + 1] = 'update' .. n; if n == 1 then error('update broke') end end
  )";
  ASSERT_NE(AddDriver(), nullptr);
  Step(2);
  EXPECT_EQ(Log(), "Start,update1,late,update2,late");

  std::vector<std::string> errors = console.Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 2u);
  struct Row {
    const char* name;
    const char* message;
  };
  const Row rows[] = {{"gameInit: ", "init broke"}, {"gameUpdate: ", "update broke"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(errors[i].rfind(rows[i].name, 0), 0u) << errors[i];
    EXPECT_NE(errors[i].find(rows[i].message), std::string::npos);
    EXPECT_NE(errors[i].find("stack traceback:"), std::string::npos);
  }
  // Written on the main thread, so the error-log hook sees them; nothing as an exception.
  for (const platform::ConsoleLine& line : console.Lines()) {
    if (line.type == LogType::Error) {
      EXPECT_TRUE(line.mainThread);
    }
  }
  EXPECT_TRUE(console.Messages(LogType::Exception).empty());
}

// Functions are looked up once: redefining a global later changes nothing.
TEST_F(ScriptTest, LaterRedefinitionsDoNotChangeWhatIsCalled) {
  modules["Launcher"] = kAllFunctions;
  AddDriver();
  ClearLog();
  (void)mgr->Env().DoString("function gameUpdate() log[#log + 1] = 'new' end", "=test");
  Step();
  EXPECT_EQ(Log(), "update,late");
}

// The VM's housekeeping tick is skipped on a frame longer than the smoothed frame time,
// and "gameLateUpdate" is still called. The tick is observed through a script reference
// dropped off the main thread, which only the tick releases.
TEST_F(ScriptTest, SlowFrameSkipsTheHousekeepingTick) {
  modules["Launcher"] = std::string(kAllFunctions) + "\nkept = {}";
  AddDriver();
  for (int i = 0; i < 20; ++i) StepSeconds(0.016);
  auto dropElsewhere = [&] {
    std::optional<platform::LuaRef> ref = mgr->Env().GetGlobal<platform::LuaRef>("kept");
    ASSERT_TRUE(ref.has_value());
    std::thread([r = std::move(*ref)]() mutable { r = platform::LuaRef(); }).join();
    ASSERT_EQ(mgr->Env().PendingReleases(), 1u);
  };
  dropElsewhere();
  ClearLog();
  StepSeconds(0.1);
  EXPECT_EQ(mgr->Env().PendingReleases(), 1u);
  EXPECT_EQ(Log(), "update,late");

  for (int i = 0; i < 20; ++i) StepSeconds(0.016);
  EXPECT_EQ(mgr->Env().PendingReleases(), 0u);
}

}  // namespace
}  // namespace fv::test
