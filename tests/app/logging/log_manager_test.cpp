// The error-log hook: which lines become reports, the report's message, the rate limit,
// and the development tester that throws on a schedule.

#include "app/logging/log_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/hub/app_bindings.h"
#include "app/logging/crash_manager.h"
#include "engine/lua/lua_script_mgr.h"
#include "app/logging/x_debug.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/recording_delegates.h"

namespace fv::test {
namespace {

using platform::Console;
using platform::LogType;
using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

class LogManagerTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    crash = std::make_shared<RecordingCrashPlatform>();
    CrashManager::SetPlatform(crash);
    CrashManager::Instance()->set_Enabled(true);
    // These routes are static and capture the fixture, so TearDown replaces them with empty ones
    // first. Each test steers the hook through allow and traceback and reads the results from
    // crash and analytics.
    LogManager::SetReportRoutes({
        .checkExceptThreshold = [this] { return allow; },
        .dc = [this](const std::string& n, const std::string& v) { analytics.push_back("Dc " + n + "=" + v); },
        .dcBI = [this](const std::string& n, const std::string& v) { analytics.push_back("DcBI " + n + "=" + v); },
        .luaTraceback = [this] { return traceback; },
    });
    LogManager::Instance()->Init("");
  }
  void TearDown() override {
    LogManager::SetReportRoutes({});
    LogManager::Instance()->Destroy();
    CrashManager::Instance()->Destroy();
    CrashManager::SetPlatform(nullptr);
    AppFixture::TearDown();
  }

  std::shared_ptr<RecordingCrashPlatform> crash;
  std::vector<std::string> analytics;
  bool allow = true;
  // While this is empty, the report has no lua: part.
  std::string traceback;
};

