/*
 * Packs a whole content folder with `pack content` and reads the results back with the engine's
 * index and bundle loaders. A manifest, or else the top-level folders, decides the bundles; the
 * pack then writes the stored bundles, the loose Resources files, the index and the version file,
 * and on request an update tree with the same files. The tests compare these outputs with each
 * other, check repeatable output and the progress text, and make sure that a refused pack leaves
 * no index.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/files/file_index.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "platform/assets/asset_bundle.h"
#include "platform/assets/resources.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"
#include "tests/support/temp_dir.h"
#include "tools/pack_command.h"
#include "tools/pack_content.h"

namespace fv::tools {
namespace {

// Copies the set in its own order, so a comparison checks the order of the names as well as their
// presence.
std::vector<std::string> Names(const OrderedNameSet& set) { return {set.begin(), set.end()}; }

namespace fs = std::filesystem;
using platform::AssetBundle;
using platform::Ref;

// Starts with three folders that become bundles, a `Resources` folder that is treated apart, and a
// dot-folder that must be skipped. There is no manifest until a test writes one.
class PackContentTest : public ::testing::Test {
 protected:
  PackContentTest() {
    platform::Console::SetEcho(false);
    m_Dir.Write("content/bin/assets/fernvale/bin/Launcher.bytes", "return {}\n");
    m_Dir.Write("content/local/assets/fernVale/localization/en/Common.bytes", "hello=Hello\n");
    m_Dir.Write("content/atlas/ui/Main.bytes", "atlas");
    m_Dir.Write("content/Resources/Version/AppVersion.bytes", "1.0.0\n");
    m_Dir.Write("content/Resources/config.bytes", "{}");
    m_Dir.Write("content/.hidden/skip.bytes", "junk");
  }
  ~PackContentTest() override {
    // Runs before `m_Dir` is destroyed, so bundles are unloaded while their files are still on
    // disk.
    AssetBundle::UnloadAllAssetBundles(true);
    platform::Resources::UnloadUnusedAssets();
  }

  int Run(std::vector<std::string> args) {
    m_Out.str({});
    m_Err.str({});
    // Puts the subcommand in front, so tests list only what follows `pack content`.
    args.insert(args.begin(), "content");
    return RunPackCommand(args, m_Out, m_Err);
  }
  std::string P(std::string_view relative) const { return (m_Dir / relative).string(); }

  // The index file as the game reads it.
  static FileIndices ReadIndex(const fs::path& file) {
    FileIndices indices;
    // Uses the engine's own parser, so an index the engine could not read fails here even if its
    // text looks right.
    indices.LoadText(test::TempDir::Read(file));
    return indices;
  }

  test::TempDir m_Dir;
  std::ostringstream m_Out;
  std::ostringstream m_Err;
};

// The third bundle has a name with sub-folders that differs from its content folder, and it lists
// `bin.x` twice to show that a repeated dependency is kept once.
constexpr const char* kManifest = R"({"bundles": [
  {"name": "bin.x", "folder": "bin"},
  {"name": "local.x", "folder": "local"},
  {"name": "prefab/spriteatlas/ui.x", "folder": "atlas", "dependencies": ["bin.x", "local.x", "bin.x"]}
]})";

// Everything the game and the update server read back tells the truth about the files
// written: each entry's stored file exists with the listed MD5 and size and opens as the
// bundle of that name; the remote index is the shipped one under its MD5.
TEST_F(PackContentTest, ShippedFolderAndUpdateTreeReadBack) {
  m_Dir.Write("content/content.json", kManifest);
  // The version is given with a leading zero on purpose: 1.02.3 must come out as 1.2.3 in the
  // version file, the tree's names and the printed output.
  ASSERT_EQ(Run({P("content"), P("out"), "--version", "1.02.3", "--update-tree", P("server")}), 0)
      << m_Err.str();

  const std::string indexBytes = test::TempDir::Read(m_Dir / "out/Version/FileIndex.bytes");
  // The index starts with a UTF-8 byte order mark and uses plain line feeds. Its remote name is an
  // MD5 of these bytes, so both details matter.
  ASSERT_TRUE(indexBytes.starts_with("\xEF\xBB\xBF"));
  EXPECT_EQ(indexBytes.find('\r'), std::string::npos);
  EXPECT_EQ(test::TempDir::Read(m_Dir / "out/Version/Version.bytes"), "1.2.3\n");

  const FileIndices indices = ReadIndex(m_Dir / "out/Version/FileIndex.bytes");
  // One entry for the Resources files, always first here, and then the three bundles in manifest
  // order.
  ASSERT_EQ(indices.FileList().size(), 4u);
  const BundleFileInfoPtr& resources = indices.FileList()[0];
  EXPECT_TRUE(resources->IsResourceFile());
  // Names are relative to the `Resources` folder, and V sorts before c. The files themselves are
  // copied loose under `out/Resources`, not put in a bundle.
  EXPECT_EQ(Names(resources->AssetNames()),
            (std::vector<std::string>{"Version/AppVersion.bytes", "config.bytes"}));
  EXPECT_EQ(test::TempDir::Read(m_Dir / "out/Resources/Version/AppVersion.bytes"), "1.0.0\n");

  const std::vector<std::string> names = {"bin.x", "local.x", "prefab/spriteatlas/ui.x"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // The added 1 skips the Resources entry at the front.
    const BundleFileInfoPtr& entry = indices.FileList()[i + 1];
    EXPECT_EQ(entry->FileName(), names[i]);
    EXPECT_TRUE(IsSafeContentHash(entry->ContentHash()));
    EXPECT_EQ(entry->ContentHash().size(), 32u);
    // The path is rebuilt from the entry's name and hash alone, so this also shows that the index
    // is enough to find each file.
    const fs::path stored = m_Dir / "out" / StoredFileName(entry->FileName(), entry->ContentHash());
    EXPECT_EQ(entry->FileMd5(), FileUtil::GetMD5(stored.string()));
    EXPECT_EQ(entry->Size(), static_cast<std::int64_t>(fs::file_size(stored)));
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(stored.string());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleName(), names[i]);
    EXPECT_EQ(bundle->contentHash(), entry->ContentHash());
    // The index names assets below the game's asset root relative to it.
    std::vector<std::string> expected;
    // For `local.x`, `assets/fernVale/localization/en/Common.bytes` becomes
    // `localization/en/Common.bytes`; the atlas file lies outside the asset root and keeps its
    // full path.
    for (const std::string& path : bundle->GetAllAssetNames())
      expected.push_back(IndexAssetName(path, "assets/fernvale"));
    EXPECT_EQ(Names(entry->AssetNames()), expected);
    // Served under the same stored name with the same bytes.
    const fs::path served =
        m_Dir / "server/Android_1.2.3" / StoredFileName(entry->FileName(), entry->ContentHash());
    EXPECT_EQ(test::TempDir::Read(served), test::TempDir::Read(stored));
  }
  EXPECT_TRUE(indices.FileList()[1]->Dependences().empty());
  // The second `bin.x` is gone and the rest keep the manifest's order.
  EXPECT_EQ(Names(indices.FileList()[3]->Dependences()),
            (std::vector<std::string>{"bin.x", "local.x"}));

  const std::string md5 = FileUtil::StringMD5(indexBytes);
  // The MD5 in the file name is taken over the whole index, byte order mark included, so a client
  // can check the download against the name.
  EXPECT_EQ(test::TempDir::Read(m_Dir / ("server/Android_1.2.3_" + md5 + ".bytes")), indexBytes);
  EXPECT_NE(m_Out.str().find("version\t1.2.3\n"), std::string::npos) << m_Out.str();
  // The printed line for the remote index ends with its MD5 and the number of entries, 4 with
  // Resources counted.
  EXPECT_NE(m_Out.str().find("\t" + md5 + "\t4\n"), std::string::npos) << m_Out.str();

  // No temporary or backup file is left behind.
  for (const auto& file : fs::recursive_directory_iterator(m_Dir.path())) {
    const std::string name = file.path().filename().string();
    EXPECT_FALSE(name.ends_with(".tmp") || name.ends_with(".bak")) << file.path();
  }

  // Packing the same content again gives the same index, so the remote name is stable.
  ASSERT_EQ(Run({P("content"), P("out2"), "--version", "1.2.3", "--quiet"}), 0) << m_Err.str();
  // This run went to another folder, wrote no update tree and spelled the version 1.2.3, not
  // 1.02.3; none of that may show in the index.
  EXPECT_EQ(test::TempDir::Read(m_Dir / "out2/Version/FileIndex.bytes"), indexBytes);
}

// Without a manifest each top-level folder is a bundle named after it; "Resources" and
// dot-folders are not; no tree is written unless asked; the platform names the tree.
TEST_F(PackContentTest, ConventionalLayoutAndPlatform) {
  // The capital folder name shows two things below: the bundle's name is put in lower case, and
  // the order follows the folder names.
  m_Dir.Write("content/UI/Button.bytes", "b");
  ASSERT_EQ(Run({P("content"), P("out"), "--version", "2.0.0", "--quiet"}), 0) << m_Err.str();
  // `--quiet` turns the progress lines off, so a good pack writes nothing to standard error.
  EXPECT_TRUE(m_Err.str().empty()) << m_Err.str();
  const FileIndices indices = ReadIndex(m_Dir / "out/Version/FileIndex.bytes");
  std::vector<std::string> names;
  for (const BundleFileInfoPtr& entry : indices.FileList()) names.emplace_back(entry->FileName());
  // Resources comes first, then the bundles by folder name in byte order. `UI` sorts before
  // `atlas` because capitals come first, although its bundle is called `ui.x`.
  EXPECT_EQ(names, (std::vector<std::string>{"Resources", "ui.x", "atlas.x", "bin.x", "local.x"}));
  EXPECT_EQ(m_Out.str().find("remote"), std::string::npos);

  // Packs over the output of the first run, so the version file must be replaced: 2.0.0 becomes
  // 2.0.1.
  ASSERT_EQ(Run({P("content"), P("out"), "--version", "2.0.1", "--platform", "iOS", "--update-tree",
                 P("srv")}),
            0)
      << m_Err.str();
  EXPECT_TRUE(fs::is_directory(m_Dir / "srv/iOS_2.0.1"));
  EXPECT_EQ(test::TempDir::Read(m_Dir / "out/Version/Version.bytes"), "2.0.1\n");
  // Progress: one line per bundle, then a total.
  EXPECT_NE(m_Err.str().find("pack: [1/4] ui.x\n"), std::string::npos) << m_Err.str();
  // The total is 4 and not the index's 5, because the Resources entry is not a bundle.
  EXPECT_NE(m_Err.str().find("pack: [4/4] local.x\n"), std::string::npos) << m_Err.str();
  EXPECT_NE(m_Err.str().find("pack: 4 bundles packed\n"), std::string::npos) << m_Err.str();
}

// Refused content, names and options fail with a message and write no index or version.
TEST_F(PackContentTest, RefusalsWriteNoIndex) {
  struct Row {
    const char* manifest;  // null: no manifest
    std::vector<std::string> extra;
    int code;
    const char* errHas;
  };
  // Code 1 marks refused content or values, 2 a wrong command line. `version/a.x` and `Resources`
  // are reserved because the pack writes its own `Version` and `Resources` folders, and case is
  // ignored, as it is for `a.x` and `A.x`. The folder `../content` does exist, but its path steps
  // out of the content folder, so it is refused like a missing one. A bundle may not depend on
  // itself or on a name the manifest lacks.
  const std::vector<Row> rows = {
      {nullptr, {"--version", "1.2"}, 1, "is not a version"},
      {nullptr, {"--version", "1.-2.3"}, 1, "is not a version"},
      {nullptr, {"--version", "1.0.0", "--platform", "a/b"}, 1, "unsafe platform"},
      {nullptr, {"--version", "1.0.0", "--platform", ".."}, 1, "unsafe platform"},
      {R"({"bundles": [], "extra": 1})", {"--version", "1.0.0"}, 1, "unknown field"},
      {R"({"bundles": [{"name": "a.x"}]})",
       {"--version", "1.0.0"},
       1,
       "needs a \"name\" and a \"folder\""},
      {R"({"bundles": [{"name": "a.x", "folder": "bin", "deps": []}]})",
       {"--version", "1.0.0"},
       1,
       "unknown bundle field"},
      {R"([1])", {"--version", "1.0.0"}, 1, "not a JSON object"},
      {R"({"bundles": [{"name": "../a.x", "folder": "bin"}]})",
       {"--version", "1.0.0"},
       1,
       "unsafe or reserved"},
      {R"({"bundles": [{"name": "/a.x", "folder": "bin"}]})",
       {"--version", "1.0.0"},
       1,
       "unsafe or reserved"},
      {R"({"bundles": [{"name": "a\\b.x", "folder": "bin"}]})",
       {"--version", "1.0.0"},
       1,
       "unsafe or reserved"},
      {R"({"bundles": [{"name": "version/a.x", "folder": "bin"}]})",
       {"--version", "1.0.0"},
       1,
       "unsafe or reserved"},
      {R"({"bundles": [{"name": "Resources", "folder": "bin"}]})",
       {"--version", "1.0.0"},
       1,
       "unsafe or reserved"},
      {R"({"bundles": [{"name": "a.x", "folder": "bin"}, {"name": "A.x", "folder": "local"}]})",
       {"--version", "1.0.0"},
       1,
       "two bundles named"},
      {R"({"bundles": [{"name": "a.x", "folder": "../content"}]})",
       {"--version", "1.0.0"},
       1,
       "is not a folder"},
      {R"({"bundles": [{"name": "a.x", "folder": "nothere"}]})",
       {"--version", "1.0.0"},
       1,
       "is not a folder"},
      {R"({"bundles": [{"name": "a.x", "folder": "bin", "dependencies": ["b.x"]}]})",
       {"--version", "1.0.0"},
       1,
       "dependency \"b.x\""},
      {R"({"bundles": [{"name": "a.x", "folder": "bin", "dependencies": ["a.x"]}]})",
       {"--version", "1.0.0"},
       1,
       "dependency \"a.x\""},
      {nullptr, {"--version"}, 2, "usage"},
      {nullptr, {}, 2, "usage"},
      {nullptr, {"--version", "1.0.0", "--fast"}, 2, "unknown option"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.errHas);
    std::error_code ec;
    // Takes away the previous row's manifest, so a row with a null manifest really runs without
    // one. The file being absent already is no error.
    fs::remove(m_Dir / "content/content.json", ec);
    if (row.manifest != nullptr) m_Dir.Write("content/content.json", row.manifest);
    std::vector<std::string> args = {P("content"), P("out")};
    args.insert(args.end(), row.extra.begin(), row.extra.end());
    EXPECT_EQ(Run(args), row.code);
    EXPECT_NE(m_Err.str().find(row.errHas), std::string::npos) << m_Err.str();
    // Index and version file both go into this folder, so its absence shows that neither was
    // written. The rows share the output folder, so a folder left by one row would fail the later
    // ones too.
    EXPECT_FALSE(fs::exists(m_Dir / "out/Version"));
  }

  // A malformed asset stops the pack before any index is written.
  m_Dir.Write("content/local/Broken.asset", "{\"fields\": 3}");
  EXPECT_EQ(Run({P("content"), P("out"), "--version", "1.0.0"}), 1);
  // The last row had no manifest, so the bundle takes its name from the folder: `local` gives
  // `local.x`. The message names the bundle in which the bad file lies.
  EXPECT_NE(m_Err.str().find("bundle \"local.x\""), std::string::npos) << m_Err.str();
  EXPECT_FALSE(fs::exists(m_Dir / "out/Version"));

  // Output inside the content would be packed as content next time.
  EXPECT_EQ(Run({P("content"), P("content/bin/out"), "--version", "1.0.0"}), 1);
  EXPECT_NE(m_Err.str().find("outside the content folder"), std::string::npos) << m_Err.str();
  // The update tree is held to the same rule as the output folder, here with the content folder
  // itself as the tree.
  EXPECT_EQ(Run({P("content"), P("out"), "--version", "1.0.0", "--update-tree", P("content")}), 1);
  // The check comes before anything is created, so not even an empty output folder is left in the
  // content.
  EXPECT_FALSE(fs::exists(m_Dir / "content/bin/out"));
}

// Index names of assets: relative to the asset root below it (without regard to case),
// the full path elsewhere.
TEST(PackIndexAssetNames, RelativeToTheAssetRoot) {
  // The root matches without regard to case, and a slash at its end changes nothing. It must end
  // at a folder boundary, so `assets/fernvalex` is not below `assets/fernvale`. A path equal to
  // the root has nothing left to name and stays whole, and an empty root leaves each path as it
  // is.
  const struct {
    const char* path;
    const char* root;
    const char* name;
  } rows[] = {
      {"assets/fernvale/art/houses.asset", "assets/fernvale", "art/houses.asset"},
      {"Assets/FernVale/art/houses.asset", "assets/fernvale", "art/houses.asset"},
      {"assets/fernvale/art/houses.asset", "assets/fernvale/", "art/houses.asset"},
      {"assets/fernvalex/a.bytes", "assets/fernvale", "assets/fernvalex/a.bytes"},
      {"assets/fernvale", "assets/fernvale", "assets/fernvale"},
      {"other/a.bytes", "assets/fernvale", "other/a.bytes"},
      {"assets/fernvale/a.bytes", "", "assets/fernvale/a.bytes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(IndexAssetName(row.path, row.root), row.name);
  }
}

}  // namespace
}  // namespace fv::tools
