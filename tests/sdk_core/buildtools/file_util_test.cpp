/*
 * Runs the file helpers on real files in a temporary folder and checks what is left on disk
 * afterwards. Each test gets its own folder and console capture from the fixture, writes its input
 * there, calls the static helpers and reads the result back. Trouble is reported in different
 * ways: writing a file returns false, while moving, copying and deleting throw. A source that does
 * not exist is no trouble at all; listing, moving or deleting it simply does nothing.
 */
#include "sdk_core/buildtools/file_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/console.h"
#include "tests/support/temp_dir.h"

namespace fv::QNSDK::Plugin {
namespace {

namespace fs = std::filesystem;

class FileUtilTest : public ::testing::Test {
 protected:
  FileUtilTest() { platform::Console::SetEcho(false); }
  test::TempDir m_Dir;
  platform::ConsoleCapture m_Capture;
};

// The filter's first matching fragment decides; "~", ".meta" and ".DS_Store" never build.
TEST_F(FileUtilTest, CanBuildFollowsTheFilters) {
  // The allowed extensions are joined in one string, here .aar and .jar. They apply only to paths
  // that contain the fragment, so a script elsewhere builds whatever its extension.
  const FileUtil::BuildFilters filters = {{"Plugins/Android", ".aar.jar"}};
  struct Case {
    const char* path;
    bool withFilters;
    bool built;
  };
  // Under the Android folder a name without an extension, such as README, is refused like a wrong
  // one. The rows without filters show that the fixed exclusions hold on their own, and that "~"
  // counts anywhere in the name, not just at its end.
  const Case cases[] = {
      {"Assets/Plugins/Android/sdk.aar", true, true},  {"Assets/Plugins/Android/sdk.jar", true, true},
      {"Assets/Plugins/Android/sdk.so", true, false},  {"Assets/Plugins/Android/README", true, false},
      {"Assets/Scripts/any.cs", true, true},           {"Assets/Scripts/any~.cs", false, false},
      {"Assets/Scripts/a.cs.meta", false, false},      {"Assets/.DS_Store", false, false},
      {"Assets/Scripts/any.cs", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileUtil::CanBuild(c.path, c.withFilters ? &filters : nullptr), c.built);
  }
}

TEST_F(FileUtilTest, RecursivePathListsFilesBeforeSubfoldersDepthFirst) {
  // b.txt is written before a.txt, so the expected order has to come from sorting by name and not
  // from the order of creation. The .meta file is left out even with no filters given.
  m_Dir.Write("root/b.txt", "");
  m_Dir.Write("root/a.txt", "");
  m_Dir.Write("root/a.txt.meta", "");
  m_Dir.Write("root/sub/c.txt", "");
  m_Dir.Write("root/sub/deeper/d.txt", "");
  m_Dir.Write("root/tub/e.txt", "");
  std::vector<fs::path> files;
  FileUtil::RecursivePath(m_Dir / "root", nullptr, files);
  std::vector<std::string> relative;
  for (const fs::path& f : files) relative.push_back(fs::relative(f, m_Dir / "root").string());
  EXPECT_THAT(relative, ::testing::ElementsAre("a.txt", "b.txt", "sub/c.txt", "sub/deeper/d.txt", "tub/e.txt"));
  // The same vector is passed again and keeps its five entries: a missing folder adds nothing and
  // does not clear what was collected before.
  FileUtil::RecursivePath(m_Dir / "missing", nullptr, files);
  EXPECT_EQ(files.size(), 5u);
}

// Writes land whole by rename (the old content until then), with the log lines.
TEST_F(FileUtilTest, CreateFileReplacesWholeAndReports) {
  // The folder "out" does not exist yet; the first write has to create it.
  const fs::path target = m_Dir / "out/config.txt";
  EXPECT_TRUE(FileUtil::CreateTextFile(target, "first"));
  EXPECT_TRUE(FileUtil::CreateTextFile(target, "second"));
  EXPECT_EQ(test::TempDir::Read(target), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir / "out"), fs::directory_iterator()), 1);  // no temporaries
  EXPECT_THAT(m_Capture.Messages(platform::LogType::Log), ::testing::Contains("File written: " + target.string()));
  // An empty path returns false without logging, which is why the list of errors below holds just
  // one line, the one for the folder.
  EXPECT_FALSE(FileUtil::CreateTextFile("", "x"));
  fs::create_directories(m_Dir / "dir");
  EXPECT_FALSE(FileUtil::CreateTextFile(m_Dir / "dir", "x"));  // a folder stands there
  EXPECT_THAT(m_Capture.Messages(platform::LogType::Error),
              ::testing::ElementsAre(::testing::StartsWith("File written fail: " + (m_Dir / "dir").string() + "  ---:")));
}

