#include "engine/indexload/load_file_indices_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/indexload/dev_load_file_indices_task.h"
#include "engine/core/engine_system.h"
#include "engine/core/language.h"
#include "engine/indexload/read_file_indices_task.h"
#include "engine/core/resolution.h"
#include "platform/core/console.h"
#include "tests/engine/indexload/indexload_fixture.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using platform::LogType;

class LoadFileIndicesTaskTest : public test::IndexLoadFixture {
 protected:
  void SetUp() override {
    IndexLoadFixture::SetUp();
    engine->SetAppBundleVersion(Version::FromString("1.0.0"));
    engine->SetDynamicUpdatedVersion(Version::FromString("1.0.1"));
  }

  // The shipped index: a.x, b.x, c.x (hash "s" + letter), one asset each, plus built-ins.
  void WriteShipped() {
    WriteFile(Streaming("Version/FileIndex.bytes"),
              IndexText({Entry("Resources", "", "", {"config.bytes"}), Entry("a.x", "sa", "", {"A"}),
                         Entry("b.x", "sb", "", {"B", "Shared"}), Entry("c.x", "sc", "", {"C"})}));
  }

  std::shared_ptr<LoadFileIndicesTask> Load() {
    auto task = std::make_shared<LoadFileIndicesTask>(engine->FileManager()->FullAppFileIndicesUrl(),
                                                      engine->FileManager()->FullDynamicFileIndicesPath());
    task->Run();
    StepUntil([&] { return task->Finished(); });
    return task;
  }

  static std::string Location(const LoadFileIndicesTask& task, const std::string& name) {
    std::string hash;
    const std::string url = task.ResIndices()->GetBundleURL(name, hash);
    return url + "|" + hash;
  }
};

