/*
 * Runs `RunFernvale` in process on tables of command lines, with string streams in place of the
 * two outputs. Each row checks three things together: the exit code, the stream that carries the
 * usage, and that the other cases' stream stays empty.
 */
#include "tools/command_help.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fv::tools {
namespace {

// Asking for help is a success: the usage goes to standard output and nothing runs.
TEST(CommandHelp, HelpPrintsTheUsageOnStandardOutputAndSucceeds) {
  // A help flag counts after a subcommand and after other options too, as in `run --frames 3 -h`.
  // Plain `pack --help` answers with the usage that starts with the bundle form.
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{"--help"}, "usage: fernvale [run]"},
      {{"-h"}, "usage: fernvale [run]"},
      {{"help"}, "usage: fernvale [run]"},
      {{"run", "--help"}, "usage: fernvale run"},
      {{"run", "--frames", "3", "-h"}, "usage: fernvale run"},
      {{"pack", "--help"}, "usage: fernvale pack bundle"},
      {{"pack", "bundle", "-h"}, "usage: fernvale pack bundle"},
      {{"pack", "content", "--help"}, "usage: fernvale pack content"},
      {{"serve-updates", "--help"}, "usage: fernvale serve-updates"},
  };
  for (const auto& [args, usage] : rows) {
    SCOPED_TRACE(args.front() + " " + args.back());
    std::ostringstream out, err;
    EXPECT_EQ(RunFernvale(args, out, err), 0);
    // `rfind` from position 0 can match only at the very start, so text printed before the usage
    // fails the row.
    EXPECT_EQ(out.str().rfind(usage, 0), 0u) << out.str();
    EXPECT_EQ(err.str(), "");
  }
}

// Mistakes keep exiting 2 with the usage on standard error.
TEST(CommandHelp, MistakesPrintTheUsageOnStandardErrorAndExit2) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{"frobnicate"}, "usage: fernvale [run]"},
      {{"--frames", "3"}, "usage: fernvale [run]"},
      {{"run", "--fast"}, "usage: fernvale run"},
      {{"pack"}, "usage: fernvale pack bundle"},
      {{"pack", "content", "--bogus"}, "usage: fernvale pack content"},
      {{"serve-updates"}, "usage: fernvale serve-updates"},
  };
  for (const auto& [args, usage] : rows) {
    SCOPED_TRACE(args.front() + " " + args.back());
    std::ostringstream out, err;
    EXPECT_EQ(RunFernvale(args, out, err), 2);
    EXPECT_EQ(out.str(), "");
    // Unlike the help case, the usage may stand anywhere in the output, which leaves room for an
    // error message before it.
    EXPECT_NE(err.str().find(usage), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace fv::tools
