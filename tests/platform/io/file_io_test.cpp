#include "platform/io/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A failure at any step before the rename leaves the old content in place and no temporary
// file; a failure after it has the new content in place. The caller's step runs between
// the flush and the rename, and its failure counts like any other.
TEST(WriteFileAtomically, EveryFailingStepLeavesOneWholeVersion) {
  struct Row {
    AtomicWriteStep step;
    const char* readsBack;
  } rows[] = {
      {AtomicWriteStep::CreateFolder, "old"}, {AtomicWriteStep::WriteTemp, "old"},
      {AtomicWriteStep::SyncTemp, "old"},     {AtomicWriteStep::BeforeRename, "old"},
      {AtomicWriteStep::Rename, "old"},       {AtomicWriteStep::SyncFolder, "new"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.step));
    TempDir temp;
    const std::string path = temp.Write("a/file.bytes", "old").string();
    std::vector<AtomicWriteStep> asked;
    bool callerStepRan = false;
    AtomicWriteOptions options;
    options.fault = [&](AtomicWriteStep step) {
      asked.push_back(step);
      return step != row.step;
    };
    options.beforeRename = [&](std::string&) {
      // The new bytes are on the device and the old file is still whole.
      EXPECT_EQ(TempDir::Read(path + ".tmp"), "new");
      EXPECT_EQ(TempDir::Read(path), "old");
      callerStepRan = true;
      return true;
    };
    const AtomicWriteResult result = WriteFileAtomically(path, "new", options);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedAt, row.step);
    EXPECT_EQ(result.error, "injected fault");
    EXPECT_EQ(asked.back(), row.step);
    EXPECT_EQ(callerStepRan, row.step > AtomicWriteStep::BeforeRename);
    EXPECT_EQ(TempDir::Read(path), row.readsBack);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
  }
}

TEST(WriteFileAtomically, MakesFoldersReplacesAndHonoursTheMode) {
  TempDir temp;
  const std::string path = (temp / "deep/er/prefs.bin").string();
  ASSERT_TRUE(WriteFileAtomically(path, "one", AtomicWriteOptions{.mode = 0600}));
  EXPECT_EQ(TempDir::Read(path), "one");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A left-over temporary file of a crashed write is simply replaced.
  temp.Write("deep/er/prefs.bin.tmp", "crash left this");
  ASSERT_TRUE(WriteFileAtomically(path, std::string(100000, 'x')));
  EXPECT_EQ(TempDir::Read(path), std::string(100000, 'x'));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// In a folder others write in, a fresh temporary name is used and never one that exists.
TEST(WriteFileAtomically, UniqueTemporaryNamesLeaveOthersFilesAlone) {
  TempDir temp;
  const std::string path = (temp / "out.xml").string();
  temp.Write("out.xml.tmp", "someone else's");
  std::string seenTemp;
  AtomicWriteOptions options{.uniqueTemp = true};
  options.beforeRename = [&](std::string&) {
    for (const auto& entry : fs::directory_iterator(temp.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("out.xml.tmp-")) seenTemp = name;
    }
    return true;
  };
  ASSERT_TRUE(WriteFileAtomically(path, "<a/>", options));
  EXPECT_EQ(TempDir::Read(path), "<a/>");
  EXPECT_EQ(TempDir::Read(path + ".tmp"), "someone else's");
  EXPECT_EQ(seenTemp.size(), std::string("out.xml.tmp-XXXXXX").size());
  EXPECT_FALSE(fs::exists(temp / seenTemp));
}

TEST(WriteFileAtomically, AFolderInTheWayFailsTheRenameAndIsKept) {
  TempDir temp;
  fs::create_directories(temp / "dir.bytes/inner");
  const AtomicWriteResult result = WriteFileAtomically((temp / "dir.bytes").string(), "new");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.failedAt, AtomicWriteStep::Rename);
  EXPECT_FALSE(fs::exists(temp / "dir.bytes.tmp"));
  EXPECT_TRUE(fs::is_directory(temp / "dir.bytes/inner"));
}

// Missing and unreadable are different answers, so no caller has to look for the file first.
TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  TempDir temp;
  temp.Write("file", std::string("a\0b", 3));
  fs::create_directories(temp / "folder");
  struct Row {
    std::string path;
    FileReadStatus status;
    std::string bytes;
  } rows[] = {
      {(temp / "file").string(), FileReadStatus::Ok, std::string("a\0b", 3)},
      {(temp / "nothing").string(), FileReadStatus::Missing, ""},
      {(temp / "file/below-a-file").string(), FileReadStatus::Missing, ""},
      {(temp / "folder").string(), FileReadStatus::Unreadable, ""},
      {"/proc/self/mem", FileReadStatus::Unreadable, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const FileReadResult read = ReadWholeFile(row.path);
    EXPECT_EQ(read.status, row.status);
    EXPECT_EQ(read.bytes, row.bytes);
    EXPECT_EQ(read.error.empty(), row.status != FileReadStatus::Unreadable);
  }
  // Files whose size the system does not report up front are read to their end.
  const FileReadResult proc = ReadWholeFile("/proc/self/status");
  ASSERT_TRUE(proc.ok());
  EXPECT_NE(proc.bytes.find("Name:"), std::string::npos);
}

}  // namespace
}  // namespace fv::platform
