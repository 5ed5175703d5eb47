// Paths, folders, MD5, moves and the safe replacement that the version file and the file
// index are rewritten with.
#include "engine/files/file_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "platform/core/console.h"
#include "tests/support/temp_dir.h"

namespace fv {
namespace {

namespace fs = std::filesystem;
using platform::ConsoleCapture;
using platform::LogType;
using test::TempDir;

// A slash goes only between two non-empty parts, so an empty part adds nothing. The parts
// themselves are not tidied: "a/" and "b" give "a//b", whereas SafeJoinUnder makes one slash of
// the same case.
TEST(FileUtilPath, CombineJoinsOnlyNonEmptyParts) {
  struct Row {
    std::string a, b, joined;
  } rows[] = {{"a", "b", "a/b"}, {"", "b", "b"}, {"a", "", "a"}, {"", "", ""}, {"a/", "b", "a//b"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.a + "|" + row.b);
    EXPECT_EQ(FileUtil::PathCombine(row.a, row.b), row.joined);
  }
  // The empty part in the middle must not leave a second slash behind.
  EXPECT_EQ(FileUtil::PathCombine("a", "", "c"), "a/c");
}

// A last part with an extension is a file name: only its folder is made.
TEST(FileUtilFolder, CreateTakesNamesWithExtensionForFiles) {
  TempDir temp;
  ASSERT_TRUE(FileUtil::CreateDirectory((temp / "p/Version/Version.bytes").string()));
  EXPECT_TRUE(fs::is_directory(temp / "p/Version"));
  EXPECT_FALSE(fs::exists(temp / "p/Version/Version.bytes"));

  // std::filesystem gives a name like ".fetch" no extension, but CreateDirectory takes the leading
  // dot as the start of one. The name therefore counts as a file and only q is made.
  ASSERT_TRUE(FileUtil::CreateDirectory((temp / "q/.fetch").string()));
  EXPECT_TRUE(fs::is_directory(temp / "q"));
  EXPECT_FALSE(fs::exists(temp / "q/.fetch"));

  ASSERT_TRUE(FileUtil::CreateDirectory((temp / "r/plain").string()));
  EXPECT_TRUE(fs::is_directory(temp / "r/plain"));
}

TEST(FileUtilFolder, CreateFailsWithAnErrorLineWhenAFileIsInTheWay) {
  TempDir temp;
  temp.Write("file", "x");
  ConsoleCapture capture;
  // The extension makes x.bytes a file name, so the folder to make is file/sub, which cannot exist
  // below a regular file.
  EXPECT_FALSE(FileUtil::CreateDirectory((temp / "file/sub/x.bytes").string()));
  EXPECT_EQ(capture.Messages(LogType::Error).size(), 1u);
}

TEST(FileUtilFolder, DeleteReportsWhatHappened) {
  TempDir temp;
  {
    ConsoleCapture capture;
    // A folder that is already gone counts as deleted: true, and nothing is logged.
    EXPECT_TRUE(FileUtil::DeleteDirectory((temp / "missing").string()));
    EXPECT_TRUE(capture.Messages().empty());
  }
  temp.Write("tree/a/b.x", "1");
  temp.Write("tree/c.x", "2");
  // Some systems, Windows among them, refuse to delete a read-only file. The tree must go all the
  // same.
  fs::permissions(temp / "tree/c.x", fs::perms::owner_read);
  EXPECT_TRUE(FileUtil::DeleteDirectory((temp / "tree").string()));
  EXPECT_FALSE(fs::exists(temp / "tree"));

  // Failure is false, not true.
  temp.Write("plain", "x");
  ConsoleCapture capture;
  // A regular file at the path is refused and left in place, so a wrong path does not cost the
  // caller a file.
  EXPECT_FALSE(FileUtil::DeleteDirectory((temp / "plain").string()));
  EXPECT_TRUE(capture.Contains("DeleteDirectoryAndFiles: "));
  EXPECT_TRUE(fs::exists(temp / "plain"));
}

// RFC 1321 test suite, in this system's upper-case text form.
TEST(FileUtilMd5, KnownVectorsForTextStreamAndFile) {
  struct Row {
    std::string text, md5;
  } rows[] = {
      {"", "D495655882F9D46F63A4F23FEACB0C09"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  TempDir temp;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FileUtil::StringMD5(row.text), row.md5);
    // The pointer form can tell no text from empty text: a null pointer gives "", while an empty
    // string gives the hash of zero bytes, D41D8CD9 and so on.
    EXPECT_EQ(FileUtil::StringMD5(&row.text), row.md5);
    std::istringstream stream(row.text);
    EXPECT_EQ(FileUtil::GetMD5(&stream), row.md5);
    // The stream is read to its end, so a caller that wants the bytes again has to clear its state
    // and seek back.
    EXPECT_TRUE(stream.eof());
    EXPECT_EQ(FileUtil::GetMD5(temp.Write("f.bin", row.text).string()), row.md5);
  }
  EXPECT_EQ(FileUtil::StringMD5(static_cast<const std::string*>(nullptr)), "");
  EXPECT_EQ(FileUtil::GetMD5(static_cast<std::istream*>(nullptr)), "");
}

// Files larger than the read buffer hash the same as their bytes in one piece.
TEST(FileUtilMd5, LargeFileAndStreamFromItsPosition) {
  // The 7 bytes past 3 MiB make the last read a short one, which must hash just the bytes it got
  // and not the rest of the buffer.
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  // The low byte runs through all 256 values, as 131 is odd, and i >> 9 shifts that run by one
  // every 512 bytes: byte 0 is 0, byte 512 is 1. Neighbouring blocks therefore differ, and mixing
  // them up changes the hash.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 9));
  TempDir temp;
  EXPECT_EQ(FileUtil::GetMD5(temp.Write("big.bin", bytes).string()), FileUtil::StringMD5(bytes));

  std::istringstream stream("skip" + bytes);
  // Hashing starts where the stream stands and does not rewind, so the four bytes of "skip" stay
  // out of the result.
  stream.seekg(4);
  EXPECT_EQ(FileUtil::GetMD5(&stream), FileUtil::StringMD5(bytes));
}

TEST(FileUtilMd5, MissingFileIsEmptyWithoutAMessageUnreadableLogs) {
  TempDir temp;
  {
    ConsoleCapture capture;
    EXPECT_EQ(FileUtil::GetMD5((temp / "none.bin").string()), "");
    EXPECT_TRUE(capture.Messages().empty());
  }
  fs::create_directory(temp / "folder");
  ConsoleCapture capture;
  // The result is "" for a missing file and for an unreadable one; only the logged line tells them
  // apart.
  EXPECT_EQ(FileUtil::GetMD5((temp / "folder").string()), "");
  EXPECT_TRUE(capture.Contains("Compute MD5 " + (temp / "folder").string() + " Failed For "));
}

// Lengths must agree too, so a matching prefix is not enough. Two empty strings are the same,
// which means the "" of a failed GetMD5 matches an empty expected hash.
TEST(FileUtilMd5, SameIgnoresLetterCaseOnly) {
  EXPECT_TRUE(FileUtil::SameMD5("d41d8cd98f00b204e9800998ecf8427e", "D495655882F9D46F63A4F23FEACB0C09"));
  EXPECT_TRUE(FileUtil::SameMD5("", ""));
  EXPECT_FALSE(FileUtil::SameMD5("D41D", "D41E"));
  EXPECT_FALSE(FileUtil::SameMD5("D41D", "D41D0"));
}

TEST(FileUtilMove, MovesOnlyOntoAFreeName) {
  TempDir temp;
  const std::string a = temp.Write("a.x", "A").string();
  const std::string b = temp.Write("b.x", "B").string();
  ConsoleCapture capture;
  // Moving a file onto itself is refused without a message, and the file keeps its content.
  EXPECT_FALSE(FileUtil::MoveFile(a, a));
  EXPECT_TRUE(capture.Messages().empty());

  // A plain rename would replace the target on POSIX systems. Here a taken name fails, and both
  // files stay as they were.
  EXPECT_FALSE(FileUtil::MoveFile(a, b));
  EXPECT_EQ(TempDir::Read(a), "A");
  EXPECT_EQ(TempDir::Read(b), "B");
  EXPECT_EQ(capture.Messages(LogType::Exception).size(), 1u);

  EXPECT_FALSE(FileUtil::MoveFile((temp / "none.x").string(), (temp / "c.x").string()));
  // The capture keeps adding up: one message from the taken name, one from the missing source.
  EXPECT_EQ(capture.Messages(LogType::Exception).size(), 2u);

  EXPECT_TRUE(FileUtil::MoveFile(a, (temp / "c.x").string()));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(TempDir::Read(temp / "c.x"), "A");
}

TEST(FileUtilReplace, WritesNewAndReplacesOldLeavingNoSideFiles) {
  TempDir temp;
  const std::string path = (temp / "v/Version/Version.bytes").string();
  // Neither v nor v/Version exists yet; SafeReplace makes the folders itself.
  ASSERT_TRUE(FileUtil::SafeReplace(path, "1.0.0\n").ok);
  EXPECT_EQ(TempDir::Read(path), "1.0.0\n");
  ASSERT_TRUE(FileUtil::SafeReplace(path, "1.0.1\n").ok);
  EXPECT_EQ(TempDir::Read(path), "1.0.1\n");
  // Empty content is a valid replacement and leaves an empty file, not a missing one.
  ASSERT_TRUE(FileUtil::SafeReplace(path, "").ok);
  EXPECT_EQ(TempDir::Read(path), "");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_FALSE(fs::exists(path + ".bak"));
}

// Clears the fault seam however the test ends.
struct FaultAt {
  explicit FaultAt(FileUtil::ReplaceStep step) {
    // The hook returns true to let a step go on, so it is false at the chosen step alone. The step
    // is captured by value because the hook outlives this constructor.
    FileUtil::SetReplaceFaultForTest([step](FileUtil::ReplaceStep now) { return now != step; });
  }
  ~FaultAt() { FileUtil::SetReplaceFaultForTest(nullptr); }
};

// A failure at any step leaves the old or the new content readable in full, and no
// temporary file behind.
TEST(FileUtilReplace, FailureAtEachStepLeavesOldOrNewContent) {
  using S = FileUtil::ReplaceStep;
  // Rename is the turning point: a failure up to and including it leaves "old", a later one leaves
  // "new". A result that is not ok therefore does not mean the old content is still there. The
  // backup stays only when the failure comes after the rename, since deleting it is the last step.
  struct Row {
    S step;
    const char* readsBack;
    bool backupLeft;
  } rows[] = {
      {S::CreateFolder, "old", false}, {S::WriteTemp, "old", false}, {S::SyncTemp, "old", false},
      {S::Backup, "old", false},       {S::Rename, "old", false},    {S::SyncFolder, "new", true},
      {S::DeleteBackup, "new", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.step));
    TempDir temp;
    const std::string path = temp.Write("Version/Version.bytes", "old").string();
    FileUtil::ReplaceResult result;
    {
      // The inner scope clears the fault before the checks, so the replacement at the end of the
      // loop runs without it.
      FaultAt fault(row.step);
      result = FileUtil::SafeReplace(path, "new");
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedAt, row.step);
    EXPECT_FALSE(result.error.empty());
    // This read alone could hide a missing file by answering from the backup, so the path is also
    // read directly.
    EXPECT_EQ(FileUtil::ReadWithBackup(path).bytes, row.readsBack);
    EXPECT_EQ(TempDir::Read(path), row.readsBack);  // the file itself is never missing
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(fs::exists(path + ".bak"), row.backupLeft);
    if (row.backupLeft) {
      EXPECT_EQ(TempDir::Read(path + ".bak"), "old");
    }

    // The next replacement succeeds and tidies up.
    ASSERT_TRUE(FileUtil::SafeReplace(path, "next").ok);
    EXPECT_EQ(TempDir::Read(path), "next");
    EXPECT_FALSE(fs::exists(path + ".bak"));
  }
}

TEST(FileUtilReplace, RealErrorsNameTheirStep) {
  TempDir temp;
  temp.Write("file", "x");
  // No fault is set here: the parent is a regular file, so making the folder really fails.
  const auto blocked = FileUtil::SafeReplace((temp / "file/sub.bytes").string(), "new");
  EXPECT_FALSE(blocked.ok);
  EXPECT_EQ(blocked.failedAt, FileUtil::ReplaceStep::CreateFolder);

  // A folder where the file should be: the rename cannot replace it.
  fs::create_directories(temp / "dir.bytes/inner");
  const auto renamed = FileUtil::SafeReplace((temp / "dir.bytes").string(), "new");
  EXPECT_FALSE(renamed.ok);
  // Cleaning up the temporary file has to work after a real failure as well as an injected one.
  EXPECT_FALSE(fs::exists(temp / "dir.bytes.tmp"));
  EXPECT_TRUE(fs::is_directory(temp / "dir.bytes/inner"));
}

TEST(FileUtilReplace, ReadFallsBackToBackupOnlyWhenFileIsMissing) {
  TempDir temp;
  const std::string path = (temp / "f.bytes").string();
  EXPECT_EQ(FileUtil::ReadWithBackup(path).status, FileUtil::ReadStatus::Missing);
  temp.Write("f.bytes.bak", "old");
  EXPECT_EQ(FileUtil::ReadWithBackup(path).bytes, "old");
  // With both present the file wins. A failed DeleteBackup leaves such a pair, and there the
  // backup holds the older content.
  temp.Write("f.bytes", "new");
  const FileUtil::ReadResult read = FileUtil::ReadWithBackup(path);
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.bytes, "new");
}

