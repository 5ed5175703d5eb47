// The in-game prefetch: a reply the scripts hold or a check of its own, files staged in
// ".fetch" and nothing installed, the shared required version across prefetches, and its
// failures; the scripts' constructor and Start.
#include "app/update/in_game_update_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/hub/app_bindings.h"
#include "engine/files/file_names.h"
#include "engine/indexload/load_file_indices_task.h"
#include "platform/lua/lua_env.h"
#include "tests/app/update/update_fixture.h"

namespace fv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Prefetch runs one processor to its outcome; Staged and Required show the two things a prefetch
// may change, the files in ".fetch" and the version shared between processors. Tests that get as
// far as comparing bundles call LoadLocalIndex first.
class InGameUpdateTest : public UpdateFixture {
 protected:
  // The running game has loaded its index.
  void LoadLocalIndex() {
    auto load = engine->FileManager()->LoadFileIndices();
    StepUntil([&] { return load->Finished(); });
  }
  bool Prefetch(const std::string& content = {}) {
    std::vector<bool> outcomes;
    auto processor = std::make_shared<InGameUpdateProcessorAsync>(
        [&](bool ok) { outcomes.push_back(ok); },
        [&](float percent, int done, int total) { progress.push_back({percent, done, total}); });
    // Empty content makes the processor send its own check; any other text is taken as the reply,
    // and no check is sent.
    processor->Start(content);
    // Dropped before the first frame, so the run also shows that the processor keeps itself alive
    // until its outcome.
    processor.reset();
    frames = StepUntil([&] { return !outcomes.empty(); });
    Settle();
    // As the callbacks refer to locals of this function, everything has to be over by the time it
    // returns; a second outcome is counted here.
    EXPECT_EQ(outcomes.size(), 1u);
    return !outcomes.empty() && outcomes[0];
  }
  // The path a bundle would have once staged, whether or not it is there. A name that is not in
  // the pack gives an empty string.
  std::string Staged(const tools::PackedContent& packed, const std::string& name) const {
    for (const auto& b : packed.bundles) {
      if (b.fileName == name) return Persistent(".fetch/" + StoredFileName(b.fileName, b.contentHash));
    }
    return {};
  }
  std::string Required() const {
    // Null until a processor has started after a reset, and shown as "(none)".
    const VersionPtr& v = InGameUpdateProcessorAsync::RequiredVersion();
    return v ? v->ToString() : "(none)";
  }

  // `percent` runs up to 1, while `done` and `total` count bytes, not files.
  struct Progress {
    float percent;
    int done;
    int total;
  };
  std::vector<Progress> progress;
  int frames = 0;  // the last prefetch's, to its outcome
};

TEST_F(InGameUpdateTest, ReplyWithoutUpdateSendsNothing) {
  ShipAndOffer("18.1.0", "18.1.7", "new ui");
  // The server runs although no request is expected; the empty list below therefore means that
  // none was sent.
  Serve();

  EXPECT_TRUE(Prefetch(R"({"update":false,"version":"18.1.7"})"));

  EXPECT_THAT(ServerRequests(), IsEmpty());
  EXPECT_THAT(analytics->calls, IsEmpty());
  EXPECT_EQ(Required(), "18.1.0");  // the first Start took the engine's version
}

TEST_F(InGameUpdateTest, UnreadableReplyIsAnErrorLineAndNoUpdate) {
  ShipAndOffer("18.1.0", "18.1.7", "new ui");
  Serve();
  const std::vector<std::pair<std::string, std::string>> rows = {
      {R"({"update":true,"host":"http://127.0.0.1:1","md5":"00000000000000000000000000000000","version":"x"})",
       "HasNewBundles:\"version\" is not three numbers: x"},
      {R"({"update":true,"host":7})", "HasNewBundles:\"host\" is not a string"},
  };
  for (const auto& [reply, line] : rows) {
    console.Clear();
    // The outcome is true, as for a reply without an update. The problem goes to the error log and
    // not to the crash reporter.
    EXPECT_TRUE(Prefetch(reply));
    EXPECT_THAT(Lines(platform::LogType::Error, "HasNewBundles:"), ElementsAre(line));
  }
  // No JSON object at all: no update, and nothing to say.
  console.Clear();
  EXPECT_TRUE(Prefetch("[1, 2]"));
  EXPECT_THAT(Lines(platform::LogType::Error), IsEmpty());

  EXPECT_THAT(ServerRequests(), IsEmpty());
  EXPECT_THAT(CrashReports(), IsEmpty());
  // Not even the staging folder is created.
  EXPECT_FALSE(Exists(Persistent(".fetch")));
}

