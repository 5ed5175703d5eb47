#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/lua/lua_script_mgr.h"
#include "platform/lua/lua_class.h"
#include "tests/engine/engine_fixture.h"

namespace fv::test {
namespace {

class LuaScriptMgrThreads : public EngineFixture {
 protected:
  void TearDown() override {
    LuaScriptMgr::Instance()->Destroy();
    EngineFixture::TearDown();
  }
};

// While a script call runs on the main thread, another thread asking for the traceback
// gets "" and never touches the VM.
TEST_F(LuaScriptMgrThreads, TracebackOffTheMainThreadIsEmpty) {
  auto mgr = LuaScriptMgr::Instance();
  std::string onMain;
  std::string onWorker = "unset";
  platform::LuaNamespace(mgr->Env(), "Native").Function("Report", [&] {
    onMain = mgr->Traceback();
    std::thread worker([&] { onWorker = LuaScriptMgr::Instance()->Traceback(); });
    worker.join();
  });
  mgr->DoString("Native.Report()", "=game");
  EXPECT_NE(onMain.find("game:1:"), std::string::npos) << onMain;
  EXPECT_EQ(onWorker, "");
}

// An early error report on a worker may make the owner first; the VM is then made on the
// main thread when it is first needed.
TEST_F(LuaScriptMgrThreads, FirstUseOffTheMainThreadDefersTheVm) {
  std::string traceback = "unset";
  std::thread worker([&] { traceback = LuaScriptMgr::Instance()->Traceback(); });
  worker.join();
  EXPECT_EQ(traceback, "");
  auto mgr = LuaScriptMgr::Instance();
  mgr->DoString("made = StringList ~= nil");
  EXPECT_TRUE(mgr->GetFromLua<bool>("made"));
}

}  // namespace
}  // namespace fv::test
