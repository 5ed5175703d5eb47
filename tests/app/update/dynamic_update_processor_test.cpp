// The start-up content update: the check, the remote layout, the file stage, the patch and
// the version file, and every way it can fail, against the development update server.
#include "app/update/dynamic_update_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "app/config/config_manager.h"
#include "app/update/update_check.h"
#include "engine/files/file_names.h"
#include "engine/indexload/load_file_indices_task.h"
#include "tests/app/update/update_fixture.h"
#include "tests/support/loopback_server.h"

namespace fv::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// RunUpdate drives one processor frame by frame and leaves its progress in the fields below. The
// tests then compare four traces of the run: the requests the server saw, the analytics calls, the
// crash reports and the files in the persistent folder.
class DynamicUpdateTest : public UpdateFixture {
 protected:
  // Runs one processor to its outcome; the outcome must come exactly once.
  bool RunUpdate(double frameSeconds = 1.0 / 60.0) {
    // A list and not a flag, so that a second call of the callback shows up as a size of 2. The
    // callbacks hold it by reference, so it must outlive the run.
    std::vector<bool> outcomes;
    auto processor = std::make_shared<DynamicUpdateProcessorAsync>(
        Rules::GetUpdateUrl(GameConst::DynUpdateUrl()), engine.get(), [&](bool ok) { outcomes.push_back(ok); },
        [&](float percent, const std::string& info) {
          lastPercent = percent;
          progress.push_back(info);
        });
    processor->Start();
    processor.reset();  // the routine keeps it alive
    // `frameSeconds` is the time each frame adds to the clock; a large value reaches a time limit
    // within a few frames.
    frames = StepUntil([&] { return !outcomes.empty(); }, frameSeconds);
    Settle();
    // Counted after Settle and not right at the first outcome, so a second one arriving in between
    // fails the test.
    EXPECT_EQ(outcomes.size(), 1u);
    // EXPECT does not stop the function, so an empty list is possible here and must not be
    // indexed; it counts as false.
    return !outcomes.empty() && outcomes[0];
  }
  // Paths of the GET requests in the order they came: "GET /a" becomes "/a", and the POST of the
  // check is left out.
  std::vector<std::string> Gets() {
    std::vector<std::string> out;
    for (const std::string& r : ServerRequests()) {
      if (r.rfind("GET ", 0) == 0) out.push_back(r.substr(4));
    }
    return out;
  }
  // The stored name is built from the file name and the content hash, so it differs for each
  // content and can only be asked for after packing. A pack without "ui.x" gives an empty string.
  std::string StoredUi(const tools::PackedContent& packed) const {
    for (const auto& b : packed.bundles) {
      if (b.fileName == "ui.x") return StoredFileName(b.fileName, b.contentHash);
    }
    return {};
  }

  // Not cleared by RunUpdate, so the texts of a second run in one test are added to those of the
  // first.
  std::vector<std::string> progress;
  // -1 means that no progress has been reported yet.
  float lastPercent = -1;
  int frames = 0;  // the last update's, to its outcome
};

// Only the third number of "version" counts; major and mid come from the app version text.
TEST_F(DynamicUpdateTest, FetchesTheAnnouncedVersionAndRecordsIt) {
  const tools::PackedContent next = ShipAndOffer("18.1.0", "18.1.7", "new ui");
  // Only the 7 is used. With 18 and 1 from the app version the target is 18.1.7, which the paths
  // below confirm.
  Serve({.badVersion = "1.2.7"});

  EXPECT_TRUE(RunUpdate());

  const std::string index = "/Android_18.1.7_" + next.indexMd5 + ".bytes";
  // Order matters here: the index has to arrive first, because it decides which files are fetched.
  EXPECT_THAT(Gets(), ElementsAre(index, "/Android_18.1.7/" + StoredUi(next)));  // bin.x is unchanged
  EXPECT_EQ(PersistentVersion(), "18.1.7\n");
  // `bundles[0]` is bin.x and `bundles[1]` is ui.x, the one that changed.
  EXPECT_EQ(FileUtil::GetMD5(Persistent(StoredUi(next))), next.bundles[1].md5);
  EXPECT_THAT(TempDir::Read(Persistent("Version/FileIndex.bytes")), HasSubstr(next.bundles[1].contentHash));
  EXPECT_THAT(analytics->calls, ElementsAre("DFileIndices=true", "DynamicUpdateSuccess=18.1.7"));
  EXPECT_THAT(CrashReports(), IsEmpty());
  ASSERT_FALSE(progress.empty());
  // The last report has done equal to total, both being the size of the one changed bundle.
  EXPECT_EQ(progress.back(), update_check::ProgressText(next.bundles[1].size, next.bundles[1].size));
  EXPECT_FLOAT_EQ(lastPercent, 1.0f);
  EXPECT_EQ(GameConst::DynamicSize, 0);  // well below one megabyte
  // On the virtual clock the whole update takes the same frames on every run.
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(progress.size(), 2u);
}