TEST_F(FileUtilTest, MoveFileCopiesThenDeletes) {
  const fs::path from = m_Dir.Write("a.txt", "A");
  FileUtil::MoveFile(from, m_Dir / "to/b.txt", false);
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(test::TempDir::Read(m_Dir / "to/b.txt"), "A");
  m_Dir.Write("c.txt", "C");
  // With the last argument false an existing target is an error, and the source must survive it:
  // the next call moves the same c.txt, this time replacing the target.
  EXPECT_THROW(FileUtil::MoveFile(m_Dir / "c.txt", m_Dir / "to/b.txt", false), fs::filesystem_error);
  FileUtil::MoveFile(m_Dir / "c.txt", m_Dir / "to/b.txt", true);
  EXPECT_EQ(test::TempDir::Read(m_Dir / "to/b.txt"), "C");
  FileUtil::MoveFile(m_Dir / "missing.txt", m_Dir / "to/x.txt", true);  // nothing
  EXPECT_FALSE(fs::exists(m_Dir / "to/x.txt"));
}

// Copies skip metadata when asked; a copy into the folder itself or below it is refused.
TEST_F(FileUtilTest, CopyFolderCopiesTreesAndRefusesItsOwnSubfolders) {
  m_Dir.Write("src/a.txt", "a");
  m_Dir.Write("src/a.txt.meta", "m");
  m_Dir.Write("src/sub/b.txt", "b");
  m_Dir.Write("dest/a.txt", "old");
  // The target already exists, so the copy merges into it: a.txt is overwritten and the missing
  // subfolder is made.
  FileUtil::CopyFolder(m_Dir / "src", m_Dir / "dest", true);
  EXPECT_EQ(test::TempDir::Read(m_Dir / "dest/a.txt"), "a");
  EXPECT_FALSE(fs::exists(m_Dir / "dest/a.txt.meta"));
  EXPECT_EQ(test::TempDir::Read(m_Dir / "dest/sub/b.txt"), "b");
  // The folder itself, a new folder below it, and a spelling that only turns out to be inside once
  // the "." and the trailing slash are resolved. Copying into any of them would feed the copy its
  // own output.
  for (const char* inside : {"src", "src/sub/new", "src/./sub/"}) {
    SCOPED_TRACE(inside);
    EXPECT_THROW(FileUtil::CopyFolder(m_Dir / "src", m_Dir / inside, false), std::invalid_argument);
  }
  // The refusal comes before anything is created, so no half-made folder is left in the source.
  EXPECT_FALSE(fs::exists(m_Dir / "src/sub/new"));
  // "srcs" begins with the text "src", so the check has to compare whole path parts, not
  // characters.
  FileUtil::CopyFolder(m_Dir / "src", m_Dir / "srcs", false);  // a sibling with a longer name is fine
  EXPECT_TRUE(fs::exists(m_Dir / "srcs/a.txt.meta"));
}

TEST_F(FileUtilTest, DeleteEngineFolderTakesTheMetaFileAlong) {
  fs::create_directories(m_Dir / "Plugins/Empty");
  m_Dir.Write("Plugins/Empty.meta", "");
  FileUtil::DeleteEngineFolder(m_Dir / "Plugins/Empty", true);
  EXPECT_FALSE(fs::exists(m_Dir / "Plugins/Empty"));
  EXPECT_FALSE(fs::exists(m_Dir / "Plugins/Empty.meta"));
  m_Dir.Write("Plugins/Full/x.txt", "");
  // Only an empty folder can be removed this way; one with content throws and stays.
  // DeleteDirectory, by contrast, removes the whole tree, Full/x.txt included.
  EXPECT_THROW(FileUtil::DeleteEngineFolder(m_Dir / "Plugins/Full", true), fs::filesystem_error);
  FileUtil::DeleteEngineFolder(m_Dir / "Plugins/Missing", true);  // nothing
  FileUtil::DeleteDirectory(m_Dir / "Plugins");
  EXPECT_FALSE(fs::exists(m_Dir / "Plugins"));
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
