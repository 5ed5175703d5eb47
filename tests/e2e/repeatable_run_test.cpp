// A run on the virtual clock repeats exactly: the demo, without a server and with a content
// update from the development server, ends at the same frame and game time on every run,
// on an idle machine and on one whose every core is busy.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_helpers.h"
#include "tests/support/temp_dir.h"
#include "tools/dev_update_server.h"

namespace fv::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUpdatedMarker = "demo: the launcher of content 18.1.1";
constexpr std::string_view kHoldWarning = "Runtime: engine work still running";

class RepeatableRunTest : public ::testing::Test {
 public:
  void SetUp() override {
    CopyTree(DemoContentSource(), tmp / "content");
    PackContent(tmp / "content", tmp / "shipped", "18.1.0");
    const std::string launcher = TempDir::Read(tmp / "content/bin/assets/fernvale/bin/Launcher.bytes");
    tmp.Write("content/bin/assets/fernvale/bin/Launcher.bytes",
              "XDebug.LogInfo('" + std::string(kUpdatedMarker) + "')\n" + launcher);
    PackContent(tmp / "content", tmp / "next", "18.1.1", tmp / "tree");
    std::string error;
    ASSERT_TRUE(server.Start({.tree = tmp / "tree"}, error)) << error;
    server.SetLogSink([](const std::string&) {});
  }

  // One first launch (a fresh data folder, so every run with the server updates), as
  // "ran N frames, T s of game time".
  std::string Run(bool withServer) {
    fs::remove_all(tmp / "data");
    std::vector<std::string> args{"run", "--content", (tmp / "shipped").string(), "--data", (tmp / "data").string(),
                                  "--virtual-clock", "--time-limit", "60"};
    if (withServer) {
      args.push_back("--update-server");
      args.push_back(server.BaseUrl());
    }
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Logged(kUpdatedMarker), withServer) << run.err;
    EXPECT_FALSE(run.Logged(kHoldWarning)) << run.err;
    EXPECT_TRUE(run.Logged("demo: released")) << run.err;
    return run.Summary();
  }

  TempDir tmp;
  tools::DevUpdateServer server;
};

TEST_F(RepeatableRunTest, SameFramesAndGameTimeIdleAndUnderLoad) {
  for (const bool withServer : {false, true}) {
    SCOPED_TRACE(withServer ? "content update" : "no server");
    const std::string idle = Run(withServer);
    ASSERT_FALSE(idle.empty());
    BusyChildren load(60);
    ASSERT_GT(load.count(), 0);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("run under load " + std::to_string(i + 1));
      EXPECT_EQ(Run(withServer), idle);
    }
  }
}

}  // namespace
}  // namespace fv::test
