// Live reload on real files in a temporary folder: the tests wait on the watcher's own
// signal (its count of reported changes), never on a timer, then step a frame.

#include "app/dev/lua_file_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/dev/script_folder_watcher.h"
#include "engine/bundles/text_file_cache.h"
#include "engine/core/engine_system.h"
#include "engine/lua/lua_script_mgr.h"
#include "platform/lua/lua_env.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Host : public platform::Component {};

// Version 1 and 2 of a module that is its own metatable, keeps a counter upvalue and has a
// nested table.
constexpr const char* kMainV1 = R"(
local count = 10
local M = {}
M.__index = M
setmetatable(M, M)
M.inner = { value = function() return 'a' end }
function M.get() count = count + 1 return count end
function M.version() return 1 end
return M
)";
// The counter starts at 0 here and at 10 in version 1, so its next value tells which upvalue the
// reloaded functions use.
constexpr const char* kMainV2 = R"(
local count = 0
local M = {}
M.__index = M
setmetatable(M, M)
M.inner = { value = function() return 'b' end }
function M.get() count = count + 1 return count end
function M.version() return 2 end
function M:OnReload() reloads = (reloads or 0) + 1 end
return M
)";

TEST(ScriptFolderWatcherNames, ModuleNamesComeFromThePathBelowTheFolder) {
  // Both separators become dots and only the last .lua is cut off, so "a.lua.lua" gives "a.lua".
  // Another extension, an empty name, an empty path part and a step out of the folder give no
  // module name.
  const struct {
    const char* path;
    const char* module;
  } rows[] = {{"ui/main.lua", "ui.main"},      {"ui\\main.lua", "ui.main"},  {"main.lua", "main"},
              {"LuaScript/x.lua", "LuaScript.x"}, {"a.lua.lua", "a.lua"},     {"ui/main.txt", ""},
              {".lua", ""},                     {"../x.lua", ""},            {"ui//x.lua", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ScriptFolderWatcher::ModuleName(row.path).value_or(""), row.module);
  }
}

class LuaFileWatcherTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    folder = temp / "LuaScript";
    fs::create_directories(folder / "ui");
    host = root->AddComponent<Host>();
    engine = std::make_unique<EngineSystem>();
    engine->Init(host, true, nullptr);
    cache = std::make_unique<DevLuaFileCache>(folder.string());
    // Written before the component starts watching, so that it does not count as a reported change
    // and seen can begin at 0. watchFolder must be set before Step(), because the frame is what
    // starts the watcher.
    Write("ui/main.lua", kMainV1);
    watcherObject = platform::SceneObject::Create("watcher");
    component = watcherObject->AddComponent<LuaFileWatcher>();
    component->watchFolder = folder.string();
    Step();
    ASSERT_NE(component->watcher(), nullptr);
  }
  void TearDown() override {
    // Destroyed at once and first, so that the watcher stops before the cache, the script manager
    // and the engine it reloads through are gone.
    platform::Object::DestroyImmediate(watcherObject);
    cache.reset();
    LuaScriptMgr::Instance()->Destroy();
    engine.reset();
    AppFixture::TearDown();
  }
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(folder / relative, std::ios::binary) << text;
  }
  // Writes a temporary file and renames it over `relative`, as editors save.
  void SaveByRename(const std::string& relative, const std::string& text) {
    // The name does not end in .lua, so the temporary file is no module and the rename is the one
    // change reported.
    const fs::path tmp = folder / (relative + ".tmp~");
    std::ofstream(tmp, std::ios::binary) << text;
    fs::rename(tmp, folder / relative);
  }
  void Lua(const std::string& code) { LuaScriptMgr::Instance()->DoString(code, "test"); }
  bool LuaTrue(const std::string& expr) {
    // The and/or pair turns nil or any other value into a real boolean, which the typed read below
    // expects.
    Lua("ok_ = (" + expr + ") and true or false");
    return LuaScriptMgr::Instance()->Env().GetGlobal<bool>("ok_").value_or(false);
  }
  // Waits for `count` more reported changes, then runs one frame; the frame's prints.
  std::string ReloadAfter(std::uint64_t count) {
    // reported() counts from the watcher's start, so the wait is for the total seen so far plus
    // count. Waiting only shows that the changes were reported; the reload itself runs in Step(),
    // which is why just that step's output is captured.
    EXPECT_TRUE(component->watcher()->WaitForReported(seen + count, 20s)) << "the watcher never reported";
    seen = component->watcher()->reported();
    ::testing::internal::CaptureStdout();
    Step();
    return ::testing::internal::GetCapturedStdout();
  }
  int Reloads(const std::string& name) {
    int n = 0;
    for (const std::string& m : console.Messages()) n += m == "Reload:" + name ? 1 : 0;
    return n;
  }

  fs::path folder;
  Host* host = nullptr;
  std::unique_ptr<EngineSystem> engine;
  std::unique_ptr<DevLuaFileCache> cache;
  platform::SceneObject* watcherObject = nullptr;
  LuaFileWatcher* component = nullptr;
  std::uint64_t seen = 0;
};