// The fixture. The hot-update index lists b.x (its stored file verifies, the index
// spells the MD5 in lower case), c.x (stored file damaged), d.x (only downloaded), e.x (no
// stored file) and the built-ins. The tables bind b.x and d.x from the persistent folder,
// and c.x falls back to its shipped entry with the streaming location.
TEST_F(LoadFileIndicesTaskTest, DamagedDownloadFallsBackToShippedEntry) {
  WriteShipped();
  std::string md5b = WriteStored("b.x", "db", "new b");
  std::transform(md5b.begin(), md5b.end(), md5b.begin(), [](unsigned char c) { return std::tolower(c); });
  WriteStored("c.x", "dc", "damaged c");
  const std::string md5d = WriteStored("sub/d.x", "dd", "d");
  WriteFile(Persistent("Version/FileIndex.bytes"),
            IndexText({Entry("Resources", "", "", {"config.bytes"}), Entry("b.x", "db", md5b, {"B2", "Shared"}),
                       Entry("c.x", "dc", FileUtil::StringMD5("good c"), {"C2"}),
                       Entry("sub/d.x", "dd", md5d, {"D"}), Entry("e.x", "de", FileUtil::StringMD5("e"), {"E"})}));

  ConsoleCapture capture;
  const auto task = Load();
  EXPECT_TRUE(task->Success());
  EXPECT_EQ(task->Error(), "");

  const std::string streaming = engine->StreamAssetsUrl();
  const std::string persistent = engine->PersisDataUrl();
  EXPECT_EQ(Location(*task, "a.x"), streaming + "|sa");
  EXPECT_EQ(Location(*task, "b.x"), persistent + "|db");
  EXPECT_EQ(Location(*task, "c.x"), streaming + "|sc");
  EXPECT_EQ(Location(*task, "sub/d.x"), persistent + "|dd");
  EXPECT_EQ(Location(*task, "e.x"), "|");
  EXPECT_EQ(task->ResIndices()->BundleCount(), 4);
  ASSERT_NE(task->DynamicIndices(), nullptr);
  EXPECT_EQ(task->DynamicIndices()->FileList().size(), 2u);  // b.x, sub/d.x

  // Assets follow the bound bundles; built-ins come from the shipped pseudo-entry only.
  EXPECT_EQ(task->ResIndices()->GetAssetInfo("Shared")->VirtualPath(), "b.x");
  EXPECT_EQ(task->ResIndices()->GetAssetInfo("C")->VirtualPath(), "c.x");
  EXPECT_FALSE(task->ResIndices()->HasAssetInfo("C2"));
  EXPECT_EQ(task->ResIndices()->GetAssetInfo("config.bytes")->Storage(), AssetInfo::StorageMode::Resources);
  EXPECT_EQ(task->ResIndices()->ResourceFileInfos().size(), 1u);

  EXPECT_TRUE(capture.Contains("LoadFileIndicesTask: " + engine->FileManager()->FullAppFileIndicesUrl() + " && " +
                               engine->FileManager()->FullDynamicFileIndicesPath()));
  EXPECT_TRUE(capture.Contains("FileIndex Load 4 AssetList in "));
  EXPECT_TRUE(capture.Contains("[Dyn] is verified by version"));
  EXPECT_TRUE(capture.Contains("[Dyn] Load 2 AssetLists in " + engine->FileManager()->FullDynamicFileIndicesPath()));
  // Each stored bundle left out is named with the reason, as an error.
  const std::vector<std::string> errors = capture.Messages(LogType::Error);
  auto logged = [&](const std::string& text) {
    return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(logged("the stored bundle c.x is not used (the file " + Persistent("c.dc.x") +
                     " does not have the MD5 its index entry names)"));
  EXPECT_TRUE(logged("the stored bundle e.x is not used (the file " + Persistent("e.de.x") + " is missing)"));
  EXPECT_FALSE(logged("stored bundle b.x"));
}

// A hot-update version below the shipped one votes the downloaded index out, even when its
// files verify.
TEST_F(LoadFileIndicesTaskTest, LowerDownloadedVersionIsVotedOut) {
  WriteShipped();
  const std::string md5 = WriteStored("b.x", "db", "new b");
  WriteFile(Persistent("Version/FileIndex.bytes"), IndexText({Entry("b.x", "db", md5, {"B2"})}));
  engine->SetDynamicUpdatedVersion(Version::FromString("0.9.9"));

  ConsoleCapture capture;
  const auto task = Load();
  EXPECT_TRUE(task->Success());
  EXPECT_EQ(Location(*task, "b.x"), engine->StreamAssetsUrl() + "|sb");
  EXPECT_EQ(task->DynamicIndices(), nullptr);
  EXPECT_FALSE(task->ResIndices()->HasAssetInfo("B2"));
  EXPECT_EQ(capture.Messages(LogType::Warning).size(), 1u);
  EXPECT_TRUE(capture.Contains("[Dyn] is voted by version"));
  EXPECT_FALSE(capture.Contains("[Dyn] Load "));
}

// What the shipped index alone gives, and the messages around the downloaded index.
TEST_F(LoadFileIndicesTaskTest, DownloadedIndexMissingEmptyOrAllFailing) {
  struct Row {
    const char* name;
    const char* dynamicIndex;  // null: no file
    bool expectDynLoad;
  };
  const std::vector<Row> rows = {
      {"missing", nullptr, false},
      {"empty", "", false},
      {"only failing entries", "b.x\tdb\t00000000000000000000000000000000\t5\t\t\n", false},
      {"only unsafe names", "../x.x\th\t\t1\t\t\n", false},
  };
  WriteShipped();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::error_code ec;
    std::filesystem::remove(Persistent("Version/FileIndex.bytes"), ec);
    if (row.dynamicIndex != nullptr) WriteFile(Persistent("Version/FileIndex.bytes"), row.dynamicIndex);
    ConsoleCapture capture;
    const auto task = Load();
    EXPECT_TRUE(task->Success());
    EXPECT_EQ(task->ResIndices()->BundleCount(), 3);
    EXPECT_EQ(Location(*task, "b.x"), engine->StreamAssetsUrl() + "|sb");
    EXPECT_FALSE(capture.Contains("[Dyn] Load "));
    if (row.dynamicIndex == nullptr) {
      // Nothing to warn about: the missing index is the normal first run.
      EXPECT_TRUE(capture.Messages(LogType::Warning).empty());
      EXPECT_TRUE(capture.Messages(LogType::Error).empty());
    }
  }
}