// The second check asks from the version the first one staged; nothing is installed.
TEST_F(InGameUpdateTest, TwoPrefetchesInOneRun) {
  const tools::PackedContent next = ShipAndOffer("18.1.0", "18.1.7", "new ui");
  LoadLocalIndex();
  Serve();

  EXPECT_TRUE(Prefetch());
  // Moves from 18.1.0 to the staged version, although the engine has installed nothing.
  EXPECT_EQ(Required(), "18.1.7");
  EXPECT_EQ(FileUtil::GetMD5(Staged(next, "ui.x")), next.bundles[1].md5);
  EXPECT_FALSE(Exists(Staged(next, "bin.x")));  // unchanged
  EXPECT_THAT(analytics->calls, ElementsAre("InGameUpdateSuccess=18.1.7"));
  EXPECT_FALSE(Exists(Persistent("Version/FileIndex.bytes")));
  EXPECT_EQ(PersistentVersion(), "(none)");
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.back().percent, 1.0f);
  EXPECT_EQ(progress.back().done, static_cast<int>(next.bundles[1].size));
  EXPECT_EQ(progress.back().total, static_cast<int>(next.bundles[1].size));
  // On the virtual clock the prefetch takes the same frames on every run.
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(progress.size(), 2u);

  EXPECT_TRUE(Prefetch());  // 7 is not below 7: no update
  // Two frames are enough for the check alone; the first prefetch needed 7 for check, index and
  // file.
  EXPECT_EQ(frames, 2);
  const std::vector<std::string> lines = ServerLines();
  std::vector<std::string> checks;
  for (const std::string& line : lines) {
    // Cuts the line from "resversion=" to its end, which gives "resversion=7" for the second
    // check.
    if (line.rfind("POST ", 0) == 0) checks.push_back(line.substr(line.find("resversion=")));
  }
  // The first number comes from 18.1.0, the version in use, the second from 18.1.7, the version
  // staged a moment ago.
  EXPECT_THAT(checks, ElementsAre("resversion=0", "resversion=7"));
  // The check is the last request of the run, so the second prefetch fetched nothing after it.
  EXPECT_EQ(ServerRequests().back(), "POST /BI/open/getVersion.do");
}

TEST_F(InGameUpdateTest, VersionAlreadyPresentFetchesNothing) {
  // Same content under a higher number: the index has to be read to find that no bundle differs.
  ShipAndOffer("18.1.0", "18.1.2", "old ui");
  LoadLocalIndex();
  Serve();

  EXPECT_TRUE(Prefetch());

  EXPECT_EQ(ServerRequests().size(), 2u);  // the check and the remote index
  EXPECT_THAT(analytics->calls, ElementsAre("InGameUpdateSuccess=18.1.2"));
  // The version advances even with nothing staged, so the next check would ask from 2 and not from
  // 0.
  EXPECT_EQ(Required(), "18.1.2");
}

