#include "engine/download/update_files_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/bundle_format.h"
#include "tests/engine/download/download_test_support.h"

namespace fv {
namespace {

using test::ContentFile;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class UpdateFilesTaskTest : public test::UpdateTaskFixture {
 protected:
  std::string Persist() const { return (dir / "persist").string(); }
  std::string IndexPath() const { return (dir / "persist/Version/FileIndex_Remote.bytes").string(); }
  // Serves each file under its remote name below "/base".
  void Serve(const std::vector<ContentFile>& files) {
    for (const ContentFile& f : files) http.Script("/base/" + f.Stored(), {.body = f.body});
  }
  std::shared_ptr<UpdateFilesTask> MakeTask(const std::vector<ContentFile>& files, FilterDownloadCallback filter = {}) {
    dir.Write("persist/Version/FileIndex_Remote.bytes", test::IndexText(files));
    return std::make_shared<UpdateFilesTask>(http.Url("/base"), Persist(), IndexPath(), "", std::move(filter));
  }
  std::vector<std::string> BundleRequests() const {
    std::vector<std::string> paths;
    for (const test::RecordedRequest& r : http.Requests()) paths.push_back(r.path);
    return paths;
  }
};

// Files in place are kept, staged ones moved in, a badly staged one and missing ones
// downloaded; the "Resources" pseudo-entry is left alone. (An entry without an MD5 is
// refused: see path_safety_test.cpp.)
TEST_F(UpdateFilesTaskTest, ReusesWhatIsInPlaceOrStagedAndDownloadsTheRest) {
  const ContentFile present{.name = "a.x", .hash = "H1", .body = test::ContentBytes(3000, 1)};
  const ContentFile staged{.name = "sub/b.x", .hash = "H2", .body = test::ContentBytes(4000, 2)};
  const ContentFile badlyStaged{.name = "c.x", .hash = "H3", .body = test::ContentBytes(5000, 3)};
  const ContentFile missing{.name = "d.x", .hash = "H4", .body = test::ContentBytes(6000, 4)};
  const ContentFile resources{.name = "Resources", .hash = "", .body = "", .md5 = ""};
  const std::vector<ContentFile> files = {present, staged, badlyStaged, missing, resources};
  Serve(files);
  dir.Write("persist/" + present.Stored(), present.body);
  dir.Write("persist/.fetch/" + staged.Stored(), staged.body);
  dir.Write("persist/.fetch/" + badlyStaged.Stored(), "damaged staged copy");

  auto task = MakeTask(files);
  task->Run();
  RunToEnd(*task);

  EXPECT_TRUE(task->Success());
  EXPECT_THAT(BundleRequests(), UnorderedElementsAre("/base/c.H3.x", "/base/d.H4.x"));
  EXPECT_EQ(task->TotalFileSize(), 5000 + 6000);
  EXPECT_EQ(task->ProcessFileCount(), 2);
  EXPECT_EQ(task->MovedFromStagingCount(), 1);
  EXPECT_EQ(task->AlreadyInPlaceCount(), 1);
  EXPECT_FLOAT_EQ(task->ProcessExact(), 1.0f);
  EXPECT_TRUE(task->ErrorList()->empty());
  ASSERT_NE(task->BundleFileInfo(), nullptr);
  EXPECT_EQ(task->BundleFileInfo()->size(), files.size());
  for (const ContentFile& f : {present, staged, badlyStaged, missing}) {
    EXPECT_EQ(test::TempDir::Read(dir / ("persist/" + f.Stored())), f.body) << f.name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / ("persist/.fetch/" + staged.Stored())));
  EXPECT_FALSE(std::filesystem::exists(dir / "persist/Resources"));
  EXPECT_FALSE(test::AnyTempFileUnder(dir.path()));
}

// A downloaded file must be the bundle its entry names before it replaces anything: bytes
// that match the MD5 but do not open as a bundle, or a bundle of other content, are failed
// files, and what was stored before stays.
TEST_F(UpdateFilesTaskTest, DownloadedFileMustBeTheBundleTheIndexNames) {
  CheckBundles();
  auto bundle = [](const std::string& text) {
    platform::BundleContent content{.name = "ui.x", .contentHash = {}, .assets = {{"ui/label.bytes", "TextAsset", text}}};
    std::string archive;
    std::string error;
    EXPECT_TRUE(platform::EncodeBundle(content, archive, error)) << error;
    return std::make_pair(archive, content.contentHash);
  };
  const auto [good, goodHash] = bundle("the new label");
  const auto [other, otherHash] = bundle("another label");
  struct Row {
    const char* name;
    std::string served;
    bool installed;
  };
  const std::vector<Row> rows = {
      {"a readable bundle of the named content", good, true},
      {"bytes that are no bundle", "PK\x03\x04 not really a zip", false},
      {"a bundle of other content", other, false},
      {"a bundle cut short", good.substr(0, good.size() / 2), false},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string base = "/b" + std::to_string(n++);
    // The entry names the good content; the MD5 is that of what is served, so only the
    // bundle check can tell.
    const ContentFile entry{.name = "ui.x", .hash = goodHash, .body = row.served};
    http.Script(base + "/" + entry.Stored(), {.body = row.served});
    std::filesystem::remove_all(dir / "persist");
    dir.Write("persist/ui.old.x", "the bundle in use");
    dir.Write("persist/Version/FileIndex_Remote.bytes", test::IndexText({entry}));
    auto task = std::make_shared<UpdateFilesTask>(http.Url(base), Persist(), IndexPath(), "", nullptr);
    task->Run();
    RunToEnd(*task);
    EXPECT_EQ(task->Success(), row.installed);
    EXPECT_EQ(std::filesystem::exists(dir / ("persist/" + entry.Stored())), row.installed);
    EXPECT_EQ(test::TempDir::Read(dir / "persist/ui.old.x"), "the bundle in use");
    EXPECT_FALSE(test::AnyTempFileUnder(dir / "persist"));
  }
  (void)otherHash;
}

// A filter that chooses nothing: done, successful, nothing fetched.
TEST_F(UpdateFilesTaskTest, FilterChoosingNothingSucceedsWithNothingDownloaded) {
  const std::vector<ContentFile> files = {{.name = "a.x", .hash = "H", .body = "a"}};
  Serve(files);
  auto task = MakeTask(files, [](const std::vector<BundleFileInfoPtr>&) { return std::vector<BundleFileInfoPtr>{}; });
  task->Run();
  RunToEnd(*task);
  EXPECT_TRUE(task->Success());
  EXPECT_FLOAT_EQ(task->ProcessExact(), 1.0f);
  EXPECT_EQ(http.RequestCount(), 0u);
  EXPECT_EQ(task->BundleFileInfo()->size(), 0u);
}

// Without an index (missing, empty, or nothing but refused lines) the update fails.
TEST_F(UpdateFilesTaskTest, NoIndexOrEmptyIndexFails) {
  struct Row {
    std::string name;
    std::optional<std::string> text;  // nullopt: no file
  };
  for (const Row& row : std::vector<Row>{{"missing", std::nullopt}, {"empty", ""}, {"short lines", "a.x\tH\n"}}) {
    SCOPED_TRACE(row.name);
    const std::string path = (dir / ("idx/" + row.name)).string();
    if (row.text) dir.Write("idx/" + row.name, *row.text);
    auto task = std::make_shared<UpdateFilesTask>(http.Url("/base"), Persist(), path, "", nullptr);
    int finished = 0;
    task->FinishedEvent.Add([&](SysObject*) { ++finished; });
    task->Run();
    RunToEnd(*task);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(task->Success());
    EXPECT_EQ(task->BundleFileInfo(), nullptr);
  }
}

// A file that fails is listed and fails the update; the downloaded ones stay in place.
TEST_F(UpdateFilesTaskTest, FailedFileFailsTheUpdateAndTheOthersStay) {
  const ContentFile ok{.name = "ok.x", .hash = "H1", .body = "fine"};
  const ContentFile gone{.name = "gone.x", .hash = "H2", .body = "never served"};
  Serve({ok});
  auto task = MakeTask({ok, gone});
  task->Run();
  RunToEnd(*task);
  EXPECT_FALSE(task->Success());
  EXPECT_THAT(*task->ErrorList(),
              ElementsAre("Failed Download " + Persist() + "/gone.H2.x at " + http.Url("/base/gone.H2.x")));
  EXPECT_EQ(test::TempDir::Read(dir / "persist/ok.H1.x"), "fine");
}

// With a continue listener the downloads start one frame after it was raised; while they
// run, each frame step holds the main thread for 15 ms once, and progress reaches the task's
// own listeners with the task as sender.
TEST_F(UpdateFilesTaskTest, ContinuePauseThenFramesHeldWhileDownloading) {
  runtime->set_holdLimitSeconds(0);  // watches downloads while they run (gated)
  const ContentFile file{.name = "a.x", .hash = "H", .body = test::ContentBytes(8000, 5)};
  http.ScriptHandler("/base/a.H.x", gates.Gated("/base/a.H.x", {.body = file.body}));
  auto task = MakeTask({file});
  int continueFrame = -1;
  int progress = 0;
  task->ContinueEvent.Add([&](SysObject* s) {
    EXPECT_EQ(s, task.get());
    continueFrame = Frame();
    EXPECT_EQ(http.RequestCount(), 0u);
  });
  task->ProcessEvent.Add([&](SysObject* s) {
    EXPECT_EQ(s, task.get());
    ++progress;
  });
  task->Run();
  StepUntil([&] { return http.RequestCount() == 1; });
  Step(2);
  gates.Open("/base/a.H.x");
  RunToEnd(*task);

  EXPECT_TRUE(task->Success());
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.front().frame, continueFrame + 1);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].span, std::chrono::milliseconds(15));
    if (i > 0) {
      EXPECT_EQ(blocks[i].frame, blocks[i - 1].frame + 1) << "one hold per frame";
    }
  }
  EXPECT_GE(progress, 2);
}

TEST_F(UpdateFilesTaskTest, CancelRaisesCancelEvent) {
  runtime->set_holdLimitSeconds(0);  // watches downloads while they run (gated)
  const ContentFile file{.name = "a.x", .hash = "H", .body = "a"};
  http.ScriptHandler("/base/a.H.x", gates.Gated("/base/a.H.x", {.body = file.body}));
  auto task = MakeTask({file});
  int canceled = 0;
  int finished = 0;
  task->CancelEvent.Add([&](SysObject*) { ++canceled; });
  task->FinishedEvent.Add([&](SysObject*) { ++finished; });
  task->Run();
  StepUntil([&] { return http.RequestCount() == 1; });
  task->Cancel();
  Step();
  EXPECT_TRUE(task->Finished());
  EXPECT_EQ(canceled, 1);
  EXPECT_EQ(finished, 0);
  EXPECT_FALSE(task->Success());
  // The download goes on after the cancel; let it end inside the test.
  gates.Open("/base/a.H.x");
  StepUntil([&] { return std::filesystem::exists(dir / "persist/a.H.x"); });
}

}  // namespace
}  // namespace fv
