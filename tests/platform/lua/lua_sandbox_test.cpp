#include <gtest/gtest.h>

#include <string>

#include "tests/platform/lua/lua_test_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::platform::test {
namespace {

class LuaSandboxTest : public LuaTest {
 protected:
  // The bytecode of a tiny function, as a script could get it from string.dump.
  std::string Bytecode() {
    EXPECT_TRUE(env.DoString("return string.dump(function() return 1 end)", "=dump", 1).ok);
    std::size_t n = 0;
    const char* s = lua_tolstring(env.State(), -1, &n);
    std::string code(s, n);
    lua_pop(env.State(), 1);
    return code;
  }
  // Lua source for a string literal holding `path`.
  static std::string Quoted(const std::filesystem::path& path) { return "[[" + path.string() + "]]"; }

  fv::test::TempDir dir;
};

// Native code cannot run a binary chunk either.
TEST_F(LuaSandboxTest, NativeLoadRefusesBytecode) {
  LuaStatus s = env.DoString(Bytecode(), "=bin");
  ASSERT_FALSE(s.ok);
  EXPECT_NE(s.message.find("attempt to load a binary chunk (mode is 't')"), std::string::npos) << s.message;
}

// Every way a script loads code refuses binary chunks, whatever mode it asks for.
TEST_F(LuaSandboxTest, ScriptLoadersRefuseBytecode) {
  const auto file = dir.Write("f.luac", Bytecode());
  env.SetGlobal("bin", Bytecode());
  env.SetGlobal("binFile", file.string());
  struct Row {
    const char* code;
  };
  const Row rows[] = {
      {"local f, err = load(bin) assert(f == nil) error(err)"},
      {"local f, err = load(bin, 'x', 'b') assert(f == nil) error(err)"},
      {"local f, err = load(bin, 'x', 'bt', {}) assert(f == nil) error(err)"},
      {"local f, err = loadfile(binFile, 'b') assert(f == nil) error(err)"},
      {"dofile(binFile)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_NE(Fail(row.code).find("attempt to load a binary chunk"), std::string::npos);
  }
  Run("assert(load('return 5')() == 5)\n"
      "local env = {}\n"
      "load('x = 1', 'c', 't', env)()\n"
      "assert(env.x == 1 and x == nil)\n");
}

// require finds text modules on package.path but refuses a binary one there.
TEST_F(LuaSandboxTest, RequireFromPathIsTextOnly) {
  dir.Write("mods/good.lua", "return 'good'");
  dir.Write("mods/bad.lua", Bytecode());
  Run("package.path = " + Quoted(dir / "mods/?.lua") + "\n" + "assert(require('good') == 'good')");
  const std::string bad = Fail("require 'bad'");
  EXPECT_NE(bad.find("error loading module 'bad'"), std::string::npos) << bad;
  EXPECT_NE(bad.find("binary chunk"), std::string::npos) << bad;
}

// No native module is loaded from disk: no C searchers, no loadlib, no cpath.
TEST_F(LuaSandboxTest, NativeModulesOnDiskAreRefused) {
  dir.Write("native/evil.so", "not really a library");
  Run("assert(package.loadlib == nil)\n"
      "assert(package.cpath == '')\n"
      "assert(#package.searchers == 3)\n"
      "package.cpath = " + Quoted(dir / "native/?.so"));
  const std::string message = Fail("require 'evil'");
  EXPECT_NE(message.find("module 'evil' not found"), std::string::npos) << message;
  EXPECT_EQ(message.find("evil.so"), std::string::npos) << "the C path was searched: " << message;
}

// A development build may keep the C searchers.
TEST(LuaSandbox, DevelopmentOptionKeepsNativeLoading) {
  LuaEnv env(LuaEnvOptions{.allowNativeModules = true});
  ASSERT_TRUE(env.DoString("assert(type(package.loadlib) == 'function' and #package.searchers == 5)"));
}

}  // namespace
}  // namespace fv::platform::test
