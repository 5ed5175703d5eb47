// The program against a hostile or stalling update server (the development server's fault
// switches), with the run ending while transfers are in flight. Also built under
// ThreadSanitizer: the exit must stop the download workers before anything they use goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e_helpers.h"
#include "tests/support/temp_dir.h"
#include "tools/dev_update_server.h"

namespace fv::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFailedUpdate = "Launcher: OnDynamicUpdateFinished(failed)!";
constexpr std::string_view kTimeLimit = "fernvale run: the game did not quit within";

class HostileUpdateTest : public ::testing::Test {
 public:
  void SetUp() override {
    CopyTree(DemoContentSource(), tmp / "content");
    PackContent(tmp / "content", tmp / "shipped", "18.1.0");
    tmp.Write("content/local/assets/fernvale/localization/en/demo.bytes",
              TempDir::Read(tmp / "content/local/assets/fernvale/localization/en/demo.bytes") +
                  "demo_extra=Added by the update\n");
    PackContent(tmp / "content", tmp / "next", "18.1.1", tmp / "tree");
    std::string error;
    ASSERT_TRUE(server.Start({.tree = tmp / "tree"}, error)) << error;
    server.SetLogSink([](const std::string&) {});
  }

  ProgramRun Run(int timeLimit) {
    fs::remove_all(tmp / "data");
    return RunProgram({"run", "--content", (tmp / "shipped").string(), "--data", (tmp / "data").string(),
                       "--virtual-clock", "--time-limit", std::to_string(timeLimit), "--update-server",
                       server.BaseUrl()});
  }
  // Tree-relative names of the remote index and of the bundle the update changes.
  std::string RemoteIndex() const {
    const tools::DevUpdateOffer& offer = server.Offers().at("Android");
    return "Android_" + offer.version + "_" + offer.md5 + ".bytes";
  }
  std::string ChangedBundle() const {
    for (const auto& e : fs::directory_iterator(tmp / "tree/Android_18.1.1")) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("local.")) return "Android_18.1.1/" + name;
    }
    return {};
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(tmp / "data", ec); !ec && it != fs::end(it); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.ends_with(".tmp")) found.push_back(it->path().string());
    }
    return found;
  }

  TempDir tmp;
  tools::DevUpdateServer server;
};

// The run ends (its time limit) while a transfer stalls at several points of the update: it
// exits with its own status, no sanitizer report, and leaves no temporary file.
TEST_F(HostileUpdateTest, ExitDuringADownloadEndsWithTheRunsStatus) {
  struct Row {
    const char* name;
    std::function<void(tools::DevUpdateFaults&, HostileUpdateTest&)> fault;
  };
  const std::vector<Row> rows = {
      {"the check", [](auto& f, auto&) { f.stallCheckSeconds = 600; }},
      {"the index, no byte yet", [](auto& f, auto& t) { f.stallFile = t.RemoteIndex(); }},
      {"the index, half sent",
       [](auto& f, auto& t) {
         f.stallFile = t.RemoteIndex();
         f.stallAfterBytes = static_cast<std::int64_t>(fs::file_size(t.tmp / "tree" / t.RemoteIndex()) / 2);
       }},
      {"a bundle, 100 bytes sent",
       [](auto& f, auto& t) {
         f.stallFile = t.ChangedBundle();
         f.stallAfterBytes = 100;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    tools::DevUpdateFaults faults;
    row.fault(faults, *this);
    server.SetFaults(faults);
    const ProgramRun run = Run(3);
    server.SetFaults({});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(run.Logged(kTimeLimit)) << run.err;
    EXPECT_FALSE(run.Logged("Sanitizer")) << run.err;
    EXPECT_TRUE(TempFiles().empty()) << TempFiles().front();
  }
}

// Endless replies stop at their caps with a clear error; the update fails once, the boot
// goes on with the shipped content, and no partial file stays.
TEST_F(HostileUpdateTest, EndlessRepliesStopAtTheirCaps) {
  struct Row {
    const char* name;
    std::function<void(tools::DevUpdateFaults&, HostileUpdateTest&)> fault;
    bool failed;  // the boot's warning of a failed update (a failed check is no update)
  };
  const std::vector<Row> rows = {
      {"the check's reply", [](auto& f, auto&) { f.endlessCheck = true; }, false},
      {"the remote index", [](auto& f, auto& t) { f.endlessFile = t.RemoteIndex(); }, true},
      {"a bundle (its index size)", [](auto& f, auto& t) { f.endlessFile = t.ChangedBundle(); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    tools::DevUpdateFaults faults;
    row.fault(faults, *this);
    server.SetFaults(faults);
    const ProgramRun run = Run(60);
    server.SetFaults({});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.Logged("exceeds the limit of")) << run.err;
    EXPECT_EQ(run.Logged(kFailedUpdate), row.failed) << run.err;
    EXPECT_TRUE(run.Logged("demo: Good night, Fernvale.")) << run.err;
    EXPECT_TRUE(TempFiles().empty()) << TempFiles().front();
  }
}

}  // namespace
}  // namespace fv::test
