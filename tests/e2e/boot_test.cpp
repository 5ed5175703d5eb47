// The program boots packed content end to end: shipped content without a server, the
// driver's contract with the entry module, and the first-launch wipe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e_helpers.h"
#include "tests/support/temp_dir.h"

namespace fv::test {
namespace {

namespace fs = std::filesystem;

class BootTest : public ::testing::Test {
 protected:
  // A copy of the demo content, to change before packing.
  fs::path Content() {
    const fs::path content = tmp / "content";
    if (!fs::exists(content)) CopyTree(DemoContentSource(), content);
    return content;
  }
  void SetLauncher(std::string_view source) {
    Content();
    tmp.Write("content/bin/assets/fernvale/bin/Launcher.bytes", source);
  }
  ProgramRun Run(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"run",
                                  "--content",
                                  (tmp / "shipped").string(),
                                  "--data",
                                  (tmp / "data").string(),
                                  "--virtual-clock",
                                  "--time-limit",
                                  "60"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args);
  }
  void Pack() { PackContent(Content(), tmp / "shipped", "18.1.0"); }

  TempDir tmp;
};

// A minimal entry module: the eight globals, each frame function counted, quitting itself.
constexpr std::string_view kCountingLauncher = R"(
local updates = 0
function gameInit(steps) XDebug.LogInfo('fixture: gameInit ' .. math.floor(steps)) end
function Start() XDebug.LogInfo('fixture: Start') end
function gameUpdate(dt)
  updates = updates + 1
  if updates == 1 then XDebug.LogInfo('fixture: first gameUpdate') end
  if updates == 5 then MainApplication.Instance:GameClientQuit(false) end
end
function gameLateUpdate(dt) if updates == 1 then XDebug.LogInfo('fixture: first gameLateUpdate') end end
function gameKeyEvent(key) end
function gamePause() end
function gameFocus() end
function gameRelease() XDebug.LogInfo('fixture: gameRelease') end
I_SHORTCUT
)";

std::string CountingLauncher(bool withShortcut) {
  std::string s(kCountingLauncher);
  s.replace(s.find("I_SHORTCUT"), 10, withShortcut ? "function I_ShotcutDown(k) end" : "");
  return s;
}