// A folder where the file (or, for a missing file, its backup) should be is unreadable, not
// missing: no fall back, no throw, so callers never take it for a first start.
TEST(FileUtilReplace, ReadGivesNothingForAFolder) {
  struct Row {
    const char* name;
    bool folderAtPath, folderAtBackup, fileAtBackup;
  } rows[] = {
      {"folder at the path", true, false, false},
      {"folder at the path, file at the backup", true, false, true},
      {"path missing, folder at the backup", false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir temp;
    const std::string path = (temp / "f.bytes").string();
    // The second row also has a good backup, yet "old" must not come back: the path is taken, so
    // the backup is not used.
    if (row.folderAtPath) fs::create_directories(temp / "f.bytes/inner");
    if (row.folderAtBackup) fs::create_directories(temp / "f.bytes.bak");
    if (row.fileAtBackup) temp.Write("f.bytes.bak", "old");
    FileUtil::ReadResult read;
    EXPECT_NO_THROW(read = FileUtil::ReadWithBackup(path));
    EXPECT_EQ(read.status, FileUtil::ReadStatus::Unreadable);
    EXPECT_TRUE(read.bytes.empty());
  }
}

TEST(StringExtensionsSplit, KeepsOrDropsEmptyPieces) {
  using V = std::vector<std::string>;
  using O = StringExtensions::SplitOptions;
  // Three separators make four pieces, including the empty one after the last ";".
  EXPECT_EQ(StringExtensions::Split("a;;b;", ';'), (V{"a", "", "b", ""}));
  EXPECT_EQ(StringExtensions::Split("a;;b;", ';', O::RemoveEmptyEntries), (V{"a", "b"}));
  // Empty text is one empty piece, and none once empty pieces are dropped.
  EXPECT_EQ(StringExtensions::Split("", ';'), (V{""}));
  EXPECT_EQ(StringExtensions::Split("", ';', O::RemoveEmptyEntries), V{});
  // A longer separator matches as a whole, so the single ":" stays in "b:c". An empty separator,
  // as in the next check, splits nothing.
  EXPECT_EQ(StringExtensions::Split("a::b:c", "::"), (V{"a", "b:c"}));
  EXPECT_EQ(StringExtensions::Split("abc", ""), (V{"abc"}));
  // Placeholders pick arguments by index, not by order, and numbers are turned into text.
  EXPECT_EQ(StringExtensions::FormatWith("{1}-{0}", "a", 2), "2-a");
}

}  // namespace
}  // namespace fv
