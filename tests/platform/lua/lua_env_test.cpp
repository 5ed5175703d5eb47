#include "platform/lua/lua_env.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform::test {
namespace {

using LuaEnvTest = LuaTest;

// The native modules are built in and found by require before anything else.
TEST_F(LuaEnvTest, NativeModulesAreBuiltIn) {
  Run("local json = require 'rapidjson'\n"
      "assert(type(json) == 'table' and type(json.encode) == 'function')\n"
      "assert(type(require 'pb') == 'table')\n");
}

// A script error comes back as a status with the message and a traceback naming the frames.
TEST_F(LuaEnvTest, FailedChunkGivesMessageAndTraceback) {
  LuaStatus s = env.DoString(
      "local function inner() error('boom') end\n"
      "function outer() inner() end\n"
      "outer()\n",
      "=game");
  ASSERT_FALSE(s.ok);
  EXPECT_EQ(s.message, "game:1: boom");
  EXPECT_NE(s.traceback.find("stack traceback:"), std::string::npos);
  EXPECT_NE(s.traceback.find("inner"), std::string::npos) << s.traceback;
  EXPECT_NE(s.traceback.find("outer"), std::string::npos) << s.traceback;
  EXPECT_EQ(s.ToString(), s.message + "\n" + s.traceback);
}

// Syntax errors are load failures with the compiler's message; nothing runs.
TEST_F(LuaEnvTest, SyntaxErrorIsAFailureWithoutRunning) {
  LuaStatus s = env.DoString("ran = true; local = 1", "=bad");
  ASSERT_FALSE(s.ok);
  EXPECT_NE(s.message.find("bad:1:"), std::string::npos) << s.message;
  EXPECT_FALSE(env.GetGlobal<bool>("ran").has_value());
}

// Error objects that are not strings still give a readable message.
TEST_F(LuaEnvTest, NonStringErrorObjectsAreDescribed) {
  struct Row {
    const char* code;
    const char* message;
  };
  const Row rows[] = {
      {"error(setmetatable({}, {__tostring = function() return 'custom' end}))", "custom"},
      {"error({})", "(error object is a table value)"},
      {"error(42)", "42"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    LuaStatus s = env.DoString(row.code);
    ASSERT_FALSE(s.ok);
    EXPECT_EQ(s.message, row.message);
  }
}

// Call runs a global function protected; a missing one is a failure, not a crash.
TEST_F(LuaEnvTest, CallRunsGlobalFunctionsProtected) {
  Run("function add(a, b) total = a + b end function broken() local x = nil; return x.y end");
  ASSERT_TRUE(env.Call("add", 2, 3));
  EXPECT_EQ(env.GetGlobal<int>("total"), 5);
  LuaStatus broken = env.Call("broken");
  EXPECT_FALSE(broken.ok);
  EXPECT_NE(broken.message.find("attempt to index a nil value"), std::string::npos);
  LuaStatus missing = env.Call("nothing");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.message, "no global function 'nothing'");
}

// DoString can leave results for the caller.
TEST_F(LuaEnvTest, DoStringLeavesRequestedResults) {
  ASSERT_TRUE(env.DoString("return 7, 'x'", "=r", 2));
  EXPECT_EQ(lua_tointeger(env.State(), -2), 7);
  EXPECT_STREQ(lua_tostring(env.State(), -1), "x");
  lua_pop(env.State(), 2);
}

// Globals read by dotted name into native types; wrong types and absent names give nothing.
TEST_F(LuaEnvTest, GlobalsReadByName) {
  Run("Config = { Net = { port = 8080, host = 'h' } } flag = true");
  EXPECT_EQ(env.GetGlobal<int>("Config.Net.port"), 8080);
  EXPECT_EQ(env.GetGlobal<std::string>("Config.Net.host"), "h");
  EXPECT_EQ(env.GetGlobal<bool>("flag"), true);
  EXPECT_FALSE(env.GetGlobal<int>("Config.Net.host").has_value());
  EXPECT_FALSE(env.GetGlobal<int>("Config.Missing.port").has_value());
  env.SetGlobal("Config.Net.retries", 3);
  Run("assert(Config.Net.retries == 3)");
}

// Typed lookups of global functions: absent globals and non-functions give nothing.
TEST_F(LuaEnvTest, GetFunctionGivesTypedCallbacks) {
  Run("function gameInit(steps) seen = steps end\n"
      "function twice(n) return n * 2 end\n"
      "notAFunction = {}\n");
  auto init = env.GetFunction<ACTION_FLOAT>("gameInit");
  ASSERT_TRUE(init);
  init(50.0f);
  EXPECT_EQ(env.GetGlobal<double>("seen"), 50.0);
  auto twice = env.GetFunction<Func<int, int>>("twice");
  EXPECT_EQ(twice(21), 42);
  EXPECT_FALSE(env.GetFunction<ACTION_INT>("notAFunction"));
  EXPECT_FALSE(env.GetFunction<ACTION>("absent"));
}

// The traceback exists only while a script is running.
TEST_F(LuaEnvTest, TracebackOnlyInsideScriptCalls) {
  EXPECT_EQ(env.Traceback(), "");
  std::string seen;
  LuaNamespace(env, "Probe").Function("Where", [&] { seen = env.Traceback(); });
  Run("local function caller() Probe.Where() end caller()");
  EXPECT_NE(seen.find("stack traceback:"), std::string::npos);
  EXPECT_NE(seen.find("caller"), std::string::npos) << seen;
}

// A C++ exception in a bound function is a Lua error at the call, catchable by pcall.
TEST_F(LuaEnvTest, CppExceptionBecomesLuaError) {
  LuaNamespace(env, "Native")
      .Function("Throw", []() -> int { throw std::runtime_error("disk on fire"); })
      .Function("ThrowOdd", [] { throw 17; });
  Run("local ok, err = pcall(Native.Throw)\n"
      "assert(not ok)\n"
      "assert(err == \"C++ exception in 'Native.Throw': disk on fire\", err)\n");
  const std::string odd = Fail("Native.ThrowOdd()");
  EXPECT_EQ(odd, "test:1: C++ exception of unknown type in 'Native.ThrowOdd'");
  // Lua errors raised inside a binding pass through the exception guard unchanged.
  LuaNamespace(env, "Native").Function("Nested", [this] {
    LuaStatus inner = env.DoString("error('inner')", "=nested");
    if (!inner) throw std::runtime_error(inner.message);
  });
  EXPECT_EQ(Fail("Native.Nested()"), "test:1: C++ exception in 'Native.Nested': nested:1: inner");
  // A Lua error raised from native code crosses the guard as itself.
  LuaNamespace(env, "Native").Function("Raise", [](lua_State* L) { luaL_error(L, "raised %d", 5); });
  EXPECT_EQ(Fail("Native.Raise()"), "test:1: raised 5");
}

// The module source serves require; it may rename the module, which names the chunk and
// reaches the module as its second argument.
TEST_F(LuaEnvTest, ModuleSourceServesRequire) {
  std::vector<std::string> asked;
  env.SetModuleSource([&](std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    for (char& c : name) {
      if (c == '.') c = '/';
    }
    if (name == "ui/login/LoginView") return "return { name = select(2, ...), fail = function() error('x') end }";
    if (name == "broken") return "this is not lua";
    return std::nullopt;
  });
  Run("local m = require 'ui.login.LoginView'\n"
      "assert(m.name == 'ui/login/LoginView', m.name)\n"
      "local ok, err = pcall(m.fail)\n"
      "assert(err:find('^ui/login/LoginView:1:'), err)\n");
  EXPECT_EQ(asked, std::vector<std::string>{"ui.login.LoginView"});
  const std::string missing = Fail("require 'absent'");
  EXPECT_NE(missing.find("no module 'absent' in the module source"), std::string::npos) << missing;
  const std::string broken = Fail("require 'broken'");
  EXPECT_NE(broken.find("error loading module 'broken' from the module source"), std::string::npos) << broken;
}

// A module source that throws fails the require with the exception's message.
TEST_F(LuaEnvTest, ThrowingModuleSourceFailsTheRequire) {
  env.SetModuleSource([](std::string&) -> std::optional<std::string> { throw std::runtime_error("cache gone"); });
  EXPECT_NE(Fail("require 'x'").find("cache gone"), std::string::npos);
}

// Binders added for the process run in every new VM.
TEST(LuaBindings, RunInEveryNewEnv) {
  LuaBindings::Add("test.answer", [](LuaEnv& env) { env.SetGlobal("Answer", 42); });
  {
    LuaEnv env;
    EXPECT_EQ(env.GetGlobal<int>("Answer"), 42);
  }
  LuaBindings::Remove("test.answer");
  LuaEnv env;
  EXPECT_FALSE(env.GetGlobal<int>("Answer").has_value());
}

}  // namespace
}  // namespace fv::platform::test
