/*
 * Drives one LuaScriptMgr through a fake module provider and checks what scripts see and what
 * native code gets back. The fixture sets the platform name and hands over the provider before the
 * test body, and destroys the manager before the engine fixture's own teardown. Tests push chunks
 * in through DoString or Startup, then read the outcome from Lua globals, the provider's record of
 * requests, exception texts or captured console lines. A failing chunk throws LuaException to its
 * native caller, while a failing script callback is logged and its caller goes on.
 */
#include "engine/lua/lua_script_mgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/version.h"
#include "platform/core/console.h"
#include "platform/lua/lua_class.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/lua/script_source_double.h"
#include "tests/support/temp_dir.h"

namespace fv::test {
namespace {

using platform::ConsoleCapture;
using platform::LogType;

class LuaScriptMgrTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    engine->SetPlatform("Android");
    mgr = LuaScriptMgr::Instance();
    // The loader looks sources up in state it shares with `sources`, so modules a test adds later
    // are still found.
    mgr->SetLoader(sources.Loader());
  }
  // Undoes SetUp in reverse: the manager is destroyed while `mgr` still holds it, the reference is
  // dropped, and the base fixture goes last.
  void TearDown() override {
    mgr->Destroy();
    mgr.reset();
    EngineFixture::TearDown();
  }
  // Runs `code` and returns the global `name` as text ("" when it is not text).
  std::string Global(const std::string& name) {
    // Only reads the global; the chunk must have run before. An absent global and an empty string
    // both give "", so a test expecting "" does not tell them apart.
    return mgr->Env().GetGlobal<std::string>(name).value_or("");
  }
  // The message of the LuaException that `f` throws.
  template <class F>
  std::string Thrown(F f) {
    // Other exception types pass through and fail the test. When nothing is thrown, the failure is
    // recorded and the empty result makes the caller's text search fail too.
    try {
      f();
    } catch (const LuaException& e) {
      return e.what();
    }
    ADD_FAILURE() << "no LuaException";
    return {};
  }

  ScriptSourceDouble sources;
  std::shared_ptr<LuaScriptMgr> mgr;
};

// The start-up chunk, line by line; the versions come from the engine context.
TEST_F(LuaScriptMgrTest, RuntimeContextCarriesTheBuildAndContentVersions) {
  engine->SetAppBundleVersion(Version::FromString("1.2.3"));
  engine->SetRequiredVersion(Version::FromString("1.2.9"));
  // The whole text is compared, so field order, line breaks and the missing comma after the last
  // entry are all part of the expectation.
  EXPECT_EQ(LuaScriptMgr::BuildLuaMacros(LuaScriptMgr::CurrentRuntimeContext()),
            "RuntimeContext = {\n"
            "APP_NAME = 'qvo',\n"
            "ENGINE_ANDROID = true,\n"
            "VERSION_DISTRIBUTE = true,\n"
            "PKG_OVERSEA = true,\n"
            "CHANNEL_ID = 'Overseas',\n"
            "PLATFORM_NAME = 'Android',\n"
            "APP_VERSION = '18.1.0',\n"
            "APP_BUNDLE_VERSION = '1.2.3',\n"
            "BUNDLE_VERSION = '1.2.9'\n"
            "}");
  // Running the chunk shows what the text comparison cannot: it parses, and the flags arrive as
  // Lua booleans, not as the string 'true'.
  mgr->AddLuaMacros(mgr->Env());
  mgr->DoString(R"(
    local c = RuntimeContext
    assert(c.APP_NAME == 'qvo' and c.ENGINE_ANDROID == true and c.VERSION_DISTRIBUTE == true)
    assert(c.PKG_OVERSEA == true and c.CHANNEL_ID == 'Overseas' and c.PLATFORM_NAME == 'Android')
    assert(c.APP_VERSION == '18.1.0' and c.APP_BUNDLE_VERSION == '1.2.3' and c.BUNDLE_VERSION == '1.2.9')
  )");
}

// Neither version is set here. Global gives "" for nil, so "0.0.0" proves that both fields exist
// as text.
TEST_F(LuaScriptMgrTest, VersionsNeverReadAppearAsZero) {
  mgr->AddLuaMacros(mgr->Env());
  mgr->DoString("a, b = RuntimeContext.APP_BUNDLE_VERSION, RuntimeContext.BUNDLE_VERSION");
  EXPECT_EQ(Global("a"), "0.0.0");
  EXPECT_EQ(Global("b"), "0.0.0");
}

