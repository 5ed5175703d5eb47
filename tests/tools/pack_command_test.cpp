/*
 * Packs small content folders into bundles, through the command line or through `PackBundle`
 * directly, and checks the results by opening them with the platform's own bundle loader. The
 * fixture builds the content and captures both outputs; each test then packs into a folder beside
 * it. The cases cover names, bytes, asset types, repeatable output and refusals. Loaded bundles
 * and registered shaders are shared by the whole process, so the tests clear them away again.
 */
#include "tools/pack_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/files/file_names.h"
#include "platform/animation/animator_controller.h"
#include "platform/assets/asset_bundle.h"
#include "platform/assets/resources.h"
#include "platform/assets/settings_asset.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"
#include "platform/render/material_assets.h"
#include "tests/support/temp_dir.h"

namespace fv::tools {
namespace {

using platform::AssetBundle;
using platform::Ref;

class PackCommandTest : public ::testing::Test {
 protected:
  PackCommandTest() {
    platform::Console::SetEcho(false);
    m_Dir.Write("content/bin/assets/fernvale/bin/ui/Main.bytes", "return { main = true }\n");
    // The text starts with a UTF-8 byte order mark, so the round trip can check that `text()`
    // leaves it out. The folder is spelled `fernVale` here and `fernvale` above, which checks that
    // both spellings are kept as written.
    m_Dir.Write("content/bin/assets/fernVale/localization/en/Common.bytes", "\xEF\xBB\xBFkey\tvalue\n");
    m_Dir.Write("content/bin/Config/Game.asset", R"({"class":"GameSetting","fields":{"fps":30}})");
    m_Dir.Write("content/bin/empty.txt", "");
    // Names starting with a dot, files and folders alike, must not end up in the bundle; the asset
    // list in the round trip would show them.
    m_Dir.Write("content/bin/.DS_Store", "junk");
    m_Dir.Write("content/bin/.git/HEAD", "junk");
  }
  ~PackCommandTest() override {
    // The destructor's body runs before the members are destroyed, so the bundles are unloaded
    // while their files in `m_Dir` still exist. Without it, loaded bundles would carry over into
    // the next test.
    AssetBundle::UnloadAllAssetBundles(true);
    platform::Resources::UnloadUnusedAssets();
  }

  // Runs `fernvale pack` with `args`; returns the exit code.
  int Run(std::vector<std::string> args) {
    // Both streams are emptied first, so a check after several runs sees the last run's output
    // only.
    m_Out.str({});
    m_Err.str({});
    return RunPackCommand(args, m_Out, m_Err);
  }

