// Names and hashes of a remote index come from the network: none of them may make either
// update task write outside its folder, or ask the server for anything.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_config.h"
#include "engine/download/in_game_update_task.h"
#include "engine/download/update_task_support.h"
#include "engine/download/update_files_task.h"
#include "tests/engine/download/download_test_support.h"

namespace fv {
namespace {

using ::testing::SizeIs;

class PathSafetyTest : public test::UpdateTaskFixture {
 protected:
  // Runs both update tasks over `root` with `entry` injected by the filter (the index itself
  // lists one harmless entry); each must refuse it itself, list one failed file, and ask the
  // server for nothing but the prefetch's index.
  void ExpectBothRefuse(const BundleFileInfoPtr& entry, const std::filesystem::path& root) {
    auto inject = [entry](const std::vector<BundleFileInfoPtr>&) { return std::vector<BundleFileInfoPtr>{entry}; };
    const test::ContentFile harmless{.name = "fine.x", .hash = "H", .body = "harmless"};
    std::filesystem::create_directories(root / "Version");
    { std::ofstream(root / "Version/FileIndex_Remote.bytes", std::ios::binary) << test::IndexText({harmless}); }
    http.Script("/remote_index", {.body = test::IndexText({harmless})});
    http.ClearRequests();

    auto update = std::make_shared<UpdateFilesTask>(http.Url("/base"), root.string(),
                                                    (root / "Version/FileIndex_Remote.bytes").string(), "", inject);
    update->Run();
    RunToEnd(*update);
    EXPECT_FALSE(update->Success());
    EXPECT_THAT(*update->ErrorList(), SizeIs(1));
    EXPECT_EQ(update->TotalFileSize(), 0);

    auto prefetch = std::make_shared<InGameUpdateTask>(http.Url("/remote_index"), http.Url("/base"), "", inject,
                                                       (root / ".fetch").string());
    prefetch->Run();
    RunToEnd(*prefetch);
    EXPECT_FALSE(prefetch->Success());
    EXPECT_THAT(*prefetch->ErrorList(), SizeIs(1));
    EXPECT_EQ(http.RequestCount(), 1u) << "only the prefetch's index request";
  }
};

struct Hostile {
  std::string name;
  std::string hash;
};

const std::vector<Hostile>& HostileEntries() {
  static const std::vector<Hostile> rows = {
      {"../evil.x", "H"},
      {"a/../../evil.x", "H"},
      {"/tmp/evil.x", "H"},
      {"a\\..\\..\\evil.x", "H"},
      {"C:evil.x", "H"},
      {"a//evil.x", "H"},
      {"./evil.x", "H"},
      {std::string("evil\0.x", 7), "H"},
      {"evil\n.x", "H"},
      {"ok.x", "../../evil"},
      {"ok.x", "a/b"},
      {"ok.x", "x.y"},
  };
  return rows;
}

// The filter stands in for an index reader that let the entry through: each task must refuse
// it itself, count it as failed, and touch nothing outside its folder.
TEST_F(PathSafetyTest, NothingIsWrittenOutsideTheRoot) {
  const std::string body = "evil bytes";
  int n = 0;
  for (const Hostile& row : HostileEntries()) {
    SCOPED_TRACE("name \"" + PrintableName(row.name) + "\" hash \"" + row.hash + "\"");
    const std::filesystem::path outer = dir / ("case" + std::to_string(n++));
    const std::filesystem::path root = outer / "root";
    auto entry = std::make_shared<BundleFileInfo>(row.name);
    entry->SetContentHash(row.hash);
    entry->SetFileMd5(test::Md5Of(body));
    entry->SetSize(static_cast<std::int64_t>(body.size()));
    ExpectBothRefuse(entry, root);
    for (const std::string& file : test::FilesUnder(outer)) {
      EXPECT_EQ(file.rfind("root/", 0), 0u) << file << " was written outside the root";
    }
    EXPECT_THAT(test::FilesUnder(outer), ::testing::ElementsAre("root/Version/FileIndex_Remote.bytes"));
  }
  for (const std::string& file : test::FilesUnder(dir.path())) {
    EXPECT_EQ(file.find("evil"), std::string::npos) << file;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "evil.x"));
}

// Entries whose names are safe paths but which may still not be stored: no well-formed MD5,
// a size outside 0..cap, or a stored name that is one of the update's own files (the hash is
// inserted first). Each task refuses each one itself; nothing is fetched or written, and the
// version file keeps its text.
TEST_F(PathSafetyTest, OwnFilesBadMd5AndSizesAreRefused) {
  const std::string body = "server text";
  const std::string md5 = test::Md5Of(body);
  const std::int64_t size = static_cast<std::int64_t>(body.size());
  struct Row {
    std::string why;
    std::string name;
    std::string hash;
    std::string md5;
    std::int64_t size;
  };
  const std::int64_t cap = EngineConfig::Max_Content_File_Bytes.load();
  const std::vector<Row> rows = {
      {"empty MD5", "a.x", "H", "", size},
      {"short MD5", "a.x", "H", md5.substr(1), size},
      {"MD5 not hex", "a.x", "H", md5.substr(1) + "g", size},
      {"size 2^63-1", "a.x", "H", md5, std::numeric_limits<std::int64_t>::max()},
      {"size over the cap", "a.x", "H", md5, cap + 1},
      {"negative size", "a.x", "H", md5, -1},
      {"the version file", "Version/Version", "bytes", md5, size},
      {"the version file's backup", "Version/Version.bak", "bytes", md5, size},
      {"the version file's temporary", "Version/Version.tmp", "bytes", md5, size},
      {"the version file, other case", "version/VERSION", "bytes", md5, size},
      {"the local index", "Version/FileIndex", "bytes", md5, size},
      {"the remote index's copy", "Version/FileIndex_Remote", "bytes", md5, size},
      {"the remote index's fetch form", "Version/FileIndex_Remote.fetch", "bytes", md5, size},
      {"the staging folder", ".fetch/a", "H", md5, size},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const std::filesystem::path root = dir / ("own" + std::to_string(n++));
    auto entry = std::make_shared<BundleFileInfo>(row.name);
    entry->SetContentHash(row.hash);
    entry->SetFileMd5(row.md5);
    entry->SetSize(row.size);
    EXPECT_NE(CheckContentEntry(*entry), "");
    std::filesystem::create_directories(root / "Version");
    { std::ofstream(root / "Version/Version.bytes", std::ios::binary) << "1.0.0"; }
    http.Script("/base/" + StoredFileName(row.name, row.hash), {.body = body});
    ExpectBothRefuse(entry, root);
    EXPECT_THAT(test::FilesUnder(root),
                ::testing::ElementsAre("Version/FileIndex_Remote.bytes", "Version/Version.bytes"));
    EXPECT_EQ(test::TempDir::Read(root / "Version/Version.bytes"), "1.0.0");
  }
}

// A remote index naming one file twice (same name, another hash) is refused as a whole by
// both tasks: nothing is fetched from it. The "Resources" pseudo-entry may repeat.
TEST_F(PathSafetyTest, IndexNamingOneFileTwiceIsRefusedWhole) {
  const test::ContentFile first{.name = "a.x", .hash = "H1", .body = "first"};
  const test::ContentFile second{.name = "a.x", .hash = "H2", .body = "second"};
  const test::ContentFile other{.name = "b.x", .hash = "H3", .body = "other"};
  const std::string text = test::IndexText({first, other, second});
  for (const test::ContentFile& f : {first, second, other}) http.Script("/base/" + f.Stored(), {.body = f.body});
  http.Script("/remote_index", {.body = text});
  dir.Write("persist/Version/FileIndex_Remote.bytes", text);

  FileIndices parsed;
  parsed.LoadText(text);
  EXPECT_NE(CheckRemoteIndex(parsed), "");
  FileIndices resourcesTwice;
  resourcesTwice.LoadText("Resources\t\t\t0\nResources\t\t\t0\n" + test::IndexText({other}));
  EXPECT_EQ(CheckRemoteIndex(resourcesTwice), "");

  auto update = std::make_shared<UpdateFilesTask>(http.Url("/base"), (dir / "persist").string(),
                                                  (dir / "persist/Version/FileIndex_Remote.bytes").string(), "", nullptr);
  update->Run();
  RunToEnd(*update);
  EXPECT_FALSE(update->Success());

  auto prefetch = std::make_shared<InGameUpdateTask>(http.Url("/remote_index"), http.Url("/base"), "", nullptr,
                                                     (dir / "persist/.fetch").string());
  prefetch->Run();
  RunToEnd(*prefetch);
  EXPECT_FALSE(prefetch->Success());
  EXPECT_TRUE(prefetch->RemoteIndices().FileList().empty());

  EXPECT_EQ(http.RequestCount(), 1u) << "only the prefetch's index request";
  EXPECT_THAT(test::FilesUnder(dir / "persist"), ::testing::ElementsAre("Version/FileIndex_Remote.bytes"));
}

}  // namespace
}  // namespace fv