TEST_F(DynamicUpdateTest, NoUpdateMeansNoDownloadAndNoEvent) {
  ShipAndOffer("18.1.0", "18.1.7", "new ui");
  Serve({.noUpdate = true});

  EXPECT_TRUE(RunUpdate());

  // The outcome is true although nothing was installed; the single POST shows that the run ended
  // with the check.
  EXPECT_THAT(ServerRequests(), ElementsAre("POST /BI/open/getVersion.do"));
  EXPECT_THAT(analytics->calls, IsEmpty());
  EXPECT_EQ(PersistentVersion(), "(none)");
}

// A "version" of two numbers goes to the crash reporter; "update" was read before it, so
// the update still starts, with target number 0 (and finds no such version here).
TEST_F(DynamicUpdateTest, TwoNumberVersionReportsAndUpdatesToMinZero) {
  const tools::PackedContent next = ShipAndOffer("18.1.0", "18.1.7", "new ui");
  Serve({.badVersion = "1.2"});

  EXPECT_FALSE(RunUpdate());

  // The file name joins the target 18.1.0 with the MD5 of the 18.1.7 index, a pair the server does
  // not have.
  const std::string index = server->BaseUrl() + "/Android_18.1.0_" + next.indexMd5 + ".bytes";
  // Each leaves the number of attempts open and only requires that none of them asks for another
  // path.
  EXPECT_THAT(Gets(), Each("/Android_18.1.0_" + next.indexMd5 + ".bytes"));  // the downloader's attempts
  EXPECT_THAT(CrashReports(), ElementsAre("HasNewBundles:\"version\" is not three numbers: 1.2",
                                          "Error Load Remote FileIndex Failed:" + index));
  // The run ends at the index, so no event about the update itself follows.
  EXPECT_THAT(analytics->calls, ElementsAre("DFileIndices=false"));
}

TEST_F(DynamicUpdateTest, IdenticalRemoteIndexFetchesNothingAndKeepsTheVersionFile) {
  // The offered content equals the shipped one. The version number differs, but no bundle hash
  // does.
  ShipAndOffer("18.1.0", "18.1.1", "old ui");
  // Written beforehand so that a file left alone can be told from one that was never there.
  dir.Write("persistent/Version/Version.bytes", "18.1.0\n");
  Serve();

  EXPECT_TRUE(RunUpdate());

  EXPECT_EQ(Gets().size(), 1u);  // the remote index only
  // A run with nothing to fetch still counts as a success and names the target version, though the
  // version file keeps the old one.
  EXPECT_THAT(analytics->calls, ElementsAre("DFileIndices=true", "DynamicUpdateSuccess=18.1.1"));
  EXPECT_EQ(GameConst::DynamicSize, 0);
  EXPECT_EQ(PersistentVersion(), "18.1.0\n");
  EXPECT_FALSE(Exists(Persistent("Version/FileIndex.bytes")));
}

// The time limit runs on the frame clock: four seconds of frames without a reply.
TEST_F(DynamicUpdateTest, CheckTimeOutMeansNoUpdate) {
  ShipAndOffer("18.1.0", "18.1.7", "new ui");
  // The server holds its reply far longer than the limit of 4 seconds, so the limit always comes
  // first.
  Serve({.stallCheckSeconds = 60});

  // One second per frame uses up the limit in about four frames, without waiting in real time.
  EXPECT_TRUE(RunUpdate(1.0));

  // A timeout is an ordinary log line; the crash reporter stays empty, as checked below.
  EXPECT_THAT(Lines(platform::LogType::Log, "HasNewBundles:"),
              ElementsAre("HasNewBundles:Request timeout: no reply within 4 s"));
  EXPECT_THAT(Gets(), IsEmpty());
  EXPECT_THAT(CrashReports(), IsEmpty());
}

TEST(UpdateProgressText, MegabytesWithTwoDecimals) {
  // A megabyte is 1,000,000 bytes here: 1234567 gives 1.23, where 1024 * 1024 would give 1.18.
  EXPECT_EQ(update_check::ProgressText(1234567, 5000000), "1.23MB/5.00MB");
  // A total of zero is formatted like any other number.
  EXPECT_EQ(update_check::ProgressText(0, 0), "0.00MB/0.00MB");
}

