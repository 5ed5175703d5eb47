// Content names come from the network: these tests pin what may become a path.
#include "engine/files/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/file_index.h"
#include "engine/files/file_util.h"
#include "platform/core/console.h"
#include "tests/support/temp_dir.h"

namespace fv {
namespace {

using namespace std::string_literals;

struct NameRow {
  std::string name;
  bool safe;
};

// Every name that could leave a folder, or mean something else on another system, is refused.
TEST(ContentName, SafeNamesAreRelativeAndPlain) {
  const NameRow rows[] = {
      {"x", true},
      {"a.x", true},
      {"ui/atlas/main.bundle", true},
      {"..x", true},        // a name that merely starts with dots is one segment
      {"a/.hidden.x", true},
      {"with space.x", true},
      {"\xC3\xA9t\xC3\xA9.x", true},  // UTF-8 letters are plain bytes here
      {"", false},
      {"../x.x", false},
      {"a/../../x.x", false},
      {"a/..", false},
      {"./x.x", false},
      {"a/./x.x", false},
      {"/abs.x", false},
      {"a/", false},
      {"a//b.x", false},
      {"a\\x.x", false},
      {"C:x.x", false},
      {"x\0.x"s, false},
      {"x\n.x", false},
      {"x\t.x", false},
      {"x\x7F.x", false},
      {std::string(kMaxContentNameLength, 'a'), true},
      {std::string(kMaxContentNameLength + 1, 'a'), false},
  };
  for (const NameRow& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.name));
    EXPECT_EQ(IsSafeContentName(row.name), row.safe);
    EXPECT_EQ(SafeJoinUnder("/root", row.name).has_value(), row.safe);
  }
}

TEST(ContentName, HashIsLettersAndDigitsOnly) {
  EXPECT_TRUE(IsSafeContentHash(""));
  EXPECT_TRUE(IsSafeContentHash("0aF9z"));
  EXPECT_FALSE(IsSafeContentHash("a.b"));
  EXPECT_FALSE(IsSafeContentHash("../a"));
  EXPECT_FALSE(IsSafeContentHash("a/b"));
  EXPECT_FALSE(IsSafeContentHash("a b"));
}

// The one place that inserts the hash: before the last "." of the last segment only.
TEST(ContentName, StoredNameInsertsHashBeforeLastDotOfLastSegment) {
  struct Row {
    std::string name, hash, stored;
  } rows[] = {
      {"bin.x", "H", "bin.H.x"},
      {"a/bin.x", "H", "a/bin.H.x"},
      {"a.b/bin", "H", "a.b/bin.H"},       // the folder's dot is not looked at
      {"a/bin.tar.gz", "H", "a/bin.tar.H.gz"},
      {"a/bin.x", "", "a/bin..x"},
      {"bin", "H", "bin.H"},
      {"http://host:8080/p.q/a/bin.x", "H", "http://host:8080/p.q/a/bin.H.x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StoredFileName(row.name, row.hash), row.stored);
  }
}

TEST(ContentName, JoinStaysBelowRoot) {
  EXPECT_EQ(SafeJoinUnder("/r", "a/b.x"), "/r/a/b.x");
  EXPECT_EQ(SafeJoinUnder("/r/", "a/b.x"), "/r/a/b.x");
  EXPECT_EQ(SafeJoinUnder("", "a/b.x"), "a/b.x");  // never made absolute
  EXPECT_EQ(SafeJoinUnder("/r", "../b.x"), std::nullopt);
}

// An index naming files outside its folder writes nothing there: each line with such a
// name is refused with a warning, and the accepted lines land below the root.
TEST(ContentName, IndexNamesNeverWriteOutsideTheRoot) {
  test::TempDir temp;
  const std::string root = (temp / "content").string();
  const std::string names[] = {"../x.x", "a/../../x.x", "/abs.x", "a\\x.x", "C:x.x", "x", "", "n\0ul.x"s,
                               "ok/fine.x"};
  std::vector<std::string> lines;
  for (const std::string& name : names) lines.push_back(name + "\tH\t\t1");
  lines.push_back("../dep.x\tH\t\t1\t\t../../evil.x");  // an unsafe dependency refuses the line too
  lines.push_back("dep.x\tH\t\t1\t\t../../evil.x");
  lines.push_back("evil.x\t../..\t\t1");  // the hash becomes part of the stored name

  platform::ConsoleCapture capture;
  FileIndices index;
  for (const std::string& line : lines) index.AddLine(line);
  ASSERT_EQ(index.FileList().size(), 2u);
  EXPECT_EQ(index.FileList()[0]->FileName(), "x");
  EXPECT_EQ(index.FileList()[1]->FileName(), "ok/fine.x");
  for (const BundleFileInfoPtr& entry : index.FileList()) {
    const auto path = SafeJoinUnder(root, StoredFileName(entry->FileName(), entry->ContentHash()));
    ASSERT_TRUE(path.has_value());
    ASSERT_TRUE(FileUtil::SafeReplace(*path, "data").ok);
  }
  EXPECT_EQ(capture.Messages(platform::LogType::Warning).size(), lines.size() - 2);

  for (const auto& item : std::filesystem::recursive_directory_iterator(temp.path())) {
    const std::string path = item.path().string();
    EXPECT_EQ(path.rfind(root, 0), 0u) << path;
  }
  EXPECT_TRUE(std::filesystem::exists(temp / "content/x.H"));
  EXPECT_TRUE(std::filesystem::exists(temp / "content/ok/fine.H.x"));
}

}  // namespace
}  // namespace fv
