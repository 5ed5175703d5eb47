// The file manager's whole start-up update path on what `fernvale pack content` writes:
// the shipped folder of one version, the update-server tree of the next, served from
// 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine_config.h"
#include "engine/core/engine_system.h"
#include "engine/indexload/file_manager.h"
#include "engine/download/http_download_single_task.h"
#include "engine/indexload/load_file_indices_task.h"
#include "engine/core/misuse_errors.h"
#include "engine/indexload/patch_indices_task.h"
#include "engine/download/update_files_task.h"
#include "tests/engine/indexload/indexload_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pack_fixture.h"
#include "tools/pack_content.h"

namespace fv {
namespace {

namespace fs = std::filesystem;

// Runs each case with two update-task settings in place: bundle names that carry the content hash,
// and a main-thread block that returns at once. The helpers pack the content folder, serve a
// packed tree over HTTP and step frames until a task ends.
class StartUpUpdateTest : public test::IndexLoadFixture {
 protected:
  void SetUp() override {
    IndexLoadFixture::SetUp();
    // The launcher's player-mode switch: remote and stored names carry the content hash.
    try {
      // SetValue can refuse the change with InvalidOperationException. That is swallowed, so
      // set-up goes on with whatever value is in force.
      EngineConfig::AssetBundlesNameWithGUID.SetValue(true);
    } catch (const InvalidOperationException&) {
    }
    // The no-op replaces the update task's real wait, so no test time is spent blocking. The hook
    // is static and outlives the fixture, which is why TearDown clears it.
    UpdateFilesTask::SetMainThreadBlockForTest([](std::chrono::milliseconds) {});
  }
  void TearDown() override {
    UpdateFilesTask::SetMainThreadBlockForTest(nullptr);
    IndexLoadFixture::TearDown();
  }

  // Packs m_Dir/content as it stands at the call, so two versions come from rewriting a file
  // between two calls.
  tools::PackedContent Pack(const std::string& version, const std::filesystem::path& out,
                            const std::filesystem::path& tree = {}) {
    return test::PackForTest(m_Dir / "content", version, out, tree);
  }

  // Serves every file below `root` at its relative path.
  static void ServeTree(test::LoopbackServer& server, const fs::path& root) {
    // Bodies are read here, once, so the tree must be packed before this call. A file at
    // server/Android_1.0.1/f is scripted as "/Android_1.0.1/f"; generic_string keeps the slashes
    // forward on every platform.
    for (const auto& file : fs::recursive_directory_iterator(root)) {
      if (!file.is_regular_file()) continue;
      server.Script("/" + file.path().lexically_relative(root).generic_string(),
                    {.body = test::TempDir::Read(file.path())});
    }
  }

  // Hands the same task back so that calls can be chained. Finished does not mean successful:
  // callers check Success themselves.
  template <class T>
  std::shared_ptr<T> Wait(std::shared_ptr<T> task) {
    StepUntil([&] { return task->Finished(); });
    return task;
  }
};

TEST_F(StartUpUpdateTest, ChangedBundleIsFetchedPatchedAndLoadedFromPersistentFolder) {
  m_Dir.Write("content/bin/Launcher.bytes", "return 1\n");
  m_Dir.Write("content/ui/Main.bytes", "old ui");
  Pack("1.0.0", Streaming());
  // Only this file differs between the two packs, so bin.x keeps its hash and ui.x gets a new one.
  m_Dir.Write("content/ui/Main.bytes", "new ui");
  const tools::PackedContent next = Pack("1.0.1", m_Dir / "next", m_Dir / "server");
  test::LoopbackServer server;
  ServeTree(server, m_Dir / "server");

  engine->SetAppBundleVersion(Version::FromString("1.0.0"));
  Wait(engine->FileManager()->LoadFileIndices());
  // Copied out now, because the reload below is compared with the hash from before the update.
  const std::string shippedUi(engine->FileManager()->ResIndices()->GetBundleFileInfo("ui.x")->ContentHash());

  // The remote index, checked against the MD5 the update check would reply with.
  auto index = Wait(engine->FileManager()->DownloadSingleFile(
      server.Url("/" + next.remoteIndex.filename().string()), "Version/FileIndex_Remote.bytes", next.indexMd5, -1));
  ASSERT_TRUE(index->Success()) << index->Error();

  auto update = Wait(engine->FileManager()->UpdateFilesFromFileIndices(server.Url("/Android_1.0.1"),
                                                                       "Version/FileIndex_Remote.bytes"));
  ASSERT_TRUE(update->Success());
  ASSERT_NE(update->BundleFileInfo(), nullptr);
  std::vector<std::string> chosen;
  for (const auto& entry : *update->BundleFileInfo()) chosen.emplace_back(entry->FileName());
  EXPECT_EQ(chosen, (std::vector<std::string>{"Resources", "ui.x"}));  // bin.x is unchanged
  // The choice above is what the task reports; the server's request log shows that bin.x was not
  // fetched either.
  for (const auto& request : server.Requests()) EXPECT_EQ(request.path.find("bin."), std::string::npos) << request.path;

  // Only the fetched entries are merged. With no earlier downloaded index, the patched file lacks
  // bin.x, which therefore still resolves to the shipped folder after the reload.
  auto entries = std::make_shared<FileIndices>();
  entries->FileList() = *update->BundleFileInfo();
  ASSERT_TRUE(Wait(engine->FileManager()->PatchFileIndices(entries))->Success());
  ASSERT_TRUE(engine->FileManager()->WriteLocalVersion(Version::FromString("1.0.1")));
  // Must precede the reload: a downloaded index whose version is below the shipped 1.0.0 is voted
  // out, and ui.x would then load from the streaming folder.
  engine->SetDynamicUpdatedVersion(Version::FromString("1.0.1"));

  auto reload = Wait(engine->FileManager()->LoadFileIndices());
  ASSERT_TRUE(reload->Success());
  std::string hash;
  // GetBundleURL returns the folder and fills in hash. The next two checks use the hash of ui.x,
  // so the bin.x lookup, which overwrites it, comes last.
  EXPECT_EQ(reload->ResIndices()->GetBundleURL("ui.x", hash), engine->PersisDataUrl());
  EXPECT_NE(hash, shippedUi);
  EXPECT_EQ(FileUtil::GetMD5(Persistent(StoredFileName("ui.x", hash))), next.bundles[1].md5);
  EXPECT_EQ(reload->ResIndices()->GetBundleURL("bin.x", hash), engine->StreamAssetsUrl());
}

}  // namespace
}  // namespace fv