// Values reach the scripts byte for byte, and none can add code to the chunk.
TEST_F(LuaScriptMgrTest, RuntimeContextValuesAreEscaped) {
  // Control characters followed by a digit test the width of decimal escapes: byte 1 before "2",
  // written as \1, would be read by Lua as \12, a line feed. The C++ literals are split for a
  // similar reason, as \x would swallow the following hex digits. The explicit length 5 keeps the
  // text after the NUL.
  const std::vector<std::string> names{
      "x', Injected = true, y = '", "back\\slash", "line\nfeed\r", std::string("nul\0" "9", 5),
      "\x01" "2", "]] -- ", "caf\xc3\xa9", "\x7f" "del", "tab\there", ""};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    engine->SetPlatform(name);
    mgr->AddLuaMacros(mgr->Env());
    // Compares the optional itself, without value_or, so a missing field fails the row.
    EXPECT_EQ(mgr->Env().GetGlobal<std::string>("RuntimeContext.PLATFORM_NAME"), name);
    // A value that broke out of its quotes could land as an extra table field or as a global, so
    // both places are checked.
    EXPECT_FALSE(mgr->Env().GetGlobal<bool>("RuntimeContext.Injected").value_or(false));
    EXPECT_FALSE(mgr->Env().GetGlobal<bool>("Injected").value_or(false));
  }
}

// Startup defines RuntimeContext first, then requires the entry module from the provider;
// dotted module names reach the provider slashed and name their chunk that way.
TEST_F(LuaScriptMgrTest, StartupRequiresTheEntryThroughTheLoader) {
  sources.Add("Launcher", R"(
    seenApp = RuntimeContext.APP_NAME
    local view = require 'ui.login.LoginView'
    loginName = view.name
    local ok, err = pcall(require, 'ui.login.Broken')
    brokenError = err
  )");
  // `require` passes the module name first and the searcher's loader data second; select(2, ...)
  // returns that second value, here the slashed path.
  sources.Add("ui/login/LoginView", "return { name = select(2, ...) }");
  sources.Add("ui/login/Broken", "local x = nil\nreturn x.field");
  mgr->Startup("Launcher");
  EXPECT_EQ(Global("seenApp"), "qvo");
  EXPECT_EQ(Global("loginName"), "ui/login/LoginView");
  EXPECT_NE(Global("brokenError").find("ui/login/Broken:2:"), std::string::npos) << Global("brokenError");
  EXPECT_EQ(sources.Asked(), (std::vector<std::string>{"Launcher", "ui/login/LoginView", "ui/login/Broken"}));
}

TEST_F(LuaScriptMgrTest, LuaLoaderRewritesDotsInPlace) {
  struct Row {
    std::string in, out;
  };
  // Dots are replaced one for one with no merging or trimming: "a..b." becomes "a//b/". The name
  // is changed even though the provider has no such module and nullopt comes back.
  for (const Row& row : {Row{"Launcher", "Launcher"}, Row{"a.b.c", "a/b/c"}, Row{"a..b.", "a//b/"}}) {
    SCOPED_TRACE(row.in);
    std::string name = row.in;
    EXPECT_EQ(mgr->LuaLoader(name), std::nullopt);
    EXPECT_EQ(name, row.out);
  }
  mgr->SetLoader(nullptr);
  std::string name = "x.y";
  EXPECT_EQ(mgr->LuaLoader(name), std::nullopt);
  EXPECT_EQ(name, "x/y");
}

// The default search paths are cleared: a "Launcher.lua" in the current folder is never
// run in place of the provider's missing module.
TEST_F(LuaScriptMgrTest, NoModuleComesFromTheDefaultSearchPaths) {
  TempDir dir;
  dir.Write("Planted.lua", "Planted = 'ran'; return 'planted'");
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process. Thrown catches the LuaException, so the old
  // folder is restored before the checks and before `dir` goes away.
  std::filesystem::current_path(dir.path());
  mgr->SetLoader(sources.Loader());
  const std::string message = Thrown([&] { mgr->DoString("require 'Planted'"); });
  std::filesystem::current_path(before);
  EXPECT_NE(message.find("module 'Planted' not found"), std::string::npos) << message;
  EXPECT_EQ(Global("Planted"), "");
  mgr->DoString("emptyPath = package.path");
  EXPECT_EQ(Global("emptyPath"), "");
}