TEST_F(LogManagerTest, OnlyErrorAndExceptionLinesAreReported) {
  const struct {
    LogType type;
    bool reported;
  } rows[] = {{LogType::Error, true},    {LogType::Exception, true}, {LogType::Warning, false},
              {LogType::Assert, false},  {LogType::Log, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(platform::LogTypeName(row.type));
    // Both recorders gather across rows, so they are emptied before each write; otherwise the
    // counts below would include earlier rows.
    crash->calls.clear();
    analytics.clear();
    Console::Write(row.type, "m", "at A()");
    EXPECT_EQ(crash->calls.size(), row.reported ? 1u : 0u);
    // One reported line gives two analytics entries, one through dc and one through dcBI, beside
    // the single crash call.
    EXPECT_EQ(analytics.size(), row.reported ? 2u : 0u);
  }
}

TEST_F(LogManagerTest, TheReportCarriesTheConditionAndTheLuaTracebackWhenThereIsOne) {
  XDebug::LogError("boom");
  // Changed between the two errors, so the same test sees both message shapes: the condition
  // followed directly by the stack, and the condition, then lua: with the traceback, then the
  // stack on a new line.
  traceback = "stack traceback:\n\tmain.lua:3";
  Console::Exception("bad", "at B()");
  EXPECT_EQ(crash->calls, (std::vector<std::string>{
                              "exception:condition:boom\n ",
                              "exception:condition:bad\n lua:stack traceback:\n\tmain.lua:3\nat B()",
                          }));
  // Analytics get the bare condition under log_error, without the stack or the Lua traceback.
  EXPECT_EQ(analytics, (std::vector<std::string>{"Dc log_error=boom", "DcBI log_error=boom", "Dc log_error=bad",
                                                 "DcBI log_error=bad"}));
}

// Without a traceback route the VM owner's traceback is used: an error line written from a
// running script carries where the script was.
TEST_F(LogManagerTest, AnErrorFromARunningScriptCarriesItsTraceback) {
  // Replaces the routes from SetUp. Leaving luaTraceback unset is what brings in the traceback of
  // the running VM.
  LogManager::SetReportRoutes({.checkExceptThreshold = [] { return true; }});
  AddAppLuaBindings();
  auto scripts = LuaScriptMgr::Instance();
  // The leading = in the chunk name makes Lua use the rest as it stands, so the traceback names
  // the place as game:1.
  platform::LuaStatus s = scripts->Env().DoString("local function f() XDebug.LogError('scripted') end f()", "=game");
  ASSERT_TRUE(s.ok) << s.ToString();
  // Written while the VM still exists but runs no script, so its report must have no lua: part. It
  // has to come before Destroy for that to mean anything.
  XDebug::LogError("native");
  scripts->Destroy();
  platform::LuaBindings::Remove("app");
  ASSERT_EQ(crash->calls.size(), 2u);
  EXPECT_EQ(crash->calls[0].rfind("exception:condition:scripted\n lua:stack traceback:", 0), 0u) << crash->calls[0];
  EXPECT_NE(crash->calls[0].find("game:1"), std::string::npos) << crash->calls[0];
  EXPECT_EQ(crash->calls[1], "exception:condition:native\n ");
}

TEST_F(LogManagerTest, ALineTheRateLimitRefusesSendsNothing) {
  allow = false;
  XDebug::LogError("refused");
  EXPECT_TRUE(crash->calls.empty());
  EXPECT_TRUE(analytics.empty());
}

TEST_F(LogManagerTest, ItDoesNotReEnterItselfWhenWhatItCallsWritesErrors) {
  // The dc route writes an error line of its own while the first one is being reported, and the
  // threshold always passes. Without a guard in the hook that line would be reported in turn and
  // call dc again, without end. The single crash call shows that the inner line is ignored.
  LogManager::SetReportRoutes({
      .checkExceptThreshold = [] { return true; },
      .dc = [](const std::string&, const std::string&) { Console::Error("analytics is down"); },
      .dcBI = {},
      .luaTraceback = [] { return std::string(); },
  });
  XDebug::LogError("first");
  EXPECT_EQ(crash->calls, std::vector<std::string>{"exception:condition:first\n "});
}

TEST_F(LogManagerTest, NothingBeforeTheCrashPlatformStartsAndNothingFromOtherThreads) {
  CrashManager::Instance()->set_Enabled(false);
  XDebug::LogError("early");
  // Turned on before the worker writes, so the closed gate cannot be the reason that the worker's
  // line is absent.
  CrashManager::Instance()->set_Enabled(true);
  // The join makes sure the line has been written before the checks. If it were handled, analytics
  // would hold four entries and not two.
  std::thread([] { Console::Error("from a worker"); }).join();
  EXPECT_TRUE(crash->calls.empty());
  EXPECT_EQ(analytics.size(), 2u) << "analytics still hears the early line";
}

TEST_F(LogManagerTest, TheHookIsRegisteredOnceAcrossInstances) {
  // A second Init after Destroy must not add the hook again: with two hooks the one error would be
  // reported twice.
  LogManager::Instance()->Destroy();
  LogManager::Instance()->Init("");
  XDebug::LogError("once");
  EXPECT_EQ(crash->calls.size(), 1u);
}

// The window: whole seconds since the last passing report must exceed the threshold.
TEST(ErrorReportRateLimit, PassesWhenTheWholeSecondsExceedTheThreshold) {
  // A clock moved by hand, read by the limit through the lambda, so the rows need no real waiting.
  steady_clock::time_point now{};
  ErrorReportRateLimit limit([&now] { return now; });
  const struct {
    const char* name;
    steady_clock::duration advance;
    float threshold;
    bool passes;
  } rows[] = {
      {"5 s after the start with threshold 10", seconds(5), 10, false},
      {"70 s after the start", seconds(65), 10, true},
      {"5 s after the passing one", seconds(5), 10, false},
      {"10 s: not more than 10", seconds(5), 10, false},
      {"11 s", seconds(1), 10, true},
      {"threshold 0, 0.9 s: 0 whole seconds", milliseconds(900), 0, false},
      {"threshold 0, 1.2 s", milliseconds(300), 0, true},
      {"fractional threshold 2.5, 3 s", seconds(3), 2.5f, true},
      {"fractional threshold 2.5, 2 s", seconds(2), 2.5f, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Advances add up over the rows, so their order matters. The passes fall at 70, 81, 82.2 and
    // 85.2 s. The refusals at 75 and 80 s do not restart the window, which is why 81 s counts as
    // 11 s since the pass at 70. At 81.9 s the 0.9 s elapsed is cut to 0, which is not more than
    // 0.
    now += row.advance;
    EXPECT_EQ(limit.Check(row.threshold), row.passes);
  }
}

TEST_F(LogManagerTest, TheTesterThrowsOnTheFirstFrameThenEvery61Frames) {
  root->AddComponent<CrashlyticsTester>();
  std::vector<int> frames;
  for (int f = 1; f <= 130; ++f) {
    // Cleared on each frame, so a match below belongs to this frame. The crash calls are not
    // cleared and add up to three.
    console.Clear();
    Step();
    if (console.Contains("test exception please ignore")) frames.push_back(f);
  }
  // 1 + 61 = 62 and 62 + 61 = 123; the next would be 184, beyond the 130 frames run here.
  EXPECT_EQ(frames, (std::vector<int>{1, 62, 123}));
  EXPECT_EQ(crash->calls.size(), 3u) << "each throw reaches the crash report";
}

}  // namespace
}  // namespace fv::test
