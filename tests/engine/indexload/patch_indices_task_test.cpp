#include "engine/indexload/patch_indices_task.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/indexload/file_manager.h"
#include "platform/core/console.h"
#include "tests/engine/indexload/indexload_fixture.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using platform::LogType;

class PatchIndicesTaskTest : public test::IndexLoadFixture {
 protected:
  std::string IndexPath() const { return Persistent("Version/FileIndex.bytes"); }

  static FileIndicesPtr List(std::vector<BundleFileInfoPtr> entries) {
    auto indices = std::make_shared<FileIndices>();
    indices->FileList() = std::move(entries);
    return indices;
  }

  std::shared_ptr<PatchIndicesTask> Patch(FileIndicesPtr entries) {
    auto task = engine->FileManager()->PatchFileIndices(std::move(entries));
    StepUntil([&] { return task->Finished(); });
    return task;
  }

  // "name:hash" of each line of the index file, in file order.
  std::vector<std::string> Lines() const {
    FileIndices indices;
    indices.LoadText(test::TempDir::Read(IndexPath()));
    std::vector<std::string> lines;
    for (const auto& entry : indices.FileList()) lines.push_back(std::string(entry->FileName()) + ":" + std::string(entry->ContentHash()));
    return lines;
  }
};

// The merge cases: each row starts from a current index file (or none), merges a list, and
// gives the lines the rewritten file holds.
TEST_F(PatchIndicesTaskTest, MergeCases) {
  struct Row {
    const char* name;
    const char* current;  // null: no index file
    std::vector<BundleFileInfoPtr> merge;
    std::vector<std::string> lines;
    int warnings;
  };
  const std::vector<Row> rows = {
      {"no index yet: exactly the merged entries", nullptr, {Entry("a.x", "1"), Entry("b.x", "2")}, {"a.x:1", "b.x:2"}, 1},
      {"a listed bundle is replaced at its place",
       "a.x\tA\t\t1\t\t\nb.x\tB\t\t1\t\t\nc.x\tC\t\t1\t\t\n",
       {Entry("b.x", "2"), Entry("d.x", "4")},
       {"a.x:A", "b.x:2", "c.x:C", "d.x:4"},
       0},
      {"of a bundle listed twice only the later line is replaced",
       "a.x\tA1\t\t1\t\t\nb.x\tB\t\t1\t\t\na.x\tA2\t\t1\t\t\n",
       {Entry("a.x", "3")},
       {"a.x:A1", "b.x:B", "a.x:3"},
       0},
      {"two merged entries of one name leave the later", nullptr, {Entry("a.x", "1"), Entry("a.x", "2")}, {"a.x:2"}, 1},
      {"names compare exactly", "a.x\tA\t\t1\t\t\n", {Entry("A.x", "2")}, {"a.x:A", "A.x:2"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::error_code ec;
    std::filesystem::remove(IndexPath(), ec);
    if (row.current != nullptr) WriteFile(IndexPath(), row.current);
    ConsoleCapture capture;
    const auto task = Patch(List(row.merge));
    EXPECT_TRUE(task->Success()) << task->Error();
    EXPECT_EQ(Lines(), row.lines);
    EXPECT_EQ(capture.Messages(LogType::Warning).size(), static_cast<std::size_t>(row.warnings));
    EXPECT_TRUE(capture.Contains("Success MergeIndices"));
    EXPECT_FALSE(std::filesystem::exists(IndexPath() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(IndexPath() + ".bak"));
  }
}

// The rewritten file is the writer's form: byte-order mark, six fields a line, so a version
// written by another tool is not kept.
TEST_F(PatchIndicesTaskTest, RewriteDropsTheVersionField) {
  WriteFile(IndexPath(), "a.x\tA\tM\t12\tx;y\td.x\t3.0.0\n");
  ASSERT_TRUE(Patch(List({Entry("b.x", "B")}))->Success());
  EXPECT_EQ(test::TempDir::Read(IndexPath()), "\xEF\xBB\xBF" "a.x\tA\tM\t12\tx;y\td.x\nb.x\tB\t\t0\t\t\n");
}

// Nothing to merge succeeds at once without reading or writing, even where the index could
// not be read.
TEST_F(PatchIndicesTaskTest, NothingToMergeTouchesNothing) {
  std::filesystem::create_directories(IndexPath());  // "exists but unreadable"
  for (FileIndicesPtr entries : {FileIndicesPtr(), List({})}) {
    ConsoleCapture capture;
    const auto task = Patch(entries);
    EXPECT_TRUE(task->Success());
    EXPECT_TRUE(capture.Messages(LogType::Warning).empty());
    EXPECT_FALSE(capture.Contains("Success MergeIndices"));
  }
  EXPECT_TRUE(std::filesystem::is_directory(IndexPath()));
  EXPECT_FALSE(std::filesystem::exists(IndexPath() + ".tmp"));
}

// An index that exists but cannot be read fails the patch and writes nothing: going on
// would rewrite it without the entries that could not be read. (A folder stands in for an
// unreadable file: the tests may run as root, for whom no file is unreadable.)
TEST_F(PatchIndicesTaskTest, UnreadableIndexFailsAndWritesNothing) {
  for (const char* unreadable : {"", ".bak"}) {
    SCOPED_TRACE(unreadable);
    std::error_code ec;
    std::filesystem::remove_all(Persistent("Version"), ec);
    std::filesystem::create_directories(IndexPath() + unreadable);
    ConsoleCapture capture;
    const auto task = Patch(List({Entry("a.x", "1")}));
    EXPECT_FALSE(task->Success());
    EXPECT_EQ(task->Error(), "PatchIndicesTask Write Failed To " + IndexPath());
    EXPECT_TRUE(capture.Contains("PatchIndicesTask Write Failed To " + IndexPath()));
    EXPECT_TRUE(std::filesystem::is_directory(IndexPath() + unreadable));
    EXPECT_EQ(std::filesystem::is_regular_file(IndexPath()), false);
    EXPECT_FALSE(std::filesystem::exists(IndexPath() + ".tmp"));
  }
}

// A failure at any step of the replacement fails the patch, and the old index (or its
// backup) still reads back in full.
TEST_F(PatchIndicesTaskTest, ReplacementFaultKeepsTheOldIndex) {
  using Step = FileUtil::ReplaceStep;
  const std::string old = IndexText({Entry("a.x", "A"), Entry("b.x", "B")});
  for (Step failing : {Step::CreateFolder, Step::WriteTemp, Step::SyncTemp, Step::Backup, Step::Rename}) {
    SCOPED_TRACE(static_cast<int>(failing));
    WriteFile(IndexPath(), old);
    FileUtil::SetReplaceFaultForTest([failing](Step step) { return step != failing; });
    const auto task = Patch(List({Entry("a.x", "new")}));
    FileUtil::SetReplaceFaultForTest(nullptr);
    EXPECT_FALSE(task->Success());
    EXPECT_EQ(FileUtil::ReadWithBackup(IndexPath()).bytes, old);
  }
}

// The file manager's entry point runs the patch over the hot-update index and reports to the
// callback with the task.
TEST_F(PatchIndicesTaskTest, FileManagerEntryPointCallsBack) {
  SysObject* sender = nullptr;
  auto task = engine->FileManager()->PatchFileIndices(List({Entry("a.x", "1")}), [&](SysObject* s) { sender = s; });
  StepUntil([&] { return task->Finished(); });
  EXPECT_EQ(sender, task.get());
  EXPECT_EQ(engine->FileManager()->FullDynamicFileIndicesPath(), IndexPath());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a.x:1"}));
}

}  // namespace
}  // namespace fv