// A module the provider lacks goes on to the Lua files on package.path when a script sets
// it, and a module nobody has fails with every searcher's usual message.
TEST_F(LuaScriptMgrTest, MissingModulesFallThroughToTheOtherSearchers) {
  TempDir dir;
  dir.Write("tools/helper.lua", "return 'from a file'");
  mgr->Env().SetGlobal("root", (dir.path() / "?.lua").string());
  // Lua's file searcher turns the dots of the module name into directory separators before filling
  // in the "?", which leads to tools/helper.lua.
  mgr->DoString("package.path = root; fromFile = require 'tools.helper'");
  EXPECT_EQ(Global("fromFile"), "from a file");

  // package.path still holds the folder set above, so the file searcher has a place to report in
  // both rounds.
  for (bool withLoader : {true, false}) {
    SCOPED_TRACE(withLoader ? "provider without the module" : "no provider");
    mgr->SetLoader(withLoader ? sources.Loader() : nullptr);
    const std::string message = Thrown([&] { mgr->DoString("require 'game.Missing'"); });
    EXPECT_NE(message.find("module 'game.Missing' not found"), std::string::npos) << message;
    EXPECT_NE(message.find("no field package.preload['game.Missing']"), std::string::npos) << message;
    EXPECT_NE(message.find("no file '"), std::string::npos) << message;
  }
}

// The entry name is a literal inside the require chunk: a quote in it cannot add code.
TEST_F(LuaScriptMgrTest, StartupEntryNameCannotInjectCode) {
  // Pasted in raw, the name would give require 'x' followed by an assignment, and the require
  // would fail before the assignment ran. The full name in the message and in Asked is therefore
  // the stronger proof than the unset global.
  const std::string message = Thrown([&] { mgr->Startup("x' Hacked = true --"); });
  EXPECT_NE(message.find("module 'x' Hacked = true --' not found"), std::string::npos) << message;
  EXPECT_FALSE(mgr->Env().GetGlobal<bool>("Hacked").value_or(false));
  EXPECT_EQ(sources.Asked(), (std::vector<std::string>{"x' Hacked = true --"}));
}

TEST_F(LuaScriptMgrTest, ChunkFailuresThrowWithTheVmMessage) {
  std::string traceback;
  try {
    // The "=" prefix makes Lua show the chunk name as it stands, giving "game:1:". Without a name
    // the next check sees the [string "chunk"] form.
    mgr->DoString("local function f() error('boom') end\nf()", "=game");
    ADD_FAILURE() << "no exception";
  } catch (const LuaException& e) {
    EXPECT_STREQ(e.what(), "game:1: boom");
    traceback = e.Traceback();
  }
  EXPECT_NE(traceback.find("stack traceback:"), std::string::npos);
  EXPECT_NE(Thrown([&] { mgr->DoString("if then"); }).find("[string \"chunk\"]:1:"), std::string::npos);
  sources.Add("Launcher", "error('launcher failed')");
  EXPECT_NE(Thrown([&] { mgr->Startup("Launcher"); }).find("Launcher:1: launcher failed"), std::string::npos);
  EXPECT_NE(Thrown([&] { mgr->Startup("Absent"); }).find("module 'Absent' not found"), std::string::npos);
}

