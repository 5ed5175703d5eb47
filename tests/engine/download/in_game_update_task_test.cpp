/*
 * Runs a prefetch against a loopback server and checks what it requests, what lands in the staging
 * folder and what it reports. The fixture's helpers serve an index with its files, build the task
 * on that index and list the file requests that followed. Two tests then run the start-up update
 * over the same "persist" root, since staging is only useful if that second task accepts the files
 * and downloads nothing. The others cover a bad index, an empty choice and a failing file. Replies
 * and gates must be scripted before the task runs.
 */
#include "engine/download/in_game_update_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_config.h"
#include "engine/download/update_files_task.h"
#include "platform/core/console.h"
#include "tests/engine/download/download_test_support.h"

namespace fv {
namespace {

using test::ContentFile;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class InGameUpdateTaskTest : public test::UpdateTaskFixture {
 protected:

  // Lies inside the "persist" root that the tests give to UpdateFilesTask. That task is passed no
  // staging path, so a different folder here would break the hand-over tests.
  std::string Staging() const { return (dir / "persist/.fetch").string(); }
  // Serves the index at "/remote_index" and the files below "/base".
  std::string ServeIndex(const std::vector<ContentFile>& files) {
    const std::string text = test::IndexText(files);
    http.Script("/remote_index", {.body = text});
    for (const ContentFile& f : files) http.Script("/base/" + f.Stored(), {.body = f.body});
    // The MD5 is taken over the exact text served, so passing it to MakeTask makes the index check
    // succeed. Files are scripted under their stored names only; a test that uses other remote
    // names has to script its own paths.
    return test::Md5Of(text);
  }
  std::shared_ptr<InGameUpdateTask> MakeTask(const std::string& md5, FilterDownloadCallback filter = {}) {
    return std::make_shared<InGameUpdateTask>(http.Url("/remote_index"), http.Url("/base"), md5, std::move(filter),
                                              Staging());
  }
  // Leaves out the index request, so an empty result means that no content file was asked for.
  std::vector<std::string> FileRequests() const {
    std::vector<std::string> paths;
    for (const test::RecordedRequest& r : http.Requests()) {
      if (r.path != "/remote_index") paths.push_back(r.path);
    }
    return paths;
  }
};

static std::string Lower(std::string text) {
  // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// With a matching index MD5 (given in lower case) the chosen files are fetched into the
// staging folder under their stored names; a file already staged right is not fetched again;
// "Resources" is skipped. The next start-up update then moves them in without downloading.
TEST_F(InGameUpdateTaskTest, StagesChosenFilesThatTheStartUpUpdateMovesIn) {
  const ContentFile a{.name = "a.x", .hash = "H1", .body = test::ContentBytes(7000, 1)};
  const ContentFile b{.name = "ui/b.x", .hash = "H2", .body = test::ContentBytes(9000, 2)};
  const ContentFile already{.name = "c.x", .hash = "H3", .body = test::ContentBytes(100, 3)};
  const ContentFile resources{.name = "Resources", .hash = "", .body = "", .md5 = ""};
  const std::vector<ContentFile> files = {a, b, already, resources};
  const std::string md5 = ServeIndex(files);
  // Put there before the run with the right bytes, so "c.x" must cause no request and
  // ProcessFileCount ends at 2, not 3.
  dir.Write("persist/.fetch/" + already.Stored(), already.body);

  auto task = MakeTask(Lower(md5));
  int finished = 0;
  task->FinishedEvent.Add([&](SysObject*) { ++finished; });
  task->Run();
  RunToEnd(*task);

  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(task->Success());
  // With one session the downloads run one after another, which lets the request check below
  // demand a fixed order.
  EXPECT_EQ(task->MaxLoadingSession(), 1);
  // The parsed index keeps all four entries, "Resources" included; skipping affects only what is
  // fetched.
  EXPECT_EQ(task->RemoteIndices().FileList().size(), files.size());
  EXPECT_THAT(FileRequests(), ElementsAre("/base/a.H1.x", "/base/ui/b.H2.x"));
  EXPECT_EQ(task->ProcessFileCount(), 2);
  for (const ContentFile& f : {a, b, already}) {
    EXPECT_EQ(test::TempDir::Read(dir / ("persist/.fetch/" + f.Stored())), f.body) << f.name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "persist/a.H1.x")) << "nothing is installed by the prefetch";

  // Drops the prefetch's requests so that the zero expected below counts the update alone.
  http.ClearRequests();
  dir.Write("persist/Version/FileIndex_Remote.bytes", test::IndexText(files));
  auto update = std::make_shared<UpdateFilesTask>(http.Url("/base"), (dir / "persist").string(),
                                                  (dir / "persist/Version/FileIndex_Remote.bytes").string(), "", nullptr);
  update->Run();
  RunToEnd(*update);
  EXPECT_TRUE(update->Success());
  EXPECT_EQ(http.RequestCount(), 0u);
  // Two files fetched by the prefetch plus the one staged beforehand; "Resources" is not moved.
  EXPECT_EQ(update->MovedFromStagingCount(), 3);
  for (const ContentFile& f : {a, b, already}) EXPECT_EQ(test::TempDir::Read(dir / ("persist/" + f.Stored())), f.body);
}

// With plain remote names the prefetch still stages under the stored name, so the start-up
// update finds the file and fetches nothing.
TEST_F(InGameUpdateTaskTest, PlainRemoteNamesStageUnderTheStoredName) {
  EngineConfig::AssetBundlesNameWithGUID.ResetForTests(false);
  const ContentFile a{.name = "ui/a.x", .hash = "H1", .body = test::ContentBytes(3000, 4)};
  const std::string text = test::IndexText({a});
  http.Script("/remote_index", {.body = text});
  // Scripted by hand because ServeIndex would offer the file as "/base/ui/a.H1.x", while this mode
  // asks for the plain name.
  http.Script("/base/ui/a.x", {.body = a.body});

  auto task = MakeTask(test::Md5Of(text));
  task->Run();
  RunToEnd(*task);
  EXPECT_TRUE(task->Success());
  EXPECT_THAT(FileRequests(), ElementsAre("/base/ui/a.x"));
  EXPECT_EQ(test::TempDir::Read(dir / ("persist/.fetch/" + a.Stored())), a.body);

  http.ClearRequests();
  dir.Write("persist/Version/FileIndex_Remote.bytes", text);
  auto update = std::make_shared<UpdateFilesTask>(http.Url("/base"), (dir / "persist").string(),
                                                  (dir / "persist/Version/FileIndex_Remote.bytes").string(), "", nullptr);
  update->Run();
  RunToEnd(*update);
  EXPECT_TRUE(update->Success());
  EXPECT_EQ(http.RequestCount(), 0u);
  EXPECT_EQ(update->MovedFromStagingCount(), 1);
  EngineConfig::AssetBundlesNameWithGUID.ResetForTests(false);
}

// An index that does not match its MD5, or cannot be fetched, fails the prefetch and
// stages nothing.
TEST_F(InGameUpdateTaskTest, BadOrMissingIndexFailsAndStagesNothing) {
  const ContentFile a{.name = "a.x", .hash = "H1", .body = "a"};
  ServeIndex({a});
  {
    SCOPED_TRACE("MD5 mismatch");
    auto task = MakeTask(test::Md5Of("another index"));
    task->Run();
    RunToEnd(*task);
    EXPECT_FALSE(task->Success());
    // The index itself was served; it is rejected for its MD5, and the entry names it
    // ".remote_index" instead of a path.
    EXPECT_THAT(*task->ErrorList(), ElementsAre("Failed Download .remote_index at " + http.Url("/remote_index")));
    EXPECT_TRUE(FileRequests().empty());
  }
  {
    SCOPED_TRACE("request fails");
    // Replaces the good reply that ServeIndex scripted. With the empty MD5 below, the failure
    // comes from the request and not from a mismatch.
    http.Script("/remote_index", {.status = 404, .body = "no"});
    platform::ConsoleCapture console;
    auto task = MakeTask("");
    task->Run();
    RunToEnd(*task);
    EXPECT_FALSE(task->Success());
    EXPECT_THAT(console.Messages(platform::LogType::Warning),
                ::testing::Contains("Bundle .remote_index downloading error...   (HTTP/1.1 404 Not Found | responce_code 404)"));
    EXPECT_TRUE(FileRequests().empty());
  }
  // Covers both blocks: neither failed run may leave an index copy, a staged file or a temporary
  // file.
  EXPECT_TRUE(test::FilesUnder(dir.path()).empty());
}

TEST_F(InGameUpdateTaskTest, FilterChoosingNothingSucceeds) {
  const std::string md5 = ServeIndex({{.name = "a.x", .hash = "H1", .body = "a"}});
  // The filter's result decides what is fetched, so an empty list leaves no work after the index.
  // That counts as success, with progress at 1.
  auto task = MakeTask(md5, [](const std::vector<BundleFileInfoPtr>&) { return std::vector<BundleFileInfoPtr>{}; });
  task->Run();
  RunToEnd(*task);
  EXPECT_TRUE(task->Success());
  EXPECT_FLOAT_EQ(task->ProcessExact(), 1.0f);
  EXPECT_TRUE(FileRequests().empty());
}

// One download at a time; a failed file is listed and the others are still fetched.
TEST_F(InGameUpdateTaskTest, OneAtATimeAndFailuresDoNotStopTheRest) {
  runtime->set_holdLimitSeconds(0);  // watches downloads while they run (gated)
  const ContentFile a{.name = "a.x", .hash = "H1", .body = "first"};
  const ContentFile gone{.name = "gone.x", .hash = "H2", .body = "never served"};
  const ContentFile c{.name = "c.x", .hash = "H3", .body = "third"};
  const std::string md5 = ServeIndex({a, gone, c});
  // Must come after ServeIndex, which scripted a normal reply for this path.
  http.Script("/base/gone.H2.x", {.status = 404});
  http.ScriptHandler("/base/a.H1.x", gates.Gated("/base/a.H1.x", {.body = a.body}));
  auto task = MakeTask(md5);
  int progress = 0;
  task->ProcessEvent.Add([&](SysObject*) { ++progress; });
  task->Run();
  StepUntil([&] { return FileRequests().size() == 1; });
  // The first reply is still held by its gate, so these frames give a second download the chance
  // to start if the limit failed.
  Step(3);
  EXPECT_EQ(FileRequests().size(), 1u) << "the second waits for the first";
  gates.Open("/base/a.H1.x");
  RunToEnd(*task);
  EXPECT_FALSE(task->Success());
  // Only a lower bound, because the number of frames spent waiting depends on timing.
  EXPECT_GE(progress, 4);
  EXPECT_THAT(*task->ErrorList(),
              ElementsAre("Failed Download " + Staging() + "/gone.H2.x at " + http.Url("/base/gone.H2.x")));
  EXPECT_EQ(test::TempDir::Read(dir / "persist/.fetch/a.H1.x"), "first");
  // Listed after the failing entry, so its presence shows that the queue went on past the failure.
  EXPECT_EQ(test::TempDir::Read(dir / "persist/.fetch/c.H3.x"), "third");
}

}  // namespace
}  // namespace fv