// The shipped entries take the shipped version unless they carry one; the downloaded ones
// keep Empty. A replacement cut short leaves the downloaded index only in ".bak": still read.
TEST_F(LoadFileIndicesTaskTest, DefaultVersionsAndBackupFallback) {
  WriteFile(Streaming("Version/FileIndex.bytes"), "a.x\tsa\t\t1\tA\t\t\nb.x\tsb\t\t1\tB\t\t2.0.0\n");
  const std::string md5 = WriteStored("d.x", "dd", "d");
  WriteFile(Persistent("Version/FileIndex.bytes.bak"), IndexText({Entry("d.x", "dd", md5, {"D"})}));

  const auto task = Load();
  ASSERT_TRUE(task->Success());
  EXPECT_EQ(task->ResIndices()->GetBundleFileInfo("a.x")->Version(), engine->AppBundleVersion());
  EXPECT_EQ(*task->ResIndices()->GetBundleFileInfo("b.x")->Version(), *Version::FromString("2.0.0"));
  ASSERT_TRUE(task->ResIndices()->HasBundleFileInfo("d.x"));
  EXPECT_EQ(task->ResIndices()->GetBundleFileInfo("d.x")->Version(), Version::Empty());
}

// A shipped index that cannot be fetched fails the load; the downloaded entries still bind.
TEST_F(LoadFileIndicesTaskTest, MissingShippedIndexFailsButBindsDownloaded) {
  const std::string md5 = WriteStored("d.x", "dd", "d");
  WriteFile(Persistent("Version/FileIndex.bytes"), IndexText({Entry("d.x", "dd", md5, {"D"})}));
  ConsoleCapture capture;
  const auto task = Load();
  EXPECT_FALSE(task->Success());
  EXPECT_TRUE(task->Error().starts_with("Load App AssetFileIndices Failed:")) << task->Error();
  EXPECT_EQ(task->AppIndices(), nullptr);
  EXPECT_TRUE(capture.Contains("Load App AssetFileIndices Failed:"));
  EXPECT_TRUE(task->ResIndices()->HasAssetInfo("D"));
}

// Events: PreFinishedEvent, then FinishedEvent, each once with the task.
TEST_F(LoadFileIndicesTaskTest, PreFinishedComesBeforeFinished) {
  WriteShipped();
  auto task = std::make_shared<LoadFileIndicesTask>(engine->FileManager()->FullAppFileIndicesUrl(), "");
  std::vector<std::string> order;
  task->PreFinishedEvent.Add([&](SysObject* sender) { order.push_back(sender == task.get() ? "pre" : "?"); });
  task->FinishedEvent.Add([&](SysObject* sender) { order.push_back(sender == task.get() ? "finished" : "?"); });
  task->Run();
  StepUntil([&] { return task->Finished(); });
  EXPECT_EQ(order, (std::vector<std::string>{"pre", "finished"}));
}

class ReadFileIndicesTaskTest : public test::IndexLoadFixture {
 protected:
  FileIndicesPtr Read(const std::string& path, bool verify) {
    auto task = std::make_shared<ReadFileIndicesTask>(path, verify);
    task->Run();
    StepUntil([&] { return task->IsDone(); });
    return task->FileIndices();
  }
};

