/*
 * Drives the asset loader from Lua chunks and checks what their callbacks saw. Each chunk starts a
 * load and returns; the callbacks run while the test steps frames, and leave their results in Lua
 * globals. The C++ side polls one such global as the end signal, then reads the others through the
 * script manager. Console capture starts before the chunk in the tests that check log lines, so
 * messages from the whole load are kept.
 */
#include "engine/lua/asset_loader_util_lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine_system.h"
#include "engine/lua/lua_script_mgr.h"
#include "engine/bundles/resource_manager.h"
#include "platform/core/console.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"

namespace fv::test {
namespace {

using platform::ConsoleCapture;
using platform::LogType;

// Scripts load through the asset facade from bundles packed by the content packer.
class AssetLoaderUtilLua : public AssetFacadeFixture {
 protected:
  void SetUp() override {
    AssetFacadeFixture::SetUp();
    mgr = LuaScriptMgr::Instance();
  }
  // The script manager goes down before the base fixture, while the engine that its scripts call
  // into is still up.
  void TearDown() override {
    mgr->Destroy();
    mgr.reset();
    AssetFacadeFixture::TearDown();
  }
  // Waits poll this before any callback has run, so a global that is still nil has to read as
  // false.
  bool ScriptFlag(const char* name) { return mgr->GetFromLua<bool>(name); }
  std::string ScriptText(const char* name) { return mgr->GetFromLua<std::string>(name); }

  std::shared_ptr<LuaScriptMgr> mgr;
};

// Progress records, then the list of loaded names, then the after-finish call; the names
// fetch their assets.
TEST_F(AssetLoaderUtilLua, LoadAssetsReportsProgressThenNamesThenAfterFinish) {
  ConsoleCapture console;
  // GetItemEx counts from 1, as the loop over the loaded names shows. math.tointeger makes a whole
  // float such as 1.0 print as 1 in the progress text.
  mgr->DoString(R"(
    local util = CorvinaGame.AssetLoaderUtil
    calls = {}
    util.LoadAssets({'ui/a.bytes', 'missing.bytes', 'ui/b.bytes'},
      function(loaded)
        local names = {}
        for i = 1, loaded:GetItemCount() do names[i] = loaded:GetItemEx(i) end
        calls[#calls + 1] = 'finish ' .. table.concat(names, ',')
        fetched = not IsNull(util.GetAsset(loaded:GetItemEx(1))) and util.HasAsset(loaded:GetItem(1))
      end,
      function(none) calls[#calls + 1] = 'after ' .. tostring(none); done = true end,
      function(p)
        calls[#calls + 1] = 'progress ' .. math.tointeger(p:GetValue('curNum')) .. '/' .. p:GetValue('totalNum')
      end)
  )", "=loader");
  ASSERT_TRUE(StepUntil([&] { return ScriptFlag("done"); }));
  mgr->DoString("order = table.concat(calls, '; ')");
  // The missing name counts towards the total of 3 but is left out of the finish list. Progress
  // stops at 2/3: no 3/3 record comes before the finish call.
  EXPECT_EQ(ScriptText("order"), "progress 1/3; progress 2/3; finish ui/a.bytes,ui/b.bytes; after nil");
  EXPECT_TRUE(ScriptFlag("fetched"));
  EXPECT_TRUE(console.Contains("Asset: 'missing.bytes' is Loaded Failed!"));
}

// A script error inside a load callback is logged with its traceback; the request still
// makes its after-finish call and the frames go on.
TEST_F(AssetLoaderUtilLua, AnErrorInACallbackIsLoggedAndTheLoadCompletes) {
  ConsoleCapture console;
  mgr->DoString(R"(
    CorvinaGame.AssetLoaderUtil.LoadAsset('ui/a.bytes', function(loaded) error('no use for ' .. loaded:GetItemEx(1)) end)
    CorvinaGame.AssetLoaderUtil.LoadAssets({'ui/b.bytes'}, function() error('finish failed') end,
      function() afterCame = true end, nil)
  )", "=loader");
  ASSERT_TRUE(StepUntil([&] { return ScriptFlag("afterCame"); }));
  // Two more frames after the flag show that stepping still works once both callbacks have thrown.
  Step(2);
  const auto errors = console.Lines();
  int exceptions = 0;
  for (const auto& line : errors) {
    if (line.type != LogType::Exception) continue;
    ++exceptions;
    EXPECT_NE(line.stack.find("stack traceback:"), std::string::npos) << line.stack;
    EXPECT_NE(line.stack.find("loader:"), std::string::npos) << line.stack;
  }
  // One for each failing callback; a higher count would mean an error was logged twice.
  EXPECT_EQ(exceptions, 2);
  EXPECT_TRUE(console.Contains("loader:2: no use for ui/a.bytes"));
  EXPECT_TRUE(console.Contains("loader:3: finish failed"));
}

// LoadBundles hands the scripts the LoadBundleTask itself: its progress counters per
// bundle, and its error list at the end.
TEST_F(AssetLoaderUtilLua, LoadBundlesShowsTheTaskProgress) {
  IndexMissing("gone.x", {"gone/g.bytes"});
  mgr->DoString(R"(
    progress = {}
    CorvinaGame.AssetLoaderUtil.LoadBundles({'ui.x', 'gone.x'},
      function(task)
        errors = task.ErrorList:GetItemCount()
        final = task.CurBundleCount .. '/' .. task.TotalRequestBundleCount
        finished = true
      end,
      function(task) progress[#progress + 1] = task.CurBundleCount .. '/' .. task.TotalRequestBundleCount end,
      true)
  )", "=bundles");
  ASSERT_TRUE(StepUntil([&] { return ScriptFlag("finished"); }));
  mgr->DoString("seen = table.concat(progress, ' ')");
  // The total is 3 although the script names two bundles. A failed bundle does not raise the
  // current count, so it ends at 2, and the one entry in ErrorList accounts for the rest.
  EXPECT_EQ(ScriptText("seen"), "1/3 2/3");
  EXPECT_EQ(ScriptText("final"), "2/3");
  EXPECT_EQ(mgr->GetFromLua<int>("errors"), 1);
}

// A nil list raises an error that leaves DoString as LuaException. A nil asset or name is accepted
// instead: DestroyAsset returns normally, and GetAsset gives a value that reads as false.
TEST_F(AssetLoaderUtilLua, MisuseIsAScriptError) {
  EXPECT_THROW(mgr->DoString("CorvinaGame.AssetLoaderUtil.LoadAssets(nil, nil, nil, nil)"), LuaException);
  mgr->DoString("CorvinaGame.AssetLoaderUtil.DestroyAsset(nil); missing = CorvinaGame.AssetLoaderUtil.GetAsset(nil)");
  EXPECT_FALSE(ScriptFlag("missing"));
}

}  // namespace
}  // namespace fv::test