// An index that was not fetched or not verified fetched nothing: that is a failure, and the
// shared version stays where it was.
TEST_F(InGameUpdateTest, RemoteIndexFailuresReportFailure) {
  const std::vector<std::string> rows = {"index missing", "index MD5 differs"};
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    Reset();
    const tools::PackedContent next = ShipAndOffer("18.1.0", "18.1.7", "new ui");
    LoadLocalIndex();
    tools::DevUpdateFaults faults;
    // The name of the index contains its MD5, so the fault can be set only after the content has
    // been packed.
    if (row == "index missing") faults.failFile = next.remoteIndex.filename().string();
    if (row == "index MD5 differs") faults.wrongMd5 = true;
    Serve(faults);

    EXPECT_FALSE(Prefetch());

    EXPECT_THAT(analytics->calls, ElementsAre("InGameUpdateFailed=18.1.7"));
    EXPECT_EQ(Required(), "18.1.0");
    const auto errors = Lines(platform::LogType::Error);
    // One line with the totals and one for the file that failed; the index is counted here like
    // any other file.
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "download failed: Processbytes:0 ProcessFileCount:0");
    EXPECT_THAT(errors[1], HasSubstr(".bytes"));
    EXPECT_FALSE(Exists(Staged(next, "ui.x")));
  }
}

TEST_F(InGameUpdateTest, FailedFileReportsFailureAndKeepsWhatWasStaged) {
  // Two changed bundles; the second one fails.
  dir.Write("content/bin/Launcher.bytes", "return 1\n");
  dir.Write("content/ui/Main.bytes", "old ui");
  Pack("18.1.0", dir / "streaming");
  GameConst::s_versionApp = "18.1.0";
  engine->SetAppBundleVersion(Version::FromString("18.1.0"));
  engine->SetRequiredVersion(Version::FromString("18.1.0"));
  dir.Write("content/bin/Launcher.bytes", "return 2\n");
  dir.Write("content/ui/Main.bytes", "new ui");
  const tools::PackedContent next = Pack("18.1.7", dir / "next", dir / "tree");
  LoadLocalIndex();
  tools::DevUpdateFaults faults;
  // bin.x comes first in the index and gets through; the fault hits only ui.x after it.
  faults.failFile = "Android_18.1.7/" + StoredFileName("ui.x", next.bundles[1].contentHash);
  Serve(faults);

  EXPECT_FALSE(Prefetch());

  EXPECT_THAT(analytics->calls, ElementsAre("InGameUpdateFailed=18.1.7"));
  // One staged file is not enough: the shared version moves only when the whole prefetch succeeds.
  EXPECT_EQ(Required(), "18.1.0");
  // The finished file stays in ".fetch" with the right content.
  EXPECT_EQ(FileUtil::GetMD5(Staged(next, "bin.x")), next.bundles[0].md5);
  const auto errors = Lines(platform::LogType::Error);
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  // The totals cover completed files only: the size of bin.x and a count of 1.
  EXPECT_EQ(errors[0], "download failed: Processbytes:" + std::to_string(next.bundles[0].size) + " ProcessFileCount:1");
  EXPECT_THAT(errors[1], HasSubstr("ui."));
}

TEST_F(InGameUpdateTest, RefusedDownloadBaseIsAWarningAndNoUpdate) {
  ShipAndOffer("18.1.0", "18.1.7", "new ui");
  const std::string md5(32, 'a');
  // The md5 and the version are well formed, so the host is the only reason left to refuse. The
  // prefetch ends there, and neither a server nor a loaded index is needed.
  EXPECT_TRUE(Prefetch(R"({"update":true,"host":"http://cdn.example.com","md5":")" + md5 + R"(","version":"1.0.7"})"));
  EXPECT_THAT(Lines(platform::LogType::Warning, "HasNewBundles:"),
              ElementsAre(HasSubstr("download base http://cdn.example.com refused")));
  EXPECT_THAT(analytics->calls, IsEmpty());
}

// Scripts make the processor and start it with a reply they hold.
TEST_F(InGameUpdateTest, ScriptsConstructAndStart) {
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  BindApp(env);
  const platform::LuaStatus status = env.DoString(R"(
    outcome = nil
    local p = InGameUpdateProcessorAsync(function(ok) outcome = ok end, function(p, d, t) end)
    p:Start('{"update":false}')
  )",
                                                 "=test");
  ASSERT_TRUE(status.ok) << status.ToString();
  // No frame has been stepped since Start, so a reply without an update gives its outcome before
  // Start returns. A callback that was not called would leave nil, which does not equal true.
  EXPECT_EQ(env.GetGlobal<bool>("outcome"), std::optional<bool>(true));
}

}  // namespace
}  // namespace fv::test
