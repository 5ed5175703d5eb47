#include "engine/indexload/file_manager.h"

#include <gtest/gtest.h>

#include "engine/bundles/base_resource_manager.h"
#include "engine/bundles/resource_manager.h"
#include "engine/indexload/dev_load_file_indices_task.h"
#include "engine/core/engine_system.h"
#include "engine/indexload/load_file_indices_task.h"
#include "engine/files/load_version_task.h"
#include "platform/core/console.h"
#include "tests/engine/indexload/indexload_fixture.h"
#include "tools/pack_content.h"

namespace fv {
namespace {

using platform::ConsoleCapture;

// Records the tables the file manager installs.
class RecordingResourceManager : public ResourceManager {
 public:
  void SetResBundleIndices(ResBundleIndicesPtr indices) override {
    installed.push_back(indices);
    ResourceManager::SetResBundleIndices(std::move(indices));
  }
  std::vector<ResBundleIndicesPtr> installed;
};

class FileManagerTest : public test::IndexLoadFixture {
 protected:
  void SetUp() override {
    IndexLoadFixture::SetUp();
    auto resources = std::make_unique<RecordingResourceManager>();
    m_Resources = resources.get();
    engine->SetResourceManager(std::move(resources));
  }
  FileManager& Files() { return *engine->FileManager(); }

  std::shared_ptr<BaseLoadFileIndicesTask> LoadShipped(const std::vector<BundleFileInfoPtr>& entries,
                                                       ACTION_SYSOBJECT finished = {}) {
    WriteFile(Streaming("Version/FileIndex.bytes"), IndexText(entries));
    auto task = Files().LoadFileIndices(std::move(finished));
    StepUntil([&] { return task->Finished(); });
    return task;
  }