// Each failure gives one outcome and leaves the version file alone.
TEST_F(DynamicUpdateTest, FailuresOfTheDownloadStages) {
  // `events` must match the analytics calls exactly. The texts in `reportPrefixes` are looked for
  // anywhere in the report at the same position, and their number must equal the number of
  // reports.
  struct Row {
    const char* name;
    tools::DevUpdateFaults faults;
    std::vector<std::string> events;
    std::vector<std::string> reportPrefixes;
  };
  const std::string ui = "Android_18.1.7/";
  // A wrong index stops the run after one event. A failing file comes later, so the index has
  // already been reported as loaded and the failure of the update is a second event.
  std::vector<Row> rows = {
      {"remote index MD5 differs", {.wrongMd5 = true}, {"DFileIndices=false"}, {"Error Load Remote FileIndex Failed:"}},
      {"one file missing",
       {.failFile = "(ui)"},
       {"DFileIndices=true", "DynamicUpdateFailed=18.1.7"},
       {"download failed: Processbytes:0 ProcessFileCount:0", "Android_18.1.7/ui."}},
      {"one file corrupted",
       {.corruptFile = "(ui)"},
       {"DFileIndices=true", "DynamicUpdateFailed=18.1.7"},
       {"download failed: Processbytes:0 ProcessFileCount:0", "Android_18.1.7/ui."}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The checks below compare whole lists, so nothing from the row before may remain.
    Reset();
    const tools::PackedContent next = ShipAndOffer("18.1.0", "18.1.7", "new ui");
    // The stored ui name contains the content hash, which is known only after ShipAndOffer has
    // packed the content. The rows therefore carry "(ui)", and the real path is filled in here.
    if (row.faults.failFile == "(ui)") row.faults.failFile = ui + StoredUi(next);
    if (row.faults.corruptFile == "(ui)") row.faults.corruptFile = ui + StoredUi(next);
    Serve(row.faults);

    EXPECT_FALSE(RunUpdate());

    EXPECT_EQ(analytics->calls, row.events);
    const std::vector<std::string> reports = CrashReports();
    // ASSERT and not EXPECT, because the loop below indexes `row.reportPrefixes` by the position
    // of the report.
    ASSERT_EQ(reports.size(), row.reportPrefixes.size()) << ::testing::PrintToString(reports);
    for (std::size_t i = 0; i < reports.size(); ++i) EXPECT_THAT(reports[i], HasSubstr(row.reportPrefixes[i]));
    EXPECT_EQ(PersistentVersion(), "(none)");
    EXPECT_FALSE(Exists(Persistent("Version/FileIndex.bytes")));
  }
}

// A hot-update index that exists but cannot be read: the patch refuses it.
TEST_F(DynamicUpdateTest, FailedPatchReportsFalseAndWritesNoVersion) {
  ShipAndOffer("18.1.0", "18.1.7", "new ui");
  // A directory with the name of the index file: the path exists, but it cannot be read as a file.
  std::filesystem::create_directories(Persistent("Version/FileIndex.bytes"));
  Serve();

  EXPECT_FALSE(RunUpdate());

  // The success event belongs to the downloads, which did work. The patch comes after it, so the
  // event is sent even though the outcome is false.
  EXPECT_THAT(analytics->calls, ElementsAre("DFileIndices=true", "DynamicUpdateSuccess=18.1.7"));
  EXPECT_EQ(PersistentVersion(), "(none)");
}

TEST_F(DynamicUpdateTest, VersionFileThatCannotBeWrittenReportsFalse) {
  ShipAndOffer("18.1.0", "18.1.7", "new ui");
  // Version.bytes becomes a directory with a child, so it can neither be opened for writing nor be
  // removed as an empty directory.
  std::filesystem::create_directories(Persistent("Version/Version.bytes/x"));
  Serve();

  EXPECT_FALSE(RunUpdate());

  EXPECT_THAT(Lines(platform::LogType::Error, "DynamicUpdate:"),
              ElementsAre("DynamicUpdate: writing the version file 18.1.7 failed"));
}

// Replies that announce an update but must not be followed, and replies that cannot be read.
TEST_F(DynamicUpdateTest, RefusedAndUnreadableRepliesMeanNoUpdate) {
  // A row names either a warning or a report. The one left out is checked too: it must not appear.
  struct Row {
    const char* name;
    std::string body;
    std::optional<std::string> warning;  // the refusal's warning, when one
    std::optional<std::string> report;   // the crash report, when one
  };
  // Well formed, 32 hex digits in upper case, so the first row can be refused only for its host.
  // The md5 rows use an https host for the same reason.
  const std::string md5(32, 'A');
  const std::vector<Row> rows = {
      {"plain http to another host",
       R"({"update":true,"host":"http://example.com","md5":")" + md5 + R"(","version":"1.0.7"})",
       "HasNewBundles: no update, download base http://example.com refused", std::nullopt},
      {"md5 not hex", R"({"update":true,"host":"https://cdn.example.com","md5":"not-an-md5","version":"1.0.7"})",
       "HasNewBundles: no update, \"md5\" is not 32 hex digits: not-an-md5", std::nullopt},
      {"no md5", R"({"update":true,"host":"https://cdn.example.com","version":"1.0.7"})",
       "HasNewBundles: no update, \"md5\" is not 32 hex digits: ", std::nullopt},
      {"update not a boolean", R"({"update":"yes"})", std::nullopt, "HasNewBundles:\"update\" is not a boolean"},
      {"not JSON", "<html>", std::nullopt, "HasNewBundles:the reply is not a JSON object"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // A server of its own for each row, scripted with the raw text, so that even a body that is
    // not JSON can be sent.
    LoopbackServer check;
    check.Script(GameConst::kUpdateCheckPath, {.body = row.body, .contentType = "application/json"});
    GameConst::SetUpdateHost(check.Url(""));

    // A refused or unreadable reply ends like one without an update: the outcome is true.
    EXPECT_TRUE(RunUpdate());

    // Exactly one request: the check is not repeated.
    EXPECT_EQ(check.RequestCount(), 1u);
    const auto warnings = Lines(platform::LogType::Warning, "HasNewBundles:");
    if (row.warning) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_THAT(warnings[0], HasSubstr(*row.warning));
    } else {
      EXPECT_THAT(warnings, IsEmpty());
    }
    EXPECT_EQ(CrashReports(), row.report ? std::vector<std::string>{*row.report} : std::vector<std::string>{});
    EXPECT_THAT(analytics->calls, IsEmpty());
  }
}

// Transport failures and error statuses are an info line and no update.
TEST_F(DynamicUpdateTest, CheckThatFailsMeansNoUpdate) {
  {
    LoopbackServer check;
    check.Script(GameConst::kUpdateCheckPath, {.status = 500, .body = "down"});
    GameConst::SetUpdateHost(check.Url(""));
    EXPECT_TRUE(RunUpdate());
    EXPECT_THAT(Lines(platform::LogType::Log, "HasNewBundles:"), ElementsAre(HasSubstr("500")));
  }
  // Without this the line with the 500 would still be there when the second half looks for exactly
  // one line.
  console.Clear();
  int closedPort = 0;
  {
    LoopbackServer gone;
    // The port was just in use by a server that is gone at the end of this block, so a connection
    // to it should find no listener.
    closedPort = gone.Port();
  }
  GameConst::SetUpdateHost("http://127.0.0.1:" + std::to_string(closedPort));
  EXPECT_TRUE(RunUpdate());
  EXPECT_THAT(Lines(platform::LogType::Log, "HasNewBundles:"), ElementsAre(HasSubstr("Cannot connect")));
  EXPECT_THAT(CrashReports(), IsEmpty());
}

// An endpoint over plain http to another host is refused before anything is sent.
TEST_F(DynamicUpdateTest, PlainHttpEndpointBeyondLoopbackIsRefused) {
  GameConst::SetUpdateHost("http://update.example.com");
  EXPECT_TRUE(RunUpdate());
  EXPECT_THAT(Lines(platform::LogType::Log, "HasNewBundles:"), ElementsAre(HasSubstr("http")));
}

// With the app version text missing or malformed the target takes the major and mid
// numbers of the content version in use.
TEST_F(DynamicUpdateTest, TargetVersionWithoutAnAppVersionText) {
  engine->SetRequiredVersion(Version::FromString("18.1.3"));
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"18.1.0", "18.1.9"}, {"", "18.1.9"}, {"18.1", "18.1.9"}, {"x.y.z", "18.1.9"}, {"2.5.0", "2.5.9"}};
  for (const auto& [app, target] : rows) {
    GameConst::s_versionApp = app;
    // Never started: only the version arithmetic is used, so the empty address and the null
    // callbacks play no part.
    DynamicUpdateProcessorAsync processor("", engine.get(), nullptr, nullptr);
    processor.nTargetVersion = 9;
    EXPECT_EQ(processor.TargetVersion()->ToString(), target) << app;
  }
  engine->SetRequiredVersion(nullptr);
  GameConst::s_versionApp.clear();
  // With neither an app version text nor a version in use, major and mid are 0.
  EXPECT_EQ(update_check::TargetVersion(4, engine.get())->ToString(), "0.0.4");
}