  test::TempDir m_Dir;
  std::ostringstream m_Out;
  std::ostringstream m_Err;
};

std::vector<std::string> SplitTabs(std::string line) {
  // The newline goes first, or it would stick to the last field, the size. An empty line gives no
  // fields.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// What the packer writes opens as a bundle with every file's bytes, and the printed line
// tells the truth about the written file.
TEST_F(PackCommandTest, RoundTripThroughTheBundleLoader) {
  ASSERT_EQ(Run({"bundle", (m_Dir / "content/bin").string(), (m_Dir / "out").string()}), 0) << m_Err.str();
  const std::vector<std::string> fields = SplitTabs(m_Out.str());
  // The four fields are the bundle's name, its content hash, the MD5 of the written file and its
  // size in bytes. Without `--name`, the first comes from the folder: `bin` gives `bin.x`.
  ASSERT_EQ(fields.size(), 4u) << m_Out.str();
  const std::string& hash = fields[1];
  EXPECT_EQ(fields[0], "bin.x");
  EXPECT_EQ(hash.size(), 32u);
  EXPECT_EQ(fields[2].size(), 32u);
  EXPECT_EQ(fields[2].find_first_not_of("0123456789ABCDEF"), std::string::npos);

  // The hash in the stored name is the printed content hash, not the file's MD5.
  const std::filesystem::path file = m_Dir / ("out/bin." + hash + ".x");
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string bytes = test::TempDir::Read(file);
  EXPECT_EQ(fields[2], Md5Hex(bytes));
  EXPECT_EQ(fields[3], std::to_string(bytes.size()));

  Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(file.string());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->bundleName(), "bin.x");
  EXPECT_EQ(bundle->contentHash(), hash);
  // The names keep their spelling and come in byte order, capitals first: `Config` before
  // `assets`, and `fernVale` before `fernvale` because V sorts before v.
  EXPECT_EQ(bundle->GetAllAssetNames(),
            (std::vector<std::string>{"Config/Game.asset", "assets/fernVale/localization/en/Common.bytes",
                                      "assets/fernvale/bin/ui/Main.bytes", "empty.txt"}));
  // Lookup ignores case: `main.bytes` finds `Main.bytes`, and the next one finds its asset in
  // capitals throughout.
  EXPECT_EQ(bundle->LoadAsset<platform::TextAsset>("assets/fernvale/bin/ui/main.bytes")->bytes(),
            "return { main = true }\n");
  EXPECT_EQ(bundle->LoadAsset<platform::TextAsset>("ASSETS/FERNVALE/LOCALIZATION/EN/COMMON.BYTES")->text(),
            "key\tvalue\n");
  // An empty file is still an asset with no bytes, not a missing one.
  EXPECT_EQ(bundle->LoadAsset<platform::TextAsset>("empty.txt")->bytes(), "");
  EXPECT_EQ(bundle->LoadAsset<platform::SettingsAsset>("config/game.asset")->Get<int>("fps", 0), 30);
}

// Files of the types the program registers at start-up pack as those types, not as text; a
// packed shader, once loaded from the bundle, is found by the name it declares.
TEST_F(PackCommandTest, ProgramAssetTypesPackAsThemselves) {
  m_Dir.Write("typed/art/shaders/Wipe.shader", R"({"name": "Packed/CircleWipe", "properties": ["_Value"]})");
  m_Dir.Write("typed/art/Gate.controller", R"({"parameters": [{"name": "open", "type": "trigger"}],
      "clips": [{"name": "shut", "length": 1}],
      "layers": [{"name": "Base Layer", "defaultState": "shut", "states": [{"name": "shut", "clip": "shut"}]}]})");
  m_Dir.Write("typed/art/Wave.anim", R"({"length": 1, "curves": []})");
  PackedBundle packed;
  std::string error;
  ASSERT_TRUE(PackBundle({.contentFolder = m_Dir / "typed", .outFolder = m_Dir / "out", .fileName = {}}, packed, error))
      << error;
  // The pack's own check registered it; the game's process starts without it.
  platform::ShaderRegistry::Unregister("Packed/CircleWipe");
  // Makes sure the name is really gone, so the `Find` after loading can succeed only through the
  // bundle.
  ASSERT_EQ(platform::Shader::Find("Packed/CircleWipe"), nullptr);

