// Names and hashes of a remote index come from the network: none of them may make either
// update task write outside its folder, or ask the server for anything.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/download/in_game_update_task.h"
#include "engine/download/update_files_task.h"
#include "tests/engine/download/download_test_support.h"

namespace fv {
namespace {

using ::testing::SizeIs;

class PathSafetyTest : public test::UpdateTaskFixture {};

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
    auto inject = [entry](const std::vector<BundleFileInfoPtr>&) { return std::vector<BundleFileInfoPtr>{entry}; };

    // The index itself lists one harmless entry; the injected one replaces it.
    test::ContentFile harmless{.name = "fine.x", .hash = "H", .body = body};
    std::filesystem::create_directories(root / "Version");
    {
      std::ofstream(root / "Version/FileIndex_Remote.bytes", std::ios::binary) << test::IndexText({harmless});
    }
    http.Script("/remote_index", {.body = test::IndexText({harmless})});
    http.ClearRequests();

    auto update = std::make_shared<UpdateFilesTask>(http.Url("/base"), root.string(),
                                                    (root / "Version/FileIndex_Remote.bytes").string(), "", inject);
    update->Run();
    RunToEnd(*update);
    EXPECT_FALSE(update->Success());
    EXPECT_THAT(*update->ErrorList(), SizeIs(1));

    auto prefetch = std::make_shared<InGameUpdateTask>(http.Url("/remote_index"), http.Url("/base"), "", inject,
                                                       (root / ".fetch").string());
    prefetch->Run();
    RunToEnd(*prefetch);
    EXPECT_FALSE(prefetch->Success());
    EXPECT_THAT(*prefetch->ErrorList(), SizeIs(1));

    EXPECT_EQ(http.RequestCount(), 1u) << "only the prefetch's index request";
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

}  // namespace
}  // namespace fv