  RecordingResourceManager* m_Resources = nullptr;
};

TEST_F(FileManagerTest, Locations) {
  EXPECT_EQ(Files().FullAppVersionUrl(), engine->StreamAssetsUrl() + "/Version/Version.bytes");
  EXPECT_EQ(Files().FullAppFileIndicesUrl(), engine->StreamAssetsUrl() + "/Version/FileIndex.bytes");
  EXPECT_EQ(Files().FullDynamicVersionPath(), Persistent("Version/Version.bytes"));
  EXPECT_EQ(Files().FullDynamicFileIndicesPath(), Persistent("Version/FileIndex.bytes"));
  EXPECT_TRUE(engine->StreamAssetsUrl().starts_with("file://"));
}

// The tables are installed before the caller's callback runs, in the file manager and in the
// resource manager; without a callback they are installed all the same; a second load
// replaces them, so an asset only the first knew is gone.
TEST_F(FileManagerTest, LoadInstallsAndReplacesTables) {
  EXPECT_EQ(Files().ResIndices()->BundleCount(), 0);
  const auto first = LoadShipped({Entry("a.x", "1", "", {"OnlyFirst", "Both"})});
  EXPECT_TRUE(first->Success());
  EXPECT_EQ(Files().ResIndices(), first->ResIndices());
  ASSERT_EQ(m_Resources->installed.size(), 1u);
  EXPECT_EQ(m_Resources->installed[0], first->ResIndices());
  EXPECT_TRUE(Files().ResIndices()->HasAssetInfo("OnlyFirst"));

  bool sawNewTables = false;
  std::shared_ptr<BaseLoadFileIndicesTask> second;
  second = LoadShipped({Entry("b.x", "2", "", {"Both"})}, [&](SysObject* sender) {
    auto* task = dynamic_cast<BaseLoadFileIndicesTask*>(sender);
    sawNewTables = task != nullptr && Files().ResIndices() == task->ResIndices() &&
                   m_Resources->installed.back() == task->ResIndices();
  });
  EXPECT_TRUE(sawNewTables);
  EXPECT_FALSE(Files().ResIndices()->HasAssetInfo("OnlyFirst"));
  EXPECT_EQ(Files().ResIndices()->GetAssetInfo("Both")->VirtualPath(), "b.x");
  EXPECT_EQ(m_Resources->installed.size(), 2u);
}

// What `fernvale pack content` ships is what the game loads: the packed folder as the
// streaming folder gives the packed version and every bundle at its stored name; a
// written hot-update version is read back.
TEST_F(FileManagerTest, LoadsWhatThePackerShips) {
  m_Dir.Write("content/bin/assets/fernvale/bin/Launcher.bytes", "return {}\n");
  m_Dir.Write("content/ui/Main.bytes", "ui");
  m_Dir.Write("content/Resources/config.bytes", "{}");
  tools::PackedContent packed;
  std::string error;
  tools::PackContentParams params;
  params.contentFolder = m_Dir / "content";
  params.outFolder = Streaming();
  params.version = "1.0.2";
  ASSERT_TRUE(tools::PackContent(params, packed, error))
      << error;

  auto version = Files().LoadVersionFile();
  StepUntil([&] { return version->Finished(); });
  ASSERT_NE(version->AppBundleVersion(), nullptr);
  EXPECT_EQ(version->AppBundleVersion()->ToString(), "1.0.2");
  EXPECT_EQ(version->DynamicUpdateVersion(), Version::Empty());
  engine->SetAppBundleVersion(version->AppBundleVersion());
  engine->SetDynamicUpdatedVersion(version->AppBundleVersion());

  auto load = Files().LoadFileIndices();
  StepUntil([&] { return load->Finished(); });
  ASSERT_TRUE(load->Success());
  EXPECT_EQ(load->ResIndices()->BundleCount(), 2);
  for (const tools::PackedBundle& bundle : packed.bundles) {
    SCOPED_TRACE(bundle.fileName);
    std::string hash;
    const std::string url = load->ResIndices()->GetBundleURL(bundle.fileName, hash);
    EXPECT_EQ(url, engine->StreamAssetsUrl());
    EXPECT_EQ(FileUtil::GetMD5(FileUtil::PathCombine(Streaming(), StoredFileName(bundle.fileName, hash))), bundle.md5);
  }
  ASSERT_TRUE(load->ResIndices()->HasAssetInfo("Main.bytes"));
  EXPECT_EQ(load->ResIndices()->GetAssetInfo("Main.bytes")->VirtualPath(), "ui.x");
  ASSERT_TRUE(load->ResIndices()->HasAssetInfo("config.bytes"));
  EXPECT_EQ(load->ResIndices()->GetAssetInfo("config.bytes")->Storage(), AssetInfo::StorageMode::Resources);

  ASSERT_TRUE(Files().WriteLocalVersion(Version::FromString("1.0.3")));
  EXPECT_EQ(test::TempDir::Read(Persistent("Version/Version.bytes")), "1.0.3\n");
  auto again = Files().LoadVersionFile();
  StepUntil([&] { return again->Finished(); });
  EXPECT_EQ(again->DynamicUpdateVersion()->ToString(), "1.0.3");
}

// A sender that is no index load leaves the tables and writes the error line.
TEST_F(FileManagerTest, HandlerRefusesOtherSenders) {
  const ResBundleIndicesPtr before = Files().ResIndices();
  ConsoleCapture capture;
  Files().LoadFileIndicesHandler(nullptr);
  EXPECT_TRUE(capture.Contains("FileManager LoadFileIndices Null"));
  EXPECT_EQ(Files().ResIndices(), before);
  EXPECT_TRUE(m_Resources->installed.empty());
}

// Development mode loads through the development task (empty tables here) and installs them.
TEST_F(FileManagerTest, DevelopModeUsesTheDevelopmentLoad) {
  engine->SetDevelopMode(true);
  auto task = Files().LoadFileIndices();
  StepUntil([&] { return task->Finished(); });
  EXPECT_NE(dynamic_cast<DevLoadFileIndicesTask*>(task.get()), nullptr);
  EXPECT_TRUE(task->Success());
  EXPECT_EQ(Files().ResIndices(), task->ResIndices());
}

// The default filter chooses what the current bundle table does not hold with the same hash;
// hashes compare exactly, so a hash that differs only in case is chosen. The pseudo-entry is
// no bundle, so it is always chosen.
TEST_F(FileManagerTest, DefaultFilterDownload) {
  LoadShipped({Entry("Resources", ""), Entry("a.x", "h1"), Entry("b.x", "h2"), Entry("c.x", "abc")});
  struct Row {
    const char* name;
    std::vector<BundleFileInfoPtr> remote;
    std::vector<std::string> chosen;
  };
  const std::vector<Row> rows = {
      {"same as local", {Entry("a.x", "h1"), Entry("b.x", "h2"), Entry("c.x", "abc")}, {}},
      {"changed and new, in remote order",
       {Entry("n.x", "h9"), Entry("a.x", "h1"), Entry("b.x", "h3")},
       {"n.x", "b.x"}},
      {"hash differing in case", {Entry("c.x", "ABC")}, {"c.x"}},
      {"the pseudo-entry", {Entry("Resources", "")}, {"Resources"}},
      {"nothing", {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ConsoleCapture capture;
    std::vector<std::string> chosen;
    for (const auto& entry : Files().FilterDownload_CB()(row.remote)) chosen.emplace_back(entry->FileName());
    EXPECT_EQ(chosen, row.chosen);
    EXPECT_TRUE(capture.Contains("FilterDownload:(local:3, remote:" + std::to_string(row.remote.size()) +
                                 ", diff:" + std::to_string(row.chosen.size()) + ")"));
  }
  // The processors put in their own filter.
  Files().SetFilterDownload_CB([](const std::vector<BundleFileInfoPtr>&) { return std::vector<BundleFileInfoPtr>{}; });
  EXPECT_TRUE(Files().FilterDownload_CB()({Entry("n.x", "h")}).empty());
}

}  // namespace
}  // namespace fv