// Names from a downloaded index never reach outside the persistent folder: each row plants a
// file with the listed MD5 at the place the name would reach, and the entry must not verify
// (and nothing may be written anywhere).
TEST_F(ReadFileIndicesTaskTest, UnsafeNamesAndHashesNeverVerify) {
  struct Row {
    const char* name;
    const char* hash;
  };
  const std::vector<Row> rows = {
      {"../x.x", "h"},     {"a/../../x.x", "h"}, {"/abs.x", "h"}, {"a\\x.x", "h"}, {"C:x.x", "h"},
      {"x", ""},           {"ok.x", "../h"},     {"ok.x", "h/"},  {"ok.x", "a\\b"},
  };
  const std::string md5 = FileUtil::StringMD5("planted");
  std::string lines;
  for (const Row& row : rows) {
    lines += std::string(row.name) + "\t" + row.hash + "\t" + md5 + "\t7\t\t\n";
    // Where a careless join would look.
    const std::string reach = Persistent(StoredFileName(row.name, row.hash));
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(reach).parent_path(), ec);
    std::ofstream(reach) << "planted";
  }
  lines += std::string("bad\0name.x", 10) + "\th\t" + md5 + "\t7\n";
  WriteFile(Persistent("Version/FileIndex.bytes"), lines);
  const auto listing = [&] {
    std::vector<std::string> files;
    for (const auto& file : std::filesystem::recursive_directory_iterator(m_Dir.path())) {
      files.push_back(file.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> before = listing();

  const FileIndicesPtr verified = Read(Persistent("Version/FileIndex.bytes"), true);
  // "x" with no hash is a safe name; its stored file "x." holds the planted bytes, so it
  // is the one entry that verifies, and it lies inside the folder.
  ASSERT_NE(verified, nullptr);
  ASSERT_EQ(verified->FileList().size(), 1u);
  EXPECT_EQ(verified->FileList()[0]->FileName(), "x");
  EXPECT_EQ(listing(), before);
}

// Without verification the index is read as it stands; an empty or missing file gives none.
TEST_F(ReadFileIndicesTaskTest, ReadsWithoutVerifyAndGivesNoneForNothing) {
  WriteFile(Persistent("remote.bytes"), IndexText({Entry("a.x", "h", "M"), Entry("Resources", "")}));
  const FileIndicesPtr read = Read(Persistent("remote.bytes"), false);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->FileList().size(), 2u);
  EXPECT_EQ(Read(Persistent("remote.bytes"), true)->FileList().size(), 0u);  // nothing stored
  WriteFile(Persistent("empty.bytes"), "\xEF\xBB\xBF");
  EXPECT_EQ(Read(Persistent("empty.bytes"), false), nullptr);
  EXPECT_EQ(Read(Persistent("none.bytes"), false), nullptr);
  EXPECT_EQ(Read("", false), nullptr);
}

class DevLoadFileIndicesTaskTest : public test::IndexLoadFixture {};

// The context keeps Invariant and Autofit, so the development load ends with empty tables.
TEST_F(DevLoadFileIndicesTaskTest, DefaultLanguageGivesEmptyTables) {
  auto task = std::make_shared<DevLoadFileIndicesTask>(Streaming("Localization"));
  ConsoleCapture capture;
  task->Run();
  StepUntil([&] { return task->Finished(); });
  EXPECT_TRUE(task->Success());
  EXPECT_EQ(task->ResIndices()->BundleCount(), 0);
  EXPECT_FALSE(task->ResIndices()->HasAssetInfo("anything"));
  EXPECT_TRUE(capture.Contains("No Special Language and Resolution Set in Develop Mode "));
}

// The walk for a chosen language and resolution: the language's and the invariant folders,
// the chosen and the autofit resolutions, asset folders at any depth, ".meta" skipped.
TEST_F(DevLoadFileIndicesTaskTest, WalksLanguageAndResolutionFolders) {
  const std::string root = Streaming("Localization");
  const std::string invariant = Language::Invariant()->ToString();
  const std::string autofit = Resolution::Autofit()->ToString();
  WriteFile(root + "/en_US/top.txt", "1");
  WriteFile(root + "/en_US/top.txt.meta", "1");
  WriteFile(root + "/en_US/ui/deep/button.prefab", "1");
  WriteFile(root + "/en_US/1280.720/hd/bg.png", "1");
  WriteFile(root + "/en_US/" + autofit + "/fit.png", "1");
  WriteFile(root + "/en_US/2048.1536/skip.png", "1");
  WriteFile(root + "/ja_JP/other.txt", "1");
  WriteFile(root + "/" + invariant + "/common.txt", "1");

  DevLoadFileIndicesTask task(root);
  ASSERT_TRUE(task.ProcessLocalization(Language::en_US(), Resolution::FromString("1280.720")));
  const ResBundleIndices& tables = *task.ResIndices();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"top.txt", "Localization/en_US/top.txt"},
      {"ui/deep/button.prefab", "Localization/en_US/ui/deep/button.prefab"},
      {"hd/bg.png", "Localization/en_US/1280.720/hd/bg.png"},
      {"fit.png", "Localization/en_US/" + autofit + "/fit.png"},
      {"common.txt", "Localization/" + invariant + "/common.txt"},
  };
  for (const auto& [name, path] : expected) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(tables.HasAssetInfo(name));
    EXPECT_EQ(tables.GetAssetInfo(name)->VirtualPath(), path);
    EXPECT_EQ(tables.GetAssetInfo(name)->Storage(), AssetInfo::StorageMode::Native);
  }
  EXPECT_FALSE(tables.HasAssetInfo("top.txt.meta"));
  EXPECT_FALSE(tables.HasAssetInfo("skip.png"));
  EXPECT_FALSE(tables.HasAssetInfo("other.txt"));
  EXPECT_FALSE(DevLoadFileIndicesTask(Streaming("nowhere")).ProcessLocalization(Language::en_US(), nullptr));
}

}  // namespace
}  // namespace fv
