/*
 * Calls RunRunCommand directly with argument lists and string streams, and judges it by its return
 * code and the text it wrote. Options it cannot accept give 2, while a well-formed option naming a
 * folder it cannot use gives 1.
 */
#include "tools/run_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/temp_dir.h"

namespace fv::tools {
namespace {

// Bad options print the usage and return 2 without running anything.
TEST(RunCommand, RefusesBadOptions) {
  const std::vector<std::vector<std::string>> rows = {{"--frames"},
                                                      {"--frames", "-1"},
                                                      {"--frames", "12x"},
                                                      {"--frames", "999999999999"},
                                                      {"--time-limit", "0"},
                                                      {"--fixed-step", "2"},
                                                      {"--update-server", "http://10.0.0.1:8080"},
                                                      {"--update-server", "ftp://127.0.0.1"},
                                                     {"--update-server", "http://localhost.example.com"},
                                                     {"--update-server", "http://127.0.0.1.nip.io:80"},
                                                      {"--language", "klingon"},
                                                      {"--fast"}};
  for (const auto& args : rows) {
    // A one-word row has the same front and back, so its trace reads "--fast --fast".
    SCOPED_TRACE(args.front() + " " + args.back());
    std::ostringstream out, err;
    EXPECT_EQ(RunRunCommand(args, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("usage: fernvale run"), std::string::npos);
  }
}

// A content folder without a packed index is refused before the runtime starts.
TEST(RunCommand, RefusesAFolderWithoutPackedContent) {
  test::TempDir tmp;
  std::ostringstream out, err;
  EXPECT_EQ(RunRunCommand({"--content", tmp.path().string()}, out, err), 1);
  EXPECT_NE(err.str().find("no packed content"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace fv::tools