TEST_F(DynamicUpdateTest, FilterChoosesNewAndChangedEntriesInRemoteOrder) {
  WriteContent("old ui");
  Pack("18.1.0", dir / "streaming");
  engine->SetAppBundleVersion(Version::FromString("18.1.0"));
  auto load = engine->FileManager()->LoadFileIndices();
  // The filter compares against the local index, so the index must be loaded first.
  StepUntil([&] { return load->Finished(); });
  const BundleFileInfoPtr bin = engine->FileManager()->ResIndices()->GetBundleFileInfo("bin.x");
  ASSERT_NE(bin, nullptr);

  auto entry = [](std::string name, std::string hash) {
    auto e = std::make_shared<BundleFileInfo>(std::move(name));
    e->SetContentHash(std::move(hash));
    return e;
  };
  // Takes the hash from the loaded index, so this entry really equals the installed bundle.
  const auto sameBin = entry("bin.x", std::string(bin->ContentHash()));
  const auto newFile = entry("extra.x", "1234");
  const auto changedUi = entry("ui.x", "ffff");
  DynamicUpdateProcessorAsync processor("", engine.get(), nullptr, nullptr);
  // bin.x has the same hash and is dropped, extra.x is not known locally, and ui.x has a different
  // hash. The two that remain keep the order in which they were passed.
  EXPECT_THAT(processor.FilterDownload({newFile, sameBin, changedUi}), ElementsAre(newFile, changedUi));
  EXPECT_THAT(processor.FilterDownload({}), IsEmpty());
}

