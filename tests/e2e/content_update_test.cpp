// The start-up content update end to end: the program against the development update
// server on 127.0.0.1, serving a newer pack of the demo content.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_helpers.h"
#include "platform/core/application.h"
#include "platform/core/player_prefs.h"
#include "tests/support/temp_dir.h"
#include "tools/dev_update_server.h"

namespace fv::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFailedUpdate = "Launcher: OnDynamicUpdateFinished(failed)!";
constexpr std::string_view kUpdatedMarker = "demo: the launcher of content 18.1.1";

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size()))
    ++n;
  return n;
}

class ContentUpdateTest : public ::testing::Test {
 public:
  void SetUp() override {
    CopyTree(DemoContentSource(), tmp / "content");
    PackContent(tmp / "content", tmp / "shipped", "18.1.0");
    // The next content version: a new entry module and a changed text table.
    const std::string launcher =
        TempDir::Read(tmp / "content/bin/assets/fernvale/bin/Launcher.bytes");
    tmp.Write("content/bin/assets/fernvale/bin/Launcher.bytes",
              "XDebug.LogInfo('" + std::string(kUpdatedMarker) + "')\n" + launcher);
    tmp.Write("content/local/assets/fernvale/localization/en/demo.bytes",
              TempDir::Read(tmp / "content/local/assets/fernvale/localization/en/demo.bytes") +
                  "demo_extra=Added by the update\n");
    PackContent(tmp / "content", tmp / "next", "18.1.1", tmp / "tree");
    std::string error;
    ASSERT_TRUE(server.Start({.tree = tmp / "tree"}, error)) << error;
    server.SetLogSink([](const std::string&) {});
  }

  ProgramRun Run(bool withServer, std::vector<std::string> extra = {"--trace-frames"}) {
    std::vector<std::string> args{"run",
                                  "--content",
                                  (tmp / "shipped").string(),
                                  "--data",
                                  (tmp / "data").string(),
                                  "--virtual-clock",
                                  "--time-limit",
                                  "60"};
    if (withServer) {
      args.push_back("--update-server");
      args.push_back(server.BaseUrl());
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args);
  }

  // A data folder that has seen this build before, so the first-launch wipe leaves what a
  // test puts into the persistent folder.
  void KnownBuild() {
    fs::remove_all(tmp / "data");
    platform::Application::set_dataRoot(tmp / "data");
    platform::PlayerPrefs::Reload();
    platform::PlayerPrefs::SetString("kAppBundle", "18.1.0");
    ASSERT_TRUE(platform::PlayerPrefs::Save());
    platform::Application::ResetToDefaults();
  }

  fs::path Persistent() const { return tmp / "data/persistent/Android"; }
  std::string PersistentVersion() const {
    return TempDir::Read(Persistent() / "Version/Version.bytes");
  }
  // The stored name of the updated script bundle, as the tree holds it.
  std::string UpdatedScriptBundle() const {
    for (const auto& e : fs::directory_iterator(tmp / "tree/Android_18.1.1")) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("bin.")) return name;
    }
    return {};
  }

  TempDir tmp;
  tools::DevUpdateServer server;
};

