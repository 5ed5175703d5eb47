#include "tools/run_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/console.h"

namespace fv::tools {
namespace {

// `run` boots the runtime with the empty first scene for the frames asked and returns 0.
TEST(RunCommand, RunsTheFramesAskedFor) {
  platform::Console::SetEcho(false);
  std::ostringstream out, err;
  EXPECT_EQ(RunRunCommand({"--frames", "5", "--virtual-clock"}, out, err), 0);
  EXPECT_EQ(out.str(), "fernvale: ran 5 frames, 0.083 s of game time, scene 'Boot'\n");
  EXPECT_EQ(err.str(), "");
}

// Bad options print the usage and return 2 without running.
TEST(RunCommand, RefusesBadOptions) {
  const std::vector<std::vector<std::string>> rows = {
      {"--frames"}, {"--frames", "-1"}, {"--frames", "12x"}, {"--frames", "999999999999"}, {"--fast"}};
  for (const auto& args : rows) {
    SCOPED_TRACE(args.back());
    std::ostringstream out, err;
    EXPECT_EQ(RunRunCommand(args, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("usage: fernvale run"), std::string::npos);
  }
}

}  // namespace
}  // namespace fv::tools