// The check's headers, in order, with their values; "ingame" only in game, "env" unless
// the channel is "develop".
TEST_F(DynamicUpdateTest, CheckRequestHeadersInOrder) {
  engine->SetAppBundleVersion(Version::FromString("18.1.0"));
  // Differs from the bundle version on purpose: "appversion" sends 18.1.0 in full, while
  // "resversion" sends only the third number of this one, 4.
  engine->SetRequiredVersion(Version::FromString("18.1.4"));
  struct Row {
    bool inGame;
    std::string channel;
    platform::HeaderList expected;
  };
  const platform::HeaderList head = {{"uid", "player-7"}, {"udid", "udid-42"}, {"platform", "Android"}};
  const std::vector<Row> rows = {
      {false, "distribute", {head[0], head[1], head[2], {"appversion", "18.1.0"}, {"resversion", "4"}, {"env", "tag"}}},
      {false, "develop", {head[0], head[1], head[2], {"appversion", "18.1.0"}, {"resversion", "4"}}},
      {true,
       "distribute",
       {head[0], head[1], head[2], {"ingame", "true"}, {"appversion", "18.1.0"}, {"resversion", "4"}, {"env", "tag"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.inGame ? "in game " : "start-up ") + row.channel);
    LoopbackServer check;
    check.Script(GameConst::kUpdateCheckPath, {.body = R"({"update":false})"});
    GameConst::SetUpdateHost(check.Url(""));
    GameConst::channel = row.channel;
    // The required version is shared by all in-game processors and outlives each of them. After
    // the reset the next Start takes it from the engine again.
    InGameUpdateProcessorAsync::ResetRequiredVersionForTests();
    if (row.inGame) {
      std::vector<bool> outcomes;
      auto p = std::make_shared<InGameUpdateProcessorAsync>([&](bool ok) { outcomes.push_back(ok); }, nullptr);
      // An empty reply makes the processor send a check of its own, which is the request examined
      // here.
      p->Start("");
      StepUntil([&] { return !outcomes.empty(); });
    } else {
      EXPECT_TRUE(RunUpdate());
    }
    ASSERT_EQ(check.RequestCount(), 1u);
    const RecordedRequest request = check.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, GameConst::kUpdateCheckPath);
    EXPECT_EQ(request.body, "");
    // Keeps only the headers named in the list, in the order received, so those added by the HTTP
    // library do not matter. The comparison below then covers order and values, and a missing
    // header fails it too.
    platform::HeaderList ours;
    for (const auto& [name, value] : request.headers) {
      for (const char* known : {"uid", "udid", "platform", "ingame", "appversion", "resversion", "env"}) {
        if (name == known) ours.emplace_back(name, value);
      }
    }
    EXPECT_EQ(ours, row.expected);
  }
}

}  // namespace
}  // namespace fv::test