TEST_F(LuaFileWatcherTest, BothSeparatorsReloadTheModuleOnceForTwoWritesKeepingTheTableAndUpvalues) {
  Lua("m = require('ui.main') assert(m.get() == 11)");
  Write("ui/main.lua", kMainV1);
  // Where the backslash is an ordinary character in a file name, this is a separate file whose
  // module name is also ui.main. That makes three reports for one name, and a single reload.
  Write("ui\\main.lua", kMainV2);  // a file of that name in the folder itself
  Write("ui/main.lua", kMainV2);
  const std::string out = ReloadAfter(3);
  EXPECT_EQ(Reloads("ui.main"), 1);
  EXPECT_NE(out.find("replaced succeed"), std::string::npos) << out;
  EXPECT_NE(out.find("set up value: name:"), std::string::npos) << out;
  EXPECT_TRUE(LuaTrue("require('ui.main') == m"));
  EXPECT_TRUE(LuaTrue("m.version() == 2"));
  EXPECT_TRUE(LuaTrue("m.inner.value() == 'b'"));
  // The first call returned 11, so the kept counter gives 12; a fresh one from version 2 would
  // give 1.
  EXPECT_TRUE(LuaTrue("m.get() == 12")) << "the counter upvalue is the old one";
  EXPECT_TRUE(LuaTrue("reloads == 1"));
  EXPECT_TRUE(LuaTrue("getmetatable(m) == m"));
  EXPECT_TRUE(component->Pending().empty());
}

TEST_F(LuaFileWatcherTest, AFolderMadeLaterIsWatchedAndANeverLoadedModuleIsOnlyReported) {
  const std::size_t before = component->watcher()->watchedFolders();
  fs::create_directories(folder / "later");
  // The write must wait until the new folder is watched, or it could happen unseen and the test
  // would wait in vain.
  ASSERT_TRUE(component->watcher()->WaitForWatchedFolders(before + 1, 20s));
  Write("later/fresh.lua", "return { n = 1 }");
  const std::string out = ReloadAfter(1);
  EXPECT_NE(out.find("this file nevev loaded: "), std::string::npos) << out;
  EXPECT_EQ(Reloads("later.fresh"), 1);
  EXPECT_TRUE(LuaTrue("package.loaded['later.fresh'] == nil"));
}

TEST_F(LuaFileWatcherTest, ASaveByRenameReloads) {
  Lua("m = require('ui.main')");
  SaveByRename("ui/main.lua", kMainV2);
  ReloadAfter(1);
  EXPECT_EQ(Reloads("ui.main"), 1);
  EXPECT_TRUE(LuaTrue("m.version() == 2"));
}

TEST_F(LuaFileWatcherTest, AModuleThatFailsToLoadKeepsTheOldOne) {
  Lua("m = require('ui.main')");
  // This text does not compile, so there is no new module to take functions from and the old table
  // stays loaded.
  Write("ui/main.lua", "this is not lua (");
  const std::string out = ReloadAfter(1);
  EXPECT_NE(out.find("reload lua file failed."), std::string::npos) << out;
  EXPECT_TRUE(LuaTrue("require('ui.main') == m and m.version() == 1"));
}

TEST_F(LuaFileWatcherTest, OutsideDevelopmentModeItDoesNothing) {
  engine->SetDevelopMode(false);
  // The fixture's own watcher started while development mode was on, so a second one is needed to
  // see a start with the mode off.
  platform::SceneObject* other = platform::SceneObject::Create("player");
  auto* off = other->AddComponent<LuaFileWatcher>();
  off->watchFolder = folder.string();
  Step();
  EXPECT_EQ(off->watcher(), nullptr);
  EXPECT_TRUE(console.Contains("LuaFileWatcher: live reload runs in development mode only"));
}

TEST_F(LuaFileWatcherTest, AMissingHotfixFunctionIsOneWarning) {
  component->ReloadFunction = nullptr;
  // Two names in one frame: each is logged as a reload, but the missing function is reported once.
  component->Queue("a");
  component->Queue("b");
  Step();
  int warnings = 0;
  for (const std::string& w : console.Messages(platform::LogType::Warning)) {
    warnings += w.find("no Lua function \"hotfix\"") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(Reloads("a") + Reloads("b"), 2);
}

}  // namespace
}  // namespace fv::test