// The update downloads the changed files, patches the index, records the version, and
// the new entry module runs; the next start runs it from the persistent folder without a
// server.
TEST_F(ContentUpdateTest, UpdateInstallsTheNewContent) {
  const ProgramRun run = Run(true, {"--trace-frames"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(run.Logged(kFailedUpdate)) << run.err;
  EXPECT_TRUE(run.Logged(kUpdatedMarker)) << run.err;
  EXPECT_TRUE(run.Logged("DynamicUpdateSuccess")) << run.err;
  EXPECT_TRUE(run.Logged("demo: init: 50 fixed steps per second, content 18.1.1")) << run.err;
  EXPECT_EQ(PersistentVersion(), "18.1.1\n");
  const std::string bin = UpdatedScriptBundle();
  ASSERT_FALSE(bin.empty());
  EXPECT_TRUE(fs::is_regular_file(Persistent() / bin));
  EXPECT_NE(TempDir::Read(Persistent() / "Version/FileIndex.bytes").find(bin.substr(4, 32)),
            std::string::npos);
  // The update's megabytes were drawn on the loading bar.
  EXPECT_TRUE(run.Logged("MB/")) << run.err;
  // On the virtual clock each step of the update lands at a fixed frame.
  const struct {
    std::string line;
    int frame;
  } steps[] = {{LoadingStepLine(2), 3},
               {R"([outside] crash-push: LogEvent("DFileIndices", ["val"="true")", 9},
               {R"([outside] crash-push: LogEvent("DynamicUpdateSuccess", ["val"="18.1.1")", 15},
               {LoadingStepLine(3), 17},
               {LoadingStepLine(4), 19},
               {kUpdatedMarker.data(), 24}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    EXPECT_EQ(run.FrameOf(step.line), step.frame) << run.err;
  }
  EXPECT_EQ(run.Summary(), "ran 725 frames, 12.083 s of game time") << run.out;

  const ProgramRun again = Run(false);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(again.Logged(kUpdatedMarker)) << again.err;
}

// A persisted bundle that no longer matches its index entry is dropped: the shipped one
// runs.
TEST_F(ContentUpdateTest, CorruptedPersistedBundleFallsBackToShipped) {
  ASSERT_EQ(Run(true).exitCode, 0);
  const fs::path bin = Persistent() / UpdatedScriptBundle();
  std::string bytes = TempDir::Read(bin);
  ASSERT_FALSE(bytes.empty());
  bytes[bytes.size() / 2] ^= 0x5a;
  tmp.Write(fs::relative(bin, tmp.path()).string(), bytes);

  const ProgramRun run = Run(false);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(run.Logged(kUpdatedMarker)) << run.err;
  EXPECT_TRUE(run.Logged("demo: Good night, Fernvale.")) << run.err;
  // The fallback is said, with the bundle and the reason.
  EXPECT_TRUE(run.Logged("ReadFileIndicesTask: the stored bundle bin")) << run.err;
  EXPECT_TRUE(run.Logged("does not have the MD5 its index entry names")) << run.err;
}

// A new app build (a changed "kAppBundle") wipes the persistent folder: the shipped
// content runs and the build's version is stored.
TEST_F(ContentUpdateTest, NewAppBuildWipesThePersistentFolder) {
  ASSERT_EQ(Run(true).exitCode, 0);
  ASSERT_TRUE(fs::exists(Persistent() / "Version/Version.bytes"));
  platform::Application::set_dataRoot(tmp / "data");
  platform::PlayerPrefs::Reload();
  EXPECT_EQ(platform::PlayerPrefs::GetString("kAppBundle"), "18.1.0");
  platform::PlayerPrefs::SetString("kAppBundle", "18.0.9");
  ASSERT_TRUE(platform::PlayerPrefs::Save());

  const ProgramRun run = Run(false);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(run.Logged(kUpdatedMarker)) << run.err;
  EXPECT_FALSE(fs::exists(Persistent() / "Version/Version.bytes"));
  EXPECT_FALSE(fs::exists(Persistent() / UpdatedScriptBundle()));
  platform::PlayerPrefs::Reload();
  EXPECT_EQ(platform::PlayerPrefs::GetString("kAppBundle"), "18.1.0");
  platform::Application::ResetToDefaults();
}

// Each server fault gives exactly one outcome, the boot goes on with the content it had,
// and only what the fault allows is written.
TEST_F(ContentUpdateTest, ServerFaultsEachGiveOneOutcome) {
  struct Row {
    const char* name;
    std::function<void(tools::DevUpdateFaults&, ContentUpdateTest&)> fault;
    bool failed;     // the boot's warning of a failed update
    bool installed;  // the new version is in place
    const char* logged;
    int step3Frame;  // the frames of loading steps 3 and 4, fixed on the virtual clock
    int step4Frame;
  };
  const std::vector<Row> rows = {
      {"no update", [](auto& f, auto&) { f.noUpdate = true; }, false, false,
       "demo: The post office answered: {\"update\":false}", 7, 9},
      // The reply's fault goes to the crash reporter; the update then asks for the index of
      // 18.1.0, which the server does not have.
      {"bad version", [](auto& f, auto&) { f.badVersion = "1.2"; }, true, false,
       R"([outside] crash-push: LogEvent("DFileIndices", ["val"="false")", 9, 9},
      {"check time-out", [](auto& f, auto&) { f.stallCheckSeconds = 30; }, false, false,
       "HasNewBundles:", 247, 249},
      {"remote index MD5 mismatch", [](auto& f, auto&) { f.wrongMd5 = true; }, true, false,
       R"([outside] crash-push: LogEvent("DFileIndices", ["val"="false")", 9, 9},
      {"one failed file",
       [](auto& f, auto& t) { f.failFile = "Android_18.1.1/" + t.UpdatedScriptBundle(); }, true,
       false, R"([outside] crash-push: LogEvent("DynamicUpdateFailed", ["val"="18.1.1")", 15, 15},
      {"failed patch",
       [](auto&, auto& t) {
         fs::create_directories(t.Persistent() / "Version/FileIndex.bytes.tmp/blocked");
       },
       true, false, R"([outside] crash-push: LogEvent("DynamicUpdateSuccess", ["val"="18.1.1")", 17, 17},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KnownBuild();
    tools::DevUpdateFaults faults;
    row.fault(faults, *this);
    server.SetFaults(faults);
    const ProgramRun run = Run(true);
    server.SetFaults({});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Count(run.err, kFailedUpdate), row.failed ? 1u : 0u) << run.err;
    EXPECT_EQ(run.Logged(kUpdatedMarker), row.installed) << run.err;
    EXPECT_NE(PersistentVersion(), "18.1.1\n");
    if (row.logged) {
      EXPECT_TRUE(run.Logged(row.logged)) << run.err;
    }
    EXPECT_TRUE(run.Logged("demo: Good night, Fernvale.")) << run.err;
    // Loading steps 2, 3 and 4 in order, each once, at fixed frames: step 2 in the third
    // frame whatever the server does, steps 3 and 4 where the row's outcome puts them.
    const std::size_t s2 = run.Position(LoadingStepLine(2)),
                      s3 = run.Position(LoadingStepLine(3)),
                      s4 = run.Position(LoadingStepLine(4));
    EXPECT_TRUE(s2 < s3 && s3 < s4 && s4 != std::string::npos) << run.err;
    EXPECT_EQ(run.FrameOf(LoadingStepLine(2)), 3) << run.err;
    EXPECT_EQ(run.FrameOf(LoadingStepLine(3)), row.step3Frame);
    EXPECT_EQ(run.FrameOf(LoadingStepLine(4)), row.step4Frame);
  }
}

}  // namespace
}  // namespace fv::test