TEST_F(LuaScriptMgrTest, GlobalFunctionsAsCallbacks) {
  mgr->DoString(R"(
    got = {}
    function onVoid() got[#got + 1] = 'void' end
    function onFloat(x) got[#got + 1] = x end
    function onInt(x) got[#got + 1] = math.type(x) end
    function onString(s) got[#got + 1] = s end
    aTable = {}
    aNumber = 3
  )");
  mgr->GetFunction("onVoid")();
  mgr->GetFunctionFloat("onFloat")(0.5f);
  mgr->GetFunctionInt("onInt")(7);
  mgr->GetFunctionString("onString")("text");
  mgr->CallFunction("onVoid");
  mgr->CallFunction("absent");
  mgr->CallFunction("aTable");
  // math.type yields 'integer' only if the int was not passed as a float, and 0.5 is exact in
  // binary, so its text is stable. The fifth entry comes from CallFunction; the calls on a missing
  // name and on a table must neither throw nor add one.
  mgr->DoString("result = table.concat({got[1], tostring(got[2]), got[3], got[4], got[5]}, ',')");
  EXPECT_EQ(Global("result"), "void,0.5,integer,text,void");
  EXPECT_FALSE(mgr->GetFunction("absent"));
  EXPECT_FALSE(mgr->GetFunctionInt("aTable"));
  EXPECT_FALSE(mgr->GetFunctionFloat("aNumber"));
  EXPECT_FALSE(mgr->GetFunctionString("got"));
}

struct Facade {
  int level = 0;
  std::string title;
};

TEST_F(LuaScriptMgrTest, GetFromLuaConvertsGlobals) {
  // ReadFromTable lets a plain script table, not only a bound instance, convert to Facade.
  platform::LuaClass<Facade>(mgr->Env(), "Facade").Field("level", &Facade::level).Field("title", &Facade::title).ReadFromTable();
  mgr->DoString("BDFacade = { level = 3, title = 'tree' }; count = 4");
  const Facade f = mgr->GetFromLua<Facade>("BDFacade");
  EXPECT_EQ(f.level, 3);
  EXPECT_EQ(f.title, "tree");
  EXPECT_EQ(mgr->GetFromLua<int>("count"), 4);
  // A missing global converts to the type's empty value: 0 for int, an empty map below.
  EXPECT_EQ(mgr->GetFromLua<int>("absent"), 0);
  EXPECT_TRUE((mgr->GetFromLua<std::map<std::string, int>>("absent").empty()));
}

// Only native code running inside a script call has a traceback; it names the script's
// lines, and holds even when the scripts have removed their debug library.
TEST_F(LuaScriptMgrTest, TracebackOnlyInsideScriptCalls) {
  EXPECT_EQ(mgr->Traceback(), "");
  std::vector<std::string> seen;
  platform::LuaNamespace(mgr->Env(), "Native").Function("Report", [&] { seen.push_back(mgr->Traceback()); });
  mgr->DoString("local function inner() Native.Report() end\ninner()\ndebug = nil\ninner()", "=game");
  ASSERT_EQ(seen.size(), 2u);
  for (const std::string& t : seen) {
    EXPECT_EQ(t.rfind("stack traceback:", 0), 0u) << t;
    EXPECT_NE(t.find("game:1: in "), std::string::npos) << t;
  }
  EXPECT_NE(seen[0].find("game:2: in main chunk"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("game:4: in main chunk"), std::string::npos) << seen[1];
  EXPECT_EQ(mgr->Traceback(), "");
}

class ScriptDriver : public platform::Component {
 public:
  platform::ACTION_FLOAT update;
  int frames = 0;
  void Update() override {
    // Counted before the callback runs, so a failing script cannot hide a frame.
    ++frames;
    update(0.25f);
  }
};

// A script error inside a callback that native code calls each frame goes to the console
// with its traceback; the frame and the following ones go on.
TEST_F(LuaScriptMgrTest, CallbackErrorReachesTheLogAndTheFramesGoOn) {
  mgr->DoString(R"(
    calls = 0
    local function step(n)
      if n == 2 then error('bad frame ' .. n) end
    end
    function gameUpdate(dt)
      calls = calls + 1
      step(calls)
    end
  )", "=Script");
  auto* driver = hostObject->AddComponent<ScriptDriver>();
  driver->update = mgr->GetFunctionFloat("gameUpdate");
  ConsoleCapture console;
  Step(4);
  EXPECT_EQ(driver->frames, 4);
  EXPECT_EQ(mgr->GetFromLua<int>("calls"), 4);
  std::vector<platform::ConsoleLine> errors;
  for (const auto& line : console.Lines()) {
    if (line.type == LogType::Exception) errors.push_back(line);
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("Script:4: bad frame 2"), std::string::npos) << errors[0].message;
  EXPECT_NE(errors[0].stack.find("stack traceback:"), std::string::npos) << errors[0].stack;
  EXPECT_NE(errors[0].stack.find("in function 'gameUpdate'"), std::string::npos) << errors[0].stack;
}

TEST_F(LuaScriptMgrTest, TheVmCarriesTheBuiltInModulesAndContainers) {
  // The provider has neither module, so both must be built in. encode({1}) gives "[1]", item 1 is
  // the first one, and type(pb.encode) adds "function".
  mgr->DoString(R"(
    local json = require 'rapidjson'
    local pb = require 'pb'
    local l = StringList(); l:AddItem(json.encode({1}))
    names = l:GetItemEx(1) .. type(pb.encode)
  )");
  EXPECT_EQ(Global("names"), "[1]function");
  mgr->Update();  // the housekeeping tick is harmless at any time
}

}  // namespace
}  // namespace fv::test