  Ref<AssetBundle> bundle = AssetBundle::LoadFromFile((m_Dir / "out" / packed.storedName).string());
  ASSERT_TRUE(bundle);
  const struct {
    const char* path;
    std::string_view type;
  } cases[] = {
      {"art/shaders/Wipe.shader", platform::ShaderAsset::kTypeName},
      {"art/Gate.controller", platform::RuntimeAnimatorController::kTypeName},
      {"art/Wave.anim", platform::AnimationClip::kTypeName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Ref<platform::Asset> asset = bundle->LoadAsset(c.path);
    ASSERT_TRUE(asset);
    // A file packed as plain text would still load, so the type name is what shows that its own
    // type was kept.
    EXPECT_EQ(asset->TypeName(), c.type);
  }
  Ref<platform::ShaderAsset> shader = bundle->LoadAsset<platform::ShaderAsset>("art/shaders/Wipe.shader");
  ASSERT_TRUE(shader);
  // Loading the asset from the bundle registers its shader, and `Find` returns that very object,
  // not a copy.
  EXPECT_EQ(platform::Shader::Find("Packed/CircleWipe"), shader->shader());
  // The registry outlives this test, so the entry is taken out again.
  platform::ShaderRegistry::Unregister("Packed/CircleWipe");
}

// Packing again gives the same bytes, whatever the files' times; other content, another hash.
TEST_F(PackCommandTest, BundlesAreByteReproducible) {
  PackedBundle first;
  PackedBundle second;
  std::string error;
  ASSERT_TRUE(PackBundle({.contentFolder = m_Dir / "content/bin", .outFolder = m_Dir / "out1", .fileName = {}}, first, error)) << error;
  // Moves one file's time back 400 days and leaves its bytes alone, so a time stored in the bundle
  // or hashed with it would make the two packs differ.
  std::filesystem::last_write_time(m_Dir / "content/bin/Config/Game.asset",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  ASSERT_TRUE(PackBundle({.contentFolder = m_Dir / "content/bin", .outFolder = m_Dir / "out2", .fileName = {}}, second, error)) << error;
  EXPECT_EQ(first.contentHash, second.contentHash);
  EXPECT_EQ(first.md5, second.md5);
  EXPECT_EQ(test::TempDir::Read(m_Dir / "out1" / first.storedName),
            test::TempDir::Read(m_Dir / "out2" / second.storedName));

  // The names stay the same and just one file's bytes change, which must be enough to change the
  // hash.
  m_Dir.Write("content/bin/empty.txt", "no longer empty");
  PackedBundle third;
  ASSERT_TRUE(PackBundle({.contentFolder = m_Dir / "content/bin", .outFolder = m_Dir / "out3", .fileName = {}}, third, error)) << error;
  EXPECT_NE(third.contentHash, first.contentHash);
}

// --name sets the file name (sub-folders allowed); --plain-name stores it without the hash.
TEST_F(PackCommandTest, NamesAndStoredNames) {
  ASSERT_EQ(Run({"bundle", (m_Dir / "content/bin").string(), (m_Dir / "out").string(), "--name",
                 "prefab/spriteatlas/ui.x", "--plain-name"}),
            0)
      << m_Err.str();
  EXPECT_EQ(SplitTabs(m_Out.str())[0], "prefab/spriteatlas/ui.x");
  // With `--plain-name` the stored path equals the printed name, and the sub-folders in it are
  // created.
  EXPECT_TRUE(std::filesystem::exists(m_Dir / "out/prefab/spriteatlas/ui.x"));

  // The hash goes before the last extension of the file name. In `dir.v2/plain` the dot belongs to
  // the folder, so the name has no extension and the hash is added at its end.
  EXPECT_EQ(StoredFileName("bin.x", "H"), "bin.H.x");
  EXPECT_EQ(StoredFileName("prefab/spriteatlas/ui.x", "H"), "prefab/spriteatlas/ui.H.x");
  EXPECT_EQ(StoredFileName("dir.v2/plain", "H"), "dir.v2/plain.H");
  // The MD5 of empty input, which also fixes the upper-case digits.
  EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
}

// Bad content and bad command lines fail with a message and write nothing.
TEST_F(PackCommandTest, RefusesBadContentAndUsage) {
  m_Dir.Write("bad/Broken.asset", "{\"fields\": 3}");
  m_Dir.Write("badprefab/ui/Button.prefab", R"({"root":{"name":"b","layer":99}})");
  // The two paths differ only in case. Since asset lookup ignores case, one bundle could not tell
  // them apart, so the pack is refused.
  m_Dir.Write("clash/a/Same.txt", "1");
  m_Dir.Write("clash/A/same.txt", "2");
  // Code 1 means the content or the bundle name was refused, 2 that the command line was wrong.
  // `errHas` is a part of the message that names the cause.
  struct Row {
    std::vector<std::string> args;
    int code;
    const char* errHas;
  };
  const std::string out = (m_Dir / "out").string();
  const std::vector<Row> rows = {
      {{"bundle", (m_Dir / "bad").string(), out}, 1, "Broken.asset"},
      {{"bundle", (m_Dir / "badprefab").string(), out}, 1, "ui/Button.prefab"},
      {{"bundle", (m_Dir / "clash").string(), out}, 1, "ignore case"},
      {{"bundle", (m_Dir / "missing").string(), out}, 1, "not a folder"},
      {{"bundle", (m_Dir / "content/bin").string(), out, "--name", "../up.x"}, 1, "unsafe bundle file name"},
      {{"bundle", (m_Dir / "content/bin").string()}, 2, "usage"},
      {{"bundle", (m_Dir / "content/bin").string(), out, "--fast"}, 2, "unknown option"},
      {{"index"}, 2, "usage"},
      {{}, 2, "usage"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.errHas);
    EXPECT_EQ(Run(row.args), row.code);
    EXPECT_NE(m_Err.str().find(row.errHas), std::string::npos) << m_Err.str();
    EXPECT_TRUE(m_Out.str().empty());
    // All rows share this output folder, so even the folder itself must not be created by a
    // refused pack; one left behind would also fail the rows after it.
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "out"));
  }
}

}  // namespace
}  // namespace fv::tools
