/*
 * Drives the four file caches through a real bundle cache and the Lua VM's module loader. Bundle
 * tests pack assets, pin and load the bundle through the fixture's shared cache, then read by
 * short name, while the development caches read straight from a folder. Script caches are reached
 * through LuaScriptMgr's single instance, so which cache object is alive decides what a module
 * lookup finds.
 */
#include "engine/bundles/text_file_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/lua/lua_script_mgr.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"

namespace fv {
namespace {

// What `require` of `module` gives through the Lua VM owner: the module's value as text,
// or the error.
std::string Require(const std::string& module) {
  auto mgr = LuaScriptMgr::Instance();
  try {
    // LuaLiteral turns the name into a quoted Lua literal. The result goes into the global
    // `required`, which is read back only after success, so a failed require cannot return an
    // earlier module's value.
    mgr->DoString("required = require(" + LuaScriptMgr::LuaLiteral(module) + ")", "test");
  } catch (const LuaException& e) {
    return std::string("error: ") + e.what();
  }
  return mgr->GetFromLua<std::string>("required");
}

// The source the module loader gives for `module` (dots become slashes), if any.
std::optional<std::string> Source(std::string module) { return LuaScriptMgr::Instance()->LuaLoader(module); }

class TextFileCacheTest : public test::BundleFixture {
 protected:
  // A pinned, loaded bundle in `cache`.
  void LoadPinned(const std::string& fileName) {
    cache->SetPersist(fileName);
    BundleProxyPtr proxy = cache->Find(fileName);
    std::string hash;
    // The hash is filled in by this call, so it has to run before the loader is created from it.
    const std::string location = index->GetBundleURL(fileName, hash);
    proxy->CreateLoaderWithGUID(location, hash);
    Watch(proxy);
    ASSERT_TRUE(StepUntil([&] { return proxy->TryLoadBundleFromLoader(); }));
    ASSERT_TRUE(proxy->Loaded());
  }
  // gtest builds a new fixture for each test, so pins and reference counts start afresh.
  BundleCachePtr cache = std::make_shared<BundleCache>();
};

TEST_F(TextFileCacheTest, ReadsTextTablesOfALanguageFromTheTextBundle) {
  PackIndexed("local.x", {{"localization/en/Common.bytes", "title=Town"}, {"localization/en/Game.asset", "{}"}});
  TextFileCache text("local.x", "assets/fernVale/localization/en");
  text.Init(cache, index);
  EXPECT_EQ(text.LoadFileContent("Common"), std::nullopt) << "not loaded yet";
  LoadPinned("local.x");
  EXPECT_EQ(text.MainProxy()->RefCount(), 2);
  text.Init(cache, index);
  EXPECT_EQ(text.MainProxy()->RefCount(), 2) << "a second Init gives back the first one's reference";
  EXPECT_EQ(text.LoadFileContent("Common"), std::optional<std::string>("title=Town"));
  EXPECT_EQ(text.LoadFileContent("Missing"), std::nullopt);
  EXPECT_EQ(text.LoadFileContent("Game"), std::nullopt) << "not a text asset (no .bytes)";
}

// The script cache answers the Lua VM owner's module loader for as long as it lives.
TEST_F(TextFileCacheTest, TheScriptCacheIsTheModuleLoaderWhileItLives) {
  PackIndexed("bin.x", {{"bin/ui/main.bytes", "return 'main'"}});
  // Loading comes before Init here, the reverse of the text bundle test above.
  LoadPinned("bin.x");
  {
    auto scripts = std::make_shared<LuaFileCache>("bin.x", "assets/fernvale/bin");
    scripts->Init(cache, index);
    EXPECT_EQ(Require("ui.main"), "main");
    EXPECT_EQ(Source("ui.none"), std::nullopt);
  }
  // Asks the loader directly, because Lua's require remembers loaded modules and could still
  // answer 'main' for ui.main.
  EXPECT_EQ(Source("ui.main"), std::nullopt) << "the loader forgets a destroyed cache";
}

TEST_F(TextFileCacheTest, DevelopmentCachesReadBelowTheirFolderOnly) {
  dir.Write("Assets/LuaScript/a/b/c.lua", "return 'abc'");
  dir.Write("Assets/Localization/en/Common.bytes", "k=v");
  dir.Write("Assets/Localization/en/Plain", "plain");
  dir.Write("Assets/secret.lua", "leak");
  // No Init is called: constructing the cache is enough for the require below, which turns a.b.c
  // into a/b/c.lua under this folder.
  DevLuaFileCache scripts((dir / "Assets/LuaScript").string());
  EXPECT_EQ(Require("a.b.c"), "abc");
  DevTextFileCache texts((dir / "Assets/Localization/en").string());
  EXPECT_EQ(texts.LoadFileContent("Common.bytes"), std::optional<std::string>("k=v"));
  EXPECT_EQ(texts.LoadFileContent("Common"), std::nullopt) << "no extension is added";
  EXPECT_EQ(texts.LoadFileContent("Plain"), std::optional<std::string>("plain"));
  // From Assets/LuaScript the first two names lead to Assets/secret.lua, which exists, so their
  // nullopt comes from the refusal and not from a missing file.
  const char* refused[] = {"../secret", "a/../../secret", "/etc/passwd", "a\\b", "", "a//b"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(scripts.LoadFileContent(name), std::nullopt);
    EXPECT_EQ(texts.LoadFileContent(std::string(name) + ".lua"), std::nullopt);
  }
  EXPECT_EQ(scripts.LoadFileContent("a/b"), std::nullopt) << "a folder is no file";
}

}  // namespace
}  // namespace fv