// No server: the check fails, the shipped content runs, the demo plays through and quits.
// On the virtual clock every step lands at a fixed frame.
TEST_F(BootTest, ShippedDemoRunsWithoutAServerAndQuits) {
  Pack();
  const ProgramRun run = Run({"--trace-frames"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.Logged("HasNewBundles:")) << run.err;
  EXPECT_FALSE(run.Logged("Launcher: OnDynamicUpdateFinished(failed)!"));
  for (const char* line : {"demo: init: 50 fixed steps per second, content 18.1.0",
                           "demo: Welcome to Fernvale, mayor!", "demo: loaded art/houses.asset",
                           "demo: The town of Fernvale is open.", "demo: No post office",
                           "demo: Good night, Fernvale.", "demo: released"}) {
    EXPECT_TRUE(run.Logged(line)) << line << "\n" << run.err;
  }
  EXPECT_NE(run.out.find("the game quit"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("scene 'Town'"), std::string::npos) << run.out;
  // The loading bar was drawn, and each step came at its frame: the check's failure and
  // loading step 3 in one frame, the driver's first frame right after the entry's init.
  EXPECT_TRUE(run.Logged("loading [")) << run.err;
  const struct {
    std::string line;
    int frame;
  } steps[] = {{LoadingStepLine(2), 3},
               {"HasNewBundles:", 7},
               {LoadingStepLine(3), 7},
               {LoadingStepLine(4), 9},
               {"demo: init:", 14},
               {"demo: first frame", 15},
               {"demo: The town of Fernvale is open.", 32},
               {"demo: quit (done) after 697 frames", 712}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    EXPECT_EQ(run.FrameOf(step.line), step.frame) << run.err;
  }
  EXPECT_EQ(run.Summary(), "ran 712 frames, 11.867 s of game time") << run.out;
  // The platform services came up through RegisterPlatformServices and every SDK thread was
  // joined before the exit, none with an escaped exception.
  EXPECT_TRUE(run.Logged(" SDK threads joined, 0 escaped exceptions")) << run.err;
}

// The demo speaks the player's language.
TEST_F(BootTest, DemoSpeaksChinese) {
  Pack();
  const ProgramRun run = Run({"--language", "zh"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.Logged("demo: 欢迎来到Fernvale，镇长！")) << run.err;
}

// The driver's contract with the entry module.
TEST_F(BootTest, DriverCallsTheEntryModulesFunctions) {
  SetLauncher(CountingLauncher(true));
  Pack();
  const ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_LT(run.Position("fixture: gameInit 50"), run.Position("fixture: Start"));
  EXPECT_LT(run.Position("fixture: Start"), run.Position("fixture: first gameUpdate"));
  EXPECT_LT(run.Position("fixture: first gameUpdate"),
            run.Position("fixture: first gameLateUpdate"));
  EXPECT_TRUE(run.Logged("fixture: gameRelease")) << run.err;
}

// "gameInit" gets the whole number of fixed steps per second, truncated.
TEST_F(BootTest, GameInitGetsWholeFixedStepsPerSecond) {
  SetLauncher(CountingLauncher(true));
  Pack();
  const struct {
    const char* step;
    const char* expected;
  } rows[] = {{"0.02", "fixture: gameInit 50\n"},
              {"0.016666668", "fixture: gameInit 59\n"},
              {"0.033333335", "fixture: gameInit 29\n"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.step);
    const ProgramRun run = Run({"--fixed-step", row.step});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.Logged(row.expected)) << run.err;
  }
}

// One global missing: one error line, no gameInit or Start, but the frame functions run.
TEST_F(BootTest, MissingGlobalSkipsInitButFramesRun) {
  SetLauncher(CountingLauncher(false));
  Pack();
  const ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.Logged("Script.initApp: Load 'Script.lua' failed, initApp call failed!"))
      << run.err;
  EXPECT_FALSE(run.Logged("fixture: gameInit"));
  EXPECT_FALSE(run.Logged("fixture: Start"));
  EXPECT_TRUE(run.Logged("fixture: first gameUpdate"));
}

// An entry module that throws: one error line with the Lua message, no script function is
// ever called, and the run goes on (here until its time limit, since nothing can quit).
TEST_F(BootTest, ThrowingEntryModuleStopsTheDriver) {
  SetLauncher(
      "function gameUpdate() XDebug.LogInfo('fixture: gameUpdate') end\n"
      "error('the entry is broken')\n");
  Pack();
  const ProgramRun run =
      RunProgram({"run", "--content", (tmp / "shipped").string(), "--data", (tmp / "data").string(),
                  "--virtual-clock", "--time-limit", "2"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(run.Logged("the entry is broken")) << run.err;
  EXPECT_FALSE(run.Logged("fixture: gameUpdate"));
  EXPECT_TRUE(run.Logged("did not quit within 2 s")) << run.err;
}

// A game that never quits is stopped by the time limit and the run fails.
TEST_F(BootTest, GameThatNeverQuitsFailsAtTheTimeLimit) {
  SetLauncher("function gameUpdate() end\n");
  Pack();
  const ProgramRun run =
      RunProgram({"run", "--content", (tmp / "shipped").string(), "--data", (tmp / "data").string(),
                  "--virtual-clock", "--time-limit", "1"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.Logged("did not quit within 1 s")) << run.err;
}

// Bad options are refused before anything runs.
TEST_F(BootTest, RefusesBadOptions) {
  const std::vector<std::vector<std::string>> rows = {
      {"--frames", "-1"},   {"--update-server", "http://example.com"},
      {"--language", "xx"}, {"--fixed-step", "0"},
      {"--content"},        {"--bogus"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.front());
    std::vector<std::string> args{"run"};
    args.insert(args.end(), row.begin(), row.end());
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.Logged("usage: fernvale run")) << run.err;
  }
  const ProgramRun missing = RunProgram({"run", "--content", (tmp / "nothing").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.Logged("no packed content")) << missing.err;
}

}  // namespace
}  // namespace fv::test
