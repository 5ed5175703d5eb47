// The demo tour end to end: the program plays it by itself on the virtual clock and quits,
// and its "[tour]" lines are the expected transcript, in English, in Chinese, and after a
// content update from the development server. Only the tour's own lines are compared: the
// other parts of the program write lines of their own that are not the tour's business.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "e2e_helpers.h"
#include "tests/support/temp_dir.h"
#include "tools/dev_update_server.h"

namespace fv::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "[tour] ";

// The tour's lines of a run's standard error, in order.
std::string TourLines(const std::string& err) {
  std::istringstream in(err);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.starts_with(kPrefix)) out += line + "\n";
  }
  return out;
}

std::string Fixture(const std::string& name) {
  return TempDir::Read(fs::path(FV_E2E_FIXTURES) / name);
}

class TourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyTree(DemoContentSource(), tmp / "content");
    PackContent(tmp / "content", tmp / "shipped", "18.1.0");
  }
  ProgramRun Run(std::vector<std::string> extra = {}) {
    fs::remove_all(tmp / "data");
    std::vector<std::string> args{"run",  "--content",       (tmp / "shipped").string(),
                                  "--data", (tmp / "data").string(), "--virtual-clock",
                                  "--time-limit", "60"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args);
  }
  // Checks one run against its transcript; the game quit by itself and the program exits 0.
  void ExpectTranscript(const ProgramRun& run, const std::string& fixture) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TourLines(run.err), Fixture(fixture)) << run.err;
    EXPECT_NE(run.out.find("the game quit"), std::string::npos) << run.out;
  }

  TempDir tmp;
};

// No server: the shipped content plays the tour, the same lines on every run.
TEST_F(TourTest, PlaysTheTranscriptInBothLanguages) {
  const struct {
    const char* language;
    const char* fixture;
  } rows[] = {{"en", "tour_en.txt"}, {"zh", "tour_zh.txt"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.language);
    ExpectTranscript(Run({"--language", row.language}), row.fixture);
  }
  // Frame-exact: a second run gives the very same lines.
  EXPECT_EQ(TourLines(Run().err), Fixture("tour_en.txt"));
}

// A content update from the development server changes a tour text; the tour shows the new
// one, and the launch link that names the server is taken.
TEST_F(TourTest, PlaysTheUpdatedContentFromTheDevelopmentServer) {
  const fs::path en = tmp / "content/local/assets/fernvale/localization/en/tour.bytes";
  std::string table = TempDir::Read(en);
  const std::string from = "tour_begin=The tour of Fernvale";
  ASSERT_NE(table.find(from), std::string::npos);
  table.replace(table.find(from), from.size(), "tour_begin=The updated tour of Fernvale");
  tmp.Write("content/local/assets/fernvale/localization/en/tour.bytes", table);
  PackContent(tmp / "content", tmp / "next", "18.1.1", tmp / "tree");
  tools::DevUpdateServer server;
  std::string error;
  ASSERT_TRUE(server.Start({.tree = tmp / "tree"}, error)) << error;
  server.SetLogSink([](const std::string&) {});
  const ProgramRun run = Run({"--update-server", server.BaseUrl()});
  ExpectTranscript(run, "tour_update_en.txt");
  EXPECT_TRUE(run.Logged("DynamicUpdateSuccess")) << run.err;
}

// Hostile launch links: each is refused with its line, and the tour goes on to its end.
TEST_F(TourTest, RefusesHostileLaunchLinksAndGoesOn) {
  const struct {
    const char* link;
    const char* line;
  } rows[] = {
      {"server=file:///etc/passwd", "Launch link: server refused (not an http(s) address)."},
      {"server=http://127.0.0.1:1/;rm${IFS}-rf", "Launch link: server refused (characters a server address never has)."},
      {"server=http://127.0.0.1:1/../../etc", "Launch link: server refused (characters a server address never has)."},
      {"server=", "Launch link: names no server."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.link);
    const ProgramRun run = Run({"--launch-link", row.link});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string lines = TourLines(run.err);
    EXPECT_NE(lines.find(row.line), std::string::npos) << lines;
    EXPECT_NE(lines.find("Tour over:"), std::string::npos) << lines;
    EXPECT_TRUE(run.Logged("demo: No post office")) << run.err;
  }
}

}  // namespace
}  // namespace fv::test
